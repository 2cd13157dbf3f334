#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// Ids of the colour table's rows that the shell names.
enum class ColorType : std::int32_t { WhiteSmoke = 1, GreenQuality = 12, RedQuality = 16 };

// Colour codes of the widget toolkit's markup.
class UtilityColor {
 public:
  using ColorCodeLookup = std::function<std::string(std::int32_t colorType)>;

  // The opening code of the colour type's table row, the text, then the closing code "[-]".
  static std::string BBCode(std::string_view text, std::int32_t colorType);
  static std::string BBCode(std::string_view text, ColorType colorType) {
    return BBCode(text, static_cast<std::int32_t>(colorType));
  }

  // The colour table lives with the data tables, above this library: its manager installs the
  // row look-up here. Without one every colour type has the empty code (as a table without
  // that row).
  static void SetColorCodeLookup(ColorCodeLookup lookup);
  static std::string ColorCode(std::int32_t colorType);

  static constexpr std::string_view kCloseCode = "[-]";
};

}  // namespace core
