/*
 * Drives a world::Joystick through its drag handlers, queued pointer input and its trigger
 * registration, and checks where the base and knob end up. The fixture builds the camera, touch
 * area and stick, then runs one frame so that the stick has started before a test body begins.
 * Most tests call the handlers directly through Begin, Drag and End, which must come in that order
 * for one pointer id. Expected base positions are screen points minus the area's centre (32, 32),
 * while knob offsets are measured from the base.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/gfx/Camera.h"
#include "support/LogCapture.h"
#include "widgetkit/UiTestSupport.h"
#include "world/Joystick.h"

namespace {

using widgets::kit::EventTriggerType;
using widgets::kit::PointerEventData;
using widgets::kit::RectTransform;
using world::Joystick;

// A camera that maps screen pixels to world units one to one, a touch area at world (32, 32)
// and the stick's base and knob at its origin.
class JoystickTest : public uitest::UiTest {
 protected:
  JoystickTest() : UiTest(true) {}
  void SetUp() override {
    UiTest::SetUp();
    auto* camObject = engine::SceneObject::Create("cam");
    camObject->transform().SetLocalPosition({32, 32, -10});
    cam = camObject->AddComponent<gfx::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(32);
    cam->SetNearClipPlane(0.1f);
    auto* area = engine::SceneObject::Create("area");
    area->transform().SetLocalPosition({32, 32, 0});
    content = area->AddComponent<RectTransform>();
    content->sizeDelta = {64, 64};
    bg = engine::SceneObject::Create("bg", area)->AddComponent<RectTransform>();
    finger = engine::SceneObject::Create("finger", area)->AddComponent<RectTransform>();
    stick = area->AddComponent<Joystick>();
    // All five fields are set before the first frame runs, because the stick's start-up reads
    // them: without `joystick` it registers no events, and without `uiCamera` it looks for a
    // camera by name.
    stick->joystick = area;
    stick->trans_content = content;
    stick->trans_bg = bg;
    stick->trans_finger = finger;
    stick->uiCamera = cam;
    engine::FrameLoop::RunFrame();  // the stick registers its events
  }
  static PointerEventData At(glm::vec2 screen, int pointer = 0) {
    PointerEventData d;
    d.position = screen;
    d.pointerId = pointer;
    return d;
  }
  // The event data lives on this function's stack, so it is valid only during the handler call.
  void Begin(glm::vec2 s, int p = 0) {
    auto d = At(s, p);
    stick->OnBeginDrag(&d);
  }
  void Drag(glm::vec2 s, int p = 0) {
    auto d = At(s, p);
    stick->OnDrag(&d);
  }
  void End(glm::vec2 s, int p = 0) {
    auto d = At(s, p);
    stick->OnEndDrag(&d);
  }
  gfx::Camera* cam = nullptr;
  RectTransform *content = nullptr, *bg = nullptr, *finger = nullptr;
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, TheKnobFollowsTheDragWithinTheRadius) {
  Begin({42, 32});  // 10 units right of the area's centre
  EXPECT_TRUE(stick->isDragging());
  EXPECT_EQ(bg->anchoredPosition(), glm::vec2(10, 0));
  EXPECT_EQ(finger->anchoredPosition(), glm::vec2(10, 0));
  struct Case {
    glm::vec2 fromBase;
    glm::vec2 wantOffset;
  } cases[] = {
      {{150, 0}, {75, 0}},   // clamped to the radius
      {{40, 30}, {40, 30}},  // length 50: inside
      {{0, -75}, {0, -75}},  // on the rim
      {{-90, 120}, {-45, 60}},
  };
  // The radius is 75 and clamping keeps the direction: (-90, 120) has length 150, so it is scaled
  // by 75/150 to (-45, 60). Each drag gives an absolute position, so no case depends on the one
  // before.
  for (const Case& c : cases) {
    Drag(glm::vec2(42, 32) + c.fromBase);
    EXPECT_NEAR(stick->offset().x, c.wantOffset.x, 1e-3f) << c.fromBase.x << "," << c.fromBase.y;
    EXPECT_NEAR(stick->offset().y, c.wantOffset.y, 1e-3f) << c.fromBase.x << "," << c.fromBase.y;
    // The base stays at (10, 0) during the drag, so it is subtracted to get the knob's own offset.
    glm::vec2 knob = finger->anchoredPosition() - bg->anchoredPosition();
    EXPECT_NEAR(glm::length(knob - c.wantOffset), 0.0f, 1e-3f);
    // Magnitude is a fraction of the radius: the offset (40, 30) gives 50/75, about 0.667, and a
    // clamped drag gives 1.
    EXPECT_NEAR(stick->magnitude(), glm::length(c.wantOffset) / 75.0f, 1e-4f);
    EXPECT_NEAR(glm::length(stick->direction() - glm::normalize(c.wantOffset)), 0.0f, 1e-4f);
  }
  // The input position stays unclamped: it is the last dragged screen point, (-48, 152), even
  // though the knob stopped at the rim.
  EXPECT_EQ(stick->inputPosition(), glm::vec2(42 - 90, 32 + 120));
}

TEST_F(JoystickTest, ReleasingPutsBaseAndKnobHome) {
  Begin({50, 20});
  Drag({90, 60});
  End({90, 60});
  EXPECT_FALSE(stick->isDragging());
  EXPECT_EQ(stick->offset(), glm::vec2(0));
  EXPECT_EQ(stick->direction(), glm::vec2(0));
  EXPECT_EQ(bg->transform().localPosition(), glm::vec3(0));
  EXPECT_EQ(finger->transform().localPosition(), glm::vec3(0));
}

TEST_F(JoystickTest, ASecondPointerDoesNotTakeOverTheStick) {
  Begin({42, 32}, 0);
  Drag({62, 32}, 0);
  Begin({10, 10}, 1);
  Drag({0, 0}, 1);
  End({0, 0}, 1);
  EXPECT_TRUE(stick->isDragging());
  EXPECT_EQ(bg->anchoredPosition(), glm::vec2(10, 0));
  // Still pointer 0's drag, 62 - 42 = 20; pointer 1's begin, drag and end changed nothing.
  EXPECT_EQ(stick->offset(), glm::vec2(20, 0));
  End({62, 32}, 0);
  EXPECT_FALSE(stick->isDragging());
  Begin({22, 32}, 1);  // free again: any pointer may take it
  EXPECT_EQ(bg->anchoredPosition(), glm::vec2(-10, 0));
}

TEST_F(JoystickTest, PointerEventsDriveTheStick) {
  auto* input = cam->sceneObject()->AddComponent<widgets::kit::PointerInput>();
  input->eventCamera = cam;
  for (auto [pos, down] : std::vector<std::pair<glm::vec2, bool>>{
           {{42, 32}, true}, {{62, 32}, true}, {{242, 32}, true}})
    engine::Input::QueuePointer(pos, down);
  // One frame for each queued sample. The press at x = 42 places the base, and the last sample
  // lies 200 units from it, so the offset is clamped to 75.
  engine::FrameLoop::RunFrames(3);
  EXPECT_TRUE(stick->isDragging());
  EXPECT_EQ(bg->anchoredPosition(), glm::vec2(10, 0));
  EXPECT_NEAR(stick->offset().x, 75.0f, 1e-3f);
  engine::Input::QueuePointer({242, 32}, false);
  engine::FrameLoop::RunFrame();
  EXPECT_FALSE(stick->isDragging());
  EXPECT_EQ(finger->transform().localPosition(), glm::vec3(0));
}

TEST_F(JoystickTest, ASecondRegistrationReplacesTheFirst) {
  auto* go = engine::SceneObject::Create("go");
  std::vector<std::string> got;
  stick->SetTriggerEvent(go, EventTriggerType::Drag,
                         [&](PointerEventData*) { got.push_back("a"); });
  stick->SetTriggerEvent(go, EventTriggerType::PointerDown,
                         [&](PointerEventData*) { got.push_back("down"); });
  auto* t = stick->SetTriggerEvent(go, EventTriggerType::Drag, [&](PointerEventData* d) {
    got.push_back(d ? "b" : "b(no pointer data)");
  });
  ASSERT_TRUE(t->triggers);
  // One entry for Drag and one for PointerDown; registering Drag again adds no third.
  EXPECT_EQ(t->triggers->size(), 2u);
  PointerEventData d;
  t->Execute(EventTriggerType::Drag, &d);
  // A plain BaseEventData carries no pointer data, so the callback still runs but receives null.
  widgets::kit::BaseEventData other;
  t->Execute(EventTriggerType::Drag, &other);
  EXPECT_EQ(got, (std::vector<std::string>{"b", "b(no pointer data)"}));
}

TEST_F(JoystickTest, StartRegistersOnlyWithTheSwitchAndFindsTheCamera) {
  testing_support::LogCapture capture;
  // Held by reference so that the later size checks see errors logged after this point.
  const std::vector<std::string>& errors = capture.errors();
  // Camera set: no look-up, no error.
  EXPECT_TRUE(stick->sceneObject()->GetComponent<widgets::kit::EventTrigger>());
  EXPECT_TRUE(errors.empty());

  auto* bare = engine::SceneObject::Create("bare")->AddComponent<Joystick>();
  engine::FrameLoop::RunFrame();
  EXPECT_FALSE(bare->sceneObject()->GetComponent<widgets::kit::EventTrigger>()) << "no switch";
  EXPECT_EQ(errors.size(), 1u) << "no camera and no UICamera";

  // Created before the next stick starts, since that stick finds its camera by this object name.
  // The fixture's camera object is called "cam", so it could not satisfy the earlier look-up.
  auto* named = engine::SceneObject::Create("UICamera");
  auto* namedCam = named->AddComponent<gfx::Camera>();
  auto* found = engine::SceneObject::Create("found")->AddComponent<Joystick>();
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(found->uiCamera.get(), namedCam);
  // Still the single error from `bare`: the successful look-up logs nothing, and `bare` does not
  // repeat its error in a second frame.
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
