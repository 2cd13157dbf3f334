#pragma once

#include <string>

namespace host {

// Readies the player for the start-up from host::PlayerSettings: the code-module key, the
// channel SDK simulator as the current activity (channel id and app data from the stored
// settings, else from PlayerSettings) with its answers delivered every frame, web requests
// polled every frame, the extra trusted CA file, and the scene "FirstScene" registered.
// Call it after the folders are set (Application::SetFolders) and PlayerSettings is filled,
// then load "FirstScene". False when a setting could not be applied: every such error is in
// `error` and in the log, and the rest is still done.
bool StartPlayer(std::string* error = nullptr);

}  // namespace host
