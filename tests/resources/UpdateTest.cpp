#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "ResourceTestSupport.h"
#include "platform/http/Settings.h"
#include "platform/packages/Crypto.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/DownloadVersions.h"
#include "resources/GetDownloadSize.h"
#include "resources/UpdateVersions.h"
#include "resources/Versions.h"
#include "tools/serve/Certificates.h"

namespace resourcestest {
namespace {

using resources::OperationStatus;
using resources::Versions;

// Installed build "1"; the server then offers "2", in which some packages changed.
class Update : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    AddText("Table/same", "same", pack::Builtin::Pack);
    AddText("Table/changed", "changed v1", pack::Builtin::Pack);
    AddText("Table/already", "already v1", pack::Builtin::Pack);
    AddText("Table/wrongcopy", "wrongcopy v1", pack::Builtin::Pack);
    AddText("Table/inpack", "inpack", pack::Builtin::Pack);
    AddText("Table/lazy", "lazy v1", pack::Builtin::Pack, 0);
    v1 = Build("1", true);
    Boot();
    SetText("Table/changed", "changed v2");
    SetText("Table/already", "already v2");
    SetText("Table/wrongcopy", "wrongcopy v2");
    SetText("Table/lazy", "lazy v2");
    AddText("Table/new", Noise(300 * 1024));  // big enough to be cut mid-way
    v2 = Build("2", false);
    Versions::ServerResVersion = "2";
  }

  std::shared_ptr<resources::UpdateVersions> CheckVersion() {
    auto update = Versions::UpdateAsync();
    EXPECT_TRUE(RunUntil([&] { return update->isDone(); }));
    return update;
  }
  std::shared_ptr<resources::GetDownloadSize> Measure(
      const std::shared_ptr<resources::UpdateVersions>& update) {
    auto size = Versions::GetDownloadSizeAsync(update);
    EXPECT_TRUE(RunUntil([&] { return size->isDone(); }));
    return size;
  }
  std::shared_ptr<resources::DownloadVersions> Fetch(
      const std::shared_ptr<resources::GetDownloadSize>& size) {
    auto download = Versions::DownloadAsync(size);
    EXPECT_TRUE(RunUntil([&] { return download->isDone(); }));
    return download;
  }
  // The local catalogue without `name`, as if an older install had never had it.
  void ForgetLocally(const std::string& name) {
    auto catalogue = *Versions::Manifest();
    std::erase_if(catalogue.assets, [&](const auto& e) { return e.name == name; });
    Versions::SetLocal(Versions::LocalVersion(),
                       std::make_shared<const packages::Catalogue>(std::move(catalogue)));
  }
  static std::set<std::string> Names(const std::vector<packages::CatalogueEntry>& entries) {
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(e.name);
    return names;
  }
  void PlaceInDownloadFolder(const packages::CatalogueEntry& entry, const std::string& bytes) {
    fs::create_directories(Stored(entry).parent_path());
    std::ofstream(Stored(entry), std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pack::BuildResult v1, v2;
};

TEST_F(Update, SizeCheckCountsOnlyWhatTheDeviceLacks) {
  const auto& already = Entry(v2, "Table/already.zip");
  PlaceInDownloadFolder(already, ReadFile(serverDir / already.name));
  PlaceInDownloadFolder(Entry(v2, "Table/wrongcopy.zip"), "not the package");
  ForgetLocally("Table/inpack.zip");

  auto update = CheckVersion();
  ASSERT_EQ(update->status, OperationStatus::Success) << update->error;
  auto size = Measure(update);
  ASSERT_EQ(size->status, OperationStatus::Success) << size->error;

  const struct {
    const char* name;
    const char* situation;
    bool counted;
  } cases[] = {
      {"Table/same.zip", "same MD5", false},
      {"Table/changed.zip", "MD5 differs", true},
      {"Table/new.zip", "missing locally", true},
      {"Table/already.zip", "in the download folder with the right MD5", false},
      {"Table/wrongcopy.zip", "in the download folder with another MD5", true},
      {"Table/inpack.zip", "missing locally, inside cmp.pack", false},
      {"Table/lazy.zip", "MD5 differs, type 0", false},
  };
  std::int64_t expected = 0;
  const auto names = Names(size->result);
  for (const auto& c : cases) {
    EXPECT_EQ(names.count(c.name) == 1, c.counted) << c.name << " (" << c.situation << ")";
    if (c.counted) expected += Entry(v2, c.name).length;
  }
  EXPECT_EQ(size->totalSize, expected);
  EXPECT_EQ(size->deleteSize, 0);
  EXPECT_TRUE(size->deletes.empty());
}

TEST_F(Update, SizeCheckWithoutALocalCatalogueFails) {
  auto update = CheckVersion();
  Versions::SetLocal({}, nullptr);
  auto size = Measure(update);
  EXPECT_EQ(size->status, OperationStatus::Failed);
  EXPECT_EQ(size->error, "local assetsList is null");
  EXPECT_EQ(size->totalSize, 0);
}

TEST_F(Update, FullUpdateDownloadsExactlyTheChangedPackagesAndSurvivesARestart) {
  auto update = CheckVersion();
  auto size = Measure(update);
  ASSERT_EQ(Names(size->result), (std::set<std::string>{"Table/changed.zip", "Table/already.zip",
                                                        "Table/wrongcopy.zip", "Table/new.zip"}));
  int updates = 0;
  float lastProgress = -1;
  bool monotonic = true;
  auto download = Versions::DownloadAsync(size);
  download->updated.Add([&](resources::DownloadVersions* d) {
    ++updates;
    if (d->progress < lastProgress) monotonic = false;
    lastProgress = d->progress;
  });
  ASSERT_TRUE(RunUntil([&] { return download->isDone(); }));
  ASSERT_EQ(download->status, OperationStatus::Success) << download->error;
  EXPECT_EQ(download->downloadedBytes, size->totalSize);
  EXPECT_FLOAT_EQ(download->progress, 1.0f);
  EXPECT_GT(updates, 2);
  EXPECT_TRUE(monotonic);

  for (const auto& entry : v2.catalogue.assets) {
    const bool changed = Names(size->result).count(entry.name) == 1;
    EXPECT_EQ(Requests(entry.name), changed ? 1 : 0) << entry.name;
    if (changed) {
      EXPECT_TRUE(fs::exists(Stored(entry))) << entry.name;
    }
  }
  EXPECT_FALSE(fs::exists(Versions::GetTemporaryDownloadFolder("2")))
      << "the temporary folder of the version is removed";

  update->Override();
  EXPECT_EQ(Versions::LocalVersion().version, "2");
  update->Dispose();

  // A restart of the resource system reads the new version from the download folder.
  Versions::Reset();
  Boot();
  EXPECT_EQ(Versions::LocalVersion().version, "2");
  ASSERT_TRUE(Versions::GetBundle("Table/new.zip"));
  auto asset = resources::Asset::LoadAsync("Table/changed", resources::AssetType::Text);
  ASSERT_TRUE(RunUntil([&] { return asset->isDone(); }));
  ASSERT_EQ(asset->status, resources::LoadableStatus::Success) << asset->error;
  EXPECT_EQ(asset->Get<resources::TextAsset>()->text(), "changed v2");
  EXPECT_TRUE(
      dynamic_cast<resources::LocalBundle*>(resources::Bundle::Find("Table/changed").get()));
  EXPECT_EQ(Requests("Table/changed.zip"), 1) << "not fetched again";
}

TEST_F(Update, BrokenTransfersAreRetriedThenFailWithTheDownloadersText) {
  const struct {
    const char* what;
    serve::Fault fault;
    const char* text;
  } cases[] = {
      {"connection cut", CutFault(1000), "Table/new.zip"},
      {"corrupted body", CorruptFault(), "MD5"},
  };
  for (const auto& c : cases) {
    server->ClearRequests();
    server->SetFault("/Android/res/Table/new.zip", c.fault);
    auto update = CheckVersion();
    auto size = Measure(update);
    auto download = Fetch(size);
    EXPECT_EQ(download->status, OperationStatus::Failed) << c.what;
    EXPECT_EQ(download->error.rfind("down error:::", 0), 0u) << c.what << ": " << download->error;
    EXPECT_NE(download->error.find(c.text), std::string::npos) << c.what << ": " << download->error;
    EXPECT_EQ(Requests("Table/new.zip"), 4) << c.what << ": one try and three retries";
    // Nothing half-written is left where it could count as the package.
    const auto& entry = Entry(v2, "Table/new.zip");
    EXPECT_FALSE(fs::exists(Stored(entry))) << c.what;
    const fs::path temp = Versions::GetTemporaryDownloadFolder("2");
    const fs::path inTemp = temp / packages::StoredName(entry.name, entry.md5);
    EXPECT_FALSE(fs::exists(inTemp)) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(inTemp.string() + ".part"))) << c.what;
    EXPECT_EQ(Versions::LocalVersion().version, "1") << c.what;
    update->Dispose();
  }
}

TEST_F(Update, ATransferThatFailsOnceSucceedsOnItsRetry) {
  server->SetFault("/Android/res/Table/new.zip", CutFault(1000, 1));
  auto download = Fetch(Measure(CheckVersion()));
  EXPECT_EQ(download->status, OperationStatus::Success) << download->error;
  EXPECT_EQ(Requests("Table/new.zip"), 2);
}

TEST_F(Update, AHalfWrittenFileIsNeverUsed) {
  // What a crash in the middle of a download leaves: part files and no whole file.
  const auto& entry = Entry(v2, "Table/new.zip");
  const fs::path temp = Versions::GetTemporaryDownloadFolder("2");
  const fs::path part = temp / (packages::StoredName(entry.name, entry.md5) + ".part");
  fs::create_directories(part.parent_path());
  std::ofstream(part, std::ios::binary) << ReadFile(serverDir / entry.name).substr(0, 1000);

  auto update = CheckVersion();
  auto size = Measure(update);
  EXPECT_EQ(Names(size->result).count("Table/new.zip"), 1u) << "a part file does not count";
  auto download = Fetch(size);
  ASSERT_EQ(download->status, OperationStatus::Success) << download->error;
  EXPECT_EQ(packages::Md5Hex(ReadFile(Stored(entry))), entry.md5);
}

TEST_F(Update, OverrideWritesTheCatalogueBeforeTheVersionFile) {
  auto update = CheckVersion();
  ASSERT_EQ(update->status, OperationStatus::Success) << update->error;
  const fs::path catalogue = persistentDir / v2.catalogueFile;
  const fs::path version = persistentDir / "Version.json";

  // The catalogue cannot be written: the version file must not name it.
  fs::create_directories(catalogue / "blocker");
  EXPECT_FALSE(update->assets->Override());
  EXPECT_FALSE(fs::exists(version));
  EXPECT_EQ(Versions::LocalVersion().version, "1");
  fs::remove_all(catalogue);

  // The version file cannot be written: the old pair stays the local one after a restart.
  fs::create_directories(version / "blocker");
  EXPECT_FALSE(update->assets->Override());
  EXPECT_EQ(Versions::LocalVersion().version, "1");
  fs::remove_all(version);
  Versions::Reset();
  Boot();
  EXPECT_EQ(Versions::LocalVersion().version, "1");
  ASSERT_TRUE(Versions::Manifest());
  EXPECT_EQ(Versions::GetBundle("Table/changed.zip")->md5, Entry(v1, "Table/changed.zip").md5);
}

TEST_F(Update, OverHttpsThePeerIsVerified) {
  serve::TestCertificates certificates;
  std::string error;
  ASSERT_TRUE(serve::MakeTestCertificates(certificates, error)) << error;
  serve::Server https(
      {www, true, certificates.certificatePem, certificates.privateKeyPem, 0});
  ASSERT_TRUE(https.Start(error)) << error;
  Versions::ParseParameterList({{"resUrl", https.baseUrl()}});

  auto refused = CheckVersion();
  EXPECT_EQ(refused->status, OperationStatus::Failed) << "an unknown CA is not trusted";
  refused->Dispose();

  const fs::path ca = dir / "ca.pem";
  std::ofstream(ca) << certificates.caCertificatePem;
  ASSERT_EQ(http::Settings::SetExtraCaFile(ca.string()), "");
  auto update = CheckVersion();
  EXPECT_EQ(update->status, OperationStatus::Success) << update->error;
  auto download = Fetch(Measure(update));
  EXPECT_EQ(download->status, OperationStatus::Success) << download->error;
  http::Settings::ClearExtraCaFile();
  https.Stop();
}

TEST_F(Update, AReinstallGoesBackToTheBuiltInVersion) {
  auto update = CheckVersion();
  ASSERT_TRUE(update->assets->Override());
  Versions::Reset();
  Boot();
  ASSERT_EQ(Versions::LocalVersion().version, "2");
  // A new build is installed over it: its own version wins, now and at later starts.
  SetText("Table/same", "same v3");
  Build("3", true);
  for (int start = 0; start < 2; ++start) {
    Versions::Reset();
    Boot();
    EXPECT_EQ(Versions::LocalVersion().version, "3") << "start " << start;
  }
}

TEST_F(Update, TheServersVersionTextNeverLeavesTheTemporaryFolder) {
  auto update = CheckVersion();
  auto size = Measure(update);
  Versions::ServerResVersion = "../../escaped";
  const fs::path folder = Versions::GetTemporaryDownloadFolder(Versions::ServerResVersion);
  EXPECT_EQ(folder.parent_path(), cacheDir / "Download");
  auto download = Fetch(size);
  EXPECT_EQ(download->status, OperationStatus::Success) << download->error;
  EXPECT_FALSE(fs::exists(dir / "escaped"));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(Update, ServerVersionFailuresAreReportedWithTheirText) {
  // A catalogue whose entry name would climb out of the download folder.
  const std::string evil = R"({"version":"3","assets":[{"name":"../evil.zip","md5":")" +
                           std::string(32, 'a') + R"(","length":1,"type":1,"dependencies":[]}]})";
  const std::string evilName = packages::CatalogueFileName(packages::Md5Hex(evil));
  std::ofstream(serverDir / evilName, std::ios::binary) << evil;
  const std::string versions = ReadFile(serverDir / "Version.json");
  auto withEvil = nlohmann::json::parse(versions);
  withEvil["versions"].push_back({{"version", "3"}, {"catalogue", evilName}});
  std::ofstream(serverDir / "Version.json", std::ios::binary) << withEvil.dump();

  const struct {
    const char* what;
    std::string version;
    serve::Fault fault;
    std::string faultPath, text;
  } cases[] = {
      {"unknown version", "9", serve::Fault(), "",
       "versionInfo == null  Versions.ServerResVersion : 9"},
      {"no version file", "2", StatusFault(404), "/Android/res/Version.json", "version not exist."},
      {"bad name in the catalogue", "3", serve::Fault(), "", "../evil.zip"},
      {"catalogue damaged in transit", "2", CorruptFault(), "/Android/res/" + v2.catalogueFile,
       "MD5"},
  };
  for (const auto& c : cases) {
    server->ClearFaults();
    if (!c.faultPath.empty()) server->SetFault(c.faultPath, c.fault);
    fs::remove(cacheDir / v2.catalogueFile);
    Versions::ServerResVersion = c.version;
    auto update = CheckVersion();
    EXPECT_EQ(update->status, OperationStatus::Failed) << c.what;
    EXPECT_NE(update->error.find(c.text), std::string::npos) << c.what << ": " << update->error;
    update->Dispose();
  }
  EXPECT_FALSE(fs::exists(dir / "evil.zip"));
}

TEST_F(Update, AServerVersionUnloadedBeforeItLoadedIsNoSuccess) {
  auto update = Versions::UpdateAsync();
  update->assets->Unload();
  ASSERT_TRUE(RunUntil([&] { return update->isDone(); }));
  EXPECT_EQ(update->status, OperationStatus::Failed);
  EXPECT_FALSE(update->error.empty());
}

TEST_F(Update, DownloadListsEdgeCases) {
  // Nothing to do: success at once.
  auto none = Versions::DownloadAsync(std::make_shared<resources::GetDownloadSize>());
  EXPECT_EQ(none->status, OperationStatus::Success);

  // No total given: the sum of the lengths; lengths of 0 give no division by zero.
  const auto& entry = Entry(v2, "Table/same.zip");
  auto sized = std::make_shared<resources::GetDownloadSize>();
  sized->result = {entry};
  auto summed = Versions::DownloadAsync(sized);
  EXPECT_EQ(summed->totalSize, entry.length);
  ASSERT_TRUE(RunUntil([&] { return summed->isDone(); }));
  EXPECT_EQ(summed->status, OperationStatus::Success) << summed->error;

  auto zero = std::make_shared<resources::GetDownloadSize>();
  zero->result = {entry};
  zero->result.front().length = 0;
  fs::remove(Stored(entry));
  auto empty = Versions::DownloadAsync(zero);
  bool finite = true;
  empty->updated.Add([&](resources::DownloadVersions* d) {
    if (!(d->progress >= 0.0f && d->progress <= 1.0f)) finite = false;
  });
  ASSERT_TRUE(RunUntil([&] { return empty->isDone(); }));
  EXPECT_EQ(empty->status, OperationStatus::Success) << empty->error;
  EXPECT_TRUE(finite);
}

}  // namespace
}  // namespace resourcestest
