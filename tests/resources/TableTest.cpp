/*
 * Builds a package of serialized colour rows into the installed version, boots the system and runs
 * frames until the manager has loaded the table. Lookups are then compared with the rows, and
 * bytes that are no table must fail and be logged. The manager is a singleton that outlives a
 * test, so the fixture drops it.
 */
#include "ResourceTestSupport.h"
#include "core/UtilityColor.h"
#include "resources/ColorTypeTableManager.h"

namespace resourcestest {
namespace {

using resources::ColorTypeTableManager;

class ColorTable : public ResourceTest {
 protected:
  void TearDown() override {
    // Goes first, while the base fixture's folders and server still exist.
    core::Singleton<ColorTypeTableManager>::SetInstance(nullptr);
    ResourceTest::TearDown();
  }
  bool Load() {
    bool finished = false, ok = false;
    ColorTypeTableManager::Instance().LoadAsync([&](bool result) {
      finished = true;
      ok = result;
    });
    EXPECT_TRUE(RunUntil([&] { return finished; }));
    return ok;
  }
};

TEST_F(ColorTable, LooksUpTheColourCodeOfARow) {
  AddText("Table/colortype", ColorTableBytes({{1, "[ffffff]"}, {16, "[ff0000]"}}),
          pack::Builtin::Pack);
  Build("1", true);
  Boot();
  EXPECT_EQ(ColorTypeTableManager::Instance().TablePath(), "Table/colortype");
  ASSERT_TRUE(Load());
  const struct {
    int id;
    std::string code;
  } cases[] = {{1, "[ffffff]"}, {16, "[ff0000]"}, {2, ""}, {-1, ""}};
  // Ids 2 and -1 have no row and must give an empty code.
  for (const auto& c : cases)
    EXPECT_EQ(ColorTypeTableManager::Instance().GetColorTypeValue(c.id), c.code) << c.id;
  EXPECT_EQ(core::UtilityColor::BBCode("hp", core::ColorType::RedQuality), "[ff0000]hp[-]");
}

TEST_F(ColorTable, BytesThatAreNoTableAreReported) {
  AddText("Table/colortype", "\xff\xff\xff not a table", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  EXPECT_FALSE(Load());
  EXPECT_TRUE(Logged("Table/colortype"));
  EXPECT_EQ(ColorTypeTableManager::Instance().GetColorTypeValue(1), "");
}

}  // namespace
}  // namespace resourcestest
