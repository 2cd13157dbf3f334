/*
 * Loads a texture and puts it on a scene object's UITexture widget, with one completion lambda
 * serving success and failure alike.
 */
#include "resources/AssetTools.h"

#include "platform/engine/SceneObject.h"
#include "resources/AssetObjects.h"
#include "resources/InstantiateAsset.h"
#include "widgets/UITexture.h"

namespace resources {

void AssetTools::LoadTextureByRelateName(engine::SceneObject* go, std::string_view relateName,
                                         bool makePixelPerfect, std::function<void()> callback) {
  // The object may be destroyed before the load ends, so the lambda keeps an ObjectRef and checks
  // it on completion instead of holding the raw pointer.
  engine::ObjectRef<engine::SceneObject> target(go);
  auto complete = [target, makePixelPerfect, callback](Asset* asset) {
    engine::SceneObject* object = target.get();
    if (asset && object && !object->IsDestroying()) {
      if (auto* widget = object->GetComponent<widgets::UITexture>()) {
        if (auto* texture = asset->Get<TextureAsset>())
          if (gfx::Texture2D* uploaded = texture->texture()) widget->SetMainTexture(uploaded);
        if (makePixelPerfect) widget->MakePixelPerfect();
        if (!object->activeSelf()) object->SetActive(true);
      }
    }
    if (callback) callback();
  };
  // If the request is refused, completing with null skips the widget but still runs the callback.
  if (!InstantiateAsset::LoadTextureAsync(relateName, go, complete)) complete(nullptr);
}

}  // namespace resources
