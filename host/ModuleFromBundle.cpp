#include "host/ModuleFromBundle.h"

#include "host/BootPanel.h"
#include "host/InitializeDll.h"
#include "platform/packages/Formats.h"
#include "platform/packages/Package.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/Versions.h"

namespace host {

// `error` must point to a string, as the failure paths write to it without a test.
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
    // When there is no object at all, LoadAssetObject was given `error` for the reason, so only
    // the wrong asset type is described here.
    if (object) *error = bundle.info.name + ": its first asset is not a text asset";
    return nullptr;
  }
  // Checked before the bytes go to the module loader, so a package with a wrong MD5 never gets its
  // code loaded.
  if (!bundle.VerifyMd5(error)) return nullptr;
  const packages::AssetEntry* entry = bundle.package()->mainAsset();
  return modules::ModuleLoader::LoadModule(entry->name, text->bytes(), entry->signature, error);
}

namespace {

bool VerifyCodePackage(const packages::CatalogueEntry& entry, std::string* error) {
  resources::VerifiedFiles::Range where;
  if (!resources::Versions::LocatePackage(entry, &where)) {
    *error = entry.name + ": no whole copy on this device";
    return false;
  }
  std::string why;
  auto package = where.offset < 0
                     ? packages::Package::OpenFile(where.path, why)
                     : packages::Package::OpenRange(where.path, where.offset, where.length, why);
  const packages::AssetEntry* main = package ? package->mainAsset() : nullptr;
  std::vector<std::uint8_t> bytes;
  if (!main || main->type != packages::AssetType::Text ||
      !package->ReadAsset(main->name, bytes, why)) {
    *error = entry.name + ": no code module in it" + (why.empty() ? "" : ": " + why);
    return false;
  }
  if (modules::ModuleLoader::CheckSignature(main->name, bytes, main->signature, &why)) return true;
  *error = entry.name + ": " + why;
  return false;
}

}  // namespace

bool VerifyCodePackages(const packages::Catalogue& catalogue, std::string* error) {
  // Both packages must pass; the start module's is checked first, and a fault there leaves the
  // second unchecked.
  for (std::string_view resourcePath : {BootPanel::kStartData, InitializeDll::kPackage}) {
    const std::string name = packages::PackageNameForPath(resourcePath);
    const packages::CatalogueEntry* entry = catalogue.Find(name);
    if (!entry) {
      *error = "the catalogue has no " + name;
      return false;
    }
    if (!VerifyCodePackage(*entry, error)) return false;
  }
  return true;
}

}  // namespace host
