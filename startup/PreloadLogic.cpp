#include "startup/PreloadLogic.h"

#include "host/CoroutineManager.h"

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
  co_return;
}

}  // namespace startup
