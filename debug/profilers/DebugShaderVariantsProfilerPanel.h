#pragma once

// A page of the shader variants in use: one record per shader and keyword list among the loaded
// materials, with how many materials use it. The window does not register it; code that wants
// it adds it with the window's AddPanel:
//   DebugTool::instance()->AddPanel("Profiler/ShaderVariants",
//                                   std::make_unique<DebugShaderVariantsProfilerPanel>());

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "debug/profilers/ProfilerText.h"
#include "debug/window/GUIPanel.h"

namespace RJFramework {

class DebugShaderVariantsProfilerPanel : public GUIScrollPanel {
 public:
  struct Sample {
    std::string name;      // "<shader name>:<keywords joined by spaces>"; no shader: ""
    std::string material;  // the first material found with this key
    std::int32_t count = 0;
    bool operator==(const Sample& other) const { return name == other.name; }
  };

  // Replaces the sample: every loaded material with enabled keywords, by key.
  void TakeSample();
  static std::string Concat(std::span<const std::string> texts, std::string_view separator);
  // By key, in the collation of the global C++ locale (byte order under the "C" locale).
  static int SampleComparer(const Sample& a, const Sample& b);

  bool hasSample() const { return m_SampleTime != std::chrono::system_clock::time_point::min(); }
  const std::vector<Sample>& samples() const { return m_Samples; }

  WallClock wallClock = SystemWallClock();

 protected:
  void DrawContent() override;

 private:
  std::chrono::system_clock::time_point m_SampleTime = std::chrono::system_clock::time_point::min();
  std::vector<Sample> m_Samples;
};

}  // namespace RJFramework

template <>
struct std::hash<RJFramework::DebugShaderVariantsProfilerPanel::Sample> {
  std::size_t operator()(const RJFramework::DebugShaderVariantsProfilerPanel::Sample& s) const {
    return std::hash<std::string>()(s.name);
  }
};
