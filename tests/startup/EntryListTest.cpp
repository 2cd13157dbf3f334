#include "StartupTestSupport.h"
#include "host/AssetUtil.h"
#include "host/CSConstantPlatformID.h"
#include "host/CSGameManager.h"
#include "platform/engine/Time.h"
#include "widgets/kit/UIPanel.h"

namespace startuptest {
namespace {

using startuptest::PrintTo;

class EntryList : public StartupTest {
 protected:
  // The packages go in after the base set-up, so that a run that gets past the choice finds
  // nothing to update.
  void SetUp() override {
    StartupTest::SetUp();
    Install(DemoSources(1));
  }
};

TEST_F(EntryList, TwoEntriesShowAChooserAndTheClickedEntryChoosesTheConfiguration) {
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  EXPECT_FALSE(host::AssetUtil::UIMainPanel) << "the boot panel is removed";
  EXPECT_TRUE(Shown("UI Root/Window"));
  EXPECT_TRUE(Shown("UI Root/LoadingPanel"));
  EXPECT_TRUE(Shown("UI Root/hotStartCamera"));
  auto* panel = engine::SceneObject::Find(kChooser)->GetComponent<widgets::kit::UIPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->depth(), 90);
  EXPECT_EQ(EntryLabels(), (std::vector<std::string>{"晨风服", "暮雪服"}));
  Settle();
  EXPECT_EQ(Requests(*webServer, kConfigPath), 0) << "no configuration before a choice";
  EXPECT_FALSE(Shown(kProgress));

  ASSERT_TRUE(Click(EntryCell(1)));
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(host::CSConstantPlatformID::platformID, 8);
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(8)}));
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 1);
  EXPECT_FALSE(Shown(kChooser));
  EXPECT_FALSE(Shown(kProgress)) << "nothing to update: the panel closes at the hand-over";
}

// The progress panel's template is on the device, so the first click opens the panel in its
// call and starts the check with its choice; a second click in the same frame opens nothing more.
TEST_F(EntryList, TwoClicksInAFrameOpenOneProgressPanelWithTheFirstChoice) {
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  engine::ObjectRef<engine::SceneObject> second(EntryCell(1));
  ASSERT_TRUE(Click(EntryCell(0)));
  EXPECT_TRUE(Shown(kProgress)) << "made in the click's call";
  ASSERT_TRUE(Click(second.get())) << "the chooser goes at the end of the frame";
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(7)}));
  EXPECT_EQ(GameLoaders().size(), 1u);
}

using StartModule = StartupTest;

TEST_F(StartModule, PreloadsTheFontBesideTheChooser) {
  // Uses the plain fixture, because EntryList would already have installed its own packages in
  // SetUp().
  Install(DemoSources(1, true));
  Boot();
  auto preloaded = [] {
    host::CSGameManager* manager = host::CSGameManager::Instance();
    // The manager may not exist in the first frames; that counts as not loaded yet.
    return manager && manager->GetStaticObj(host::StaticResKey::FONT_SIMHEI) != nullptr;
  };
  ASSERT_TRUE(RunUntil(preloaded)) << Describe(logs);
  EXPECT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
}

// The boot chain's steps and the chooser's template are on the device: the chooser is made and
// asks for the list in the first frame.
TEST_F(StartModule, ShowsTheChooserInTheFirstFrame) {
  Install(DemoSources(1));
  Boot();
  EXPECT_EQ(engine::Time::frameCount(), 1);
  EXPECT_TRUE(Shown(kChooser));
  EXPECT_EQ(Step(), host::StartupStep::Value::Chooser);
}

// What the chooser does with each answer of the entry-list endpoint.
struct ListCase {
  const char* name;
  const char* body;
  std::vector<std::string> labels;  // entry cells shown
  bool goesOn;           // the progress panel opens and asks for the channel id's configuration
  const char* logStart;  // a log line starting so, or "" for none of the chooser's own
  // A list that leads nowhere stops the start-up on a red tip with this in its reason; "" when
  // the list leads on (the buttons, or the progress panel).
  const char* failure = "";
};

class EntryListAnswers : public EntryList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(EntryListAnswers, ChooseGoOnOrStop) {
  const ListCase& c = GetParam();
  SetEntryList(c.body);
  Boot();
  ASSERT_TRUE(RunUntil([this] { return Requests(*entryServer, kEntryListPath) == 1; }));
  if (c.goesOn) {
    ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
    EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(kChannelId)}));
    EXPECT_FALSE(Shown(kChooser));
    EXPECT_EQ(host::CSConstantPlatformID::platformID, host::CSConstantPlatformID::kUnset);
  } else {
    std::vector<std::string> redTips;
    const auto answered = [&] {
      if (redTips.empty()) redTips = DownTips();
      return Step() == host::StartupStep::Value::Failed || EntryCells() > 0;
    };
    RunUntil(answered);
    int looks = 0;
    RunUntil([&] { return answered() && ++looks > 60; });  // and 60 frames more
    EXPECT_TRUE(Shown(kChooser)) << "the start-up stops with the chooser on screen";
    EXPECT_EQ(EntryLabels(), c.labels);
    if (*c.failure) {
      EXPECT_EQ(Step(), host::StartupStep::Value::Failed);
      EXPECT_NE(FailureText().find(c.failure), std::string::npos) << FailureText();
      ASSERT_EQ(redTips.size(), 1u);
      EXPECT_NE(redTips[0].find(c.failure), std::string::npos) << redTips[0];
    } else {
      EXPECT_EQ(Step(), host::StartupStep::Value::Chooser);
      EXPECT_EQ(redTips, std::vector<std::string>{});
    }
    EXPECT_FALSE(Shown(kProgress));
    EXPECT_EQ(Requests(*webServer, kConfigPath), 0);
  }
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 1) << "an answer is not asked for again";
  for (const char* own : {"RequestVersions text data is null", "HotStart Version json data is null",
                          "HotStart Version Error code 3: "})
    EXPECT_EQ(LoggedStartingWith(own), std::string_view(c.logStart) == own) << own;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, EntryListAnswers,
    ::testing::Values(
        ListCase{"CodeAsText",
                 R"({"code": "1", "data": "7#晨风服,8#暮雪服"})",
                 {"晨风服", "暮雪服"},
                 false,
                 ""},
        ListCase{
            "CodeAsNumber", R"({"code": 1, "data": "3#East,5#West"})", {"East", "West"}, false, ""},
        ListCase{"CodeZero", R"({"code": "0", "data": "3#East,5#West"})", {}, true, ""},
        ListCase{"OneEntry", R"({"code": "1", "data": "3#East"})", {}, true, ""},
        ListCase{"NoCode", R"({"data": "3#East"})", {}, true, ""},
        ListCase{"EmptyBody",
                 "",
                 {},
                 false,
                 "RequestVersions text data is null",
                 "RequestVersions text data is null"},
        ListCase{"NotAnObject",
                 "[1, 2]",
                 {},
                 false,
                 "HotStart Version json data is null",
                 "HotStart Version json data is null"},
        ListCase{"NotJson",
                 "<html>",
                 {},
                 false,
                 "HotStart Version json data is null",
                 "HotStart Version json data is null"},
        ListCase{"NoData", R"({"code": "1"})", {}, false, "", "has no \"data\""},
        ListCase{"NullData", R"({"code": "1", "data": null})", {}, false, "", "has no \"data\""},
        ListCase{"DataAsAList",
                 R"({"code": "1", "data": [1, 2]})",
                 {},
                 false,
                 "",
                 "\"data\" is not a text"},
        ListCase{"NoUsableEntry",
                 R"({"code": "1", "data": "East,West"})",
                 {},
                 false,
                 "",
                 "no entry of the list has an id and a name"},
        ListCase{"NullCode",
                 R"({"code": null, "data": "3#East,5#West"})",
                 {},
                 false,
                 "HotStart Version Error code 3: ",
                 "value of \"code\" is null"},
        ListCase{"EmptyEntry",
                 R"({"code": "1", "data": "3#East,,5#West"})",
                 {"East", "West"},
                 false,
                 ""},
        ListCase{"IdNotANumber",
                 R"({"code": "1", "data": "3#East,x#Bad,5#West"})",
                 {"East"},
                 false,
                 "HotStart Version Error code 3: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Only cells that lead on are shown, closed up in the grid, and each of them leads on.
TEST_F(EntryList, OnlyUsableEntriesAreCellsAndEachOneLeadsOn) {
  struct Case {
    const char* data;
    std::vector<std::string> labels;
    int click;  // the shown cell clicked
    int id;     // the entry id it chooses
  } cases[] = {
      {"3#East,,5#West", {"East", "West"}, 1, 5},
      {",East,9#North,", {"North"}, 0, 9},
      {"3#East,,x#Bad,5#West", {"East"}, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TearDown();
    SetUp();
    SetEntryList(std::string(R"({"code": "1", "data": ")") + c.data + "\"}");
    Boot();
    ASSERT_TRUE(RunUntil([] { return EntryCells() > 0; })) << Describe(logs);
    Settle();
    ASSERT_EQ(EntryLabels(), c.labels);
    // The shown cells stand one under the other, from the grid's first place on.
    for (int i = 1; i < EntryCells(); ++i)
      EXPECT_EQ(EntryCell(i)->transform().localPosition().y,
                EntryCell(i - 1)->transform().localPosition().y - 120.0f);
    ASSERT_TRUE(Click(EntryCell(c.click)));
    ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
    EXPECT_EQ(host::CSConstantPlatformID::platformID, c.id);
    EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(c.id)}));
  }
}

TEST_F(EntryList, AFailedRequestIsAskedOnceMoreAtTheSameAddress) {
  entryServer->SetFault(kEntryListPath, serve::Fault{.status = 500, .times = 1});
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 2);
  EXPECT_FALSE(LoggedStartingWith("UIChooseVersionPanel.RequestVersions"));
}

TEST_F(EntryList, TwoFailedRequestsGoOnWithoutAChoice) {
  entryServer->SetFault(kEntryListPath, serve::Fault{.status = 500});
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 2);
  EXPECT_TRUE(LoggedStartingWith("UIChooseVersionPanel.RequestVersions   ")) << Describe(logs);
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(kChannelId)}));
}

TEST_F(EntryList, TheEntryListIsOnlyTakenFromAVerifiedPeer) {
  trustTestCa = false;  // the server's certificate is signed by an authority nobody trusts
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 0) << "no request reached the peer";
  EXPECT_TRUE(LoggedStartingWith("UIChooseVersionPanel.RequestVersions   ")) << Describe(logs);
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(kChannelId)}));
}

TEST_F(EntryList, AnEntryListHostGivenAsHttpIsStillAskedOverHttps) {
  // Only the scheme differs from what the server speaks, so a counted request shows that https was
  // used in its place.
  entryListHost = "http://127.0.0.1:" + std::to_string(entryServer->port()) + "/";
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 1);
}

TEST_F(EntryList, EntryIdZeroTakesTheListFromTheLocalNetworkAndAChoiceReplacesIt) {
  channelId = 0;
  webServer->SetContent("/entry_list.txt", kTwoEntries);
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  EXPECT_EQ(Requests(*webServer, "/entry_list.txt"), 1);
  EXPECT_EQ(Requests(*entryServer, kEntryListPath), 0);
  ASSERT_TRUE(Click(EntryCell(0)));
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_EQ(host::CSConstantPlatformID::platformID, 7);
  EXPECT_EQ(ConfigQueries(), (std::vector<std::string>{ConfigQuery(7)}));
  EXPECT_EQ(Requests(*webServer, "/PXRWVersion.txt"), 0);
}

}  // namespace
}  // namespace startuptest
