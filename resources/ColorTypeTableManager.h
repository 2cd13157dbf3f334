#pragma once

#include <cstdint>
#include <string>

#include "resources/ColorTypeTable.pb.h"
#include "resources/TableManager.h"

namespace resources {

// The colour-type table: id -> opening colour code of the widget markup.
class ColorTypeTableManager
    : public TableManager<wrenhold::table::ColorTypeArray, wrenhold::table::ColorType, std::int32_t,
                          ColorTypeTableManager> {
 public:
  // The colour code of the row with that id; empty when the table has no such row.
  std::string GetColorTypeValue(std::int32_t colorType) const;

 protected:
  std::string TableName() const override { return "ColorType"; }
  std::int32_t GetKey(const wrenhold::table::ColorType& row) const override { return row.id(); }
};

}  // namespace resources
