#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DebugWindowTestSupport.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GuiHost.h"
#include "platform/gui/Trace.h"
#include "widgets/kit/UICamera.h"

namespace debugwindowtest {

// A debug-window test: the GUI host installed and traced, a screen of a set size, the game's
// event camera under "UI Root/Camera", and no window yet.
class DebugToolTest : public DebugWindowTest {
 protected:
  void SetUp() override {
    DebugWindowTest::SetUp();
    engine::Input::Reset();
    widgets::kit::UICamera::ResetInput();
    engine::Screen::SetSize(1334, 750);
    gui::GuiHost::Install();
    gui::Trace::SetEnabled(true);
    gui::Trace::Clear();
    auto* root = engine::SceneObject::Create("UI Root");
    uiCamera = engine::SceneObject::Create("Camera", root)->AddComponent<widgets::kit::UICamera>();
  }
  void TearDown() override {
    gui::Trace::SetEnabled(false);
    gui::GuiHost::Uninstall();
    engine::Input::Reset();
    DebugWindowTest::TearDown();
  }

  // The window, shown (enabled), as the loaded code's `visible = true` makes it.
  RJFramework::DebugTool* Show() {
    RJFramework::DebugTool::SetVisible(true);
    tool = RJFramework::DebugTool::instance();
    return tool.get();
  }

  // Items of the last Repaint pass of `kind`, in drawing order.
  static std::vector<gui::TraceItem> Items(gui::TraceItem::Kind kind) {
    std::vector<gui::TraceItem> out;
    for (const auto& item : gui::Trace::items())
      if (item.kind == kind) out.push_back(item);
    return out;
  }
  // The first item of `kind` whose text is `text`; fails the test when there is none.
  static gui::TraceItem Find(gui::TraceItem::Kind kind, std::string_view text) {
    for (const auto& item : gui::Trace::items())
      if (item.kind == kind && item.text == text) return item;
    ADD_FAILURE() << "nothing drawn with the text '" << text << "'";
    return {};
  }

  // A tap at a pixel (top-left origin): down in one frame, up in the next, then a frame to
  // draw what it changed.
  static void Tap(float x, float y) {
    glm::vec2 p(x, static_cast<float>(engine::Screen::height()) - y);
    engine::Input::QueuePointer(p, true);
    engine::FrameLoop::RunFrame();
    engine::Input::QueuePointer(p, false);
    engine::FrameLoop::RunFrame();
    engine::FrameLoop::RunFrame();
  }
  static void Tap(const gui::TraceItem& item) {
    Tap(item.rect.x + item.rect.width / 2, item.rect.y + item.rect.height / 2);
  }
  // The toolbar entry captioned `caption` of the last toolbar drawn that has one.
  static void TapToolbar(std::string_view caption) {
    for (auto it = gui::Trace::items().rbegin(); it != gui::Trace::items().rend(); ++it) {
      if (it->kind != gui::TraceItem::Kind::Toolbar) continue;
      std::vector<std::string> captions = Split(it->text);
      for (std::size_t i = 0; i < captions.size(); ++i)
        if (captions[i] == caption) {
          float w = it->rect.width / static_cast<float>(captions.size());
          Tap(it->rect.x + w * (static_cast<float>(i) + 0.5f), it->rect.y + it->rect.height / 2);
          return;
        }
    }
    ADD_FAILURE() << "no toolbar entry '" << caption << "'";
  }
  static std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> out(1);
    for (char c : joined)
      if (c == '|')
        out.emplace_back();
      else
        out.back().push_back(c);
    return out;
  }

  engine::ObjectRef<RJFramework::DebugTool> tool;
  engine::ObjectRef<widgets::kit::UICamera> uiCamera;
};

}  // namespace debugwindowtest
