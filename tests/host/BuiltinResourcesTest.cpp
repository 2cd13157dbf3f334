/*
 * Loads built-in templates and texts by name, and checks that a file under Resources wins over a
 * compiled-in or registered entry and that bad names fail with a telling error. The registry is
 * shared between tests, so the fixture restores its defaults before and after each one, and it
 * points the application's folders at a temporary directory that WriteFile fills.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Application.h"
#include "resources/AssetObjects.h"
#include "resources/BuiltinResources.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
using resources::BuiltinResources;

class Builtin : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BuiltinResources::RestoreDefaults();
    engine::Application::SetFolders(dir.str(), dir.str(), dir.str());
  }
  void TearDown() override {
    BuiltinResources::RestoreDefaults();
    WorldTest::TearDown();
  }
  void WriteFile(const std::string& name, const std::string& content) {
    auto path = dir / ("Resources/" + name);
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
    // closed by the end of this statement, before a load can read it.
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string Text(const std::string& name, std::string* error) {
    std::string text;
    return BuiltinResources::LoadText(name, &text, error) ? text : "<none>";
  }
  testing_support::TempDir dir;
};

TEST_F(Builtin, TheBootPanelAndTheCommonTextAreCompiledIn) {
  std::string error;
  auto panel = BuiltinResources::LoadTemplate("MainPanel", &error);
  ASSERT_NE(panel, nullptr) << error;
  EXPECT_EQ(panel->root()["name"], "MainPanel");
  EXPECT_NE(Text("Font/PreChinese", &error).find("资源"), std::string::npos) << error;
}

TEST_F(Builtin, AFileOfTheReadOnlyFolderWinsOverTheCompiledInEntry) {
  WriteFile("Font/PreChinese", "一二三");
  BuiltinResources::Register("MetaData/Core", "compiled");
  std::string error;
  EXPECT_EQ(Text("Font/PreChinese", &error), "一二三");
  EXPECT_EQ(Text("MetaData/Core", &error), "compiled");
  // The compiled-in entry has already been loaded once, so this also shows that the folder is
  // looked at again on each load.
  WriteFile("MetaData/Core", "file");
  EXPECT_EQ(Text("MetaData/Core", &error), "file");
}

TEST_F(Builtin, MissingAndBadNamesFailWithTheName) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"MetaData/Missing", "built-in resource \"MetaData/Missing\" is missing"},
      {"../secret", "built-in resource: "},
      {"/etc/passwd", "built-in resource: "},
      {"MetaData\\Core", "built-in resource: "},
  };
  // With this file in place, the backslash case shows that such a name is refused, not read as
  // another spelling of the same path.
  WriteFile("MetaData/Core", "x");
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Text(c.name, &error), "<none>") << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
  // Even a compiled-in entry can be removed; TearDown brings it back for the other tests.
  BuiltinResources::Unregister("MainPanel");
  std::string error;
  EXPECT_EQ(BuiltinResources::LoadTemplate("MainPanel", &error), nullptr);
  EXPECT_NE(error.find("\"MainPanel\" is missing"), std::string::npos) << error;
}

}  // namespace
