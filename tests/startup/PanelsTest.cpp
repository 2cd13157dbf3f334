/*
 * Checks the chooser and progress panels at several screen sizes, and what the start-up does when
 * the progress panel's template lacks its background or cannot be made. The tests install version
 * 1, with a changed template where they need one, boot the player, and then read scene objects and
 * log lines. Installing comes before Boot(), since the panels are made from the installed
 * packages.
 */
#include "StartupTestSupport.h"
#include "platform/engine/Application.h"
#include "widgets/UITexture.h"

namespace startuptest {
namespace {

using startuptest::PrintTo;
using Aspect = widgets::kit::UIWidget::AspectRatioSource;

inline constexpr const char* kChooserBackground =
    "UI Root/Window/UIChooseVersionPanel(Clone)/window/bg";
inline constexpr const char* kProgressBackground =
    "UI Root/Window/UIFirstDownloadPanel(Clone)/root/CheckingUpdate/Texture";

class Panels : public StartupTest {
 protected:
  // Null both when no object is found at the path and when it has no UITexture, so callers assert
  // on it before they read sizes.
  static widgets::UITexture* Background(const char* path) {
    engine::SceneObject* go = engine::SceneObject::Find(path);
    return go ? go->GetComponent<widgets::UITexture>() : nullptr;
  }
  // The progress panel's template with a change, installed with the rest of version 1.
  void InstallProgressTemplate(const std::function<void(nlohmann::json&)>& change) {
    // DemoSources() hands out a private copy of the files, so the edited template does not reach
    // other tests. It is written back before Install(), which packs what is on disk.
    pack::SourceSet sources = DemoSources(1);
    const std::string file = "Prefabs/UIFirstDownloadPanel.json";
    nlohmann::json panel = ReadSourceJson(sources, file);
    change(panel);
    WriteSource(sources, file, panel.dump());
    Install(sources);
  }
};

// The screen, and how both start-up backgrounds fill it.
struct ScreenCase {
  const char* name;
  int width, height;
  Aspect rule;
  int backgroundWidth, backgroundHeight;
};

class Backgrounds : public Panels, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Backgrounds, FillTheContentAreaAlongTheSideTheScreenPicks) {
  const ScreenCase& c = GetParam();
  Install(DemoSources(1));
  // Replaces the 1334 by 750 that SetUp() has set, and does so before Boot() so that the panels
  // are made for this screen.
  engine::Screen::SetSize(c.width, c.height);
  Boot();
  ASSERT_TRUE(RunUntil([] { return EntryCells() == 2; })) << Describe(logs);
  widgets::UITexture* chooser = Background(kChooserBackground);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->keepAspectRatio, c.rule);
  EXPECT_EQ(chooser->width(), c.backgroundWidth);
  EXPECT_EQ(chooser->height(), c.backgroundHeight);

  webServer->SetFault(kConfigPath, serve::Fault{.status = 503});  // the panel stays up
  ASSERT_TRUE(Click(EntryCell(0)));
  ASSERT_TRUE(RunUntil([] { return Shown(kProgress) && !Shown(kChooser); })) << Describe(logs);
  RunFrames(5);
  widgets::UITexture* progress = Background(kProgressBackground);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->keepAspectRatio, c.rule);
  EXPECT_EQ(progress->width(), c.backgroundWidth);
  EXPECT_EQ(progress->height(), c.backgroundHeight);
}

// The picture keeps the 1334 by 750 shape of the Design row. Wide: 1666 * 750 / 1334 is 936.7,
// expected as 937. Narrow: 1000 * 1334 / 750 is 1778.7, expected as 1779, so there the picture is
// wider than the content.
INSTANTIATE_TEST_SUITE_P(
    Screens, Backgrounds,
    ::testing::Values(ScreenCase{"Design", 1334, 750, Aspect::BasedOnHeight, 1334, 750},
                      // Content 1666 by 750; the width rules and the height follows the picture.
                      ScreenCase{"Wide", 2400, 1080, Aspect::BasedOnWidth, 1666, 937},
                      // Content 1334 by 1000; the height rules.
                      ScreenCase{"Narrow", 1200, 900, Aspect::BasedOnHeight, 1779, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panels, AProgressPanelWithoutItsBackgroundStillHandsOver) {
  InstallProgressTemplate([](nlohmann::json& panel) {
    auto& checking = panel["children"][0]["children"][0]["children"];
    checking.erase(checking.begin());  // "Texture"
  });
  // With a single entry the hand-over is reached without a click on the chooser.
  SetEntryList(R"({"code": "1", "data": "7#晨风服"})");
  Boot();
  ASSERT_TRUE(RunUntil([this] { return HandedOver(); })) << Describe(logs);
  EXPECT_TRUE(Logged("UIFirstDownloadPanel: no background at root/CheckingUpdate/Texture"))
      << Describe(logs);
}

// A panel template the start-up cannot make: the log names it and says why.
struct TemplateCase {
  const char* name;
  bool packaged;          // false: no package at all
  const char* errorPart;  // in the log line after the template's name
};

class BrokenTemplate : public Panels, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(BrokenTemplate, IsNamedInTheLogAndTheStartUpStops) {
  pack::SourceSet sources = DemoSources(1);
  // A number in place of the children gives a package that is found but holds no template; with
  // the package removed, the catalogue does not list it. The log must tell the two apart.
  if (GetParam().packaged)
    WriteSource(sources, "Prefabs/UIFirstDownloadPanel.json", R"({"children": 3})");
  else
    RemovePackage(sources, "Prefabs/UIFirstDownloadPanel");
  Install(sources);
  SetEntryList(R"({"code": "1", "data": "7#晨风服"})");
  Boot();
  const std::string line = "UIManagerHot: cannot create the panel Prefabs/UIFirstDownloadPanel: ";
  ASSERT_TRUE(RunUntil([&] { return LoggedStartingWith(line); })) << Describe(logs);
  auto logged = std::find_if(logs.begin(), logs.end(),
                             [&](const std::string& l) { return l.starts_with(line); });
  EXPECT_NE(logged->find(GetParam().errorPart), std::string::npos) << *logged;
  // Thirty more frames give a start-up that wrongly went on the time to show the progress panel or
  // ask for the config.
  RunFrames(30);
  EXPECT_TRUE(Shown(kChooser));
  EXPECT_FALSE(Shown(kProgress));
  EXPECT_EQ(Requests(*webServer, kConfigPath), 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, BrokenTemplate,
                         ::testing::Values(TemplateCase{"NotInTheCatalogue", false, "catalogue"},
                                           TemplateCase{"NotATemplate", true, "template root"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startuptest
