#include <gtest/gtest.h>

#include <string>

#include "DebugToolTestSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"

namespace debugwindowtest {
namespace {
using gui::TraceItem;
using RJFramework::DebugTool;

constexpr int kWidth = 640, kHeight = 360;

// The real device: the window drawn by Dear ImGui over a black frame, read back.
class HeadlessWindow : public DebugToolTest {
 protected:
  void SetUp() override {
    DebugToolTest::SetUp();
    std::string error;
    ASSERT_TRUE(gfx::Device::Start({kWidth, kHeight}, &error)) << error;
    gfx::Device::SetScreenSize(kWidth, kHeight);
    gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
    engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
    gui::GuiHost::Install();  // the world's reset forgot the hooks
    auto* camera = engine::SceneObject::Create("Camera")->AddComponent<gfx::Camera>();
    camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(gfx::Color(0, 0, 0, 1));
  }

  // Pixels in the rectangle whose colour is the red of an error's caption.
  static int RedPixels(const gfx::Image& shot, engine::Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
        const unsigned char* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
        if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++n;
      }
    return n;
  }
};

TEST_F(HeadlessWindow, TheToolbarOpensTheConsoleWhoseCaptionIsDrawn) {
  Show();
  engine::FrameLoop::RunFrames(2);
  Tap(Find(TraceItem::Kind::Button, tool->GetIconText()));
  ASSERT_TRUE(DebugTool::isOpen()) << "the icon button opened the window";
  TapToolbar("<b>Setting</b>");
  engine::EngineLog::Error("控制台标题");
  TapToolbar("<b>Console</b>");
  engine::FrameLoop::RunFrame();  // new glyphs draw from the frame after they first appear
  TraceItem caption = Find(TraceItem::Kind::Button, "<color=#FF0000>控制台标题</color>");
  ASSERT_GT(caption.rect.width, 0);
  gfx::Image shot = gfx::Device::ReadScreen();
  EXPECT_GT(RedPixels(shot, caption.rect), 20) << "the caption's text is on the screen";
  TapToolbar("<b>Setting</b>");
  EXPECT_EQ(RedPixels(gfx::Device::ReadScreen(), caption.rect), 0)
      << "the settings page is not red";
}

}  // namespace
}  // namespace debugwindowtest
