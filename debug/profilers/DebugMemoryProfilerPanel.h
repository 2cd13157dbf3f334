#pragma once

// The pages "Profiler/Memory/...": on request, every loaded engine object of one type (derived
// types included) with its run-time size, largest first, likely duplicates marked.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "debug/profilers/ProfilerText.h"
#include "debug/profilers/ProfilerTypeNames.h"
#include "debug/window/GUIPanel.h"

namespace engine {
class Object;
}

namespace RJFramework {

// Everything of the memory pages but the type they list.
class DebugMemoryProfilerPanelBase : public GUIScrollPanel {
 public:
  static constexpr int ShowSampleCount = 300;

  class Sample {
   public:
    Sample(std::string name, std::string type, std::int64_t size)
        : m_Name(std::move(name)), m_Type(std::move(type)), m_Size(size) {}
    const std::string& Name() const { return m_Name; }
    const std::string& Type() const { return m_Type; }  // short name of the concrete type
    std::int64_t Size() const { return m_Size; }
    bool Highlight() const { return m_Highlight; }
    void SetHighlight(bool on) { m_Highlight = on; }

   private:
    std::string m_Name;
    std::string m_Type;
    std::int64_t m_Size;
    bool m_Highlight = false;
  };

  // Replaces the sample: every live object of the page's type, sorted, duplicates marked.
  void TakeSample();
  // Bytes up to 1023 as a whole number, then KB, MB, GB, TB with two decimals; the unit follows
  // the signed value.
  static std::string GetSizeString(std::int64_t size);
  // Larger size first, then type name, then object name, each ascending in the collation of
  // the global C++ locale (byte order under the "C" locale, which the player keeps).
  static int SampleComparer(const Sample& a, const Sample& b);

  const std::string& typeName() const { return m_TypeName; }
  bool hasSample() const { return m_SampleTime != std::chrono::system_clock::time_point::min(); }
  std::int64_t sampleSize() const { return m_SampleSize; }
  std::int64_t duplicateSampleSize() const { return m_DuplicateSampleSize; }
  std::int32_t duplicateSimpleCount() const { return m_DuplicateSimpleCount; }
  const std::vector<Sample>& samples() const { return m_Samples; }

  WallClock wallClock = SystemWallClock();

 protected:
  using Accepts = bool (*)(const engine::Object& object);
  DebugMemoryProfilerPanelBase(std::string typeName, Accepts accepts)
      : m_TypeName(std::move(typeName)), m_Accepts(accepts) {}
  void DrawContent() override;

 private:
  std::string m_TypeName;
  Accepts m_Accepts;
  std::chrono::system_clock::time_point m_SampleTime = std::chrono::system_clock::time_point::min();
  std::int64_t m_SampleSize = 0;
  std::int64_t m_DuplicateSampleSize = 0;
  std::int32_t m_DuplicateSimpleCount = 0;
  std::vector<Sample> m_Samples;
};

// The memory page of engine type T. The window's ten pages, in their order: engine::Object
// ("All"), gfx::Texture, gfx::Mesh, gfx::Material, gfx::Shader, engine::AnimationClip,
// engine::AudioClip, widgets::kit::DynamicFont ("Font"), engine::SceneObject, engine::Component;
// the path segment under "Profiler/Memory/" is typeName(), the short name of T, except the two
// named here.
template <class T>
class DebugMemoryProfilerPanel : public DebugMemoryProfilerPanelBase {
 public:
  DebugMemoryProfilerPanel() : DebugMemoryProfilerPanelBase(std::string(typeName()), &IsT) {}
  static std::string_view typeName() { return TypeNameOf(typeid(T)).shortName; }

 private:
  static bool IsT(const engine::Object& object) {
    if constexpr (std::is_same_v<T, engine::Object>)
      return true;
    else
      return dynamic_cast<const T*>(&object) != nullptr;
  }
};

}  // namespace RJFramework
