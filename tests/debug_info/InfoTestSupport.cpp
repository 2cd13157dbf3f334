#include "InfoTestSupport.h"

#include <fstream>

#include "platform/device/QualitySettings.h"
#include "platform/device/Sensors.h"
#include "platform/device/SystemInfo.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"
#include "render/QualityBinding.h"

namespace infotest {

void ResetProcessState() {
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(0.02);
  engine::Time::SetTimeScale(1);
  device::Sensors::Reset();
  device::QualitySettings::Reset();
  render::ForgetHeldQualityValues();
  device::SystemInfo::SetRootForTests("");
}

void InfoTest::SetUp() {
  engine::EngineLog::SetConsole(false);
  ResetProcessState();
}

void InfoTest::TearDown() {
  ResetProcessState();
  machine_.reset();
  engine::EngineLog::SetConsole(true);
}

void InfoTest::NewMachine() {
  machine_ = std::make_unique<testing_support::TempDir>();
  device::SystemInfo::SetRootForTests(machine_->str());
}

void InfoTest::WriteMachineFile(const std::string& absolutePath, const std::string& text) {
  if (!machine_) NewMachine();
  std::filesystem::path file = machine_->path() / absolutePath.substr(1);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace infotest
