/*
 * Boots a whole player inside the test process and checks what it leaves behind: scene objects,
 * run-time settings, the bound start module and the captured log. A boot test declares its
 * packages, packs them, loads the first scene and then runs frames until a log line or a piece of
 * state shows the outcome. That order matters because the boot works from the packed folder as it
 * stands when the scene starts. Tests with a table of cases rebuild the player for each row, so
 * that no log line or binding from one row can satisfy the next.
 */
#include <string>
#include <vector>

#include "BootFixture.h"
#include "core/Debug.h"
#include "core/PlayerSettings.h"
#include "core/PoolUtil.h"
#include "core/UtilityObj.h"
#include "host/AssetUtil.h"
#include "host/BootPanel.h"
#include "host/CSConstantMain.h"
#include "host/CSGame.h"
#include "host/CSGameManager.h"
#include "host/CSHotStart.h"
#include "host/FirstScene.h"
#include "host/MainStart.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/http/Settings.h"
#include "platform/modules/ModuleLoader.h"
#include "resources/Bundle.h"
#include "resources/InstantiateObject.h"

namespace boottest {
namespace {
using engine::SceneObject;
using host::StaticResKey;

// One path serves both to declare the start module's package and to look up its loaded bundle, so
// the two uses cannot drift apart.
const std::string kStartData = "ScriptableObject/StartData";

// Lists direct children only, in the order the transform holds them, so comparing the result with
// a vector checks the order as well as the names.
std::vector<std::string> ChildNames(SceneObject* object) {
  std::vector<std::string> names;
  for (engine::Transform* child : object->transform().children())
    names.push_back(child->sceneObject()->name());
  return names;
}

class Boot : public BootTest {
 protected:
  // Boots with the start module of `modulePath` until its InIt ran or the boot stopped.
  void BootWith(const std::string& modulePath, Signing signing = Signing::Signed) {
    AddModule(kStartData, modulePath, signing);
    BuildBuiltin();
    LoadFirstScene();
    // Waiting for either outcome ends the run as soon as a module is refused instead of at the
    // deadline. The result is dropped; the caller's assertions tell which of the two happened.
    // Both are log lines, so this helper suits only boots that leave the engine log on.
    RunUntil([&] { return Logged("HotStart.InIt") || Logged("boot stopped"); });
  }
};

TEST_F(Boot, FromTheFirstSceneToTheStartModulesInIt) {
  // Only two of the metadata images exist here. With the three skipped ones expected below, the
  // boot asks for five in all.
  WriteBuiltinResource("MetaData/Core", "core image");
  WriteBuiltinResource("MetaData/UI", "ui image");
  BootWith(BOOT_MODULE_GOOD);
  ASSERT_EQ(CountLogged(InItLine("good", "HotStart")), 1) << "the start module's InIt, once";
  EXPECT_FALSE(Logged("boot stopped"));
  EXPECT_FALSE(Logged("HotStart.Update")) << "the other four are never called";

  // The first scene's objects, after the start component handed over.
  SceneObject* mainStart = core::UtilityObj::FindRoot("MainStart");
  // The object is expected to be inactive, and FindRoot has to return it all the same; a null here
  // means it is gone, not just switched off.
  ASSERT_NE(mainStart, nullptr);
  EXPECT_FALSE(mainStart->activeSelf());
  EXPECT_TRUE(mainStart->keptAcrossLoads());
  SceneObject* gameState = core::UtilityObj::FindRoot(host::kGameStateName);
  ASSERT_NE(gameState, nullptr);
  EXPECT_TRUE(gameState->activeSelf());
  EXPECT_TRUE(gameState->keptAcrossLoads());
  EXPECT_NE(gameState->GetComponent<host::CSGame>(), nullptr);
  EXPECT_NE(gameState->GetComponent<host::CSGameManager>(), nullptr);
  EXPECT_NE(SceneObject::Find("UI Root/Camera"), nullptr);
  SceneObject* receiver = core::UtilityObj::FindRoot("PlatformSDKCallback");
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->keptAcrossLoads());

  // The managers, in order, and the run-time settings.
  SceneObject* managers = core::UtilityObj::FindRoot("GameManager");
  ASSERT_NE(managers, nullptr);
  EXPECT_TRUE(managers->keptAcrossLoads());
  // The vectors compare element by element, so the same two names in the other order would fail
  // too.
  EXPECT_EQ(ChildNames(managers), (std::vector<std::string>{"UITipsViewPool", "Updater"}));
  EXPECT_EQ(http::Settings::connectionLimit(), 512);
  EXPECT_FLOAT_EQ(host::CSConstantMain::PixelRatio, 2.0f / 750.0f);
  EXPECT_EQ(engine::Application::targetFrameRate(), 45);
  EXPECT_TRUE(engine::Screen::neverSleep());
  EXPECT_TRUE(core::Debug::enabled());
  EXPECT_TRUE(core::PoolUtil<resources::LocalBundle>::HasPool());
  EXPECT_TRUE(core::PoolUtil<resources::InstantiateObject>::HasPool());

  // The boot panel under "UI Root", its bar where the tables left it.
  ASSERT_TRUE(host::AssetUtil::UIMainPanel);
  // The pointer is dereferenced from here on, which is why its presence is asserted first and not
  // merely expected.
  EXPECT_EQ(host::AssetUtil::UIMainPanel->parent(), SceneObject::Find("UI Root"));
  auto* panel = host::AssetUtil::UIMainPanel->GetComponent<host::BootPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->progress(), host::BootPanel::kProgressAfterTables);

  // App identity from the SDK; the metadata images found were handed over, the others skipped.
  EXPECT_EQ(host::CSConstantMain::AppData, kAppData);
  EXPECT_EQ(modules::ModuleLoader::MetadataImageNames(), (std::vector<std::string>{"Core", "UI"}));
  EXPECT_EQ(CountLogged("metadata image skipped"), 3);
  EXPECT_TRUE(Logged("MetaData/Host"));

  // The module's package goes once the module is loaded.
  RunUntil([] { return !resources::Bundle::Find(kStartData); });
  // The wait above ignores its result, so a bundle still loaded at the deadline shows up here as a
  // pointer that is not null.
  EXPECT_EQ(resources::Bundle::Find(kStartData), nullptr);
}

// Each row breaks one link of the chain: no signature at all, a signature made with a different
// key, or a package whose bytes no longer match the MD5 in the catalogue. All three must end in
// the same stop, each with its own reason in the log.
TEST_F(Boot, ModulesThatAreNotSignedByThePlayersKeyOrWereChangedAreRefused) {
  struct Case {
    const char* name;
    Signing signing;
    bool otherKey;
    bool tamper;
    const char* expected;
  };
  const Case cases[] = {
      {"unsigned", Signing::Unsigned, false, false, "not signed"},
      {"signed by another key", Signing::Signed, true, false, "signature does not verify"},
      {"changed after packing", Signing::Signed, false, true, "differs from the catalogue's"},
  };
  for (const auto& c : cases) {
    // The framework has already run SetUp for this test, so the loop starts with TearDown. The
    // calls stay paired, and the framework's own TearDown closes the last row.
    TearDown();
    SetUp();
    AddModule(kStartData, BOOT_MODULE_GOOD, c.signing);
    BuildBuiltin(c.otherKey);
    // Tampering comes after packing, when the package and its catalogue entry both exist; the
    // entry then still describes the unchanged bytes.
    if (c.tamper) TamperPacked(packages::PackageNameForPath(kStartData));
    LoadFirstScene();
    RunUntil([&] { return Logged("boot stopped"); });
    EXPECT_TRUE(Logged("boot stopped: start module")) << c.name;
    EXPECT_TRUE(Logged(c.expected)) << c.name << ": " << ::testing::PrintToString(logs);
    // InItLine starts with this text, so its absence shows that the module's InIt did not run,
    // whichever of its types is meant.
    EXPECT_FALSE(Logged("boot module good")) << c.name << ": no module code ran";
    EXPECT_FALSE(host::CSHotStart::entry().bound()) << c.name;
  }
}

// The module is signed and packed in the normal way, so the refusal comes from binding its
// functions: one missing name is enough to stop the boot before InIt.
TEST_F(Boot, AModuleMissingResetIsNotBoundAndTheBootStops) {
  BootWith(BOOT_MODULE_NO_RESET);
  EXPECT_TRUE(Logged("has no function Reset"));
  EXPECT_TRUE(Logged("boot stopped: start module"));
  EXPECT_FALSE(Logged("HotStart.InIt"));
}

TEST_F(Boot, WithoutTheStartPackageOrABuiltInVersionTheBootStopsWithTheReason) {
  // An unrelated package gives the build a valid catalogue. The lookup then fails on the start
  // package's name and not, as in the second half, on a missing version.
  AddAsset("Other", packages::AssetType::Text, "x");
  BuildBuiltin();
  LoadFirstScene();
  RunUntil([&] { return Logged("boot stopped"); });
  EXPECT_TRUE(Logged("package not in the catalogue: ScriptableObject/StartData.zip"));

  TearDown();
  SetUp();  // an empty read-only folder
  LoadFirstScene();
  RunUntil([&] { return Logged("boot stopped"); });
  EXPECT_TRUE(Logged("boot stopped: version catalogue: no built-in version"));
}

TEST_F(Boot, TheDebugSwitchSetsTheMainLogGateAndTheEngineLog) {
  // Set before the first scene loads, because the boot copies this switch into the two log gates.
  core::PlayerSettings::Get().debugLog = false;
  AddModule(kStartData, BOOT_MODULE_GOOD);
  BuildBuiltin();
  LoadFirstScene();
  // With the engine log off there is no InIt line to wait for, so the bound entry serves as the
  // sign that the start module was loaded.
  RunUntil([] { return host::CSHotStart::entry().bound(); });
  EXPECT_TRUE(host::CSHotStart::entry().bound());
  EXPECT_FALSE(core::Debug::enabled());
  EXPECT_FALSE(engine::EngineLog::enabled());
  EXPECT_FALSE(Logged("HotStart.InIt")) << "the engine log is off";
}

TEST_F(Boot, AnAlreadyLoadedPanelModuleGivesTheMainComponent) {
  struct Case {
    const char* name;
    const char* module;
    bool moduleComponent;
  };
  const Case cases[] = {
      {"module with CSGame", BOOT_MODULE_PANEL, true},
      {"module without CSGame", BOOT_MODULE_GOOD, false},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    std::string error;
    auto bytes = ReadFileBytes(c.module);
    // Loads the module directly under the panel's name, without a package, before the first scene
    // runs. The signature is made over the same bytes that are passed in, as the loader checks one
    // against the other.
    auto module =
        modules::ModuleLoader::LoadModule("UIMainResPanel", bytes, SignAsPlayer(bytes), &error);
    ASSERT_NE(module, nullptr) << error;
    LoadFirstScene();
    engine::FrameLoop::RunFrames(3);
    SceneObject* gameState = core::UtilityObj::FindRoot(host::kGameStateName);
    ASSERT_NE(gameState, nullptr) << c.name;
    EXPECT_EQ(Logged("boot module panel: CSGame.OnStart"), c.moduleComponent) << c.name;
    // The host's own CSGame is the fallback: it is present only when the module does not supply
    // one. For the panel module both sides are true; for the good module both are false and the
    // missing CreateComponent is logged.
    EXPECT_EQ(gameState->GetComponent<host::CSGame>() == nullptr, c.moduleComponent) << c.name;
    EXPECT_EQ(Logged("no CSGame.CreateComponent"), !c.moduleComponent) << c.name;
  }
}

}  // namespace
}  // namespace boottest
