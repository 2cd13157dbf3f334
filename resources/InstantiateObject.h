#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "resources/Asset.h"
#include "resources/Operation.h"

namespace resources {

// Loads a template asset through the asset cache and makes one instance of it. Pooled
// (core::PoolUtil<InstantiateObject>); a spawned one starts as new.
class InstantiateObject : public Operation {
 public:
  using Completed = std::function<void(InstantiateObject*)>;

  // The instantiations started and not yet removed: one leaves once it has finished and its
  // instance is gone (never made, or destroyed), and then gives back its asset reference.
  static std::vector<std::shared_ptr<InstantiateObject>>& AllObjects();

  std::shared_ptr<Asset> asset;
  // Cleared right after InstantiateAsync (before the next frame), the instance is made inactive.
  bool isActive = true;
  Completed onCompleted;

  engine::Transform* parent() const;
  void SetParent(engine::Transform* parent);
  const std::string& path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  engine::SceneObject* instanceObject() const { return instance_.get(); }

  // Takes one from the pool, sets parent, path and callback, starts it.
  static std::shared_ptr<InstantiateObject> InstantiateAsync(std::string assetPath,
                                                             engine::Transform* parent = nullptr,
                                                             Completed complete = {});

  void Start() override;
  void OnComplete() override;
  // Makes the instance in this call when the template and its packages are on the device
  // (loading them now), as `isActive` says; otherwise the ticker makes it once they have
  // loaded. Its completion callback still runs in the ticker.
  void InstantiateNow();

  // The ticker's step: removes the finished instantiations whose instance is gone.
  static void UpdateObjects();

 protected:
  void Update() override;

 private:
  engine::ObjectRef<engine::SceneObject> parent_;
  std::string path_;
  engine::ObjectRef<engine::SceneObject> instance_;
};

}  // namespace resources
