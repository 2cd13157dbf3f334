/*
 * Turns a package name into a shared handle and opens the package behind it. LoadAsync resolves
 * the name through the catalogue, LoadInternal reuses or creates the cached handle, and
 * CreateBundle picks the subclass by where the bytes are. A device bundle opens within OnLoad,
 * while a download only starts there and is completed by OnUpdate. Source must name the same bytes
 * that get opened, because the length and MD5 checks hash what it reports.
 */
#include "resources/Bundle.h"

#include <map>

#include "resources/AssetObjects.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Pooled.h"
#include "resources/Versions.h"

namespace resources {
namespace {

// Holds one strong reference per package name, for the version asked for last; OnUnload removes
// it.
std::map<std::string, std::shared_ptr<Bundle>, std::less<>>& Cache() {
  static auto* cache = new std::map<std::string, std::shared_ptr<Bundle>, std::less<>>();
  return *cache;
}

std::string PackageName(std::string_view name) {
  return name.ends_with(packages::kPackageExtension) ? std::string(name)
                                                     : packages::PackageNameForPath(name);
}

// Both fields are set before the handle is loaded, since OnLoad and Source read them.
template <class T>
std::shared_ptr<T> Make(const packages::CatalogueEntry& entry, std::string pathOrURL) {
  auto bundle = SpawnPooled<T>();
  bundle->info = entry;
  bundle->pathOrURL = std::move(pathOrURL);
  return bundle;
}

// A negative offset marks a loose file, and its length is dropped: {path, -1, 500} gives offset -1
// and length 0, while {path, 4096, 500} keeps both numbers.
std::shared_ptr<Bundle> MakeApk(const packages::CatalogueEntry& entry,
                                const VerifiedFiles::Range& where) {
  auto bundle = Make<ApkAssetBundle>(entry, where.path);
  bundle->offset = where.offset;
  bundle->length = where.offset < 0 ? 0 : where.length;
  return bundle;
}

// The first source that holds this version of the package whole. A copy of this version that is
// not whole, with no other copy, still opens from there: its load fails naming the file, and the
// next update check fetches the package again.
std::shared_ptr<Bundle> CreateBundle(const packages::CatalogueEntry& entry) {
  const std::string stored =
      Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5));
  VerifiedFiles::Range where;
  if (Versions::LocatePackage(entry, &where))
    return where.path == stored ? Make<LocalBundle>(entry, stored) : MakeApk(entry, where);
  if (files::Exists(stored)) return Make<LocalBundle>(entry, stored);
  if (Versions::PackedRange(entry, &where)) return MakeApk(entry, where);
  return Make<DownloadBundle>(entry, Versions::GetDownloadURL(entry.name));
}

}  // namespace

std::shared_ptr<Bundle> Bundle::LoadAsync(std::string_view name) {
  const std::string packageName = PackageName(name);
  if (const packages::CatalogueEntry* entry = Versions::GetBundle(packageName))
    return LoadInternal(*entry);
  // The failed handle is never cached, so a later call asks the catalogue again. It is retained
  // like any other, so callers release it the same way.
  auto missing = std::make_shared<Bundle>();
  missing->info.name = packageName;
  missing->pathOrURL = packageName;
  missing->Finish("package not in the catalogue: " + packageName);
  missing->Retain();
  return missing;
}

std::shared_ptr<Bundle> Bundle::LoadInternal(const packages::CatalogueEntry& entry) {
  auto& cache = Cache();
  auto it = cache.find(entry.name);
  std::shared_ptr<Bundle> bundle;
  // The name alone is not enough for a hit: after a catalogue update the same name can carry
  // another MD5.
  if (it != cache.end() && it->second->info.md5 == entry.md5) {
    bundle = it->second;
  } else {
    // A handle of another version of the package stays with its users; new loads get this one.
    bundle = CreateBundle(entry);
    cache[entry.name] = bundle;
  }
  // Counts one reference per call, also on a cache hit, so each caller owes one release.
  bundle->Retain();
  bundle->Load();
  return bundle;
}

// Adds no counted reference and starts no load.
std::shared_ptr<Bundle> Bundle::Find(std::string_view name) {
  auto it = Cache().find(PackageName(name));
  return it == Cache().end() ? nullptr : it->second;
}

void Bundle::LoadNowFromDevice() {
  if (!isDone() && OnDevice()) LoadNow();
}

std::size_t Bundle::CachedCount() {
  return Cache().size();
}

std::unique_ptr<engine::Object> Bundle::LoadAssetObject(std::string_view assetName,
                                                        std::optional<packages::AssetType> type,
                                                        std::string* error) const {
  if (!package_) {
    *error = pathOrURL + ": package is not loaded";
    return nullptr;
  }
  const packages::AssetEntry* entry =
      assetName.empty() ? package_->mainAsset() : package_->manifest().Find(assetName);
  if (!entry) {
    *error = package_->origin() + ": no asset " +
             (assetName.empty() ? std::string("at all") : "\"" + std::string(assetName) + "\"");
    return nullptr;
  }
  // Compared before the read, so a wrong type costs no reading or decoding.
  if (type && entry->type != *type) {
    *error = package_->origin() + ": asset \"" + entry->name + "\" is a " +
             std::string(packages::AssetTypeName(entry->type)) + ", not a " +
             std::string(packages::AssetTypeName(*type));
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  // Uses the entry's own name because `assetName` is empty when the main asset was asked for.
  if (!package_->ReadAsset(entry->name, bytes, *error)) return nullptr;
  return DecodeAsset(*entry, std::move(bytes), *package_, error);
}

void Bundle::Source(std::string* path, std::int64_t* offset, std::int64_t* length) const {
  *path = pathOrURL;
  *offset = 0;
  *length = 0;
}

// The parameters are called `from` and `size` so that they do not hide the members `offset` and
// `length`.
void ApkAssetBundle::Source(std::string* path, std::int64_t* from, std::int64_t* size) const {
  *path = pathOrURL;
  *from = offset < 0 ? 0 : offset;
  *size = offset < 0 ? 0 : length;
}

// Here pathOrURL is a web address, so the file that the download ends in is named instead.
void DownloadBundle::Source(std::string* path, std::int64_t* offset, std::int64_t* length) const {
  *path = Versions::GetDownloadDataPath(packages::StoredName(info.name, info.md5));
  *offset = 0;
  *length = 0;
}

// Translates "length 0: the whole file" into offset -1 with the catalogue's length. With
// info.length 5000, a source of (0, 0) becomes {path, -1, 5000}; a source of (4096, 5000) passes
// unchanged.
VerifiedFiles::Range Bundle::Whole() const {
  std::string path;
  std::int64_t offset = 0, length = 0;
  Source(&path, &offset, &length);
  if (length == 0) return {path, -1, info.length};
  return {path, offset, length};
}

bool Bundle::VerifyMd5(std::string* error) const {
  if (VerifiedFiles::Check(Whole(), info.md5, error, true)) return true;
  *error = info.name + ": " + *error;
  return false;
}

// On false the load has already been finished through Open, so the caller must return without
// opening or finishing again.
bool Bundle::OpenWhole() {
  std::string error;
  if (VerifiedFiles::Check(Whole(), info.md5, &error)) return true;
  Open(nullptr, info.name + ": " + error);
  return false;
}

// The package object is built on *package_, so it goes before the package is replaced. A null
// package with an empty error still fails with a text, because an empty string passed to Finish
// stands for success.
void Bundle::Open(std::unique_ptr<packages::Package> package, const std::string& error) {
  packageObject_.reset();
  package_ = std::move(package);
  if (package_) packageObject_ = std::make_unique<ResourcePackage>(info.name, *package_);
  Finish(package_ ? std::string() : (error.empty() ? pathOrURL + ": cannot open" : error));
}

void Bundle::OnUnload() {
  packageObject_.reset();
  package_.reset();
  // A handle of an older version may unload after a newer one took its place under the same name;
  // comparing with `this` keeps the newer one cached. The erase comes last because it may drop the
  // final reference to this bundle.
  auto it = Cache().find(info.name);
  if (it != Cache().end() && it->second.get() == this) Cache().erase(it);
}

void LocalBundle::OnLoad() {
  if (!OpenWhole()) return;
  std::string error;
  auto package = packages::Package::OpenFile(pathOrURL, error);
  Open(std::move(package), error);
}

void ApkAssetBundle::OnLoad() {
  if (!OpenWhole()) return;
  std::string error;
  auto package = offset < 0 ? packages::Package::OpenFile(pathOrURL, error)
                            : packages::Package::OpenRange(pathOrURL, offset, length, error);
  Open(std::move(package), error);
}

void DownloadBundle::OnLoad() {
  // The resource address comes from the network: only the web may answer it.
  if (!Versions::IsWebAddress(pathOrURL)) {
    Finish(info.name + ": the resource address \"" + Versions::DownloadUrl +
           "\" is not an http or https address");
    return;
  }
  status = LoadableStatus::Downloading;
  // The same stored name serves the temporary file and the final one. The expected MD5 and length
  // go along, so the worker checks the bytes before moving them.
  const std::string stored = packages::StoredName(info.name, info.md5);
  // The worker moves the verified file into the download folder, beside the frames.
  download_ = Download::DownloadAsync(
      {pathOrURL,
       files::Join(Versions::GetTemporaryDownloadFolder(Versions::LocalVersion().version), stored),
       info.md5, info.length, Versions::GetDownloadDataPath(stored)});
}

void DownloadBundle::OnUpdate() {
  if (!download_ || !download_->isDone()) return;
  // Taking the pointer out first makes later updates return early and leaves OnUnload nothing to
  // cancel.
  auto download = std::move(download_);
  if (download->status() != DownloadStatus::Success) {
    Finish(download->error());
    return;
  }
  std::string error;
  // The worker has already compared the file with info.md5, so it is opened without hashing it
  // again through OpenWhole.
  auto package = packages::Package::OpenFile(download->info.moveTo, error);
  Open(std::move(package), error);
}

void DownloadBundle::OnUnload() {
  // Dropping the pointer alone would not stop the fetch, since the download pool keeps its own
  // reference while it is active.
  if (download_) download_->Cancel();
  download_.reset();
  Bundle::OnUnload();
}

}  // namespace resources
