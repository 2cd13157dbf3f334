/*
 * Holds the shared state of the resource system and starts the operations that work on it.
 * ParseParameterList builds the download address, InitializeAsync sets the folders and picks the
 * local version, and LoadPackTableAsync then reads the packed table from one of those folders, so
 * it has to run after it. The update path hands results on: UpdateAsync gives the server
 * catalogue, GetDownloadSizeAsync takes its entries, and DownloadAsync takes the lists and size
 * from that. The started operations are returned to the caller to follow.
 */
#include "resources/Versions.h"

#include <nlohmann/json.hpp>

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

// The version and its catalogue belong together and are replaced together by SetLocal; the pack
// table is loaded on its own and is not touched by that.
struct Local {
  packages::VersionFile version;
  std::shared_ptr<const packages::Catalogue> catalogue;
  packages::PackTable packTable;
};

Local& local() {
  static auto* l = new Local();
  return *l;
}

// Holds an empty function until someone assigns one through the reference that FuncCreateData
// returns.
Versions::DataFactory& factory() {
  static auto* f = new Versions::DataFactory();
  return *f;
}

}  // namespace

Versions::DataFactory& Versions::FuncCreateData() {
  return factory();
}

// Keys that are absent keep their earlier values, and the download address is rebuilt from
// whatever the fields then hold. The contains tests are required: reading a missing key of a const
// JSON object with [] is undefined.
void Versions::ParseParameterList(const nlohmann::json& dict) {
  if (dict.contains("resUrl")) ResUrl = JsonText(dict["resUrl"], "resUrl");
  if (dict.contains("CDNVersion")) {
    CDNVersion = JsonText(dict["CDNVersion"], "CDNVersion");
    // The version becomes a query ending: "12" turns into "?v=12", while "?v=12" stays as it is.
    // An empty one stays empty, so that addresses get no query at all.
    if (!CDNVersion.empty() && CDNVersion.find("?v=") == std::string::npos)
      CDNVersion = "?v=" + CDNVersion;
  }
  if (dict.contains("resourcesUrl")) resourcesUrl = JsonText(dict["resourcesUrl"], "resourcesUrl");
  // On WebGL DownloadUrl keeps the value it had before the call.
  if (host::Platform::IsWebGL) return;
  // With ResUrl "R", platform "Android" and resourcesUrl "res" this gives "R/Android/res/".
  // GetDownloadURL("a.json") then returns "R/Android/res/a.json?v=12" for the version "?v=12".
  DownloadUrl = ResUrl + "/" + PlatformName + "/" + resourcesUrl + "/";
}

std::string Versions::GetDownloadURL(std::string_view file) {
  return DownloadUrl + std::string(file) + CDNVersion;
}

// Returns null when no loader is set or when the loader itself makes no operation, so callers must
// test the result.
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

std::shared_ptr<GetDownloadSize> Versions::GetDownloadSizeAsync(
    const std::shared_ptr<UpdateVersions>& updateVersions) {
  auto operation = std::make_shared<GetDownloadSize>();
  // Each link may be missing: no check, a check that was not started, or one whose catalogue did
  // not load. The operation then starts with its own initial list.
  if (updateVersions && updateVersions->assets && updateVersions->assets->catalogue)
    operation->bundles = updateVersions->assets->catalogue->assets;
  operation->Start();
  return operation;
}

std::shared_ptr<DownloadVersions> Versions::DownloadAsync(
    const std::shared_ptr<GetDownloadSize>& getDownloadSize) {
  auto operation = std::make_shared<DownloadVersions>();
  if (getDownloadSize) {
    // The lists and the total are handed over before Start, so the size operation should have
    // finished by then; later changes to its fields are not followed here.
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
  // An empty version is hashed too, as it would otherwise name the "Download" folder itself, which
  // holds the folders of all versions.
  if (folder.empty() || folder.find('/') != std::string::npos ||
      !packages::CheckName(folder).empty())
    folder = packages::Md5Hex(folder);
  return GetTemporaryPath("Download/" + folder);
}

// The reference stays valid, but SetLocal and Reset change what it refers to; copy the version to
// compare it across an update.
const packages::VersionFile& Versions::LocalVersion() {
  return local().version;
}
// The caller shares ownership, so a catalogue obtained here outlives a later SetLocal or Reset.
std::shared_ptr<const packages::Catalogue> Versions::Manifest() {
  return local().catalogue;
}
const packages::PackTable& Versions::PackTable() {
  return local().packTable;
}

// The entry belongs to the catalogue: hold the pointer from Manifest while using it if the local
// version may be replaced meanwhile.
const packages::CatalogueEntry* Versions::GetBundle(std::string_view name) {
  const auto& catalogue = local().catalogue;
  return catalogue ? catalogue->Find(name) : nullptr;
}

// Hashes the whole file on every call and remembers nothing, so it is costly for large packages. A
// file that cannot be read counts as not downloaded.
bool Versions::IsDownloaded(const packages::CatalogueEntry& entry) {
  const std::string path = GetDownloadDataPath(packages::StoredName(entry.name, entry.md5));
  if (!files::Exists(path)) return false;
  std::string md5, error;
  return packages::Md5OfFile(path, md5, error) && md5 == entry.md5;
}

bool Versions::IsPacked(const packages::CatalogueEntry& entry) {
  const packages::PackRange* range = local().packTable.Find(entry.name);
  // A table entry with the same name but another MD5 is a different version of the package and
  // does not count.
  return range && range->md5 == entry.md5;
}

void Versions::SetLocal(packages::VersionFile version,
                        std::shared_ptr<const packages::Catalogue> catalogue) {
  local().version = std::move(version);
  local().catalogue = std::move(catalogue);
}

namespace {

// Returns an empty text on success, otherwise the reason. The folders are set first because every
// later step builds its paths from them.
std::string InitializeLocal() {
  Versions::DownloadDataPath = engine::Application::persistentDataPath();
  Versions::TemporaryPath = engine::Application::temporaryCachePath();
  Versions::ReadOnlyPath = engine::Application::readOnlyDataPath();

  packages::VersionFile builtinVersion;
  std::shared_ptr<const packages::Catalogue> builtinCatalogue;
  std::string builtinError;
  // A failure is not returned yet: a downloaded version can still serve without a built-in one.
  bool hasBuiltin = ManifestAsset::ReadFolder(Versions::ReadOnlyPath, &builtinVersion,
                                              &builtinCatalogue, &builtinError);

  // A new install brings a new built-in version: what an older install downloaded no longer
  // counts as the local version (its packages stay and are found again by MD5).
  const std::string installed = hasBuiltin ? builtinVersion.version : std::string();
  const std::string key(Versions::kAppVersionNameKey);
  if (engine::StoredSettings::GetString(key) != installed) {
    std::string error;
    // The file is removed before the new version is stored. If the app stops in between, the
    // stored text still differs and the next start removes it again. For example, with "1.0"
    // stored and "1.1" built in, the file goes once and "1.1" is stored, so later starts keep what
    // they download.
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
    // A damaged download does not stop the start; the built-in version takes its place below.
    engine::EngineLog::Warning("downloaded version not used: " + error);
  }
  if (!hasBuiltin) {
    Versions::SetLocal({}, nullptr);
    return "no built-in version: " + builtinError;
  }
  Versions::SetLocal(std::move(builtinVersion), std::move(builtinCatalogue));
  return {};
}

std::string LoadPackTable() {
  const std::string path = Versions::GetReadOnlyPath(packages::kPackTableName);
  // Emptied before reading, so that after a missing, unreadable or malformed file no package
  // counts as packed from an older table.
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
  operation->Start();
  return operation;
}

std::shared_ptr<Operation> Versions::LoadPackTableAsync() {
  auto operation = std::make_shared<StepOperation>(LoadPackTable);
  operation->Start();
  return operation;
}

// Running work is dropped before the addresses, folders and catalogue it may use are cleared. The
// loader set through FuncCreateData is kept, so InitializeData can be called again.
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
}

}  // namespace resources
