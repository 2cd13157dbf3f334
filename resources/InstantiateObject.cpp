#include "resources/InstantiateObject.h"

#include "resources/AssetObjects.h"
#include "resources/Pooled.h"

namespace resources {

std::vector<std::shared_ptr<InstantiateObject>>& InstantiateObject::AllObjects() {
  static auto* all = new std::vector<std::shared_ptr<InstantiateObject>>();
  return *all;
}

engine::Transform* InstantiateObject::parent() const {
  engine::SceneObject* p = parent_.get();
  return p ? &p->transform() : nullptr;
}

void InstantiateObject::SetParent(engine::Transform* parent) {
  parent_ = parent ? parent->sceneObject() : nullptr;
}

std::shared_ptr<InstantiateObject> InstantiateObject::InstantiateAsync(std::string assetPath,
                                                                       engine::Transform* parent,
                                                                       Completed complete) {
  auto operation = SpawnPooled<InstantiateObject>();
  operation->SetParent(parent);
  operation->SetPath(std::move(assetPath));
  operation->onCompleted = std::move(complete);
  operation->Start();
  return operation;
}

void InstantiateObject::Start() {
  asset = Asset::LoadAsync(path_, AssetType::Template);
  auto self = std::static_pointer_cast<InstantiateObject>(shared_from_this());
  // The list shares ownership, so the operation lives on even if the caller drops the returned
  // pointer.
  AllObjects().push_back(self);
  Operation::Start();
}

void InstantiateObject::InstantiateNow() {
  if (status != OperationStatus::Processing || !asset) return;
  asset->LoadNowFromDevice();
  if (asset->isDone()) UpdateNow();
}

void InstantiateObject::Update() {
  if (!asset) {
    Finish("asset == null");
    return;
  }
  if (!asset->isDone()) return;
  if (asset->status == LoadableStatus::Failed) {
    Finish(asset->error.empty() ? "asset == null" : asset->error);
    return;
  }
  auto* templ = asset->Get<TemplateAsset>();
  if (!templ) {
    Finish("asset == null");
    return;
  }
  // A parent destroyed meanwhile counts as none: the instance goes to the scene root.
  engine::SceneObject* under = parent_.get();
  // `isActive` is read here rather than in Start, so a change made after InstantiateAsync returns
  // still counts.
  instance_ = templ->Instantiate(under, isActive);
  Finish();
}

void InstantiateObject::OnComplete() {
  Operation::OnComplete();
  if (!onCompleted) return;
  // Taken out of the member before the call, so it runs at most once and the callback may set a
  // new one. After a failure there is no instance, and the callback is dropped without being
  // called.
  Completed callback = std::move(onCompleted);
  onCompleted = nullptr;
  if (instance_) callback(this);
}

void InstantiateObject::UpdateObjects() {
  auto& all = AllObjects();
  std::vector<std::shared_ptr<InstantiateObject>> gone;
  std::erase_if(all, [&](const std::shared_ptr<InstantiateObject>& op) {
    // Still working, or its instance is still in the scene: the asset has to stay referenced.
    if (!op->isDone() || op->instance_) return false;
    gone.push_back(op);
    return true;
  });
  // Released only after the list has been rebuilt, so whatever a release sets off does not meet it
  // half changed.
  for (auto& op : gone)
    if (op->asset) {
      op->asset->Release();
      op->asset.reset();
    }
}

}  // namespace resources
