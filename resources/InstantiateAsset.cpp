/*
 * Keeps loaded assets in a component on a scene object, so that their references are given back
 * with it. LoadTextureAsync finds or adds the component, and asks for a new load only when no held
 * asset has the path.
 */
#include "resources/InstantiateAsset.h"

#include "platform/engine/SceneObject.h"

namespace resources {

WRENHOLD_COMPONENT(InstantiateAsset);

InstantiateAsset::InstantiateAsset(const InstantiateAsset& other) : engine::Component(other) {}

InstantiateAsset::~InstantiateAsset() {
  ReleaseAll();
}

void InstantiateAsset::OnDestroy() {
  ReleaseAll();
}

// Runs from both OnDestroy and the destructor. The list is emptied before the first Release, so
// the second run finds nothing and no reference is given back twice.
void InstantiateAsset::ReleaseAll() {
  auto assets = std::move(assets_);
  assets_.clear();
  for (auto& asset : assets) asset->Release();
}

std::shared_ptr<Asset> InstantiateAsset::Find(std::string_view path) const {
  for (const auto& asset : assets_)
    if (asset->pathOrURL == path) return asset;
  return nullptr;
}

std::shared_ptr<Asset> InstantiateAsset::LoadTextureAsync(std::string_view path,
                                                          engine::SceneObject* go,
                                                          std::function<void(Asset*)> callback) {
  if (!go || go->IsDestroying()) return nullptr;
  auto* holder = go->GetComponent<InstantiateAsset>();
  if (!holder) holder = go->AddComponent<InstantiateAsset>();
  std::shared_ptr<Asset> asset = holder->Find(path);
  if (!asset) {
    asset = Asset::LoadAsync(path, AssetType::Texture);
    holder->assets_.push_back(asset);
  }
  // A repeated request adds its callback to the held asset without taking another reference.
  asset->OnDone(std::move(callback));
  return asset;
}

}  // namespace resources
