#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/packages/Formats.h"
#include "resources/Operation.h"
#include "resources/VerifiedFiles.h"

namespace resources {

class UpdateVersions;
class GetDownloadSize;
class DownloadVersions;

// The static facade of the resource system: resource URLs and folders, the local version and
// catalogue, the packed-package table, and the entry points that start its operations.
class Versions {
 public:
  using DataFactory = std::function<std::shared_ptr<Operation>()>;

  // Resource URLs, set from the client configuration (ParseParameterList).
  static inline std::string ResUrl;
  static inline std::string DownloadUrl;
  static inline std::string CDNVersion;
  static inline std::string resourcesUrl;
  // The resource version that the client configuration names; read by the update.
  static inline std::string ServerResVersion;
  // The platform's folder on the resource server.
  static inline std::string PlatformName = "Android";

  // Makes the game-module loader (set by the boot when not set before).
  static DataFactory& FuncCreateData();

  // "resUrl", "CDNVersion" and "resourcesUrl" from the configuration, then DownloadUrl. A key
  // present with a null value, and a "resUrl" with a scheme other than http or https (the
  // configuration comes from the network: it may not point the resources at local files),
  // throw std::invalid_argument; fields set before it keep their new values.
  static void ParseParameterList(const nlohmann::json& dict);
  static std::string GetDownloadURL(std::string_view file);
  // An address that starts with "http://" or "https://" (in any case).
  static bool IsWebAddress(std::string_view address);

  static std::shared_ptr<Operation> InitializeData();
  static std::shared_ptr<UpdateVersions> UpdateAsync();
  static std::shared_ptr<GetDownloadSize> GetDownloadSizeAsync(
      const std::shared_ptr<UpdateVersions>& updateVersions);
  static std::shared_ptr<DownloadVersions> DownloadAsync(
      const std::shared_ptr<GetDownloadSize>& getDownloadSize);

  // Boot steps. InitializeAsync takes the folders from Application and loads the local version
  // and catalogue: the download folder's, unless there is none or the app was reinstalled
  // (stored "AppVersionName" differs from the built-in version), then the built-in one.
  // LoadPackTableAsync reads "cmp.json" of the read-only folder (absent: nothing is packed).
  // Both read files of the device and are done when they return.
  static std::shared_ptr<Operation> InitializeAsync();
  static std::shared_ptr<Operation> LoadPackTableAsync();

  // Folders: downloaded packages and the local version (persistent data), downloads and
  // version checks (temporary cache), built-in packages (read-only data).
  static inline std::string DownloadDataPath;
  static inline std::string TemporaryPath;
  static inline std::string ReadOnlyPath;
  static std::string GetDownloadDataPath(std::string_view file);
  static std::string GetTemporaryPath(std::string_view file);
  static std::string GetReadOnlyPath(std::string_view file);
  // Where a version's downloads wait before they are moved into the download folder: a
  // folder named after the version inside the temporary folder.
  static std::string GetTemporaryDownloadFolder(std::string_view version);

  // The local version, its catalogue (null before InitializeAsync) and the packed packages.
  static const packages::VersionFile& LocalVersion();
  static std::shared_ptr<const packages::Catalogue> Manifest();
  static const packages::PackTable& PackTable();
  // The local catalogue's entry for a package name; null when it has none.
  static const packages::CatalogueEntry* GetBundle(std::string_view name);

  // The package lies in the download folder under its stored name with the entry's length and
  // MD5.
  static bool IsDownloaded(const packages::CatalogueEntry& entry);
  // The package is in "cmp.pack" with the entry's length and MD5 (the table's and its bytes').
  static bool IsPacked(const packages::CatalogueEntry& entry);
  // The range of "cmp.pack" that the table gives for this version of the package, whole or not.
  static bool PackedRange(const packages::CatalogueEntry& entry, VerifiedFiles::Range* where);
  // Where this version of the package lies whole on the device: the download folder, a range of
  // "cmp.pack", or a loose built-in file, each only with the entry's length and MD5. False when
  // no copy is whole.
  static bool LocatePackage(const packages::CatalogueEntry& entry, VerifiedFiles::Range* where);

  // Makes `version` with `catalogue` the local one (ManifestAsset::Override).
  static void SetLocal(packages::VersionFile version,
                       std::shared_ptr<const packages::Catalogue> catalogue);

  // Forgets URLs, folders, catalogues and every load (a restart of the resource system, tests).
  static void Reset();

  static constexpr std::string_view kAppVersionNameKey = "AppVersionName";
  // What an interrupted atomic write leaves beside its target; removed at the next start.
  static constexpr std::string_view kStrayWriteSuffix = ".json.tmp";
};

}  // namespace resources
