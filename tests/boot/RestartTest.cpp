/*
 * Restarts a running game and checks what is destroyed, in which frame, and what survives into the
 * second boot. SetUp brings the player to the start module's InIt, so the test body begins with a
 * complete game. Object ids are noted before the restart and compared afterwards, because rebuilt
 * objects carry the same names as the old ones.
 */
#include <string>

#include "BootFixture.h"
#include "core/PoolUtil.h"
#include "core/Singleton.h"
#include "core/UtilityObj.h"
#include "host/CSRestartGameManager.h"
#include "host/CoroutineManager.h"
#include "host/FirstScene.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "resources/Bundle.h"
#include "ui/UILayerMgr.h"

namespace boottest {
namespace {
using engine::SceneObject;

// Gives 0 when there is no such root, so a comparison with 0 means "gone" and a changed id means
// "built anew".
int IdOf(const char* root) {
  SceneObject* found = core::UtilityObj::FindRoot(root);
  return found ? found->GetInstanceID() : 0;
}

// Never ends by itself: it counts once when started and once for each later resumption, until its
// host is destroyed. The counter must outlive the routine.
engine::Routine Ticking(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame();
  }
}

class Restart : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    AddModule("ScriptableObject/StartData", BOOT_MODULE_GOOD);
    BuildBuiltin();
    LoadFirstScene();
    ASSERT_TRUE(RunUntil([&] { return Logged(InItLine("good", "HotStart")); }));
  }
};

TEST_F(Restart, ReloadsTheFirstSceneAndRunsTheStartUpAgainWithTheSdkReceiverKept) {
  struct Case {
    const char* name;
    bool onGameState;  // added where the loaded code may put it, or on an object of its own
  };
  for (const Case& c : {Case{"on GameState", true}, Case{"on its own object", false}}) {
    TearDown();
    SetUp();
    int ticks = 0;
    host::CoroutineManager::StartRoutine(Ticking(&ticks));
    // Creates the instance, so that its removal by the restart can be seen.
    core::Singleton<ui::UILayerMgr>::Instance();
    const int receiver = IdOf("PlatformSDKCallback");
    const int gameState = IdOf(host::kGameStateName);
    const int managers = IdOf("GameManager");
    const std::size_t pooled = core::PoolUtil<resources::LocalBundle>::Count();
    // Without this, a receiver missing both before and after would pass as a surviving one.
    ASSERT_NE(receiver, 0);

    // The component can sit on an object that the restart itself destroys, or Restart can make an
    // object for it. Both ways must give the same sequence.
    if (c.onGameState)
      core::UtilityObj::FindRoot(host::kGameStateName)->AddComponent<host::CSRestartGameManager>();
    else
      host::CSRestartGameManager::Restart();
    // The teardown takes two frames: managers, UI and routine host go in the first, GameState and
    // the singletons by the second.
    engine::FrameLoop::RunFrame();
    EXPECT_EQ(IdOf("GameManager"), 0) << c.name << ": destroyed one frame later";
    EXPECT_EQ(IdOf("UI Root"), 0) << c.name;
    EXPECT_EQ(IdOf("CoroutineManager"), 0) << c.name;
    EXPECT_EQ(IdOf(host::kGameStateName), gameState) << c.name << ": a frame later";
    // Taken once the routine host is gone, so any later increase would mean a routine outlived it.
    const int ticksWhenDestroyed = ticks;
    engine::FrameLoop::RunFrame();
    EXPECT_EQ(IdOf(host::kGameStateName), 0) << c.name;
    EXPECT_FALSE(core::Singleton<ui::UILayerMgr>::HasInstance()) << c.name;

    // The log still holds the InIt line from SetUp, so the second boot is complete when the count
    // reaches 2.
    ASSERT_TRUE(RunUntil([&] { return CountLogged(InItLine("good", "HotStart")) == 2; })) << c.name;
    EXPECT_EQ(ticks, ticksWhenDestroyed) << c.name << ": routines die with their host";
    EXPECT_EQ(engine::SceneManager::activeSceneName(), host::kFirstSceneName);
    EXPECT_EQ(IdOf("PlatformSDKCallback"), receiver) << c.name << ": the receiver survives";
    // The reloaded scene must not add a second receiver beside the kept one.
    EXPECT_EQ(core::UtilityObj::FindRoots("PlatformSDKCallback").size(), 1u) << c.name;
    EXPECT_NE(IdOf(host::kGameStateName), 0) << c.name;
    EXPECT_NE(IdOf(host::kGameStateName), gameState) << c.name;
    EXPECT_NE(IdOf("GameManager"), managers) << c.name;
    EXPECT_NE(SceneObject::Find("UI Root/Camera"), nullptr) << c.name;
    // Filling the pools again in the second boot would raise this count.
    EXPECT_EQ(core::PoolUtil<resources::LocalBundle>::Count(), pooled)
        << c.name << ": the pools are filled once per process";
    EXPECT_EQ(core::UtilityObj::FindRoot(host::CSRestartGameManager::kObjectName), nullptr)
        << c.name << ": the restart goes when done";
  }
}

}  // namespace
}  // namespace boottest
