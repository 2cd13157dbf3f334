#pragma once

// Readers and writers of the resource files (resources/FORMATS.md): the version file, the
// catalogue, the packed-package table and the package manifest.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace packages {

inline constexpr std::string_view kPackageExtension = ".zip";
inline constexpr std::string_view kVersionFileName = "Version.json";
inline constexpr std::string_view kPackTableName = "cmp.json";
inline constexpr std::string_view kPackFileName = "cmp.pack";
inline constexpr std::string_view kManifestName = "manifest.json";

// A parse result: the value, or an error text that names the file (origin) and the fault.
template <class T>
struct Parsed {
  T value;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Empty when `name` may become a relative file path; otherwise the error, naming `name`.
std::string CheckName(std::string_view name);
// "Font/simhei.zip" + md5 -> "Font/simhei_<md5>.zip" (the name in the download folder).
std::string StoredName(std::string_view name, std::string_view md5);
// "Font/simhei" -> "Font/simhei.zip".
std::string PackageNameForPath(std::string_view resourcePath);
// "ResourceList_<md5>.json".
std::string CatalogueFileName(std::string_view md5);

struct VersionEntry {
  std::string version;
  std::string catalogue;  // file name of the version's catalogue
};

struct VersionFile {
  std::string version;  // the version this file stands for
  std::vector<VersionEntry> versions;

  const VersionEntry* Find(std::string_view version) const;
};

struct CatalogueEntry {
  std::string name;
  std::string md5;
  std::int64_t length = 0;
  int type = 1;  // 1: needed before play
  std::vector<std::string> dependencies;

  static constexpr int kNeededBeforePlay = 1;
};

struct Catalogue {
  std::string version;
  std::vector<CatalogueEntry> assets;

  const CatalogueEntry* Find(std::string_view name) const;
};

struct PackRange {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::string md5;
};

struct PackTable {
  std::map<std::string, PackRange, std::less<>> packages;

  const PackRange* Find(std::string_view name) const;
};

enum class AssetType { Text = 0, Texture = 1, Font = 2, Template = 3, Atlas = 4, Material = 5 };

std::string_view AssetTypeName(AssetType type);
// False for an unknown name.
bool AssetTypeFromName(std::string_view name, AssetType& type);

struct AssetEntry {
  std::string name;
  AssetType type = AssetType::Text;
  std::string file;       // entry name inside the zip
  std::string signature;  // base64 Ed25519 signature of the file; code modules only
};

struct Manifest {
  std::vector<AssetEntry> assets;  // the first is the main asset
  std::vector<std::string> dependencies;

  const AssetEntry* Find(std::string_view name) const;
};

// Catalogue and version-file names are checked with CheckName; the first bad one is the error.
Parsed<VersionFile> ParseVersionFile(std::string_view text, std::string_view origin);
Parsed<Catalogue> ParseCatalogue(std::string_view text, std::string_view origin);
Parsed<PackTable> ParsePackTable(std::string_view text, std::string_view origin);
Parsed<Manifest> ParseManifest(std::string_view text, std::string_view origin);

// Deterministic output: the same value always gives the same bytes.
std::string ToJson(const VersionFile& file);
std::string ToJson(const Catalogue& catalogue);
std::string ToJson(const PackTable& table);
std::string ToJson(const Manifest& manifest);

}  // namespace packages
