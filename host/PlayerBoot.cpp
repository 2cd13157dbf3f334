#include "host/PlayerBoot.h"

#include <cstdlib>
#include <filesystem>

#include "core/PlayerSettings.h"
#include "host/FirstScene.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "platform/modules/ModuleLoader.h"
#include "resources/Download.h"

namespace host {
namespace {

android::ChannelSdkSettings ChannelSettings(const core::PlayerSettings& player) {
  using android::ChannelSdkSettings;
  using engine::StoredSettings;
  ChannelSdkSettings s = ChannelSdkSettings::FromStoredSettings();
  if (!StoredSettings::HasKey(ChannelSdkSettings::kChannelIdKey)) s.channelId = player.channelId;
  if (!StoredSettings::HasKey(ChannelSdkSettings::kAppDataKey)) s.appData = player.appData;
  return s;
}

// Id of the installed poll hook, kept between calls of StartPlayer; 0 means none yet.
int& PollHook() {
  static int id = 0;
  return id;
}

// An XDG base folder: the variable when it names an absolute path, else HOME + `fallback`.
std::optional<std::filesystem::path> BaseFolder(const char* variable, const char* fallback,
                                                const PlayerFolders::Environment& env) {
  const char* value = env(variable);
  if (value && *value && std::filesystem::path(value).is_absolute()) return value;
  const char* home = env("HOME");
  if (home && *home && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home) / fallback;
  return std::nullopt;
}

}  // namespace

std::optional<PlayerFolders> PlayerFolders::ForUser(std::string_view app, std::string& error,
                                                    const Environment& given) {
  const Environment env = given ? given : [](const char* name) { return std::getenv(name); };
  auto data = BaseFolder("XDG_DATA_HOME", ".local/share", env);
  auto cache = BaseFolder("XDG_CACHE_HOME", ".cache", env);
  if (!data || !cache) {
    error = std::string("no folder for the player's data: neither ") +
            (data ? "XDG_CACHE_HOME" : "XDG_DATA_HOME") +
            " nor HOME is an absolute path (or give --out DIR)";
    return std::nullopt;
  }
  return PlayerFolders{(*data / app).string(), (*cache / app).string()};
}

PlayerFolders PlayerFolders::Under(const std::string& out) {
  const std::filesystem::path root(out);
  return {(root / "persistent").string(), (root / "cache").string()};
}

bool StartPlayer(std::string* error) {
  const core::PlayerSettings& settings = core::PlayerSettings::Get();
  std::string errors;
  auto fail = [&](const std::string& text) {
    engine::EngineLog::Error("player: " + text);
    errors += (errors.empty() ? "" : "; ") + text;
  };

  std::string why;
  if (!modules::ModuleLoader::SetPublicKey(settings.modulePublicKey, &why)) fail(why);

  android::ChannelSdkSimulator::Install(ChannelSettings(settings));

  if (PollHook()) engine::FrameLoop::RemovePollHook(PollHook());
  PollHook() = engine::FrameLoop::AddPollHook(http::Poll);
  engine::FrameLoop::SetWaitHook(http::WaitForAnswers);

  if (!settings.extraCaFile.empty())
    if (std::string caError = http::Settings::SetExtraCaFile(settings.extraCaFile);
        !caError.empty())
      fail(caError);

  if (settings.downloadWorkers > 0) resources::Download::SetWorkerCount(settings.downloadWorkers);
  if (settings.lowSpeedBytesPerSecond > 0 || settings.lowSpeedSeconds > 0)
    http::Settings::SetLowSpeedLimit(
        settings.lowSpeedBytesPerSecond > 0 ? settings.lowSpeedBytesPerSecond
                                            : http::Settings::kDefaultLowSpeedBytesPerSecond,
        settings.lowSpeedSeconds > 0 ? settings.lowSpeedSeconds
                                     : http::Settings::kDefaultLowSpeedSeconds);

  RegisterFirstScene();
  if (error) *error = errors;
  return errors.empty();
}

}  // namespace host
