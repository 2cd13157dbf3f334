/*
 * Creates the shell's managers and keeps preloaded resources in staticDic by key. LoadStaticAsync
 * fills the map from a routine and GetStaticObj reads it. OnCreate hands CloneTipsTemplate to the
 * tips pool, and that function reaches the map through mInstance, so it yields a tip view only
 * while a manager is alive and the template has loaded.
 */
#include "host/CSGameManager.h"

#include "core/CSGameMgrBase.h"
#include "host/HotEntryPoints.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/http/Settings.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "resources/ToolkitAssets.h"
#include "resources/Updater.h"
#include "ui/UITipsViewPool.h"
#include "world/CSMisc.h"

namespace host {
namespace {

// The tips pool clones the preloaded tip template.
engine::SceneObject* CloneTipsTemplate(engine::SceneObject* parent) {
  CSGameManager* manager = CSGameManager::Instance();
  engine::Object* obj = manager ? manager->GetStaticObj(StaticResKey::UI_TIPS) : nullptr;
  // A loaded template is instantiated, while a plain scene object is cloned; an absent key or
  // another type gives null.
  if (auto* tmpl = dynamic_cast<resources::TemplateAsset*>(obj)) return tmpl->Instantiate(parent);
  if (auto* object = dynamic_cast<engine::SceneObject*>(obj))
    return engine::Instantiate(object, parent);
  return nullptr;
}

}  // namespace

engine::Object* CSGameManager::GetStaticObj(StaticResKey key) const {
  auto it = staticDic.find(key);
  return it == staticDic.end() ? nullptr : it->second.obj.get();
}

engine::Routine CSGameManager::LoadResAsync(std::string bundleName, StaticResKey resName) {
  return LoadStaticAsync(std::move(bundleName), resName, packages::AssetType::Font);
}

engine::Routine CSGameManager::LoadStaticAsync(std::string path, StaticResKey key,
                                               packages::AssetType type) {
  // This test alone is not enough: two loads of one key can both pass it before either finishes.
  // The key is therefore tested again after the wait, where the first to finish keeps the entry
  // and the other releases its asset.
  if (staticDic.contains(key)) co_return;
  // The manager can be destroyed during the wait, so the code after it goes through this
  // reference.
  engine::ObjectRef<CSGameManager> self(this);
  std::shared_ptr<resources::Asset> asset = resources::Asset::LoadAsync(path, type);
  co_await engine::WaitDone(asset);
  bool loaded = asset->status == resources::LoadableStatus::Success && asset->asset();
  // A failed load leaves the key free, so that a later request loads again.
  if (!loaded || !self || self->staticDic.contains(key)) {
    // A destroyed manager or a key filled meanwhile is no load error and is dropped without a
    // line.
    if (!loaded)
      engine::EngineLog::Error("static resource " + path + " (key " +
                               std::to_string(static_cast<int>(key)) +
                               ") did not load: " + asset->error);
    asset->Release();
    co_return;
  }
  StaticObj& entry = self->staticDic[key];
  entry.obj = asset->asset();
  entry.asset = std::move(asset);  // never released: the resource stays for the process
  if (auto* font = dynamic_cast<resources::FontAsset*>(entry.obj.get()))
    world::CSMisc::FixBrokenWord(font->font().get(), kFontPrepareSize);
}

void CSGameManager::OnCreate() {
  // A live earlier manager stays the instance.
  if (!mInstance || mInstance->IsDestroying()) mInstance = this;
  http::Settings::SetConnectionLimit(kHttpConnectionLimit);
  core::GameManagerObject();
  ui::UITipsViewPool::Create();
  resources::Updater::Create();
  ui::UITipsViewPool::SetTemplateSource(CloneTipsTemplate);
  if (mCSGameManagerInIt) CallLoadedCode("mCSGameManagerInIt", mCSGameManagerInIt);
}

void CSGameManager::OnDestroy() {
  // A manager that is not the instance must not clear the live one's reference.
  if (mInstance.get() == this) mInstance.reset();
}

}  // namespace host
