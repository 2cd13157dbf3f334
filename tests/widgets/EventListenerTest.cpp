/*
 * Checks which events a listener passes on to its callbacks, and that an object keeps a single
 * listener however often it is asked for. Clicks are timed on the game clock, so the tests first
 * advance that clock with At and then send the click. Events go either through UICamera or
 * straight to the listener's own handlers.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "widgetkit/UiTestSupport.h"
#include "widgets/UIEventListener.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/UICamera.h"

namespace {

using widgets::UIEventListener;

class EventListenerTest : public uitest::UiTest {
 protected:
  // Frames of 0.01 s let At stop on the times in the tables, such as 0.81.
  void SetUp() override {
    UiTest::SetUp();
    engine::FrameLoop::UseFixedStep(0.01);
  }
  engine::SceneObject* Clickable() {
    auto* go = engine::SceneObject::Create("button");
    go->AddComponent<widgets::kit::BoxCollider>();
    return go;
  }
  // Runs frames until the game clock reads `seconds` (0.01 s frames).
  static void At(double seconds) {
    while (engine::Time::timeAsDouble() < seconds - 1e-9) engine::FrameLoop::RunFrame();
  }
};

TEST_F(EventListenerTest, ClicksCloserThanTheIntervalAreDropped) {
  struct Case {
    double first, second;
    int wantDelivered;
  } cases[] = {
      {0.5, 0.7, 1},   // 0.2 s apart
      {0.5, 0.81, 2},  // 0.31 s apart
      {0.5, 0.8, 1},   // exactly 0.3 s: dropped
      {0.2, 0.6, 1},   // the first falls in the first 0.3 s of game time
  };
  for (const Case& c : cases) {
    // The clock has to return to zero here, because At only moves forward. Without that, the
    // second case would start at 0.7, and its clicks would be 0.11 s apart instead of 0.31.
    engine::FrameLoop::ResetWorld();
    auto* go = Clickable();
    int delivered = 0;
    UIEventListener::Get(go)->onClick = [&](engine::SceneObject* o) {
      EXPECT_EQ(o, go);
      ++delivered;
    };
    At(c.first);
    widgets::kit::UICamera::ClickObject(go);
    At(c.second);
    widgets::kit::UICamera::ClickObject(go);
    // In the last case the click at 0.2 is dropped as if another had come at time zero, and the
    // one at 0.6 is delivered.
    EXPECT_EQ(delivered, c.wantDelivered) << "clicks at " << c.first << " and " << c.second;
  }
}

TEST_F(EventListenerTest, GetAddsOnceAndSetsTheParameter) {
  auto* go = Clickable();
  UIEventListener* first = UIEventListener::Get(go, 3);
  int clicks = 0;
  first->onClick = [&](engine::SceneObject*) { ++clicks; };
  UIEventListener* again = UIEventListener::Get(go, 7);
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::any_cast<int>(again->parameter), 7);
  EXPECT_TRUE(static_cast<bool>(again->onClick));
  EXPECT_EQ(go->GetComponents<UIEventListener>().size(), 1u);
  // Without a parameter argument, Get finds the same listener and leaves the stored 7 alone.
  EXPECT_EQ(UIEventListener::Get(go), first);
  EXPECT_EQ(std::any_cast<int>(first->parameter), 7);
  EXPECT_THROW(UIEventListener::Get(nullptr), std::invalid_argument);
  EXPECT_THROW(UIEventListener::Get(nullptr, 1), std::invalid_argument);
}

TEST_F(EventListenerTest, WithoutAnEnabledColliderOnlyDragsGetThrough) {
  auto* go = Clickable();
  auto* l = UIEventListener::Get(go);
  std::vector<std::string> got;
  l->onClick = [&](engine::SceneObject*) { got.push_back("click"); };
  l->onPress = [&](engine::SceneObject*, bool) { got.push_back("press"); };
  l->onDragStart = [&](engine::SceneObject*) { got.push_back("dragstart"); };
  l->onDrag = [&](engine::SceneObject*, glm::vec2) { got.push_back("drag"); };
  l->onDragEnd = [&](engine::SceneObject*) { got.push_back("dragend"); };
  // Past the first 0.3 s a click is no longer dropped for its time, so its absence below is due to
  // the collider.
  At(1.0);
  go->GetComponent<widgets::kit::BoxCollider>()->SetEnabled(false);
  // The handlers are called directly, so the collider check seen here is the listener's own and
  // not the camera's.
  l->OnPress(true);
  l->OnDragStart();
  l->OnDrag({1, 0});
  l->OnDragEnd();
  l->OnClick();
  EXPECT_EQ(got, (std::vector<std::string>{"dragstart", "drag", "dragend"}));
}

TEST_F(EventListenerTest, ChainedCallbacksRunInTheOrderAdded) {
  auto* go = Clickable();
  std::vector<int> order;
  auto* l = UIEventListener::Get(go);
  l->onClick += [&](engine::SceneObject*) { order.push_back(1); };
  l->onClick += [&](engine::SceneObject*) { order.push_back(2); };
  At(1.0);
  l->OnClick();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  l->onClick = [&](engine::SceneObject*) { order.push_back(3); };  // assigning replaces
  // A full second after the last click, so the interval does not swallow this one.
  At(2.0);
  l->OnClick();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
