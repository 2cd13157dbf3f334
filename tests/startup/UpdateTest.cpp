/*
 * Runs whole start-ups against the local servers and checks each from three sides: what the screen
 * shows, what the web server was asked for, and what lies in the download folder. A test lays out
 * its content and server faults first, then calls Boot and runs frames until a condition holds.
 * Accepted, declined, failing and unneeded updates are covered, and so is a game module that
 * cannot run. Where something must not happen, the test lets further frames pass before it looks.
 */
#include <cstdio>

#include "StartupTestSupport.h"
#include "core/UtilityFrame.h"
#include "platform/engine/Application.h"
#include "platform/packages/Crypto.h"
#include "platform/packages/Formats.h"
#include "resources/Download.h"
#include "resources/Versions.h"

namespace startuptest {
namespace {

using startuptest::PrintTo;

// The tests accept the update with btn_right; btn_left and btn_close both decline it.
inline constexpr const char* kRightButton = "UI Root/Tips/UIUpdateTips(Clone)/events/btn_right";
inline constexpr const char* kLeftButton = "UI Root/Tips/UIUpdateTips(Clone)/events/btn_left";
inline constexpr const char* kCloseButton = "UI Root/Tips/UIUpdateTips(Clone)/events/btn_close";
using Update = UpdateStartup;

// OfferUpdate is not called here, so the configuration still names version 1, the one installed,
// and no package differs.
TEST_F(Update, NothingToUpdateHandsOverAtOnce) {
  Boot();
  ASSERT_TRUE(RunToHandOver()) << Describe(logs);
  EXPECT_FALSE(barShown) << "the progress view is never shown";
  EXPECT_FALSE(Shown(kProgress));
  EXPECT_EQ(engine::SceneObject::Find(kDialog), nullptr);
  EXPECT_EQ(PackageRequests(), 0);
  EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{});
  ASSERT_EQ(GameLoaders().size(), 1u);
  // The notice may appear some frames after the hand-over, so it is waited for; on a timeout the
  // message prints the text last seen.
  EXPECT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV1; })) << Text(kGameNotice);
}

TEST_F(Update, AcceptedDialogDownloadsWithProgressAndHandsOverToTheNewVersion) {
  OfferUpdate(true);
  // Must be an ASSERT, because changed[0] is indexed right below. The fault there serves that
  // package at four times its length per second, which stretches the download to about a quarter
  // of a second.
  ASSERT_EQ(changed.size(), 2u) << "the game module's package and its notice";
  // Slow enough to be watched: the progress shows several reports.
  webServer->SetFault(kResourcePath + changed[0].name,
                      serve::Fault{.bytesPerSecond = changed[0].length * 4});
  Boot();
  ASSERT_TRUE(RunUntil([] { return Shown(kDialog); })) << Describe(logs);
  char size[32];
  // Repeats the dialog's figure in float arithmetic with two decimals, so the strings can be
  // compared exactly: 1572864 changed bytes become 1.50.
  std::snprintf(size, sizeof size, "%.2f",
                static_cast<float>(ChangedBytes()) * (1.0f / 1024.0f) * (1.0f / 1024.0f));
  EXPECT_EQ(Text(kDialogText),
            std::string("[efe7d0]当前版本有更新,更新大小为") + size + "M,是否进行更新?");
  EXPECT_TRUE(Shown(kProgress)) << "the panel stays under the dialog";
  EXPECT_FALSE(Shown(kProgressBar));
  // Has to be checked before the click, since the right button is what starts the download.
  EXPECT_EQ(PackageRequests(), 0) << "nothing is fetched before the answer";

  ASSERT_TRUE(Click(kRightButton));
  EXPECT_FALSE(Shown(kDialog)) << "the answer hides the dialog";
  ASSERT_TRUE(RunToHandOver()) << Describe(logs);
  using S = host::StartupStep::Value;
  // Booting is dropped first, so the comparison holds whether or not a frame was noted in that
  // step.
  std::erase(steps, S::Booting);
  EXPECT_EQ(steps, (std::vector<S>{S::Chooser, S::Configuration, S::Check, S::SizeDialog,
                                   S::Download, S::HandedOver}));
  EXPECT_TRUE(barShown);
  ASSERT_FALSE(tips.empty());
  EXPECT_EQ(tips.front(), "正在检测资源更新");
  const std::string total = core::UtilityFrame::FormatBytes(ChangedBytes());
  // The amount loaded so far and the speed depend on timing, so only the fixed parts of the line
  // are matched: its opening words, the total after the slash and the closing "/s".
  auto progressText = [&](const std::string& t) {
    return t.starts_with("正在更新游戏运行必需的数据 ") &&
           t.find("/" + total + ",  网速：") != std::string::npos && t.ends_with("/s");
  };
  EXPECT_TRUE(std::any_of(tips.begin(), tips.end(), progressText)) << Describe(tips);

  EXPECT_FALSE(Shown(kProgress)) << "the panel closes at the hand-over";
  EXPECT_EQ(DownloadedFiles(), UpdatedFiles());
  for (const auto& entry : changed) {
    auto asked = RequestsTo(*webServer, kResourcePath + entry.name);
    // One request for each changed package means that none was retried or fetched twice.
    ASSERT_EQ(asked.size(), 1u) << entry.name;
    EXPECT_EQ(asked[0].query, "v=7");
  }
  // Together with the loop above this rules out requests for other packages: two changed packages
  // asked for once each already make up the whole count of 2.
  EXPECT_EQ(PackageRequests(), static_cast<int>(changed.size()));
  EXPECT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV2; }))
      << "the game runs on the downloaded version: " << Text(kGameNotice);
}

// The same update as above with the dialog switched off in the configuration: no click is made,
// yet the same files must end up in the download folder.
TEST_F(Update, WithoutTheDialogTheDownloadStartsAtOnce) {
  OfferUpdate(false);
  Boot();
  ASSERT_TRUE(RunToHandOver()) << Describe(logs);
  EXPECT_TRUE(barShown);
  EXPECT_EQ(engine::SceneObject::Find(kDialog), nullptr);
  EXPECT_EQ(DownloadedFiles(), UpdatedFiles());
}

// The parameter is the scene path of the button that declines; both buttons must leave the same
// state.
class DeclinedDialog : public Update, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeclinedDialog, LeavesTheProgressPanelWithNothingRunning) {
  OfferUpdate(true);
  Boot();
  ASSERT_TRUE(RunUntil([] { return Shown(kDialog); })) << Describe(logs);
  ASSERT_TRUE(Click(GetParam()));
  EXPECT_TRUE(Logged("Close update tips"));
  EXPECT_FALSE(Shown(kDialog));
  // An absence shows only with time: these 60 frames give a late request or hand-over the chance
  // to appear before the checks below.
  Settle();
  EXPECT_TRUE(Shown(kProgress));
  EXPECT_FALSE(Shown(kProgressBar));
  EXPECT_EQ(PackageRequests(), 0);
  EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{});
  EXPECT_TRUE(GameLoaders().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, DeclinedDialog, ::testing::Values(kLeftButton, kCloseButton),
                         [](const auto& info) {
                           // Test names within a suite must be unique, and every path that does
                           // not end in "left" is named Close, so another button needs a branch of
                           // its own here.
                           return std::string(info.param).ends_with("left") ? "Left" : "Close";
                         });

// A download that goes wrong on every try.
struct FailureCase {
  // Becomes the suffix of the test's name, so gtest accepts only letters, digits and underscores.
  const char* name;
  serve::Fault fault;
};

class FailedDownload : public Update, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedDownload, ShowsTheFailureBoxAndItsButtonEndsTheGame) {
  OfferUpdate(false);
  // Refers into `changed`, which therefore must not be refilled while the test still uses it.
  const packages::CatalogueEntry& broken = changed[0];
  webServer->SetFault(kResourcePath + broken.name, GetParam().fault);
  Boot();
  ASSERT_TRUE(RunUntil([] { return Shown(kFailureBox); })) << Describe(logs);
  const std::string error = Text(kFailureText);
  EXPECT_TRUE(error.starts_with("down error:::")) << error;
  EXPECT_NE(error.find(broken.name), std::string::npos) << error;
  // Requests are counted only after this line is logged; the count is then compared with a second
  // one taken after Settle.
  ASSERT_TRUE(RunUntil([this] { return Logged("download error:0001"); })) << Describe(logs);
  const int asked = Requests(*webServer, kResourcePath + broken.name);
  // The first try plus the retries: a MaxRetryTimes of 3 would make 4 requests.
  EXPECT_EQ(asked, 1 + resources::Download::MaxRetryTimes);
  Settle();
  EXPECT_EQ(Requests(*webServer, kResourcePath + broken.name), asked) << "no retry after the box";
  EXPECT_TRUE(GameLoaders().empty()) << "no hand-over over a failed download";
  EXPECT_FALSE(HandedOver());
  // The old version stays local; the packages that did arrive whole wait in the download folder
  // under their MD5 names, which nothing installed names, for the next try.
  for (const std::string& file : DownloadedFiles()) {
    const auto entry = std::find_if(changed.begin(), changed.end(), [&](const auto& e) {
      return packages::StoredName(e.name, e.md5) == file;
    });
    // Guards the dereferences below. With an empty download folder the loop does not run at all,
    // which is valid too, as the other package need not have arrived.
    ASSERT_NE(entry, changed.end()) << file << ": the old version stays local";
    EXPECT_NE(entry->name, broken.name);
    std::string md5, error;
    // The hash is taken from the bytes on disk, so a partly written file under a correct name
    // would still be caught.
    EXPECT_TRUE(packages::Md5OfFile((persistentDir / file).string(), md5, error)) << error;
    EXPECT_EQ(md5, entry->md5) << file;
  }
  // Reads the simulator's commands anew at each call, so the empty result before the click and the
  // single command after it tie finishGame to the button.
  auto finishGame = [this] {
    std::vector<android::ChannelSdkSimulator::Command> found;
    for (auto& c : SdkCommands())
      if (c.method == "finishGame") found.push_back(c);
    return found;
  };
  EXPECT_TRUE(finishGame().empty());

  ASSERT_TRUE(Click(kFailureButton));
  auto commands = finishGame();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(commands[0].args.empty());
  EXPECT_TRUE(commands[0].onUiThread) << "posted, not called";
  EXPECT_TRUE(engine::Application::quitRequested()) << "the player ends after this frame";
  EXPECT_FALSE(engine::Application::restartRequested());
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedDownload,
                         ::testing::Values(FailureCase{"Cut", serve::Fault{.cutAfterBytes = 100}},
                                           FailureCase{"Corrupted", serve::Fault{.corrupt = true}},
                                           FailureCase{"NotFound", serve::Fault{.status = 404}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Update, AFailedSizeCheckShowsTheFailureInsteadOfHandingOver) {
  OfferUpdate(false);
  Boot();
  // The local catalogue goes empty once the panels are loaded, so the size check cannot measure.
  ASSERT_TRUE(RunUntil([] { return Shown(kProgress); })) << Describe(logs);
  // No frame runs between the wait above and this swap, so the start-up meets the empty catalogue
  // when it next runs.
  resources::Versions::SetLocal(packages::VersionFile{},
                                std::make_shared<const packages::Catalogue>());
  ASSERT_TRUE(RunUntil([] { return !DownTips().empty(); })) << Describe(logs);
  // An empty catalogue is enough to get this message, although the pointer set above is not null.
  // The text is searched for inside the tip because a colour code can stand before it.
  EXPECT_NE(DownTips()[0].find("资源更新检测失败   local assetsList is null"), std::string::npos)
      << DownTips()[0];
  Settle();
  EXPECT_TRUE(GameLoaders().empty());
  EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{})
      << "the server version is not made local";
  EXPECT_EQ(PackageRequests(), 0);
  EXPECT_TRUE(Shown(kProgress));
}

// A game module that cannot run. Unsigned code is refused before the hand-over, on the failure
// box; signed bytes that are no code fail the loader the hand-over starts.
struct ModuleCase {
  const char* name;
  // Written over the file of the first asset in the game module's package.
  std::string bytes;
  bool signed_;
  const char* refused;  // the failure box's reason; "" when the loader is started
};

class MissingGameModule : public Update, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(MissingGameModule, RunsNothing) {
  pack::SourceSet sources = DemoSources(1);
  // Iterates by reference so that the changed signing flag reaches the packer. If no package had
  // this name, the unchanged demo would start normally and the wait for Failed would run out.
  for (auto& package : sources.packages)
    if (package.name == kGamePackage) {
      package.assets.front().module = GetParam().signed_;
      WriteSource(sources, package.assets.front().file, GetParam().bytes);
    }
  // Replaces the version 1 that SetUp installed, and has to come before Boot.
  installed = Install(sources);
  Boot();
  ASSERT_TRUE(RunUntil([] { return Step() == host::StartupStep::Value::Failed; }))
      << Describe(logs);
  // Tests the first character, so `refused` must point to a string and never be null. The Unsigned
  // case takes this branch, NotASharedObject the other.
  if (*GetParam().refused) {
    EXPECT_TRUE(Shown(kFailureBox));
    EXPECT_NE(Text(kFailureText).find(GetParam().refused), std::string::npos) << Text(kFailureText);
    EXPECT_TRUE(GameLoaders().empty());
  } else {
    // Here the hand-over did start a loader, so the failure is read from that operation as well as
    // from the start-up's own text.
    ASSERT_EQ(GameLoaders().size(), 1u);
    EXPECT_EQ(GameLoaders().front()->status, resources::OperationStatus::Failed);
    EXPECT_EQ(GameLoaders().front()->error, "UIHotResPanel is null");
    EXPECT_TRUE(FailureText().starts_with("game module: ")) << FailureText();
  }
  EXPECT_FALSE(HandedOver());
  EXPECT_FALSE(Shown(kGameHud));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, MissingGameModule,
    ::testing::Values(ModuleCase{"NotASharedObject", "not code", true, ""},
                      ModuleCase{"Unsigned", "not code either", false,
                                 "ScriptableObject/PreloadRefresh.zip: code module "
                                 "'ScriptableObject/PreloadRefresh': refused: not signed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startuptest
