#include "net/QuDaoInterface.h"

#include "net/QuDaoInterfaceAndroid.h"
#include "platform/engine/EngineLog.h"

namespace net {

QuDaoInterface& QuDaoInterface::Instance() {
  if (!_instance) _instance = std::make_unique<QuDaoInterfaceAndroid>();
  return *_instance;
}

QuDaoInterfaceAndroid::QuDaoInterfaceAndroid() {
  // The class handle is a local: it goes again whether or not the field could be read.
  auto player = android::PlatformClass::Open(android::Bridge::kPlayerClass);
  jo = player.GetStatic<android::ObjectHandle>(android::Bridge::kCurrentActivity);
  if (!jo) throw android::BridgeError("bridge: the player has no current activity");
}

void QuDaoInterfaceAndroid::SDKCall(const std::string& method, android::Values args) {
  try {
    android::ObjectHandle target = jo;
    android::Runnable run = [target, method, args = std::move(args)] {
      target->Call(method, args);
    };
    jo->Call(android::Activity::kRunOnUiThread, {std::move(run)});
  } catch (const std::exception& e) {
    // Arguments stay out of the log: payment and account data travel in them.
    engine::EngineLog::Warning("QuDaoInterface: posting '" + method + "' failed: " + e.what());
  }
}

std::int32_t QuDaoInterfaceAndroid::GetChannelId() {
  try {
    return jo->Call<int>("getChannelId");
  } catch (const std::exception&) {
    return 0;
  }
}

std::string QuDaoInterfaceAndroid::GetAppData() {
  try {
    return jo->Call<std::string>("getAppData");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace net
