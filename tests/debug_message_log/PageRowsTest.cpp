#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AgreementTest.pb.h"
#include "GuiTestSupport.h"
#include "MessageLogFixture.h"
#include "debug/pages/AgreementTools.h"
#include "debug/pages/DebugAgreementPanel.h"
#include "net/CSNetwork.h"
#include "platform/gfx/Device.h"

namespace {

using Message::Agreement::AgreementTools;
using Message::Agreement::LogType;
using net::CSNetwork;
using Kind = gui::TraceItem::Kind;

// The page drawn by the GUI host on a screen wide enough for its top row, inside an area that
// bounds it as the debug window's content does.
class MessageLogRows : public guitest::GuiTest {
 protected:
  // The probe captures this and looks the page up through state_ at each draw. The frames drawn
  // here leave a trace behind, which lets a test click an item before it has drawn a frame of its
  // own, as the toggle and save tests do.
  void SetUp() override {
    GuiTest::SetUp();
    gfx::Device::SetScreenSize(1280, 720);
    Probe([this] {
      gui::Gui::BeginRegion({0, 0, 1280, 720});
      state_.page->OnGUI();
      gui::Gui::EndRegion();
    });
    Frames(2);
  }

  // Expected captions come from GetLogString itself, so these tests check which rows appear and in
  // what order; the exact wording is pinned by the printer tests.
  static std::string Caption(LogType type, std::int32_t id, const char* name) {
    return AgreementTools::GetLogString(type, id, name);
  }
  // The caption buttons, drawn in the label style.
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    // Clear and Save are buttons too. The style test keeps them out, or the list could not be
    // empty after Clear.
    for (const auto& item : Traced(Kind::Button))
      if (item.style == "label") out.push_back(item.text);
    return out;
  }
  // A failed ASSERT leaves this helper and not the test: the failure is recorded, no click is made
  // and the caller goes on.
  void ClickItem(Kind kind, const std::string& text) {
    const gui::TraceItem* item = Find(kind, text);
    ASSERT_NE(item, nullptr) << text;
    Click(Center(*item));
  }

  // Declared before the page, so the clock is already fixed when the page is built and is put back
  // after the page is gone.
  messagelogtest::FixedLocalClock clock_;
  messagelogtest::PageOnTempFolder state_;
};

TEST_F(MessageLogRows, TopRowThenTheCaptionsOfTheChosenList) {
  agreementtest::Item beat;
  // 100101 and 100102 are frequent ids and 101001 is not, so of these three messages the first
  // list shows one and the second list two.
  CSNetwork::LogMessage.Invoke(LogType::SEND, 100101, &beat);
  CSNetwork::LogMessage.Invoke(LogType::RECEIVED, 100102, &beat);
  CSNetwork::LogMessage.Invoke(LogType::SEND, 101001, nullptr);
  Frames();

  for (const char* text : {"Clear", "Save"}) {
    const gui::TraceItem* button = Find(Kind::Button, text);
    ASSERT_NE(button, nullptr) << text;
    EXPECT_FLOAT_EQ(button->rect.width, 200) << text;
    EXPECT_FLOAT_EQ(button->rect.height, 30) << text;
  }
  // The grid is traced as a single item whose text joins its cells with a bar; selected is the
  // index of the chosen cell, 0 for the left one.
  const gui::TraceItem* grid = Find(Kind::Grid, "普通Msg|频繁Msg");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->style, "toggle");
  EXPECT_EQ(grid->selected, 0);
  EXPECT_LE(grid->rect.width, 300);
  const gui::TraceItem* toggle = Find(Kind::Toggle, "是否打印日志");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->style, "toggle");
  EXPECT_FALSE(toggle->on);
  EXPECT_EQ(Captions(), std::vector<std::string>{Caption(LogType::SEND, 101001, "null")});

  // The right cell of the grid chooses the frequent list: the heartbeat, sent and received.
  Click({grid->rect.x + grid->rect.width * 0.75f, grid->rect.y + grid->rect.height / 2});
  // The click has drawn the page again, so the new state is read through a fresh Find and not
  // through the older grid pointer.
  EXPECT_EQ(Find(Kind::Grid, "普通Msg|频繁Msg")->selected, 1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{Caption(LogType::SEND, 100101, "Item"),
                                                  Caption(LogType::RECEIVED, 100102, "Item")}));
}

TEST_F(MessageLogRows, ASelectedCaptionShowsItsTextGreyBehindItAndClearKeepsTheText) {
  agreementtest::Item item;
  item.set_id(5);
  CSNetwork::LogMessage.Invoke(LogType::RECEIVED, 101002, &item);
  CSNetwork::LogMessage.Invoke(LogType::RECEIVED, 101003, nullptr);
  Frames();
  // The page made its own text when the message was raised. Printing the item again gives an equal
  // string because the fixed clock puts the same time in both headers.
  const std::string text = AgreementTools::Print(LogType::RECEIVED, &item);
  EXPECT_EQ(Find(Kind::Label, text), nullptr);

  ClickItem(Kind::Button, Caption(LogType::RECEIVED, 101002, "Item"));
  ASSERT_NE(Find(Kind::Label, text), nullptr);
  // The selected row has the grey background; the style and tint are back after it.
  const gui::TraceItem* selected = Find(Kind::Button, Caption(LogType::RECEIVED, 101002, "Item"));
  const gui::TraceItem* other = Find(Kind::Button, Caption(LogType::RECEIVED, 101003, "null"));
  ASSERT_NE(selected, nullptr);
  ASSERT_NE(other, nullptr);
  // Each channel must lie strictly between 100 and 160: (128, 128, 128) counts, black and white do
  // not.
  auto grey = [](glm::ivec4 p) {
    return p.r > 100 && p.r < 160 && p.g > 100 && p.g < 160 && p.b > 100 && p.b < 160;
  };
  const gfx::Image shot = Screen();
  // More than two full pixel lines of grey are asked for, over 600 pixels in a row 300 wide, so a
  // few grey glyph edges are not enough to pass.
  EXPECT_GT(guitest::CountPixels(shot, selected->rect, grey), selected->rect.width * 2);
  EXPECT_EQ(guitest::CountPixels(shot, other->rect, grey), 0);
  EXPECT_EQ(gui::Gui::skin().label.normal.background, nullptr);
  EXPECT_EQ(gui::Gui::backgroundTint(), glm::vec4(1, 1, 1, 1));

  ClickItem(Kind::Button, "Clear");
  EXPECT_TRUE(Captions().empty());
  EXPECT_NE(Find(Kind::Label, text), nullptr);
}

TEST_F(MessageLogRows, TheToggleSendsEachRecordedCaptionToTheLog) {
  auto logged = [this](const std::string& caption) {
    for (const auto& line : log)
      if (line.text == caption && line.type == engine::LogType::Log) return true;
    return false;
  };
  // The three ids are raised with the toggle off, on and off again. Message 1 must stay out of the
  // log, which shows that switching on does not print what was recorded earlier.
  CSNetwork::LogMessage.Invoke(LogType::SEND, 1, nullptr);
  ClickItem(Kind::Toggle, "是否打印日志");
  EXPECT_TRUE(Find(Kind::Toggle, "是否打印日志")->on);
  CSNetwork::LogMessage.Invoke(LogType::SEND, 2, nullptr);
  ClickItem(Kind::Toggle, "是否打印日志");
  CSNetwork::LogMessage.Invoke(LogType::SEND, 3, nullptr);

  EXPECT_FALSE(logged(Caption(LogType::SEND, 1, "null")));
  EXPECT_TRUE(logged(Caption(LogType::SEND, 2, "null")));
  EXPECT_FALSE(logged(Caption(LogType::SEND, 3, "null")));
}

TEST_F(MessageLogRows, SaveButtonWritesTheFileAndOpensIt) {
  CSNetwork::LogMessage.Invoke(LogType::SEND, 7, nullptr);
  ClickItem(Kind::Button, "Save");
  const std::string path = state_.page->debugDir() + messagelogtest::kSaveName;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  bool opened = false;
  // The request to open the file shows up as a log line; |= keeps a match when later lines differ.
  for (const auto& line : log) opened |= line.text == "OpenPath: " + path;
  EXPECT_TRUE(opened) << path;
}

}  // namespace
