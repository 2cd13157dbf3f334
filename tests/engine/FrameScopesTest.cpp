/*
 * Runs single frames with begin and end hooks installed on FrameLoop and compares the resulting
 * trace with a fixed list. The hooks write into the same Calls() list that Recorder components
 * use, so one vector shows both the phase boundaries and the callbacks between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"

namespace {
using engine::FrameLoop;
using enginetest::Calls;
using enginetest::Recorder;

void BeginScope(const char* name) {
  Calls().push_back(std::string("begin ") + name);
}
void EndScope() {
  Calls().push_back("end");
}

class FrameScopes : public enginetest::EngineTest {
 protected:
  // The hooks are static state of FrameLoop and would otherwise stay installed for tests that run
  // later in this process.
  void TearDown() override { FrameLoop::SetScopeHooks(nullptr, nullptr); }
};

// A profiler sees each phase of the frame as one closed scope, with the components' calls inside
// the phase that makes them.
TEST_F(FrameScopes, EveryPhaseIsOneScopeInFrameOrder) {
  engine::SceneObject::Create("o")->AddComponent<Recorder>("r");
  FrameLoop::RunFrame();  // creation and enabling happen outside any frame phase
  FrameLoop::SetScopeHooks(&BeginScope, &EndScope);
  // Drops the OnCreate, OnEnable and OnStart entries of the warm-up, so the list starts with the
  // measured frame.
  Calls().clear();
  FrameLoop::RunFrame();
  const std::vector<std::string> expected = {"begin Frame.Start",
                                             "end",
                                             "begin Frame.Update",
                                             "r.OnUpdate",
                                             "end",
                                             "begin Frame.Invokes",
                                             "end",
                                             "begin Frame.Routines",
                                             "end",
                                             "begin Frame.LateUpdate",
                                             "r.OnLateUpdate",
                                             "end",
                                             "begin Frame.Render",
                                             "end",
                                             "begin Frame.Gui",
                                             "end",
                                             "begin Frame.Destroy",
                                             "end"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(FrameScopes, NoHooksNoScopes) {
  FrameLoop::SetScopeHooks(&BeginScope, &EndScope);
  // The two hooks are replaced as a pair. If the end hook stayed in use alone, the frame's eight
  // phases would leave eight "end" entries here.
  FrameLoop::SetScopeHooks(nullptr, &EndScope);  // an end without a begin is dropped too
  FrameLoop::RunFrame();
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
