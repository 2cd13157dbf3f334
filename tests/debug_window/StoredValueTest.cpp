#include <gtest/gtest.h>

#include "DebugWindowTestSupport.h"
#include "debug/window/StoredValue.h"

namespace debugwindowtest {
namespace {
using engine::StoredSettings;
using RJFramework::StoredBool;
using RJFramework::StoredFloat;
using RJFramework::StoredValue;

constexpr const char* kKey = "DebugWindow.showFPS";
// A change left pending in the store: it reaches the disk only when something saves.
constexpr const char* kSentinel = "sentinel";

class StoredValues : public DebugWindowTest {};

// Ops: 'B' BeginUpdate, 'E' EndUpdate, '0'/'1' Set(false/true); the sentinel is put at '|'
// (at the start when there is none). The switch starts saved as true; after the ops the process
// dies and the store is reopened.
struct SaveCase {
  const char* ops;
  bool saved;  // the sentinel reached the disk
};

TEST_F(StoredValues, SavesOnlyAfterAChangeAndOnlyAtTheOutermostEnd) {
  const SaveCase cases[] = {
      {"1", false},      // the value it already has
      {"0", true},       // a change outside any batch saves at once
      {"B0", false},     // a batch not yet ended
      {"B0E", true},     //
      {"BB0E", false},   // nested: the inner end does not save
      {"BB0EE", true},   // nested: the outer end does
      {"B1E", false},    // a batch that changes nothing
      {"0|B0E", false},  // after a saved change, a batch that changes nothing
      {"B01E", true},    // changed and changed back: written, so saved
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.ops);
    StoredValueState::Reset();
    StoredSettings::DeleteAll();
    StoredSettings::SetInt(kKey, 1);
    ASSERT_TRUE(StoredSettings::Save());
    StoredBool value(kKey, false);
    ASSERT_TRUE(value.value);
    std::string ops = c.ops;
    if (ops.find('|') == std::string::npos) ops = "|" + ops;
    for (char op : ops) {
      if (op == '|') StoredSettings::SetInt(kSentinel, 1);
      if (op == 'B') StoredValue::BeginUpdate();
      if (op == 'E') StoredValue::EndUpdate();
      if (op == '0' || op == '1') value.Set(op == '1');
    }
    bool inMemory = value.value;
    Crash();
    EXPECT_EQ(StoredSettings::HasKey(kSentinel), c.saved);
    if (c.saved) {
      EXPECT_EQ(StoredSettings::GetInt(kKey), inMemory ? 1 : 0);
    }
  }
}

TEST_F(StoredValues, ABoolReadsAnyNonZeroIntegerAsTrueAndWritesZeroOrOne) {
  StoredSettings::SetInt("two", 2);
  StoredSettings::SetInt("zero", 0);
  EXPECT_TRUE(StoredBool("two", false).value);
  EXPECT_FALSE(StoredBool("zero", true).value);
  EXPECT_TRUE(StoredBool("missing", true).value);
  EXPECT_FALSE(StoredBool("missing", false).value);

  StoredBool two("two", false);
  two.Set(false);
  two.Set(true);
  Crash();
  EXPECT_EQ(StoredSettings::GetInt("two", -1), 1) << "true is written as 1, not kept as 2";
  StoredBool again("two", false);
  again.Set(false);
  Crash();
  EXPECT_EQ(StoredSettings::GetInt("two", -1), 0);
}

TEST_F(StoredValues, AFloatIsReadOnceAndSavedAsAFloat) {
  StoredFloat x("DebugWindow.iconX", 10);
  EXPECT_FLOAT_EQ(x, 10) << "missing key: the default";
  x.Set(123.5f);
  StoredSettings::SetFloat("DebugWindow.iconX", 7);  // someone else writes: the value stays
  EXPECT_FLOAT_EQ(x, 123.5f);
  Crash();
  EXPECT_FLOAT_EQ(StoredFloat("DebugWindow.iconX", 10), 123.5f);
}

TEST_F(StoredValues, AnUnmatchedEndDoesNotStopLaterSaves) {
  StoredValue::EndUpdate();
  EXPECT_EQ(StoredValueState::depth(), 0);
  StoredBool value(kKey, true);
  value.Set(false);
  Crash();
  EXPECT_EQ(StoredSettings::GetInt(kKey, -1), 0);
}

}  // namespace
}  // namespace debugwindowtest
