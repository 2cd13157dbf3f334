/*
 * Feeds pointer states through real frames and checks which objects receive which events, and in
 * what order. A test places buttons, usually runs a frame to settle them, then queues one pointer
 * state per frame. Each button's Recorder appends "name.event" to the single log of the fixture,
 * so the order across several objects can be compared as one list. The last two tests need no
 * pointer: one clicks by object path, the other checks the root's scale and camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/engine/Input.h"
#include "platform/gfx/Camera.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/UIRoot.h"
#include "widgets/kit/UIWidget.h"

namespace {

// Records the events its object receives.
class Recorder : public engine::Component, public widgets::kit::EventReceiver {
 public:
  // Borrowed from the fixture. Add dereferences it unchecked, so it must be set before the first
  // event arrives.
  std::vector<std::string>* log = nullptr;
  void Add(const std::string& e) { log->push_back(sceneObject()->name() + "." + e); }
  void OnPress(bool p) override { Add(p ? "press" : "release"); }
  void OnClick() override { Add("click"); }
  void OnDoubleClick() override { Add("double"); }
  void OnDragStart() override { Add("dragstart"); }
  // Logs the x part only, cut to a whole number, so a drag by (10.7, 3) would read "drag10".
  void OnDrag(glm::vec2 d) override { Add("drag" + std::to_string(int(d.x))); }
  void OnDragEnd() override { Add("dragend"); }
  void OnDrop(engine::SceneObject* o) override { Add("drop:" + o->name()); }
};

// A 64x64 screen showing 64 interface units: one unit is one pixel, (0, 0) at the centre.
class EventCameraTest : public uitest::UiTest {
 protected:
  EventCameraTest() : UiTest(/*withDevice=*/true) {}  // the camera measures the device's screen
  void SetUp() override {
    UiTest::SetUp();
    root = widgets::kit::UIRoot::CreateHierarchy("UI Root", kScreen)->sceneObject();
  }
  // A button of `size` units centred at (x, y), in a panel of its own.
  engine::SceneObject* Button(const std::string& name, int panelDepth, float x, float y,
                              int size = 20) {
    auto* panel = engine::SceneObject::Create(name + "Panel", root);
    panel->AddComponent<widgets::kit::UIPanel>()->SetDepth(panelDepth);
    auto* o = engine::SceneObject::Create(name, panel);
    o->transform().SetLocalPosition({x, y, 0});
    auto* w = o->AddComponent<widgets::kit::UIWidget>();
    w->SetDimensions(size, size);
    o->AddComponent<widgets::kit::BoxCollider>();
    // Comes after SetDimensions, so that the collider is fitted to the final size.
    w->ResizeCollider();
    o->AddComponent<Recorder>()->log = &log;
    return o;
  }
  // Screen pixel of an interface point.
  static glm::vec2 Px(float x, float y) { return {x + kScreen / 2.0f, y + kScreen / 2.0f}; }
  // One state per frame: a press and its release have to be seen in separate frames to count as
  // two events.
  void Pointer(glm::vec2 at, bool down) {
    engine::Input::QueuePointer(at, down);
    engine::FrameLoop::RunFrame();
  }
  engine::SceneObject* root = nullptr;
  std::vector<std::string> log;
};

TEST_F(EventCameraTest, ATapPressesReleasesAndClicksWhatIsUnderThePointer) {
  Button("left", 0, -15, 0);
  Button("right", 0, 15, 0);
  engine::FrameLoop::RunFrame();
  Pointer(Px(15, 3), true);
  Pointer(Px(15, 3), false);
  EXPECT_EQ(log, (std::vector<std::string>{"right.press", "right.release", "right.click"}));
  log.clear();
  // The buttons are 20 wide around -15 and 15, so they cover -25 to -5 and 5 to 25, and x = 0
  // misses both.
  Pointer(Px(0, 0), true);  // between the two
  Pointer(Px(0, 0), false);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventCameraTest, TheTopmostPanelGetsTheHit) {
  Button("under", 3, 0, 0);
  Button("over", 7, 4, 0);
  engine::FrameLoop::RunFrame();
  // x = 2 lies in both buttons, -10 to 10 and -6 to 14, so panel depth alone decides: 7 beats 3.
  Pointer(Px(2, 0), true);
  Pointer(Px(2, 0), false);
  EXPECT_EQ(log.front(), "over.press");
  log.clear();
  root->transform()
      .Find("overPanel")
      ->sceneObject()
      ->GetComponent<widgets::kit::UIPanel>()
      ->SetDepth(1);
  // "over" is now at depth 1, below the 3 of "under", so the same pixel hits the other button.
  Pointer(Px(2, 0), true);
  EXPECT_EQ(log.front(), "under.press");
}

TEST_F(EventCameraTest, ADisabledColliderIsNotHit) {
  auto* b = Button("b", 0, 0, 0);
  engine::FrameLoop::RunFrame();
  // Disabled after a frame in which it was active, so a hit list kept from that frame would show
  // up as a failure.
  b->GetComponent<widgets::kit::BoxCollider>()->SetEnabled(false);
  Pointer(Px(0, 0), true);
  Pointer(Px(0, 0), false);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventCameraTest, MovingPastTheThresholdDragsInsteadOfClicking) {
  Button("src", 0, -15, 0);
  Button("dst", 0, 15, 0);
  engine::FrameLoop::RunFrame();
  Pointer(Px(-15, 0), true);
  Pointer(Px(-13, 0), true);  // 2 pixels: under the threshold
  Pointer(Px(-5, 0), true);
  Pointer(Px(15, 0), true);
  Pointer(Px(15, 0), false);
  // The first drag event carries the whole way since the press, -15 to -5 = 10, including the 2
  // pixels that did not yet start a drag. The next one carries only its own step, -5 to 15 = 20.
  // On release the source hears of the release and the drag's end before the target gets the drop,
  // and no click follows.
  EXPECT_EQ(log, (std::vector<std::string>{"src.press", "src.dragstart", "src.drag10", "src.drag20",
                                           "src.release", "src.dragend", "dst.drop:src"}));
}

TEST_F(EventCameraTest, TwoQuickClicksMakeADoubleClick) {
  Button("b", 0, 0, 0);
  engine::FrameLoop::RunFrame();
  for (int i = 0; i < 2; ++i) {
    Pointer(Px(0, 0), true);
    Pointer(Px(0, 0), false);
  }
  EXPECT_EQ(log.back(), "b.double");
}

TEST_F(EventCameraTest, ClickByPath) {
  Button("ok", 0, 0, 0);
  // The path runs from the root through the panel, which Button names after the button plus
  // "Panel".
  EXPECT_TRUE(widgets::kit::UICamera::ClickObject("UI Root/okPanel/ok"));
  EXPECT_EQ(log, (std::vector<std::string>{"ok.press", "ok.release", "ok.click"}));
  EXPECT_FALSE(widgets::kit::UICamera::ClickObject("UI Root/missing"));
}

TEST_F(EventCameraTest, TheRootScalesTheDesignHeightToTheScreen) {
  auto* r = widgets::kit::UIRoot::CreateHierarchy("Other Root");
  // Without a height argument the root takes 750 units and fits them into 2 world units, so one
  // unit is about 0.00267.
  EXPECT_FLOAT_EQ(r->transform().localScale().y, 2.0f / 750.0f);
  auto* cam = r->transform().Find("Camera")->sceneObject()->GetComponent<gfx::Camera>();
  ASSERT_TRUE(cam);
  EXPECT_TRUE(cam->orthographic());
  // A mask with a single bit: the camera draws the interface layer and no other.
  EXPECT_EQ(cam->cullingMask(), 1 << widgets::kit::UIRoot::uiLayer());
  EXPECT_EQ(r->sceneObject()->layer(), widgets::kit::UIRoot::uiLayer());
}

}  // namespace
