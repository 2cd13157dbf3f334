/*
 * Gives the helper tests a fixture that runs each test inside a temporary folder and captures the
 * engine log, with Write and Read to prepare and inspect files. A derived fixture that overrides
 * SetUp or TearDown has to call these too. TearDown leaves the folder before dir_ is destroyed
 * with the fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace helperstest {

// A fresh temporary working folder (restored afterwards) and the engine log's errors.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    engine::EngineLog::SetEnabled(true);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  static void Write(const std::filesystem::path& p, const std::string& text) {
    // A bare name such as "f" has no parent, and create_directories on an empty path would fail.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "wb");
    // A failed ASSERT returns from Write only; the calling test goes on, marked as failed.
    ASSERT_TRUE(f) << p;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // A file that cannot be opened reads as "", the same as an empty one.
  static std::string Read(const std::filesystem::path& p) {
    std::string out;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      std::fclose(f);
    }
    return out;
  }

  testing_support::TempDir dir_;
  testing_support::LogCapture capture_;
  // Aliases into capture_, which must therefore be declared first. Clearing them clears the
  // capture itself.
  std::vector<std::string>& errors = capture_.errors();
  std::vector<std::string>& lines = capture_.others();

 private:
  std::filesystem::path previous_;
};

}  // namespace helperstest
