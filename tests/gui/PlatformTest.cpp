/*
 * Queues key, text and wheel input and checks what the next frame sees of it, then checks what
 * opening a path logs when the desktop opener is off. Queued events stay out of frameEvents until
 * RunFrame delivers them, and they are gone again after a frame with nothing queued.
 */
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "support/LogCapture.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;

class InputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FrameLoop::ResetWorld();
    engine::FrameLoop::UseFixedStep(1.0 / 60);
    // Input is static state shared by the tests, so it is cleared both before and after each one.
    Input::Reset();
  }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputQueueTest, KeysTextAndScrollReachTheNextFrameInOrder) {
  Input::QueueKey(KeyCode::Return, true);
  // The text becomes one event per code point, not per byte: two here, which with the key and the
  // wheel makes four.
  Input::QueueText("a日");
  Input::QueueScroll(-2);
  EXPECT_TRUE(Input::frameEvents().empty());
  engine::FrameLoop::RunFrame();
  const auto& e = Input::frameEvents();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(e[0].key, KeyCode::Return);
  EXPECT_EQ(e[1].character, U'a');
  EXPECT_EQ(e[2].character, U'日');
  EXPECT_EQ(e[3].kind, InputEvent::Kind::Scroll);
  EXPECT_FLOAT_EQ(e[3].scroll, -2);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
  Input::QueueKey(KeyCode::Return, false);
  engine::FrameLoop::RunFrame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
  EXPECT_FALSE(Input::GetKey(KeyCode::Return));
  engine::FrameLoop::RunFrame();
  EXPECT_TRUE(Input::frameEvents().empty());
}

TEST(OpenURLTest, HeadlessLogsThePath) {
  testing_support::LogCapture capture;
  const std::vector<std::string>& lines = capture.texts();
  engine::Application::SetDesktopOpener(false);
  // The spaces and the semicolon must reach the log unchanged, as part of one path.
  engine::Application::OpenPath("/tmp/Debug Tool/log; rm -rf x.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "OpenPath: /tmp/Debug Tool/log; rm -rf x.txt");
}

}  // namespace
