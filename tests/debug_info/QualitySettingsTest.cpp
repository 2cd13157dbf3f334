#include <fstream>
#include <nlohmann/json.hpp>

#include "InfoTestSupport.h"
#include "core/PlayerSettings.h"
#include "platform/device/QualitySettings.h"

namespace {

using device::QualitySettings;
using nlohmann::json;

using QualityLevels = infotest::InfoTest;

// The current level is given by name and resolved to its index, here "Fast" to 0. A key left out
// takes the value of a default QualityLevel, which the second level shows with its shadowDistance.
TEST_F(QualityLevels, LoadsLevelsByNameWithTheOtherFieldsAtTheirDefaults) {
  std::string error;
  ASSERT_TRUE(QualitySettings::Load(json::parse(R"({"current": "Fast", "levels": [
      {"name": "Fast", "shadows": "Disable", "shadowDistance": 10, "antiAliasing": 0},
      {"name": "Nice", "shadowCascade4Split": [0.1, 0.3, 0.6], "antiAliasing": 4}]})"),
                                    error))
      << error;
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Fast", "Nice"}));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::current().shadows, device::ShadowQuality::Disable);
  EXPECT_EQ(QualitySettings::current().shadowDistance, 10);
  EXPECT_EQ(QualitySettings::levels()[1].shadowCascade4Split, glm::vec3(0.1f, 0.3f, 0.6f));
  EXPECT_EQ(QualitySettings::levels()[1].shadowDistance, device::QualityLevel{}.shadowDistance);
}

TEST_F(QualityLevels, ABadObjectNamesTheFieldAndChangesNothing) {
  struct Case {
    const char* quality;
    const char* error;
  } cases[] = {
      {R"([])", "quality: not an object"},
      {R"({"levels": []})", "quality.levels: not a list"},
      {R"({"levels": [{"name": "A"}, 3]})", "quality.levels[1]: not an object"},
      {R"({"levels": [{"name": "A", "shadows": "Soft"}]})",
       "quality.levels[0].shadows: unknown value 'Soft'"},
      {R"({"levels": [{"name": "A", "antiAliasing": 3}]})", "quality.levels[0].antiAliasing"},
      {R"({"levels": [{"name": "A", "renderScale": 0}]})", "quality.levels[0].renderScale"},
      {R"({"levels": [{"name": "A", "shadowDistance": "far"}]})",
       "quality.levels[0].shadowDistance: not a number"},
      {R"({"levels": [{"name": "A"}, {"name": "A"}]})", "quality.levels[1].name: 'A' named twice"},
      {R"({"current": 2, "levels": [{"name": "A"}]})", "quality.current: 2 names no level"},
      {R"({"current": "B", "levels": [{"name": "A"}]})", "quality.current: \"B\" names no level"},
      {R"({"current": 4294967296, "levels": [{"name": "A"}]})",
       "quality.current: 4294967296 names no level"},
      {R"({"levels": [{"name": "A", "pixelLightCount": 4294967297}]})",
       "quality.levels[0].pixelLightCount: not a whole number in range"},
      {R"({"levels": [{"name": "A", "shadowDistance": 1e39}]})",
       "quality.levels[0].shadowDistance: not a number in range"},
      {R"({"levels": [{"name": "A", "shadowCascade4Split": [0, 1e39, 0]}]})",
       "quality.levels[0].shadowCascade4Split: not three numbers"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(QualitySettings::Load(json::parse(c.quality), error)) << c.quality;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.quality << " -> " << error;
    EXPECT_EQ(QualitySettings::names().size(), QualitySettings::DefaultLevels().size())
        << c.quality;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kDefaultLevel) << c.quality;
  }
}

TEST_F(QualityLevels, PlayerSettingsCarryTheQualityObjectAndABadOneFailsTheFile) {
  testing_support::TempDir dir;
  const core::PlayerSettings before = core::PlayerSettings::Get();
  std::ofstream(dir / "bad.json")
      << R"({"productName": "X", "quality": {"levels": [{"lodBias": "y"}]}})";
  std::string error;
  EXPECT_FALSE(core::PlayerSettings::LoadFile((dir / "bad.json").string(), error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find("quality.levels[0].lodBias"), std::string::npos) << error;
  EXPECT_EQ(core::PlayerSettings::Get().productName, before.productName) << "nothing kept";

  std::ofstream(dir / "good.json") << R"({"quality": {"levels": [{"name": "Only"}]}})";
  ASSERT_TRUE(core::PlayerSettings::LoadFile((dir / "good.json").string(), error)) << error;
  EXPECT_EQ(QualitySettings::names(), std::vector<std::string>{"Only"});
  core::PlayerSettings::Get() = before;
}

// The player builds "http://" + host for a host without a scheme; a host naming another scheme,
// or a whole number its field cannot hold, fails the file instead of being used or cut.
TEST_F(QualityLevels, PlayerSettingsRefuseAHostOfAnotherSchemeAndANumberThatDoesNotFit) {
  testing_support::TempDir dir;
  const core::PlayerSettings before = core::PlayerSettings::Get();
  struct Case {
    const char* settings;
    const char* error;  // empty: accepted
  } cases[] = {
      {R"({"entryListHost": "https://h:1/", "configHost": "HTTP://h", "logHost": "h:2"})", ""},
      {R"({"entryListHost": "ftp://h/"})", "entryListHost \"ftp://h/\" is not an http or https"},
      {R"({"configHost": "file:///etc"})", "configHost \"file:///etc\""},
      {R"({"localNetworkHost": "gopher://h"})", "localNetworkHost"},
      {R"({"resourceHost": "ws://h"})", "resourceHost"},
      {R"({"logHost": "data://x"})", "logHost"},
      {R"({"channelId": 4294967297})", "\"channelId\" 4294967297 is out of range"},
      {R"({"downloadWorkers": -2147483649})", "\"downloadWorkers\" -2147483649 is out of range"},
      {R"({"lowSpeedSeconds": 18446744073709551615})", "lowSpeedSeconds"},
      {R"({"channelId": 2147483647, "lowSpeedBytesPerSecond": -9223372036854775808})", ""},
  };
  for (const Case& c : cases) {
    core::PlayerSettings::Get() = before;
    std::ofstream(dir / "p.json") << c.settings;
    std::string error;
    const bool loaded = core::PlayerSettings::LoadFile((dir / "p.json").string(), error);
    EXPECT_EQ(loaded, !*c.error) << c.settings << " -> " << error;
    if (loaded) continue;
    EXPECT_NE(error.find((dir / "p.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.settings << " -> " << error;
    EXPECT_EQ(core::PlayerSettings::Get().channelId, before.channelId) << c.settings;
    EXPECT_EQ(core::PlayerSettings::Get().entryListHost, before.entryListHost) << c.settings;
  }
  core::PlayerSettings::Get() = before;
}

TEST_F(QualityLevels, SettingALevelTellsTheListenersAndIgnoresIndexesOutOfRange) {
  std::vector<std::pair<int, bool>> heard;
  const int id = QualitySettings::levelChanged().Add([&](int l, bool e) {
    heard.push_back({l, e});
  });
  QualitySettings::SetQualityLevel(4, false);
  QualitySettings::SetQualityLevel(-1, true);
  QualitySettings::SetQualityLevel(99, true);
  // The handler captures the local list by reference, so it is removed before the list goes out of
  // scope.
  QualitySettings::levelChanged().Remove(id);
  // Of the three calls only the one with 4 is heard; -1 and 99 raise no event and leave the level
  // at 4.
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{4, false}}));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
}

}  // namespace
