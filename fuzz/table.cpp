// A data-table file (Protocol Buffers, field 1 the rows) from a package, read by the table
// managers' loader; the colour-type table stands for them all. An accepted file holds the last
// row of each key; a refused one leaves the rows loaded before.
#include <map>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "resources/ColorTypeTableManager.h"

namespace {

using resources::ColorTypeTableManager;
using wrenhold::table::ColorType;
using wrenhold::table::ColorTypeArray;

// The table loaded before each input: two known rows.
std::string KnownTable() {
  ColorTypeArray table;
  ColorType* a = table.add_rows();
  a->set_id(1);
  a->set_value("[ff0000]");
  ColorType* b = table.add_rows();
  b->set_id(-7);
  b->set_value("[00ff00]");
  return table.SerializeAsString();
}

bool Load(std::string_view bytes) {
  return ColorTypeTableManager::Instance().Load(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Protocol Buffers says on stderr why it refuses a file (invalid UTF-8, say); the reader's
  // answer is what is checked.
  static const bool quiet =
      (engine::EngineLog::SetConsole(false), google::protobuf::SetLogHandler(nullptr), true);
  (void)quiet;
  static const std::string known = KnownTable();
  ColorTypeTableManager& manager = ColorTypeTableManager::Instance();
  fuzz::Require(Load(known) && manager.Count() == 2, "the known table loads");

  ColorTypeArray parsed;
  const bool valid = parsed.ParseFromArray(data, static_cast<int>(size));
  const bool loaded = Load(fuzz::Text(data, size));
  fuzz::Require(loaded == valid, "a table file loads when it is one");
  if (!loaded) {
    fuzz::Require(manager.Count() == 2 && manager.GetColorTypeValue(1) == "[ff0000]" &&
                      manager.GetColorTypeValue(-7) == "[00ff00]",
                  "a refused file leaves the rows loaded before");
    return 0;
  }
  std::map<std::int32_t, std::string> last;
  for (const ColorType& row : parsed.rows()) last[row.id()] = row.value();
  fuzz::Require(manager.Count() == last.size(), "one row per key");
  for (const auto& [id, value] : last)
    fuzz::Require(manager.Find(id) && manager.GetColorTypeValue(id) == value,
                  "each key has its last row");

  // The rows written again as a table file read back the same.
  ColorTypeArray again;
  for (const auto& [id, value] : last) {
    ColorType* row = again.add_rows();
    row->set_id(id);
    row->set_value(value);
  }
  fuzz::Require(Load(again.SerializeAsString()) && manager.Count() == last.size(),
                "the rows written again load");
  for (const auto& [id, value] : last)
    fuzz::Require(manager.GetColorTypeValue(id) == value, "table round trip");
  return 0;
}
