#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Where the player keeps what it writes: the persistent folder (downloads, stored settings,
// debug saves) and the temporary cache.
struct PlayerFolders {
  std::string persistent;
  std::string cache;

  // The folder every run of this user shares, the way a device has one data folder per app:
  // persistent "$XDG_DATA_HOME/<app>", else "~/.local/share/<app>"; cache "$XDG_CACHE_HOME/<app>",
  // else "~/.cache/<app>". A variable that is empty or not an absolute path counts as unset.
  // Nothing (and `error`) without such a variable and without HOME. Creates nothing. `env`
  // reads a variable (default: the process environment).
  using Environment = std::function<const char*(const char* name)>;
  static std::optional<PlayerFolders> ForUser(std::string_view app, std::string& error,
                                              const Environment& env = {});
  // "<out>/persistent" and "<out>/cache": one folder holds the whole run (--out).
  static PlayerFolders Under(const std::string& out);
};

// Readies the player for the start-up from core::PlayerSettings: the code-module key, the
// channel SDK simulator as the current activity (channel id and app data from the stored
// settings, else from PlayerSettings) with its answers delivered every frame, web requests
// polled every frame, the extra trusted CA file, and the scene "FirstScene" registered.
// Call it after the folders are set (Application::SetFolders) and PlayerSettings is filled,
// then load "FirstScene". False when a setting could not be applied: every such error is in
// `error` and in the log, and the rest is still done.
bool StartPlayer(std::string* error = nullptr);

}  // namespace host
