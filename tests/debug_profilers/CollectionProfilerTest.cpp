/*
 * Checks how a dotted text such as "Game.Inventory.Bag.Main" is split into a registered type and a
 * path, how that path is followed to an object, and which collection sizes are listed for it. The
 * fixture registers three small types before a case runs, keeps their addresses in types, and
 * unregisters them afterwards. The cases refer to those addresses by index, so the order in which
 * SetUp stores them matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "debug/profilers/DebugCollectionProfilerPanel.h"
#include "debug/profilers/InspectableTypes.h"

namespace {

using RJFramework::DebugCollectionProfilerPanel;
using RJFramework::InspectableType;
using RJFramework::InspectableTypes;
using RJFramework::InspectValue;

// Polymorphic, so that an object handed over as a Bag can still be recognised as the BigBag it
// really is.
struct Bag {
  virtual ~Bag() = default;
  std::vector<int> items{1, 2, 3};
};
struct BigBag : Bag {
  std::map<int, int> index{{1, 1}};
};
// The sizes 7, 3 and 1 differ, so a row that reads the wrong container shows up in the expected
// text.
std::vector<int> s_Log(7);
BigBag s_Main;
Bag* s_None = nullptr;

// Registers the types of the cases and removes them again, so no other test sees them.
class CollectionProfiler : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& bag = InspectableTypes::RegisterType<Bag>("Game.Inventory.Bag");
    // The getters read the size when they are called. Main and None yield objects instead of
    // collections, so they give no row themselves but can be steps of a path.
    bag.StaticField("s_Log", [] { return InspectValue::Collection(s_Log.size()); })
        .StaticField("Main", [] { return InspectValue::Of<Bag>(&s_Main); })
        .StaticField("None", [] { return InspectValue::Of<Bag>(s_None); })
        .InstanceField<Bag>("items",
                            [](const Bag& b) { return InspectValue::Collection(b.items.size()); });
    auto& big = InspectableTypes::RegisterType<BigBag>("Game.Inventory.BigBag");
    // Repeats s_Log and items from Bag; the rows expected for Main still show each of them once.
    big.StaticField("s_Log", [] { return InspectValue::Collection(s_Log.size()); })
        .InstanceField<BigBag>(
            "items", [](const BigBag& b) { return InspectValue::Collection(b.items.size()); })
        .InstanceField<BigBag>(
            "index", [](const BigBag& b) { return InspectValue::Collection(b.index.size()); });
    // A later module's type of the same name is never found.
    auto& shadow = InspectableTypes::RegisterType<int>("Game.Inventory.Bag");
    shadow.StaticField("shadowed", [] { return InspectValue::Collection(99); });
    // Index 0 is the Bag, 1 the BigBag and 2 the int type that shares the Bag's name.
    types = {&bag, &big, &shadow};
  }
  void TearDown() override {
    // Removal goes by address, which tells the two types of the same name apart.
    for (const InspectableType* t : types) InspectableTypes::Unregister(t);
  }
  // Joins the rows in the panel's order, so comparing the text checks the order as well as names
  // and counts.
  static std::string Rows(const std::string& text) {
    std::string out;
    for (const auto& row : DebugCollectionProfilerPanel::CollectionRows(text))
      out += row.name + "=" + std::to_string(row.count) + ";";
    return out;
  }
  std::vector<const InspectableType*> types;
};

TEST_F(CollectionProfiler, TheTextIsCutAtItsLastDotsUntilATypeIsFound) {
  struct Case {
    const char* text;
    const char* type;  // "" for none
    const char* path;
  };
  // For "Game.Inventory.Bag.Main.items", cutting off "items" and then "Main" leaves a registered
  // name, and the path is "Main.items". A trailing dot leaves an empty path.
  const Case cases[] = {
      {"Game.Inventory.Bag", "Game.Inventory.Bag", ""},
      {"Game.Inventory.Bag.Main", "Game.Inventory.Bag", "Main"},
      {"Game.Inventory.Bag.Main.items", "Game.Inventory.Bag", "Main.items"},
      {"Game.Inventory.Bag.", "Game.Inventory.Bag", ""},
      {"Game.Inventory", "", ""},
      {"Missing.Bag.Main", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    auto r = DebugCollectionProfilerPanel::ResolveText(c.text);
    // A null type is compared as an empty text, which is how the table writes "no type found".
    EXPECT_EQ(r.type ? r.type->fullName() : std::string(), c.type) << c.text;
    EXPECT_EQ(r.path, c.path) << c.text;
  }
  EXPECT_EQ(DebugCollectionProfilerPanel::FindType("Game.Inventory.Bag"), types[0])
      << "the first registered of a name";
}

TEST_F(CollectionProfiler, RowsListStaticCollectionsThenThoseOfTheObjectThePathReaches) {
  const std::pair<const char*, const char*> cases[] = {
      {"Game.Inventory.Bag", "s_Log=7;"},
      // The object is a BigBag: its own type's fields, statics first.
      {"Game.Inventory.Bag.Main", "s_Log=7;items=3;index=1;"},
      // Paths that cannot be followed list the statics of the type found.
      {"Game.Inventory.Bag.None", "s_Log=7;"},
      {"Game.Inventory.Bag.None.items", "s_Log=7;"},
      {"Game.Inventory.Bag.Nothing", "s_Log=7;"},
      {"Game.Inventory.Bag.items", "s_Log=7;"},  // an instance field has no object to read
      {"Game.Inventory.Bag.s_Log.x", "s_Log=7;"},
      {"Missing", ""},
  };
  for (auto [text, rows] : cases) EXPECT_EQ(Rows(text), rows) << text;
}

TEST_F(CollectionProfiler, GetFieldFollowsThePathThroughObjects) {
  const InspectableType* bag = types[0];
  EXPECT_FALSE(DebugCollectionProfilerPanel::GetField(bag, ""));
  EXPECT_EQ(DebugCollectionProfilerPanel::GetField(bag, "Main").object,
            static_cast<const void*>(&s_Main));
  // The field was registered as a Bag, yet the value carries the BigBag's type; "Main.index" below
  // depends on that.
  EXPECT_EQ(DebugCollectionProfilerPanel::GetField(bag, "Main").type, types[1]);
  EXPECT_EQ(DebugCollectionProfilerPanel::GetField(bag, "Main.index").count, 1u);
  EXPECT_FALSE(DebugCollectionProfilerPanel::GetField(bag, "None.items"));
  EXPECT_FALSE(DebugCollectionProfilerPanel::GetField(bag, "Main.missing"));
}

}  // namespace
