/*
 * Drives the GUI through whole engine frames so that tests see what a user would. SetUp starts the
 * device, resets the shared engine state and adds a camera that clears to black. A test then
 * registers drawing code through Probe. The input helpers queue an event and run a frame to have
 * it handled. Results are read afterwards from the trace, or as pixels from a screen copy.
 */
#include "GuiTestSupport.h"

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gui/GuiHost.h"

namespace guitest {

void GuiTest::SetUp() {
  std::string error;
  // A fatal failure leaves SetUp at once and gtest skips the test body, but TearDown still runs.
  ASSERT_TRUE(gfx::Device::Start({kWidth, kHeight}, &error)) << error;
  gfx::Device::SetScreenSize(kWidth, kHeight);
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 60);
  engine::Input::Reset();
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  auto* camera = engine::SceneObject::Create("Camera")->AddComponent<gfx::Camera>();
  camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(gfx::Color(0, 0, 0, 1));
  gui::GuiHost::Install();
  gui::Trace::SetEnabled(true);
  // Cleared last, so lines logged while setting up do not count in a test's log.
  capture_.Clear();
}

void GuiTest::TearDown() {
  gui::GuiHost::Uninstall();
  engine::FrameLoop::ResetWorld();
  engine::Input::Reset();
}

GuiProbe* GuiTest::Probe(std::function<void()> draw) {
  auto* probe = engine::SceneObject::Create("Probe")->AddComponent<GuiProbe>();
  probe->draw = std::move(draw);
  return probe;
}

void GuiTest::Frames(int n) {
  engine::FrameLoop::RunFrames(n);
}

namespace {
// Input counts rows from the bottom. At height 360, pixel row 50 becomes 360 - 1 - 50 = 309. The
// current screen height is used because a test may resize the screen.
glm::vec2 EnginePoint(glm::vec2 pixel) {
  return {pixel.x, static_cast<float>(engine::Screen::height()) - 1 - pixel.y};
}
}  // namespace

void GuiTest::PointerDown(glm::vec2 pixel) {
  engine::Input::QueuePointer(EnginePoint(pixel), true);
  Frames();
}

void GuiTest::PointerUp(glm::vec2 pixel) {
  engine::Input::QueuePointer(EnginePoint(pixel), false);
  Frames();
}

void GuiTest::Click(glm::vec2 pixel) {
  PointerDown(pixel);
  PointerUp(pixel);
}

void GuiTest::Key(engine::KeyCode key) {
  engine::Input::QueueKey(key, true);
  Frames();
  engine::Input::QueueKey(key, false);
  Frames();
}

void GuiTest::Type(const std::string& text) {
  engine::Input::QueueText(text);
  Frames();
}

std::vector<gui::TraceItem> GuiTest::Traced(gui::TraceItem::Kind kind) const {
  std::vector<gui::TraceItem> out;
  for (const auto& item : gui::Trace::items())
    if (item.kind == kind) out.push_back(item);
  return out;
}

// Gives the first match in trace order, or null when nothing matches.
const gui::TraceItem* GuiTest::Find(gui::TraceItem::Kind kind, const std::string& text) const {
  for (const auto& item : gui::Trace::items())
    if (item.kind == kind && item.text == text) return &item;
  return nullptr;
}

glm::vec2 GuiTest::Center(const gui::TraceItem& item) {
  return {item.rect.x + item.rect.width / 2, item.rect.y + item.rect.height / 2};
}

gfx::Image GuiTest::Screen() const {
  return gfx::Device::ReadScreen();
}

glm::ivec4 At(const gfx::Image& image, int x, int y) {
  // The index is widened before multiplying. In a 640-wide image, (10, 2) starts at byte (2 * 640
  // + 10) * 4 = 5160. Coordinates are not checked here, so the caller keeps them inside the image.
  const unsigned char* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

int CountPixels(const gfx::Image& image, gui::Rect r, const std::function<bool(glm::ivec4)>& pred) {
  int n = 0;
  // Right and bottom edges are exclusive: y 30 with height 22 covers rows 30 to 51. Parts outside
  // the image are skipped before At reads them.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height && pred(At(image, x, y))) ++n;
  return n;
}

}  // namespace guitest
