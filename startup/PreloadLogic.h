#pragma once

#include <memory>

#include "platform/engine/Routine.h"

namespace startup {

// Preloads the font package into the shell's static resources; nothing waits for it.
class PreloadLogic {
 public:
  static PreloadLogic& Instance();
  void Init();

  static constexpr const char* kFontPackage = "Font/simhei";

 private:
  engine::Routine SaveStatiRes();
  static std::unique_ptr<PreloadLogic> m_Instance;
};

}  // namespace startup
