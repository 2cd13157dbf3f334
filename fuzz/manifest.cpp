// A package's "manifest.json" as text (package.cpp reaches it through the zip).
#include "FuzzSupport.h"
#include "platform/packages/Formats.h"

// Parses the input as a manifest, checks the names and types of an accepted one, then compares it
// with its own round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packages;
  const auto parsed = ParseManifest(fuzz::Text(data, size), "manifest.json");
  if (!parsed.ok()) return 0;
  for (const AssetEntry& e : parsed.value.assets) {
    fuzz::Require(parsed.value.Find(e.name) == &e, "each asset is listed once");
    AssetType type;
    // The && matters: type has no initial value and is compared only after the lookup succeeded.
    fuzz::Require(AssetTypeFromName(AssetTypeName(e.type), type) && type == e.type,
                  "asset types have names");
  }
  fuzz::RequireRoundTrip(ParseManifest, parsed.value, "manifest round trip");
  return 0;
}
