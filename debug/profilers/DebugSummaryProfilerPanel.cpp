/*
 * Draws live memory figures, a switch for the binary capture and buttons that free memory.
 * DrawContent reads the values anew on each pass and feeds the toggle's result straight back into
 * EnableBinaryLog, which acts only when the state differs. Turning the capture on chooses a file
 * first, then starts the capture and the profiler.
 */
#include "debug/profilers/DebugSummaryProfilerPanel.h"

#include <cerrno>
#include <cstdlib>

#include "debug/window/DebugToolUtil.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GUI.h"
#include "platform/profiler/Profiler.h"
#include "resources/Loadable.h"

namespace RJFramework {

using profiler::Profiler;

DebugSummaryProfilerPanel::DebugSummaryProfilerPanel() {
  // Roots are searched first, so a root of that name wins over a deeper namesake.
  engine::SceneObject* launcher = engine::SceneObject::Find("/UWA_Launcher");
  // The parent check rejects a deeper object of that name, which the search may return when no
  // root matches.
  if (launcher && !launcher->parent()) m_UWA_Launcher = launcher;
}

engine::SceneObject* DebugSummaryProfilerPanel::launcher() const {
  return m_UWA_Launcher.get();
}

void DebugSummaryProfilerPanel::OnDisable() {
  Profiler::SetCaptureFile("");
}

// The early return matters because drawing calls this on every pass; without it, a running capture
// would be given a new file each time. Switching off stops the capture but leaves the profiler
// enabled.
void DebugSummaryProfilerPanel::EnableBinaryLog(bool enable) {
  if (enable == Profiler::captureOn()) return;
  if (!enable) {
    Profiler::SetCaptureOn(false);
    return;
  }
  SetLogFile();
  Profiler::SetCaptureOn(true);
  Profiler::SetEnabled(true);
}

void DebugSummaryProfilerPanel::SetLogFile() {
  // A capture appends: a second one within the same second gets a file of its own.
  Profiler::SetCaptureFile(NewFilePath("Profiler_" + FileTimeStamp(wallClock()), ".raw"));
}

namespace {
void ReleaseFreeHeap() {
  Profiler::BeginScope("ReleaseFreeHeap");
  Profiler::ReleaseFreeHeap();
  Profiler::EndScope();
}
void UnloadUnusedAssets() {
  Profiler::BeginScope("UnloadUnusedAssets");
  resources::Loadable::UnloadUnusedAssets();
  Profiler::EndScope();
}
}  // namespace

void DebugSummaryProfilerPanel::CollectThenUnload() {
  ReleaseFreeHeap();
  UnloadUnusedAssets();
}

// The heap release comes last, so it can also cover what the unload has just freed.
// CollectThenUnload has the opposite order.
void DebugSummaryProfilerPanel::UnloadThenCollect() {
  UnloadUnusedAssets();
  ReleaseFreeHeap();
}

// Converts to double before dividing, which keeps the fraction: 1572864 bytes are 1.5 MB.
std::string DebugSummaryProfilerPanel::MBText(std::int64_t bytes) {
  return FixedText(static_cast<double>(bytes) / (1 << 20), 3) + " MB";
}

// Converts only text that is a whole number of KiB: "2048" becomes 2 MB with three decimals, while
// "12 kB" comes back unchanged.
std::string DebugSummaryProfilerPanel::MemoryStatText(const std::string& value) {
  if (value.empty()) return value;
  char* end = nullptr;
  // Cleared first, since strtoll sets errno on overflow but does not reset it on success.
  errno = 0;
  const long long kib = std::strtoll(value.c_str(), &end, 10);
  // The end check refuses trailing text; the space check is needed because strtoll skips leading
  // blanks.
  if (errno != 0 || end != value.c_str() + value.size() || value.front() == ' ') return value;
  return FixedText(static_cast<double>(kib) / 1024, 3) + " MB";
}

void DebugSummaryProfilerPanel::DrawContent() {
  using gui::Layout;
  Layout::Label("<b>Profiler Information</b>");
  Layout::BeginColumn(gui::Gui::skin().box);
  DrawItem("Supported:", Profiler::supported() ? "True" : "False");
  DrawItem("Enabled:", Profiler::enabled() ? "True" : "False");
  EnableBinaryLog(DrawToggle("Enable Binary Log", Profiler::captureOn()));
  // The used size is read before the button acts, the figures below it afterwards, so one pass can
  // mix values from before and after the clean-up.
  if (DrawItemButton("Mono Used Size:", MBText(Profiler::heapUsedBytes()), "GC Collect"))
    UnloadThenCollect();
  DrawItem("Mono Heap Size:", MBText(Profiler::heapReservedBytes()));
  DrawItem("Used Heap Size:", MBText(Profiler::usedHeapBytes()));
  DrawItem("Total Allocated Memory:", MBText(Profiler::allocatedBytes()));
  DrawItem("Total Reserved Memory:", MBText(Profiler::reservedBytes()));
  DrawItem("Total Unused Reserved Memory:", MBText(Profiler::unusedReservedBytes()));
  DrawItem("Temp Allocator Size:", MBText(Profiler::tempAllocatorBytes()));
  // Without a launcher object the toggle is left out.
  if (engine::SceneObject* launcher = m_UWA_Launcher.get())
    launcher->SetActive(DrawToggle("UWA Enabled", launcher->activeSelf()));
  Layout::EndColumn();

  Layout::Label("<b>Android</b>");
  Layout::BeginColumn(gui::Gui::skin().box);
  for (const auto& [key, value] : DebugToolUtil::memoryStats())
    DrawItem(key, MemoryStatText(value));
  Layout::EndColumn();

  if (Layout::Button("Clear Memory")) CollectThenUnload();
}

}  // namespace RJFramework
