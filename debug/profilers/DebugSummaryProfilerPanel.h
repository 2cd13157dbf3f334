#pragma once

// The page "Profiler/Summary": the profiler's state and memory totals, its file capture into
// the debug folder, the buttons that free memory and the device's memory statistics.

#include "debug/profilers/ProfilerText.h"
#include "debug/window/GUIPanel.h"
#include "platform/engine/Object.h"

namespace engine {
class SceneObject;
}

namespace RJFramework {

class DebugSummaryProfilerPanel : public GUIScrollPanel {
 public:
  // Looks for the outside capture tool's root object "/UWA_Launcher" once, now.
  DebugSummaryProfilerPanel();

  // Clears the capture file's name; the capture switch keeps its state.
  void OnDisable() override;
  // Switching on names a new capture file, then captures and enables the profiler.
  void EnableBinaryLog(bool enable);
  // The capture file becomes "<debug folder>Profiler_<yyyyMMdd_HHmmss>.raw".
  void SetLogFile();

  // What "GC Collect" and "Clear Memory" run: unloading the assets that no handle references,
  // and the collection of the C heap, in their two orders. Each step is a scope of the
  // profiler's capture ("UnloadUnusedAssets", "ReleaseFreeHeap"), which shows what it cost.
  static void CollectThenUnload();
  static void UnloadThenCollect();

  // Bytes as "{0:0.000} MB" (times 2^-20).
  static std::string MBText(std::int64_t bytes);
  // A statistic of the device: a whole number of kibibytes as MB, anything else unchanged.
  static std::string MemoryStatText(const std::string& value);

  // The capture tool's object found at creation, or null (also once it was destroyed).
  engine::SceneObject* launcher() const;

  WallClock wallClock = SystemWallClock();

 protected:
  void DrawContent() override;

 private:
  engine::ObjectRef<engine::SceneObject> m_UWA_Launcher;
};

}  // namespace RJFramework
