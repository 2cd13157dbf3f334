#include "debug/DebugSummaryProfilerPanel.h"

#include <cerrno>
#include <cstdlib>

#include "debug/DebugToolUtil.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GUI.h"
#include "platform/profiler/Profiler.h"
#include "resources/Loadable.h"

namespace RJFramework {

using profiler::Profiler;

DebugSummaryProfilerPanel::DebugSummaryProfilerPanel() {
  // Roots are searched first, so a root of that name wins over a deeper namesake.
  engine::SceneObject* launcher = engine::SceneObject::Find("/UWA_Launcher");
  if (launcher && !launcher->parent()) m_UWA_Launcher = launcher;
}

engine::SceneObject* DebugSummaryProfilerPanel::launcher() const {
  return m_UWA_Launcher.get();
}

void DebugSummaryProfilerPanel::OnDisable() {
  Profiler::SetLogFile("");
}

void DebugSummaryProfilerPanel::EnableBinaryLog(bool enable) {
  if (enable == Profiler::enableBinaryLog()) return;
  if (!enable) {
    Profiler::SetEnableBinaryLog(false);
    return;
  }
  SetLogFile();
  Profiler::SetEnableBinaryLog(true);
  Profiler::SetEnabled(true);
}

void DebugSummaryProfilerPanel::SetLogFile() {
  Profiler::SetLogFile(debugDir() + "Profiler_" + FileTimeStamp(wallClock()) + ".raw");
}

void DebugSummaryProfilerPanel::CollectThenUnload() {
  Profiler::CollectGarbage();
  resources::Loadable::UnloadUnusedAssets();
}

void DebugSummaryProfilerPanel::UnloadThenCollect() {
  resources::Loadable::UnloadUnusedAssets();
  Profiler::CollectGarbage();
}

std::string DebugSummaryProfilerPanel::MBText(std::int64_t bytes) {
  // The cast to double keeps the fraction: 1572864 bytes give 1.500 MB.
  return FixedText(static_cast<double>(bytes) / (1 << 20), 3) + " MB";
}

std::string DebugSummaryProfilerPanel::MemoryStatText(const std::string& value) {
  if (value.empty()) return value;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const long long kib = std::strtoll(value.c_str(), &end, 10);
  // The text must be a number to its last character: 2048 becomes 2.000 MB, while 2048 kB stops at
  // the space and is returned as it came.
  if (errno != 0 || end != value.c_str() + value.size() || value.front() == ' ') return value;
  return FixedText(static_cast<double>(kib) / 1024, 3) + " MB";
}

void DebugSummaryProfilerPanel::DrawContent() {
  using gui::GUILayout;
  GUILayout::Label("<b>Profiler Information</b>");
  GUILayout::BeginVertical(gui::GUI::skin().box);
  DrawItem("Supported:", Profiler::supported() ? "True" : "False");
  DrawItem("Enabled:", Profiler::enabled() ? "True" : "False");
  EnableBinaryLog(DrawToggle("Enable Binary Log", Profiler::enableBinaryLog()));
  if (DrawItemButton("Mono Used Size:", MBText(Profiler::GetMonoUsedSizeLong()), "GC Collect"))
    UnloadThenCollect();
  DrawItem("Mono Heap Size:", MBText(Profiler::GetMonoHeapSizeLong()));
  DrawItem("Used Heap Size:", MBText(Profiler::usedHeapSizeLong()));
  DrawItem("Total Allocated Memory:", MBText(Profiler::GetTotalAllocatedMemoryLong()));
  DrawItem("Total Reserved Memory:", MBText(Profiler::GetTotalReservedMemoryLong()));
  DrawItem("Total Unused Reserved Memory:",
           MBText(Profiler::GetTotalUnusedReservedMemoryLong()));
  DrawItem("Temp Allocator Size:", MBText(Profiler::GetTempAllocatorSize()));
  if (engine::SceneObject* launcher = m_UWA_Launcher.get())
    launcher->SetActive(DrawToggle("UWA Enabled", launcher->activeSelf()));
  GUILayout::EndVertical();

  GUILayout::Label("<b>Android</b>");
  GUILayout::BeginVertical(gui::GUI::skin().box);
  for (const auto& [key, value] : DebugToolUtil::memoryStats()) DrawItem(key, MemoryStatText(value));
  GUILayout::EndVertical();

  if (GUILayout::Button("Clear Memory")) CollectThenUnload();
}

}  // namespace RJFramework
