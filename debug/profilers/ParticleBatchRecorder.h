#pragma once

// Plays a list of effect templates one after another, each for a set time, for a screen
// recorder to capture. Templates are not loadable by identifier in this build: a run only
// logs its progress. Placed on a scene object by hand; start it with StartRecordingAll.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class SceneObject;
}
namespace gfx {
class Camera;
}

namespace ParticleBatchRecorder::RunTime {

class ParticleBatchRecorder : public engine::Component {
 public:
  std::vector<std::string> templateGUIDs;
  std::string outputFolder = "Recordings";  // relative to the working folder
  int fps = 30;
  int width = 1920;
  int height = 1080;
  float recordSecondsPerEffect = 3;
  int currentIndex = 0;
  engine::ObjectRef<engine::SceneObject> currentInstance;
  engine::ObjectRef<engine::SceneObject> stageRoot;
  engine::ObjectRef<gfx::Camera> stageCamera;

  // Its first step runs inside this call.
  void StartRecordingAll();

  std::string_view TypeName() const override { return "ParticleBatchRecorder"; }

 private:
  engine::Routine RecordAll();
  const engine::SceneObject* LoadTemplate(const std::string& guid);
  void SpawnCurrent(const engine::SceneObject* effectTemplate);
  void PlayAllParticles();
  void DestroyCurrent();
};

}  // namespace ParticleBatchRecorder::RunTime
