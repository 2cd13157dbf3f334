// The catalogue ("ResourceList_<md5>.json") from the resource server.
#include "FuzzSupport.h"
#include "platform/packages/Formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packages;
  const auto parsed = ParseCatalogue(fuzz::Text(data, size), "ResourceList.json");
  if (!parsed.ok()) return 0;
  // By reference: the address of the entry itself is compared with what Find returns, and a copy
  // would never match.
  for (const CatalogueEntry& e : parsed.value.assets) {
    fuzz::Require(CheckName(e.name).empty(), "package names are valid names");
    fuzz::Require(e.length >= 0, "lengths are not negative");
    // Of two entries with one name, Find can return the address of just one, so the other would
    // fail here.
    fuzz::Require(parsed.value.Find(e.name) == &e, "each package is listed once");
    // The stored name becomes a path in the download folder.
    fuzz::Require(CheckName(StoredName(e.name, e.md5)).empty(), "stored names are valid names");
    for (const std::string& d : e.dependencies) {
      fuzz::Require(CheckName(d).empty(), "dependencies are valid names");
      fuzz::Require(parsed.value.Find(d) != nullptr, "dependencies are listed packages");
    }
  }
  // Last, so that a broken rule above is reported under its own message first.
  fuzz::RequireRoundTrip(ParseCatalogue, parsed.value, "catalogue round trip");
  return 0;
}
