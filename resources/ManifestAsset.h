#pragma once

#include <memory>
#include <string>

#include "platform/packages/Formats.h"
#include "resources/Loadable.h"

namespace resources {

// The server's version information: its "Version.json", the entry for
// Versions::ServerResVersion, and the catalogue that entry names (fetched into the temporary
// folder and checked against its MD5 name, unless a copy with that MD5 is already at hand).
// The whole check, fetches, reads and parsing, runs on a thread of its own from the moment the
// load starts, so its files follow each other at network speed; the main thread takes the
// outcome in the first tick after it is known.
class ManifestAsset : public Loadable {
 public:
  packages::VersionFile versionFile;  // as the server sent it
  std::string version;                // the version loaded (ServerResVersion at the start)
  std::string catalogueName;          // "ResourceList_<md5>.json"
  std::shared_ptr<const packages::Catalogue> catalogue;

  // A new server-side load with one reference, started at once.
  static std::shared_ptr<ManifestAsset> LoadServer();
  ~ManifestAsset() override;

  // What tells a disk that takes no writes from a server that failed.
  static constexpr const char* kWriteProbeName = "write-probe";
  static constexpr std::size_t kWriteProbeBytes = 4096;

  // Makes the loaded version the local one when it differs from it: the catalogue goes into the
  // download folder first, the version file naming it second, each written whole and renamed
  // into place, so an interruption leaves the old pair or the new one. False with the reason
  // (the system's text, e.g. a full disk) when nothing could be made local.
  bool Override(std::string* error = nullptr);

  // The check failed because the temporary folder takes no writes (a full or read-only disk),
  // not because of the server: the installed version can still start.
  bool cacheUnwritable = false;

  // True once the check's thread has its outcome (the next tick takes it) and after the load;
  // false while its fetches, reads and parsing still run.
  bool outcomeKnown() const;

  // The version file and catalogue of a folder; false with the reason when either is missing,
  // unreadable or the catalogue's bytes do not give its MD5 name.
  static bool ReadFolder(const std::string& folder, packages::VersionFile* version,
                         std::shared_ptr<const packages::Catalogue>* catalogue, std::string* error);

 protected:
  void OnLoad() override;
  void OnUpdate() override;
  void OnUnload() override;

 private:
  struct Check;  // the work beside the frames, shared with its thread
  std::shared_ptr<Check> check_;
  std::string catalogueText_;
};

}  // namespace resources
