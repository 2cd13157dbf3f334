#pragma once

#include <string>

namespace core {

// Per-build settings of the player: the servers it talks to and the key its code modules are
// checked against. Read once at start-up from a JSON file or set by the player and by tests.
struct PlayerSettings {
  std::string entryListHost;     // HTTPS base of "/serverlist/entry_list_{0}.txt"
  std::string configHost;        // base of "vnbtapi?action=clientpzdata&platformid={0}"
  std::string localNetworkHost;  // base of "entry_list.txt" and "PXRWVersion.txt" (entry id 0)
  std::string resourceHost;      // fallback resource base when the configuration gives none
  std::string modulePublicKey;   // base64 of the 32-byte Ed25519 key code modules are signed for
  std::string extraCaFile;       // PEM of an extra trusted CA (tests and the demo); may be empty
  std::string logHost;           // base of the error-log and update-report uploads
  bool debugLog = true;          // the first scene's debug switch: log gate and engine log
  int channelId = 0;             // channel SDK simulator, unless stored settings have one
  int downloadWorkers = 0;       // persistent download workers (at least 2); 0: the default
  // A download slower than this many bytes a second on average over this many seconds fails
  // and is retried; 0: the HTTP layer's defaults.
  long lowSpeedBytesPerSecond = 0;
  long lowSpeedSeconds = 0;
  std::string appData;        // channel SDK simulator, unless stored settings have one
  bool autoClick = false;     // demo: press the chooser's first entry and the dialog's OK
  std::string screenshotDir;  // demo: where each start-up screen is saved as PNG
  std::string productName = "Wrenhold";
  std::string companyName = "Wrenhold";
  // Also the key of the per-application device identifier (device::SystemInfo).
  std::string applicationIdentifier = "org.wrenhold.player";
  std::string version = "1.0.0";

  static PlayerSettings& Get();
  // Reads a JSON object with the field names above; unknown keys are ignored. A "quality"
  // object replaces the quality levels (platform/device/QualitySettings.h). False (and the
  // error naming the file) when the file cannot be read or parsed, a whole number does not fit
  // its field or a host names a scheme other than http or https; the settings then stay as
  // they were.
  static bool LoadFile(const std::string& path, std::string& error);
};

}  // namespace core
