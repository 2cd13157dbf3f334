#pragma once

// The page "Profiler/Object": snapshots of the loaded engine objects of nine kinds, grouped by
// concrete type and, within a type, by object name and description; each snapshot is kept with
// its difference from the one before, and either can be saved as a Markdown table.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>

#include "debug/profilers/ProfilerText.h"
#include "debug/window/GUIPanel.h"

namespace engine {
class Object;
}

namespace RJFramework {

class DebugObjectProfilerPanel : public GUIPanel {
 public:
  // A kind of object that snapshots count: the type and a test that accepts it and every type
  // derived from it (every kind of texture counts as a texture).
  struct ShowType {
    const std::type_info* type;
    bool (*accepts)(const engine::Object& object);
  };
  // Animation clip, resource package, audio clip, font, scene object, shader, material, mesh,
  // texture.
  static const std::array<ShowType, 9> SHOW_TYPES;
  static constexpr int ShowSampleCount = 5;
  static constexpr int ShowSampleCountSelected = 100;

  // In a snapshot counts and sizes are non-negative; in a difference they are newer minus older.
  struct Sample {
    std::string name;
    std::string desc;
    std::int32_t count = 0;
    std::int64_t size = 0;
    // Largest magnitude of size first.
    int CompareTo(const Sample& other) const;
  };
  struct TypeSample {
    explicit TypeSample(std::type_index t) : type(t) {}
    std::type_index type;  // the concrete type
    std::int32_t count = 0;
    std::int64_t size = 0;
    std::vector<Sample> samples;
    int CompareTo(const TypeSample& other) const;
  };
  struct TimeSample {
    std::int32_t time = 0;  // whole seconds since start-up, halves to even
    std::int32_t count = 0;
    std::int64_t size = 0;
    std::vector<TypeSample> typeSamples;
  };

  void OnGUI() override;

  void TakeSample();
  // Writes the Markdown table into the debug folder and asks the platform to open it; returns
  // the file's path. A failed write throws (naming the path) and opens nothing.
  std::string SaveTimeSample(const TimeSample& timeSample, bool compare);

  static bool IsObjectShow(const engine::Object* obj);
  static std::string GetObjectDesc(const engine::Object* obj);
  static TypeSample& GetOrAddTypeSamples(std::vector<TypeSample>& typeSamples,
                                         std::type_index type);
  static Sample& GetOrAddSample(std::vector<Sample>& samples, std::string_view name,
                                std::string_view desc);
  static std::shared_ptr<TimeSample> CompareTimeSample(const TimeSample& older,
                                                       const TimeSample& newer);
  static std::vector<TypeSample> CompareTypeSamples(const std::vector<TypeSample>& older,
                                                    const std::vector<TypeSample>& newer);
  static std::vector<Sample> CompareSamples(const std::vector<Sample>& older,
                                            const std::vector<Sample>& newer);
  // The text that SaveTimeSample writes.
  static std::string MarkdownText(const TimeSample& timeSample);

  const std::vector<std::shared_ptr<TimeSample>>& timeSamples() const { return m_TimeSamples; }
  const std::vector<std::shared_ptr<TimeSample>>& compareTimeSamples() const {
    return m_CompareTimeSamples;
  }
  // The snapshot or difference that the content area shows (none before the first snapshot).
  const TimeSample* shownTimeSample() const;

  // Local time of file names, and seconds since start-up of snapshot times.
  WallClock wallClock = SystemWallClock();
  std::function<double()> startupClock;  // empty: the frame clock's real time

 private:
  void DrawSampleList();
  void DrawContent(const TimeSample& shown);
  void DrawTypeSample(const TypeSample& typeSample);

  std::vector<std::shared_ptr<TimeSample>> m_TimeSamples;
  std::vector<std::shared_ptr<TimeSample>> m_CompareTimeSamples;
  std::shared_ptr<TimeSample> m_SelecedTimeSample;
  bool m_Compare = true;
  std::optional<std::type_index> m_SelectedType;
  glm::vec2 m_ListPosition{0, 0};
  glm::vec2 m_ContentPosition{0, 0};
  std::int32_t m_SelectPage = 0;
};

}  // namespace RJFramework
