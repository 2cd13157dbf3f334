/*
 * Hands the font load to the coroutine manager as a routine, on an instance created at first use
 * and kept.
 */
#include "startup/PreloadLogic.h"

#include "host/CSGameManager.h"
#include "host/CoroutineManager.h"
#include "platform/engine/EngineLog.h"

namespace startup {

std::unique_ptr<PreloadLogic> PreloadLogic::m_Instance;

PreloadLogic& PreloadLogic::Instance() {
  if (!m_Instance) m_Instance = std::make_unique<PreloadLogic>();
  return *m_Instance;
}

void PreloadLogic::Init() {
  host::CoroutineManager::DoRoutine(SaveStatiRes());
}

engine::Routine PreloadLogic::SaveStatiRes() {
  host::CSGameManager* manager = host::CSGameManager::Instance();
  // Without a manager the routine logs the package and ends, so the start-up goes on without this
  // font.
  if (!manager) {
    engine::EngineLog::Error(std::string("PreloadLogic: no CSGameManager to preload ") +
                             kFontPackage);
    co_return;
  }
  co_await manager->LoadResAsync(kFontPackage, host::StaticResKey::FONT_SIMHEI);
}

}  // namespace startup
