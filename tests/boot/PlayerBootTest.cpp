/*
 * Calls StartPlayer directly and checks how it spreads the player settings over the module loader,
 * the HTTP layer, the downloader, the channel interface and the scene list. Most of these targets
 * are static and outlive a test, so the fixture clears the key before a test and puts the other
 * values back after it. Stored channel settings are checked against the player settings, and
 * faulty settings must be reported without ending the start-up.
 */
#include <fstream>
#include <string>

#include "BootFixture.h"
#include "core/PlayerSettings.h"
#include "host/FirstScene.h"
#include "host/PlayerBoot.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StoredSettings.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "platform/modules/ModuleLoader.h"
#include "resources/Download.h"
#include "resources/Files.h"
#include "tools/serve/Certificates.h"

namespace boottest {
namespace {
using android::ChannelSdkSettings;
using core::PlayerSettings;

class PlayerStart : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    // The base fixture installs the player's key. Clearing it lets a later hasPublicKey() prove
    // that StartPlayer set one.
    modules::ModuleLoader::ClearPublicKey();
    std::string error;
    ASSERT_TRUE(resources::files::ReadText(playerKey + ".pub", &publicKey, &error)) << error;
  }
  void TearDown() override {
    // These settings are static, so without the reset the three workers and the 20-second limit of
    // one test would carry over into the next.
    http::Settings::ClearExtraCaFile();
    resources::Download::SetWorkerCount(resources::Download::kDefaultWorkers);
    http::Settings::SetLowSpeedLimit(http::Settings::kDefaultLowSpeedBytesPerSecond,
                                     http::Settings::kDefaultLowSpeedSeconds);
    BootTest::TearDown();
  }
  std::string publicKey;
};

TEST_F(PlayerStart, AppliesThePlayerSettingsAndRegistersTheFirstScene) {
  serve::TestCertificates certificates;
  std::string error;
  ASSERT_TRUE(serve::MakeTestCertificates(certificates, error)) << error;
  const fs::path ca = *dir / "ca.pem";
  // The temporary stream closes at the end of the statement, so the file is completely written
  // before StartPlayer is given its path.
  std::ofstream(ca) << certificates.caCertificatePem;
  PlayerSettings& settings = PlayerSettings::Get();
  settings.modulePublicKey = publicKey;
  settings.extraCaFile = ca.string();
  settings.channelId = 17;
  settings.appData = "from the player settings";
  settings.downloadWorkers = 3;
  settings.lowSpeedSeconds = 20;

  EXPECT_TRUE(host::StartPlayer(&error)) << error;
  EXPECT_EQ(resources::Download::workerCount(), 3);
  EXPECT_EQ(http::Settings::lowSpeedSeconds(), 20);
  // Only the seconds were changed. The bytes per second must keep their default, which shows that
  // the two halves of the limit are applied independently.
  EXPECT_EQ(http::Settings::lowSpeedBytesPerSecond(),
            http::Settings::kDefaultLowSpeedBytesPerSecond);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(modules::ModuleLoader::hasPublicKey());
  EXPECT_EQ(http::Settings::extraCaFile(), ca.string());
  EXPECT_TRUE(engine::SceneManager::HasScene(host::kFirstSceneName));
  EXPECT_EQ(net::QuDaoInterface::Instance().GetChannelId(), 17);
  EXPECT_EQ(net::QuDaoInterface::Instance().GetAppData(), "from the player settings");

  // Web requests advance with the frames.
  const fs::path file = *dir / "page.txt";
  std::ofstream(file) << "polled";
  auto request = http::WebRequest::Get("file://" + file.string());
  // A file URL needs no server, so the request depends on nothing but being polled. RunUntil runs
  // frames, and completion shows that StartPlayer hooked the polling into them.
  request->Send();
  ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
  EXPECT_EQ(request->text(), "polled");
}

TEST_F(PlayerStart, StoredChannelSettingsWinOverThePlayerSettings) {
  struct Case {
    const char* name;
    bool storeId, storeData;
    int channelId;
    const char* appData;
  };
  // Id and data fall back separately: with only the id stored, the result is the stored 5 together
  // with "player" from the settings.
  const Case cases[] = {
      {"nothing stored", false, false, 17, "player"},
      {"channel id stored", true, false, 5, "player"},
      {"both stored", true, true, 5, "stored"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    PlayerSettings::Get().modulePublicKey = publicKey;
    PlayerSettings::Get().channelId = 17;
    PlayerSettings::Get().appData = "player";
    // Stored after SetUp, which gives each row an empty settings folder, and before StartPlayer,
    // which picks the values.
    if (c.storeId) engine::StoredSettings::SetInt(ChannelSdkSettings::kChannelIdKey, 5);
    if (c.storeData) engine::StoredSettings::SetString(ChannelSdkSettings::kAppDataKey, "stored");
    ASSERT_TRUE(host::StartPlayer()) << c.name;
    EXPECT_EQ(net::QuDaoInterface::Instance().GetChannelId(), c.channelId) << c.name;
    EXPECT_EQ(net::QuDaoInterface::Instance().GetAppData(), c.appData) << c.name;
    // Drops the instance so that the next row is checked on a new one and not on the channel
    // values this row left in it.
    net::QuDaoInterface::ResetInstance();
  }
}

// Two settings are wrong at once, and the error must name both, so the first failure may not cut
// the rest short. The scene is still registered although the result is false.
TEST_F(PlayerStart, SettingsThatCannotBeAppliedAreReportedAndTheRestIsDone) {
  PlayerSettings::Get().modulePublicKey = "not a key";
  PlayerSettings::Get().extraCaFile = (*dir / "missing.pem").string();
  std::string error;
  EXPECT_FALSE(host::StartPlayer(&error));
  EXPECT_NE(error.find("module public key"), std::string::npos) << error;
  EXPECT_NE(error.find("missing.pem"), std::string::npos) << error;
  EXPECT_TRUE(Logged("player: module public key"));
  EXPECT_FALSE(modules::ModuleLoader::hasPublicKey()) << "no module loads without a key";
  EXPECT_TRUE(engine::SceneManager::HasScene(host::kFirstSceneName));
  // This test gives no channel id, stored or in the settings, and 0 is what is then reported.
  EXPECT_EQ(net::QuDaoInterface::Instance().GetChannelId(), 0);
}

}  // namespace
}  // namespace boottest
