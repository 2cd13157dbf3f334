#pragma once

// The content packer: packages, catalogue, version file and cmp.json/cmp.pack from a folder of
// sources described by its packages.json (resources/FORMATS.md).

#include <filesystem>
#include <string>
#include <vector>

#include "platform/packages/Formats.h"

namespace pack {

class Signer;

struct AssetSource {
  std::string name;
  packages::AssetType type = packages::AssetType::Text;
  std::string file;  // relative to the source folder; the same name inside the zip
  bool module = false;
};

enum class Builtin { None, Pack, Loose };

struct PackageSource {
  std::string name;  // package name, e.g. "Font/simhei.zip"
  int type = packages::CatalogueEntry::kNeededBeforePlay;
  Builtin builtin = Builtin::None;
  std::vector<std::string> dependencies;
  std::vector<AssetSource> assets;
};

struct SourceSet {
  std::filesystem::path folder;
  std::vector<PackageSource> packages;
};

inline constexpr const char* kSourceListName = "packages.json";

// Reads <folder>/packages.json.
packages::Parsed<SourceSet> LoadSources(const std::filesystem::path& folder);

struct BuildOptions {
  std::string version;
  std::filesystem::path serverDir;   // Version.json (merged), catalogue, packages
  std::filesystem::path builtinDir;  // empty: no built-in output
  std::filesystem::path keyFile;     // Ed25519 private key (PEM); needed for module assets
};

struct BuildResult {
  std::string error;  // empty on success
  packages::Catalogue catalogue;
  std::string catalogueFile;  // "ResourceList_<md5>.json"
  bool ok() const { return error.empty(); }
};

BuildResult Build(const SourceSet& sources, const BuildOptions& options);

// Writes one package as a zip to `out`. Same sources, same bytes. `signer` may be null when no
// asset is a module.
bool WritePackage(const std::filesystem::path& sourceFolder, const PackageSource& package,
                  const Signer* signer, const std::filesystem::path& out, std::string& error);

}  // namespace pack
