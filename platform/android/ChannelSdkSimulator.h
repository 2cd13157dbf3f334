#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/android/Bridge.h"

namespace android {

// What the simulated channel SDK answers by itself.
struct ChannelSdkSettings {
  // Stored-settings keys that the player reads them from.
  static constexpr const char* kChannelIdKey = "ChannelSDK.channelId";
  static constexpr const char* kAppDataKey = "ChannelSDK.appData";

  int channelId = 0;
  std::string appData;

  static ChannelSdkSettings FromStoredSettings();
};

// The desktop stand-in for the publisher's channel SDK behind the current activity. Every call
// is recorded; "getChannelId" and "getAppData" answer from the settings, "getApplication" with
// the process's Application (SystemServices.h), other commands answer nothing unless scripted.
// The commands that end or restart the app on a device do so here too, with one log line:
// "finishGame" ends the player (engine::Application::Quit: the frame loop stops, exit status 0),
// "restartApplication" and "restartGame" end it and start it again
// (engine::Application::Restart).
// Scripts are for tests: a result, a failure, or answers to send to "PlatformSDKCallback" after the
// command ran. Safe to use from the main and the UI thread.
class ChannelSdkSimulator : public Activity {
 public:
  struct Command {
    std::string method;
    Values args;
    bool onUiThread = false;
  };
  struct Answer {
    std::string method;   // message name at the receiver, e.g. "OnLoginSuc"
    std::string message;  // its text
  };

  static constexpr const char* kGetApplication = "getApplication";
  static constexpr const char* kFinishGame = "finishGame";
  static constexpr const char* kRestartApplication = "restartApplication";
  static constexpr const char* kRestartGame = "restartGame";

  explicit ChannelSdkSimulator(ChannelSdkSettings settings = {});

  // Every call of `method` from now on returns `result`.
  void ScriptResult(const std::string& method, Value result);
  // Every call of `method` from now on fails with `error`.
  void ScriptFailure(const std::string& method, const std::string& error);
  // After each call of `method`, `answer` is sent to the receiver.
  void ScriptAnswer(const std::string& method, Answer answer);
  void ClearScripts();

  std::vector<Command> Commands() const;
  void ClearCommands();
  ChannelSdkSettings settings() const;

  // Makes a simulator the current activity and delivers the answers every frame.
  static std::shared_ptr<ChannelSdkSimulator> Install(ChannelSdkSettings settings);

 protected:
  Value OnCall(const std::string& method, const Values& args) override;

 private:
  // What a device does on the commands that end or restart the app.
  static void EndOrRestart(const std::string& method);
  struct Script {
    std::optional<Value> result;
    std::optional<std::string> failure;
    std::vector<Answer> answers;
  };
  mutable std::mutex mutex_;
  ChannelSdkSettings settings_;
  std::unordered_map<std::string, Script> scripts_;
  std::vector<Command> commands_;
};

}  // namespace android
