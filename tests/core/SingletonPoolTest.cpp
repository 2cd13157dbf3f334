/*
 * Checks two static holders: Singleton, which creates its object on the first get, and PoolUtil,
 * which hands out objects from a stack. Their state lasts for the whole process, so tests that
 * depend on an empty start clear the instance or destroy the pool first. Small local types count
 * constructions, fail on demand or carry a field that shows which object came back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/PoolUtil.h"
#include "core/Singleton.h"

namespace {

struct Counter : core::Singleton<Counter> {
  Counter() { ++made; }
  static inline int made = 0;
  int value = 0;
};

// Clears its flag before throwing, so exactly one construction fails and the next one succeeds.
struct Flaky : core::Singleton<Flaky> {
  Flaky() {
    if (failNext) {
      failNext = false;
      throw std::runtime_error("not now");
    }
  }
  static inline bool failNext = false;
};

TEST(Singleton, FirstGetCreatesLaterGetsReturnTheSameObject) {
  core::Singleton<Counter>::SetInstance(nullptr);
  Counter::made = 0;
  Counter& first = core::Singleton<Counter>::Instance();
  first.value = 7;
  EXPECT_EQ(&core::Singleton<Counter>::Instance(), &first);
  EXPECT_EQ(core::Singleton<Counter>::Instance().value, 7);
  EXPECT_EQ(Counter::made, 1);
  Counter standalone;  // made with its own constructor: not the instance
  EXPECT_NE(&core::Singleton<Counter>::Instance(), &standalone);
}

TEST(Singleton, SetterReplacesOrClearsOnlyAStoredInstance) {
  using S = core::Singleton<Counter>;
  S::SetInstance(nullptr);
  ASSERT_FALSE(S::HasInstance());
  // The setter replaces but does not install: with no stored instance the argument is dropped.
  S::SetInstance(std::make_unique<Counter>());  // nothing stored: nothing kept
  EXPECT_FALSE(S::HasInstance());

  Counter& stored = S::Instance();
  auto replacement = std::make_unique<Counter>();
  Counter* raw = replacement.get();
  S::SetInstance(std::move(replacement));
  EXPECT_EQ(&S::Instance(), raw);
  // The first object has been replaced, so its reference serves for its address alone. Both
  // objects were alive when the replacement was made, so their addresses differ.
  EXPECT_NE(&S::Instance(), &stored);

  S::SetInstance(nullptr);  // as the shut-down does with the layer manager
  EXPECT_FALSE(S::HasInstance());
  // Counting restarts after the clear, so the 1 below proves that the next get built a new object.
  Counter::made = 0;
  S::Instance();
  EXPECT_EQ(Counter::made, 1);
}

TEST(Singleton, AFailedCreationIsTriedAgainOnTheNextGet) {
  core::Singleton<Flaky>::SetInstance(nullptr);
  Flaky::failNext = true;
  EXPECT_THROW(core::Singleton<Flaky>::Instance(), std::runtime_error);
  EXPECT_FALSE(core::Singleton<Flaky>::HasInstance());
  EXPECT_NO_THROW(core::Singleton<Flaky>::Instance());
  EXPECT_TRUE(core::Singleton<Flaky>::HasInstance());
}

struct Pooled {
  int field = 0;
};
struct NeverPooled {};

TEST(PoolUtil, NothingWithoutAPool) {
  EXPECT_EQ(core::PoolUtil<NeverPooled>::Spawn(), nullptr);
  // Returning an object without a pool must not create one.
  core::PoolUtil<NeverPooled>::Despawn(std::make_unique<NeverPooled>());
  EXPECT_FALSE(core::PoolUtil<NeverPooled>::HasPool());
}

TEST(PoolUtil, StackOrderNewObjectsWhenEmptyAndFieldsKept) {
  using P = core::PoolUtil<Pooled>;
  // Drops a pool that an earlier run in the same process may have left, so that the count starts
  // at exactly 2.
  P::DestroyPool();
  P::CreatePool(2);
  EXPECT_EQ(P::Count(), 2u);
  auto a = P::Spawn();
  auto b = P::Spawn();
  auto c = P::Spawn();  // pool empty: a new one
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(P::Count(), 0u);
  a->field = 1;
  b->field = 2;
  // Taken before the move, which leaves b empty.
  Pooled* rawB = b.get();
  P::Despawn(std::move(a));
  P::Despawn(std::move(b));
  auto top = P::Spawn();
  EXPECT_EQ(top.get(), rawB);  // the most recently returned
  EXPECT_EQ(top->field, 2);    // not reset on return
  // The object returned first lies at the bottom and comes out last, with its field still 1.
  EXPECT_EQ(P::Spawn()->field, 1);
  P::DestroyPool();
}

}  // namespace
