#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/gfx/Image.h"
#include "platform/gui/GUI.h"
#include "platform/gui/Trace.h"
#include "support/LogCapture.h"

namespace guitest {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A component whose OnGui runs `draw`; `passes` records the event of every pass.
class GuiProbe : public engine::Component {
 public:
  std::function<void()> draw;
  std::vector<gui::EventType> passes;
  void OnGui() override {
    passes.push_back(gui::Event::current().type());
    if (draw) draw();
  }
};

using LogLine = testing_support::LogCapture::Line;

// A headless device cleared to black every frame, the GUI host installed, tracing on, fixed
// 1/60 s frames, no queued input.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  GuiProbe* Probe(std::function<void()> draw);
  void Frames(int n = 1);
  // Screen pixels, top-left origin, as the GUI counts them.
  void PointerDown(glm::vec2 pixel);
  void PointerUp(glm::vec2 pixel);
  void Click(glm::vec2 pixel);         // down in one frame, up in the next
  void Key(engine::KeyCode key);       // down in one frame, up in the next
  void Type(const std::string& text);  // in one frame

  std::vector<gui::TraceItem> Traced(gui::TraceItem::Kind kind) const;
  const gui::TraceItem* Find(gui::TraceItem::Kind kind, const std::string& text) const;
  static glm::vec2 Center(const gui::TraceItem& item);
  gfx::Image Screen() const;

  testing_support::LogCapture capture_;
  std::vector<LogLine>& log = capture_.lines();
};

glm::ivec4 At(const gfx::Image& image, int x, int y);
// Pixels inside the rectangle (pixels) for which `pred` holds.
int CountPixels(const gfx::Image& image, gui::Rect r, const std::function<bool(glm::ivec4)>& pred);

}  // namespace guitest
