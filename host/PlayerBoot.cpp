/*
 * Applies the player settings to the module loader, the channel simulator, the frame loop and the
 * web layer, then registers the first scene. Errors are gathered through `fail` and do not stop
 * the later steps, so false means that at least one setting was not applied.
 */
#include "host/PlayerBoot.h"

#include "host/FirstScene.h"
#include "core/PlayerSettings.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "platform/modules/ModuleLoader.h"

namespace host {
namespace {

android::ChannelSdkSettings ChannelSettings(const PlayerSettings& player) {
  using android::ChannelSdkSettings;
  using engine::StoredSettings;
  ChannelSdkSettings s = ChannelSdkSettings::FromStoredSettings();
  // The test is for the key, not for an empty value: a stored key wins over the player setting
  // even if its text is empty.
  if (!StoredSettings::HasKey(ChannelSdkSettings::kChannelIdKey)) s.channelId = player.channelId;
  if (!StoredSettings::HasKey(ChannelSdkSettings::kAppDataKey)) s.appData = player.appData;
  return s;
}

// Id of the installed poll hook, kept between calls of StartPlayer; 0 means none yet.
int& PollHook() {
  static int id = 0;
  return id;
}

}  // namespace

bool StartPlayer(std::string* error) {
  const PlayerSettings& settings = PlayerSettings::Get();
  std::string errors;
  auto fail = [&](const std::string& text) {
    engine::EngineLog::Error("player: " + text);
    // Two errors "a" and "b" are joined as "a; b".
    errors += (errors.empty() ? "" : "; ") + text;
  };

  std::string why;
  if (!modules::ModuleLoader::SetPublicKey(settings.modulePublicKey, &why)) fail(why);

  android::ChannelSdkSimulator::Install(ChannelSettings(settings));

  // Without this, a second StartPlayer would leave two hooks, and http::Poll would run twice per
  // frame.
  if (PollHook()) engine::FrameLoop::RemovePollHook(PollHook());
  PollHook() = engine::FrameLoop::AddPollHook(http::Poll);

  if (!settings.extraCaFile.empty())
    if (std::string caError = http::Settings::SetExtraCaFile(settings.extraCaFile);
        !caError.empty())
      fail(caError);

  RegisterFirstScene();
  // Also written on success, which clears old text in the caller's string.
  if (error) *error = errors;
  return errors.empty();
}

}  // namespace host
