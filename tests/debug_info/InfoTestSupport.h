#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/TempDir.h"

namespace infotest {

// Puts back what the pages read besides the world: no sensors, the demo's quality levels, the
// real machine's files, time at full speed, a desktop player with a sleeping screen.
void ResetDeviceState();

// The machine's files (/etc, /proc, /sys) from a temporary folder while alive.
class MachineRoot {
 public:
  ~MachineRoot();
  // Writes `text` to `absolutePath` below the root (made on first use) and points the system
  // facts at it.
  void Write(const std::string& absolutePath, const std::string& text);
  // An empty root in place of the one written so far.
  void Renew();

 private:
  std::unique_ptr<testing_support::TempDir> dir_;
};

// A fresh world on fixed 20 ms frames and the device state above, without a graphics device.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteMachineFile(const std::string& absolutePath, const std::string& text) {
    machine_.Write(absolutePath, text);
  }
  void NewMachine() { machine_.Renew(); }

 private:
  MachineRoot machine_;
};

}  // namespace infotest
