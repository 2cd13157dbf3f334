#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "resources/Asset.h"

namespace engine {
class SceneObject;
}

namespace resources {

// Assets bound to a scene object's lifetime: released when the object is destroyed.
class InstantiateAsset : public engine::Component {
 public:
  InstantiateAsset() = default;
  // A copy (an instantiated clone) starts with no assets: the original's references stay its own.
  InstantiateAsset(const InstantiateAsset& other);
  ~InstantiateAsset() override;

  // The texture at `path` bound to `go`: the asset already bound under that path, else a new
  // load through the asset cache bound to `go`. `callback` runs at once when the asset has
  // finished, else once when it does. Null (and no callback) when `go` is missing.
  static std::shared_ptr<Asset> LoadTextureAsync(std::string_view path, engine::SceneObject* go,
                                                 std::function<void(Asset*)> callback);

  // The asset bound under `path`, or null.
  std::shared_ptr<Asset> Find(std::string_view path) const;
  void OnDestroy() override;

 private:
  void ReleaseAll();
  std::vector<std::shared_ptr<Asset>> assets_;
};

}  // namespace resources
