#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/android/ChannelSdkSimulator.h"
#include "platform/packages/Formats.h"
#include "support/LogCapture.h"
#include "support/RunUntil.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"

namespace boottest {

namespace fs = std::filesystem;

// How a code module is put into its package.
enum class Signing { Signed, Unsigned };

// A fresh player per test: folders in a temporary folder, stored settings there, the module key
// of a key pair made for the test, the channel SDK simulator as the current activity, 20 ms
// frames. Packages are declared, then packed by the packer into the built-in folder.
class BootTest : public ::testing::Test {
 protected:
  static constexpr int kChannelId = 3;
  static constexpr const char* kAppData = "app data of the test";

  void SetUp() override;
  void TearDown() override;

  // A package whose main asset is the code module built at `modulePath`.
  void AddModule(const std::string& path, const std::string& modulePath,
                 Signing signing = Signing::Signed);
  // A package with one asset whose file holds `content`.
  void AddAsset(const std::string& path, packages::AssetType type, const std::string& content);
  // A package with one asset copied from `file`.
  void AddAssetFile(const std::string& path, packages::AssetType type, const fs::path& file);
  // Packs every declared package into "cmp.pack" of the built-in folder, signing with the
  // player's key (or another key made for the test).
  void BuildBuiltin(bool signWithOtherKey = false);
  // Changes a byte of a packed package that keeps it a readable zip: only its MD5 tells.
  void TamperPacked(const std::string& packageName);
  // A file of the built-in resources folder.
  void WriteBuiltinResource(const std::string& name, const std::string& content);

  void LoadFirstScene();
  // Runs frames until `done` holds; false once the wall-clock deadline passed.
  static bool RunUntil(const std::function<bool()>& done) {
    return testing_support::RunUntil(done);
  }
  bool Logged(const std::string& part) const;
  int CountLogged(const std::string& part) const;
  // The InIt line of a boot module variant's type ("good", "HotStart").
  static std::string InItLine(const std::string& variant, const std::string& type) {
    return "boot module " + variant + ": " + type + ".InIt";
  }
  static std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
  // The signature the packer would write with the player's key.
  std::string SignAsPlayer(const std::vector<std::uint8_t>& bytes) const;

  // A table of cases that each need a fresh player calls TearDown and SetUp between them.
  std::unique_ptr<testing_support::TempDir> dir;
  fs::path readOnly, persistent, cache, sources, server;
  std::string playerKey, otherKey;  // private key files
  std::shared_ptr<android::ChannelSdkSimulator> sdk;
  testing_support::LogCapture capture_;
  std::vector<std::string>& logs = capture_.texts();
  pack::SourceSet sourceSet;
};

}  // namespace boottest
