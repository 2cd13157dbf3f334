#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/packages/Formats.h"
#include "resources/Loadable.h"

namespace resources {

class Bundle;

using AssetType = packages::AssetType;

// An asset handle loaded by resource path and type, one per path, released by its users. An
// asset nobody references is unloaded kUnloadDelay seconds later (a failed one at once), so a
// panel closed and opened again soon finds its assets still loaded.
class Asset : public Loadable {
 public:
  using Callback = std::function<void(Asset*)>;
  static constexpr float kUnloadDelay = 30.0f;

  AssetType type = AssetType::Text;
  // Called once each when the load ends (in the ticker), then forgotten.
  std::vector<Callback> completed;

  // The cached handle for `path` (made on the first request), with one more reference, queued
  // for loading. `onCompleted` runs at once when the asset has already finished, else when it
  // does.
  static std::shared_ptr<Asset> LoadAsync(std::string_view path, AssetType type,
                                          Callback onCompleted = {});
  static std::shared_ptr<Asset> Find(std::string_view path);
  // Runs `callback` at once when the asset has finished, else once when it does.
  void OnDone(Callback callback);
  // Loads the asset in this call when its packages are on the device (nothing to download),
  // so that what waits for it needs no frame; otherwise the ticker goes on with it. Its
  // completion callbacks still run in the ticker.
  virtual void LoadNowFromDevice() { LoadNow(); }
  static std::size_t CachedCount();

  // The loaded object; null until loaded, after a failure and after unloading.
  engine::Object* asset() const { return asset_.get(); }
  template <class T>
  T* Get() const {
    return dynamic_cast<T*>(asset_.get());
  }

 protected:
  bool ReadyToUnload() const override;
  void OnComplete() override;
  void OnUnload() override;

  std::unique_ptr<engine::Object> asset_;
};

// An asset read from a package of the catalogue, after that package and every package it
// depends on (all of them, transitively) have opened.
class BundledAsset : public Asset {
 public:
  void LoadNowFromDevice() override;

 protected:
  void OnLoad() override;
  void OnUpdate() override;
  void OnUnload() override;

 private:
  std::string assetName_;                         // inside the package; empty: the main asset
  std::vector<std::shared_ptr<Bundle>> bundles_;  // the package first, then its dependencies
};

}  // namespace resources
