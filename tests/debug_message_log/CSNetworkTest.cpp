/*
 * Checks the static event that reports network messages to listeners. Handlers are called in turn
 * with type, id and message until their token is removed, and a raise from another thread is
 * logged instead of delivered.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "AgreementTest.pb.h"
#include "MessageLogFixture.h"
#include "net/CSNetwork.h"
#include "platform/engine/EngineLog.h"

namespace {

using Message::Agreement::LogType;
using net::CSNetwork;

// Keeps the bare pointer for comparison and does not own the message.
struct Raised {
  LogType type;
  std::int32_t id;
  const google::protobuf::Message* message;
};

class LogMessageEvent : public messagelogtest::MessageLogTest {
 protected:
  void TearDown() override {
    // The event outlives the test, so its handlers are removed here, including a token the test
    // has already removed itself.
    for (int token : tokens) CSNetwork::LogMessage.Remove(token);
    MessageLogTest::TearDown();
  }
  int Listen(std::vector<Raised>& into) {
    int token = CSNetwork::LogMessage.Add(
        [&into](LogType type, std::int32_t id, const google::protobuf::Message* message) {
          into.push_back({type, id, message});
        });
    tokens.push_back(token);
    return token;
  }
  std::vector<int> tokens;
};

TEST_F(LogMessageEvent, HandlersGetEveryRaiseUntilRemoved) {
  std::vector<Raised> first, second;
  const int token = Listen(first);
  Listen(second);
  agreementtest::Item item;
  CSNetwork::LogMessage.Invoke(LogType::SEND, 100101, &item);
  CSNetwork::LogMessage.Remove(token);
  CSNetwork::LogMessage.Invoke(LogType::RECEIVED, 100102, nullptr);

  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].type, LogType::SEND);
  EXPECT_EQ(first[0].id, 100101);
  EXPECT_EQ(first[0].message, &item);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].type, LogType::RECEIVED);
  // A null message is passed on to the handler, not dropped.
  EXPECT_EQ(second[1].message, nullptr);
}

TEST_F(LogMessageEvent, ARaiseOffTheMainThreadReachesNoHandler) {
  std::vector<Raised> raised;
  Listen(raised);
  std::thread worker([] { CSNetwork::LogMessage.Invoke(LogType::RECEIVED, 238103, nullptr); });
  // Joining first makes sure the raise has happened before the queued log lines are delivered and
  // checked.
  worker.join();
  engine::EngineLog::DeliverQueued();
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(Logged("CSNetwork.LogMessage raised off the main thread: message 238103"));
}

}  // namespace
