#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "debug/pages/DebugConsolePanel.h"
#include "platform/engine/Application.h"
#include "platform/gfx/Device.h"
#include "platform/gui/GUI.h"
#include "support/TempDir.h"

namespace consoletest {

// 2024-03-05 07:08:09 local time.
inline std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  return t;
}

// An enabled console page filling a 1280x720 screen at scale 1 (the window on a 720-pixel
// screen), drawn by the GUI host every frame; the persistent folder is a temporary folder.
class ConsoleTest : public guitest::GuiTest {
 protected:
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 720;

  void SetUp() override {
    GuiTest::SetUp();
    gfx::Device::SetScreenSize(kScreenWidth, kScreenHeight);
    engine::Application::SetFolders(dir_.str(), dir_.str(), dir_.str());
    gui::Clipboard::Set("");
    panel_ = std::make_unique<RJFramework::DebugConsolePanel>();
    panel_->OnEnable();
    Probe([this] {
      gui::Gui::BeginRegion({0, 0, kScreenWidth, kScreenHeight});
      panel_->OnGUI();
      gui::Gui::EndRegion();
      focused_ = gui::Gui::focusedControl();
    });
    Frames();
  }
  void TearDown() override {
    GuiTest::TearDown();
    panel_.reset();
  }

  RJFramework::DebugConsolePanel& panel() { return *panel_; }
  // Where a save under FixedTime goes.
  std::filesystem::path savePath() const {
    return dir_.path() / "DebugTool" / "Console_20240305_070809.txt";
  }

  // The list's rows: buttons in the label style, top to bottom.
  std::vector<gui::TraceItem> Rows() const {
    std::vector<gui::TraceItem> rows;
    for (const gui::TraceItem& b : Traced(gui::TraceItem::Kind::Button))
      if (b.style == "label") rows.push_back(b);
    return rows;
  }
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (const gui::TraceItem& r : Rows()) texts.push_back(r.text);
    return texts;
  }
  // The collapse counts: labels in the box style.
  std::vector<gui::TraceItem> Counts() const {
    std::vector<gui::TraceItem> counts;
    for (const gui::TraceItem& l : Traced(gui::TraceItem::Kind::Label))
      if (l.style == "box") counts.push_back(l);
    return counts;
  }
  void ClickOn(gui::TraceItem::Kind kind, const std::string& text) {
    const gui::TraceItem* item = Find(kind, text);
    ASSERT_NE(item, nullptr) << text;
    Click(Center(*item));
    Frames();
  }

  testing_support::TempDir dir_;
  std::unique_ptr<RJFramework::DebugConsolePanel> panel_;
  std::string focused_;
};

}  // namespace consoletest
