/*
 * Checks how a template becomes a tree of scene objects, using marker components that count their
 * creations and keep the label the template gave them. The fixture packs three templates, builds
 * and boots the resource system, and then tests start operations and step frames until they
 * finish. An operation's switches are set between its start and the first frame, which works
 * because the instance is made later, in a frame or in InstantiateNow. The creation counter and
 * the operation pool are static, so the fixture resets the first before and destroys the second
 * after each test.
 */
#include <nlohmann/json.hpp>

#include "ResourceTestSupport.h"
#include "core/PoolUtil.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "resources/Asset.h"
#include "resources/InstantiateObject.h"

namespace resourcestest {

// A component that templates can name; counts its creations.
struct ResourcesTestMarker : engine::Component {
  // Shared by all markers in the process, so a test can count creations without holding the
  // components; SetUp sets it back to 0.
  static inline int created = 0;
  std::string label;
  // A template without a "label" field gives an empty label instead of an error.
  void ReadFields(const nlohmann::json& fields) override { label = fields.value("label", ""); }
  void OnCreate() override { ++created; }
};
WRENHOLD_COMPONENT(ResourcesTestMarker);

namespace {

using resources::InstantiateObject;
using resources::OperationStatus;

// Two of the three objects carry a marker, the root and "Bg", so a fully active instance counts 2
// creations. The labels differ, which shows whether the fields reached the right component.
// "Hidden" has no component and covers the inactive child.
const char* kPanel = R"({
  "name": "Panel",
  "components": [{"type": "ResourcesTestMarker", "fields": {"label": "root"}}],
  "children": [
    {"name": "Bg", "layer": 5, "position": [1, 2, 3],
     "components": [{"type": "ResourcesTestMarker", "fields": {"label": "bg"}}]},
    {"name": "Hidden", "active": false}
  ]
})";

class Instantiation : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    ResourcesTestMarker::created = 0;
    AddPackage("Prefabs/Panel", {{"Prefabs/Panel", kPanel, packages::AssetType::Template}},
               pack::Builtin::Pack);
    // Valid JSON but without the "name" a template needs, so the package loads and the template
    // itself is what fails.
    AddPackage("Prefabs/Broken", {{"Prefabs/Broken", "{\"no\": 1}", packages::AssetType::Template}},
               pack::Builtin::Pack);
    // Only on the server: loaded by a download.
    AddPackage("Prefabs/Remote", {{"Prefabs/Remote", kPanel, packages::AssetType::Template}});
    // Both packed templates go into the read-only folder as well as onto the server; the build has
    // to exist before Boot reads it.
    Build("1", true);
    Boot();
  }
  void TearDown() override {
    // The pool is static and would otherwise hand this test's operations to the next one. It goes
    // before the base class takes the world down.
    core::PoolUtil<InstantiateObject>::DestroyPool();
    ResourceTest::TearDown();
  }
  std::shared_ptr<InstantiateObject> Run(std::shared_ptr<InstantiateObject> op) {
    // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. After a
    // timeout the operation comes back unfinished, so callers still check its status or instance.
    EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
    return op;
  }
};

TEST_F(Instantiation, BuildsTheTemplateTreeAtTheSceneRoot) {
  int completed = 0, onCompleted = 0;
  auto op = InstantiateObject::InstantiateAsync("Prefabs/Panel", nullptr,
                                                [&](InstantiateObject*) { ++onCompleted; });
  // There are two ways to be told of completion: the callback passed at the start, which gets the
  // InstantiateObject, and this member, which gets the base Operation. On success both run once.
  op->completed = [&](resources::Operation*) { ++completed; };
  Run(op);
  ASSERT_EQ(op->status, OperationStatus::Success) << op->error;
  engine::SceneObject* root = op->instanceObject();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "Panel(Clone)");
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(root->GetComponent<ResourcesTestMarker>()->label, "root");
  engine::Transform* bg = root->transform().Find("Bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->sceneObject()->layer(), 5);
  EXPECT_EQ(bg->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(bg->sceneObject()->GetComponent<ResourcesTestMarker>()->label, "bg");
  engine::Transform* hidden = root->transform().Find("Hidden");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->sceneObject()->activeSelf());
  // Root and "Bg"; "Hidden" adds nothing because it has no marker.
  EXPECT_EQ(ResourcesTestMarker::created, 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(onCompleted, 1);
}

TEST_F(Instantiation, GoesUnderItsParent) {
  auto* parent = engine::SceneObject::Create("UI Root");
  auto op = Run(InstantiateObject::InstantiateAsync("Prefabs/Panel", &parent->transform()));
  ASSERT_TRUE(op->instanceObject());
  EXPECT_EQ(op->instanceObject()->parent(), parent);
}

TEST_F(Instantiation, ClearedIsActiveGivesAnInactiveInstance) {
  int onCompleted = 0;
  auto op = InstantiateObject::InstantiateAsync("Prefabs/Panel", nullptr,
                                                [&](InstantiateObject*) { ++onCompleted; });
  // Takes effect although the operation has already started, because no frame has run and the
  // instance does not exist yet.
  op->isActive = false;
  Run(op);
  ASSERT_TRUE(op->instanceObject());
  EXPECT_FALSE(op->instanceObject()->activeSelf());
  EXPECT_EQ(ResourcesTestMarker::created, 0) << "nothing runs in an inactive instance";
  EXPECT_EQ(onCompleted, 1);
  // Activating the instance runs the creations that were held back: the count goes from 0 to 2.
  op->instanceObject()->SetActive(true);
  EXPECT_EQ(ResourcesTestMarker::created, 2);
}

// A template on the device is made in the call, as isActive says; one that must be downloaded
// is left to the ticker. Completion callbacks run in the ticker either way.
TEST_F(Instantiation, InstantiateNowMakesATemplateOnTheDeviceInTheCall) {
  for (bool onDevice : {true, false}) {
    int onCompleted = 0;
    auto op =
        InstantiateObject::InstantiateAsync(onDevice ? "Prefabs/Panel" : "Prefabs/Remote", nullptr,
                                            [&](InstantiateObject*) { ++onCompleted; });
    op->isActive = false;
    op->InstantiateNow();
    // InstantiateNow finishes a local template before it returns, but leaves a remote one pending,
    // which Run then waits for.
    EXPECT_EQ(op->isDone(), onDevice) << "on the device: " << onDevice;
    if (!onDevice) Run(op);
    ASSERT_TRUE(op->instanceObject()) << "on the device: " << onDevice << ": " << op->error;
    EXPECT_FALSE(op->instanceObject()->activeSelf()) << "on the device: " << onDevice;
    if (onDevice) {
      EXPECT_EQ(onCompleted, 0) << "the callback waits for the ticker";
    }
    // For the local template this is the frame that delivers the callback; for the remote one it
    // shows that the callback is not repeated.
    RunFrames(1);
    EXPECT_EQ(onCompleted, 1) << "on the device: " << onDevice;
  }
}

TEST_F(Instantiation, APooledOperationStartsAsNew) {
  core::PoolUtil<InstantiateObject>::CreatePool(1);
  int firstCallbacks = 0;
  auto first = InstantiateObject::InstantiateAsync("Prefabs/Panel", nullptr,
                                                   [&](InstantiateObject*) { ++firstCallbacks; });
  // Kept as a plain pointer just to compare addresses later; a second shared pointer would keep
  // the operation out of the pool.
  InstantiateObject* reused = first.get();
  first->isActive = false;
  Run(first);
  engine::Object::Destroy(first->instanceObject());
  RunFrames(2);  // the ticker lets go of it once its instance is gone
  // The test's own reference has to go too: the operation returns to the pool when its last holder
  // lets go.
  first.reset();
  ASSERT_EQ(core::PoolUtil<InstantiateObject>::Count(), 1u) << "back in its pool";

  auto second = InstantiateObject::InstantiateAsync("Prefabs/Panel");
  EXPECT_EQ(second.get(), reused);
  EXPECT_TRUE(second->isActive) << "not the previous caller's switch";
  EXPECT_EQ(second->instanceObject(), nullptr) << "not the previous caller's instance";
  Run(second);
  ASSERT_TRUE(second->instanceObject());
  EXPECT_TRUE(second->instanceObject()->activeSelf());
  EXPECT_EQ(firstCallbacks, 1);
}

TEST_F(Instantiation, TemplatesThatCannotLoadFailWithoutAnInstance) {
  const struct {
    const char* path;
    // The first case fails at the catalogue lookup, the second after loading, when the content is
    // read. In both, the start callback stays silent while `completed` still reports the end once.
    const char* error;
  } cases[] = {
      {"Prefabs/Missing", "asset not in the catalogue: Prefabs/Missing"},
      {"Prefabs/Broken", "has no \"name\" text"},
  };
  for (const auto& c : cases) {
    int onCompleted = 0, completed = 0;
    auto op = InstantiateObject::InstantiateAsync(c.path, nullptr,
                                                  [&](InstantiateObject*) { ++onCompleted; });
    op->completed = [&](resources::Operation*) { ++completed; };
    Run(op);
    RunFrames(1);
    EXPECT_EQ(op->status, OperationStatus::Failed) << c.path;
    EXPECT_NE(op->error.find(c.error), std::string::npos) << c.path << ": " << op->error;
    EXPECT_EQ(op->instanceObject(), nullptr) << c.path;
    EXPECT_EQ(onCompleted, 0) << c.path;
    EXPECT_EQ(completed, 1) << c.path;
  }
}

TEST_F(Instantiation, TheTemplateStaysLoadedWhileAnInstanceLives) {
  auto op = Run(InstantiateObject::InstantiateAsync("Prefabs/Panel"));
  auto asset = resources::Asset::Find("Prefabs/Panel");
  ASSERT_TRUE(asset);
  // 40 s are 2000 frames of 20 ms. The later wait after the instance is destroyed is shorter, 31 s
  // or 1550 frames, so it is the living instance that keeps the template loaded here and not a
  // lack of time.
  RunFrames(FramesFor(40));
  EXPECT_EQ(asset->status, resources::LoadableStatus::Success);
  engine::Object::Destroy(op->instanceObject());
  RunFrames(FramesFor(31));
  EXPECT_EQ(asset->status, resources::LoadableStatus::UnLoaded);
  EXPECT_TRUE(InstantiateObject::AllObjects().empty());
}

}  // namespace
}  // namespace resourcestest
