/*
 * Gives each test a known start. The fixture resets the world, clock and device state both before
 * and after a test, so nothing leaks either way, and MachineRoot builds a temporary file tree for
 * SystemInfo to read.
 */
#include "InfoTestSupport.h"

#include <fstream>

#include "platform/device/QualitySettings.h"
#include "platform/device/Sensors.h"
#include "platform/device/SystemInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "render/QualityBinding.h"

namespace infotest {
namespace {

void ResetProcessState() {
  engine::FrameLoop::ResetWorld();
  // Each frame then advances the clock by the same 0.02, whatever the real speed.
  engine::FrameLoop::UseFixedStep(0.02);
  ResetDeviceState();
}

}  // namespace

void ResetDeviceState() {
  engine::Time::SetTimeScale(1);
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  engine::Screen::SetNeverSleep(false);
  engine::Input::Reset();
  device::Sensors::Reset();
  device::QualitySettings::Reset();
  render::ForgetHeldQualityValues();
  device::SystemInfo::SetRootForTests("");
}

MachineRoot::~MachineRoot() {
  if (dir_) device::SystemInfo::SetRootForTests("");
}

void MachineRoot::Renew() {
  dir_ = std::make_unique<testing_support::TempDir>();
  device::SystemInfo::SetRootForTests(dir_->str());
}

void MachineRoot::Write(const std::string& absolutePath, const std::string& text) {
  if (!dir_) Renew();
  // The leading slash must go: joining a path with an absolute one discards the left side, and the
  // file would land outside the temporary directory.
  std::filesystem::path file = dir_->path() / absolutePath.substr(1);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

void InfoTest::SetUp() {
  engine::EngineLog::SetConsole(false);
  ResetProcessState();
}

void InfoTest::TearDown() {
  ResetProcessState();
  engine::EngineLog::SetConsole(true);
}

}  // namespace infotest
