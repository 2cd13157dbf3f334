/*
 * Checks how a component type keeps a single instance: instance() returns the known one, else
 * looks for an existing component, else makes a new object. Destruction takes effect when a frame
 * runs, so the tests run one before they look at what is left.
 */
#include <gtest/gtest.h>

#include "DebugWindowTestSupport.h"
#include "debug/window/ComponentSingleton.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace debugwindowtest {
namespace {
using engine::FrameLoop;
using engine::ObjectRef;
using engine::SceneObject;

// The type passes itself to the template, so it has an instance of its own, and its name becomes
// the object's name.
struct Probe : RJFramework::ComponentSingleton<Probe> {};

class Singleton : public DebugWindowTest {};

TEST_F(Singleton, TheFirstUseMakesAKeptObjectNamedAfterTheType) {
  EXPECT_FALSE(Probe::hasInstance()) << "asking does not create";
  Probe* made = Probe::instance();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(Probe::hasInstance());
  EXPECT_EQ(made->sceneObject()->name(), "Probe");
  EXPECT_TRUE(made->sceneObject()->keptAcrossLoads());
  EXPECT_EQ(Probe::instance(), made);
}

TEST_F(Singleton, AnExistingComponentBecomesTheInstance) {
  auto* parent = SceneObject::Create("parent");
  auto* child = SceneObject::Create("child", parent);
  child->SetActive(false);  // its creation step has not run: only the look-up finds it
  Probe* existing = child->AddComponent<Probe>();
  EXPECT_FALSE(Probe::hasInstance());
  EXPECT_EQ(Probe::instance(), existing);
  EXPECT_EQ(SceneObject::Find("Probe"), nullptr) << "nothing new was made";
  child->SetActive(true);
  EXPECT_EQ(Probe::instance(), existing);
  EXPECT_FALSE(parent->keptAcrossLoads()) << "only a root is kept by the creation step";
}

TEST_F(Singleton, ASecondComponentIsDestroyedWithItsErrorAndItsObjectStays) {
  Probe* first = Probe::instance();
  auto* other = SceneObject::Create("Other");
  // An ObjectRef turns false once its object is destroyed, where a raw pointer would dangle.
  ObjectRef<Probe> second = other->AddComponent<Probe>();
  EXPECT_TRUE(Logged("Instance of Other already exist, this destroyed!"));
  FrameLoop::RunFrame();
  EXPECT_FALSE(second) << "the second component is gone";
  ObjectRef<SceneObject> otherRef = other;
  EXPECT_TRUE(otherRef) << "its scene object is not";
  // The newcomer gives way: the first instance is still the one handed out.
  EXPECT_EQ(Probe::instance(), first);
}

TEST_F(Singleton, ADestroyedInstanceCountsAsNone) {
  Probe* first = Probe::instance();
  engine::Object::Destroy(first->sceneObject());
  FrameLoop::RunFrame();
  EXPECT_FALSE(Probe::hasInstance());
  // With the old instance gone, asking again makes a new one instead of returning the dead
  // pointer.
  Probe* next = Probe::instance();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(Probe::hasInstance());
}

}  // namespace
}  // namespace debugwindowtest
