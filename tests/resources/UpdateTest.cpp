/*
 * Runs the update of an installed version 1 to a server's version 2 through its steps: UpdateAsync
 * fetches the server's version file and catalogue, GetDownloadSizeAsync lists what the device
 * lacks, DownloadAsync fetches that list, and Override makes the new version the local one. Each
 * step takes the result of the one before, and the fixture's helpers run frames until a step is
 * done. Around this path the tests put cut and corrupted transfers, damaged files, unwritable
 * files, odd lengths, addresses and version texts, and restarts made of Versions::Reset followed
 * by Boot.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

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
  // The order matters: version 1 is packed and booted first, so the local catalogue is that of
  // version 1 when the texts change and version 2 goes to the server. The packages are named after
  // the situation they stand for in the size check.
  void SetUp() override {
    ResourceTest::SetUp();
    AddText("Table/same", "same", pack::Builtin::Pack);
    AddText("Table/changed", "changed v1", pack::Builtin::Pack);
    AddText("Table/already", "already v1", pack::Builtin::Pack);
    AddText("Table/wrongcopy", "wrongcopy v1", pack::Builtin::Pack);
    AddText("Table/inpack", "inpack", pack::Builtin::Pack);
    // Type 0 marks the package as one to load on demand: the size check passes over its newer
    // version as long as no copy of it is in the download folder.
    AddText("Table/lazy", "lazy v1", pack::Builtin::Pack, 0);
    v1 = Build("1", true);
    Boot();
    SetText("Table/changed", "changed v2");
    SetText("Table/already", "already v2");
    SetText("Table/wrongcopy", "wrongcopy v2");
    SetText("Table/lazy", "lazy v2");
    // Not part of the installed build, so the device can get it from the server only. The bytes
    // are noise so that packing does not shrink them below the 1000 bytes at which the fault tests
    // cut.
    AddText("Table/new", Noise(300 * 1024));  // big enough to be cut mid-way
    // With false the read-only folder keeps version 1, as on a device that has not been
    // reinstalled.
    v2 = Build("2", false);
    // Tells the update check which of the server's versions to look for.
    Versions::ServerResVersion = "2";
  }

  // Returns the finished operation whether it succeeded or not, since several tests expect a
  // failure; callers check the status.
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
    // `auto` copies the catalogue, so the shared one stays untouched while the entry is removed;
    // the copy then replaces it under the same local version.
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
  // Writes to the name made of the entry's name and MD5, where the check looks for a finished
  // download; the bytes need not match that MD5.
  void PlaceInDownloadFolder(const packages::CatalogueEntry& entry, const std::string& bytes) {
    fs::create_directories(Stored(entry).parent_path());
    std::ofstream(Stored(entry), std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pack::BuildResult v1, v2;
};

TEST_F(Update, SizeCheckCountsOnlyWhatTheDeviceLacks) {
  const auto& already = Entry(v2, "Table/already.zip");
  // The very bytes the server offers, so the MD5 matches and nothing is left to fetch.
  PlaceInDownloadFolder(already, ReadFile(serverDir / already.name));
  // The right file name with the wrong content: the check has to hash the file, since its name
  // alone would let it pass.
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
  // The sum of the lengths of changed, new and wrongcopy in the catalogue of version 2. Comparing
  // it with totalSize catches a package that is listed but not added up, or the other way round.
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
  // Removes the local catalogue after the version check has succeeded, so the failure belongs to
  // the size check.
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
  // Below any real progress, so the first report cannot count as a step back.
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
  // More than two reports show that progress is told during the transfer and not just at its start
  // and end.
  EXPECT_GT(updates, 2);
  EXPECT_TRUE(monotonic);

  for (const auto& entry : v2.catalogue.assets) {
    const bool changed = Names(size->result).count(entry.name) == 1;
    // One request for a changed package means no retry and no double fetch; 0 for the others
    // includes the on-demand package, although its content changed too.
    EXPECT_EQ(Requests(entry.name), changed ? 1 : 0) << entry.name;
    if (changed) {
      EXPECT_TRUE(fs::exists(Stored(entry))) << entry.name;
    }
  }
  EXPECT_FALSE(fs::exists(Versions::GetTemporaryDownloadFolder("2")))
      << "the temporary folder of the version is removed";

  // Until here the new files are stored but the local version is still 1; this call makes the
  // switch.
  update->Override();
  EXPECT_EQ(Versions::LocalVersion().version, "2");
  update->Dispose();

  // A restart of the resource system reads the new version from the download folder.
  Versions::Reset();
  Boot();
  EXPECT_EQ(Versions::LocalVersion().version, "2");
  // Version 1 does not have this package, so finding it proves that the catalogue of version 2 was
  // read again.
  ASSERT_TRUE(Versions::GetBundle("Table/new.zip"));
  auto asset = resources::Asset::LoadAsync("Table/changed", resources::AssetType::Text);
  ASSERT_TRUE(RunUntil([&] { return asset->isDone(); }));
  ASSERT_EQ(asset->status, resources::LoadableStatus::Success) << asset->error;
  EXPECT_EQ(asset->Get<resources::TextAsset>()->text(), "changed v2");
  // The bundle type shows that the load used the stored file; the request count after it confirms
  // that the server was not asked again.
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
    // Requests are counted per case, so the 4 expected below do not include those of the case
    // before.
    server->ClearRequests();
    server->SetFault("/Android/res/Table/new.zip", c.fault);
    auto update = CheckVersion();
    auto size = Measure(update);
    auto download = Fetch(size);
    EXPECT_EQ(download->status, OperationStatus::Failed) << c.what;
    // rfind with position 0 matches at the start only, so this is a test for the prefix.
    EXPECT_EQ(download->error.rfind("down error:::", 0), 0u) << c.what << ": " << download->error;
    EXPECT_NE(download->error.find(c.text), std::string::npos) << c.what << ": " << download->error;
    EXPECT_EQ(Requests("Table/new.zip"), 4) << c.what << ": one try and three retries";
    // Nothing half-written is left where it could count as the package.
    const auto& entry = Entry(v2, "Table/new.zip");
    EXPECT_FALSE(fs::exists(Stored(entry))) << c.what;
    // Three places could hold a remnant: the final name in the download folder, the same name in
    // the temporary folder, and that name with ".part" added while a transfer runs.
    const fs::path temp = Versions::GetTemporaryDownloadFolder("2");
    const fs::path inTemp = temp / packages::StoredName(entry.name, entry.md5);
    EXPECT_FALSE(fs::exists(inTemp)) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(inTemp.string() + ".part"))) << c.what;
    EXPECT_EQ(Versions::LocalVersion().version, "1") << c.what;
    update->Dispose();
  }
}

TEST_F(Update, ATransferThatFailsOnceSucceedsOnItsRetry) {
  // The first request is cut after 1000 bytes and the second runs through, which makes the 2
  // requests expected below.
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
  // These are the true first 1000 bytes of the package, so nothing but the length and the ".part"
  // ending tells that the file is unfinished.
  std::ofstream(part, std::ios::binary) << ReadFile(serverDir / entry.name).substr(0, 1000);

  auto update = CheckVersion();
  auto size = Measure(update);
  EXPECT_EQ(Names(size->result).count("Table/new.zip"), 1u) << "a part file does not count";
  auto download = Fetch(size);
  ASSERT_EQ(download->status, OperationStatus::Success) << download->error;
  // Hashing the whole stored file shows that the old part file did not leak into the result.
  EXPECT_EQ(packages::Md5Hex(ReadFile(Stored(entry))), entry.md5);
}

// The version file names the catalogue, so it may be written only once the catalogue is there.
// Each half blocks one of the two writes and checks that version 1 stays in force.
TEST_F(Update, OverrideWritesTheCatalogueBeforeTheVersionFile) {
  auto update = CheckVersion();
  ASSERT_EQ(update->status, OperationStatus::Success) << update->error;
  const fs::path catalogue = persistentDir / v2.catalogueFile;
  const fs::path version = persistentDir / "Version.json";

  // The catalogue cannot be written: the version file must not name it.
  fs::create_directories(catalogue / "blocker");
  std::string error;
  EXPECT_FALSE(update->Override(&error));
  EXPECT_NE(error.find(catalogue.string()), std::string::npos) << "the reason names the file";
  // The step after the failed one must not have happened: no version file exists.
  EXPECT_FALSE(fs::exists(version));
  EXPECT_EQ(Versions::LocalVersion().version, "1");
  // Clears the way so that in the second half the catalogue can be written and the version file is
  // what fails.
  fs::remove_all(catalogue);

  // The version file cannot be written: the old pair stays the local one after a restart.
  fs::create_directories(version / "blocker");
  EXPECT_FALSE(update->assets->Override());
  EXPECT_EQ(Versions::LocalVersion().version, "1");
  fs::remove_all(version);
  // Checks the state on disk and not just the one in memory: after the restart the catalogue of
  // version 2 lies in the folder, but no version file points to it.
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
  // Serves the same folder as the plain server, so the outcome depends on the certificate alone.
  serve::Server https({www, true, certificates.certificatePem, certificates.privateKeyPem, 0});
  ASSERT_TRUE(https.Start(error)) << error;
  // Changes the host only; the folder parts of the address stay as SetUp gave them.
  Versions::ParseParameterList({{"resUrl", https.baseUrl()}});

  auto refused = CheckVersion();
  EXPECT_EQ(refused->status, OperationStatus::Failed) << "an unknown CA is not trusted";
  refused->Dispose();

  const fs::path ca = dir / "ca.pem";
  std::ofstream(ca) << certificates.caCertificatePem;
  // An empty return text means that the file was accepted.
  ASSERT_EQ(http::Settings::SetExtraCaFile(ca.string()), "");
  auto update = CheckVersion();
  EXPECT_EQ(update->status, OperationStatus::Success) << update->error;
  auto download = Fetch(Measure(update));
  EXPECT_EQ(download->status, OperationStatus::Success) << download->error;
  // The setting belongs to the process, so later tests would go on trusting this test authority.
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
  // Packs version 3 into the read-only folder too, which is what an installation over the old one
  // changes; the download folder still holds the version file naming 2.
  Build("3", true);
  // The first start finds version 2 in the download folder and has to prefer 3. The second shows
  // that this choice lasts and that version 2 does not come back.
  for (int start = 0; start < 2; ++start) {
    Versions::Reset();
    Boot();
    EXPECT_EQ(Versions::LocalVersion().version, "3") << "start " << start;
  }
}

TEST_F(Update, TheServersVersionTextNeverLeavesTheTemporaryFolder) {
  auto update = CheckVersion();
  auto size = Measure(update);
  // Joined as plain text to the folder cache/Download, "../../escaped" would climb past "cache"
  // and end at "escaped" in the test's own folder. The text is changed after the checks so that
  // the download is the step that uses it.
  Versions::ServerResVersion = "../../escaped";
  const fs::path folder = Versions::GetTemporaryDownloadFolder(Versions::ServerResVersion);
  // The folder must sit directly in cache/Download, whatever the text contains.
  EXPECT_EQ(folder.parent_path(), cacheDir / "Download");
  auto download = Fetch(size);
  EXPECT_EQ(download->status, OperationStatus::Success) << download->error;
  EXPECT_FALSE(fs::exists(dir / "escaped"));
  // The removal after a download also has to hit the folder that was really used.
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(Update, ServerVersionFailuresAreReportedWithTheirText) {
  // A catalogue whose entry name would climb out of the download folder.
  const std::string evil = R"({"version":"3","assets":[{"name":"../evil.zip","md5":")" +
                           std::string(32, 'a') + R"(","length":1,"type":1,"dependencies":[]}]})";
  // The file name is made from the catalogue's own MD5, so its checksum is right and the entry's
  // name is the reason for the refusal.
  const std::string evilName = packages::CatalogueFileName(packages::Md5Hex(evil));
  std::ofstream(serverDir / evilName, std::ios::binary) << evil;
  const std::string versions = ReadFile(serverDir / "Version.json");
  auto withEvil = nlohmann::json::parse(versions);
  // Adds version 3 beside the real ones, so the other cases can go on using the same version file.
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
    // Each case starts without the fault of the one before; the cases without a path set none.
    server->ClearFaults();
    if (!c.faultPath.empty()) server->SetFault(c.faultPath, c.fault);
    // Leaves no cached copy of version 2's catalogue, so the case with the damaged transfer has to
    // fetch it.
    fs::remove(cacheDir / v2.catalogueFile);
    Versions::ServerResVersion = c.version;
    auto update = CheckVersion();
    EXPECT_EQ(update->status, OperationStatus::Failed) << c.what;
    EXPECT_NE(update->error.find(c.text), std::string::npos) << c.what << ": " << update->error;
    update->Dispose();
  }
  // Where "../evil.zip" would end up if it were joined to the download or the cache folder.
  EXPECT_FALSE(fs::exists(dir / "evil.zip"));
}

TEST_F(Update, AServerVersionUnloadedBeforeItLoadedIsNoSuccess) {
  // Unloads before any frame has run, so the operation has to end as failed, with a text, and not
  // hang or report a success without a catalogue.
  auto update = Versions::UpdateAsync();
  update->assets->Unload();
  ASSERT_TRUE(RunUntil([&] { return update->isDone(); }));
  EXPECT_EQ(update->status, OperationStatus::Failed);
  EXPECT_FALSE(update->error.empty());
}

// The version check fetches the version file and then the catalogue without waiting for a frame,
// and the first frame after it reports the outcome; the size check of an install that lacks
// little has its answer in the call that starts it.
TEST_F(Update, TheChecksDoNotWaitForFrames) {
  auto update = Versions::UpdateAsync();
  const std::string catalogue = "/Android/res/" + v2.catalogueFile;
  // Waits without running frames. The outcome is known in the background first and becomes visible
  // as isDone in the next frame.
  testing_support::WaitUntil([&] { return update->assets->outcomeKnown(); });
  ASSERT_EQ(server->CountRequests(catalogue), 1) << "fetched without a frame";
  RunFrames(1);
  ASSERT_TRUE(update->isDone());
  EXPECT_EQ(update->status, OperationStatus::Success) << update->error;

  int completions = 0;
  const auto start = std::chrono::steady_clock::now();
  auto size = Versions::GetDownloadSizeAsync(update);
  // Set after the call although the operation may be done by then: completion is reported by the
  // ticker in a later frame, so the callback is not missed.
  size->completed = [&](resources::Operation*) { ++completions; };
  // Four small files fit in the call's slice of hashing time, unless the process lost the
  // processor for longer than the slice: then the next frames finish it.
  const std::chrono::duration<double> slice(resources::GetDownloadSize::kSecondsPerFrame);
  // The immediate answer is demanded only if the call took less than its time slice, measured from
  // just before it; otherwise a slow machine would fail the test without reason.
  if (std::chrono::steady_clock::now() - start < slice) {
    EXPECT_TRUE(size->isDone()) << "answered in the call that starts it";
  }
  ASSERT_TRUE(RunUntil([&] { return size->isDone(); }));
  EXPECT_EQ(size->status, OperationStatus::Success) << size->error;
  EXPECT_EQ(Names(size->result), (std::set<std::string>{"Table/changed.zip", "Table/already.zip",
                                                        "Table/wrongcopy.zip", "Table/new.zip"}));
  // Two further frames give a second report the chance to show up.
  RunFrames(2);
  EXPECT_EQ(completions, 1) << "the ticker still reports it, once";
}

// A restart in the middle of the check stops it at once, whatever the server does.
TEST_F(Update, AVersionCheckStopsPromptlyWhenUnloaded) {
  serve::Fault crawl;
  crawl.bytesPerSecond = 200;  // the version file would take a minute
  server->SetFault("/Android/res/Version.json", crawl);
  auto update = Versions::UpdateAsync();
  // Makes sure the request has reached the server, so the unload hits a running transfer and not
  // one that has yet to begin.
  testing_support::WaitUntil(
      [&] { return server->CountRequests("/Android/res/Version.json") > 0; });
  const auto start = std::chrono::steady_clock::now();
  update->assets->Unload();
  // At 200 bytes a second, waiting for the transfer to end would take far longer than these 2 s,
  // so passing means that it was broken off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(RunUntil([&] { return update->isDone(); }));
  EXPECT_EQ(update->status, OperationStatus::Failed);
  EXPECT_FALSE(fs::exists(cacheDir / "Version.json")) << "no half of it is kept";
}

TEST_F(Update, DownloadListsEdgeCases) {
  // Nothing to do: success at once.
  auto none = Versions::DownloadAsync(std::make_shared<resources::GetDownloadSize>());
  // Checked without running a frame: an empty list is finished inside the call.
  EXPECT_EQ(none->status, OperationStatus::Success);

  // No total given: the sum of the lengths; lengths of 0 give no division by zero.
  const auto& entry = Entry(v2, "Table/same.zip");
  auto sized = std::make_shared<resources::GetDownloadSize>();
  // `result` is filled by hand and totalSize is left alone, so the download has to add up the
  // lengths itself; with one entry the sum is that entry's length.
  sized->result = {entry};
  auto summed = Versions::DownloadAsync(sized);
  EXPECT_EQ(summed->totalSize, entry.length);
  ASSERT_TRUE(RunUntil([&] { return summed->isDone(); }));
  EXPECT_EQ(summed->status, OperationStatus::Success) << summed->error;

  auto zero = std::make_shared<resources::GetDownloadSize>();
  zero->result = {entry};
  zero->result.front().length = 0;
  // The download before this one stored the file. Without removing it there might be nothing left
  // to fetch and no progress to watch.
  fs::remove(Stored(entry));
  auto empty = Versions::DownloadAsync(zero);
  bool finite = true;
  empty->updated.Add([&](resources::DownloadVersions* d) {
    // Written as a negated range test on purpose: NaN fails both comparisons, so 0/0 is caught
    // here, while "below 0 or above 1" would let it pass.
    if (!(d->progress >= 0.0f && d->progress <= 1.0f)) finite = false;
  });
  ASSERT_TRUE(RunUntil([&] { return empty->isDone(); }));
  EXPECT_EQ(empty->status, OperationStatus::Success) << empty->error;
  EXPECT_TRUE(finite);
}

// The lengths come from the server's catalogue, so the size check has to refuse those that make no
// sense and name the entry. Real entries get a false length, and the list goes straight into
// `bundles` without a version check.
TEST_F(Update, LengthsThatCannotBeRightAreRefusedWithTheEntrysName) {
  const auto& changed = Entry(v2, "Table/changed.zip");
  const auto& added = Entry(v2, "Table/new.zip");
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* what;
    std::vector<std::pair<packages::CatalogueEntry, std::int64_t>> lengths;
    const char* error;  // "" when the check succeeds
  } cases[] = {
      {"negative", {{changed, -1}}, "\"Table/changed.zip\": negative length"},
      {"zero for bytes", {{changed, 0}}, "\"Table/changed.zip\": length 0"},
      // The longest of the lengths summed is the wrong one, not the one at which the sum overflows.
      {"overflowing sum",
       {{changed, kMax}, {added, 1}},
       "\"Table/changed.zip\": its length 9223372036854775807 makes the total overflow"},
      {"overflowing sum, the wrong length last",
       {{added, 1}, {changed, kMax}},
       "\"Table/changed.zip\": its length 9223372036854775807 makes the total overflow"},
      {"the largest length alone", {{changed, kMax}}, ""},
  };
  for (const auto& c : cases) {
    auto size = std::make_shared<resources::GetDownloadSize>();
    for (const auto& [entry, length] : c.lengths) {
      // The entry is copied before its length is changed, so the catalogue in v2 stays right for
      // the later cases.
      size->bundles.push_back(entry);
      size->bundles.back().length = length;
    }
    size->Start();
    ASSERT_TRUE(RunUntil([&] { return size->isDone(); })) << c.what;
    // An empty text marks the case that has to succeed.
    if (*c.error) {
      EXPECT_EQ(size->status, OperationStatus::Failed) << c.what;
      // Compares the start only, so the message may say more after the expected part.
      EXPECT_EQ(size->error.rfind(c.error, 0), 0u) << c.what << ": " << size->error;
    } else {
      EXPECT_EQ(size->status, OperationStatus::Success) << c.what << ": " << size->error;
      // The largest 64-bit value is allowed by itself; the sum overflows only when another byte is
      // added, as the two cases before it do with a length of 1.
      EXPECT_EQ(size->totalSize, kMax) << c.what;
    }
  }
  // An empty file is the one thing a length of 0 may describe.
  auto empty = std::make_shared<resources::GetDownloadSize>();
  empty->bundles = {changed};
  empty->bundles[0].length = 0;
  // A length of 0 is believed only together with the MD5 of no bytes at all, which is why both are
  // set.
  empty->bundles[0].md5 = std::string(resources::GetDownloadSize::kEmptyMd5);
  empty->Start();
  ASSERT_TRUE(RunUntil([&] { return empty->isDone(); }));
  EXPECT_EQ(empty->status, OperationStatus::Success) << empty->error;
  EXPECT_EQ(empty->result.size(), 1u) << "counted although it adds no bytes";
}

TEST_F(Update, DamagedOrMissingPackagesAreFetchedAgainByTheNextCheck) {
  auto update = CheckVersion();
  auto first = Fetch(Measure(update));
  ASSERT_EQ(first->status, OperationStatus::Success) << first->error;
  ASSERT_TRUE(update->Override());
  update->Dispose();
  // The on-demand package lands in the download folder by its first load.
  auto lazy = resources::Asset::LoadAsync("Table/lazy", resources::AssetType::Text);
  ASSERT_TRUE(RunUntil([&] { return lazy->isDone(); }));
  ASSERT_EQ(lazy->status, resources::LoadableStatus::Success) << lazy->error;
  // Lets go of the asset; the stored package file stays and is damaged further down.
  lazy->Release();
  auto unchanged = Measure(CheckVersion());
  EXPECT_TRUE(unchanged->result.empty()) << "a whole install has nothing to fetch";

  // Changes one bit of the byte at offset 40 and leaves the length alone, so only a look at the
  // content can find the damage. The second seek is needed because reading moved the position, and
  // a file stream must be repositioned between reading and writing.
  auto flip = [](const fs::path& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(40);
    const char c = static_cast<char>(file.get());
    file.seekp(40);
    file.put(static_cast<char>(c ^ 0x20));
  };
  // Four kinds of loss: changed content of the same length, a missing file, a file cut to 10
  // bytes, and changed content in a package loaded on demand.
  flip(Stored(Entry(v2, "Table/changed.zip")));
  fs::remove(Stored(Entry(v2, "Table/new.zip")));
  fs::resize_file(Stored(Entry(v2, "Table/already.zip")), 10);
  flip(Stored(Entry(v2, "Table/lazy.zip")));

  // The next launch: the resource system starts over and checks version 2 again.
  Versions::Reset();
  Boot();
  // The addresses and the wanted version are given again because the system has just been reset
  // and the check needs them.
  Versions::ParseParameterList(
      {{"resUrl", server->baseUrl()}, {"resourcesUrl", "res"}, {"CDNVersion", "7"}});
  Versions::ServerResVersion = "2";
  auto update2 = CheckVersion();
  auto size = Measure(update2);
  ASSERT_EQ(size->status, OperationStatus::Success) << size->error;
  // "Table/lazy.zip" is listed this time despite its type 0: its copy was in the download folder
  // and is no longer whole.
  EXPECT_EQ(Names(size->result), (std::set<std::string>{"Table/changed.zip", "Table/new.zip",
                                                        "Table/already.zip", "Table/lazy.zip"}));
  EXPECT_TRUE(Logged("Table/changed.zip is not whole: ")) << "the damage names the file";
  auto repair = Fetch(size);
  ASSERT_EQ(repair->status, OperationStatus::Success) << repair->error;
  for (const char* name :
       {"Table/changed.zip", "Table/new.zip", "Table/already.zip", "Table/lazy.zip"}) {
    // Hashes the files themselves instead of relying on the reported success, as each of the four
    // started out damaged or gone.
    const auto& entry = Entry(v2, name);
    EXPECT_EQ(packages::Md5Hex(ReadFile(Stored(entry))), entry.md5) << name;
  }
  EXPECT_TRUE(Measure(CheckVersion())->result.empty()) << "repaired";
}

TEST_F(Update, ALoadThatFindsDamageSaysWhichFile) {
  ASSERT_TRUE(Fetch(Measure(CheckVersion()))->status == OperationStatus::Success);
  // Makes version 2 the local one, so the load below expects the stored file with that version's
  // MD5.
  ASSERT_TRUE(CheckVersion()->Override());
  const auto& entry = Entry(v2, "Table/changed.zip");
  // One byte less is the smallest loss, and it still has to make the load fail with the full path
  // of the file.
  fs::resize_file(Stored(entry), fs::file_size(Stored(entry)) - 1);
  auto asset = resources::Asset::LoadAsync("Table/changed", resources::AssetType::Text);
  ASSERT_TRUE(RunUntil([&] { return asset->isDone(); }));
  EXPECT_EQ(asset->status, resources::LoadableStatus::Failed);
  EXPECT_NE(asset->error.find(Stored(entry).string()), std::string::npos) << asset->error;
  // The one request is that of the update itself; the failed load added none.
  EXPECT_EQ(Requests("Table/changed.zip"), 1) << "a load does not fetch behind the check's back";
}

TEST_F(Update, OnlyWebAddressesMayComeFromTheConfiguration) {
  const std::string web = server->baseUrl();  // "http://127.0.0.1:<port>"
  const struct {
    std::string resUrl;
    bool parsed;   // ParseParameterList takes it
    bool checked;  // the update check then succeeds
  } cases[] = {
      {"file://" + www.string(), false, false},
      {"FILE://" + www.string(), false, false},
      {"ftp://127.0.0.1", false, false},
      {"", true, false},
      {web.substr(std::string("http://").size()), true, false},  // no scheme at all
      {"HTTP" + web.substr(4), true, true},
      {web, true, true},
  };
  for (const auto& c : cases) {
    // Puts a good address in place first, so a refused one can be seen to leave it unchanged.
    Versions::ParseParameterList({{"resUrl", web}});
    if (!c.parsed) {
      EXPECT_THROW(Versions::ParseParameterList({{"resUrl", c.resUrl}}), std::invalid_argument)
          << c.resUrl;
      EXPECT_EQ(Versions::ResUrl, web) << c.resUrl << ": the address is not taken";
      continue;
    }
    Versions::ParseParameterList({{"resUrl", c.resUrl}});
    auto update = CheckVersion();
    // Compares two truth values, so one line covers the cases that must succeed and those that
    // must fail.
    EXPECT_EQ(update->status == OperationStatus::Success, c.checked)
        << c.resUrl << ": " << update->error;
    if (!c.checked) {
      EXPECT_NE(update->error.find("is not an http or https address"), std::string::npos)
          << c.resUrl << ": " << update->error;
    }
    update->Dispose();
  }
  // A load on demand asks the same address.
  ASSERT_TRUE(CheckVersion()->Override());
  // Points at the folder that really holds the packages, so the load would find its file there if
  // the scheme were let through.
  Versions::DownloadUrl = "file://" + (www / "Android" / "res").string() + "/";
  auto lazy = resources::Asset::LoadAsync("Table/new", resources::AssetType::Text);
  ASSERT_TRUE(RunUntil([&] { return lazy->isDone(); }));
  // Version 2 is local but nothing was downloaded in this test, and the installed build lacks this
  // package, so the load has to go to the address and fails on it.
  EXPECT_EQ(lazy->status, resources::LoadableStatus::Failed);
  EXPECT_NE(lazy->error.find("is not an http or https address"), std::string::npos) << lazy->error;
  EXPECT_EQ(Requests("Table/new.zip"), 0);
}

TEST_F(Update, StrayHalvesOfAtomicWritesGoAtTheNextStart) {
  // The names the system itself writes to before renaming: the version file, a catalogue and the
  // list of verified files, each with ".tmp" added.
  const std::vector<fs::path> stray = {persistentDir / "Version.json.tmp",
                                       persistentDir / (v2.catalogueFile + ".tmp"),
                                       cacheDir / "VerifiedFiles.json.tmp"};
  // One shares just the ending and one just the folder, so the clean-up must go by the full name
  // and not by ".tmp" alone.
  const std::vector<fs::path> kept = {persistentDir / "notes.tmp", persistentDir / "keep.json"};
  // A lone brace is broken JSON, as an interrupted write would leave it; the last check shows that
  // it did not disturb the version read at the start.
  for (const auto& path : stray) std::ofstream(path) << "{";
  for (const auto& path : kept) std::ofstream(path) << "{}";
  Versions::Reset();
  Boot();
  for (const auto& path : stray) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(Versions::LocalVersion().version, "1");
}

}  // namespace
}  // namespace resourcestest
