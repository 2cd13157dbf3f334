/*
 * Checks the order of component callbacks with a table: each row holds an action that drives the
 * scene and the exact call list it must leave. One parameterized test runs the action and compares
 * Calls() as a whole, so an extra or repeated callback fails just like a missing one. Recorder
 * components write "tag.Callback" entries to that list, and the actions may clear it or add
 * markers.
 */
#include <functional>

#include "EngineTestSupport.h"

namespace enginetest {

std::vector<std::string>& Calls() {
  // Constructed on first use and shared by the test files that call it, so callbacks and scope
  // hooks end up in one ordered list.
  static std::vector<std::string> calls;
  return calls;
}

WRENHOLD_COMPONENT_NAMED(Recorder, Recorder);

namespace {
using engine::FrameLoop;
using engine::Object;
using engine::SceneObject;

struct LifecycleCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }
  std::function<void()> act;
  std::vector<std::string> expected;
};

class Lifecycle : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, CallbacksInEngineOrder) {
  GetParam().act();
  EXPECT_EQ(Calls(), GetParam().expected) << GetParam().name;
}

std::vector<LifecycleCase> Cases() {
  return {
      {"add to active object, one frame",
       [] {
         SceneObject::Create("a")->AddComponent<Recorder>("a");
         FrameLoop::RunFrame();
       },
       {"a.OnCreate", "a.OnEnable", "a.OnStart", "a.OnUpdate", "a.OnLateUpdate"}},
      {"add to inactive object: nothing until activated",
       [] {
         auto* o = SceneObject::Create("a");
         o->SetActive(false);
         o->AddComponent<Recorder>("a");
         FrameLoop::RunFrame();
         // Separates the two frames: an entry before the marker would mean that the inactive
         // object had already received a callback.
         Calls().push_back("--");
         o->SetActive(true);
         FrameLoop::RunFrame();
       },
       {"--", "a.OnCreate", "a.OnEnable", "a.OnStart", "a.OnUpdate", "a.OnLateUpdate"}},
      {"disabled component: created, not enabled, not started",
       [] {
         auto* r = SceneObject::Create("a")->AddComponent<Recorder>("a");
         Calls().clear();
         r->SetEnabled(false);
         FrameLoop::RunFrame();
         // Enabling calls OnEnable at once. OnStart is still owed, but no frame follows, so it is
         // not in the list.
         r->SetEnabled(true);
       },
       {"a.OnDisable", "a.OnEnable"}},
      {"deactivating a parent disables children, reactivating enables them again",
       [] {
         auto* p = SceneObject::Create("p");
         p->AddComponent<Recorder>("p");
         SceneObject::Create("c", p)->AddComponent<Recorder>("c");
         Calls().clear();
         // The child's own active flag is not touched; it follows its parent both ways, with the
         // parent's callback first.
         p->SetActive(false);
         p->SetActive(true);
       },
       {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
      {"destroy is deferred to the end of the frame",
       [] {
         auto* o = SceneObject::Create("a");
         o->AddComponent<Recorder>("a");
         FrameLoop::RunFrame();
         Calls().clear();
         Object::Destroy(o);
         Calls().push_back("after Destroy");
         // The pending object gets no OnUpdate in this frame, only its teardown. The next frame
         // shows that the teardown is not repeated.
         FrameLoop::RunFrame();
         FrameLoop::RunFrame();
       },
       {"after Destroy", "a.OnDisable", "a.OnDestroy"}},
      {"destroying an object destroys its subtree: all disables, then all destroys",
       [] {
         auto* p = SceneObject::Create("p");
         p->AddComponent<Recorder>("p");
         SceneObject::Create("c", p)->AddComponent<Recorder>("c");
         Calls().clear();
         Object::Destroy(p);
         FrameLoop::RunFrame();
       },
       {"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
      {"a component never created gets no OnDestroy",
       [] {
         auto* o = SceneObject::Create("a");
         o->SetActive(false);
         o->AddComponent<Recorder>("a");
         Object::Destroy(o);
         FrameLoop::RunFrame();
       },
       {}},
      {"component destroyed alone leaves its siblings",
       [] {
         auto* o = SceneObject::Create("a");
         auto* r1 = o->AddComponent<Recorder>("one");
         o->AddComponent<Recorder>("two");
         FrameLoop::RunFrame();
         Calls().clear();
         // The sibling's updates come before this teardown because destruction is the last phase
         // of the frame.
         Object::Destroy(r1);
         FrameLoop::RunFrame();
       },
       {"two.OnUpdate", "two.OnLateUpdate", "one.OnDisable", "one.OnDestroy"}},
      {"added during an update: started in the next frame",
       [] {
         struct Spawner : engine::Component {
           void OnUpdate() override {
             // Creation and enabling happen inside this call, while OnStart waits for the next
             // frame. Two frames therefore give a single late.OnUpdate; a start in the same frame
             // would give two.
             if (!done) sceneObject()->AddComponent<Recorder>("late");
             done = true;
           }
           bool done = false;
         };
         SceneObject::Create("s")->AddComponent<Spawner>();
         FrameLoop::RunFrame();
         FrameLoop::RunFrame();
       },
       {"late.OnCreate", "late.OnEnable", "late.OnStart", "late.OnUpdate", "late.OnLateUpdate"}},
  };
}

// GoogleTest allows only letters, digits and underscores in these names, so the index is used
// (case0 to case8) and the readable text is left to PrintTo.
INSTANTIATE_TEST_SUITE_P(Table, Lifecycle, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace enginetest
