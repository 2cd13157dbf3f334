/*
 * Checks what an explicit unload frees and what it must leave alone, using packages built for each
 * test. Assets are loaded through handles, some handles are released, and the unload call is made
 * directly instead of waiting for the delay. The tests then look at asset status, object
 * references, the bundle lookup and the list of live package objects, since an asset could be gone
 * while its package stays open.
 */
#include <algorithm>

#include "ResourceTestSupport.h"
#include "debug/profilers/DebugSummaryProfilerPanel.h"
#include "platform/engine/Object.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/ResourcePackage.h"

namespace {

using resources::Asset;
using resources::AssetType;
using resources::Bundle;
using resources::LoadableStatus;

class UnloadUnused : public resourcestest::ResourceTest {
 protected:
  std::shared_ptr<Asset> LoadText(const std::string& path) {
    // Loading needs frames to run, so RunUntil drives them until the asset is done. The caller
    // owes one Release for the handle returned.
    auto asset = Asset::LoadAsync(path, AssetType::Text);
    EXPECT_TRUE(RunUntil([&] { return asset->isDone(); })) << path;
    EXPECT_EQ(asset->status, LoadableStatus::Success) << path << ": " << asset->error;
    return asset;
  }
  static bool PackageObjectLive(const std::string& packageName) {
    // Searches the engine's live objects by name, so it needs no pointer to a package that may
    // already be freed. Package names carry the .zip ending, unlike bundle names.
    auto live = engine::Objects::OfType<resources::ResourcePackage>();
    return std::any_of(live.begin(), live.end(), [&](auto* p) { return p->name() == packageName; });
  }
};

// What the summary page's "GC Collect" runs.
TEST_F(UnloadUnused, GcCollectFreesAssetsNoHandleHoldsAndKeepsTheOnesAHandleHolds) {
  // Both tables depend on this package, so dropping one of them still leaves it a user.
  AddText("Atlas/common", "shared", pack::Builtin::Pack);
  AddText("Table/kept", "kept", pack::Builtin::Pack, 1, {"Atlas/common"});
  AddText("Table/dropped", "dropped", pack::Builtin::Pack, 1, {"Atlas/common"});
  Build("1", true);
  Boot();
  auto kept = LoadText("Table/kept");
  auto dropped = LoadText("Table/dropped");
  // These references do not keep the text objects alive; they turn false when the object is freed,
  // which the checks below rely on.
  engine::ObjectRef<resources::TextAsset> keptText = kept->Get<resources::TextAsset>();
  engine::ObjectRef<resources::TextAsset> droppedText = dropped->Get<resources::TextAsset>();
  ASSERT_TRUE(keptText && droppedText);
  // Gives up the handle's claim on the asset. The shared pointer stays, so the status can still be
  // read after the unload.
  dropped->Release();

  // Well inside the unload delay: only the explicit call frees it.
  RunFrames(2);
  // Shows that the release alone has not unloaded it, so the change seen below comes from the
  // call.
  ASSERT_EQ(dropped->status, LoadableStatus::Success);
  RJFramework::DebugSummaryProfilerPanel::UnloadThenCollect();

  EXPECT_EQ(dropped->status, LoadableStatus::UnLoaded);
  EXPECT_FALSE(droppedText) << "the unreferenced asset's object is freed";
  EXPECT_FALSE(Bundle::Find("Table/dropped")) << "its package goes in the same call";
  EXPECT_FALSE(PackageObjectLive("Table/dropped.zip"));

  EXPECT_EQ(kept->status, LoadableStatus::Success);
  ASSERT_TRUE(keptText) << "an asset under a live handle is never freed";
  EXPECT_EQ(keptText->text(), "kept");
  for (const char* name : {"Table/kept", "Atlas/common"}) {
    auto bundle = Bundle::Find(name);
    ASSERT_TRUE(bundle) << name;
    EXPECT_EQ(bundle->status, LoadableStatus::Success) << name << " is still in use";
  }
  EXPECT_TRUE(PackageObjectLive("Atlas/common.zip")) << "the shared package stays open";
  kept->Release();
}

TEST_F(UnloadUnused, AnOpenPackageIsAnEngineObjectForAsLongAsItIsOpen) {
  AddPackage("Table/big", {{"Table/big", resourcestest::Noise(4096)}}, pack::Builtin::Loose);
  Build("1", true);
  Boot();
  auto asset = LoadText("Table/big");
  auto bundle = Bundle::Find("Table/big");
  ASSERT_TRUE(bundle && bundle->packageObject());
  // A plain pointer, valid while the package is open; it must not be used after the unload below.
  const resources::ResourcePackage* object = bundle->packageObject();
  EXPECT_EQ(object->name(), "Table/big.zip");
  // A package opened from a file keeps its manifest in memory, not the file's bytes.
  EXPECT_GT(object->RuntimeMemoryBytes(), sizeof(resources::ResourcePackage));
  // Counting the 4096 bytes of content as well would break this upper bound.
  EXPECT_LT(object->RuntimeMemoryBytes(), 4096u);
  asset->Release();
  // The local bundle variable is still in scope here, and the package closes all the same: what
  // counts is the released handle.
  resources::Loadable::UnloadUnusedAssets();
  EXPECT_FALSE(PackageObjectLive("Table/big.zip"));
}

}  // namespace
