#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/KillPoint.h"
#include "platform/packages/Crypto.h"
#include "platform/packages/Formats.h"
#include "support/ScopedChild.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The demo's update from the built-in version 1 to the server's version 2 downloads the version
// file, the catalogue and three packages (one of them large and served slowly), moves them into
// the download folder and commits.
const fs::path kContent = KILL_CONTENT_DIR;
const fs::path kServer = kContent / "www" / "Android" / "res";
const fs::path kBuiltin = kContent / "builtin";
// Small frames: the software renderer then costs little per frame.
constexpr const char* kScreenSize = "160x90";
// A run that has not handed over by then has failed (the update takes a few seconds).
constexpr const char* kFrameCap = "2000";
constexpr const char* kHandOverLine = "HotMain.InIt";
// Far beyond what a run takes, however loaded the machine: a player past it hangs.
constexpr std::chrono::seconds kRunDeadline{120};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PlayerRun {
  int status = 0;
  std::string log;
  bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
  bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The player over `out` with the demo's embedded servers; `killAt` empty for none.
PlayerRun Launch(const fs::path& out, const std::string& killAt, const std::string& logName) {
  const fs::path logPath = out.parent_path() / logName;
  std::vector<std::string> args = {KILL_PLAYER, "--out",     out.string(), "--auto-click",
                                   "--size",    kScreenSize, "--frames",   kFrameCap};
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=";
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, asan.c_str(), asan.size()) == 0)
      asan = std::string(*e) + ":";
    else if (std::strncmp(*e, engine::KillPoint::kVariable,
                          std::strlen(engine::KillPoint::kVariable)))
      env.emplace_back(*e);
  }
  // In a sanitizer build the player's exit reports the blocks of the graphics driver it unloaded
  // at shutdown, which the leak checker cannot name; the other checks stay on.
  env.push_back(asan + "detect_leaks=0");
  if (!killAt.empty()) env.push_back(std::string(engine::KillPoint::kVariable) + "=" + killAt);
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  PlayerRun run;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.status = -1;
    run.log = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return run;
  }
  testing_support::ScopedChild player(pid);
  const std::optional<int> status = player.Wait(kRunDeadline);
  run.log = ReadFile(logPath);
  if (!status) {
    run.status = -1;
    run.log = "the player still ran after " + std::to_string(kRunDeadline.count()) +
              " s and was stopped\n" + run.log;
    return run;
  }
  run.status = *status;
  return run;
}

std::string Md5(const fs::path& path) {
  std::string md5, error;
  return packages::Md5OfFile(path.string(), md5, error) ? md5 : "unreadable: " + error;
}

// The installed version in `persistent` (else the built-in one) with everything it needs before
// play, each file checked by MD5; empty when whole, else what is wrong. `version` empty: any.
std::string CheckInstall(const fs::path& persistent, const std::string& version) {
  std::vector<std::string> faults;
  // Every downloaded package carries its MD5 in its name: whatever lies there must match it.
  for (const auto& e : fs::recursive_directory_iterator(persistent)) {
    const std::string name = e.path().filename().string();
    const auto underscore = name.rfind('_'), dot = name.rfind(".zip");
    if (!e.is_regular_file() || underscore == std::string::npos || dot != name.size() - 4) continue;
    const std::string want = name.substr(underscore + 1, dot - underscore - 1);
    if (Md5(e.path()) != want)
      faults.push_back(e.path().string() + ": MD5 " + Md5(e.path()) + ", named " + want);
  }
  const fs::path root = fs::exists(persistent / packages::kVersionFileName) ? persistent : kBuiltin;
  auto parsedVersion = packages::ParseVersionFile(ReadFile(root / packages::kVersionFileName),
                                                  (root / packages::kVersionFileName).string());
  if (!parsedVersion.ok()) return parsedVersion.error;
  const packages::VersionFile& installed = parsedVersion.value;
  if (!version.empty() && installed.version != version)
    faults.push_back("installed version " + installed.version + ", want " + version);
  const packages::VersionEntry* entry = installed.Find(installed.version);
  if (!entry) return root.string() + ": no entry for its own version " + installed.version;
  const fs::path cataloguePath = root / entry->catalogue;
  if (!fs::exists(cataloguePath))
    return cataloguePath.string() + ": missing, yet the installed version file names it";
  // The catalogue is stored under its MD5 name, and must be the server's file of that version.
  if (packages::CatalogueFileName(Md5(cataloguePath)) != entry->catalogue)
    faults.push_back(cataloguePath.string() + ": bytes do not match the name");
  if (Md5(cataloguePath) != Md5(kServer / entry->catalogue))
    faults.push_back(cataloguePath.string() + ": differs from the server's");
  auto catalogue = packages::ParseCatalogue(ReadFile(cataloguePath), cataloguePath.string());
  if (!catalogue.ok()) return catalogue.error;
  auto table = packages::ParsePackTable(ReadFile(kBuiltin / packages::kPackTableName), "cmp.json");
  if (!table.ok()) return table.error;
  const std::string pack = ReadFile(kBuiltin / packages::kPackFileName);
  for (const packages::CatalogueEntry& e : catalogue.value.assets) {
    if (e.type != packages::CatalogueEntry::kNeededBeforePlay) continue;
    const fs::path stored = persistent / packages::StoredName(e.name, e.md5);
    if (fs::exists(stored)) {
      if (static_cast<std::int64_t>(fs::file_size(stored)) != e.length || Md5(stored) != e.md5)
        faults.push_back(stored.string() + ": not the catalogue's bytes");
      continue;
    }
    const packages::PackRange* range = table.value.Find(e.name);
    if (!range || range->offset + range->length > static_cast<std::int64_t>(pack.size()) ||
        packages::Md5Hex(std::string_view(pack).substr(range->offset, range->length)) != e.md5)
      faults.push_back(e.name + ": neither downloaded nor built in");
  }
  std::string text;
  for (const auto& f : faults) text += f + "\n";
  return text;
}

std::string ServerVersion() {
  auto parsed =
      packages::ParseVersionFile(ReadFile(kServer / packages::kVersionFileName), "server");
  return parsed.value.version;
}

struct Moment {
  const char* killAt;
  const char* why;
};

void PrintTo(const Moment& m, std::ostream* os) {
  *os << m.killAt;
}

class KillDuringUpdate : public ::testing::TestWithParam<Moment> {};

TEST_P(KillDuringUpdate, LeavesAWholeInstallAndTheRelaunchCompletesTheUpdate) {
  const Moment& m = GetParam();
  testing_support::TempDir dir;
  const fs::path out = dir / "out";
  const PlayerRun killed = Launch(out, m.killAt, "killed.log");
  ASSERT_TRUE(killed.killed()) << "the player was not killed at " << m.killAt << " (" << m.why
                               << "); status " << killed.status << "\n"
                               << killed.log;
  EXPECT_EQ(killed.log.find(kHandOverLine), std::string::npos) << killed.log;
  EXPECT_EQ(CheckInstall(out / "persistent", ""), "") << "after the kill at " << m.killAt;

  const PlayerRun relaunch = Launch(out, "", "relaunch.log");
  ASSERT_TRUE(relaunch.exitedCleanly()) << "status " << relaunch.status << "\n" << relaunch.log;
  EXPECT_NE(relaunch.log.find(kHandOverLine), std::string::npos) << relaunch.log;
  EXPECT_EQ(CheckInstall(out / "persistent", ServerVersion()), "") << "after the relaunch\n"
                                                                   << relaunch.log;
}

// Download points count the version file and the catalogue first, then the three packages.
INSTANTIATE_TEST_SUITE_P(
    Moments, KillDuringUpdate,
    ::testing::Values(Moment{"download-begin:4", "a package download starts"},
                      Moment{"download-partial:30", "halfway through the large package"},
                      Moment{"download-verified:3", "the first package verified, not saved"},
                      Moment{"download-moved:2", "two of three packages moved in"},
                      Moment{"commit-catalogue:1", "new catalogue written, old version file"},
                      Moment{"commit-version:1", "new version file written"}),
    [](const auto& info) {
      std::string name = info.param.killAt;
      for (char& c : name)
        if (c == '-' || c == ':') c = '_';
      return name;
    });

}  // namespace
