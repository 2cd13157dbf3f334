// The player's settings file (--settings): servers, module key, download limits, quality levels.
// An accepted file sets what it says and every address the player would talk to is http or
// https; a refused one names the file and changes nothing.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "core/PlayerSettings.h"
#include "platform/device/QualitySettings.h"

namespace {

using core::PlayerSettings;

// Pairs each text setting's JSON key with its field so that loops can check them all. SameTexts
// and the accepted-file check both walk this table, so a text setting not listed here is compared
// by neither.
const std::pair<const char*, std::string PlayerSettings::*> kTexts[] = {
    {"entryListHost", &PlayerSettings::entryListHost},
    {"configHost", &PlayerSettings::configHost},
    {"localNetworkHost", &PlayerSettings::localNetworkHost},
    {"resourceHost", &PlayerSettings::resourceHost},
    {"logHost", &PlayerSettings::logHost},
    {"modulePublicKey", &PlayerSettings::modulePublicKey},
    {"extraCaFile", &PlayerSettings::extraCaFile},
    {"screenshotDir", &PlayerSettings::screenshotDir},
    {"appData", &PlayerSettings::appData},
    {"productName", &PlayerSettings::productName},
    {"companyName", &PlayerSettings::companyName},
    {"applicationIdentifier", &PlayerSettings::applicationIdentifier},
    {"version", &PlayerSettings::version},
};
// Looked up by name in kTexts, so each entry must be spelled exactly as its key there; a name
// without a match would be passed over with no check.
const char* const kHosts[] = {"entryListHost", "configHost", "localNetworkHost", "resourceHost",
                              "logHost"};

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The player puts "http://" before a host without a scheme (startup/HotStartAppUrl.cpp).
bool WebHost(const std::string& host) {
  return StartsWithNoCase(host, "http://") || StartsWithNoCase(host, "https://") ||
         host.find("://") == std::string::npos;
}

// The JSON's whole number (2 or 2.0), when it has one of the field's type.
template <class T>
bool Number(const nlohmann::json& j, const char* key, T* out) {
  // out is written only when true is returned, so a caller can preset it with the value to expect
  // when the key is absent or refused.
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return false;
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (!(std::trunc(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d < -2.0 * static_cast<double>(std::numeric_limits<T>::min())))
      return false;
    *out = static_cast<T>(d);
  } else if (it->is_number_unsigned()) {
    // Non-negative integers are parsed as unsigned, so only the upper limit matters here: for a
    // 32-bit int, 3000000000 is above 2147483647 and is refused instead of wrapping negative.
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    *out = static_cast<T>(v);
  } else {
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    *out = static_cast<T>(v);
  }
  return true;
}

template <class T>
void RequireNumber(const nlohmann::json& j, const char* key, T PlayerSettings::*field,
                   const PlayerSettings& before) {
  // Starts from the value before loading, which Number overwrites only on success, so a missing
  // key, a text or a fraction such as 1.5 leaves the default as the expected result.
  T expected = before.*field;
  const bool given = Number(j, key, &expected);
  (void)given;
  fuzz::Require(PlayerSettings::Get().*field == expected,
                "a whole number is taken as it stands, one out of range is not");
}

bool SameTexts(const PlayerSettings& a, const PlayerSettings& b) {
  for (const auto& [key, field] : kTexts)
    if (a.*field != b.*field) return false;
  return a.debugLog == b.debugLog && a.autoClick == b.autoClick && a.channelId == b.channelId &&
         a.downloadWorkers == b.downloadWorkers &&
         a.lowSpeedBytesPerSecond == b.lowSpeedBytesPerSecond &&
         a.lowSpeedSeconds == b.lowSpeedSeconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file("player-settings");
  // Settings and quality levels are process-wide and outlive one run, so both are reset before the
  // snapshots below; otherwise values from an earlier input would be taken for defaults.
  PlayerSettings::Get() = PlayerSettings{};
  device::QualitySettings::Reset();
  const PlayerSettings before = PlayerSettings::Get();
  const auto levelsBefore = device::QualitySettings::names();
  const int currentBefore = device::QualitySettings::GetQualityLevel();

  const std::string& path = file.Write(fuzz::Text(data, size));
  std::string error;
  if (!PlayerSettings::LoadFile(path, error)) {
    fuzz::Require(error.find(path) != std::string::npos, "a refused file is named");
    fuzz::Require(SameTexts(PlayerSettings::Get(), before), "a refused file changes nothing");
    fuzz::Require(device::QualitySettings::names() == levelsBefore &&
                      device::QualitySettings::GetQualityLevel() == currentBefore,
                  "a refused file leaves the quality levels");
    return 0;
  }
  // With exceptions off, malformed text gives a discarded value, for which is_object() is false,
  // so the next check catches both bad JSON and a top level that is no object.
  const nlohmann::json j = nlohmann::json::parse(fuzz::Text(data, size), nullptr, false);
  fuzz::Require(j.is_object(), "only an object is accepted");
  const PlayerSettings& now = PlayerSettings::Get();
  for (const auto& [key, field] : kTexts) {
    auto it = j.find(key);
    // A value that is not a text, such as "version": 5, must leave the field as it was before
    // loading.
    const std::string& expected =
        it != j.end() && it->is_string() ? it->get_ref<const std::string&>() : before.*field;
    fuzz::Require(now.*field == expected, "a text is taken as it stands");
  }
  // Tests the loaded fields, not the JSON, so a default address the file left alone must pass too.
  for (const char* key : kHosts) {
    for (const auto& [name, field] : kTexts)
      if (std::string_view(name) == key)
        fuzz::Require(WebHost(now.*field), "an accepted address is http or https");
  }
  RequireNumber(j, "channelId", &PlayerSettings::channelId, before);
  RequireNumber(j, "downloadWorkers", &PlayerSettings::downloadWorkers, before);
  RequireNumber(j, "lowSpeedBytesPerSecond", &PlayerSettings::lowSpeedBytesPerSecond, before);
  RequireNumber(j, "lowSpeedSeconds", &PlayerSettings::lowSpeedSeconds, before);
  const auto& levels = device::QualitySettings::levels();
  const int current = device::QualitySettings::GetQualityLevel();
  fuzz::Require(!levels.empty() && current >= 0 && current < static_cast<int>(levels.size()),
                "the current quality level is one of the levels");
  // A JSON number such as 1e39 is finite as a double but becomes infinite when narrowed to a
  // float.
  for (const device::QualityLevel& l : levels)
    fuzz::Require(
        std::isfinite(l.shadowDistance) && std::isfinite(l.shadowNearPlaneOffset) &&
            std::isfinite(l.shadowCascade2Split) && std::isfinite(l.shadowCascade4Split.x) &&
            std::isfinite(l.shadowCascade4Split.y) && std::isfinite(l.shadowCascade4Split.z) &&
            std::isfinite(l.resolutionScalingFixedDPIFactor) && std::isfinite(l.renderScale) &&
            std::isfinite(l.lodBias),
        "a level's numbers are the file's, not out of their range");
  if (auto q = j.find("quality"); q != j.end())
    if (auto c = q->find("current"); c != q->end() && c->is_number()) {
      // The index in use was found to be at least 0 above, so -1 cannot match it by accident; a
      // fraction such as 1.5 in an accepted file fails here.
      int index = -1;
      fuzz::Require(Number(*q, "current", &index) && index == current,
                    "the current level is the one the file names");
    }
  return 0;
}
