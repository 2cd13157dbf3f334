#include "host/ModuleFromBundle.h"

#include "resources/AssetObjects.h"
#include "resources/Bundle.h"

namespace host {

std::shared_ptr<modules::Module> LoadModuleFromBundle(const resources::Bundle& bundle,
                                                      std::string* error) {
  if (bundle.status != resources::LoadableStatus::Success || !bundle.package()) {
    *error =
        bundle.info.name + " did not load: " +
        (bundle.error.empty() ? std::string(resources::ToString(bundle.status)) : bundle.error);
    return nullptr;
  }
  std::unique_ptr<engine::Object> object =
      bundle.LoadAssetObject({}, packages::AssetType::Text, error);
  auto* text = dynamic_cast<resources::TextAsset*>(object.get());
  if (!text) {
    if (object) *error = bundle.info.name + ": its first asset is not a text asset";
    return nullptr;
  }
  if (!bundle.VerifyMd5(error)) return nullptr;
  const packages::AssetEntry* entry = bundle.package()->mainAsset();
  return modules::ModuleLoader::LoadModule(entry->name, text->bytes(), entry->signature, error);
}

}  // namespace host
