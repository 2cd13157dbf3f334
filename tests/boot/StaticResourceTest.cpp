/*
 * Checks how CSGameManager loads shared resources, keeps them under a key and counts references to
 * them, and how the tips pool and the boot panel use what was loaded. Most tests fill the built-in
 * folder, call StartManager and then start LoadResAsync on the routine host, running frames until
 * a flag is set. They skip the first scene, so the manager is tested without the rest of the boot.
 * The font package is built once for the suite and copied for each test that needs it.
 */
#include <memory>
#include <string>

#include "BootFixture.h"
#include "core/Debug.h"
#include "host/AssetUtil.h"
#include "host/CSGameManager.h"
#include "host/CoroutineManager.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "resources/Asset.h"
#include "resources/BuiltinResources.h"
#include "resources/ToolkitAssets.h"
#include "resources/Updater.h"
#include "resources/Versions.h"
#include "ui/UILayerMgr.h"
#include "ui/UITips.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIRoot.h"
#include "world/CSMisc.h"

namespace boottest {
namespace {
using host::CSGameManager;
using host::StaticResKey;

const std::string kFont = "Font/simhei";

// The routine is taken by value, so the coroutine frame keeps it alive across frames. Of the flag
// only the pointer is kept: the caller's bool has to outlive the routine.
engine::Routine Tracked(engine::Routine routine, bool* done) {
  co_await routine;
  *done = true;
}

// The font package of the start-up over the CJK face the player depends on, packed once (it is
// large) and copied into each test's built-in folder.
class StaticResources : public BootTest {
 protected:
  static void SetUpTestSuite() {
    // Suite-level set-up is static and runs before a test object exists, so it cannot use the
    // fixture's own temporary folder and makes one for the suite.
    fontBuild = new testing_support::TempDir();
    pack::SourceSet set;
    set.folder = *fontBuild / "src";
    fs::create_directories(set.folder / "Font");
    fs::copy_file(widgets::kit::DynamicFont::kDefaultFontFile, set.folder / "Font" / "simhei.ttc");
    pack::PackageSource package;
    package.name = packages::PackageNameForPath(kFont);
    package.builtin = pack::Builtin::Pack;
    package.assets.push_back({kFont, packages::AssetType::Font, "Font/simhei.ttc", false});
    set.packages.push_back(package);
    pack::BuildOptions options;
    options.version = "1";
    options.serverDir = *fontBuild / "www";
    options.builtinDir = *fontBuild / "readonly";
    pack::BuildResult result = pack::Build(set, options);
    ASSERT_TRUE(result.ok()) << result.error;
  }
  static void TearDownTestSuite() {
    delete fontBuild;
    fontBuild = nullptr;
  }
  // Shared by the whole suite. Tests only copy from it, so what one test does to its built-in
  // folder does not reach another.
  static inline testing_support::TempDir* fontBuild = nullptr;

  void SetUp() override {
    BootTest::SetUp();
    // Set by hand, because most tests here create the manager directly and do not pass through the
    // boot code that sets it from the player settings. Several of them check log lines.
    core::Debug::SetEnabled(true);
    resources::InstallToolkitAssets();
  }
  void UseFontBuild() {
    // The target folder may already exist from SetUp, so the copy merges into it. It has to be
    // done before StartManager, which reads the folder.
    fs::copy(*fontBuild / "readonly", readOnly,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // Boots the resource system over the built-in folder and makes the manager on a GameState.
  void StartManager() {
    // Both operations run side by side and advance with the frames. The wait covers the two of
    // them, so a load started after this helper does not race the catalogue or the package table.
    auto local = resources::Versions::InitializeAsync();
    auto table = resources::Versions::LoadPackTableAsync();
    manager = engine::SceneObject::Create("GameState")->AddComponent<CSGameManager>();
    ASSERT_TRUE(RunUntil([&] { return local->isDone() && table->isDone(); }));
    ASSERT_EQ(local->status, resources::OperationStatus::Success) << local->error;
  }
  // Starts a LoadResAsync on the routine host; `done` is set when it ends.
  void Start(bool* done) {
    // The routine runs up to its first wait inside this call, before a frame passes. The tests for
    // a key already present and for two loads at once rely on that.
    host::CoroutineManager::StartRoutine(
        Tracked(manager->LoadResAsync(kFont, StaticResKey::FONT_SIMHEI), done));
  }
  void Load() {
    bool done = false;
    Start(&done);
    ASSERT_TRUE(RunUntil([&] { return done; }));
  }
  // Not owned here; the component belongs to its scene object. StartManager sets it, so that call
  // comes before Start or Load, and again after each new SetUp.
  CSGameManager* manager = nullptr;
};

TEST_F(StaticResources, AFontIsLoadedKeptUnderItsKeyAndItsCommonGlyphsArePlaced) {
  // Registered before the load because the glyphs are placed as part of it. The text has four
  // different characters, hence the glyph count of 4 below.
  resources::BuiltinResources::Register("Font/PreChinese", "资源更新");
  UseFontBuild();
  StartManager();
  EXPECT_EQ(manager->GetStaticObj(StaticResKey::FONT_SIMHEI), nullptr);
  Load();
  auto* font =
      dynamic_cast<resources::FontAsset*>(manager->GetStaticObj(StaticResKey::FONT_SIMHEI));
  // The cast gives null both for a missing entry and for an asset of another type, so this one
  // check covers both.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->font()->glyphCount(), 4) << "the four characters at size 16";
  EXPECT_EQ(widgets::kit::DynamicFont::Find(kFont), font->font()) << "labels print with it";
  EXPECT_EQ(manager->GetStaticObj(StaticResKey::UI_TIPS), nullptr);
  // The font stays loaded: its reference is never given back.
  engine::FrameLoop::RunFrames(5);
  EXPECT_EQ(resources::Asset::Find(kFont)->Count, 1);
}

TEST_F(StaticResources, AKeyAlreadyPresentLoadsNothing) {
  UseFontBuild();
  StartManager();
  // The entry holds an empty value on purpose: the presence of the key alone must stop the load,
  // whatever is stored under it.
  manager->staticDic[StaticResKey::FONT_SIMHEI] = {};
  bool done = false;
  Start(&done);
  EXPECT_TRUE(done) << "ended in its first step";
  EXPECT_EQ(resources::Asset::Find(kFont), nullptr);
}

TEST_F(StaticResources, TwoLoadsOfOneKeyInAFrameBothLoadAndTheFirstEntryStays) {
  UseFontBuild();
  StartManager();
  bool first = false, second = false;
  Start(&first);
  Start(&second);
  // Both routines passed the key check before either had stored an entry, so each holds a
  // reference to the same asset. The one that finishes second finds the key taken and gives its
  // reference back, which brings the count from 2 to 1.
  EXPECT_EQ(resources::Asset::Find(kFont)->Count, 2);
  ASSERT_TRUE(RunUntil([&] { return first && second; }));
  EXPECT_EQ(manager->staticDic.size(), 1u);
  EXPECT_NE(manager->GetStaticObj(StaticResKey::FONT_SIMHEI), nullptr);
  EXPECT_EQ(resources::Asset::Find(kFont)->Count, 1) << "the entry's reference only";
}

TEST_F(StaticResources, AFailedLoadLeavesTheKeyFreeWithALogLine) {
  struct Case {
    const char* name;
    std::function<void()> declare;
    const char* logged;
  };
  // The rows fail at successive stages: finding the asset in the catalogue, reading its bytes as a
  // font, and matching its type. The lambdas capture the fixture, which stays the same object
  // through TearDown and SetUp.
  const Case cases[] = {
      {"no package", [this] { AddAsset("Other", packages::AssetType::Text, "x"); },
       "asset not in the catalogue: Font/simhei"},
      {"not a font file", [this] { AddAsset(kFont, packages::AssetType::Font, "not a font"); },
       "not a font file FreeType can read"},
      {"not a font asset", [this] { AddAsset(kFont, packages::AssetType::Text, "x"); },
       "is a text, not a font"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    // Runs after SetUp, so that the package is declared to the new player and not to the one just
    // torn down.
    c.declare();
    BuildBuiltin();
    StartManager();
    Load();
    // Tests for the key itself, since an entry of any value would block later loads and the retry
    // below would do nothing.
    EXPECT_FALSE(manager->staticDic.contains(StaticResKey::FONT_SIMHEI)) << c.name;
    EXPECT_TRUE(Logged("static resource Font/simhei (key 50) did not load")) << c.name;
    EXPECT_TRUE(Logged(c.logged)) << c.name;
    Load();
    EXPECT_EQ(CountLogged("static resource Font/simhei (key 50) did not load"), 2)
        << c.name << ": the next request tries again";
  }
}

TEST_F(StaticResources, WithoutTheBuiltInCommonTextTheFontIsKeptAndTheErrorLogged) {
  // Unregistered first, so that the result does not depend on a text registered by an earlier
  // test.
  resources::BuiltinResources::Unregister("Font/PreChinese");
  UseFontBuild();
  StartManager();
  Load();
  EXPECT_NE(manager->GetStaticObj(StaticResKey::FONT_SIMHEI), nullptr);
  EXPECT_TRUE(Logged("FixBrokenWord: built-in resource \"Font/PreChinese\" is missing"));
  // A null font must be tolerated as well, here while the common text is also missing.
  EXPECT_NO_THROW(world::CSMisc::FixBrokenWord(nullptr, 16));
}

TEST_F(StaticResources, TheBootPreloadsTheTipTemplateThatTheTipsPoolClones) {
  AddAsset("Prefabs/UITipsView", packages::AssetType::Template, R"({
    "name": "UITipsView", "layer": 5, "components": [{ "type": "UIPanel" }],
    "children": [{ "name": "textGroup", "children": [
      { "name": "bg", "components": [{ "type": "UISprite" }] },
      { "name": "text", "components": [{ "type": "UILabel" }] } ] }] })");
  AddModule("ScriptableObject/StartData", BOOT_MODULE_GOOD);
  BuildBuiltin();
  LoadFirstScene();
  // The manager is created by the boot some frames in, so its instance is tested before it is
  // asked for the template.
  ASSERT_TRUE(RunUntil([&] {
    return CSGameManager::Instance() &&
           CSGameManager::Instance()->GetStaticObj(StaticResKey::UI_TIPS);
  }));
  // The layers have to exist before a tip is shown, since the tip is placed under the TopWindow
  // layer.
  core::Singleton<ui::UILayerMgr>::Instance().LayerInit();
  ui::UITips::ShowDownTips("资源更新");
  engine::SceneObject* layer =
      core::Singleton<ui::UILayerMgr>::Instance().GetParent(ui::UILayerType::TopWindow);
  ASSERT_EQ(layer->transform().childCount(), 1);
  // Each instantiation appends "(Clone)". The doubled suffix shows that the pool copied the
  // preloaded object, itself already a clone of the template, and did not load the template again.
  EXPECT_EQ(layer->transform().GetChild(0)->sceneObject()->name(), "UITipsView(Clone)(Clone)");
}

TEST_F(StaticResources, DestroyMainPanelRemovesTheBootPanel) {
  // Stands in for the first scene, which is not loaded here: the panel is expected to attach
  // itself under this root.
  widgets::kit::UIRoot::CreateHierarchy("UI Root");
  engine::SceneObject* panel = host::AssetUtil::LoadMainPanel();
  ASSERT_NE(panel, nullptr);
  engine::SceneObject* uiRoot = engine::SceneObject::Find("UI Root");
  EXPECT_EQ(panel->parent(), uiRoot);
  // Counted while the panel is attached, so the check after the destruction holds however many
  // children the root has of its own.
  const int children = uiRoot->transform().childCount();
  host::AssetUtil::DestroyMainPanel();
  EXPECT_FALSE(host::AssetUtil::UIMainPanel);
  // The static handle is empty at once, but the child list is compared only after a frame has run,
  // which gives the destruction time to take effect.
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(uiRoot->transform().childCount(), children - 1);
  EXPECT_EQ(engine::SceneObject::Find("UI Root/MainPanel(Clone)"), nullptr);
  host::AssetUtil::DestroyMainPanel();  // again: nothing left to destroy
}

}  // namespace
}  // namespace boottest
