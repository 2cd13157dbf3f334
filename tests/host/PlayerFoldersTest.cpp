/*
 * Checks which data and cache folders PlayerFolders::ForUser derives from the environment, and
 * when it refuses. A table of environments is fed through a lookup function instead of the
 * process's own variables, so the rows cannot affect each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "host/PlayerBoot.h"

namespace {
using host::PlayerFolders;

TEST(PlayerFolders, TheUsersDataAndCacheFoldersByTheXdgRules) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    // Empty when the row's environment must be refused.
    std::optional<PlayerFolders> want;
  } cases[] = {
      {"both variables",
       {{"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/home/u"}},
       PlayerFolders{"/x/data/wrenhold", "/x/cache/wrenhold"}},
      {"HOME only",
       {{"HOME", "/home/u"}},
       PlayerFolders{"/home/u/.local/share/wrenhold", "/home/u/.cache/wrenhold"}},
      {"one variable",
       {{"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/home/u"}},
       PlayerFolders{"/home/u/.local/share/wrenhold", "/x/cache/wrenhold"}},
      {"empty and relative variables count as unset",
       {{"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "cache"}, {"HOME", "/home/u"}},
       PlayerFolders{"/home/u/.local/share/wrenhold", "/home/u/.cache/wrenhold"}},
      {"no HOME but both variables",
       {{"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}},
       PlayerFolders{"/d/wrenhold", "/c/wrenhold"}},
      {"nothing", {}, std::nullopt},
      {"no cache folder", {{"XDG_DATA_HOME", "/d"}}, std::nullopt},
      {"relative HOME", {{"HOME", "home/u"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Answers as getenv does: null for an absent name, but a pointer to an empty string for a
    // variable set to nothing, so both kinds of unset are exercised. The pointers stay valid
    // because the case's map outlives the call.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::string error;
    auto got = PlayerFolders::ForUser("wrenhold", error, env);
    // Stops the test on a mismatch, so the comparisons further down read two values that both
    // exist.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name << ": " << error;
    if (!got) {
      // With no folder to offer, the error has to point the user to the --out option.
      EXPECT_NE(error.find("--out"), std::string::npos) << c.name << ": " << error;
      continue;
    }
    EXPECT_EQ(got->persistent, c.want->persistent) << c.name;
    EXPECT_EQ(got->cache, c.want->cache) << c.name;
  }
}

}  // namespace
