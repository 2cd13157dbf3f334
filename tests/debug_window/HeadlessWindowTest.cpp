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

  // Pixels in the rectangle that differ from the window's own background there.
  static int DrawnPixels(const gfx::Image& shot, engine::Rect r) {
    auto at = [&](int x, int y) {
      const unsigned char* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
      return glm::ivec3(p[0], p[1], p[2]);
    };
    glm::ivec3 background = at(static_cast<int>(r.x), static_cast<int>(r.y));
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        glm::ivec3 d = glm::abs(at(x, y) - background);
        if (x < shot.width && y < shot.height && d.r + d.g + d.b > 96) ++n;
      }
    return n;
  }
};

TEST_F(HeadlessWindow, TheToolbarOpensAPageWhoseCaptionIsDrawn) {
  Show();
  engine::FrameLoop::RunFrames(2);
  Tap(Find(TraceItem::Kind::Button, tool->GetIconText()));
  ASSERT_TRUE(DebugTool::isOpen()) << "the icon button opened the window";
  TapToolbar("<b>Setting</b>");
  engine::FrameLoop::RunFrame();  // new glyphs draw from the frame after they first appear
  TraceItem caption = Find(TraceItem::Kind::Label, "ShowFPS");
  ASSERT_GT(caption.rect.width, 0);
  gfx::Image shot = gfx::Device::ReadScreen();
  EXPECT_GT(DrawnPixels(shot, caption.rect), 20) << "the caption's text is on the screen";
}

}  // namespace
}  // namespace debugwindowtest
