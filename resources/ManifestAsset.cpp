/*
 * Asks the server which catalogue belongs to a resource version, brings that catalogue in, and on
 * request installs it as the local one. OnLoad copies its inputs from Versions into a Check and
 * starts that object's thread, which does the fetching, reading and parsing. OnUpdate polls the
 * thread from the main thread and moves the outcome into the public fields once `done` is set.
 * Override needs a load that ended in Success, since it writes the text and version file taken
 * there. ReadFolder reads such a pair from a folder in the calling thread, with no network.
 */
#include "resources/ManifestAsset.h"

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/KillPoint.h"
#include "platform/http/DownloadClient.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "resources/Versions.h"

namespace resources {
namespace {

// The MD5 in a catalogue's file name, or empty when the name is not such a name.
std::string CatalogueMd5(const std::string& name) {
  // The pattern is taken from CatalogueFileName itself, so the two cannot drift apart: an empty
  // MD5 gives "ResourceList_.json", split into "ResourceList_" (13 characters) and ".json" (5). A
  // 50-character name then leaves 50 - 13 - 5 = 32 characters for the MD5.
  const std::string prefix = packages::CatalogueFileName("");
  const auto dot = prefix.rfind('.');
  const std::string head = prefix.substr(0, dot), tail = prefix.substr(dot);
  if (!name.starts_with(head) || !name.ends_with(tail)) return {};
  std::string md5 = name.substr(head.size(), name.size() - head.size() - tail.size());
  return packages::CatalogueFileName(md5) == name && md5.size() == 32 ? md5 : std::string();
}

// The catalogue's bytes when a copy whose bytes give `name` is in one of `folders`.
bool FindLocalCatalogue(const std::vector<std::string>& folders, const std::string& name,
                        std::string* text) {
  for (const std::string& folder : folders) {
    const std::string path = files::Join(folder, name);
    std::string bytes, error;
    // The bytes are hashed again rather than the file name believed, so a truncated or altered
    // copy is passed over and the next folder gets its turn. `text` is written only on a match.
    if (files::Exists(path) && files::ReadText(path, &bytes, &error) &&
        packages::CatalogueFileName(packages::Md5Hex(bytes)) == name) {
      *text = std::move(bytes);
      return true;
    }
  }
  return false;
}

}  // namespace

// Everything the check needs is copied in on the main thread; what it found is written by its
// thread before `done` and read by the main thread after it.
struct ManifestAsset::Check {
  std::string versionUrl, downloadUrl, cdnVersion, version;
  std::string temporaryFolder;
  std::vector<std::string> catalogueFolders;  // where a copy may already be, in order

  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  // Running total that the thread's fetches report into; the main thread turns it into per-tick
  // differences with `counted`.
  std::atomic<std::int64_t> received{0};
  std::int64_t counted = 0;  // main thread: bytes already added to the bandwidth window

  std::string error;
  bool cacheUnwritable = false;
  packages::VersionFile versionFile;
  std::string catalogueName, catalogueText;
  std::shared_ptr<const packages::Catalogue> catalogue;
  std::thread thread;

  // Destroying a std::thread that is still joinable ends the process, so the join is required.
  // `cancel` is raised first to let a running fetch give up early.
  ~Check() {
    cancel = true;
    if (thread.joinable()) thread.join();
  }

  void Run() {
    // An exception that left the thread's function would end the process; here it becomes the
    // load's error text instead.
    try {
      http::DownloadClient client;
      error = Fetch(client);
    } catch (const std::exception& e) {
      error = versionUrl + ": " + (e.what()[0] ? e.what() : "version check failed");
    }
    // Must stay the last write of the thread: the release pairs with the acquire loads in OnUpdate
    // and outcomeKnown, which makes the plain fields above visible to the main thread.
    done.store(true, std::memory_order_release);
  }

  // Empty once the catalogue is in hand, else why not.
  std::string Fetch(http::DownloadClient& client) {
    const std::string versionPath = files::Join(temporaryFolder, packages::kVersionFileName);
    // The version file is never cached: each check asks the server again.
    Download::Fetched fetched =
        Download::FetchNow({versionUrl, versionPath, {}, 0, {}}, client, cancel, received);
    if (!fetched.ok) return DownloadFailure("version not exist. " + fetched.error);
    std::string text, why;
    if (!files::ReadText(versionPath, &text, &why)) return "version not exist. " + why;
    auto parsed = packages::ParseVersionFile(text, versionUrl);
    if (!parsed.ok()) return "version not exist. " + parsed.error;
    versionFile = std::move(parsed.value);
    // Looks up the version this load was asked for, which may differ from the one the server's
    // file gives as its own.
    const packages::VersionEntry* entry = versionFile.Find(version);
    if (!entry) return "versionInfo == null  Versions.ServerResVersion : " + version;
    catalogueName = entry->catalogue;
    const std::string md5 = CatalogueMd5(catalogueName);
    // Refused before the name becomes part of a URL or a local path.
    if (md5.empty()) return versionUrl + ": catalogue name \"" + catalogueName + "\" holds no MD5";
    // `cdnVersion` follows the file name in the URL only; the local file keeps the plain catalogue
    // name.
    const std::string url = downloadUrl + catalogueName + cdnVersion;
    if (!FindLocalCatalogue(catalogueFolders, catalogueName, &catalogueText)) {
      const std::string path = files::Join(temporaryFolder, catalogueName);
      fetched = Download::FetchNow({url, path, md5, 0, {}}, client, cancel, received);
      if (!fetched.ok) return DownloadFailure(fetched.error);
      if (!files::ReadText(path, &catalogueText, &why)) return why;
    }
    // Names are checked here: a bad one fails the update with the name in the error.
    auto parsedCatalogue = packages::ParseCatalogue(catalogueText, url);
    if (!parsedCatalogue.ok()) return parsedCatalogue.error;
    catalogue = std::make_shared<const packages::Catalogue>(std::move(parsedCatalogue.value));
    return {};
  }

  // A write into the temporary folder that fails says the disk is the cause, not the server.
  std::string DownloadFailure(std::string text) {
    // A cancelled fetch says nothing about the disk, so no probe is written.
    if (cancel.load()) return text;
    const std::string probe = files::Join(temporaryFolder, kWriteProbeName);
    std::string why;
    // The probe carries real bytes, because a full disk may still accept an empty file.
    if (!files::WriteAtomically(probe, std::string(kWriteProbeBytes, '\0'), &why)) {
      cacheUnwritable = true;
      text += " (" + why + ")";
    }
    files::Remove(probe, &why);
    return text;
  }
};

// `pathOrURL` and `version` are set before LoadNow because OnLoad reads both. The caller owns the
// one reference taken here and gives it back with Release.
std::shared_ptr<ManifestAsset> ManifestAsset::LoadServer() {
  auto manifest = std::make_shared<ManifestAsset>();
  manifest->pathOrURL = Versions::GetDownloadURL(packages::kVersionFileName);
  manifest->version = Versions::ServerResVersion;
  manifest->Retain();
  manifest->LoadNow();
  return manifest;
}

// If a check is still running, dropping `check_` cancels it and blocks until its thread has ended.
ManifestAsset::~ManifestAsset() = default;

void ManifestAsset::OnLoad() {
  cacheUnwritable = false;
  // The resource address comes from the network: only the web may answer it.
  if (!Versions::IsWebAddress(pathOrURL)) {
    Finish("version not exist. the resource address \"" + Versions::DownloadUrl +
           "\" is not an http or https address");
    return;
  }
  status = LoadableStatus::CheckVersion;
  auto check = std::make_shared<Check>();
  check->versionUrl = pathOrURL;
  check->downloadUrl = Versions::DownloadUrl;
  check->cdnVersion = Versions::CDNVersion;
  check->version = version;
  check->temporaryFolder = Versions::TemporaryPath;
  check->catalogueFolders = {Versions::TemporaryPath, Versions::DownloadDataPath,
                             Versions::ReadOnlyPath};
  // The thread gets a raw pointer because a shared one could make it the last owner, and ~Check
  // would then join the thread from within itself. It starts only after every input is filled in.
  check->thread = std::thread([raw = check.get()] { raw->Run(); });
  check_ = std::move(check);
}

void ManifestAsset::OnUpdate() {
  // Null once the outcome has been taken.
  if (!check_) return;
  Check& check = *check_;
  const std::int64_t received = check.received.load(std::memory_order_relaxed);
  // Only the growth since the last tick is counted: totals of 1000 and then 2500 add 1000 and
  // 1500.
  Download::CountReceived(received - check.counted);
  check.counted = received;
  if (!check.done.load(std::memory_order_acquire)) return;
  const std::shared_ptr<Check> done = std::move(check_);  // joins its thread when it goes
  // Taken before the error test, so a failed check still tells its user whether the disk was the
  // cause.
  cacheUnwritable = done->cacheUnwritable;
  versionFile = std::move(done->versionFile);
  catalogueName = std::move(done->catalogueName);
  if (!done->error.empty()) {
    Finish(done->error);
    return;
  }
  catalogueText_ = std::move(done->catalogueText);
  catalogue = std::move(done->catalogue);
  Finish();
}

// Between the thread's end and the next tick this is true while `status` is still CheckVersion.
bool ManifestAsset::outcomeKnown() const {
  return check_ ? check_->done.load(std::memory_order_acquire) : isDone();
}

void ManifestAsset::OnUnload() {
  check_.reset();  // cancels the check and waits for its thread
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
  // All three must hold: the same version with another catalogue name, or with no manifest in
  // memory, is installed again.
  if (local.version == version && oldCatalogue == catalogueName && Versions::Manifest())
    return true;

  // The installed file must name the loaded version as its own, since ReadFolder looks up the
  // entry by that field. If the server's file says 12 and 11 was loaded, 11 is written.
  packages::VersionFile installed = versionFile;
  installed.version = version;
  // The original text is written, not a new serialisation, so the bytes still give the MD5 name.
  // The comma expression yields false, which lets the chain go on to the version file; a failed
  // first write skips both.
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
  // When only the version changed, both names are equal and removing the "old" file would delete
  // the catalogue just written. A failed removal does not fail the install.
  if (!oldCatalogue.empty() && oldCatalogue != catalogueName)
    files::Remove(Versions::GetDownloadDataPath(oldCatalogue), &ignored);
  Versions::SetLocal(std::move(installed), catalogue);
  return true;
}

// `version` and `catalogue` are assigned only after every check has passed, so a failure leaves
// them as they were. `error` must not be null.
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
