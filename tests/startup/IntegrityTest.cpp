#include <fstream>
#include <limits>

#include "FullFolder.h"
#include "StartupTestSupport.h"
#include "platform/packages/Crypto.h"
#include "platform/packages/Formats.h"
#include "resources/Versions.h"

namespace startuptest {
namespace {

using startuptest::PrintTo;
using S = host::StartupStep::Value;

// An update that must never leave a broken install: what reaches the device is checked before
// it becomes the local version, and what is damaged on the device is fetched again.
class Integrity : public UpdateStartup {
 protected:
  fs::path StoredPath(const packages::CatalogueEntry& entry) const {
    return persistentDir / packages::StoredName(entry.name, entry.md5);
  }
  // The offered version's changed packages, placed in the download folder as a download that
  // ended before its commit leaves them.
  void PlaceChangedPackages() {
    // Copies from the server's folder to the stored names, so the start-up finds whole packages
    // and has nothing to fetch.
    for (const auto& entry : changed) {
      fs::create_directories(StoredPath(entry).parent_path());
      fs::copy_file(www / "Android" / "res" / entry.name, StoredPath(entry));
    }
  }
  bool HasVersionFile() const { return fs::exists(persistentDir / packages::kVersionFileName); }
  // The start-up stopped with the failure box on screen.
  bool StoppedOnTheFailureBox() {
    // Both must hold at the same moment: the box on screen and the step at Failed.
    return RunUntil([] { return Shown(kFailureBox) && Step() == S::Failed; });
  }
};

TEST_F(Integrity, AModuleSignedWithAnotherKeyIsRefusedBeforeTheCommit) {
  OfferUpdate(false, /*otherKey=*/true);
  Boot();
  ASSERT_TRUE(StoppedOnTheFailureBox()) << Describe(logs);
  // Both modules came signed with the other key; the first checked names its package.
  const std::string text = Text(kFailureText);
  EXPECT_TRUE(text.starts_with("ScriptableObject/StartData.zip: code module ")) << text;
  EXPECT_NE(text.find("refused: the signature does not verify"), std::string::npos) << text;
  EXPECT_EQ(FailureText(), text);
  EXPECT_EQ(resources::Versions::LocalVersion().version, "1");
  EXPECT_FALSE(HasVersionFile()) << "nothing was made local";
  EXPECT_TRUE(GameLoaders().empty());
  // Kept as the baseline for the relaunch. It equals the number of changed packages, because the
  // signature is looked at after the download.
  const int fetched = PackageRequests();
  EXPECT_EQ(fetched, static_cast<int>(changed.size()));

  // The next launch finds the same packages whole, and refuses them again before any commit.
  Relaunch();
  ASSERT_TRUE(StoppedOnTheFailureBox()) << Describe(logs);
  EXPECT_NE(Text(kFailureText).find("the signature does not verify"), std::string::npos);
  EXPECT_EQ(PackageRequests(), fetched) << "whole packages are not fetched again";
  EXPECT_FALSE(HasVersionFile());

  // Once the server stops offering it, the installed version starts.
  SetConfig({{"adResVersion", "1"}, {"ShowUpdateTip", false}});
  // Packages of the refused version still lie in the folder and must not disturb the installed
  // one.
  Relaunch();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV1; })) << Text(kGameNotice);
}

// A package that depends on one the catalogue does not list could never load: the catalogue is
// refused when it is read, naming both, and nothing is fetched or committed.
TEST_F(Integrity, ACatalogueDependencyThatIsNotListedIsRefusedNamingBoth) {
  OfferUpdate(false);
  RewriteCatalogue("2", [](packages::Catalogue& c) {
    for (auto& e : c.assets)
      if (e.name == "Text/GameNotice.zip") e.dependencies.push_back("Text/Missing.zip");
  });
  Boot();
  ASSERT_TRUE(RunUntil([] { return Step() == S::Failed; })) << Describe(logs);
  const std::string reason = "\"Text/GameNotice.zip\" depends on \"Text/Missing.zip\"";
  EXPECT_NE(FailureText().find(reason), std::string::npos) << FailureText();
  ASSERT_FALSE(DownTips().empty()) << "the red tip tells the player";
  EXPECT_NE(DownTips()[0].find(reason), std::string::npos) << DownTips()[0];
  EXPECT_EQ(PackageRequests(), 0);
  EXPECT_EQ(resources::Versions::LocalVersion().version, "1");
  EXPECT_TRUE(GameLoaders().empty());
}

// A load that fails in the game module is logged with its reason: here the notice's package is
// whole (its catalogue MD5) but holds a template where the notice's text should be.
TEST_F(Integrity, ANoticeThatDoesNotLoadIsLoggedByTheGameModule) {
  OfferUpdate(false);
  const fs::path res = www / "Android" / "res";
  fs::copy_file(res / "Prefabs/UIUpdateTips.zip", res / "Text/GameNotice.zip",
                fs::copy_options::overwrite_existing);
  std::string md5, error;
  ASSERT_TRUE(packages::Md5OfFile((res / "Text/GameNotice.zip").string(), md5, error)) << error;
  const auto length = static_cast<std::int64_t>(fs::file_size(res / "Text/GameNotice.zip"));
  RewriteCatalogue("2", [&](packages::Catalogue& c) {
    for (auto& e : c.assets)
      if (e.name == "Text/GameNotice.zip") {
        e.md5 = md5;
        e.length = length;
      }
  });
  Boot();
  ASSERT_TRUE(RunToHandOver()) << Describe(logs);
  EXPECT_TRUE(RunUntil([this] {
    return LoggedStartingWith("HotMain: the notice Text/GameNotice did not load: ");
  })) << Describe(logs);
}

// A catalogue whose lengths cannot be right: refused with the entry's name, nothing committed.
struct LengthCase {
  const char* name;
  std::function<void(packages::Catalogue&, const std::vector<packages::CatalogueEntry>&)> change;
  const char* reason;
};

class BadLengths : public Integrity, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(BadLengths, AreRefusedAndNothingIsCommitted) {
  OfferUpdate(false);
  // The offer comes first, as its catalogue is what gets rewritten.
  RewriteCatalogue("2", [&](packages::Catalogue& c) { GetParam().change(c, changed); });
  Boot();
  ASSERT_TRUE(RunUntil([] { return Step() == S::Failed; })) << Describe(logs);
  EXPECT_NE(FailureText().find(GetParam().reason), std::string::npos) << FailureText();
  ASSERT_FALSE(DownTips().empty()) << "the red tip tells the player";
  EXPECT_NE(DownTips()[0].find(GetParam().reason), std::string::npos) << DownTips()[0];
  Settle();
  // The lengths alone are enough to refuse it, before a single package is asked for.
  EXPECT_EQ(PackageRequests(), 0);
  EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{}) << "version 2 is not made local";
  EXPECT_TRUE(GameLoaders().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, BadLengths,
    ::testing::Values(
        LengthCase{"Overflowing",
                   [](packages::Catalogue& c, const std::vector<packages::CatalogueEntry>& ch) {
                     for (auto& e : c.assets)
                       if (e.name == ch[0].name)
                         e.length = std::numeric_limits<std::int64_t>::max();
                       else if (e.name == ch[1].name)
                         e.length = 1;
                   },
                   "makes the total overflow"},
        LengthCase{"AllZero",
                   [](packages::Catalogue& c, const std::vector<packages::CatalogueEntry>&) {
                     for (auto& e : c.assets) e.length = 0;
                   },
                   "length 0 for a file whose MD5 is not that of no bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage to an installed package, found and repaired by the next update check.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;
};

class DamagedPackage : public Integrity, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPackage, IsFetchedAgainByTheNextCheck) {
  OfferUpdate(false);
  Boot();
  ASSERT_TRUE(RunToHandOver()) << Describe(logs);
  // Shows version 2 really in use before the damage, so the second launch starts from a good
  // update.
  ASSERT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV2; })) << Text(kGameNotice);
  const packages::CatalogueEntry& game = ChangedEntry(kGamePackage);
  const std::string asked = kResourcePath + game.name;
  ASSERT_EQ(Requests(*webServer, asked), 1);

  GetParam().damage(StoredPath(game));
  Relaunch();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(Requests(*webServer, asked), 2);
  std::string md5, error;
  ASSERT_TRUE(packages::Md5OfFile(StoredPath(game).string(), md5, error)) << error;
  EXPECT_EQ(md5, game.md5);
  EXPECT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV2; })) << Text(kGameNotice);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPackage,
    ::testing::Values(DamageCase{"FlippedByte",
                                 [](const fs::path& p) {
                                   std::fstream f(p,
                                                  std::ios::in | std::ios::out | std::ios::binary);
                                   f.seekg(200);
                                   const char c = static_cast<char>(f.get());
                                   f.seekp(200);
                                   f.put(static_cast<char>(c ^ 0x01));
                                 }},
                      DamageCase{"Deleted", [](const fs::path& p) { fs::remove(p); }},
                      DamageCase{
                          "Truncated",
                          [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Integrity, ACommitThatFailsShowsTheSystemsTextAndKeepsTheInstalledVersion) {
  OfferUpdate(false);
  // The order matters: mounting hides what the folder held, so the packages are placed after it,
  // and they must be there before Fill() leaves no room for them.
  FullFolder full(persistentDir);
  PlaceChangedPackages();
  if (!full.Fill()) GTEST_SKIP() << "no folder can be made full here (root without mounting)";
  Boot();
  ASSERT_TRUE(StoppedOnTheFailureBox()) << Describe(logs);
  const std::string text = Text(kFailureText);
  // The reason comes from a real write into the folder, so the expected text fits whichever way it
  // was made full.
  EXPECT_NE(text.find(full.reason()), std::string::npos) << text;
  EXPECT_EQ(PackageRequests(), 0) << "the packages were already whole";
  EXPECT_TRUE(GameLoaders().empty()) << "no hand-over as if updated";
  EXPECT_EQ(resources::Versions::LocalVersion().version, "1");
  EXPECT_FALSE(HasVersionFile());
}

TEST_F(Integrity, AVersionCheckThatCannotWriteItsCacheStillStartsTheInstalledVersion) {
  OfferUpdate(false);
  FullFolder full(cacheDir);
  if (!full.Fill()) GTEST_SKIP() << "no folder can be made full here (root without mounting)";
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_TRUE(RunUntil([] { return Text(kGameNotice) == kNoticeV1; })) << Text(kGameNotice);
  // Unlike the failed commit, this failure is only logged: the update is passed over and the
  // installed version runs.
  EXPECT_TRUE(LoggedStartingWith("UpdateLogic: the version check cannot write its cache"))
      << Describe(logs);
  EXPECT_EQ(resources::Versions::LocalVersion().version, "1");
  EXPECT_EQ(PackageRequests(), 0);
}

TEST_F(Integrity, AResourceAddressOfLocalFilesIsRefused) {
  OfferUpdate(false);
  // The server's own folder, so that reading it would install version 2.
  SetConfig(
      {{"adResVersion", "2"}, {"ShowUpdateTip", false}, {"resUrl", "file://" + www.string()}});
  Boot();
  ASSERT_TRUE(StoppedOnTheFailureBox()) << Describe(logs);
  EXPECT_NE(Text(kFailureText).find("is not an http or https address"), std::string::npos)
      << Text(kFailureText);
  Settle();
  EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{});
  EXPECT_TRUE(GameLoaders().empty());
}

}  // namespace
}  // namespace startuptest
