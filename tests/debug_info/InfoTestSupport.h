#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/TempDir.h"

namespace infotest {

// Process-wide state the information pages read, put back to the desktop's: no sensors, the
// demo's quality levels, the real machine's files, a fresh world on fixed 20 ms frames.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `text` to `absolutePath` below the temporary machine root (made on first use) and
  // points the system facts at that root.
  void WriteMachineFile(const std::string& absolutePath, const std::string& text);
  // An empty machine root in place of the one written so far.
  void NewMachine();

 private:
  std::unique_ptr<testing_support::TempDir> machine_;
};

}  // namespace infotest
