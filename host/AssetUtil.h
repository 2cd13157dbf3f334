#pragma once

#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace host {

// The boot progress panel.
class AssetUtil {
 public:
  static constexpr std::string_view kMainPanel = "MainPanel";
  static constexpr std::string_view kUIRoot = "UI Root";

  // The panel's instance; empty before LoadMainPanel and after DestroyMainPanel.
  static inline engine::ObjectRef<engine::SceneObject> UIMainPanel;

  // Instantiates the built-in "MainPanel" under the active "UI Root" (its boot chain starts
  // before the next frame). Null, with a log line, without "UI Root" or the built-in template.
  static engine::SceneObject* LoadMainPanel();
  static void DestroyMainPanel();
};

}  // namespace host
