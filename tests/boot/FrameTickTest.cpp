#include <string>

#include "BootFixture.h"
#include "core/Debug.h"
#include "host/CSGame.h"
#include "host/CSHotMain.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/modules/ModuleLoader.h"

namespace boottest {
namespace {

class FrameTick : public BootTest {
 protected:
  // A GameState of its own with the main component; its start-up stops without built-in data.
  void AddMainComponent() {
    core::Debug::SetEnabled(true);  // the main component sets the engine log from it
    auto* gameState = engine::SceneObject::Create("GameState");
    gameState->AddComponent<host::CSGame>();
    engine::FrameLoop::RunFrame();
  }
};

TEST_F(FrameTick, CallsTheGameModulesUpdateOnceAFrameOnceItIsLoaded) {
  AddMainComponent();
  engine::FrameLoop::RunFrames(2);
  EXPECT_FALSE(Logged("HotMain.Update")) << "nothing before the game module is loaded";

  auto bytes = ReadFileBytes(BOOT_MODULE_GOOD);
  auto module = modules::ModuleLoader::LoadModule("ScriptableObject/PreloadRefresh", bytes,
                                                  SignAsPlayer(bytes));
  ASSERT_TRUE(host::CSHotMain::InitMain(module));
  EXPECT_EQ(CountLogged("HotMain.InIt"), 1);
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(CountLogged("HotMain.Update"), 3);
  EXPECT_FALSE(Logged("HotMain.Reset"));
}

TEST_F(FrameTick, CallsThePerSecondCallbackOncePerSecondOfScaledTimeAtMostOnceAFrame) {
  struct Case {
    const char* name;
    double step;  // real seconds per frame
    float timeScale;
    int frames;
    int expected;
  };
  const Case cases[] = {
      {"49 frames of 20 ms", 0.02, 1.0f, 49, 0},
      {"51 frames of 20 ms", 0.02, 1.0f, 51, 1},
      {"3 s in 20 ms frames", 0.02, 1.0f, 151, 3},
      {"half speed", 0.02, 0.5f, 151, 1},
      {"frozen time", 0.02, 0.0f, 200, 0},
      // A frame's scaled step is capped at a third of a second; three frames make a second.
      {"frames of 2 s", 2.0, 1.0f, 9, 3},
      {"third-of-a-second frames at speed 8", 1.0 / 3.0, 8.0f, 4, 4},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    int calls = 0;
    host::CSGame::PerSecondCallBack = [&] { ++calls; };
    AddMainComponent();  // one frame of 20 ms: not counted, its time went into the start
    engine::FrameLoop::UseFixedStep(c.step);
    engine::Time::SetTimeScale(c.timeScale);
    calls = 0;
    engine::FrameLoop::RunFrames(c.frames);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

TEST_F(FrameTick, AThrowingPerSecondCallbackIsLoggedAndCalledAgainNextSecond) {
  int calls = 0;
  host::CSGame::PerSecondCallBack = [&] {
    ++calls;
    throw std::runtime_error("hook failed");
  };
  AddMainComponent();
  engine::FrameLoop::RunFrames(101);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(CountLogged("PerSecondCallBack: hook failed"), 2);
}

}  // namespace
}  // namespace boottest
