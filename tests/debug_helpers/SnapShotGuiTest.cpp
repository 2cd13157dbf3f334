/*
 * Takes a snapshot the way a user does, by clicking the "Snap" button that the component draws.
 * Frames runs the GUI, Find looks the button up in the trace, and Click presses its centre. The
 * outcome is then read from outside, as a PNG on disk or as an entry in the captured log.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "debug/profilers/SnapShot.h"
#include "gui/GuiTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Image.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Kind = gui::TraceItem::Kind;

class SnapShotGuiTest : public guitest::GuiTest {
 protected:
  SnapShot* MakeSnapShot(gfx::Camera* cam) {
    auto* snap = engine::SceneObject::Create("Snap")->AddComponent<SnapShot>();
    snap->camera = cam;
    snap->resWidth = 40;
    snap->resHeight = 20;
    snap->folder = (dir_.path() / "shots").string();
    // A fixed clock makes the time in the file name predictable. kAt is a static constant, so the
    // lambda needs no capture.
    snap->clock = [] { return kAt; };
    return snap;
  }
  // Builds a new list from the fixture's log on every call, keeping errors and exceptions only.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const guitest::LogLine& l : log)
      if (l.type == engine::LogType::Error || l.type == engine::LogType::Exception)
        out.push_back(l.text);
    return out;
  }
  static constexpr std::time_t kAt = 1700000000;
  testing_support::TempDir dir_;
};

TEST_F(SnapShotGuiTest, TheSnapButtonInItsScreenAreaTakesThePicture) {
  auto* cam = engine::SceneObject::Create("Shot camera")->AddComponent<gfx::Camera>();
  cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({1, 1, 0, 1});
  cam->SetEnabled(false);  // only the snapshot renders it
  SnapShot* snap = MakeSnapShot(cam);

  Frames(2);
  const gui::TraceItem* button = Find(Kind::Button, "Snap");
  ASSERT_NE(button, nullptr);
  const gui::Rect r = button->rect;
  EXPECT_GE(r.x, SnapShot::kAreaX);
  EXPECT_GE(r.y, SnapShot::kAreaY);
  EXPECT_LE(r.x + r.width, SnapShot::kAreaX + SnapShot::kAreaSize);
  EXPECT_LE(r.y + r.height, SnapShot::kAreaY + SnapShot::kAreaSize);
  EXPECT_FALSE(fs::exists(snap->folder)) << "nothing before the click";

  Click(Center(*button));
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  char stamp[32];
  std::tm local{};
  // The file name carries local time, so the expected stamp is worked out in the machine's own
  // time zone instead of being written as fixed text.
  localtime_r(&kAt, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  const fs::path file = fs::path(snap->folder) / (std::string("default_40x20_") + stamp + ".png");
  gfx::Image png;
  std::string error;
  ASSERT_TRUE(gfx::LoadPng(file.string(), &png, &error)) << error;
  ASSERT_EQ(png.width, 40);
  ASSERT_EQ(png.height, 20);
  // The middle of the 40x20 picture. The yellow background gives red and green near 255 and blue
  // near 0, with a margin of 5 for rounding.
  const std::uint8_t* p = png.At(20, 10);
  EXPECT_GE(p[0], 250);
  EXPECT_GE(p[1], 250);
  EXPECT_LE(p[2], 5);
  EXPECT_EQ(cam->targetTexture(), nullptr);
}

TEST_F(SnapShotGuiTest, AFailedPictureIsLoggedByTheGuiPass) {
  // Without a camera the picture cannot be taken. The failure must end as a single log entry, and
  // the button found after two more frames shows that the GUI was not stopped by it.
  MakeSnapShot(nullptr);
  Frames(2);
  const gui::TraceItem* button = Find(Kind::Button, "Snap");
  ASSERT_NE(button, nullptr);
  Click(Center(*button));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("SnapShot"), std::string::npos) << Errors()[0];
  Frames(2);
  EXPECT_NE(Find(Kind::Button, "Snap"), nullptr) << "the GUI goes on";
}

}  // namespace
