/*
 * Wraps text in colour markup, taking the opening code from a look-up function installed at run
 * time.
 */
#include "core/UtilityColor.h"

namespace core {
namespace {
// The function-local static is built on first use, so a call during static initialisation finds it
// ready.
UtilityColor::ColorCodeLookup& Lookup() {
  static UtilityColor::ColorCodeLookup lookup;
  return lookup;
}
}  // namespace

void UtilityColor::SetColorCodeLookup(ColorCodeLookup lookup) {
  Lookup() = std::move(lookup);
}

std::string UtilityColor::ColorCode(std::int32_t colorType) {
  return Lookup() ? Lookup()(colorType) : std::string();
}

std::string UtilityColor::BBCode(std::string_view text, std::int32_t colorType) {
  std::string out = ColorCode(colorType);
  out.append(text);
  out.append(kCloseCode);
  return out;
}

}  // namespace core
