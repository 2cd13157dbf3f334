/*
 * Brings the start-up interface up once: the shell's main panel is removed and the layers are
 * built before any panel is requested. The editor then only initialises the version data, while
 * other builds start the font preload and load the chooser, whose callback carries the start-up
 * on.
 */
#include "startup/HotStart.h"

#include <memory>

#include "core/Platform.h"
#include "core/Singleton.h"
#include "host/AssetUtil.h"
#include "host/CoroutineManager.h"
#include "resources/Versions.h"
#include "startup/PreloadLogic.h"
#include "startup/UIChooseVersionPanel.h"
#include "startup/UIManagerHot.h"
#include "ui/UILayerMgr.h"

namespace startup {

void HotStart::InIt() {
  host::CoroutineManager::Init();
  Initialize();
}

void HotStart::MonitorEvent(const net::NetInfo& /*info*/) {}
void HotStart::Update() {}
void HotStart::Reset() {}
void HotStart::OnDestroy() {}

void HotStart::Initialize() {
  host::AssetUtil::DestroyMainPanel();
  core::Singleton<ui::UILayerMgr>::Instance().LayerInit();
  if (core::Platform::IsEditor) {
    resources::Versions::InitializeData();
    return;
  }
  PreloadLogic::Instance().Init();
  UIManagerHot::CreatePanel("UIChooseVersionPanel", ui::UILayerType::Window,
                            OnLoadedVersionCompelte, true);
}

void HotStart::OnLoadedVersionCompelte(engine::SceneObject* go) {
  // The local pointer may end here because Create stores the chooser in its static instance.
  auto chooser = std::make_shared<UIChooseVersionPanel>();
  chooser->Create(go);
}

}  // namespace startup
