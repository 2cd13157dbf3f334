/*
 * Follows assets and the packages behind them through loading, sharing, failing and unloading.
 * Each test registers text packages, builds version 1, boots, loads by path and then moves time on
 * by running frames, so the 30 s unload delay passes in frame time. Asset and Bundle handles are
 * counted and found by path; the tests compare those counts and lookups before and after a
 * release. What is placed in the read-only, download and server folders before Boot decides where
 * a package can come from.
 */
#include <filesystem>
#include <fstream>

#include "ResourceTestSupport.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/Updater.h"
#include "resources/Versions.h"

namespace resourcestest {
namespace {

using resources::Asset;
using resources::AssetType;
using resources::Bundle;
using resources::LoadableStatus;

class Loading : public ResourceTest {
 protected:
  // Waits for the end of the load, whether it worked or not, so failure tests can use it too. The
  // caller owns one counted reference and gives it back with Release; dropping the pointer alone
  // is not what the tests rely on.
  std::shared_ptr<Asset> LoadText(const std::string& path) {
    auto asset = Asset::LoadAsync(path, AssetType::Text);
    EXPECT_TRUE(RunUntil([&] { return asset->isDone(); })) << path;
    return asset;
  }
  // A failed load has no text asset; the placeholder lets the comparison fail with a readable
  // value instead of reading through null.
  static std::string Text(const std::shared_ptr<Asset>& asset) {
    auto* text = asset->Get<resources::TextAsset>();
    return text ? text->text() : "<none>";
  }
};

TEST_F(Loading, EachSourceOpensItsPackage) {
  AddText("Table/packed", "from cmp.pack", pack::Builtin::Pack);
  AddText("Table/loose", "from the read-only folder", pack::Builtin::Loose);
  AddText("Table/server", "from the server");
  AddText("Table/local", "from the download folder");
  // Kept in a variable because Entry returns a reference into this result's catalogue.
  auto build = Build("1", true);
  // A package that an earlier update put into the download folder, and that the server no
  // longer has: only the download folder can give it.
  const auto& local = Entry(build, "Table/local.zip");
  // The stored name contains folders, and copy_file does not create them.
  fs::create_directories(Stored(local).parent_path());
  fs::copy_file(serverDir / local.name, Stored(local));
  // Must come after the copy, which reads from this same place.
  fs::remove(serverDir / local.name);
  Boot();

  struct Case {
    std::string path, text;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*isSource)(Bundle*);
    int serverRequests;
  };
  const Case cases[] = {
      {"Table/packed", "from cmp.pack",
       [](Bundle* b) {
         // Packed and loose built-in files open as the same bundle type; the offset tells them
         // apart. Zero or more is a position inside the shared pack.
         return dynamic_cast<resources::ApkAssetBundle*>(b) &&
                static_cast<resources::ApkAssetBundle*>(b)->offset >= 0;
       },
       0},
      {"Table/loose", "from the read-only folder",
       [](Bundle* b) {
         // A negative offset marks a file that lies on its own in the read-only folder.
         return dynamic_cast<resources::ApkAssetBundle*>(b) &&
                static_cast<resources::ApkAssetBundle*>(b)->offset < 0;
       },
       0},
      {"Table/local", "from the download folder",
       [](Bundle* b) { return dynamic_cast<resources::LocalBundle*>(b) != nullptr; }, 0},
      {"Table/server", "from the server",
       [](Bundle* b) { return dynamic_cast<resources::DownloadBundle*>(b) != nullptr; }, 1},
  };
  for (const Case& c : cases) {
    auto asset = LoadText(c.path);
    EXPECT_EQ(asset->status, LoadableStatus::Success) << c.path << ": " << asset->error;
    EXPECT_EQ(Text(asset), c.text) << c.path;
    auto bundle = Bundle::Find(c.path);
    ASSERT_TRUE(bundle) << c.path;
    EXPECT_TRUE(c.isSource(bundle.get())) << c.path << " opened from " << bundle->pathOrURL;
    // The server counts by package file name, not asset path, hence the conversion. Only the
    // package that exists nowhere else may cost a request.
    EXPECT_EQ(Requests(packages::PackageNameForPath(c.path)), c.serverRequests) << c.path;
    std::string error;
    EXPECT_TRUE(bundle->VerifyMd5(&error)) << c.path << ": " << error;
  }
  // The downloaded package now lies in the download folder under its stored name.
  EXPECT_TRUE(fs::exists(Stored(Entry(build, "Table/server.zip"))));
}

TEST_F(Loading, ABuiltInFileOfAnotherVersionIsNotUsed) {
  AddText("Table/loose", "loose v1", pack::Builtin::Loose);
  Build("1", true);
  Boot();
  // Changes only the source file; the packages stay at v1 until the next Build.
  SetText("Table/loose", "loose v2");
  auto v2 = Build("2", false);
  // Switches to the second catalogue directly, without running an update. The read-only folder
  // still holds the v1 file, because the second build wrote only to the server folder, so a lookup
  // by name alone would find the old text.
  resources::Versions::SetLocal({"2", {{"2", v2.catalogueFile}}},
                                std::make_shared<const packages::Catalogue>(v2.catalogue));
  auto asset = LoadText("Table/loose");
  EXPECT_EQ(Text(asset), "loose v2");
  EXPECT_TRUE(dynamic_cast<resources::DownloadBundle*>(Bundle::Find("Table/loose").get()));
}

TEST_F(Loading, ACountAtItsLimitStaysThereInsteadOfWrapping) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  auto asset = LoadText("Table/a");
  // Starts at 1 because the load already took the first reference, so the loop ends exactly at the
  // limit.
  for (int i = 1; i < resources::Loadable::kMaxCount; ++i) asset->Retain();
  ASSERT_EQ(asset->Count, resources::Loadable::kMaxCount);
  asset->Retain();
  EXPECT_EQ(asset->Count, resources::Loadable::kMaxCount);
  EXPECT_TRUE(Logged("at its limit"));
  asset->Release();
  RunFrames(FramesFor(31));
  EXPECT_EQ(asset->status, LoadableStatus::Success) << "users that cannot be counted keep it";
}

TEST_F(Loading, AChangedFileInTheDownloadFolderFailsItsMd5Check) {
  AddText("Table/local", "from the download folder");
  auto build = Build("1", true);
  const auto& local = Entry(build, "Table/local.zip");
  fs::create_directories(Stored(local).parent_path());
  fs::copy_file(serverDir / local.name, Stored(local));
  Boot();
  auto asset = LoadText("Table/local");
  auto bundle = Bundle::Find("Table/local");
  ASSERT_TRUE(bundle);
  std::string error;
  // Passes before the file is touched, so the later failure can only come from the edit.
  ASSERT_TRUE(bundle->VerifyMd5(&error)) << error;
  // Opening for both reading and writing keeps the content; writing alone would empty the file
  // first.
  std::fstream file(Stored(local), std::ios::in | std::ios::out | std::ios::binary);
  // Replaces one byte in place. The size stays the same, so a size check would not notice.
  file.seekp(10);
  file.put('\x7f');
  // Flushes the byte to disk before the check reads the file again.
  file.close();
  EXPECT_FALSE(bundle->VerifyMd5(&error));
  EXPECT_NE(error.find("Table/local.zip"), std::string::npos) << error;
}

TEST_F(Loading, SamePathSharesOneCountedHandle) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  auto first = LoadText("Table/a");
  // No frames are run for this call: it returns the handle that is already loaded and adds one to
  // its count.
  auto second = Asset::LoadAsync("Table/a", AssetType::Text);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Count, 2);
  EXPECT_EQ(Bundle::Find("Table/a")->Count, 1) << "the asset holds its package once";
}

TEST_F(Loading, UnusedAssetUnloadsThirtySecondsAfterItsLastRelease) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  auto asset = LoadText("Table/a");
  asset->Release();
  // Stops five frames short of the delay; the ten frames below then end five frames past it.
  // Together they pin the delay from both sides.
  RunFrames(FramesFor(resources::Asset::kUnloadDelay) - 5);
  EXPECT_EQ(asset->status, LoadableStatus::Success) << "still loaded just before 30 s";
  EXPECT_TRUE(Bundle::Find("Table/a"));
  RunFrames(10);
  EXPECT_EQ(asset->status, LoadableStatus::UnLoaded);
  // The test's pointer keeps the handle itself alive, but the loaded object is gone from it.
  EXPECT_EQ(asset->asset(), nullptr);
  EXPECT_FALSE(Asset::Find("Table/a"));
  EXPECT_FALSE(Bundle::Find("Table/a")) << "its package goes in the same tick";
}

TEST_F(Loading, ReferenceTakenAgainWithinTheDelayKeepsTheAssetLoaded) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  auto asset = LoadText("Table/a");
  asset->Release();
  RunFrames(FramesFor(20));
  // Brings the count from 0 back to 1 at 20 s, inside the delay.
  auto again = Asset::LoadAsync("Table/a", AssetType::Text);
  EXPECT_EQ(again, asset);
  EXPECT_EQ(again->status, LoadableStatus::Success) << "no second load";
  // Ends 60 s after the first release. Had the old countdown gone on, the asset would have
  // unloaded 10 s into this run.
  RunFrames(FramesFor(40));
  EXPECT_EQ(asset->status, LoadableStatus::Success);
  again->Release();
  RunFrames(FramesFor(31));
  EXPECT_EQ(asset->status, LoadableStatus::UnLoaded);
}

TEST_F(Loading, DependenciesLoadFirstAndUnloadWithTheAsset) {
  AddText("Font/base", "font", pack::Builtin::Pack);
  AddText("Atlas/common", "atlas", pack::Builtin::Pack, 1, {"Font/base"});
  // Panel names only the atlas, and the atlas names the font, so the font package is reached only
  // by following dependencies of dependencies.
  AddText("Prefabs/Panel", "panel", pack::Builtin::Pack, 1, {"Atlas/common"});
  Build("1", true);
  Boot();
  auto asset = LoadText("Prefabs/Panel");
  ASSERT_EQ(asset->status, LoadableStatus::Success) << asset->error;
  for (const char* name : {"Prefabs/Panel", "Atlas/common", "Font/base"}) {
    auto bundle = Bundle::Find(name);
    ASSERT_TRUE(bundle) << name;
    EXPECT_EQ(bundle->status, LoadableStatus::Success) << name;
  }
  EXPECT_FALSE(Asset::Find("Font/base")) << "dependencies are packages, not assets";
  // Only the panel was loaded by the test, so this one release has to free all three packages.
  asset->Release();
  RunFrames(FramesFor(31));
  for (const char* name : {"Prefabs/Panel", "Atlas/common", "Font/base"})
    EXPECT_FALSE(Bundle::Find(name)) << name;
}

TEST_F(Loading, FailuresNameWhatIsMissing) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  // One package with two assets; the second asset's path lies below the package's own path and
  // must still lead to this package.
  AddPackage("Table/multi", {{"Table/multi", "main"}, {"Table/multi/extra", "extra"}},
             pack::Builtin::Pack);
  Build("1", true);
  Boot();
  struct Case {
    std::string path;
    AssetType type;
    std::string status, error;
  };
  // An empty error text is found at the start of any string, so the row that succeeds passes the
  // error check by its status alone.
  const Case cases[] = {
      {"Table/nothere", AssetType::Text, "Failed", "asset not in the catalogue: Table/nothere"},
      {"Table/a", AssetType::Texture, "Failed", "is a text, not a texture"},
      {"Table/multi/extra", AssetType::Text, "Success", ""},
      {"Table/multi/missing", AssetType::Text, "Failed", "no asset \"Table/multi/missing\""},
  };
  for (const Case& c : cases) {
    auto asset = Asset::LoadAsync(c.path, c.type);
    ASSERT_TRUE(RunUntil([&] { return asset->isDone(); })) << c.path;
    EXPECT_EQ(resources::ToString(asset->status), c.status) << c.path << ": " << asset->error;
    EXPECT_NE(asset->error.find(c.error), std::string::npos) << c.path << ": " << asset->error;
  }
}

TEST_F(Loading, FailedAssetIsForgottenOnceReleasedSoALaterLoadTriesAgain) {
  AddText("Table/late", "late");
  auto build = Build("1", false);
  // Only the version file and the catalogue become built in. Boot can then work from the read-only
  // folder while the package itself still has to come from the server.
  fs::copy_file(serverDir / "Version.json", builtinDir / "Version.json");
  fs::copy_file(serverDir / build.catalogueFile, builtinDir / build.catalogueFile);
  Boot();
  server->SetFault("/Android/res/Table/late.zip", StatusFault(503));
  auto asset = LoadText("Table/late");
  EXPECT_EQ(asset->status, LoadableStatus::Failed);
  EXPECT_NE(asset->error.find("Table/late.zip"), std::string::npos) << asset->error;
  asset->Release();
  // Two frames are enough: a failed asset has nothing loaded and does not wait out the 30 s.
  RunFrames(2);
  server->ClearFaults();
  auto again = LoadText("Table/late");
  // The first handle is still held here, so its address cannot be reused and different pointers do
  // mean a new handle.
  EXPECT_NE(again, asset);
  EXPECT_EQ(again->status, LoadableStatus::Success) << again->error;
}

// Asks for a scene load in every update while `loading` is set, before the ticker's update.
struct SceneSwitcher : engine::Component {
  bool loading = false;
  void OnUpdate() override {
    if (loading) engine::SceneManager::LoadScene("Next");
  }
};

TEST_F(Loading, CleanUpWaitsWhileASceneLoads) {
  AddText("Table/a", "a", pack::Builtin::Pack);
  Build("1", true);
  Boot();
  engine::SceneManager::RegisterScene("Next", [] {});
  // Components update in creation order: put the switcher before a new ticker.
  engine::Object::Destroy(resources::Updater::Instance()->sceneObject());
  // Gives the destroyed ticker a frame to go away before its replacement is created.
  RunFrames(1);
  auto* holder = engine::SceneObject::Create("switcher");
  // Without this the first scene load would destroy the switcher, and the requests would stop.
  holder->KeepAcrossLoads();
  auto* switcher = holder->AddComponent<SceneSwitcher>();
  resources::Updater::Create();

  auto asset = LoadText("Table/a");
  asset->Release();
  switcher->loading = true;
  // 35 s is past the delay, so only the scene loads can still be holding the unload back.
  RunFrames(FramesFor(resources::Asset::kUnloadDelay + 5));
  EXPECT_EQ(asset->status, LoadableStatus::Success) << "nothing unloads while scenes load";
  switcher->loading = false;
  // The delay has long passed, so the first frame without a scene load unloads the asset at once.
  RunFrames(1);
  EXPECT_EQ(asset->status, LoadableStatus::UnLoaded);
}

}  // namespace
}  // namespace resourcestest
