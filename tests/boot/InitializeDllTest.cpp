/*
 * Exercises the operation that loads the game module from its package, binds HotMain and calls
 * InIt. The resource system has to be booted over a packed folder first; the operation is then
 * created, started, and carried on by the frames that follow. Its status, error text and package
 * handle are read from the operation itself, while reasons found deeper down are read from the
 * log. Failures must end the operation, release the package and leave HotMain unloaded.
 */
#include <memory>
#include <string>

#include "BootFixture.h"
#include "core/Debug.h"
#include "host/CSHotMain.h"
#include "host/InitializeDll.h"
#include "platform/engine/FrameLoop.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/Updater.h"
#include "resources/Versions.h"

namespace boottest {
namespace {
using host::InitializeDll;
using resources::OperationStatus;

const std::string kPreloadRefresh = "ScriptableObject/PreloadRefresh";

class GameModuleLoader : public BootTest {
 protected:
  // The resource system booted over what was packed, with its ticker.
  void BootResources() {
    // Both operations are merely begun here; the frames run below finish them. The ticker is
    // created before that wait.
    auto local = resources::Versions::InitializeAsync();
    auto table = resources::Versions::LoadPackTableAsync();
    resources::Updater::Create();
    // A fatal failure in a helper returns from the helper alone, so the calling test carries on to
    // its own checks.
    ASSERT_TRUE(RunUntil([&] { return local->isDone() && table->isDone(); }));
    ASSERT_EQ(local->status, OperationStatus::Success) << local->error;
  }
  // Returns the operation whether or not it finished within 300 frames; callers find out from its
  // status. The shared pointer keeps status and error readable after the end.
  std::shared_ptr<InitializeDll> RunLoader() {
    auto op = InitializeDll::Create();
    op->Start();
    RunUntil([&] { return op->isDone(); });
    return op;
  }
};

TEST_F(GameModuleLoader, CreateGivesAnIdleOperationThatDoesNothingUntilStarted) {
  AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
  BuildBuiltin();
  BootResources();
  auto op = InitializeDll::Create();
  // Frames alone must not move an operation that was never started.
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(op->status, OperationStatus::Idle);
  EXPECT_EQ(op->bundle, nullptr);
  EXPECT_FALSE(host::CSHotMain::loaded());
  // No frame runs between Start and the checks, so Processing and the progress of 0.5 are set by
  // Start itself.
  op->Start();
  EXPECT_EQ(op->status, OperationStatus::Processing);
  EXPECT_FLOAT_EQ(op->progress, 0.5f);
}

TEST_F(GameModuleLoader, LoadsTheGameModuleBindsHotMainAndCallsItsInIt) {
  core::Debug::SetEnabled(true);
  AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
  BuildBuiltin();
  BootResources();
  int completions = 0;
  auto op = InitializeDll::Create();
  // Attached before Start, so that no completion can be missed.
  op->completed = [&](resources::Operation*) { ++completions; };
  op->Start();
  ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
  EXPECT_EQ(op->status, OperationStatus::Success) << op->error;
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_TRUE(host::CSHotMain::loaded());
  EXPECT_EQ(CountLogged(InItLine("good", "HotMain")), 1);
  EXPECT_EQ(op->bundle, nullptr) << "the package is let go";
  // One more frame gives the completion callback time to arrive and the released package time to
  // unload. The count of exactly 1 also rules out a second call.
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(resources::Bundle::Find(kPreloadRefresh), nullptr);
}

TEST_F(GameModuleLoader, EveryFailureFinishesFailedWithItsReason) {
  struct Case {
    const char* name;
    // Runs after the case's own SetUp, because it writes into that player's folders through the
    // fixture.
    std::function<void()> prepare;
    const char* error;   // the operation's error text (a part of it)
    const char* logged;  // and a log line, where the reason is not in the error
  };
  // The cases follow the load from the catalogue to binding. An unsigned module and a first asset
  // of the wrong type give the same error, "UIHotResPanel is null", so the logged reason is what
  // tells them apart.
  const Case cases[] = {
      {"no package in the catalogue", [this] { AddAsset("Other", packages::AssetType::Text, "x"); },
       "package not in the catalogue: ScriptableObject/PreloadRefresh.zip", ""},
      {"package that cannot be opened",
       [this] {
         AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
         BuildBuiltin();
         // The catalogue still lists the package, but the pack file is cut to 100 bytes, so the
         // failure comes from opening it and not from the lookup.
         std::filesystem::resize_file(readOnly / "cmp.pack", 100);
       },
       "ScriptableObject/PreloadRefresh.zip did not load", ""},
      {"unsigned module",
       [this] { AddModule(kPreloadRefresh, BOOT_MODULE_GOOD, Signing::Unsigned); },
       "UIHotResPanel is null", "not signed"},
      {"module changed after packing",
       [this] {
         AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
         BuildBuiltin();
         TamperPacked(packages::PackageNameForPath(kPreloadRefresh));
       },
       "ScriptableObject/PreloadRefresh.zip did not load", "differs from the catalogue's"},
      {"first asset not text",
       [this] { AddAsset(kPreloadRefresh, packages::AssetType::Template, R"({"name": "x"})"); },
       "UIHotResPanel is null", "is a template, not a text"},
      {"module missing Reset", [this] { AddModule(kPreloadRefresh, BOOT_MODULE_NO_RESET); },
       "cannot bind HotMain", "has no function Reset"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    c.prepare();
    // Cases that damage the pack have already built it. Building again would replace the damaged
    // file with a good one, so packing happens here only when no catalogue exists yet.
    if (!std::filesystem::exists(readOnly / "cmp.json")) BuildBuiltin();
    BootResources();
    auto op = RunLoader();
    EXPECT_EQ(op->status, OperationStatus::Failed) << c.name;
    EXPECT_NE(op->error.find(c.error), std::string::npos) << c.name << ": " << op->error;
    if (c.logged[0]) {
      EXPECT_TRUE(Logged(c.logged)) << c.name;
    }
    EXPECT_FALSE(host::CSHotMain::loaded()) << c.name;
    EXPECT_FALSE(Logged("HotMain.InIt")) << c.name;
    // Failure has to let go of the package just as success does.
    EXPECT_EQ(op->bundle, nullptr) << c.name;
  }
}

TEST_F(GameModuleLoader, WithoutAPackageHandleItFails) {
  AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
  BuildBuiltin();
  BootResources();
  auto op = InitializeDll::Create();
  op->Start();
  // Start has already filled the handle. Its reference is given back before the pointer is
  // cleared, since clearing alone would leave the operation's claim on the package in place.
  op->bundle->Release();
  op->bundle.reset();
  RunUntil([&] { return op->isDone(); });
  EXPECT_EQ(op->status, OperationStatus::Failed);
  // The whole text is compared: this error names the asset path, without the ".zip" of the
  // catalogue errors.
  EXPECT_EQ(op->error, "no package handle for ScriptableObject/PreloadRefresh");
}

TEST_F(GameModuleLoader, AnErrorInsideTheTickerFailsTheOperationOnce) {
  AddModule(kPreloadRefresh, BOOT_MODULE_GOOD);
  BuildBuiltin();
  BootResources();
  // Replaces the text decoder with one that throws, so the exception rises while the module's
  // asset is being decoded, inside the ticker's call.
  resources::RegisterAssetDecoder(packages::AssetType::Text,
                                  [](auto&&...) -> std::unique_ptr<engine::Object> {
                                    throw std::runtime_error("decoder broke");
                                  });
  auto op = RunLoader();
  // Removed as soon as the run ends: the registration does not belong to the fixture, and later
  // text loads must not meet the throwing decoder.
  resources::RegisterAssetDecoder(packages::AssetType::Text, nullptr);
  EXPECT_EQ(op->status, OperationStatus::Failed);
  EXPECT_EQ(op->error, "decoder broke");
  // Three further frames give a repeated throw the chance to show up in the count below.
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(CountLogged("decoder broke"), 1) << "finished, not thrown again every frame";
  EXPECT_FALSE(host::CSHotMain::loaded());
}

}  // namespace
}  // namespace boottest
