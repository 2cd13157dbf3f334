#include <gtest/gtest.h>

#include "DebugWindowTestSupport.h"
#include "debug/window/FPSCounter.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"

namespace debugwindowtest {
namespace {
using engine::FrameLoop;
using RJFramework::FPSCounter;

class FrameCounter : public DebugWindowTest {
 protected:
  // One frame of `seconds` on the frame clock, counted.
  void Frame(FPSCounter& counter, double seconds) {
    FrameLoop::UseFixedStep(seconds);
    FrameLoop::RunFrame();
    counter.Update();
  }
};

TEST_F(FrameCounter, TheIntervalClosesOnTheFrameThatCarriesTheTimeAboveItAndCountsIt) {
  FPSCounter counter(1.0f);
  // 60 frames of 1/60 s sum to just under 1 s in 32-bit floats: still open.
  for (int i = 0; i < 60; ++i) Frame(counter, 1.0 / 60.0);
  EXPECT_EQ(counter.FPS(), 0) << "no interval has closed yet";
  EXPECT_EQ(counter.minFPS(), 0);
  Frame(counter, 1.0 / 60.0);
  // 61 frames over 61/60 s: 60 a second; leaving the closing frame out would give 59.
  EXPECT_NEAR(counter.FPS(), 60.0f, 0.01f);
  EXPECT_NEAR(counter.minFPS(), 60.0f, 0.01f);
}

TEST_F(FrameCounter, OneLongFrameSetsTheMinimumForItsIntervalOnly) {
  FPSCounter counter(1.0f);
  for (int i = 0; i < 10; ++i) Frame(counter, 0.02);
  Frame(counter, 0.5);
  for (int i = 0; i < 30; ++i) Frame(counter, 0.02);  // 0.2 + 0.5 + 0.6 > 1: closed
  EXPECT_FLOAT_EQ(counter.minFPS(), 2.0f);
  float first = counter.FPS();
  EXPECT_GT(first, 0);
  for (int i = 0; i < 51; ++i) Frame(counter, 0.02);  // the next interval, no long frame
  EXPECT_NEAR(counter.minFPS(), 50.0f, 0.01f);
  EXPECT_NEAR(counter.FPS(), 50.0f, 1.0f);
}

TEST_F(FrameCounter, CountsUnscaledTime) {
  FPSCounter counter(1.0f);
  engine::Time::SetTimeScale(0);
  for (int i = 0; i < 51; ++i) Frame(counter, 0.02);
  engine::Time::SetTimeScale(1);
  EXPECT_NEAR(counter.FPS(), 50.0f, 0.5f) << "a paused game still shows its frame rate";
}

}  // namespace
}  // namespace debugwindowtest
