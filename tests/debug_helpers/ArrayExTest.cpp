/*
 * Checks helpers that treat a shared pointer to a constant vector as an array. Operations that
 * change the content put a new vector into the caller's pointer, so anyone else who holds the old
 * one keeps it unchanged. A null pointer stands for a missing array, which is told apart from an
 * empty one in most places. Searches on a missing array find nothing, while adding and inserting
 * start a new one.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "debug/loaded/ArrayEx.h"

namespace {

using RJFramework::ArrayEx;
using Ints = ArrayEx::Array<int>;

Ints Of(std::vector<int> v) {
  return std::make_shared<const std::vector<int>>(std::move(v));
}
// A missing and an empty array both come out as an empty vector here, so a test that cares about
// the difference must look at the pointer as well.
std::vector<int> Values(const Ints& a) {
  return a ? *a : std::vector<int>{};
}

TEST(ArrayEx, GrowAndShrinkByReplacement) {
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*op)(Ints&);
    std::vector<int> before;
    std::vector<int> after;
  };
  // Insert pulls an index that is out of range to the nearest end: -5 becomes 0, and 10 in an
  // array of two becomes 2. RemoveAt does not; it returns false and leaves the array alone. Remove
  // takes out the first match alone, so {2, 1, 2} becomes {1, 2}.
  const Row rows[] = {
      {"Add", [](Ints& a) { ArrayEx::Add(a, 4); }, {1, 2, 3}, {1, 2, 3, 4}},
      {"Insert at -5", [](Ints& a) { ArrayEx::Insert(a, -5, 9); }, {1, 2}, {9, 1, 2}},
      {"Insert past the end", [](Ints& a) { ArrayEx::Insert(a, 10, 9); }, {1, 2}, {1, 2, 9}},
      {"Insert in the middle", [](Ints& a) { ArrayEx::Insert(a, 1, 9); }, {1, 2}, {1, 9, 2}},
      {"RemoveAt 1", [](Ints& a) { EXPECT_TRUE(ArrayEx::RemoveAt(a, 1)); }, {1, 2, 3}, {1, 3}},
      {"RemoveAt -1", [](Ints& a) { EXPECT_FALSE(ArrayEx::RemoveAt(a, -1)); }, {1, 2}, {1, 2}},
      {"RemoveAt length", [](Ints& a) { EXPECT_FALSE(ArrayEx::RemoveAt(a, 2)); }, {1, 2}, {1, 2}},
      {"Remove the first equal",
       [](Ints& a) { EXPECT_TRUE(ArrayEx::Remove(a, 2)); },
       {2, 1, 2},
       {1, 2}},
      {"Remove a missing item", [](Ints& a) { EXPECT_FALSE(ArrayEx::Remove(a, 7)); }, {1}, {1}},
      {"AddRanage",
       [](Ints& a) {
         std::vector<int> more{5, 6};
         ArrayEx::AddRanage(a, &more);
       },
       {1},
       {1, 5, 6}},
      {"Clear", [](Ints& a) { ArrayEx::Clear(a); }, {1, 2, 3}, {}},
  };
  for (const Row& r : rows) {
    Ints array = Of(r.before);
    // A second owner of the same vector. A change made in place instead of by replacement would
    // show up here.
    Ints heldByOthers = array;
    r.op(array);
    EXPECT_EQ(Values(array), r.after) << r.what;
    // Clear must leave an empty array, not a null pointer; Values alone could not tell the two
    // apart.
    EXPECT_TRUE(array) << r.what;
    EXPECT_EQ(*heldByOthers, r.before) << r.what << ": the old array changed";
  }
}

TEST(ArrayEx, MissingArrays) {
  Ints missing;
  // Clearing does not turn a missing array into an empty one, unlike Clear on an array that
  // exists.
  ArrayEx::Clear(missing);
  EXPECT_FALSE(missing) << "Clear of a missing array";
  std::vector<int> none;
  ArrayEx::AddRanage(missing, &none);
  EXPECT_FALSE(missing) << "AddRanage of an empty list";
  ArrayEx::AddRanage(missing, static_cast<const std::vector<int>*>(nullptr));
  EXPECT_FALSE(missing) << "AddRanage of a missing list";
  EXPECT_FALSE(ArrayEx::RemoveAt(missing, 0));
  EXPECT_EQ(ArrayEx::IndexOf(missing, 1), -1);
  EXPECT_EQ(ArrayEx::LastIndexOf(missing, 1), -1);
  EXPECT_EQ(ArrayEx::FindIndex(missing, [](int) { return true; }), -1);
  // Without a match Find returns the element type's default value, here 0. That looks the same as
  // a 0 that was found, so a caller who must know needs FindIndex and its -1.
  EXPECT_EQ(ArrayEx::Find(missing, [](int) { return true; }), 0);
  EXPECT_TRUE(ArrayEx::FindAll(missing, [](int) { return true; }).empty());
  EXPECT_TRUE(ArrayEx::IsNullOrEmpty(missing));
  EXPECT_TRUE(ArrayEx::IsNullOrEmpty(Of({})));
  EXPECT_FALSE(ArrayEx::IsNullOrEmpty(Of({0})));

  // Comes after the checks above because it gives the pointer an array. The Insert case needs a
  // fresh variable for the same reason.
  ArrayEx::Add(missing, 7);
  EXPECT_EQ(Values(missing), std::vector<int>{7}) << "Add onto a missing array";
  Ints missing2;
  // Index 3 is beyond the end of an array that has no elements yet, so the item lands at 0.
  ArrayEx::Insert(missing2, 3, 8);
  EXPECT_EQ(Values(missing2), std::vector<int>{8}) << "Insert into a missing array";
}

TEST(ArrayEx, SearchesAndEquality) {
  Ints a = Of({4, 5, 4, 6});
  EXPECT_EQ(ArrayEx::IndexOf(a, 4), 0);
  EXPECT_EQ(ArrayEx::LastIndexOf(a, 4), 2);
  EXPECT_TRUE(ArrayEx::Contains(a, 6));
  EXPECT_FALSE(ArrayEx::Contains(a, 7));
  // Both 5 and 6 match, and the first in order is returned.
  EXPECT_EQ(ArrayEx::Find(a, [](int v) { return v > 4; }), 5);
  EXPECT_EQ(ArrayEx::Find(a, [](int v) { return v > 9; }), 0);
  EXPECT_EQ(ArrayEx::FindIndex(a, [](int v) { return v == 6; }), 3);
  // Keeps the order and the repeated 4.
  EXPECT_EQ(ArrayEx::FindAll(a, [](int v) { return v != 5; }), (std::vector<int>{4, 4, 6}));

  struct Row {
    Ints lhs, rhs;
    bool equal;
    const char* what;
  };
  const Row rows[] = {
      {nullptr, nullptr, true, "both missing"},
      {nullptr, Of({}), false, "missing and empty"},
      {Of({}), Of({}), true, "both empty"},
      {Of({1, 2}), Of({1, 2}), true, "same elements"},
      {Of({1, 2}), Of({2, 1}), false, "other order"},
      {Of({1}), Of({1, 1}), false, "other length"},
  };
  for (const Row& r : rows) EXPECT_EQ(ArrayEx::ArrayEquals(r.lhs, r.rhs), r.equal) << r.what;
}

TEST(ArrayEx, PointerElementsAreTheSameObjectBothMissingOrEqualByValue) {
  using Names = ArrayEx::Array<std::shared_ptr<std::string>>;
  auto a = std::make_shared<std::string>("a");
  auto alsoA = std::make_shared<std::string>("a");
  Names names = std::make_shared<const std::vector<std::shared_ptr<std::string>>>(
      std::vector<std::shared_ptr<std::string>>{nullptr, a});
  // The search meets a null element first, so nulls have to be compared as pointers before
  // anything is dereferenced.
  EXPECT_EQ(ArrayEx::IndexOf(names, std::shared_ptr<std::string>()), 0) << "both missing";
  EXPECT_EQ(ArrayEx::IndexOf(names, a), 1) << "the same object";
  // alsoA is another object with the same text, so a comparison of addresses alone would give -1.
  EXPECT_EQ(ArrayEx::IndexOf(names, alsoA), 1) << "equal by its own ==";
  EXPECT_EQ(ArrayEx::IndexOf(names, std::make_shared<std::string>("b")), -1);

  // Without an equality of its own only the same object matches.
  struct Plain {};
  Plain p, q;
  auto plains = ArrayEx::ToArray(std::vector<Plain*>{&p});
  EXPECT_EQ(ArrayEx::IndexOf(plains, &p), 0);
  EXPECT_EQ(ArrayEx::IndexOf(plains, &q), -1);

  // Character pointers are texts.
  std::string text = "abc";
  // c_str() points to other memory than the literals, so finding it at index 1 shows that the
  // characters are compared. "abd" differs in its last one and is passed over.
  auto texts = ArrayEx::ToArray(std::vector<const char*>{"abd", "abc"});
  EXPECT_EQ(ArrayEx::IndexOf(texts, text.c_str()), 1);
}

TEST(ArrayEx, ToArrayKeepsTheCollectionsOrder) {
  // A list has no access by index, so the copy has to work by iteration alone; the unsorted values
  // would show any reordering.
  std::list<std::string> list{"z", "a", "m"};
  auto array = ArrayEx::ToArray(list);
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_TRUE(ArrayEx::IsNullOrEmpty(ArrayEx::ToArray(std::vector<int>{})));
  EXPECT_TRUE(ArrayEx::ToArray(std::vector<int>{})) << "an empty array, not a missing one";
}

}  // namespace
