/*
 * Exercises the scene tree: lifetime of references, look-up by path, transforms under a parent,
 * component search, scene loading, cloning and layer masks. Each test builds a small tree with
 * SceneObject::Create and checks the result directly or through the Calls() list of Recorder
 * components. Destruction, and a scene load requested during a frame, take effect at the end of
 * that frame, so those tests hold an ObjectRef across RunFrame: it turns empty, where a raw
 * pointer would dangle.
 */
#include <glm/gtc/quaternion.hpp>

#include "EngineTestSupport.h"
#include "platform/engine/SceneManager.h"

namespace enginetest {
namespace {
using engine::FrameLoop;
using engine::Object;
using engine::ObjectRef;
using engine::SceneManager;
using engine::SceneObject;

class SceneTree : public EngineTest {};

TEST_F(SceneTree, DestroyedReadsAsEmptyAfterTheFrameEnds) {
  auto* o = SceneObject::Create("a");
  auto* r = o->AddComponent<Recorder>();
  ObjectRef<SceneObject> ro(o);
  // The component is tracked separately from its object, to show that destroying the object
  // empties references to its components too.
  ObjectRef<Recorder> rr(r);
  Object::Destroy(o);
  EXPECT_TRUE(ro) << "still there until the end of the frame";
  EXPECT_TRUE(ro->IsDestroying());
  FrameLoop::RunFrame();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rr);
  EXPECT_EQ(ro.get(), nullptr);
}

TEST_F(SceneTree, FindByPath) {
  auto* root = SceneObject::Create("UI Root");
  auto* cam = SceneObject::Create("Camera", root);
  auto* panel = SceneObject::Create("Panel", root);
  auto* label = SceneObject::Create("Label", panel);
  struct Case {
    const char* path;
    SceneObject* expected;
  } cases[] = {
      {"Camera", cam},
      {"Panel/Label", label},
      {"Panel/Missing", nullptr},
      {"Missing/Label", nullptr},
      {"", root},
      {"Panel//Label", label},
  };
  for (auto& c : cases) {
    // Find returns a transform or null, so the result is tested before it is turned into an object
    // for the comparison. A doubled slash in a path counts as one.
    auto* t = root->transform().Find(c.path);
    EXPECT_EQ(t ? t->sceneObject() : nullptr, c.expected) << "Find(\"" << c.path << "\")";
  }
  EXPECT_EQ(SceneObject::Find("UI Root/Panel/Label"), label);
  EXPECT_EQ(SceneObject::Find("/UI Root/Camera"), cam);
  EXPECT_EQ(SceneObject::Find("Label"), label) << "a plain name matches at any depth";
  // From here the two look-ups differ: the static Find skips an object below an inactive parent,
  // although the label itself was not deactivated, while Find on a transform still reaches it.
  panel->SetActive(false);
  EXPECT_EQ(SceneObject::Find("UI Root/Panel/Label"), nullptr) << "inactive objects are not found";
  EXPECT_NE(root->transform().Find("Panel/Label"), nullptr)
      << "relative look-up sees inactive ones";
}

TEST_F(SceneTree, SetParentKeepsWorldPlacementOrLocal) {
  auto* a = SceneObject::Create("a");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  auto* b = SceneObject::Create("b");
  b->transform().SetLocalPosition({4, 2, 0});

  // With true the world placement is kept and the local values are recomputed: position (4 - 10) /
  // 2 = -3 and scale 1 / 2 = 0.5.
  b->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(b->transform().position().x, 4, 1e-5);
  EXPECT_NEAR(b->transform().localPosition().x, -3, 1e-5);
  EXPECT_NEAR(b->transform().localScale().x, 0.5, 1e-5);

  auto* c = SceneObject::Create("c");
  c->transform().SetLocalPosition({1, 0, 0});
  // With false the local values are kept, so the object moves in the world: 10 + 2 * 1 = 12.
  c->transform().SetParent(&a->transform(), false);
  EXPECT_NEAR(c->transform().position().x, 12, 1e-5);
  EXPECT_EQ(a->transform().childCount(), 2);
  // Children are indexed in the order they were attached, so c follows b.
  EXPECT_EQ(a->transform().GetChild(1), &c->transform());

  // c is already a child of a, so this would close a loop. The call leaves a as a root.
  a->transform().SetParent(&c->transform());
  EXPECT_EQ(a->transform().parent(), nullptr) << "a cycle is refused";
}

TEST_F(SceneTree, RotationComposes) {
  auto* a = SceneObject::Create("a");
  a->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  auto* b = SceneObject::Create("b", a);
  b->transform().SetLocalPosition({0, 0, 1});
  // A quarter turn about y carries the child's +z offset onto +x, so (0, 0, 1) becomes (1, 0, 0)
  // within float rounding.
  glm::vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
}

TEST_F(SceneTree, GetComponentsInChildrenSelfFirstThenDepthFirst) {
  auto* root = SceneObject::Create("root");
  root->AddComponent<Recorder>("root");
  auto* a = SceneObject::Create("a", root);
  a->AddComponent<Recorder>("a");
  SceneObject::Create("a1", a)->AddComponent<Recorder>("a1");
  auto* b = SceneObject::Create("b", root);
  b->AddComponent<Recorder>("b");
  // Deactivated after its component was added, so b is left out by false and included by true in
  // the searches below.
  b->SetActive(false);
  auto tags = [](const std::vector<Recorder*>& v) {
    std::vector<std::string> t;
    for (auto* r : v) t.push_back(r->tag);
    return t;
  };
  EXPECT_EQ(tags(root->GetComponentsInChildren<Recorder>(false)),
            (std::vector<std::string>{"root", "a", "a1"}));
  EXPECT_EQ(tags(root->GetComponentsInChildren<Recorder>(true)),
            (std::vector<std::string>{"root", "a", "a1", "b"}));
}

TEST_F(SceneTree, SceneLoadKeepsOnlyKeptRoots) {
  int built = 0;
  std::vector<std::string> events;
  SceneManager::RegisterScene("First", [&] {
    ++built;
    SceneObject::Create("scene-object");
  });
  SceneManager::sceneLoaded().Add([&](const std::string& n) { events.push_back("loaded " + n); });
  SceneManager::sceneUnloaded().Add(
      [&](const std::string& n) { events.push_back("unloaded " + n); });
  // Outside a frame the load happens at once: the scene's object can be found a few lines below.
  SceneManager::LoadScene("First");
  auto* kept = SceneObject::Create("kept");
  auto* keptChild = SceneObject::Create("child", kept);
  keptChild->KeepAcrossLoads();  // applies to its root
  // Holds the first scene's object by reference, since the reload creates another object with the
  // same name and a look-up by name could not tell them apart.
  ObjectRef<SceneObject> first(SceneObject::Find("scene-object"));

  // Asked for during a frame: happens at that frame's end.
  struct Loader : engine::Component {
    void OnUpdate() override {
      if (!asked) engine::SceneManager::LoadScene("First");
      // Keeps this to one request, so the counts below stay exact.
      asked = true;
    }
    bool asked = false;
  };
  SceneObject::Create("loader")->AddComponent<Loader>();
  FrameLoop::RunFrame();

  EXPECT_EQ(built, 2);
  EXPECT_FALSE(first) << "the old scene's object is gone";
  EXPECT_NE(SceneObject::Find("scene-object"), nullptr) << "the new scene's object exists";
  EXPECT_EQ(SceneObject::Find("kept/child"), keptChild);
  EXPECT_EQ(SceneObject::Find("loader"), nullptr);
  // The call was made on the child, yet the list holds its root alone, and the child survives as
  // part of that tree.
  ASSERT_EQ(SceneManager::KeptRoots().size(), 1u);
  EXPECT_EQ(SceneManager::KeptRoots()[0], kept);
  // The first load has no earlier scene to unload. The second reports the unload before the new
  // scene is announced.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded First", "unloaded First", "loaded First"}));
  EXPECT_FALSE(SceneManager::isLoading());
}

struct Holder : engine::Component {
  ObjectRef<SceneObject> target;
  int value = 0;
  // A cloned component starts with the original's reference. The map redirects a target inside the
  // copied tree to its counterpart, so without this override the clone would still point at the
  // original's child.
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(target); }
};
WRENHOLD_COMPONENT_NAMED(Holder, EngineTestHolder);

TEST_F(SceneTree, InstantiateClonesTreeRemapsReferencesAndRunsCallbacks) {
  auto* original = SceneObject::Create("Tip");
  auto* bg = SceneObject::Create("bg", original);
  auto* h = original->AddComponent<Holder>();
  h->target = bg;
  h->value = 7;
  original->AddComponent<Recorder>("orig");
  auto* parent = SceneObject::Create("parent");
  // Removes the original's own callbacks. The clone's Recorder copies the tag "orig", so its
  // entries would otherwise look the same as those.
  Calls().clear();

  SceneObject* clone = engine::Instantiate(original, parent);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), "Tip(Clone)");
  EXPECT_EQ(clone->parent(), parent);
  auto* ch = clone->GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->value, 7);
  ASSERT_TRUE(ch->target);
  EXPECT_EQ(ch->target.get(), clone->transform().Find("bg")->sceneObject())
      << "reference into the tree points at the clone's child";
  // Both callbacks have run by the time Instantiate returns, with no frame in between.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"orig.OnCreate", "orig.OnEnable"}));
  EXPECT_NE(clone->GetInstanceID(), original->GetInstanceID());

  original->SetActive(false);
  // Deactivating the original has just recorded an OnDisable, so the list is cleared after it and
  // before the copy is made.
  Calls().clear();
  SceneObject* inactive = engine::Instantiate(original);
  EXPECT_FALSE(inactive->activeSelf());
  EXPECT_TRUE(Calls().empty()) << "an inactive copy gets no callbacks yet";
}

TEST_F(SceneTree, LayerNamesAndMasks) {
  EXPECT_EQ(engine::LayerNames::NameToLayer("UI"), 5);
  EXPECT_EQ(engine::LayerNames::NameToLayer("NoSuchLayer"), -1);
  // An unknown name adds no bit; its index of -1 must not be used as a shift. The result is 1 | 32
  // = 33.
  EXPECT_EQ(engine::LayerNames::GetMask({"Default", "UI", "NoSuchLayer"}), (1u << 0) | (1u << 5));
}

}  // namespace
}  // namespace enginetest
