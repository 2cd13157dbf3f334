#include "StartupTestSupport.h"

namespace startuptest {
namespace {

using startuptest::PrintTo;

inline constexpr const char* kVersionFile = "/Android/res/Version.json";
inline constexpr const char* kCheckFailedTip = "资源检测失败,请重新登陆";

using Configuration = OneEntryStartup;

TEST_F(Configuration, FailingTwiceShowsTheCentreTipAndStops) {
  // No times is given, so the fault meets the retry as well; with times = 1, as in the next test,
  // the second request is answered.
  webServer->SetFault(kConfigPath, serve::Fault{.status = 503});
  Boot();
  ASSERT_TRUE(RunUntil([] { return !CenterTips().empty(); })) << Describe(logs);
  EXPECT_EQ(CenterTips(), (std::vector<std::string>{kCheckFailedTip}));
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(7), ConfigQuery(7)}))
      << "one retry, same address";
  EXPECT_TRUE(LoggedStartingWith("CheckVersionLogic.StartCheck   ")) << Describe(logs);
  // Time for a third request or a version check to appear, without which the counts below would
  // prove little.
  Settle();
  EXPECT_EQ(Requests(*webServer, kConfigPath), 2);
  EXPECT_EQ(Requests(*webServer, kVersionFile), 0);
  EXPECT_TRUE(Shown(kProgress)) << "the progress panel stays with nothing running";
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(Shown(kFailureBox)) << "and ends on the failure box, not an empty background";
  EXPECT_NE(Text(kFailureText).find(kCheckFailedTip), std::string::npos) << Text(kFailureText);
  EXPECT_EQ(Step(), host::StartupStep::Value::Failed);
}

TEST_F(Configuration, FailingOnceIsAskedAgainAndGoesOn) {
  webServer->SetFault(kConfigPath, serve::Fault{.status = 503, .times = 1});
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(Requests(*webServer, kConfigPath), 2);
  EXPECT_TRUE(CenterTips().empty());
}

TEST_F(Configuration, EntryIdZeroAsksTheLocalNetworkServerTwice) {
  channelId = 0;
  // One entry needs no choice, so the start-up goes on by itself with id 0 and asks for the
  // version text on this server instead of the configuration.
  webServer->SetContent("/entry_list.txt", R"({"code": "1", "data": "7#晨风服"})");
  // A 404 counts as a failed request like the 503 above: one retry, then the tip.
  webServer->SetFault("/PXRWVersion.txt", serve::Fault{.status = 404});
  Boot();
  ASSERT_TRUE(RunUntil([] { return !CenterTips().empty(); })) << Describe(logs);
  EXPECT_EQ(Requests(*webServer, "/entry_list.txt"), 1);
  EXPECT_EQ(Requests(*webServer, "/PXRWVersion.txt"), 2);
  EXPECT_EQ(Requests(*webServer, kConfigPath), 0);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 0);
}

// Answers that stop the start-up, or let it go on, with what they log.
struct AnswerCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string body;
  bool checksVersion;  // the update check asks the server's version file
  const char* logStart;
  const char* failure;  // in the failure box's text, where the start-up stops
};

class ConfigurationAnswers : public Configuration,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfigurationAnswers, StopOrCheck) {
  const AnswerCase& c = GetParam();
  webServer->SetContent(kConfigPath, c.body);
  Boot();
  ASSERT_TRUE(RunUntil([this] { return Requests(*webServer, kConfigPath) == 1; }));
  RunUntil([] { return Step() == host::StartupStep::Value::Failed; });  // the answer read
  Settle();
  EXPECT_EQ(Requests(*webServer, kVersionFile) > 0, c.checksVersion);
  EXPECT_TRUE(LoggedStartingWith(c.logStart)) << Describe(logs);
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(Shown(kProgress));
  EXPECT_EQ(Requests(*webServer, kConfigPath), 1);
  EXPECT_TRUE(Shown(kFailureBox)) << "the player sees why";
  EXPECT_NE(Text(kFailureText).find(c.failure), std::string::npos) << Text(kFailureText);
  EXPECT_EQ(Step(), host::StartupStep::Value::Failed);
  EXPECT_EQ(FailureText(), Text(kFailureText));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ConfigurationAnswers,
    ::testing::Values(AnswerCase{"Empty", "", false, "resourceInfo text data is null",
                                 "resourceInfo text data is null"},
                      AnswerCase{"NullResourceUrl", R"({"resUrl": null, "adResVersion": "1"})",
                                 false, "Error code 2: ", "value of \"resUrl\" is null"},
                      AnswerCase{"NullVersion", R"({"adResVersion": null})", false,
                                 "Error code 2: ", "value of \"adResVersion\" is null"},
                      // Garbage gives no address to check against: the check never starts.
                      AnswerCase{"NotAnObject", "[]", false, "resourceInfo json data is null",
                                 "resourceInfo json data is null"},
                      AnswerCase{"NotJson", "<html>", false, "resourceInfo json data is null",
                                 "resourceInfo json data is null"},
                      AnswerCase{"FileResourceUrl",
                                 R"({"resUrl": "file:///", "adResVersion": "1"})", false,
                                 "Error code 2: ", "is not an http or https address"}),
    [](const auto& info) { return std::string(info.param.name); });

// The CDN version as the configuration gives it, and the query every resource file is asked with.
struct CdnCase {
  const char* name;
  nlohmann::json value;
  // As the server receives it, without the question mark: 7 becomes "?v=7" in the address and
  // "v=7" here.
  const char* query;
};

class CdnVersions : public Configuration, public ::testing::WithParamInterface<CdnCase> {};

TEST_P(CdnVersions, AreTheQueryOfResourceFiles) {
  SetConfig({{"CDNVersion", GetParam().value}});
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  auto asked = RequestsTo(*webServer, kVersionFile);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].query, GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Values, CdnVersions,
                         ::testing::Values(CdnCase{"Plain", "7", "v=7"},
                                           CdnCase{"WithPrefix", "?v=7", "v=7"},
                                           CdnCase{"Number", 7, "v=7"}, CdnCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// "ShowUpdateTip" as the configuration gives it: whether an update waits for the dialog.
struct TipCase {
  const char* name;
  nlohmann::json value;  // null: the key is left out
  bool dialog;
};

class UpdateTipSwitch : public Configuration, public ::testing::WithParamInterface<TipCase> {};

TEST_P(UpdateTipSwitch, DecidesWhetherTheDialogAsks) {
  // An update has to be on offer, or a missing dialog would prove nothing.
  Offer(DemoSources(2));
  nlohmann::json changes = {{"adResVersion", "2"}};
  changes["ShowUpdateTip"] = GetParam().value;
  SetConfig(changes);
  Boot();
  if (GetParam().dialog) {
    ASSERT_TRUE(RunUntil([] { return Shown(kDialog); })) << Describe(logs);
    // The dialog must still be there after a while with nobody answering it.
    Settle();
    EXPECT_TRUE(Shown(kDialog));
    EXPECT_FALSE(HandedOver()) << "the download waits for the answer";
  } else {
    ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
    EXPECT_EQ(engine::SceneObject::Find(kDialog), nullptr);
  }
}

// The switch goes by exact text: "True" and "true" turn it on, "TRUE" does not. A boolean true
// works like the text "True", and a missing key means no dialog.
INSTANTIATE_TEST_SUITE_P(Values, UpdateTipSwitch,
                         ::testing::Values(TipCase{"BooleanTrue", true, true},
                                           TipCase{"TextTrue", "True", true},
                                           TipCase{"TextLowerTrue", "true", true},
                                           TipCase{"TextUpperTrue", "TRUE", false},
                                           TipCase{"BooleanFalse", false, false},
                                           TipCase{"Absent", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startuptest
