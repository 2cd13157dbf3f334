#pragma once

#include "net/NetInfo.h"
#include "platform/engine/SceneObject.h"

namespace startup {

// The start module's entry type. The shell binds the five functions by name and calls "InIt"
// once; from then on the module runs by itself as routines and callbacks.
class HotStart {
 public:
  static void InIt();
  static void MonitorEvent(const net::NetInfo& info);
  static void Update();
  static void Reset();
  static void OnDestroy();

 private:
  static void Initialize();
  static void OnLoadedVersionCompelte(engine::SceneObject* go);
};

}  // namespace startup
