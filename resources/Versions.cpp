/*
 * Keeps the resource system's shared state and answers from it where a package is to be fetched
 * from or found on the device. ParseParameterList sets the URLs; InitializeAsync sets the folders
 * and chooses between the downloaded and the built-in version; LoadPackTableAsync then adds the
 * table of packed packages. Lookups by name go through the local catalogue, and copies on disk
 * count only after VerifiedFiles has checked them. The update runs as UpdateAsync,
 * GetDownloadSizeAsync and DownloadAsync, each taking its input from the operation before it.
 */
#include "resources/Versions.h"

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/StoredSettings.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/DownloadVersions.h"
#include "resources/Files.h"
#include "resources/GetDownloadSize.h"
#include "resources/InstantiateObject.h"
#include "resources/JsonText.h"
#include "resources/Loadable.h"
#include "resources/ManifestAsset.h"
#include "resources/StepOperation.h"
#include "resources/UpdateVersions.h"

namespace resources {
namespace {

// SetLocal replaces the version and the catalogue together, so they describe the same release; the
// pack table is loaded on its own.
struct Local {
  packages::VersionFile version;
  std::shared_ptr<const packages::Catalogue> catalogue;
  packages::PackTable packTable;
};

Local& local() {
  static auto* l = new Local();
  return *l;
}

// Declared early for ParseParameterList; the body stands further down in the same unnamed
// namespace.
bool HasScheme(std::string_view address);

Versions::DataFactory& factory() {
  static auto* f = new Versions::DataFactory();
  return *f;
}

}  // namespace

// Callers set the loader by assigning through this reference; InitializeData tests whether it is
// still empty.
Versions::DataFactory& Versions::FuncCreateData() {
  return factory();
}

// Absent keys keep their earlier values. DownloadUrl is put together last, from the new fields:
// ResUrl "R", platform "Android" and resourcesUrl "res" give "R/Android/res/".
void Versions::ParseParameterList(const nlohmann::json& dict) {
  if (dict.contains("resUrl")) {
    std::string url = JsonText(dict["resUrl"], "resUrl");
    // Another scheme (file:, ftp:) is refused at once; any other text that is no web address
    // is refused by the update check that would use it.
    if (HasScheme(url) && !IsWebAddress(url))
      throw std::invalid_argument("resUrl \"" + url + "\" is not an http or https address");
    ResUrl = std::move(url);
  }
  if (dict.contains("CDNVersion")) {
    CDNVersion = JsonText(dict["CDNVersion"], "CDNVersion");
    // "12" becomes "?v=12", a text that already has "?v=" stays as it is, and an empty one stays
    // empty so that URLs get no query.
    if (!CDNVersion.empty() && CDNVersion.find("?v=") == std::string::npos)
      CDNVersion = "?v=" + CDNVersion;
  }
  if (dict.contains("resourcesUrl")) resourcesUrl = JsonText(dict["resourcesUrl"], "resourcesUrl");
  if (core::Platform::IsWebGL) return;
  DownloadUrl = ResUrl + "/" + PlatformName + "/" + resourcesUrl + "/";
}

// The file goes between the two parts: "R/Android/res/", "a.bin" and "?v=12" give
// "R/Android/res/a.bin?v=12".
std::string Versions::GetDownloadURL(std::string_view file) {
  return DownloadUrl + std::string(file) + CDNVersion;
}

namespace {
// "name:" before anything else, the name a letter and then letters, digits, "+", "-" or ".".
bool HasScheme(std::string_view address) {
  // "file:/x" has a scheme; "a/b:c" has none, because of the slash before the colon. "host:80"
  // counts as having the scheme "host", so ParseParameterList refuses it. The casts matter:
  // std::isalpha is undefined for negative char values.
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(address[0])))
    return false;
  for (char c : address.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  return true;
}
}  // namespace

bool Versions::IsWebAddress(std::string_view address) {
  // Lowers only the address, so `scheme` must be given in lower case.
  auto startsWith = [&](std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// Null when no loader is set and also when the loader returns null, so callers must test the
// result. Otherwise the operation is already started.
std::shared_ptr<Operation> Versions::InitializeData() {
  if (!FuncCreateData()) {
    engine::EngineLog::Error("Versions::InitializeData: no game-module loader is set");
    return nullptr;
  }
  std::shared_ptr<Operation> operation = FuncCreateData()();
  if (operation) operation->Start();
  return operation;
}

std::shared_ptr<UpdateVersions> Versions::UpdateAsync() {
  auto operation = std::make_shared<UpdateVersions>();
  operation->Start();
  return operation;
}

// The bundles are set before Start, so the operation begins with its input in place. With a null
// argument, or an update that got no catalogue, they stay as constructed.
std::shared_ptr<GetDownloadSize> Versions::GetDownloadSizeAsync(
    const std::shared_ptr<UpdateVersions>& updateVersions) {
  auto operation = std::make_shared<GetDownloadSize>();
  if (updateVersions && updateVersions->assets && updateVersions->assets->catalogue)
    operation->bundles = updateVersions->assets->catalogue->assets;
  operation->Start();
  return operation;
}

// Reads the size operation's results at the moment of the call, so that operation must have filled
// them by then.
std::shared_ptr<DownloadVersions> Versions::DownloadAsync(
    const std::shared_ptr<GetDownloadSize>& getDownloadSize) {
  auto operation = std::make_shared<DownloadVersions>();
  if (getDownloadSize) {
    operation->bundles = getDownloadSize->result;
    operation->deletes = getDownloadSize->deletes;
    operation->totalSize = getDownloadSize->totalSize;
  }
  operation->Start();
  return operation;
}

std::string Versions::GetDownloadDataPath(std::string_view file) {
  return files::Join(DownloadDataPath, file);
}
std::string Versions::GetTemporaryPath(std::string_view file) {
  return files::Join(TemporaryPath, file);
}
std::string Versions::GetReadOnlyPath(std::string_view file) {
  return files::Join(ReadOnlyPath, file);
}
std::string Versions::GetTemporaryDownloadFolder(std::string_view version) {
  // The version comes from the client configuration: it names a folder only when it is one
  // plain name; anything else (a path, "..") is replaced by its MD5.
  std::string folder(version);
  // "1.0.3" gives "Download/1.0.3", while "a/b" and an empty version give a folder of 32 hex
  // digits. The same version maps to the same folder at each launch, so waiting downloads can be
  // found again.
  if (folder.empty() || folder.find('/') != std::string::npos ||
      !packages::CheckName(folder).empty())
    folder = packages::Md5Hex(folder);
  return GetTemporaryPath("Download/" + folder);
}

const packages::VersionFile& Versions::LocalVersion() {
  return local().version;
}
std::shared_ptr<const packages::Catalogue> Versions::Manifest() {
  return local().catalogue;
}
const packages::PackTable& Versions::PackTable() {
  return local().packTable;
}

// The entry belongs to the catalogue. Hold the pointer from Manifest() while using it, since
// SetLocal and Reset let go of the old catalogue.
const packages::CatalogueEntry* Versions::GetBundle(std::string_view name) {
  const auto& catalogue = local().catalogue;
  return catalogue ? catalogue->Find(name) : nullptr;
}

namespace {

// A missing file is an ordinary answer and is not logged; a file that is there but fails the check
// is.
bool Whole(const VerifiedFiles::Range& range, const packages::CatalogueEntry& entry) {
  if (!files::Exists(range.path)) return false;
  std::string error;
  if (VerifiedFiles::Check(range, entry.md5, &error)) return true;
  engine::EngineLog::Warning(entry.name + " is not whole: " + error);
  return false;
}

// The offset of -1 makes the check demand a file of exactly the entry's length.
VerifiedFiles::Range StoredRange(const packages::CatalogueEntry& entry) {
  return {Versions::GetDownloadDataPath(packages::StoredName(entry.name, entry.md5)), -1,
          entry.length};
}

}  // namespace

// Compares the table with the entry and reads no package bytes. When the table has the name with
// another MD5, the answer is false and `where` is left alone.
bool Versions::PackedRange(const packages::CatalogueEntry& entry, VerifiedFiles::Range* where) {
  const packages::PackRange* range = local().packTable.Find(entry.name);
  if (!range || range->md5 != entry.md5 || range->length != entry.length) return false;
  *where = {GetReadOnlyPath(packages::kPackFileName), range->offset, range->length};
  return true;
}

// May read the whole file when its result is not remembered, so the first call for a large package
// can be slow.
bool Versions::IsDownloaded(const packages::CatalogueEntry& entry) {
  return Whole(StoredRange(entry), entry);
}

bool Versions::IsPacked(const packages::CatalogueEntry& entry) {
  VerifiedFiles::Range range;
  return PackedRange(entry, &range) && Whole(range, entry);
}

// Tries the download folder, then the pack, then a loose built-in file, and stops at the first
// whole copy. A damaged download therefore falls back to a built-in copy of the same version.
// `where` is written only on success.
bool Versions::LocatePackage(const packages::CatalogueEntry& entry, VerifiedFiles::Range* where) {
  VerifiedFiles::Range range = StoredRange(entry);
  if (Whole(range, entry)) return *where = range, true;
  if (PackedRange(entry, &range) && Whole(range, entry)) return *where = range, true;
  // A loose built-in file counts only as the catalogue's version of it.
  range = {GetReadOnlyPath(entry.name), -1, entry.length};
  if (Whole(range, entry)) return *where = range, true;
  return false;
}

void Versions::SetLocal(packages::VersionFile version,
                        std::shared_ptr<const packages::Catalogue> catalogue) {
  local().version = std::move(version);
  local().catalogue = std::move(catalogue);
}

namespace {

// Halves of atomic writes that a kill interrupted: the targets beside them are whole.
void RemoveStrayWrites(const std::string& folder) {
  namespace fs = std::filesystem;
  // The error code keeps the iterator from throwing: for a folder that does not exist yet the loop
  // does not run. Only files directly in the folder are looked at.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    std::string error;
    if (it->is_regular_file(ec) && path.ends_with(Versions::kStrayWriteSuffix) &&
        !files::Remove(path, &error))
      engine::EngineLog::Warning(error);
  }
}

// Returns an empty text on success and the reason otherwise. The three folders come first because
// the paths below are built from them.
std::string InitializeLocal() {
  Versions::DownloadDataPath = engine::Application::persistentDataPath();
  Versions::TemporaryPath = engine::Application::temporaryCachePath();
  Versions::ReadOnlyPath = engine::Application::readOnlyDataPath();
  RemoveStrayWrites(Versions::DownloadDataPath);
  RemoveStrayWrites(Versions::TemporaryPath);
  VerifiedFiles::SetStore(Versions::GetTemporaryPath(VerifiedFiles::kStoreName));

  packages::VersionFile builtinVersion;
  std::shared_ptr<const packages::Catalogue> builtinCatalogue;
  std::string builtinError;
  // Read even when a downloaded version will be used: its version number reveals a new install,
  // and it is the fallback.
  bool hasBuiltin = ManifestAsset::ReadFolder(Versions::ReadOnlyPath, &builtinVersion,
                                              &builtinCatalogue, &builtinError);

  // A new install brings a new built-in version: what an older install downloaded no longer
  // counts as the local version (its packages stay and are found again by MD5).
  const std::string installed = hasBuiltin ? builtinVersion.version : std::string();
  const std::string key(Versions::kAppVersionNameKey);
  // With "1.0" stored and "1.1" built in, the downloaded version file is removed and "1.1" stored,
  // so the next launch finds them equal and keeps later downloads. Removing comes before storing:
  // if the app is killed in between, the next launch removes again.
  if (engine::StoredSettings::GetString(key) != installed) {
    std::string error;
    files::Remove(Versions::GetDownloadDataPath(packages::kVersionFileName), &error);
    engine::StoredSettings::SetString(key, installed);
    engine::StoredSettings::Save();
  }

  packages::VersionFile version;
  std::shared_ptr<const packages::Catalogue> catalogue;
  std::string error;
  if (files::Exists(Versions::GetDownloadDataPath(packages::kVersionFileName))) {
    if (ManifestAsset::ReadFolder(Versions::DownloadDataPath, &version, &catalogue, &error)) {
      Versions::SetLocal(std::move(version), std::move(catalogue));
      return {};
    }
    // Not fatal: a downloaded version that cannot be read gives way to the built-in one below.
    engine::EngineLog::Warning("downloaded version not used: " + error);
  }
  if (!hasBuiltin) {
    // The null catalogue makes GetBundle answer null for each name.
    Versions::SetLocal({}, nullptr);
    return "no built-in version: " + builtinError;
  }
  Versions::SetLocal(std::move(builtinVersion), std::move(builtinCatalogue));
  return {};
}

std::string LoadPackTable() {
  const std::string path = Versions::GetReadOnlyPath(packages::kPackTableName);
  // Cleared before anything can fail, so after an error or without a table nothing counts as
  // packed, rather than an old table staying in use.
  local().packTable = {};
  if (!files::Exists(path)) return {};
  std::string text, error;
  if (!files::ReadText(path, &text, &error)) return error;
  auto parsed = packages::ParsePackTable(text, path);
  if (!parsed.ok()) return parsed.error;
  local().packTable = std::move(parsed.value);
  return {};
}

}  // namespace

std::shared_ptr<Operation> Versions::InitializeAsync() {
  auto operation = std::make_shared<StepOperation>(InitializeLocal);
  operation->StartNow();
  return operation;
}

// Needs ReadOnlyPath, so it must come after InitializeAsync.
std::shared_ptr<Operation> Versions::LoadPackTableAsync() {
  auto operation = std::make_shared<StepOperation>(LoadPackTable);
  operation->StartNow();
  return operation;
}

// Downloads and operations are cleared first, before the loads, URLs and folders they may work
// with. The loader set through FuncCreateData is kept.
void Versions::Reset() {
  Download::ClearAll();
  Operation::ClearAll();
  InstantiateObject::AllObjects().clear();
  Loadable::UnloadAll();
  ResUrl.clear();
  DownloadUrl.clear();
  CDNVersion.clear();
  resourcesUrl.clear();
  ServerResVersion.clear();
  PlatformName = "Android";
  DownloadDataPath.clear();
  TemporaryPath.clear();
  ReadOnlyPath.clear();
  local() = {};
  VerifiedFiles::Reset();
}

}  // namespace resources
