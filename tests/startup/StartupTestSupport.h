#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/StartupStep.h"
#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/SceneObject.h"
#include "resources/Operation.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

namespace host {
// Steps print by name in failure output.
inline void PrintTo(StartupStep::Value step, std::ostream* os) {
  *os << StartupStep::Name(step);
}
}  // namespace host

namespace startuptest {

namespace fs = std::filesystem;

// Where the start-up's screens and parts sit once shown.
inline constexpr const char* kChooser = "UI Root/Window/UIChooseVersionPanel(Clone)";
inline constexpr const char* kGrid = "UI Root/Window/UIChooseVersionPanel(Clone)/view/grid";
inline constexpr const char* kProgress = "UI Root/Window/UIFirstDownloadPanel(Clone)";
inline constexpr const char* kProgressTips =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/CheckingUpdate/Tips";
inline constexpr const char* kProgressBar =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/CheckingUpdate/updateslidernew";
inline constexpr const char* kFailureBox =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/UpdateResource";
inline constexpr const char* kFailureText =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/UpdateResource/background/message";
inline constexpr const char* kFailureButton =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/UpdateResource/confirm";
inline constexpr const char* kDialog = "UI Root/Tips/UIUpdateTips(Clone)";
inline constexpr const char* kDialogText = "UI Root/Tips/UIUpdateTips(Clone)/view/lb_content";
inline constexpr const char* kGameHud = "UI Root/Panel/GameHud";
inline constexpr const char* kGameNotice = "UI Root/Panel/GameHud/notice";

// The channel id the simulated SDK answers, so the entry list is "entry_list_7.txt".
inline constexpr int kChannelId = 7;
inline constexpr const char* kEntryListPath = "/serverlist/entry_list_7.txt";
inline constexpr const char* kConfigPath = "/vnbtapi";
inline constexpr const char* kResourcePath = "/Android/res/";
inline constexpr const char* kTwoEntries = R"({"code": "1", "data": "7#晨风服,8#暮雪服"})";

// A whole start-up per test: the demo content packed by the packer in a temporary folder (the
// built-in version 1, and what the server offers), the entry list on a loopback HTTPS server
// with a certificate authority made for the test run, the configuration and the resources on a
// loopback HTTP server, the channel SDK simulator, and the player's real boot from "FirstScene"
// with 20 ms frames.
class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // --- content ---
  // The demo content of `version` (1 or 2), copied into this test's folder; the font only when
  // asked for (its megabytes slow packing, and nothing in the start-up waits for it).
  pack::SourceSet DemoSources(int version, bool withFont = false);
  static void RemovePackage(pack::SourceSet& sources, std::string_view resourcePath);
  // Rewrites a file of a source set (its folder is this test's own copy).
  static void WriteSource(const pack::SourceSet& sources, const std::string& file,
                          const std::string& bytes);
  static nlohmann::json ReadSourceJson(const pack::SourceSet& sources, const std::string& file);
  // Packs `sources` as the installed version (built-in folder and server) ...
  pack::BuildResult Install(const pack::SourceSet& sources, const std::string& version = "1");
  // ... or as a newer version the server offers besides it (`otherKey`: its modules signed
  // with a key the player does not know).
  pack::BuildResult Offer(const pack::SourceSet& sources, const std::string& version = "2",
                          bool otherKey = false);
  // Serves `version` with its catalogue changed by `change` (under the new catalogue's name).
  void RewriteCatalogue(const std::string& version,
                        const std::function<void(packages::Catalogue&)>& change);
  // The server packages of `newer` that differ from `older`, by name.
  static std::vector<packages::CatalogueEntry> Changed(const pack::BuildResult& older,
                                                       const pack::BuildResult& newer);

  // --- servers ---
  void SetEntryList(const std::string& body);
  // The configuration at "/vnbtapi": the demo's keys (resources on the HTTP server, resource
  // version "1", CDN version "7", the dialog on) with `changes` merged over them (a null value
  // removes a key).
  void SetConfig(const nlohmann::json& changes = nlohmann::json::object());
  int Requests(const serve::Server& server, const std::string& path) const;
  // The queries of the configuration requests, in order, and the one for an entry id.
  std::vector<std::string> ConfigQueries() const;
  static std::string ConfigQuery(int id) {
    return "action=clientpzdata&platformid=" + std::to_string(id);
  }
  std::vector<serve::Request> RequestsTo(const serve::Server& server,
                                         const std::string& path) const;

  // --- running ---
  // The player's boot: settings, "FirstScene", frames until the start module has run "InIt".
  void Boot();
  // The player ends (everything of the process goes, the folders and servers stay) and boots
  // again.
  void Relaunch();
  // Frames until `done` holds (false once the wall-clock deadline passed), and exactly `count`
  // frames; both note each step the start-up passes.
  bool RunUntil(const std::function<bool()>& done);
  void RunFrames(int count);
  // Frames enough for a request, a template and a second try to have come and gone.
  void Settle() { RunFrames(60); }
  // Clicks the active object at `path` once the click interval of its listener allows it.
  bool Click(const std::string& path);
  bool Click(engine::SceneObject* go);

  // --- looking ---
  static bool Shown(const std::string& path);
  // The text of the label at `path` (active or not); "<no label>" when there is none.
  static std::string Text(const std::string& path);
  // The labels of the chooser's entry cells that are shown, in order.
  static std::vector<std::string> EntryLabels();
  static int EntryCells();
  // The shown entry cell at `index`, or null.
  static engine::SceneObject* EntryCell(int index);
  // The texts of the centre tips on screen.
  static std::vector<std::string> CenterTips();
  static std::vector<std::string> DownTips();
  bool Logged(std::string_view line) const;
  // The start-up's step, and every step it was seen at (once each, in order) while frames ran.
  static host::StartupStep::Value Step() { return host::StartupStep::Current(); }
  static const std::string& FailureText() { return host::StartupStep::FailureText(); }
  // The game module's loader has run and the game module took over.
  bool HandedOver() const;
  bool LoggedStartingWith(std::string_view prefix) const;
  // Files in the download folder, relative, sorted.
  std::vector<std::string> DownloadedFiles() const;
  std::vector<android::ChannelSdkSimulator::Command> SdkCommands() const;
  // The game-module loaders the hand-over started.
  const std::vector<std::shared_ptr<resources::Operation>>& GameLoaders() const { return loaders; }

  // Settings of the next Boot.
  bool trustTestCa = true;
  int channelId = kChannelId;
  std::string entryListHost;  // empty: the HTTPS server

  testing_support::TempDir dir;
  fs::path www, entryRoot, builtinDir, persistentDir, cacheDir;
  std::unique_ptr<serve::Server> entryServer;  // HTTPS: the entry list
  std::unique_ptr<serve::Server> webServer;    // HTTP: configuration and resources
  testing_support::LogCapture capture_;
  std::vector<std::string>& logs = capture_.texts();
  std::vector<host::StartupStep::Value> steps;

 private:
  void NoteStep();
  pack::BuildResult Pack(const pack::SourceSet& sources, const std::string& version, bool builtin,
                         bool otherKey = false);
  int sourceCopies_ = 0;
  std::vector<std::shared_ptr<resources::Operation>> loaders;
};

// The demo's version 1 installed and an entry list of one entry: the start-up goes straight on
// to the configuration.
class OneEntryStartup : public StartupTest {
 protected:
  void SetUp() override;
  pack::BuildResult installed;
};

// Version 2 offered beside the installed version 1.
class UpdateStartup : public OneEntryStartup {
 protected:
  // Version 2 on the server and named by the configuration; the packages it changes.
  void OfferUpdate(bool dialog, bool otherKey = false);
  std::int64_t ChangedBytes() const;
  // The download folder after version 2 was made local.
  std::vector<std::string> UpdatedFiles() const;
  int PackageRequests() const;
  // Runs frames until the game module runs, noting every text of the progress tip line and
  // whether the progress bar was ever shown.
  bool RunToHandOver();
  // The changed package named `name`.
  const packages::CatalogueEntry& ChangedEntry(std::string_view name) const;

  pack::BuildResult offered;
  std::vector<packages::CatalogueEntry> changed;
  std::vector<std::string> tips;
  bool barShown = false;
};

inline constexpr const char* kGamePackage = "ScriptableObject/PreloadRefresh.zip";
inline constexpr const char* kNoticeV1 = "版本 1：内置资源";
inline constexpr const char* kNoticeV2 = "版本 2：更新已完成，欢迎回来";

// Lines for the failure output of a test.
std::string Describe(const std::vector<std::string>& texts);

// Table cases print as their names in failure output (`using startuptest::PrintTo;` beside them).
template <class Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace startuptest
