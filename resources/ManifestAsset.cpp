#include "resources/ManifestAsset.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {
namespace {

// The MD5 in a catalogue's file name, or empty when the name is not such a name.
std::string CatalogueMd5(const std::string& name) {
  const std::string prefix = packages::CatalogueFileName("");
  const auto dot = prefix.rfind('.');
  const std::string head = prefix.substr(0, dot), tail = prefix.substr(dot);
  if (!name.starts_with(head) || !name.ends_with(tail)) return {};
  std::string md5 = name.substr(head.size(), name.size() - head.size() - tail.size());
  return packages::CatalogueFileName(md5) == name && md5.size() == 32 ? md5 : std::string();
}

// The catalogue's bytes when a copy whose bytes give `name` is in one of the local folders.
bool FindLocalCatalogue(const std::string& name, std::string* text) {
  for (const std::string& path :
       {Versions::GetTemporaryPath(name), Versions::GetDownloadDataPath(name),
        Versions::GetReadOnlyPath(name)}) {
    std::string bytes, error;
    if (files::Exists(path) && files::ReadText(path, &bytes, &error) &&
        packages::CatalogueFileName(packages::Md5Hex(bytes)) == name) {
      *text = std::move(bytes);
      return true;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<ManifestAsset> ManifestAsset::LoadServer() {
  auto manifest = std::make_shared<ManifestAsset>();
  manifest->pathOrURL = Versions::GetDownloadURL(packages::kVersionFileName);
  manifest->version = Versions::ServerResVersion;
  manifest->Retain();
  manifest->Load();
  return manifest;
}

void ManifestAsset::OnLoad() {
  cacheUnwritable = false;
  // The resource address comes from the network: only the web may answer it.
  if (!Versions::IsWebAddress(pathOrURL)) {
    Finish("version not exist. the resource address \"" + Versions::DownloadUrl +
           "\" is not an http or https address");
    return;
  }
  status = LoadableStatus::CheckVersion;
  // The version file is never cached: each check asks the server again.
  download_ = Download::DownloadAsync(
      {pathOrURL, Versions::GetTemporaryPath(packages::kVersionFileName), {}, 0});
}

void ManifestAsset::OnUpdate() {
  if (!download_ || !download_->isDone()) return;
  auto download = std::move(download_);
  if (download->status() != DownloadStatus::Success) {
    FinishDownloadFailure(status == LoadableStatus::CheckVersion
                              ? "version not exist. " + download->error()
                              : download->error());
    return;
  }
  if (status == LoadableStatus::CheckVersion)
    OnVersionFile();
  else
    OnCatalogue(download->info.savePath);
}

void ManifestAsset::FinishDownloadFailure(std::string error) {
  // A write into the temporary folder that fails says the disk is the cause, not the server.
  const std::string probe = Versions::GetTemporaryPath(kWriteProbeName);
  std::string why;
  if (!files::WriteAtomically(probe, std::string(kWriteProbeBytes, '\0'), &why)) {
    cacheUnwritable = true;
    error += " (" + why + ")";
  }
  files::Remove(probe, &why);
  Finish(error);
}

void ManifestAsset::OnVersionFile() {
  const std::string path = Versions::GetTemporaryPath(packages::kVersionFileName);
  std::string text, error;
  if (!files::ReadText(path, &text, &error)) {
    Finish("version not exist. " + error);
    return;
  }
  auto parsed = packages::ParseVersionFile(text, pathOrURL);
  if (!parsed.ok()) {
    Finish("version not exist. " + parsed.error);
    return;
  }
  versionFile = std::move(parsed.value);
  const packages::VersionEntry* entry = versionFile.Find(version);
  if (!entry) {
    Finish("versionInfo == null  Versions.ServerResVersion : " + version);
    return;
  }
  catalogueName = entry->catalogue;
  const std::string md5 = CatalogueMd5(catalogueName);
  if (md5.empty()) {
    Finish(pathOrURL + ": catalogue name \"" + catalogueName + "\" holds no MD5");
    return;
  }
  if (FindLocalCatalogue(catalogueName, &catalogueText_)) {
    OnCatalogue({});
    return;
  }
  status = LoadableStatus::Downloading;
  download_ = Download::DownloadAsync(
      {Versions::GetDownloadURL(catalogueName), Versions::GetTemporaryPath(catalogueName), md5, 0});
}

void ManifestAsset::OnCatalogue(const std::string& path) {
  status = LoadableStatus::Loading;
  std::string error;
  if (!path.empty() && !files::ReadText(path, &catalogueText_, &error)) {
    Finish(error);
    return;
  }
  // Names are checked here: a bad one fails the update with the name in the error.
  auto parsed = packages::ParseCatalogue(catalogueText_, Versions::GetDownloadURL(catalogueName));
  if (!parsed.ok()) {
    Finish(parsed.error);
    return;
  }
  catalogue = std::make_shared<const packages::Catalogue>(std::move(parsed.value));
  Finish();
}

void ManifestAsset::OnUnload() {
  if (download_) download_->Cancel();
  download_.reset();
}

bool ManifestAsset::Override(std::string* error) {
  std::string why;
  if (!error) error = &why;
  if (status != LoadableStatus::Success || !catalogue) {
    *error = "the server version is not loaded (" + std::string(ToString(status)) + ")";
    engine::EngineLog::Error("Override: " + *error);
    return false;
  }
  const packages::VersionFile& local = Versions::LocalVersion();
  const packages::VersionEntry* localEntry = local.Find(local.version);
  const std::string oldCatalogue = localEntry ? localEntry->catalogue : std::string();
  if (local.version == version && oldCatalogue == catalogueName && Versions::Manifest())
    return true;

  packages::VersionFile installed = versionFile;
  installed.version = version;
  if (!files::WriteAtomically(Versions::GetDownloadDataPath(catalogueName), catalogueText_,
                              error) ||
      (engine::KillPoint::Hit("commit-catalogue"), false) ||
      !files::WriteAtomically(Versions::GetDownloadDataPath(packages::kVersionFileName),
                              packages::ToJson(installed), error)) {
    engine::EngineLog::Error("Override: " + *error);
    return false;
  }
  engine::KillPoint::Hit("commit-version");
  // Only now may the old catalogue go: the version file no longer names it.
  std::string ignored;
  if (!oldCatalogue.empty() && oldCatalogue != catalogueName)
    files::Remove(Versions::GetDownloadDataPath(oldCatalogue), &ignored);
  Versions::SetLocal(std::move(installed), catalogue);
  return true;
}

bool ManifestAsset::ReadFolder(const std::string& folder, packages::VersionFile* version,
                               std::shared_ptr<const packages::Catalogue>* catalogue,
                               std::string* error) {
  const std::string versionPath = files::Join(folder, packages::kVersionFileName);
  std::string text;
  if (!files::ReadText(versionPath, &text, error)) return false;
  auto parsedVersion = packages::ParseVersionFile(text, versionPath);
  if (!parsedVersion.ok()) return *error = parsedVersion.error, false;
  const packages::VersionEntry* entry = parsedVersion.value.Find(parsedVersion.value.version);
  if (!entry) {
    *error = versionPath + ": no entry for its own version \"" + parsedVersion.value.version + "\"";
    return false;
  }
  const std::string cataloguePath = files::Join(folder, entry->catalogue);
  if (!files::ReadText(cataloguePath, &text, error)) return false;
  if (packages::CatalogueFileName(packages::Md5Hex(text)) != entry->catalogue) {
    *error = cataloguePath + ": its bytes do not match its MD5 name";
    return false;
  }
  auto parsedCatalogue = packages::ParseCatalogue(text, cataloguePath);
  if (!parsedCatalogue.ok()) return *error = parsedCatalogue.error, false;
  *version = std::move(parsedVersion.value);
  *catalogue = std::make_shared<const packages::Catalogue>(std::move(parsedCatalogue.value));
  return true;
}

}  // namespace resources
