/*
 * Sets up the shell when it starts, ticks it each frame and clears shared services when it is
 * destroyed. OnStart adds the manager before it loads the main panel, because the panel's boot
 * chain looks that manager up to preload the tip template. OnUpdate runs the game module first,
 * then the per-second callback when it is due.
 */
#include "host/CSGame.h"

#include <string>

#include "core/Debug.h"
#include "core/Singleton.h"
#include "debug/window/CSDebug.h"
#include "host/AssetUtil.h"
#include "host/CSConstantMain.h"
#include "host/CSGameManager.h"
#include "host/CSHotMain.h"
#include "host/HotEntryPoints.h"
#include "net/PlatformSDKCallback.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "ui/UILayerMgr.h"

namespace host {

WRENHOLD_COMPONENT(CSGame);

void CSGame::OnStart() {
  net::PlatformSDKCallback::FindOrCreate();
  sceneObject()->AddComponent<CSGameManager>();
  sceneObject()->KeepAcrossLoads();
  engine::Screen::SetNeverSleep(true);
  CSConstantMain::PixelRatio = 2.0f / static_cast<float>(CSConstantMain::DESIGN_HEIGHT);
  engine::Application::SetTargetFrameRate(CSConstantMain::FRAME_RATE);
  CSConstantMain::UpdateContentSize();
  engine::EngineLog::SetEnabled(core::Debug::enabled());
  AssetUtil::LoadMainPanel();
  RJFramework::CSDebug::instance();  // the kept bridge "CSDebug" the debug window opens on
}

void CSGame::OnUpdate() {
  CSHotMain::Update();
  secondAccumulator_ += engine::Time::deltaTime();
  if (secondAccumulator_ < 1.0f) return;
  // Subtracting keeps the remainder: 0.98 plus a frame of 0.05 gives 1.03, which fires and leaves
  // 0.03. After a long frame the calls owed are made one a frame.
  secondAccumulator_ -= 1.0f;
  if (PerSecondCallBack) CallLoadedCode("PerSecondCallBack", PerSecondCallBack);
}

void CSGame::OnDestroy() {
  // What the shell's own services keep of this run; the next start-up makes them anew.
  core::Singleton<ui::UILayerMgr>::SetInstance(nullptr);
  if (net::QuDaoInterface::HasInstance()) net::QuDaoInterface::Instance().Clear();
}

}  // namespace host
