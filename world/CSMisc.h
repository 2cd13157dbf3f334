#pragma once

namespace widgets::kit {
class DynamicFont;
}

namespace world {

class CSMisc {
 public:
  static constexpr const char* kPreChinese = "Font/PreChinese";

  // Readies a dynamic font before first use: its texture filtered bilinearly and every
  // character of the built-in text "Font/PreChinese" placed in it at `size`. Nothing for a null
  // font; throws std::runtime_error (naming the resource) when the text is missing.
  static void FixBrokenWord(widgets::kit::DynamicFont* font, int size);
};

}  // namespace world
