/*
 * Turns the JSON text of the four resource files into plain structs and back, and holds the naming
 * rules for packages. Each ParseX function hands a reader lambda to ParseWith, which parses the
 * text, runs the lambda and turns JSON and format errors into the error text of Parsed. The
 * lambdas fetch keys through Member and the typed helpers built on it, then check what concerns a
 * list as a whole, such as duplicates, dependencies or overlaps. Keys they do not ask for are
 * ignored. The ToJson functions write the same keys without these checks, so a struct filled by
 * hand can give text that its parser refuses.
 */
#include "platform/packages/Formats.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/engine/JsonNumber.h"

namespace packages {
namespace {

using nlohmann::json;

// Thrown inside the readers only; ParseX turns it into the error text.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The result is a reference into the parsed document and must not outlive it.
const json& Member(const json& object, const char* key) {
  if (!object.is_object()) throw FormatError("expected an object");
  auto it = object.find(key);
  if (it == object.end()) throw FormatError(std::string("key \"") + key + "\" missing");
  return *it;
}

std::string String(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_string()) throw FormatError(std::string("key \"") + key + "\" is not a text");
  return v.get<std::string>();
}

// Only a missing key gives the empty string; a present one that is not a text, null included, is
// still an error.
std::string OptionalString(const json& object, const char* key) {
  return object.contains(key) ? String(object, key) : std::string();
}

// ReadJsonNumber reports failure as a non-empty text, which becomes a FormatError here. T is the
// type the number is read into, 64-bit unless the caller names another.
template <class T = std::int64_t>
T Integer(const json& object, const char* key) {
  T out{};
  std::string why = engine::ReadJsonNumber(Member(object, key), key, out);
  if (!why.empty()) throw FormatError("key " + why);
  return out;
}

const json& Array(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_array()) throw FormatError(std::string("key \"") + key + "\" is not a list");
  return v;
}

void CheckedName(const std::string& name) {
  std::string bad = CheckName(name);
  if (!bad.empty()) throw FormatError(bad);
}

// A missing key means an empty list. Each name must pass CheckName, but a name given twice is kept
// twice.
std::vector<std::string> NameList(const json& object, const char* key) {
  std::vector<std::string> names;
  if (!object.contains(key)) return names;
  for (const json& v : Array(object, key)) {
    if (!v.is_string()) throw FormatError(std::string("key \"") + key + "\" holds a non-text");
    names.push_back(v.get<std::string>());
    CheckedName(names.back());
  }
  return names;
}

// Demands the form Md5Hasher::HexDigest gives, so upper-case digits fail. StoredName puts an md5
// into a file name without a check of its own.
std::string Md5Text(const json& object) {
  std::string md5 = String(object, "md5");
  bool hex = md5.size() == 32 && std::all_of(md5.begin(), md5.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
             });
  if (!hex) throw FormatError("md5 \"" + md5 + "\" is not 32 lower-case hex digits");
  return md5;
}

// The document dies at the end of the try block, so read must return copies and keep no reference
// into it. On failure the value is a default T. Exceptions of other types, such as std::bad_alloc,
// pass through to the caller.
template <class T, class Read>
Parsed<T> ParseWith(std::string_view text, std::string_view origin, Read read) {
  Parsed<T> result;
  try {
    json doc = json::parse(text);
    result.value = read(doc);
  } catch (const json::exception& e) {
    result.error = std::string(origin) + ": not valid JSON: " + e.what();
  } catch (const FormatError& e) {
    result.error = std::string(origin) + ": " + e.what();
  }
  if (!result.ok()) result.value = T{};
  return result;
}

// The member pointer picks the field that must differ, so one check serves versions, packages and
// assets.
template <class Entry>
void RequireUnique(const std::vector<Entry>& entries, std::string_view what,
                   std::string Entry::*key) {
  std::set<std::string_view> seen;
  for (const Entry& e : entries) {
    if (!seen.insert(e.*key).second)
      throw FormatError(std::string(what) + " \"" + e.*key + "\" listed twice");
  }
}

// Upper bound for the end of a pack range. With offset 10 a length may be at most kMaxOffset - 10;
// subtracting the offset avoids the overflow that adding it to the length could cause.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

// Indexed by the number of the AssetType enumerator: Font = 2 is "font". A new type needs its name
// at its own number here, or names and types no longer match.
constexpr std::array<std::string_view, 6> kTypeNames = {"text",     "texture", "font",
                                                        "template", "atlas",   "material"};

}  // namespace

std::string CheckName(std::string_view name) {
  auto bad = [&](std::string_view why) {
    return "bad name \"" + std::string(name) + "\": " + std::string(why);
  };
  if (name.empty()) return bad("empty");
  if (name.front() == '/') return bad("absolute");
  for (char c : name) {
    if (c == '\\') return bad("backslash");
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return bad("control character");
  }
  if (name.size() >= 2 && name[1] == ':') return bad("drive letter");
  std::size_t start = 0;
  // The <= lets a trailing slash be seen: for "a/" start becomes 2, equal to the size, and the
  // empty part there is refused. For "a/b" start ends at 4, past the size of 3.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty()) return bad("empty part");
    if (part == "." || part == "..") return bad("\".\" or \"..\" part");
    start = end + 1;
  }
  return {};
}

std::string StoredName(std::string_view name, std::string_view md5) {
  std::size_t slash = name.rfind('/');
  std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = name.rfind('.');
  // A dot in a folder name or at the start of the file name begins no extension, so the md5 goes
  // at the very end: "a.b/c" becomes "a.b/c_<md5>" and ".x" becomes ".x_<md5>".
  if (dot == std::string_view::npos || dot <= fileStart) dot = name.size();
  std::string out(name.substr(0, dot));
  out += '_';
  out += md5;
  out += name.substr(dot);
  return out;
}

std::string PackageNameForPath(std::string_view resourcePath) {
  return std::string(resourcePath) + std::string(kPackageExtension);
}

std::string CatalogueFileName(std::string_view md5) {
  return "ResourceList_" + std::string(md5) + ".json";
}

// The pointer leads into the vector and holds only until that is changed or destroyed; the same
// goes for the other Find methods that search a list.
const VersionEntry* VersionFile::Find(std::string_view v) const {
  for (const VersionEntry& e : versions)
    if (e.version == v) return &e;
  return nullptr;
}

const CatalogueEntry* Catalogue::Find(std::string_view name) const {
  for (const CatalogueEntry& e : assets)
    if (e.name == name) return &e;
  return nullptr;
}

// The map's std::less<> lets find compare the string_view directly, without building a
// std::string.
const PackRange* PackTable::Find(std::string_view name) const {
  auto it = packages.find(name);
  return it == packages.end() ? nullptr : &it->second;
}

const AssetEntry* Manifest::Find(std::string_view name) const {
  for (const AssetEntry& e : assets)
    if (e.name == name) return &e;
  return nullptr;
}

// at throws std::out_of_range for a value outside the enumerators, for instance one cast from a
// number.
std::string_view AssetTypeName(AssetType type) {
  return kTypeNames.at(static_cast<int>(type));
}

// Case counts, and type keeps its old value when the name is unknown.
bool AssetTypeFromName(std::string_view name, AssetType& type) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) {
      type = static_cast<AssetType>(i);
      return true;
    }
  }
  return false;
}

Parsed<VersionFile> ParseVersionFile(std::string_view text, std::string_view origin) {
  return ParseWith<VersionFile>(text, origin, [](const json& doc) {
    VersionFile file;
    file.version = String(doc, "version");
    for (const json& v : Array(doc, "versions")) {
      VersionEntry e{String(v, "version"), String(v, "catalogue")};
      CheckedName(e.catalogue);
      file.versions.push_back(std::move(e));
    }
    // Only the version must be unique: two versions may name the same catalogue file, and
    // file.version need not be in the list.
    RequireUnique(file.versions, "version", &VersionEntry::version);
    return file;
  });
}

Parsed<Catalogue> ParseCatalogue(std::string_view text, std::string_view origin) {
  return ParseWith<Catalogue>(text, origin, [](const json& doc) {
    Catalogue catalogue;
    catalogue.version = String(doc, "version");
    for (const json& v : Array(doc, "assets")) {
      CatalogueEntry e;
      e.name = String(v, "name");
      CheckedName(e.name);
      e.md5 = Md5Text(v);
      e.length = Integer(v, "length");
      if (e.length < 0) throw FormatError("\"" + e.name + "\": negative length");
      e.type = Integer<int>(v, "type");
      e.dependencies = NameList(v, "dependencies");
      catalogue.assets.push_back(std::move(e));
    }
    RequireUnique(catalogue.assets, "package", &CatalogueEntry::name);
    // A package is loaded with what it depends on: each of those must be one of the list.
    std::set<std::string_view> listed;
    for (const CatalogueEntry& e : catalogue.assets) listed.insert(e.name);
    // Runs after the whole list is read, so an entry may depend on one that is listed after it.
    for (const CatalogueEntry& e : catalogue.assets)
      for (const std::string& d : e.dependencies)
        if (!listed.contains(d))
          throw FormatError("\"" + e.name + "\" depends on \"" + d +
                            "\", which the catalogue does not list");
    return catalogue;
  });
}

Parsed<PackTable> ParsePackTable(std::string_view text, std::string_view origin) {
  return ParseWith<PackTable>(text, origin, [](const json& doc) {
    PackTable table;
    const json& packs = Member(doc, "packages");
    if (!packs.is_object()) throw FormatError("key \"packages\" is not an object");
    for (const auto& [name, v] : packs.items()) {
      PackRange r{Integer(v, "offset"), Integer(v, "length"), Md5Text(v)};
      // A range must end inside the 64-bit file offsets, so that ends can be compared.
      if (r.offset < 0 || r.length <= 0 || r.length > kMaxOffset - r.offset)
        throw FormatError("\"" + name + "\": bad byte range");
      table.packages.emplace(name, std::move(r));
    }
    // Sorted by offset, each range must end before the next begins.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const auto& [name, r] : table.packages) ranges.emplace_back(r.offset, r.length);
    std::sort(ranges.begin(), ranges.end());
    // Comparing neighbours is enough once the ranges are sorted. (0, 100) and (100, 50) touch and
    // pass; with the second at 99, 100 > 99 fails. The sums cannot overflow, since each range was
    // checked above.
    for (std::size_t i = 1; i < ranges.size(); ++i) {
      if (ranges[i - 1].first + ranges[i - 1].second > ranges[i].first)
        throw FormatError("byte ranges overlap");
    }
    return table;
  });
}

// Assets keep the order of the text, because the first is the main one. The signature is carried
// as text without being decoded, and whether each file is in the archive is left to Package::Open.
Parsed<Manifest> ParseManifest(std::string_view text, std::string_view origin) {
  return ParseWith<Manifest>(text, origin, [](const json& doc) {
    Manifest manifest;
    for (const json& v : Array(doc, "assets")) {
      AssetEntry e;
      e.name = String(v, "name");
      std::string type = String(v, "type");
      if (!AssetTypeFromName(type, e.type))
        throw FormatError("asset \"" + e.name + "\": unknown type \"" + type + "\"");
      e.file = String(v, "file");
      e.signature = OptionalString(v, "signature");
      manifest.assets.push_back(std::move(e));
    }
    RequireUnique(manifest.assets, "asset", &AssetEntry::name);
    manifest.dependencies = NameList(doc, "dependencies");
    return manifest;
  });
}

std::string ToJson(const VersionFile& file) {
  // Starting from an array makes an empty list come out as [], not as null, which the parser's
  // Array would refuse.
  json versions = json::array();
  for (const VersionEntry& e : file.versions)
    versions.push_back({{"version", e.version}, {"catalogue", e.catalogue}});
  // The json object sorts its keys, so the output does not depend on the order written here; lists
  // keep theirs.
  return json{{"version", file.version}, {"versions", versions}}.dump(2) + "\n";
}

std::string ToJson(const Catalogue& catalogue) {
  json assets = json::array();
  for (const CatalogueEntry& e : catalogue.assets) {
    assets.push_back({{"name", e.name},
                      {"md5", e.md5},
                      {"length", e.length},
                      {"type", e.type},
                      {"dependencies", e.dependencies}});
  }
  return json{{"version", catalogue.version}, {"assets", assets}}.dump(2) + "\n";
}

std::string ToJson(const PackTable& table) {
  // An object from the start, so an empty table gives {} and not null, which ParsePackTable
  // refuses.
  json packs = json::object();
  for (const auto& [name, r] : table.packages)
    packs[name] = {{"offset", r.offset}, {"length", r.length}, {"md5", r.md5}};
  return json{{"packages", packs}}.dump(2) + "\n";
}

std::string ToJson(const Manifest& manifest) {
  json assets = json::array();
  for (const AssetEntry& e : manifest.assets) {
    json a = {{"name", e.name}, {"type", AssetTypeName(e.type)}, {"file", e.file}};
    // Left out when empty; OptionalString turns the missing key back into an empty string on
    // reading.
    if (!e.signature.empty()) a["signature"] = e.signature;
    assets.push_back(std::move(a));
  }
  return json{{"assets", assets}, {"dependencies", manifest.dependencies}}.dump(2) + "\n";
}

}  // namespace packages
