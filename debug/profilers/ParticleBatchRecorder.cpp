#include "debug/profilers/ParticleBatchRecorder.h"

#include <filesystem>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

WRENHOLD_COMPONENT_NAMED(ParticleBatchRecorder::RunTime::ParticleBatchRecorder,
                         ParticleBatchRecorder);

namespace ParticleBatchRecorder::RunTime {

void ParticleBatchRecorder::StartRecordingAll() {
  StartRoutine(RecordAll());
}

engine::Routine ParticleBatchRecorder::RecordAll() {
  // A folder that cannot be made, a file standing in its place included, ends the routine
  // here with the file system's error.
  if (!std::filesystem::is_directory(outputFolder))
    std::filesystem::create_directories(outputFolder);
  currentIndex = 0;
  while (currentIndex < static_cast<int>(templateGUIDs.size())) {
    engine::EngineLog::Info("ParticleBatchRecorder：当前录制第" + std::to_string(currentIndex + 1) +
                            "个 录制总数量:" + std::to_string(templateGUIDs.size()) + " ");
    const engine::SceneObject* effect = LoadTemplate(templateGUIDs[currentIndex]);
    if (!effect) {
      ++currentIndex;  // skipped within the same step
      continue;
    }
    SpawnCurrent(effect);
    co_await engine::NextFrame{};
    for (float played = 0; played < recordSecondsPerEffect;) {
      played += engine::Time::deltaTime();
      co_await engine::NextFrame{};
    }
    DestroyCurrent();
    co_await engine::NextFrame{};
    ++currentIndex;
  }
  engine::EngineLog::Info("ParticleBatchRecorder：批量录制完成！");
}

const engine::SceneObject* ParticleBatchRecorder::LoadTemplate(const std::string& /*guid*/) {
  return nullptr;  // no asset look-up by identifier in this build
}

void ParticleBatchRecorder::SpawnCurrent(const engine::SceneObject* effectTemplate) {
  if (engine::SceneObject* old = currentInstance.get()) engine::Object::Destroy(old);
  engine::SceneObject* instance = engine::Instantiate(effectTemplate);
  currentInstance = instance;
  instance->transform().SetPosition({0, 0, 0});
  PlayAllParticles();
}

void ParticleBatchRecorder::PlayAllParticles() {
  if (!currentInstance) return;
  // The platform has no particle systems, so there is nothing in the instance to restart and
  // play.
}

void ParticleBatchRecorder::DestroyCurrent() {
  if (engine::SceneObject* old = currentInstance.get()) engine::Object::Destroy(old);
  currentInstance.reset();
}

}  // namespace ParticleBatchRecorder::RunTime
