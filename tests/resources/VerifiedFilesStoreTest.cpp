#include <gtest/gtest.h>

#include <string>

#include "resources/VerifiedFiles.h"

namespace {

using resources::VerifiedFiles;

// One entry of the store with one field replaced by `field` (a JSON member, or "" for none).
std::string Entry(const std::string& field) {
  std::string entry = R"({"key":"p@-1+12","size":12,"mtime":5,"ctime":6,"inode":7,"md5":"m")";
  if (!field.empty()) {
    const std::string name = field.substr(0, field.find(':'));
    const auto at = entry.find(name);
    entry.replace(at, entry.find_first_of(",}", at) - at, field);
  }
  return "[" + entry + "}]";
}

// A number that does not fit its field, or is no whole number, drops the entry (its range is
// hashed again) instead of being converted.
TEST(VerifiedFilesStore, AnEntryWithANumberThatDoesNotFitItsFieldIsLeftOut) {
  struct Case {
    const char* field;
    bool kept;
  } cases[] = {
      {"", true},
      {R"("size":1e30)", false},
      {R"("size":1.5)", false},
      {R"("size":9223372036854775808)", false},
      {R"("mtime":-9223372036854775808)", true},
      {R"("inode":-1)", false},
      {R"("inode":18446744073709551615)", true},
      {R"("ctime":"6")", false},
      {R"("md5":7)", false},
      {R"("key":null)", false},
  };
  for (const Case& c : cases) {
    const VerifiedFiles::Store store = VerifiedFiles::ParseStore(Entry(c.field));
    EXPECT_EQ(store.size(), c.kept ? 1u : 0u) << Entry(c.field);
    if (!c.kept || store.empty()) continue;
    // What is kept is written and read back the same.
    EXPECT_EQ(VerifiedFiles::ParseStore(VerifiedFiles::StoreText(store)), store) << c.field;
  }
  EXPECT_EQ(VerifiedFiles::ParseStore(Entry("")).at("p@-1+12"),
            (VerifiedFiles::Seen{12, 5, 6, 7, "m"}));
  EXPECT_TRUE(VerifiedFiles::ParseStore("not json").empty());
  EXPECT_TRUE(VerifiedFiles::ParseStore(R"({"key":"p"})").empty());
}

// A path that is not UTF-8 is written all the same (its entry never matches again).
TEST(VerifiedFilesStore, AKeyThatIsNotUtf8IsWrittenAllTheSame) {
  VerifiedFiles::Store store;
  store["/data/\xff\xfe/a.zip@-1+1"] = {1, 2, 3, 4, "m"};
  store["/data/b.zip@-1+1"] = {5, 6, 7, 8, "n"};
  const VerifiedFiles::Store back = VerifiedFiles::ParseStore(VerifiedFiles::StoreText(store));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("/data/b.zip@-1+1"), store.at("/data/b.zip@-1+1"));
  EXPECT_FALSE(back.count("/data/\xff\xfe/a.zip@-1+1"));
}

}  // namespace
