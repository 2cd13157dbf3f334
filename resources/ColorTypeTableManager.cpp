#include "resources/ColorTypeTableManager.h"

#include "core/UtilityColor.h"

namespace resources {
namespace {
// Colour codes of the core library's text helpers come from this table.
[[maybe_unused]] const bool kLookupInstalled = [] {
  core::UtilityColor::SetColorCodeLookup(
      [](std::int32_t type) { return ColorTypeTableManager::Instance().GetColorTypeValue(type); });
  return true;
}();
}  // namespace

std::string ColorTypeTableManager::GetColorTypeValue(std::int32_t colorType) const {
  const wrenhold::table::ColorType* row = Find(colorType);
  return row ? row->value() : std::string();
}

}  // namespace resources
