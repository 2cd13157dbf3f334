/*
 * Builds zip packages from a JSON source list and writes the catalogue and version file that
 * describe them. LoadSources turns the list into a SourceSet; Build checks it, loads a signing key
 * if one is given, writes and hashes the packages in name order, then writes the catalogue and,
 * after it, the version file that points to it. A built-in folder, if asked for, comes last and is
 * filled from the finished packages. Errors travel as text, and an empty error means success; the
 * JSON readers throw instead, and LoadSources turns that into text.
 */
#include "tools/pack/Packer.h"

#include <zip.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/packages/Crypto.h"
#include "tools/pack/Signing.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every entry gets the same time stamp (2020-01-01 00:00, DOS format) so that the same sources
// always give the same bytes.
constexpr zip_uint16_t kDosTime = 0;
// A DOS date keeps the years since 1980 from bit 9 up, the month from bit 5 and the day in the
// lowest bits: 40, 1 and 1 here.
constexpr zip_uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

// Reads the whole file in binary mode, since hashes and signatures need the exact bytes. An empty
// file counts as success.
bool ReadFile(const fs::path& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

// Through a temporary file and a rename, so that a reader never sees half a file.
bool WriteFile(const fs::path& path, std::string_view bytes, std::string& error) {
  std::error_code ec;
  // The outcome is not checked here: if the folder is missing, the file below cannot be opened and
  // the flush test reports it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // The temporary file sits in the same folder, so the rename stays within one file system and can
  // replace the target in one step.
  fs::path temp = path;
  temp += ".tmp";
  {
    // The inner block closes the file before the rename, which some platforms refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush pushes buffered bytes out before the test, which also catches a failed open or
    // write.
    if (!out.flush()) {
      error = temp.string() + ": write failed";
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    error = path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// A view without a copy, valid only while the string lives and is not changed.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A missing setting arrives as an empty string and means None. Other unknown names throw, and
// LoadSources catches that.
Builtin BuiltinFromName(const std::string& name, const std::string& package) {
  if (name.empty()) return Builtin::None;
  if (name == "pack") return Builtin::Pack;
  if (name == "loose") return Builtin::Loose;
  throw std::runtime_error("package \"" + package + "\": builtin must be \"pack\" or \"loose\"");
}

// Keys read with at() are required and throw when missing; those read with value() fall back to a
// default. The package name is read first because later errors quote it.
PackageSource ReadPackageSource(const json& p) {
  PackageSource package;
  package.name = p.at("name").get<std::string>();
  package.type = p.value("type", packages::CatalogueEntry::kNeededBeforePlay);
  package.builtin = BuiltinFromName(p.value("builtin", std::string()), package.name);
  package.dependencies = p.value("dependencies", std::vector<std::string>());
  for (const json& a : p.at("assets")) {
    AssetSource asset;
    asset.name = a.at("name").get<std::string>();
    std::string type = a.at("type").get<std::string>();
    if (!packages::AssetTypeFromName(type, asset.type))
      throw std::runtime_error("asset \"" + asset.name + "\": unknown type \"" + type + "\"");
    asset.file = a.at("file").get<std::string>();
    asset.module = a.value("module", false);
    package.assets.push_back(std::move(asset));
  }
  return package;
}

// Returns the first problem found, or an empty string. All names are collected in a first pass, so
// a package may depend on one listed after it.
std::string CheckSources(const SourceSet& sources) {
  std::set<std::string> names;
  for (const PackageSource& p : sources.packages) {
    if (std::string bad = packages::CheckName(p.name); !bad.empty()) return bad;
    if (!names.insert(p.name).second) return "package \"" + p.name + "\" listed twice";
  }
  for (const PackageSource& p : sources.packages) {
    if (p.assets.empty()) return "package \"" + p.name + "\" has no asset";
    std::set<std::string> assetNames;
    for (const AssetSource& a : p.assets) {
      // Asset names must be unique within a package, but two assets may name the same file.
      if (!assetNames.insert(a.name).second)
        return "package \"" + p.name + "\": asset \"" + a.name + "\" listed twice";
      if (std::string bad = packages::CheckName(a.file); !bad.empty())
        return "package \"" + p.name + "\": " + bad;
    }
    for (const std::string& d : p.dependencies) {
      // A package that depends on itself is reported as an unknown dependency too.
      if (d == p.name || !names.count(d))
        return "package \"" + p.name + "\": unknown dependency \"" + d + "\"";
    }
  }
  return {};
}

// Asked only when no key file is given, so that a build with code modules stops before it writes
// anything.
bool NeedsSigner(const SourceSet& sources) {
  for (const PackageSource& p : sources.packages)
    for (const AssetSource& a : p.assets)
      if (a.module) return true;
  return false;
}

// The server's version file keeps every version built into it; this build's entry is
// replaced or added and becomes the current one.
bool MergeServerVersions(const fs::path& file, const std::string& version,
                         const std::string& catalogueFile, std::string& error) {
  packages::VersionFile versions;
  std::error_code ec;
  // With no file yet, the list starts empty. A file that exists but cannot be read or parsed stops
  // the build, so it is not overwritten and its older versions are not lost.
  if (fs::exists(file, ec)) {
    std::string text;
    if (!ReadFile(file, text, error)) return false;
    auto parsed = packages::ParseVersionFile(text, file.string());
    if (!parsed.ok()) {
      error = parsed.error;
      return false;
    }
    versions = std::move(parsed.value);
  }
  // Removing the old entry first keeps each version listed once: building "2" again over "1", "2",
  // "3" gives "1", "3", "2".
  std::erase_if(versions.versions,
                [&](const packages::VersionEntry& e) { return e.version == version; });
  versions.versions.push_back({version, catalogueFile});
  versions.version = version;
  return WriteFile(file, packages::ToJson(versions), error);
}

// Must run after the packages are written and the catalogue is filled, since it reads both.
bool WriteBuiltin(const SourceSet& sources, const BuildOptions& options,
                  const std::string& catalogueJson, const std::string& catalogueFile,
                  const packages::Catalogue& catalogue, std::string& error) {
  const fs::path& dir = options.builtinDir;
  // Unlike the server's file, this one lists only the version being built.
  packages::VersionFile versions{options.version, {{options.version, catalogueFile}}};
  if (!WriteFile(dir / packages::kVersionFileName, packages::ToJson(versions), error) ||
      !WriteFile(dir / catalogueFile, catalogueJson, error))
    return false;
  std::string pack;
  packages::PackTable table;
  for (const PackageSource& p : sources.packages) {
    if (p.builtin == Builtin::None) continue;
    std::string bytes;
    if (!ReadFile(options.serverDir / p.name, bytes, error)) return false;
    if (p.builtin == Builtin::Loose) {
      if (!WriteFile(dir / p.name, bytes, error)) return false;
      continue;
    }
    // Build has added an entry for every source package by now, so the result is used without a
    // null check.
    const packages::CatalogueEntry* entry = catalogue.Find(p.name);
    // The offset is the length of the pack before this package is appended, so this has to come
    // before the append. Packages of 100 and 40 bytes get offsets 0 and 100.
    table.packages[p.name] = {static_cast<std::int64_t>(pack.size()),
                              static_cast<std::int64_t>(bytes.size()), entry->md5};
    pack += bytes;
  }
  // Both files are written even if no package is marked Pack; the pack is then empty.
  return WriteFile(dir / packages::kPackFileName, pack, error) &&
         WriteFile(dir / packages::kPackTableName, packages::ToJson(table), error);
}

}  // namespace

packages::Parsed<SourceSet> LoadSources(const fs::path& folder) {
  packages::Parsed<SourceSet> result;
  fs::path list = folder / kSourceListName;
  std::string text;
  if (!ReadFile(list, text, result.error)) return result;
  try {
    json doc = json::parse(text);
    result.value.folder = folder;
    for (const json& p : doc.at("packages")) result.value.packages.push_back(ReadPackageSource(p));
  } catch (const std::exception& e) {
    result.error = list.string() + ": " + e.what();
    // Drops packages read before the error, so a failed load never hands out half a list.
    result.value = SourceSet{};
  }
  return result;
}

// The signer may be null as long as the package has no module. All contents are read and signed
// before the zip is opened, so a failure there leaves an existing output file alone.
bool WritePackage(const fs::path& sourceFolder, const PackageSource& package, const Signer* signer,
                  const fs::path& out, std::string& error) {
  packages::Manifest manifest;
  manifest.dependencies = package.dependencies;
  // A deque keeps its elements in place when more are added at the end. The pointers in entries
  // and byFile rely on that; a vector could move the strings.
  std::deque<std::string> contents;  // libzip reads the buffers when the archive is closed
  std::vector<std::pair<std::string, const std::string*>> entries;
  std::map<std::string, const std::string*> byFile;
  for (const AssetSource& a : package.assets) {
    // A file used by several assets is read and stored once: two assets on one file give two
    // manifest entries but one zip entry.
    auto known = byFile.find(a.file);
    if (known == byFile.end()) {
      contents.emplace_back();
      if (!ReadFile(sourceFolder / a.file, contents.back(), error)) return false;
      known = byFile.emplace(a.file, &contents.back()).first;
      entries.emplace_back(a.file, &contents.back());
    }
    packages::AssetEntry entry{a.name, a.type, a.file, {}};
    if (a.module) {
      if (!signer) {
        error = "package \"" + package.name + "\": module \"" + a.name + "\" needs a signing key";
        return false;
      }
      // Signs the plain file contents, before any compression.
      entry.signature = signer->Sign(Bytes(*known->second));
      if (entry.signature.empty()) {
        error = "package \"" + package.name + "\": signing \"" + a.name + "\" failed";
        return false;
      }
    }
    manifest.assets.push_back(std::move(entry));
  }
  // Written out only after the loop, because the manifest carries the signatures.
  contents.push_back(packages::ToJson(manifest));
  // Puts the manifest first in the archive. The insert moves the pairs but not the strings they
  // point to.
  entries.insert(entries.begin(), {std::string(packages::kManifestName), &contents.back()});

  std::error_code ec;
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  int code = 0;
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    error =
        out.string() + ": cannot create the package (libzip error " + std::to_string(code) + ")";
    return false;
  }
  for (const auto& [name, bytes] : entries) {
    // The last argument, 0, tells libzip not to free the buffer, which still belongs to contents.
    zip_source_t* source = zip_source_buffer(zip, bytes->data(), bytes->size(), 0);
    zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // libzip takes over the source only when the add succeeds, so after a failure it has to be
      // freed here.
      if (source) zip_source_free(source);
      // The message belongs to the archive handle, so it is copied before the handle is discarded.
      error = out.string() + "/" + name + ": " + zip_strerror(zip);
      zip_discard(zip);
      return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    // Without a fixed time the entries would carry the time of the build, and the package's MD5
    // would change on every run.
    zip_file_set_dostime(zip, i, kDosTime, kDosDate, 0);
    zip_set_file_compression(zip, i, ZIP_CM_DEFLATE, 9);
  }
  // The entries are compressed and written here, so disk errors may show up only now. A failed
  // close leaves the handle open, hence the discard.
  if (zip_close(zip) != 0) {
    error = out.string() + ": " + zip_strerror(zip);
    zip_discard(zip);
    return false;
  }
  return true;
}

BuildResult Build(const SourceSet& sources, const BuildOptions& options) {
  BuildResult result;
  if (options.version.empty()) {
    result.error = "no version given";
    return result;
  }
  if (std::string bad = CheckSources(sources); !bad.empty()) {
    result.error = (sources.folder / kSourceListName).string() + ": " + bad;
    return result;
  }
  std::unique_ptr<Signer> signer;
  // A given key is loaded even if no asset needs it, and one that cannot be loaded stops the
  // build.
  if (!options.keyFile.empty()) {
    signer = Signer::FromFile(options.keyFile.string(), result.error);
    if (!signer) return result;
  } else if (NeedsSigner(sources)) {
    result.error = "code modules need a signing key (--key)";
    return result;
  }

  // Sorting pointers leaves the sources in their own order. The catalogue then does not depend on
  // the order of the list, so reordering the list does not change its hash.
  std::vector<const PackageSource*> ordered;
  for (const PackageSource& p : sources.packages) ordered.push_back(&p);
  std::sort(ordered.begin(), ordered.end(),
            [](const PackageSource* a, const PackageSource* b) { return a->name < b->name; });
  result.catalogue.version = options.version;
  for (const PackageSource* p : ordered) {
    fs::path out = options.serverDir / p->name;
    if (!WritePackage(sources.folder, *p, signer.get(), out, result.error)) return result;
    packages::CatalogueEntry entry;
    entry.name = p->name;
    // Hashed from the finished file on disk, so it matches the bytes that get served.
    if (!packages::Md5OfFile(out.string(), entry.md5, result.error)) return result;
    entry.length = static_cast<std::int64_t>(fs::file_size(out));
    entry.type = p->type;
    entry.dependencies = p->dependencies;
    result.catalogue.assets.push_back(std::move(entry));
  }

  std::string catalogueJson = packages::ToJson(result.catalogue);
  // The name comes from the hash of the same string that is written below, so a changed catalogue
  // gets a new file name.
  result.catalogueFile = packages::CatalogueFileName(packages::Md5Hex(catalogueJson));
  // The order matters: packages, then the catalogue, then the version file, so that the version
  // file never points to a catalogue that is not there yet.
  if (!WriteFile(options.serverDir / result.catalogueFile, catalogueJson, result.error) ||
      !MergeServerVersions(options.serverDir / packages::kVersionFileName, options.version,
                           result.catalogueFile, result.error))
    return result;
  // An empty built-in folder setting skips this step, and the builtin choice of each package then
  // has no effect.
  if (!options.builtinDir.empty() &&
      !WriteBuiltin(sources, options, catalogueJson, result.catalogueFile, result.catalogue,
                    result.error))
    return result;
  return result;
}

}  // namespace pack
