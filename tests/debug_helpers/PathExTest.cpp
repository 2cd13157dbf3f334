/*
 * Checks path helpers that work on text alone, which is why plain TEST is enough and no folder is
 * set up. RemoveBack, RemoveFront and GetRootDir accept both '/' and '\' as separators, while
 * Combine and InDirectory recognise only '/'. Apart from Standardize, which turns '\' into '/',
 * the helpers do not tidy their input, so doubled separators stay visible in the results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "debug/loaded/PathEx.h"

namespace {

using RJFramework::PathEx;

// Wrapping the call in a function lets helpers with different parameters share one table; `what`
// names the row when it fails.
struct Case {
  const char* what;
  std::function<std::string()> run;
  std::string expected;
};

// A separator at the very end being cut is not a step of its own: RemoveBack by 1 turns "a/b/"
// into "a", and RemoveFront by 1 turns "/a/b" into "b". In the middle it is, so "a//b" gives "a/"
// from the back and "/b" from the front. With too few separators for the count the result is
// empty, and a count of 0 returns the text unchanged.
TEST(PathEx, TextOperations) {
  // Combine skips empty parts, so "a", "", "c" gives "a/c", and it adds '/' unless the left side
  // already ends in one. A final '\' does not count, hence "a\/x". RemoveExtension cuts at the
  // last dot of the whole text, even one in a folder name: "a.b/c" becomes "a".
  const std::vector<Case> cases = {
      {"RemoveBack a/b/c 1", [] { return PathEx::RemoveBack("a/b/c", 1); }, "a/b"},
      {"RemoveBack a/b/ 1", [] { return PathEx::RemoveBack("a/b/", 1); }, "a"},
      {"RemoveBack a\\b 1", [] { return PathEx::RemoveBack("a\\b", 1); }, "a"},
      {"RemoveBack a//b 1", [] { return PathEx::RemoveBack("a//b", 1); }, "a/"},
      {"RemoveBack abc 1", [] { return PathEx::RemoveBack("abc", 1); }, ""},
      {"RemoveBack /a 2", [] { return PathEx::RemoveBack("/a", 2); }, ""},
      {"RemoveBack a/b/c 2", [] { return PathEx::RemoveBack("a/b/c", 2); }, "a"},
      {"RemoveBack a/b 0", [] { return PathEx::RemoveBack("a/b", 0); }, "a/b"},
      {"RemoveBack a/b -1", [] { return PathEx::RemoveBack("a/b", -1); }, "a/b"},
      {"RemoveFront a/b/c 1", [] { return PathEx::RemoveFront("a/b/c", 1); }, "b/c"},
      {"RemoveFront /a/b 1", [] { return PathEx::RemoveFront("/a/b", 1); }, "b"},
      {"RemoveFront abc 1", [] { return PathEx::RemoveFront("abc", 1); }, ""},
      {"RemoveFront a\\b/c 2", [] { return PathEx::RemoveFront("a\\b/c", 2); }, "c"},
      {"RemoveFront a//b 1", [] { return PathEx::RemoveFront("a//b", 1); }, "/b"},
      {"RemoveFront a/b 0", [] { return PathEx::RemoveFront("a/b", 0); }, "a/b"},
      {"GetRootDir a/b", [] { return PathEx::GetRootDir("a/b"); }, "a"},
      {"GetRootDir a\\b", [] { return PathEx::GetRootDir("a\\b"); }, "a"},
      {"GetRootDir /a", [] { return PathEx::GetRootDir("/a"); }, ""},
      {"GetRootDir abc", [] { return PathEx::GetRootDir("abc"); }, "abc"},
      {"Standardize", [] { return PathEx::Standardize("a\\b/c\\"); }, "a/b/c/"},
      {"Combine '' x", [] { return PathEx::Combine("", "x"); }, "x"},
      {"Combine a/ x", [] { return PathEx::Combine("a/", "x"); }, "a/x"},
      {"Combine a x", [] { return PathEx::Combine("a", "x"); }, "a/x"},
      {"Combine a\\ x", [] { return PathEx::Combine("a\\", "x"); }, "a\\/x"},
      {"Combine a b c", [] { return PathEx::Combine("a", "b", "c"); }, "a/b/c"},
      {"Combine a/ b/ c", [] { return PathEx::Combine("a/", "b/", "c"); }, "a/b/c"},
      {"Combine '' b c", [] { return PathEx::Combine("", "b", "c"); }, "b/c"},
      {"Combine a '' c", [] { return PathEx::Combine("a", "", "c"); }, "a/c"},
      {"Combine '' '' c", [] { return PathEx::Combine("", "", "c"); }, "c"},
      {"RemoveExtension a.b/c", [] { return PathEx::RemoveExtension("a.b/c"); }, "a"},
      {"RemoveExtension x/y.tar.gz", [] { return PathEx::RemoveExtension("x/y.tar.gz"); },
       "x/y.tar"},
      {"RemoveExtension abc", [] { return PathEx::RemoveExtension("abc"); }, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(PathEx, InDirectory) {
  struct Row {
    const char* path;
    const char* dir;
    bool expected;
  };
  // The folder name has to be followed by '/', so "ab" is not in "a", and "a" is not in itself
  // although "a/" is. Case matters, and an empty folder name contains nothing.
  const Row rows[] = {
      {"a/b", "a", true},  {"ab", "a", false},   {"a", "a", false},
      {"a/b", "a/", true}, {"a\\b", "a", false}, {"A/b", "a", false},
      {"a/", "a", true},   {"b", "", false},     {"a/b/c", "a/b", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PathEx::InDirectory(r.path, r.dir), r.expected) << r.path << " in " << r.dir;
}

TEST(PathEx, SplitExtenstion) {
  // Starts with a value so that a call which left the argument untouched would be noticed. The
  // same holds for "abc", which must reset the ".txt" of the call before.
  std::optional<std::string> extension = "stale";
  EXPECT_EQ(PathEx::SplitExtenstion("x/y.txt", extension), "x/y");
  EXPECT_EQ(extension, ".txt");
  EXPECT_EQ(PathEx::SplitExtenstion("abc", extension), "abc");
  EXPECT_FALSE(extension.has_value());
  EXPECT_EQ(PathEx::SplitExtenstion("a.b/c", extension), "a");
  // As with RemoveExtension, the last dot decides, so the extension can contain a separator.
  EXPECT_EQ(extension, ".b/c");
}

TEST(PathEx, JoinsDoNotShareTheirResultWithTheBuilder) {
  std::string first = PathEx::Combine("a", "b");
  std::string second = PathEx::Combine("c", "d", "e");
  // Both results are compared only after the second join, so a join that disturbed an earlier
  // result would show.
  EXPECT_EQ(first, "a/b");
  EXPECT_EQ(second, "c/d/e");
  // Long joins still come out whole once they outgrow the builder's first capacity.
  std::string longDir(3000, 'x');
  EXPECT_EQ(PathEx::Combine(longDir, "y"), longDir + "/y");
  // Text left in the builder would end up in front of the next join.
  EXPECT_TRUE(PathEx::stringBuilder().empty());
}

}  // namespace
