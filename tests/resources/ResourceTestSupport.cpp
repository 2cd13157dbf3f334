/*
 * Gives each resource test its own folders, settings and local server, and turns declared packages
 * into a built version that the resource system can boot from. The order is SetUp, then AddPackage
 * or AddText, then Build, then Boot; a later SetText shows up on the server only after another
 * Build. Declarations pile up in `sources`, so a second Build packs the earlier packages again
 * together with the new ones. The free functions at the end make test bytes and server faults.
 */
#include "ResourceTestSupport.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"
#include "resources/ColorTypeTable.pb.h"
#include "resources/Updater.h"
#include "resources/Versions.h"
#include "support/WorldTest.h"

namespace resourcestest {

void ResourceTest::SetUp() {
  // The engine and the static state of Versions outlive a test, so both are cleared before new
  // folders and addresses are set.
  testing_support::ResetEngine();
  capture_.Clear();
  resources::Versions::Reset();

  www = dir / "www";
  serverDir = www / "Android" / "res";
  builtinDir = dir / "readonly";
  persistentDir = dir / "persistent";
  cacheDir = dir / "cache";
  sourceDir = dir / "src";
  for (const fs::path& p : {serverDir, builtinDir, persistentDir, cacheDir, sourceDir})
    fs::create_directories(p);
  sources.folder = sourceDir;
  engine::Application::SetFolders(persistentDir.string(), cacheDir.string(), builtinDir.string());
  engine::StoredSettings::Open((persistentDir / "settings.db").string());

  // The last 0 is the port: the system picks a free one, which is why the address is read from
  // baseUrl() after the start.
  server = std::make_unique<serve::Server>(serve::ServerOptions{www, false, {}, {}, 0});
  std::string error;
  ASSERT_TRUE(server->Start(error)) << error;
  resources::Versions::ParseParameterList(
      {{"resUrl", server->baseUrl()}, {"resourcesUrl", "res"}, {"CDNVersion", "7"}});
  resources::Updater::Create();
}

void ResourceTest::TearDown() {
  // The resource system and the world go first, while the settings and the server they may use are
  // still open.
  resources::Versions::Reset();
  engine::FrameLoop::ResetWorld();
  engine::StoredSettings::Close();
  // Null if SetUp ended before it made the server.
  if (server) server->Stop();
}

void ResourceTest::AddPackage(const std::string& path, std::vector<TestAsset> assets,
                              pack::Builtin builtin, int type,
                              std::vector<std::string> dependencies) {
  pack::PackageSource package;
  package.name = packages::PackageNameForPath(path);
  package.type = type;
  package.builtin = builtin;
  // Dependencies are given as resource paths, like the package itself, and turned into package
  // names here.
  for (auto& d : dependencies) package.dependencies.push_back(packages::PackageNameForPath(d));
  for (std::size_t i = 0; i < assets.size(); ++i) {
    // The index keeps the assets of one package apart: the first asset of "Table/same" is written
    // to "files/Table/same_0.bin".
    std::string file = "files/" + path + "_" + std::to_string(i) + ".bin";
    fs::create_directories((sourceDir / file).parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a Build reads them.
    std::ofstream(sourceDir / file, std::ios::binary) << assets[i].content;
    package.assets.push_back({assets[i].name, assets[i].type, file, false});
  }
  sources.packages.push_back(std::move(package));
}

void ResourceTest::AddText(const std::string& path, const std::string& content,
                           pack::Builtin builtin, int type, std::vector<std::string> dependencies) {
  AddPackage(path, {{path, content}}, builtin, type, std::move(dependencies));
}

void ResourceTest::SetText(const std::string& path, const std::string& content) {
  // Rewrites the first asset's source file and leaves the declaration as it is. A path that was
  // never declared matches nothing and changes nothing.
  for (auto& p : sources.packages)
    if (p.name == packages::PackageNameForPath(path))
      std::ofstream(sourceDir / p.assets.front().file, std::ios::binary) << content;
}

pack::BuildResult ResourceTest::Build(const std::string& version, bool builtin) {
  pack::BuildOptions options;
  options.version = version;
  options.serverDir = serverDir;
  // Without this folder the packer leaves the installed build alone, so the server can move ahead
  // of the device.
  if (builtin) options.builtinDir = builtinDir;
  pack::BuildResult result = pack::Build(sources, options);
  EXPECT_TRUE(result.ok()) << result.error;
  return result;
}

void ResourceTest::Boot() {
  auto init = resources::Versions::InitializeAsync();
  auto table = resources::Versions::LoadPackTableAsync();
  // A failed ASSERT leaves just this function, and the calling test goes on.
  ASSERT_TRUE(RunUntil([&] { return init->isDone() && table->isDone(); }));
  ASSERT_EQ(init->status, resources::OperationStatus::Success) << init->error;
  ASSERT_EQ(table->status, resources::OperationStatus::Success) << table->error;
}

void ResourceTest::RunFrames(int count) {
  engine::FrameLoop::RunFrames(count);
}

int ResourceTest::Requests(const std::string& packageName) const {
  return server->CountRequests("/Android/res/" + packageName);
}

fs::path ResourceTest::Stored(const packages::CatalogueEntry& entry) const {
  return persistentDir / packages::StoredName(entry.name, entry.md5);
}

// The reference points into `build`, so the build result has to outlive it. Throwing ends the test
// at a mistyped name instead of passing on a null entry.
const packages::CatalogueEntry& ResourceTest::Entry(const pack::BuildResult& build,
                                                    const std::string& packageName) const {
  const packages::CatalogueEntry* entry = build.catalogue.Find(packageName);
  if (!entry) throw std::runtime_error("no entry " + packageName);
  return *entry;
}

bool ResourceTest::Logged(const std::string& part) const {
  return capture_.Contains(part);
}

std::string Noise(std::size_t size) {
  // Seeded with the size, and the generator's sequence is fixed by the standard, so Noise(1000)
  // gives the same bytes in every run and the MD5 values stay stable.
  std::mt19937 random(static_cast<std::uint32_t>(size));
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

serve::Fault StatusFault(int status) {
  serve::Fault fault;
  fault.status = status;
  return fault;
}

// `times` limits how many requests are cut: 1 spoils the first and lets the retry through, while
// the default of -1 sets no limit.
serve::Fault CutFault(std::int64_t afterBytes, int times) {
  serve::Fault fault;
  fault.cutAfterBytes = afterBytes;
  fault.times = times;
  return fault;
}

serve::Fault CorruptFault() {
  serve::Fault fault;
  fault.corrupt = true;
  return fault;
}

std::string ColorTableBytes(const std::vector<std::pair<int, std::string>>& rows) {
  wrenhold::table::ColorTypeArray table;
  for (const auto& [id, value] : rows) {
    auto* row = table.add_rows();
    row->set_id(id);
    row->set_value(value);
  }
  return table.SerializeAsString();
}

}  // namespace resourcestest
