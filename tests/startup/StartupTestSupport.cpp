/*
 * Runs the whole player inside the test process against two local servers and temporary folders. A
 * test packs sources with Install() or Offer(), sets what the servers answer, calls Boot(), and
 * then drives frames with RunUntil() while it reads the screen, the log and the servers' requests.
 * Relaunch() drops what lives in the player's process but keeps files, stored settings and
 * servers, which is how a second start is tested. The signing keys and certificates are made once
 * and shared by the tests of the program; the folders and servers belong to one test.
 */
#include "StartupTestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/PlayerSettings.h"
#include "core/Singleton.h"
#include "host/CSConstantPlatformID.h"
#include "host/CSHotMain.h"
#include "host/CSHotStart.h"
#include "host/FirstScene.h"
#include "host/InitializeDll.h"
#include "host/PlayerBoot.h"
#include "net/QuDaoInterface.h"
#include "platform/android/Bridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/http/Settings.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/packages/Crypto.h"
#include "resources/Download.h"
#include "resources/Versions.h"
#include "support/RunUntil.h"
#include "support/WorldTest.h"
#include "tools/pack/Signing.h"
#include "tools/serve/Certificates.h"
#include "ui/UILayerMgr.h"
#include "ui/UITipsViewPool.h"
#include "widgets/UIEventListener.h"
#include "widgets/UILabel.h"
#include "widgets/kit/UICamera.h"

namespace startuptest {
namespace {

// Made once per test program: the signing key pair and the test certificate authority.
struct SuiteFiles {
  testing_support::TempDir dir;
  std::string privateKeyFile;
  std::string otherPrivateKeyFile;  // a key the player does not know
  // Also the mark that the files were made: SetUpTestSuite() returns early once it is set, and
  // SetUp() refuses to run while it is empty.
  std::string publicKey;
  std::string caFile;
  serve::TestCertificates certificates;
};

// The static is built on the first call and lives until the program ends, so the paths kept in it
// stay usable for later suites.
SuiteFiles& Suite() {
  static SuiteFiles files;
  return files;
}

// Replaces a file that exists. Binary mode keeps the bytes exact, which matters where a file's
// name is taken from the MD5 of its text.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that does not open reads as empty text; the JSON parser then throws on it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void StartupTest::SetUpTestSuite() {
  SuiteFiles& suite = Suite();
  // GoogleTest calls this for each suite that uses the fixture; the key pairs and certificates are
  // made only the first time.
  if (!suite.publicKey.empty()) return;
  pack::KeyPair keys;
  std::string error;
  ASSERT_TRUE(pack::GenerateKeyPair(keys, error)) << error;
  suite.privateKeyFile = (suite.dir / "signing.pem").string();
  WriteFile(suite.privateKeyFile, keys.privateKeyPem);
  suite.publicKey = keys.publicKey;
  // The public half of this pair is not kept, so a module signed with it fails the check against
  // the key that Boot() hands to the player.
  pack::KeyPair other;
  ASSERT_TRUE(pack::GenerateKeyPair(other, error)) << error;
  suite.otherPrivateKeyFile = (suite.dir / "other.pem").string();
  WriteFile(suite.otherPrivateKeyFile, other.privateKeyPem);
  ASSERT_TRUE(serve::MakeTestCertificates(suite.certificates, error)) << error;
  suite.caFile = (suite.dir / "ca.pem").string();
  WriteFile(suite.caFile, suite.certificates.caCertificatePem);
}

void StartupTest::SetUp() {
  ASSERT_FALSE(Suite().publicKey.empty());
  testing_support::ResetEngine();
  capture_.Clear();
  resources::Versions::Reset();
  engine::Screen::SetSize(1334, 750);

  www = dir / "www";
  entryRoot = dir / "entry";
  builtinDir = dir / "readonly";
  persistentDir = dir / "persistent";
  cacheDir = dir / "cache";
  for (const fs::path& p :
       {www / "Android" / "res", entryRoot, builtinDir, persistentDir, cacheDir})
    fs::create_directories(p);
  engine::Application::SetFolders(persistentDir.string(), cacheDir.string(), builtinDir.string());
  engine::StoredSettings::Open((dir / "settings.db").string());

  const SuiteFiles& suite = Suite();
  // Only the entry server gets the certificate and its key, so trustTestCa in Boot() matters for
  // the entry list and not for the web server.
  entryServer = std::make_unique<serve::Server>(serve::ServerOptions{
      entryRoot, true, suite.certificates.certificatePem, suite.certificates.privateKeyPem, 0});
  webServer = std::make_unique<serve::Server>(serve::ServerOptions{www, false, {}, {}, 0});
  std::string error;
  ASSERT_TRUE(entryServer->Start(error)) << error;
  ASSERT_TRUE(webServer->Start(error)) << error;
  // The default answers: two entries, and a config that offers version 1. The config contains the
  // web server's address, so it is set after the servers have started.
  SetEntryList(kTwoEntries);
  SetConfig();
  host::StartupStep::Reset();
}

namespace {
// What ends with the player's process; files, stored settings and servers outlive it.
void EndProcess() {
  engine::FrameLoop::ResetWorld();
  resources::Download::ClearAll();
  resources::Versions::Reset();
  // Both host classes let go of their bindings while the module loader still holds its modules;
  // the loader is emptied after them.
  host::CSHotStart::Unbind();
  host::CSHotMain::Unbind();
  modules::ModuleLoader::Reset();
  host::CSConstantPlatformID::platformID = host::CSConstantPlatformID::kUnset;
  core::Singleton<ui::UILayerMgr>::SetInstance(nullptr);
  // Work still queued on the UI thread ends before the QuDaoInterface instance is reset, so it
  // does not run into the next launch.
  android::UiThread::WaitIdle();
  net::QuDaoInterface::ResetInstance();
  widgets::kit::UICamera::ResetInput();
  http::Settings::ClearExtraCaFile();
  core::PlayerSettings::Get() = {};
  host::StartupStep::Reset();
}
}  // namespace

// The servers keep their request lists, so counts go on over a relaunch: a package fetched once
// before and once after it counts 2. The logs, steps and loaders start empty again.
void StartupTest::Relaunch() {
  EndProcess();
  logs.clear();
  steps.clear();
  loaders.clear();
  Boot();
}

// GoogleTest calls this even when SetUp() stopped at a failed assertion, so the servers may not
// exist yet. The player's world ends first, while the servers still run.
void StartupTest::TearDown() {
  EndProcess();
  engine::StoredSettings::Close();
  if (entryServer) entryServer->Stop();
  if (webServer) webServer->Stop();
}

// Each call copies the staged files into a new folder (src1, src2 and so on), so a test can
// rewrite them without touching the stage or an earlier set. Packages are removed before the copy,
// so the font's files are not copied when it is left out.
pack::SourceSet StartupTest::DemoSources(int version, bool withFont) {
  const fs::path stage = fs::path(STARTUP_STAGE_DIR) / ("v" + std::to_string(version));
  auto loaded = pack::LoadSources(stage);
  // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(loaded.ok()) << loaded.error;
  pack::SourceSet sources = std::move(loaded.value);
  if (!withFont) RemovePackage(sources, "Font/simhei");
  const fs::path copy = dir / ("src" + std::to_string(++sourceCopies_));
  for (const pack::PackageSource& package : sources.packages)
    for (const pack::AssetSource& asset : package.assets) {
      fs::create_directories((copy / asset.file).parent_path());
      // Without overwrite_existing, copy_file would throw when two assets name the same file.
      fs::copy_file(stage / asset.file, copy / asset.file, fs::copy_options::overwrite_existing);
    }
  // Changed only after the copy; from here WriteSource() and Pack() work on the copy.
  sources.folder = copy;
  return sources;
}

// Takes the package off the list only: its files stay in the folder, and dependencies that other
// packages have on it are left as they are. A name that is not listed changes nothing.
void StartupTest::RemovePackage(pack::SourceSet& sources, std::string_view resourcePath) {
  const std::string name = packages::PackageNameForPath(resourcePath);
  std::erase_if(sources.packages, [&](const pack::PackageSource& p) { return p.name == name; });
}

// Has an effect only when it comes before the set is packed, and only for a file that one of the
// set's assets names.
void StartupTest::WriteSource(const pack::SourceSet& sources, const std::string& file,
                              const std::string& bytes) {
  WriteFile(sources.folder / file, bytes);
}

nlohmann::json StartupTest::ReadSourceJson(const pack::SourceSet& sources,
                                           const std::string& file) {
  return nlohmann::json::parse(ReadFile(sources.folder / file));
}

// Every version is built into the same server folder, so an offered version lies beside the
// installed one. With builtin set, the build also fills the folder the player knows as its
// read-only one.
pack::BuildResult StartupTest::Pack(const pack::SourceSet& sources, const std::string& version,
                                    bool builtin, bool otherKey) {
  pack::BuildOptions options;
  options.version = version;
  options.serverDir = www / "Android" / "res";
  if (builtin) options.builtinDir = builtinDir;
  options.keyFile = otherKey ? Suite().otherPrivateKeyFile : Suite().privateKeyFile;
  pack::BuildResult result = pack::Build(sources, options);
  EXPECT_TRUE(result.ok()) << result.error;
  return result;
}

pack::BuildResult StartupTest::Install(const pack::SourceSet& sources, const std::string& version) {
  return Pack(sources, version, true);
}

// Builds for the server only, so the device has to download what is new in this version.
pack::BuildResult StartupTest::Offer(const pack::SourceSet& sources, const std::string& version,
                                     bool otherKey) {
  return Pack(sources, version, false, otherKey);
}

// Swaps in a changed catalogue after the build, to offer contents the packer would not write. A
// catalogue that does not parse ends the call before the version file is written, so the server
// goes on offering the old one.
void StartupTest::RewriteCatalogue(const std::string& version,
                                   const std::function<void(packages::Catalogue&)>& change) {
  const fs::path res = www / "Android" / "res";
  auto versions = nlohmann::json::parse(ReadFile(res / packages::kVersionFileName));
  for (auto& entry : versions["versions"]) {
    if (entry["version"] != version) continue;
    const std::string old = entry["catalogue"];
    auto parsed = packages::ParseCatalogue(ReadFile(res / old), old);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    change(parsed.value);
    const std::string text = packages::ToJson(parsed.value);
    // The file name comes from the MD5 of the text, so a changed catalogue gets a new name and the
    // version's entry must point to it. The old file stays in the folder.
    const std::string name = packages::CatalogueFileName(packages::Md5Hex(text));
    WriteFile(res / name, text);
    entry["catalogue"] = name;
  }
  WriteFile(res / packages::kVersionFileName, versions.dump());
}

// What an update has to fetch: with a and b installed and a, a new b and c offered, the result is
// b and c. A package that exists only in the older version is not reported.
std::vector<packages::CatalogueEntry> StartupTest::Changed(const pack::BuildResult& older,
                                                           const pack::BuildResult& newer) {
  std::vector<packages::CatalogueEntry> changed;
  for (const packages::CatalogueEntry& entry : newer.catalogue.assets) {
    const packages::CatalogueEntry* before = older.catalogue.Find(entry.name);
    if (!before || before->md5 != entry.md5) changed.push_back(entry);
  }
  return changed;
}

void StartupTest::SetEntryList(const std::string& body) {
  entryServer->SetContent(kEntryListPath, body);
}

// Each call starts from these defaults and not from the last config: setting adResVersion to 2 and
// then, in a second call, only ShowUpdateTip offers version 1 again.
void StartupTest::SetConfig(const nlohmann::json& changes) {
  nlohmann::json config = {{"resUrl", webServer->baseUrl()},
                           {"CDNVersion", "7"},
                           {"resourcesUrl", "res"},
                           {"adResVersion", "1"},
                           {"ShowUpdateTip", true}};
  // A merge patch replaces the keys it names, adds new ones and removes those given as null.
  config.merge_patch(changes);
  webServer->SetContent(kConfigPath, config.dump());
}

int StartupTest::Requests(const serve::Server& server, const std::string& path) const {
  return server.CountRequests(path);
}

std::vector<std::string> StartupTest::ConfigQueries() const {
  std::vector<std::string> out;
  for (const serve::Request& r : RequestsTo(*webServer, kConfigPath)) out.push_back(r.query);
  return out;
}

std::vector<serve::Request> StartupTest::RequestsTo(const serve::Server& server,
                                                    const std::string& path) const {
  std::vector<serve::Request> out;
  for (serve::Request& r : server.requests())
    if (r.path == path) out.push_back(std::move(r));
  return out;
}

// Packages, config and entry list must be in place before this call. A failed assertion in here
// ends only Boot(), and the test's next lines still run.
void StartupTest::Boot() {
  core::PlayerSettings& settings = core::PlayerSettings::Get();
  // Starts from the defaults, so that nothing set for an earlier launch stays in force.
  settings = {};
  settings.entryListHost = entryListHost.empty() ? entryServer->baseUrl() : entryListHost;
  settings.configHost = webServer->baseUrl();
  settings.localNetworkHost = webServer->baseUrl();
  settings.modulePublicKey = Suite().publicKey;
  if (trustTestCa) settings.extraCaFile = Suite().caFile;
  settings.channelId = channelId;
  std::string error;
  ASSERT_TRUE(host::StartPlayer(&error)) << error;
  // The real loader, watched: the test sees every hand-over and how it ended.
  resources::Versions::FuncCreateData() = [this]() -> std::shared_ptr<resources::Operation> {
    auto loader = host::InitializeDll::Create();
    loaders.push_back(loader);
    return loader;
  };
  // The watched loader is in place before the first scene loads, so the first hand-over is already
  // recorded.
  engine::SceneManager::LoadScene(host::kFirstSceneName);
  ASSERT_TRUE(RunUntil([] { return engine::SceneObject::Find("CoroutineManager") != nullptr; }))
      << "the start module never ran; log:\n"
      << Describe(logs);
}

// Called once a frame, it keeps changes only: A, A, B, A is stored as A, B, A. A step that begins
// and ends within one frame is not seen.
void StartupTest::NoteStep() {
  if (steps.empty() || steps.back() != Step()) steps.push_back(Step());
}

// The step alone is not enough: the newest loader must also have ended with success. The check for
// an empty list comes before back().
bool StartupTest::HandedOver() const {
  return Step() == host::StartupStep::Value::HandedOver && !loaders.empty() &&
         loaders.back()->isDone() && loaders.back()->status == resources::OperationStatus::Success;
}

bool StartupTest::RunUntil(const std::function<bool()>& done) {
  return testing_support::RunUntil(done, testing_support::kWaitDeadline, [this] { NoteStep(); });
}

// The per-frame callback does the counting, and the steps are noted here just as in RunUntil().
void StartupTest::RunFrames(int count) {
  int ran = 0;
  EXPECT_TRUE(testing_support::RunUntil([&] { return ran == count; },
                                        testing_support::kWaitDeadline,
                                        [&] {
                                          ++ran;
                                          NoteStep();
                                        }))
      << ran << " of " << count << " frames ran within the deadline";
}

bool StartupTest::Click(const std::string& path) {
  return Click(engine::SceneObject::Find(path));
}

// True means that the click was sent, not that it had an effect; false means that the object was
// missing or went away during the wait.
bool StartupTest::Click(engine::SceneObject* go) {
  if (!go) return false;
  // The wait below runs frames, and they may destroy the object. The reference is tested
  // afterwards, and the raw pointer is not used again.
  engine::ObjectRef<engine::SceneObject> target(go);
  if (auto* listener = go->GetComponent<widgets::UIEventListener>()) {
    // Worked out before any frame runs, so the wait does not touch the listener. With a last click
    // at 10.0 and an interval of 0.5, the click is sent once the time has passed 10.55.
    const float ready = listener->mLastClickTime + listener->ClickIntervalTime + 0.05f;
    RunUntil([&] { return engine::Time::time() > ready; });
  }
  if (!target) return false;
  widgets::kit::UICamera::ClickObject(target.get());
  return true;
}

bool StartupTest::Shown(const std::string& path) {
  return engine::SceneObject::Find(path) != nullptr;
}

namespace {
// Looks up the root by name and the rest of the path below it: "UI Root/Window/bg" becomes "UI
// Root" and "Window/bg". A path without a slash is the root itself.
engine::SceneObject* FindAny(const std::string& path) {
  std::size_t slash = path.find('/');
  engine::SceneObject* root = engine::SceneObject::Find(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  engine::Transform* t = root->transform().Find(path.substr(slash + 1));
  return t ? t->sceneObject() : nullptr;
}
}  // namespace

std::string StartupTest::Text(const std::string& path) {
  engine::SceneObject* go = FindAny(path);
  auto* label = go ? go->GetComponent<widgets::UILabel>() : nullptr;
  // The marker tells a missing label from one whose text is empty.
  return label ? label->text() : "<no label>";
}

// Inactive cells are left out. An active cell without a name label still gives a marker, so
// EntryCells() counts it too.
std::vector<std::string> StartupTest::EntryLabels() {
  std::vector<std::string> out;
  engine::SceneObject* grid = engine::SceneObject::Find(kGrid);
  if (!grid) return out;
  for (engine::Transform* cell : grid->transform().children()) {
    if (!cell->sceneObject()->activeSelf()) continue;
    engine::Transform* name = cell->Find("name");
    auto* label = name ? name->sceneObject()->GetComponent<widgets::UILabel>() : nullptr;
    out.push_back(label ? label->text() : "<no label>");
  }
  return out;
}

int StartupTest::EntryCells() {
  return static_cast<int>(EntryLabels().size());
}

// Counts active cells only, in the order of EntryLabels(), because index goes down only after
// activeSelf() holds. With the second of three cells inactive, index 1 gives the third. An index
// out of range gives null.
engine::SceneObject* StartupTest::EntryCell(int index) {
  engine::SceneObject* grid = engine::SceneObject::Find(kGrid);
  if (!grid) return nullptr;
  for (engine::Transform* cell : grid->transform().children())
    if (cell->sceneObject()->activeSelf() && index-- == 0) return cell->sceneObject();
  return nullptr;
}

namespace {
// Empty when there is no pool, and tips without a text are skipped, so callers check for an empty
// list before they read its first element.
std::vector<std::string> TipTexts(ui::UITipsViewPool::TipsViewType kind) {
  std::vector<std::string> out;
  ui::UITipsViewPool* pool = ui::UITipsViewPool::Instance();
  if (!pool) return out;
  for (auto& view : pool->ShownTips(kind))
    if (view->text()) out.push_back(view->text()->text());
  return out;
}
}  // namespace

std::vector<std::string> StartupTest::CenterTips() {
  return TipTexts(ui::UITipsViewPool::TipsViewType::Center);
}

std::vector<std::string> StartupTest::DownTips() {
  return TipTexts(ui::UITipsViewPool::TipsViewType::Down);
}

bool StartupTest::Logged(std::string_view line) const {
  return std::find(logs.begin(), logs.end(), line) != logs.end();
}

// For lines that end in a reason which varies; Logged() needs the whole line.
bool StartupTest::LoggedStartingWith(std::string_view prefix) const {
  return std::any_of(logs.begin(), logs.end(),
                     [&](const std::string& l) { return l.starts_with(prefix); });
}

// A directory walk has no fixed order, so the paths are sorted to compare equal to lists such as
// UpdatedFiles().
std::vector<std::string> StartupTest::DownloadedFiles() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(persistentDir))
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), persistentDir).string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<android::ChannelSdkSimulator::Command> StartupTest::SdkCommands() const {
  // Commands may still be queued on the UI thread; waiting first makes the list complete up to
  // this call.
  android::UiThread::WaitIdle();
  auto activity = android::PlatformClass::Open(android::Bridge::kPlayerClass)
                      .GetStatic<android::ObjectHandle>(android::Bridge::kCurrentActivity);
  auto sdk = std::dynamic_pointer_cast<android::ChannelSdkSimulator>(activity);
  return sdk ? sdk->Commands() : std::vector<android::ChannelSdkSimulator::Command>{};
}

// The base comes first, since it makes the folders and servers used here. Its list of two entries
// is then replaced by one, and the build result is kept for the comparison in OfferUpdate().
void OneEntryStartup::SetUp() {
  StartupTest::SetUp();
  installed = Install(DemoSources(1));
  SetEntryList(R"({"code": "1", "data": "7#晨风服"})");
}

// Needs the installed version's build result, which it compares with the offered one. Call it
// before Boot() or Relaunch(), so that the version check finds the new config.
void UpdateStartup::OfferUpdate(bool dialog, bool otherKey) {
  pack::SourceSet newer = DemoSources(2);
  RemovePackage(newer, "Texture/game_banner");  // its megabytes would only slow the tests
  offered = Offer(newer, "2", otherKey);
  changed = Changed(installed, offered);
  SetConfig({{"adResVersion", "2"}, {"ShowUpdateTip", dialog}});
}

std::int64_t UpdateStartup::ChangedBytes() const {
  std::int64_t total = 0;
  for (const auto& entry : changed) total += entry.length;
  return total;
}

// What the persistent folder should hold after an update. It uses the catalogue name from the
// build, so it does not fit a catalogue renamed by RewriteCatalogue().
std::vector<std::string> UpdateStartup::UpdatedFiles() const {
  std::vector<std::string> files = {"Version.json", offered.catalogueFile};
  for (const auto& entry : changed) files.push_back(packages::StoredName(entry.name, entry.md5));
  std::sort(files.begin(), files.end());
  return files;
}

// Counts packages only, not the version file or catalogues, and counts a package again each time
// it is asked for. The count covers all launches of the test.
int UpdateStartup::PackageRequests() const {
  int count = 0;
  for (const serve::Request& r : webServer->requests())
    if (r.path.starts_with(kResourcePath) && r.path.ends_with(".zip")) ++count;
  return count;
}

// Notes the progress bar and the tips while it waits, since both may be gone by the hand-over. A
// tip that stays for many frames is stored once.
bool UpdateStartup::RunToHandOver() {
  return RunUntil([this] {
    if (Shown(kProgressBar)) barShown = true;
    if (Shown(kProgressTips)) {
      std::string tip = Text(kProgressTips);
      if (tips.empty() || tips.back() != tip) tips.push_back(tip);
    }
    return HandedOver();
  });
}

// The reference points into changed and holds until the next OfferUpdate(). An unknown name fails
// the test and gives the first entry, so changed must not be empty.
const packages::CatalogueEntry& UpdateStartup::ChangedEntry(std::string_view name) const {
  for (const auto& entry : changed)
    if (entry.name == name) return entry;
  ADD_FAILURE() << name << " is not among the changed packages";
  return changed.front();
}

std::string Describe(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += "  " + t + "\n";
  return out;
}

}  // namespace startuptest
