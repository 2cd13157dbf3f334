#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace widgets::kit {

// Where the toolkit reads the bytes of its fonts, atlases and textures. The default reader
// takes a name as a file path, absolute or below one of the added folders; the package loader
// installs its own reader in its place.
class AssetSource {
 public:
  using Reader = std::function<bool(std::string_view name, std::vector<std::uint8_t>* out,
                                    std::string* error)>;

  // False with an error text that names what was looked for.
  static bool Read(std::string_view name, std::vector<std::uint8_t>* out, std::string* error);
  // Null restores the file reader.
  static void SetReader(Reader reader);
  // The file reader itself, for a reader that falls back on it.
  static bool ReadFromFolders(std::string_view name, std::vector<std::uint8_t>* out,
                              std::string* error);
  static void AddFolder(std::string folder);
  static void ClearFolders();

  // Reads one file whole; false with the path in the error.
  static bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out, std::string* error);
};

}  // namespace widgets::kit
