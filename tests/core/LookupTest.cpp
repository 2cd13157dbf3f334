/*
 * Checks two lookup helpers, TransformEx::Find and UtilityObj::GetObject, against one small object
 * tree that the fixture builds afresh for each test. The template argument selects what comes
 * back: the object itself, its transform or a component on it. A path that leads nowhere, a null
 * start and a component that is not there give null instead of an error. The later tests destroy
 * parts of the tree and expect that same null.
 */
#include <string>

#include "core/TransformEx.h"
#include "core/UtilityObj.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace {
using core::TransformEx;
using core::UtilityObj;
using engine::SceneObject;
using engine::Transform;

struct Label : engine::Component {};
// Not attached to any object in the tree, so asking for it on a path that exists tests the
// component step alone.
struct Other : engine::Component {};

// panel
//   name (Label)
//   root
//     CheckingUpdate (Label)
class Lookup : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    panel = SceneObject::Create("panel");
    name = SceneObject::Create("name", panel);
    label = name->AddComponent<Label>();
    auto* root = SceneObject::Create("root", panel);
    checking = SceneObject::Create("CheckingUpdate", root);
    checking->AddComponent<Label>();
    checking->SetActive(false);  // inactive objects are still found
  }
  SceneObject* panel = nullptr;
  SceneObject* name = nullptr;
  SceneObject* checking = nullptr;
  Label* label = nullptr;
};

TEST_F(Lookup, FindByKindOfResult) {
  const Transform* p = &panel->transform();
  EXPECT_EQ(TransformEx::Find<Label>(p, "name"), label);
  EXPECT_EQ(TransformEx::Find<Transform>(p, ""), p);
  // With the path left out the lookup stays on the start object.
  EXPECT_EQ(TransformEx::Find<SceneObject>(p), panel);
  EXPECT_EQ(TransformEx::Find<SceneObject>(p, "root/CheckingUpdate"), checking);
  EXPECT_EQ(TransformEx::Find<Transform>(p, "root/CheckingUpdate"), &checking->transform());
  EXPECT_EQ(TransformEx::Find<Label>(p, "nowhere"), nullptr);
  // The whole path has to resolve: "name" exists and has a label, but without a child "deeper" the
  // answer is null, not the label found on the way.
  EXPECT_EQ(TransformEx::Find<Label>(p, "name/deeper"), nullptr);
  EXPECT_EQ(TransformEx::Find<Other>(p, "name"), nullptr);  // no such component
  EXPECT_EQ(TransformEx::Find<Label>(p), nullptr);          // the panel itself has no label
  EXPECT_EQ(TransformEx::Find<Label>(nullptr, "name"), nullptr);
}

TEST_F(Lookup, GetObjectByKindOfResult) {
  const Transform* p = &panel->transform();
  EXPECT_EQ(UtilityObj::GetObject<SceneObject>(p, "root/CheckingUpdate"), checking);
  EXPECT_EQ(UtilityObj::GetObject<Label>(p, "root/CheckingUpdate"),
            checking->GetComponent<Label>());
  EXPECT_EQ(UtilityObj::GetObject<Label>(p, "name"), label);
  EXPECT_EQ(UtilityObj::GetObject<Label>(p, "root/missing"), nullptr);
  EXPECT_EQ(UtilityObj::GetObject<SceneObject>(nullptr, "root"), nullptr);
}

TEST_F(Lookup, DestroyedObjectsCountAsMissing) {
  const Transform* p = &panel->transform();
  // Destroyed child, before and after the end of the frame.
  engine::Object::Destroy(name);
  EXPECT_EQ(TransformEx::Find<Label>(p, "name"), nullptr);
  EXPECT_EQ(UtilityObj::GetObject<Label>(p, "name"), nullptr);
  // Lets the pending destruction finish, so the next lookup meets a tree without the child instead
  // of a child marked as destroyed.
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(TransformEx::Find<Label>(p, "name"), nullptr);

  // Destroyed parent, while it waits for the end of the frame.
  engine::Object::Destroy(panel);
  // p points into the panel itself, so these checks must come before another frame runs; after
  // that the pointer may dangle.
  EXPECT_EQ(TransformEx::Find<SceneObject>(p, "root/CheckingUpdate"), nullptr);
  EXPECT_EQ(TransformEx::Find<Transform>(p), nullptr);
  EXPECT_EQ(UtilityObj::GetObject<SceneObject>(p, "root/CheckingUpdate"), nullptr);
}

TEST_F(Lookup, DestroyedComponentCountsAsMissing) {
  engine::Object::Destroy(label);
  EXPECT_EQ(TransformEx::Find<Label>(&panel->transform(), "name"), nullptr);
  // Destroying a component leaves its owner in place, so the same path still finds the object.
  EXPECT_EQ(TransformEx::Find<SceneObject>(&panel->transform(), "name"), name);
}

}  // namespace
