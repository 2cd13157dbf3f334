#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "net/LoginInfo.h"
#include "platform/android/Bridge.h"

namespace net {

// An SDK operation that this build does not offer.
class NotImplementedError : public std::logic_error {
 public:
  explicit NotImplementedError(const std::string& operation)
      : std::logic_error(operation + " is not implemented") {}
};

// The bridge to the publisher's channel SDK: one operation per SDK command. The answers come
// back separately, as string messages to "PlatformSDKCallback".
class QuDaoInterface {
 public:
  virtual ~QuDaoInterface() = default;

  // The bridge, made on first use (always the Android one). A failing construction is thrown to
  // the caller and tried again on the next use.
  static QuDaoInterface& Instance();
  // The bridge has been made (no attempt to make it).
  static bool HasInstance() { return _instance != nullptr; }
  // Forgets the login callback (the shut-down does this).
  void Clear() { OnLoginSuc = nullptr; }

  // Set by the loaded code; the SDK receiver calls it on a successful login.
  std::function<void(const LoginInfo&)> OnLoginSuc;

  virtual void Login() = 0;
  virtual void ChangeAccount() = 0;
  virtual void Logout() = 0;
  virtual void SubmitGameData(const std::string& json) = 0;
  virtual void FuKuan(const std::string& data) = 0;
  virtual void RestartApplication() = 0;
  virtual void FinishGame() = 0;
  virtual std::int32_t GetChannelId() = 0;
  virtual void CopyTextToClipboard(const std::string& text) = 0;
  virtual void RestartGame() = 0;
  virtual std::string GetAppData() = 0;
  virtual void DownloadAPP(const std::string& url, const std::string& newVersion) = 0;
  virtual void QudaoAgreement() = 0;
  virtual void DeleteAccount() = 0;
  virtual std::string GetResPrefix() = 0;
  virtual std::string GetResourceVersion() = 0;
  virtual std::string GetServerListURL() = 0;
  virtual std::string GetSystemInfo() = 0;
  virtual void CustomerService() = 0;
  virtual void HandleMsgCheck(const std::string& msg) = 0;
  // Sends a command the bridge has no operation for, with its arguments unchanged.
  virtual void QuDaoSDKCallBack(const std::string& methodName,
                                const android::Values& parameters) = 0;
  virtual float GetBatteryLevel() = 0;

  // Forgets the instance (tests; a process keeps its bridge).
  static void ResetInstance() { _instance.reset(); }

 private:
  static inline std::unique_ptr<QuDaoInterface> _instance;
};

}  // namespace net
