#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/packages/Formats.h"
#include "support/LogCapture.h"
#include "support/RunUntil.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

namespace resourcestest {

namespace fs = std::filesystem;

// One asset of a test package: its name, type and the bytes of its file.
struct TestAsset {
  std::string name;
  std::string content;
  packages::AssetType type = packages::AssetType::Text;
};

// A fresh resource system per test: folders in a temporary folder (persistent, cache,
// read-only), stored settings there, a loopback server whose "Android/res/" folder the packer
// fills, the facade's URLs pointing at it, the ticker on "GameManager" and 20 ms frames.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Declares a package at resource path `path` (the first asset is its main asset).
  void AddPackage(const std::string& path, std::vector<TestAsset> assets,
                  pack::Builtin builtin = pack::Builtin::None, int type = 1,
                  std::vector<std::string> dependencies = {});
  // A package with one text asset named after the package.
  void AddText(const std::string& path, const std::string& content,
               pack::Builtin builtin = pack::Builtin::None, int type = 1,
               std::vector<std::string> dependencies = {});
  // Changes the text of a package declared by AddText.
  void SetText(const std::string& path, const std::string& content);
  // Packs every declared package as `version` on the server; with `builtin` also into the
  // read-only folder (the installed build).
  pack::BuildResult Build(const std::string& version, bool builtin);

  // The boot steps of the resource system (folders, local version, "cmp.json").
  void Boot();
  // Runs frames until `done` holds; false once the wall-clock deadline passed.
  static bool RunUntil(const std::function<bool()>& done) {
    return testing_support::RunUntil(done);
  }
  void RunFrames(int count);

  // Frames of 20 ms for `seconds` of the frame clock.
  static int FramesFor(double seconds) { return static_cast<int>(seconds / 0.02 + 0.5); }

  int Requests(const std::string& packageName) const;
  fs::path Stored(const packages::CatalogueEntry& entry) const;
  const packages::CatalogueEntry& Entry(const pack::BuildResult& build,
                                        const std::string& packageName) const;
  bool Logged(const std::string& part) const;

  testing_support::TempDir dir;
  fs::path www, serverDir, builtinDir, persistentDir, cacheDir, sourceDir;
  std::unique_ptr<serve::Server> server;
  pack::SourceSet sources;
  testing_support::LogCapture capture_;
  std::vector<std::string>& logs = capture_.texts();
};

// Bytes that do not compress, the same for the same size.
std::string Noise(std::size_t size);

// Scripted server faults.
serve::Fault StatusFault(int status);
serve::Fault CutFault(std::int64_t afterBytes, int times = -1);
serve::Fault CorruptFault();

// The serialized table of colour types: id -> code.
std::string ColorTableBytes(const std::vector<std::pair<int, std::string>>& rows);

}  // namespace resourcestest
