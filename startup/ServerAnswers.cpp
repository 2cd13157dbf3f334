/*
 * Turns the two server answers into plain values or a reason, so that the callers never meet a
 * JSON type. Parsing runs with exceptions off, so malformed text fails the same object test as
 * valid JSON of another kind. A value that cannot be converted throws std::invalid_argument, which
 * each reader catches and returns as an error text.
 */
#include "startup/ServerAnswers.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Platform.h"
#include "resources/JsonText.h"
#include "resources/Versions.h"
#include "startup/StartupHelpers.h"

namespace startup {

namespace {

EntryList Answer(EntryList::Outcome outcome, std::string reason = {}, bool badValue = false) {
  EntryList list;
  list.outcome = outcome;
  list.error = std::move(reason);
  list.badValue = badValue;
  return list;
}

// "7#East" gives id 7 and the name "East", and a third part would be ignored. "7" alone is
// unusable without an error, while "x#East" is unusable with one. The chooser depends on that
// difference: it skips the first kind and stops at the second.
ServerEntry ReadPiece(const std::string& piece) {
  const std::vector<std::string> parts = SplitText(piece, '#');
  ServerEntry entry;
  if (parts.size() < 2) return entry;
  try {
    entry.id = ParseInt32(parts[0]);
  } catch (const std::invalid_argument& e) {
    entry.error = e.what();
    return entry;
  }
  entry.usable = true;
  entry.name = parts[1];
  return entry;
}

}  // namespace

EntryList ReadEntryList(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object())
    return Answer(EntryList::Outcome::NotAnObject, "HotStart Version json data is null");
  try {
    if (auto code = json.find("code");
        code != json.end() && resources::JsonText(*code, "code") != "1")
      return Answer(EntryList::Outcome::GoOn);
    auto data = json.find("data");
    if (data == json.end() || data->is_null())
      return Answer(EntryList::Outcome::Refused, "the entry list has no \"data\"");
    // A list or an object would only split into pieces of its JSON text: buttons without names.
    if (data->is_array() || data->is_object())
      return Answer(EntryList::Outcome::Refused,
                    "the entry list's \"data\" is not a text: " + data->dump());
    const std::vector<std::string> pieces = SplitText(resources::JsonText(*data, "data"), ',');
    // A single piece such as "7#East" is not read at all, and its id is not handed on.
    if (pieces.size() < 2) return Answer(EntryList::Outcome::GoOn);
    EntryList list = Answer(EntryList::Outcome::Choose);
    for (const std::string& piece : pieces) list.entries.push_back(ReadPiece(piece));
    return list;
  } catch (const std::invalid_argument& e) {
    // A key present with a null value.
    return Answer(EntryList::Outcome::Refused, e.what(), true);
  }
}

ClientConfiguration ReadClientConfiguration(std::string_view text) {
  ClientConfiguration config;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    config.error = "resourceInfo json data is null";
    config.notAnObject = true;
    return config;
  }
  try {
    resources::Versions::ParseParameterList(json);
    auto value = [&](const char* key) { return resources::JsonText(json.at(key), key); };
    // Android's version is taken wherever it is given; another platform's own replaces it.
    if (json.contains("adResVersion")) config.resVersion = value("adResVersion");
    // True only on Android with its version given, which shuts out both branches below. On iOS, an
    // answer with adResVersion "5" and no iosResVersion keeps "5".
    const bool android = core::Platform::IsAndroid && config.resVersion;
    if (!android && core::Platform::IsIOS && json.contains("iosResVersion"))
      config.resVersion = value("iosResVersion");
    else if (!android && core::Platform::IsWebGL && json.contains("webResVersion"))
      config.resVersion = value("webResVersion");
    if (auto tip = json.find("ShowUpdateTip"); tip != json.end() && !tip->is_null()) {
      const std::string flag = resources::JsonText(*tip, "ShowUpdateTip");
      // Any other text, such as "1", sets the flag to false, whereas a missing or null key leaves
      // it unset.
      config.showUpdateTip = flag == "true" || flag == "True";
    }
  } catch (const std::invalid_argument& e) {
    // A key present with a null value, or a resource address that is no web address.
    ClientConfiguration refused;
    // A fresh value is returned because config may already hold adResVersion when a null
    // iosResVersion throws, and a refused configuration must have its fields unset.
    refused.error = e.what();
    return refused;
  }
  return config;
}

}  // namespace startup
