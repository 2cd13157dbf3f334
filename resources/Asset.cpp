/*
 * Keeps one shared handle per resource path and loads its object from catalogue packages.
 * LoadAsync finds or creates the handle, takes a reference and starts the load; BundledAsset then
 * opens the package with its dependencies and, once all of them are done, decodes the asset from
 * the first. Completion callbacks are kept in the handle until the load ends. Unloading releases
 * the packages and removes the handle from the cache, so the next request for that path starts
 * afresh.
 */
#include "resources/Asset.h"

#include <map>
#include <set>

#include "platform/engine/Time.h"
#include "resources/Bundle.h"
#include "resources/Pooled.h"
#include "resources/Versions.h"

namespace resources {
namespace {

std::map<std::string, std::shared_ptr<Asset>, std::less<>>& Cache() {
  // Allocated once and never destroyed, so the handles are not torn down during static destruction
  // at exit. The transparent comparator lets a string_view be looked up without building a string.
  static auto* cache = new std::map<std::string, std::shared_ptr<Asset>, std::less<>>();
  return *cache;
}

// The package that holds `path`: the package named after the path itself (its main asset),
// else the nearest enclosing one ("A/B/c" lies in "A/B.zip" under the name "A/B/c").
const packages::CatalogueEntry* FindPackage(std::string_view path, std::string* assetName) {
  if (auto* entry = Versions::GetBundle(packages::PackageNameForPath(path))) {
    assetName->clear();
    return entry;
  }
  // For "A/B/c" this tries "A/B", then "A", and the first package found wins. The test for slash >
  // 0 also keeps slash - 1 from wrapping around.
  for (auto slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    if (auto* entry = Versions::GetBundle(packages::PackageNameForPath(path.substr(0, slash)))) {
      *assetName = std::string(path);
      return entry;
    }
    if (slash == 0) break;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Asset> Asset::LoadAsync(std::string_view path, AssetType type,
                                        Callback onCompleted) {
  auto& cache = Cache();
  std::shared_ptr<Asset> asset;
  if (auto it = cache.find(path); it != cache.end()) {
    asset = it->second;
  } else {
    asset = SpawnPooled<BundledAsset>();
    asset->pathOrURL = std::string(path);
    // The path alone is the cache key, so the type given by the first request stays with the
    // handle.
    asset->type = type;
    cache.emplace(asset->pathOrURL, asset);
  }
  asset->Retain();
  asset->Load();
  asset->OnDone(std::move(onCompleted));
  return asset;
}

void Asset::OnDone(Callback callback) {
  if (!callback) return;
  if (isDone())
    callback(this);
  else
    completed.push_back(std::move(callback));
}

std::shared_ptr<Asset> Asset::Find(std::string_view path) {
  auto it = Cache().find(path);
  return it == Cache().end() ? nullptr : it->second;
}

std::size_t Asset::CachedCount() {
  return Cache().size();
}

bool Asset::ReadyToUnload() const {
  if (status == LoadableStatus::Failed) return true;  // a later request should try again
  // An asset unused since second 100 is ready from second 130.
  return engine::Time::realtimeSinceStartup() - unusedSince_ >= kUnloadDelay;
}

void Asset::OnComplete() {
  // The list is moved out first, so a callback may add to or clear `completed` without disturbing
  // this loop.
  auto callbacks = std::move(completed);
  completed.clear();
  for (auto& callback : callbacks)
    if (callback) callback(this);
}

void Asset::OnUnload() {
  asset_.reset();
  completed.clear();
  auto it = Cache().find(pathOrURL);
  // Erasing may drop the last shared pointer to this object, so it stays the final step. The
  // identity check spares another handle stored under the same path.
  if (it != Cache().end() && it->second.get() == this) Cache().erase(it);
}

void BundledAsset::OnLoad() {
  const packages::CatalogueEntry* entry = FindPackage(pathOrURL, &assetName_);
  if (!entry) {
    Finish("asset not in the catalogue: " + pathOrURL);
    return;
  }
  // The package and, transitively, what it depends on; each once, so a cycle ends.
  std::vector<const packages::CatalogueEntry*> order{entry};
  std::set<std::string, std::less<>> seen{entry->name};
  // The list grows while it is walked, hence the index. If A needs B and C, and B needs C and A,
  // the order is A, B, C. No package is loaded until every name is resolved, so a missing one
  // leaves nothing to release.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const std::string& name : order[i]->dependencies) {
      if (!seen.insert(name).second) continue;
      const packages::CatalogueEntry* dependency = Versions::GetBundle(name);
      if (!dependency) {
        Finish("package " + name + ", needed by " + order[i]->name + ", is not in the catalogue");
        return;
      }
      order.push_back(dependency);
    }
  for (const auto* e : order) bundles_.push_back(Bundle::LoadInternal(*e));
  status = LoadableStatus::BundleLoading;
}

void BundledAsset::OnUpdate() {
  if (status != LoadableStatus::BundleLoading) return;
  // Failures are examined only after every package has finished; the first failed one in list
  // order supplies the error.
  for (const auto& bundle : bundles_)
    if (!bundle->isDone()) return;
  for (const auto& bundle : bundles_)
    if (bundle->status != LoadableStatus::Success) {
      Finish(bundle->error.empty() ? bundle->info.name + " did not load" : bundle->error);
      return;
    }
  status = LoadableStatus::AssetLoading;
  std::string error;
  asset_ = bundles_.front()->LoadAssetObject(assetName_, type, &error);
  Finish(asset_ ? std::string() : error);
}

void BundledAsset::LoadNowFromDevice() {
  if (isDone()) return;
  LoadNow();  // finds the packages
  if (status != LoadableStatus::BundleLoading) return;
  for (const auto& bundle : bundles_) {
    bundle->LoadNowFromDevice();
    if (!bundle->isDone()) return;
  }
  LoadNow();  // reads the asset from its opened package
}

void BundledAsset::OnUnload() {
  auto bundles = std::move(bundles_);
  bundles_.clear();
  for (auto& bundle : bundles) bundle->Release();
  Asset::OnUnload();
}

}  // namespace resources
