/*
 * Plays the channel SDK behind the current activity. A command reaches OnCall, which records it,
 * picks a scripted failure, a scripted result or a built-in answer, ends or restarts the game
 * where the command asks for it, and queues scripted answers on the bridge. One mutex guards
 * settings, scripts and the record, since calls come from the main and the UI thread.
 */
#include "platform/android/ChannelSdkSimulator.h"

#include "platform/android/SystemServices.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/StoredSettings.h"

namespace android {

ChannelSdkSettings ChannelSdkSettings::FromStoredSettings() {
  ChannelSdkSettings s;
  s.channelId = engine::StoredSettings::GetInt(kChannelIdKey, 0);
  s.appData = engine::StoredSettings::GetString(kAppDataKey, "");
  return s;
}

ChannelSdkSimulator::ChannelSdkSimulator(ChannelSdkSettings settings)
    : settings_(std::move(settings)) {}

void ChannelSdkSimulator::ScriptResult(const std::string& method, Value result) {
  std::lock_guard lock(mutex_);
  Script& s = scripts_[method];
  s.result = std::move(result);
  // OnCall tests the failure first, so one left from an earlier script would hide this result.
  // Scripted answers are kept.
  s.failure.reset();
}

void ChannelSdkSimulator::ScriptFailure(const std::string& method, const std::string& error) {
  std::lock_guard lock(mutex_);
  scripts_[method].failure = error;
}

void ChannelSdkSimulator::ScriptAnswer(const std::string& method, Answer answer) {
  std::lock_guard lock(mutex_);
  // Answers add up: scripting two for one method sends both after each call, in this order.
  scripts_[method].answers.push_back(std::move(answer));
}

void ChannelSdkSimulator::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

std::vector<ChannelSdkSimulator::Command> ChannelSdkSimulator::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void ChannelSdkSimulator::ClearCommands() {
  std::lock_guard lock(mutex_);
  commands_.clear();
}

ChannelSdkSettings ChannelSdkSimulator::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

Value ChannelSdkSimulator::OnCall(const std::string& method, const Values& args) {
  std::vector<Answer> answers;
  Value result;
  {
    std::lock_guard lock(mutex_);
    // Recorded before any script is applied, so a command that fails is listed too.
    commands_.push_back({method, args, UiThread::OnUiThread()});
    auto it = scripts_.find(method);
    if (it != scripts_.end() && it->second.failure)
      throw BridgeError("channel SDK: " + method + " failed: " + *it->second.failure);
    // A scripted result goes before the settings, even for getChannelId.
    if (it != scripts_.end() && it->second.result)
      result = *it->second.result;
    else if (method == "getChannelId")
      result = settings_.channelId;
    else if (method == "getAppData")
      result = settings_.appData;
    else if (method == kGetApplication)
      result = Application::Instance();
    // Copied so that the lock can be released before the game is ended and answers are queued.
    if (it != scripts_.end()) answers = it->second.answers;
  }
  // Reached also with a scripted result; only a scripted failure, thrown above, keeps finishGame
  // from quitting.
  EndOrRestart(method);
  for (auto& a : answers) Bridge::SendToReceiver(std::move(a.method), std::move(a.message));
  return result;
}

void ChannelSdkSimulator::EndOrRestart(const std::string& method) {
  if (method == kFinishGame) {
    engine::EngineLog::Info("channel SDK: finishGame: the game ends");
    engine::Application::Quit();
  } else if (method == kRestartApplication || method == kRestartGame) {
    engine::EngineLog::Info("channel SDK: " + method + ": the game starts again");
    engine::Application::Restart();
  }
}

std::shared_ptr<ChannelSdkSimulator> ChannelSdkSimulator::Install(ChannelSdkSettings settings) {
  auto sdk = std::make_shared<ChannelSdkSimulator>(std::move(settings));
  // The bridge shares ownership, so the simulator lives on as current activity even if the caller
  // drops the returned pointer.
  Bridge::SetCurrentActivity(sdk);
  Bridge::AttachToFrameLoop();
  return sdk;
}

}  // namespace android
