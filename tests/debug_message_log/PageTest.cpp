#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "AgreementTest.pb.h"
#include "MessageLogFixture.h"
#include "debug/pages/AgreementTools.h"
#include "debug/pages/DebugAgreementPanel.h"
#include "net/CSNetwork.h"

namespace {

namespace fs = std::filesystem;
using Message::Agreement::AgreementTools;
using Message::Agreement::DebugAgreementPanel;
using Message::Agreement::LogType;
using net::CSNetwork;

using messagelogtest::kSaveName;

class MessageLogPage : public messagelogtest::MessageLogTest {
 protected:
  // The tests read the lists straight after this call, so they count on the message being recorded
  // before Invoke returns. A null message is allowed and is recorded under the name null.
  static void Raise(LogType type, std::int32_t id, const google::protobuf::Message* message) {
    CSNetwork::LogMessage.Invoke(type, id, message);
  }
  // The id is the one field set, so it is what tells the printed texts of two items apart.
  static agreementtest::Item ItemNumbered(int id) {
    agreementtest::Item item;
    item.set_id(id);
    return item;
  }
  std::string ReadSave() const { return state_.ReadSave(); }

  messagelogtest::PageOnTempFolder state_;
  // Short names for parts of state_, which must be declared before them. page refers to the owning
  // pointer itself, so a test can reset or replace the page in place.
  const testing_support::TempDir& dir = state_.dir;
  std::unique_ptr<DebugAgreementPanel>& page = state_.page;
};

TEST_F(MessageLogPage, RaisedMessagesAreRecordedWithCaptionAndText) {
  const agreementtest::Item item = ItemNumbered(4);
  Raise(LogType::SEND, 101001, &item);
  Raise(LogType::RECEIVED, 101002, nullptr);

  const auto& normal = DebugAgreementPanel::nodesNormal();
  ASSERT_EQ(normal.size(), 2u);
  EXPECT_EQ(normal[0]->message, "<color=#00FF00>Client  :     id: 101001      msg: Item</color>");
  EXPECT_EQ(normal[0]->content, AgreementTools::Print(LogType::SEND, &item));
  EXPECT_EQ(normal[1]->message, "<color=#FFFF00>Server :     id: 101002      msg: null</color>");
  // Print gives an empty string for a null message, so this entry has a caption but no text.
  EXPECT_EQ(normal[1]->content, "");
  EXPECT_TRUE(DebugAgreementPanel::nodesFrequently().empty());
}

TEST_F(MessageLogPage, EveryFrequentIdGoesToTheFrequentList) {
  // The size check and the loop below work together: the loop shows that each id here is frequent,
  // and the count shows that the page's own table holds no further entries. An id added there must
  // be added here too.
  const std::int32_t frequent[] = {100101, 100102, 108196, 102103, 238103, 238102, 102117,
                                   105106, 105114, 102106, 105101, 105102, 101112, 102114};
  EXPECT_EQ(DebugAgreementPanel::FrequencyMSG.size(), std::size(frequent));
  for (std::int32_t id : frequent) Raise(LogType::SEND, id, nullptr);
  // 100103 directly follows two frequent ids, so it shows that ids are matched one by one and not
  // by range.
  Raise(LogType::SEND, 100103, nullptr);

  const auto& list = DebugAgreementPanel::nodesFrequently();
  ASSERT_EQ(list.size(), std::size(frequent));
  // The space after the number keeps an id from matching a longer one that starts with the same
  // digits.
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_NE(list[i]->message.find("id: " + std::to_string(frequent[i]) + " "), std::string::npos)
        << list[i]->message;
  ASSERT_EQ(DebugAgreementPanel::nodesNormal().size(), 1u);
  EXPECT_NE(DebugAgreementPanel::nodesNormal()[0]->message.find("id: 100103 "), std::string::npos);
}

TEST_F(MessageLogPage, TheHundredAndFirstNormalMessageDropsTheOldestNormalOnly) {
  const agreementtest::Item beat = ItemNumbered(0);
  Raise(LogType::SEND, 100101, &beat);
  // 101 messages meet a limit of 100, so item 1 is dropped and items 2 to 101 stay. The heartbeat
  // raised before them is older than all of them and still survives, because each list is limited
  // on its own.
  for (int n = 1; n <= DebugAgreementPanel::MAX_AGREEMENT_COUNT + 1; ++n) {
    const agreementtest::Item item = ItemNumbered(n);
    Raise(LogType::RECEIVED, 200000, &item);
  }
  const auto& normal = DebugAgreementPanel::nodesNormal();
  ASSERT_EQ(normal.size(), 100u);
  EXPECT_EQ(normal.capacity(), 100u);  // sized once, never grown
  const agreementtest::Item second = ItemNumbered(2), last = ItemNumbered(101);
  EXPECT_EQ(normal.front()->content, AgreementTools::Print(LogType::RECEIVED, &second));
  EXPECT_EQ(normal.back()->content, AgreementTools::Print(LogType::RECEIVED, &last));
  EXPECT_EQ(DebugAgreementPanel::nodesFrequently().size(), 1u);
}

TEST_F(MessageLogPage, APageGoneNoLongerRecordsAndEachPageRecordsOnce) {
  page->AddLog();  // a second subscription step adds nothing
  Raise(LogType::SEND, 1, nullptr);
  EXPECT_EQ(DebugAgreementPanel::nodesNormal().size(), 1u);
  // Destroying the page takes its handler off the event, so message 2 is not recorded, while the
  // entry of message 1 stays in the static list.
  page.reset();
  Raise(LogType::SEND, 2, nullptr);
  EXPECT_EQ(DebugAgreementPanel::nodesNormal().size(), 1u);
  EXPECT_TRUE(CSNetwork::LogMessage.empty());
  page = std::make_unique<DebugAgreementPanel>();
  EXPECT_EQ(DebugAgreementPanel::nodesNormal().size(), 1u);  // a new page shows the old entries
}

// The headings do not depend on there being entries, and the last one ends with a line feed too.
TEST_F(MessageLogPage, SaveWithBothListsEmptyWritesTheSeparatorsOnly) {
  page->Save();
  EXPECT_EQ(ReadSave(),
            "------------ Normal Msg -------------\n"
            "-------------------------------------\n"
            "---------- Frequently Msg -----------\n");
}

TEST_F(MessageLogPage, SaveWritesEveryEntryOfFullListsInOrder) {
  for (int n = 1; n <= DebugAgreementPanel::MAX_AGREEMENT_COUNT + 1; ++n) {
    const agreementtest::Item item = ItemNumbered(n);
    Raise(LogType::SEND, 300000, &item);
    Raise(LogType::RECEIVED, 100102, &item);
  }
  std::string expected = "------------ Normal Msg -------------\n";
  for (int n = 2; n <= 101; ++n) {
    const agreementtest::Item item = ItemNumbered(n);
    expected += AgreementTools::Print(LogType::SEND, &item) + "\n";
  }
  expected += "-------------------------------------\n---------- Frequently Msg -----------\n";
  for (int n = 2; n <= 101; ++n) {
    const agreementtest::Item item = ItemNumbered(n);
    expected += AgreementTools::Print(LogType::RECEIVED, &item) + "\n";
  }
  page->Save();
  EXPECT_EQ(ReadSave(), expected);
}

TEST_F(MessageLogPage, ASaveThatCannotBeWrittenThrowsWithThePath) {
  const fs::path target = dir / ("DebugTool/" + std::string(kSaveName));
  std::ofstream(dir / "DebugTool") << "a file where the save's folder should be";
  try {
    page->Save();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
}

}  // namespace
