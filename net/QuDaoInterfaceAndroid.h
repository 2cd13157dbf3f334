#pragma once

#include "net/QuDaoInterface.h"

namespace net {

// Sends each command by name to the app's current activity: commands without a result are
// posted to the UI thread and return at once; the two with a result are direct calls.
class QuDaoInterfaceAndroid : public QuDaoInterface {
 public:
  // Takes the current activity from the player class; throws android::BridgeError without one.
  QuDaoInterfaceAndroid();

  void Login() override { SDKCall("login"); }
  void ChangeAccount() override { SDKCall("changeAccount"); }
  void Logout() override { SDKCall("logout"); }
  void SubmitGameData(const std::string& json) override { SDKCall("submitExtendData", {json}); }
  void FuKuan(const std::string& data) override { SDKCall("pay", {data}); }
  void RestartApplication() override { SDKCall("restartApplication", {std::string()}); }
  void FinishGame() override { SDKCall("finishGame"); }
  std::int32_t GetChannelId() override;
  void CopyTextToClipboard(const std::string& text) override {
    SDKCall("copyTextToClipboard", {text});
  }
  void RestartGame() override { SDKCall("restartGame"); }
  std::string GetAppData() override;
  void DownloadAPP(const std::string& url, const std::string& newVersion) override {
    SDKCall("downloadAPP", {url, newVersion});
  }
  void QudaoAgreement() override { SDKCall("qudaoAgreement"); }
  void DeleteAccount() override { SDKCall("deleteAccount"); }
  std::string GetResPrefix() override { throw NotImplementedError("GetResPrefix"); }
  std::string GetResourceVersion() override { throw NotImplementedError("GetResourceVersion"); }
  std::string GetServerListURL() override { throw NotImplementedError("GetServerListURL"); }
  std::string GetSystemInfo() override { throw NotImplementedError("GetSystemInfo"); }
  void CustomerService() override { throw NotImplementedError("CustomerService"); }
  void HandleMsgCheck(const std::string&) override { throw NotImplementedError("HandleMsgCheck"); }
  void QuDaoSDKCallBack(const std::string& methodName, const android::Values& parameters) override {
    SDKCall(methodName, parameters);
  }
  float GetBatteryLevel() override { return -1.0f; }

 private:
  // Posts `method` with `args` to the UI thread; a failure to post gets a log line.
  void SDKCall(const std::string& method, android::Values args = {});

  android::ObjectHandle jo;  // the current activity
};

}  // namespace net
