// The client configuration fetched from the configuration endpoint, by the configuration
// check's reader (startup::ReadClientConfiguration): resource addresses, resource version, the
// dialog switch. Addresses from the network are http or https.
#include <regex>
#include <string>

#include "FuzzSupport.h"
#include "resources/Versions.h"
#include "startup/ServerAnswers.h"

namespace {

using resources::Versions;

// A scheme as addresses write it: a letter, then letters, digits, "+", "-" or ".", then ":".
bool HasScheme(const std::string& address) {
  static const std::regex scheme("[A-Za-z][A-Za-z0-9+.-]*:");
  return std::regex_search(address, scheme, std::regex_constants::match_continuous);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Versions::Reset();
  const startup::ClientConfiguration config =
      startup::ReadClientConfiguration(fuzz::Text(data, size));
  // Whatever was read, a resource address taken names no other scheme than the web's; one
  // without a scheme is refused by the update check that would use it (IsWebAddress).
  fuzz::Require(!HasScheme(Versions::ResUrl) || Versions::IsWebAddress(Versions::ResUrl),
                "an accepted resource address is http or https");
  if (!config.ok()) {
    fuzz::Require(!config.resVersion && !config.showUpdateTip, "a refusal sets nothing");
    return 0;
  }
  fuzz::Require(!config.notAnObject, "an accepted configuration is an object");
  // The files are asked below the resource address, so under its scheme.
  const std::string versionFile = Versions::GetDownloadURL("Version.json");
  fuzz::Require(Versions::IsWebAddress(versionFile) == Versions::IsWebAddress(Versions::ResUrl),
                "the download address is a web address only under a web resource address");
  return 0;
}
