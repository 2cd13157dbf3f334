#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

// The player run from a folder of its own, with HOME and the XDG folders in the test's folder,
// so that nothing reaches the real home.
class PlayerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"home", "data", "cache", "cwd"}) fs::create_directories(dir / d);
  }
  // HOME in the test's folder; `xdg`: both XDG variables too, else neither.
  std::string Env(bool xdg) const {
    const std::string home = "HOME='" + (dir / "home").string() + "' ";
    if (!xdg) return "-u XDG_DATA_HOME -u XDG_CACHE_HOME " + home;
    return home + "XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CACHE_HOME='" +
           (dir / "cache").string() + "'";
  }
  // The player with `env` (arguments of env(1)) from the folder "cwd"; the exit status, or -1.
  int Run(const std::string& args, const std::string& env) {
    const std::string command = "cd '" + (dir / "cwd").string() + "' && env " + env + " '" +
                                exe.string() + "' " + args + " >'" + (dir / "log.txt").string() +
                                "' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(dir / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Has(const std::string& rel) const { return fs::is_directory(dir / rel); }
  bool Empty(const std::string& rel) const { return fs::is_empty(dir / rel); }

  testing_support::TempDir dir;
  fs::path exe = WRENHOLD_PLAYER_EXE;
};

TEST_F(PlayerFolders, TheUsersFoldersUnlessOutNamesOne) {
  struct Case {
    const char* name;
    std::string args;
    bool xdg;
    const char* persistent;
    const char* cache;
  } cases[] = {
      {"XDG folders", "--sample-scene --frames 1", true, "data/wrenhold", "cache/wrenhold"},
      {"HOME only", "--sample-scene --frames 1", false, "home/.local/share/wrenhold",
       "home/.cache/wrenhold"},
      {"the demo apart", "--frames 1", true, "data/wrenhold-demo", "cache/wrenhold-demo"},
      {"--out", "--sample-scene --frames 1 --out ../out", true, "out/persistent", "out/cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    for (const char* d : {"home", "data", "cache", "cwd", "out"}) fs::remove_all(dir / d);
    SetUp();
    Run(c.args, Env(c.xdg));  // one frame of the demo ends before its hand-over: not a success
    EXPECT_TRUE(Has(c.persistent)) << Log();
    EXPECT_TRUE(Has(c.cache)) << Log();
    EXPECT_NE(Log().find(std::string("data in ") + (dir / c.persistent).string()),
              std::string::npos)
        << Log();
    EXPECT_TRUE(Empty("cwd")) << "nothing where the player was started";
    if (std::string(c.name) == "--out") {
      EXPECT_TRUE(Empty("data")) << "--out wins";
    }
  }
}

// The GL driver's shader cache too: a run with --out writes nothing in the home, and the
// driver's own variable, when the user sets it, still decides.
TEST_F(PlayerFolders, AnOutRunWritesNothingInTheHomeAndTheUsersDriverCacheWins) {
  Run("--sample-scene --frames 2 --size 160x90 --out ../out", Env(false));
  EXPECT_TRUE(Empty("home")) << Log();
  EXPECT_TRUE(Has("out/cache")) << Log();

  fs::create_directories(dir / "shaders");
  fs::remove_all(dir / "out");
  Run("--sample-scene --frames 2 --size 160x90 --out ../out",
      Env(false) + " MESA_SHADER_CACHE_DIR='" + (dir / "shaders").string() + "'");
  EXPECT_TRUE(Empty("home")) << Log();
  EXPECT_FALSE(fs::exists(dir / "out/cache/mesa_shader_cache")) << Log();
}

// The demo with --auto-click reaches the game module on every road the entry list sends the
// start-up down, and its boot finds the metadata images the demo content ships.
TEST_F(PlayerFolders, TheAutoClickedDemoHandsOverWithOrWithoutAChooser) {
  const fs::path built = WRENHOLD_SHARE_DIR;
  struct Case {
    const char* name;
    const char* list;  // the entry list served, nullptr: none (404)
  } cases[] = {
      {"two entries", "{\"code\": \"1\", \"data\": \"7#East,8#West\"}"},
      {"no list", nullptr},
      {"one entry", "{\"code\": \"1\", \"data\": \"7#East\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path content = dir / "content";
    fs::remove_all(content);
    fs::remove_all(dir / "out");
    fs::create_directories(content);
    for (const char* shared : {"keys", "builtin", "clientpzdata.json"})
      fs::create_symlink(built / shared, content / shared);
    fs::copy(built / "www", content / "www", fs::copy_options::recursive);
    const fs::path list = content / "www/serverlist/entry_list_7.txt";
    fs::remove(list);
    if (c.list) std::ofstream(list) << c.list;
    EXPECT_EQ(Run("--out ../out --auto-click --size 160x90 --frames 2000 --content '" +
                      content.string() + "'",
                  Env(false)),
              0)
        << Log();
    EXPECT_NE(Log().find("HotMain.InIt"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("metadata image skipped"), std::string::npos) << Log();
  }
}

// A start-up that stops at a failed step is a failed run: the catalogue served is not the one
// the version file names.
TEST_F(PlayerFolders, TheDemoWhoseStartupFailsExitsWithOneAndSaysWhy) {
  const fs::path built = WRENHOLD_SHARE_DIR;
  const fs::path content = dir / "content";
  fs::create_directories(content);
  for (const char* shared : {"keys", "builtin", "clientpzdata.json"})
    fs::create_symlink(built / shared, content / shared);
  fs::copy(built / "www", content / "www", fs::copy_options::recursive);
  int catalogues = 0;
  for (const auto& e : fs::directory_iterator(content / "www/Android/res")) {
    if (e.path().filename().string().starts_with("ResourceList_")) {
      std::ofstream(e.path()) << "{}";
      ++catalogues;
    }
  }
  ASSERT_GT(catalogues, 0) << "no catalogue under " << (content / "www/Android/res");
  EXPECT_EQ(Run("--out ../out --auto-click --size 160x90 --frames 2000 --content '" +
                    content.string() + "'",
                Env(false)),
            1)
      << Log();
  EXPECT_NE(Log().find("demo: the start-up failed: "), std::string::npos) << Log();
}

TEST_F(PlayerFolders, WithoutAHomeTheRunStopsAndSaysWhy) {
  EXPECT_EQ(Run("--sample-scene --frames 1", "-u HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME"), 2);
  EXPECT_NE(Log().find("--out"), std::string::npos) << Log();
  EXPECT_TRUE(Empty("cwd"));
}

// The player's tree copied to another path, laid out as in the build folder (bin/wrenhold, the
// shell's library, share/wrenhold): the copy finds everything from where it is.
class MovedPlayer : public PlayerFolders {
 protected:
  void SetUp() override {
    PlayerFolders::SetUp();
    const fs::path root = fs::path(WRENHOLD_PLAYER_EXE).parent_path().parent_path();
    for (const fs::path& from : {exe, fs::path(WRENHOLD_LIBRARY_FILE), fs::path(kShare)}) {
      const fs::path to = tree / from.lexically_relative(root);
      fs::create_directories(to.parent_path());
      // Hard links spare copying a library with its debug sections; the player writes nothing
      // into its tree.
      std::error_code ec;
      fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) fs::copy(from, to, fs::copy_options::recursive);
    }
    exe = tree / exe.lexically_relative(root);
    share = tree / fs::path(kShare).lexically_relative(root);
    library = tree / fs::path(WRENHOLD_LIBRARY_FILE).lexically_relative(root);
  }
  static constexpr const char* kShare = WRENHOLD_SHARE_DIR;
  fs::path tree = dir / "moved";
  fs::path share, library;
};

TEST_F(MovedPlayer, FindsItsFilesBesideItselfAndSaysWhichIsMissing) {
  std::ofstream(dir / "player.json") << "{}";
  const std::string demo = "--out ../out --frames 1";  // ends before the hand-over: status 1
  const std::string sample = "--out ../out --sample-scene --frames 1";
  const std::string servers = "--frames 1 --settings '" + (dir / "player.json").string() + "'";
  const std::string builtin = "built-in resources in " + (share / "builtin").string();
  struct Case {
    const char* name;
    fs::path missing;  // moved aside for the run
    std::string args;
    int status;
    std::string logHas;
  } cases[] = {
      {"the demo's built-in packages", {}, demo, 1, builtin},
      // Settings with no module key: the boot stops in its first frame, a failed start-up.
      {"the built-in packages for real servers", {}, servers, 1, builtin},
      {"no render settings", share / "render" / "pipeline.json", sample, 0,
       (share / "render" / "pipeline.json").string()},
      {"no demo server root", share / "www", demo, 1,
       "no packed demo content under " + (share / "www").string()},
      {"no public key", share / "keys" / "dev_public.txt", demo, 1,
       "cannot read the module key " + (share / "keys" / "dev_public.txt").string()},
      {"no library beside it", library, sample, 127, library.filename().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path aside = c.missing.string() + ".aside";
    if (!c.missing.empty()) fs::rename(c.missing, aside);
    fs::remove_all(dir / "out");
    EXPECT_EQ(Run(c.args, Env(true)), c.status) << Log();
    EXPECT_NE(Log().find(c.logHas), std::string::npos) << Log();
    if (!c.missing.empty()) fs::rename(aside, c.missing);
  }
}

}  // namespace
