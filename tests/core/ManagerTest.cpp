/*
 * Exercises the manager base class through a sample manager whose hooks write their names into a
 * shared list, which the tests read to check which hooks ran and in what order. The tests follow
 * the single instance from creation through destruction, re-creation and a scene load. The last
 * one is separate: it switches two log gates on and off and compares the messages that got
 * through.
 */
#include <string>

#include "core/CSGameMgrBase.h"
#include "core/Debug.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace worldtest {
namespace {
using engine::SceneObject;

// Shared by the whole test program, so entries from one test would show up in the next if the
// fixture did not clear it.
std::vector<std::string>& Hooks() {
  static std::vector<std::string> hooks;
  return hooks;
}

class SampleMgr : public core::CSGameMgrBase<SampleMgr> {
 protected:
  void OnMgrCreate() override { Hooks().push_back("create"); }
  void OnMgrStart() override { Hooks().push_back("start"); }
  void OnMgrDestroy() override { Hooks().push_back("destroy"); }
};

class Manager : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Hooks().clear();
  }
};

TEST_F(Manager, CreatedOnAChildOfGameManagerNamedAfterTheType) {
  EXPECT_EQ(SampleMgr::Instance(), nullptr);
  SampleMgr* mgr = SampleMgr::Create();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(SampleMgr::Instance(), mgr);
  EXPECT_EQ(mgr->sceneObject()->name(), "SampleMgr");
  SceneObject* root = mgr->sceneObject()->parent();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "GameManager");
  EXPECT_TRUE(root->keptAcrossLoads());
  EXPECT_EQ(SampleMgr::Create(), mgr);  // one instance
  engine::FrameLoop::RunFrame();
  // Create was called twice above, yet "create" may appear once: the second call must hand back
  // the instance without running the hook again.
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"create", "start"}));
}

TEST_F(Manager, DestructionClearsTheInstanceAndARestartMakesANewOne) {
  SampleMgr* first = SampleMgr::Create();
  engine::FrameLoop::RunFrame();
  // Destroys the parent, not the manager, so the manager has to be taken down as its child and
  // clear the instance on the way.
  engine::Object::Destroy(core::GameManagerObject());
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(SampleMgr::Instance(), nullptr);
  EXPECT_EQ(Hooks().back(), "destroy");

  SampleMgr* second = SampleMgr::Create();
  ASSERT_NE(second, nullptr);
  // The new pointer is not compared with first, which dangles by now: the allocator may reuse the
  // address, so equal pointers would prove nothing.
  EXPECT_EQ(SampleMgr::Instance(), second);
  EXPECT_EQ(second->sceneObject()->parent()->name(), "GameManager");
  (void)first;
}

TEST_F(Manager, SurvivesASceneLoadUnderTheKeptRoot) {
  engine::SceneManager::RegisterScene("Empty", [] { SceneObject::Create("scenery"); });
  SampleMgr* mgr = SampleMgr::Create();
  engine::SceneManager::LoadScene("Empty");
  engine::FrameLoop::RunFrames(2);
  EXPECT_EQ(SampleMgr::Instance(), mgr);
  EXPECT_EQ(core::GameManagerObject(), mgr->sceneObject()->parent());
}

TEST_F(Manager, LogGatesForwardOnlyWhileTheirSwitchIsOn) {
  // The switches are static and outlive a test, so both are set to a known state here and turned
  // off again at the end.
  core::Debug::SetEnabled(false);
  core::VZDebug::SetEnabled(false);
  core::Debug::Log("hidden");
  core::VZDebug::LogWarning("hidden too");
  core::Debug::SetEnabled(true);
  core::Debug::Log("main gate");
  core::Debug::LogError("main gate error");
  // The main gate is on at this point and the message must still be held back: neither switch
  // opens the other gate.
  core::VZDebug::Log("still hidden");
  core::VZDebug::SetEnabled(true);
  core::VZDebug::Log("second gate");
  core::Debug::SetEnabled(false);
  core::VZDebug::SetEnabled(false);
  EXPECT_EQ(logs, (std::vector<std::string>{"main gate", "main gate error", "second gate"}));
}

}  // namespace
}  // namespace worldtest
