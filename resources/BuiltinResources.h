#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

class TemplateAsset;

// The player's built-in resources, by name ("MainPanel", "MetaData/Core", "Font/PreChinese"):
// the file "Resources/<name>" of the read-only data folder when there is one, else what is
// compiled into the player. They are read without the catalogue, before any package.
class BuiltinResources {
 public:
  static constexpr std::string_view kFolder = "Resources";

  // False with the reason (naming the resource) when neither a file nor a compiled-in entry
  // has it.
  static bool Load(std::string_view name, std::vector<std::uint8_t>* out, std::string* error);
  static bool LoadText(std::string_view name, std::string* out, std::string* error);
  // A built-in template; null with the reason.
  static std::unique_ptr<TemplateAsset> LoadTemplate(std::string_view name, std::string* error);

  // Compiled-in entries: the player's own ("MainPanel", "Font/PreChinese") and those a test
  // adds. Unregister also takes away the player's own entry of that name.
  static void Register(std::string name, std::string bytes);
  static void Unregister(std::string_view name);
  // Puts the player's own entries back (tests).
  static void RestoreDefaults();
};

}  // namespace resources
