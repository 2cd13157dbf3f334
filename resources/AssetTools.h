#pragma once

#include <functional>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace resources {

// Asset-use helpers of widgets.
class AssetTools {
 public:
  // Loads the texture at `relateName` bound to `go`'s lifetime into `go`'s texture widget,
  // sizes the widget to it when `makePixelPerfect` is set, activates `go`, then calls
  // `callback`. The callback runs on every completion, also when nothing could be set; with
  // the texture already loaded all of it happens inside this call.
  static void LoadTextureByRelateName(engine::SceneObject* go, std::string_view relateName,
                                      bool makePixelPerfect = false,
                                      std::function<void()> callback = {});
};

}  // namespace resources
