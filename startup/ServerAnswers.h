#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace startup {

// The readers of the two answers the start module asks servers for: the entry list (the
// chooser) and the client configuration (the configuration check). Each takes the answer's
// bytes and gives a value or a reason; the panels act on it, the fuzz targets check it.

// One piece of the entry list's "data" ("<id>#<name>"): a piece without both leaves its cell
// hidden; one whose id is no 32-bit integer ends the list there, saying why in `error`.
struct ServerEntry {
  bool usable = false;
  std::int32_t id = 0;
  std::string name;
  std::string error;
};

struct EntryList {
  enum class Outcome {
    GoOn,         // no choice to make: the start-up goes on to the progress panel
    Choose,       // one cell per piece of "data"
    NotAnObject,  // the text is no JSON object
    Refused,      // the list cannot lead anywhere
  };
  Outcome outcome = Outcome::Refused;
  // Choose: the pieces of "data" in order, two or more.
  std::vector<ServerEntry> entries;
  // Why the list is refused.
  std::string error;
  // `error` is a value of the wrong kind, which the chooser logs as an error of the list.
  bool badValue = false;
};

// The entry-list endpoint's answer: {"code": "1", "data": "<id>#<name>,<id>#<name>,..."}. A
// "code" other than 1, or fewer than two pieces, asks for no choice.
EntryList ReadEntryList(std::string_view text);

// What the client configuration sets beside the resource addresses, which go to the version
// facade (resources::Versions::ParseParameterList) as it is read.
struct ClientConfiguration {
  std::optional<std::string> resVersion;  // the platform's resource version, when named
  std::optional<bool> showUpdateTip;      // the update-size dialog, when given
  // Why nothing of the text can be used; the fields above are then unset. A failure after the
  // resource addresses were taken leaves them taken, as ParseParameterList does.
  std::string error;
  bool notAnObject = false;  // the text is no JSON object (the error says so)
  bool ok() const { return error.empty(); }
};

ClientConfiguration ReadClientConfiguration(std::string_view text);

}  // namespace startup
