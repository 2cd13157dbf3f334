// The object profiler's saved form: one sample as a Markdown file in the debug folder.
#include "debug/profilers/DebugObjectProfilerPanel.h"

#include "debug/profilers/ProfilerTypeNames.h"
#include "debug/window/DebugToolUtil.h"
#include "platform/engine/Application.h"

namespace RJFramework {

// Builds one string with no file access. Each later piece begins with its own line break, so the
// text ends without one.
std::string DebugObjectProfilerPanel::MarkdownText(const TimeSample& timeSample) {
  std::string text = "### Total:" + std::to_string(timeSample.count) + " Objects (" +
                     DebugToolUtil::GetSizeString(timeSample.size) + ") at " +
                     std::to_string(timeSample.time) + "s";
  for (const TypeSample& t : timeSample.typeSamples) {
    text += "\n----\n * " + std::to_string(t.count) + " " + TypeNameOf(t.type).fullName + " (" +
            DebugToolUtil::GetSizeString(t.size) +
            ")\n\n| Name | Desc | Count | Size |\n| - | - | - | - |";
    // Every stored row is written, in stored order; the page limits of the panel do not apply
    // here.
    for (const Sample& s : t.samples)
      text += "\n| " + s.name + " | " + s.desc + " | " + std::to_string(s.count) + " | " +
              DebugToolUtil::GetSizeString(s.size) + " |";
  }
  return text;
}

// The flag only adds "_Compare" to the file name. The caller must pass the matching snapshot or
// difference, because nothing here chooses between them.
std::string DebugObjectProfilerPanel::SaveTimeSample(const TimeSample& timeSample, bool compare) {
  const std::string path =
      SaveNewFile("ObjectProfiler_" + FileTimeStamp(wallClock()) + (compare ? "_Compare" : ""),
                  ".md", MarkdownText(timeSample));
  // Reached only when the write returned normally.
  engine::Application::OpenPath(path);
  return path;
}
}  // namespace RJFramework
