// The version file ("Version.json") from the resource server or the download folder.
#include "FuzzSupport.h"
#include "platform/packages/Formats.h"

// Parses the input as a version file, checks the entries of an accepted one and then its round
// trip; refused input ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packages;
  const auto parsed = ParseVersionFile(fuzz::Text(data, size), "Version.json");
  if (!parsed.ok()) return 0;
  for (const VersionEntry& e : parsed.value.versions) {
    fuzz::Require(CheckName(e.catalogue).empty(), "catalogue names are valid names");
    // An address comparison, so two entries sharing a version cannot both pass.
    fuzz::Require(parsed.value.Find(e.version) == &e, "each version is listed once");
  }
  fuzz::RequireRoundTrip(ParseVersionFile, parsed.value, "version file round trip");
  return 0;
}
