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

#include "platform/android/ChannelSdkSimulator.h"
#include "platform/engine/SceneObject.h"
#include "resources/Operation.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/pack/Packer.h"
#include "tools/serve/Server.h"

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
// The game module's line once it runs.
inline constexpr const char* kGameModuleLine = "HotMain.InIt: the demo game module has taken over";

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
  // ... or as a newer version the server offers besides it.
  pack::BuildResult Offer(const pack::SourceSet& sources, const std::string& version = "2");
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
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 1500);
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

 private:
  pack::BuildResult Pack(const pack::SourceSet& sources, const std::string& version, bool builtin);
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
