/*
 * Connects the channel SDK's login answer to QuDaoInterface: FindOrCreate sets up the receiving
 * object, and OnCreate defines the message it answers to.
 */
#include "net/PlatformSDKCallback.h"

#include <string>

#include "core/UtilityObj.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/SceneObject.h"

namespace net {

WRENHOLD_COMPONENT(PlatformSDKCallback);

void PlatformSDKCallback::OnCreate() {
  DefineMessage(kLoginSucceeded, [](const std::string& answer) {
    // Instance() would create the bridge, so an answer that arrives before one exists is dropped.
    if (!QuDaoInterface::HasInstance()) return;
    auto& bridge = QuDaoInterface::Instance();
    if (bridge.OnLoginSuc) bridge.OnLoginSuc(LoginInfo{answer});
  });
}

engine::SceneObject* PlatformSDKCallback::FindOrCreate() {
  engine::SceneObject* receiver = core::UtilityObj::FindRoot(kObjectName);
  if (!receiver) receiver = engine::SceneObject::Create(std::string(kObjectName));
  receiver->KeepAcrossLoads();
  // Repeated calls reuse the component instead of adding a second receiver.
  if (!receiver->GetComponent<PlatformSDKCallback>()) receiver->AddComponent<PlatformSDKCallback>();
  return receiver;
}

}  // namespace net
