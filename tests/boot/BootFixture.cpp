/*
 * Builds a complete small installation in a temporary folder for the boot tests: engine folders,
 * settings, two key pairs, a simulated channel SDK and packages made by the real pack tool. A test
 * first collects assets and modules in `sourceSet`, then calls BuildBuiltin to pack them, may
 * damage the result with TamperPacked, and finally starts the boot with LoadFirstScene. Much of
 * the shell's state is process-wide, so it is cleared both before and after a test.
 */
#include "BootFixture.h"

#include <fstream>

#include "core/Debug.h"
#include "core/PlayerSettings.h"
#include "core/Singleton.h"
#include "host/AssetUtil.h"
#include "host/CSGame.h"
#include "host/CSGameManager.h"
#include "host/CSHotMain.h"
#include "host/CSHotStart.h"
#include "host/FirstScene.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StoredSettings.h"
#include "platform/modules/ModuleLoader.h"
#include "resources/BuiltinResources.h"
#include "resources/Files.h"
#include "resources/Versions.h"
#include "support/WorldTest.h"
#include "tools/pack/Signing.h"
#include "ui/UILayerMgr.h"

namespace boottest {
namespace {

// Throws instead of asserting, because gtest's ASSERT macros can only be used in functions that
// return void.
std::string ReadAll(const fs::path& path) {
  std::string text, error;
  if (!resources::files::ReadText(path.string(), &text, &error)) throw std::runtime_error(error);
  return text;
}

// Forgets what a boot leaves in the process-wide state of the shell.
void ForgetProcessState() {
  resources::Versions::Reset();
  resources::Versions::FuncCreateData() = nullptr;
  modules::ModuleLoader::Reset();
  android::Bridge::Reset();
  net::QuDaoInterface::ResetInstance();
  host::CSHotStart::Unbind();
  host::CSHotMain::Unbind();
  resources::BuiltinResources::RestoreDefaults();
  host::CSGame::PerSecondCallBack = nullptr;
  host::CSGameManager::mCSGameManagerInIt = nullptr;
  host::AssetUtil::UIMainPanel.reset();
  core::Singleton<ui::UILayerMgr>::SetInstance(nullptr);
  core::Debug::SetEnabled(false);
}

}  // namespace

void BootTest::SetUp() {
  // The engine is reset before anything else, and the shell's own state is cleared before the new
  // folders, key and SDK are set up; done later, the clearing would wipe the module key and the
  // simulator again.
  testing_support::ResetEngine();
  capture_.Clear();
  ForgetProcessState();
  core::PlayerSettings::Get() = {};

  dir = std::make_unique<testing_support::TempDir>();
  readOnly = *dir / "readonly";
  persistent = *dir / "persistent";
  cache = *dir / "cache";
  sources = *dir / "src";
  server = *dir / "www";
  sourceSet = {};
  for (const fs::path& p : {readOnly, persistent, cache, sources, server})
    fs::create_directories(p);
  sourceSet.folder = sources;
  // The folders created above become the engine's own, and the settings database goes into the
  // persistent one, so it has to exist before Open.
  engine::Application::SetFolders(persistent.string(), cache.string(), readOnly.string());
  engine::StoredSettings::Open((persistent / "settings.db").string());

  std::string error;
  playerKey = (*dir / "player.pem").string();
  otherKey = (*dir / "other.pem").string();
  ASSERT_TRUE(pack::WriteKeyPair(playerKey, playerKey + ".pub", error)) << error;
  ASSERT_TRUE(pack::WriteKeyPair(otherKey, otherKey + ".pub", error)) << error;
  // Only the player's public key is installed. Whatever is signed with `otherKey` therefore
  // carries a signature that does not match it.
  ASSERT_TRUE(modules::ModuleLoader::SetPublicKey(ReadAll(playerKey + ".pub"), &error)) << error;
  sdk = android::ChannelSdkSimulator::Install({kChannelId, kAppData});
}

void BootTest::TearDown() {
  engine::FrameLoop::ResetWorld();
  ForgetProcessState();
  // The database file lies inside `dir`, so it is closed before the folder is deleted.
  engine::StoredSettings::Close();
  dir.reset();
  // Logging is switched on again in case the test or the boot turned it off; otherwise later tests
  // would miss their log lines.
  engine::EngineLog::SetEnabled(true);
}

void BootTest::AddModule(const std::string& path, const std::string& modulePath, Signing signing) {
  AddAssetFile(path, packages::AssetType::Text, modulePath);
  // AddAssetFile has just appended one package with one asset, so the two back() calls reach
  // exactly the asset added here.
  sourceSet.packages.back().assets.back().module = signing == Signing::Signed;
}

void BootTest::AddAsset(const std::string& path, packages::AssetType type,
                        const std::string& content) {
  // The content is written to a file of its own first and then copied like a module: "a/b" becomes
  // content/a/b.bin and from there files/a/b.
  const fs::path file = sources / "content" / (path + ".bin");
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  AddAssetFile(path, type, file);
}

// Each call makes a new package with a single asset, named after the path. Adding a path twice
// overwrites the copied file but still appends a second package.
void BootTest::AddAssetFile(const std::string& path, packages::AssetType type,
                            const fs::path& file) {
  const std::string relative = "files/" + path;
  fs::create_directories((sources / relative).parent_path());
  fs::copy_file(file, sources / relative, fs::copy_options::overwrite_existing);
  pack::PackageSource package;
  package.name = packages::PackageNameForPath(path);
  package.builtin = pack::Builtin::Pack;
  package.assets.push_back({path, type, relative, false});
  sourceSet.packages.push_back(std::move(package));
}

// Packs what was added so far, so the Add calls must come first. The other key gives a build that
// is well formed but signed by the wrong party.
void BootTest::BuildBuiltin(bool signWithOtherKey) {
  pack::BuildOptions options;
  options.version = "1";
  options.serverDir = server;
  options.builtinDir = readOnly;
  options.keyFile = signWithOtherKey ? otherKey : playerKey;
  pack::BuildResult result = pack::Build(sourceSet, options);
  // A failed assertion ends only this helper, not the test that called it.
  ASSERT_TRUE(result.ok()) << result.error;
}

// Changes one bit of a package inside the built pack file without changing its length, so the
// ranges in the pack table still fit. The package's content stays as it was, and only a check over
// its raw bytes can tell the difference.
void BootTest::TamperPacked(const std::string& packageName) {
  auto table = packages::ParsePackTable(ReadAll(readOnly / packages::kPackTableName), "cmp.json");
  ASSERT_TRUE(table.ok()) << table.error;
  const packages::PackRange* range = table.value.Find(packageName);
  ASSERT_NE(range, nullptr) << packageName;
  // The "internal attributes" of the first central directory entry: nothing reads them.
  std::fstream pack(readOnly / packages::kPackFileName,
                    std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(static_cast<std::size_t>(range->length), '\0');
  pack.seekg(range->offset);
  pack.read(bytes.data(), range->length);
  const std::size_t entry = bytes.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(entry, std::string::npos);
  // In a ZIP central directory entry the internal attributes start 36 bytes after the signature.
  // For a package at offset 1000 with its entry at 200, the byte changed is 1236.
  const std::streamoff at = range->offset + static_cast<std::streamoff>(entry) + 36;
  pack.seekp(at);
  // XOR with 1 is certain to change the byte, whatever it held; writing a fixed value might not.
  pack.put(static_cast<char>(bytes[entry + 36] ^ 0x01));
}

void BootTest::WriteBuiltinResource(const std::string& name, const std::string& content) {
  const fs::path file = readOnly / "Resources" / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

void BootTest::LoadFirstScene() {
  host::RegisterFirstScene();
  // The scene is loaded by name, so it has to be registered first.
  engine::SceneManager::LoadScene(host::kFirstSceneName);
}

std::vector<std::uint8_t> BootTest::ReadFileBytes(const std::string& path) {
  std::string text = ReadAll(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads the private key from its file at each call and throws if that fails, so an unusable key
// cannot pass for an empty signature.
std::string BootTest::SignAsPlayer(const std::vector<std::uint8_t>& bytes) const {
  std::string error;
  auto signer = pack::Signer::FromFile(playerKey, error);
  if (!signer) throw std::runtime_error(error);
  return signer->Sign(bytes);
}

bool BootTest::Logged(const std::string& part) const {
  return CountLogged(part) > 0;
}

int BootTest::CountLogged(const std::string& part) const {
  return capture_.Count(part);
}

}  // namespace boottest
