/*
 * Checks the memory page's sample of live objects of one type: which objects it takes in, how it
 * sorts them, what it counts as a duplicate, and how sizes are written as text. The first case
 * builds probe objects on the stack, takes a sample and compares each row and the totals, then
 * changes one object and samples again. The second needs no page, since the size text comes from a
 * static function.
 */
#include <memory>
#include <vector>

#include "ProfilerProbes.h"
#include "debug/profilers/DebugMemoryProfilerPanel.h"

namespace profilertest {
namespace {

using RJFramework::DebugMemoryProfilerPanel;
using RJFramework::DebugMemoryProfilerPanelBase;

TEST_F(ProfilerTest, MemoryPageSortsBySizeThenTypeThenNameAndMarksRepeatedRows) {
  DebugMemoryProfilerPanel<ProbeClip> page;
  EXPECT_EQ(page.typeName(), "ProbeClip");
  EXPECT_FALSE(page.hasSample());
  ProbeClip d1("dup", 64), d2("dup", 64), d3("dup", 64);
  ProbeClip big("big", 4096), zed("zed", 8), abc("abc", 8);
  OtherProbeClip other("abc", 8);  // derived types belong to the page too
  // Matches the dup clips in name and size but is no clip; taking it in would make an eighth row.
  ProbeSound notAClip("dup", 64);
  page.TakeSample();

  ASSERT_TRUE(page.hasSample());
  struct Row {
    const char* name;
    const char* type;
    std::int64_t size;
    bool highlight;
  };
  // Size decides first. Among the rows of 8 bytes the type comes next, then the name. The first of
  // three equal dup rows is unmarked and the other two are highlighted.
  const Row expected[] = {
      {"big", "ProbeClip", 4096, false},   {"dup", "ProbeClip", 64, false},
      {"dup", "ProbeClip", 64, true},      {"dup", "ProbeClip", 64, true},
      {"abc", "OtherProbeClip", 8, false}, {"abc", "ProbeClip", 8, false},
      {"zed", "ProbeClip", 8, false},
  };
  ASSERT_EQ(page.samples().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& row = page.samples()[i];
    EXPECT_EQ(row.Name(), expected[i].name) << "row " << i;
    EXPECT_EQ(row.Type(), expected[i].type) << "row " << i;
    EXPECT_EQ(row.Size(), expected[i].size) << "row " << i;
    EXPECT_EQ(row.Highlight(), expected[i].highlight) << "row " << i;
  }
  EXPECT_EQ(page.sampleSize(), 4096 + 3 * 64 + 3 * 8);
  EXPECT_EQ(page.duplicateSimpleCount(), 2);
  // Two repeats of 64 bytes; the first of the equal rows does not count.
  EXPECT_EQ(page.duplicateSampleSize(), 128);

  // With d2 at 65 bytes only d1 and d3 are still equal, which leaves one repeat.
  d2.bytes = 65;  // a new sample replaces the old one
  page.TakeSample();
  EXPECT_EQ(page.duplicateSimpleCount(), 1);
  EXPECT_EQ(page.samples().size(), std::size(expected));
}

TEST(MemoryPageSizeText, UnitFollowsTheSignedValueWithTwoDecimals) {
  // 1048575 is one byte short of a megabyte, so it stays in KB and rounds up to 1024.00. Negative
  // values stay in bytes, and TB is kept even at 1024.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {-2048, "-2048 Bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627776, "1.00 TB"},
      {1125899906842624, "1024.00 TB"},
  };
  for (auto [size, text] : cases)
    EXPECT_EQ(DebugMemoryProfilerPanelBase::GetSizeString(size), text) << size;
}

}  // namespace
}  // namespace profilertest
