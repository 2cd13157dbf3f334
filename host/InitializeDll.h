#pragma once

#include <memory>
#include <string_view>

#include "resources/Bundle.h"
#include "resources/Operation.h"

namespace host {

// Loads the game module: the package "ScriptableObject/PreloadRefresh", the code module in its
// first text asset (MD5 and signature checked before it runs), bound as "HotMain" with its
// "InIt" called. Finishes Failed with the reason when there is no package handle, the package
// failed, no module could be loaded ("UIHotResPanel is null") or it could not be bound.
class InitializeDll : public resources::Operation {
 public:
  static constexpr std::string_view kPackage = "ScriptableObject/PreloadRefresh";
  static constexpr std::string_view kNoModule = "UIHotResPanel is null";

  // A new operation, Idle until started.
  static std::shared_ptr<InitializeDll> Create();
  ~InitializeDll() override;

  // The game module's package; set by Start, let go once the module is loaded.
  std::shared_ptr<resources::Bundle> bundle;

  void Start() override;

 protected:
  void Update() override;

 private:
  void ReleaseBundle();
};

}  // namespace host
