#include "platform/device/QualitySettings.h"
#include "platform/engine/JsonNumber.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

namespace device {
namespace {

// Left undefined on purpose: an enum without a table of its own fails to compile. Each table
// serves both directions, value to text in NameOf and text to value in LevelReader, so the
// spellings cannot drift apart.
template <class E>
struct Names;
template <>
struct Names<ShadowQuality> {
  static constexpr std::pair<ShadowQuality, std::string_view> table[] = {
      {ShadowQuality::Disable, "Disable"},
      {ShadowQuality::HardOnly, "HardOnly"},
      {ShadowQuality::All, "All"}};
};
template <>
struct Names<ShadowResolution> {
  static constexpr std::pair<ShadowResolution, std::string_view> table[] = {
      {ShadowResolution::Low, "Low"},
      {ShadowResolution::Medium, "Medium"},
      {ShadowResolution::High, "High"},
      {ShadowResolution::VeryHigh, "VeryHigh"}};
};
template <>
struct Names<ShadowProjection> {
  static constexpr std::pair<ShadowProjection, std::string_view> table[] = {
      {ShadowProjection::CloseFit, "CloseFit"}, {ShadowProjection::StableFit, "StableFit"}};
};
template <>
struct Names<ShadowmaskMode> {
  static constexpr std::pair<ShadowmaskMode, std::string_view> table[] = {
      {ShadowmaskMode::Shadowmask, "Shadowmask"},
      {ShadowmaskMode::DistanceShadowmask, "DistanceShadowmask"}};
};
template <>
struct Names<AnisotropicFiltering> {
  static constexpr std::pair<AnisotropicFiltering, std::string_view> table[] = {
      {AnisotropicFiltering::Disable, "Disable"},
      {AnisotropicFiltering::Enable, "Enable"},
      {AnisotropicFiltering::ForceEnable, "ForceEnable"}};
};

template <class E>
std::string_view NameOf(E v) {
  for (auto& [value, name] : Names<E>::table)
    if (value == v) return name;
  return "Unknown";
}

// current must be a valid index into levels, because QualitySettings::current() uses it unchecked.
// Whoever replaces the list must set the index with it.
struct State {
  std::vector<QualityLevel> levels = QualitySettings::DefaultLevels();
  int current = QualitySettings::kDefaultLevel;
  engine::Event<int, bool> changed;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
State& state() {
  static State s;
  return s;
}

// Reads one level's fields; the first bad one ends the read with its name in `error`.
class LevelReader {
 public:
  LevelReader(const nlohmann::json& j, std::string where) : j_(j), where_(std::move(where)) {}

  // A missing key is no error and leaves the value already in out. After the first error the
  // remaining calls do nothing, so the message kept is about the earliest bad field, such as
  // "quality.levels[2].lodBias: not a number".
  template <class T>
  void Field(const char* key, T& out) {
    if (!error.empty()) return;
    auto it = j_.find(key);
    if (it == j_.end()) return;
    if (!Read(*it, out)) error = where_ + "." + key + ": " + what_;
  }

  std::string error;

 private:
  bool Read(const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return Fail("not a text");
    out = v.get<std::string>();
    return true;
  }
  bool Read(const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return Fail("not true or false");
    out = v.get<bool>();
    return true;
  }
  bool Read(const nlohmann::json& v, int& out) {
    if (!v.is_number()) return Fail("not a whole number");
    return engine::ReadJsonNumber(v, "", out).empty() || Fail("not a whole number in range");
  }
  bool Read(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return Fail("not a number");
    return engine::ReadJsonNumber(v, "", out).empty() || Fail("not a number in range");
  }
  bool Read(const nlohmann::json& v, glm::vec3& out) {
    glm::vec3 f;
    if (!v.is_array() || v.size() != 3) return Fail("not three numbers");
    for (int i = 0; i < 3; ++i)
      if (!engine::ReadJsonNumber(v[i], "", f[i]).empty()) return Fail("not three numbers");
    out = f;
    return true;
  }
  template <class E>
  requires std::is_enum_v<E>
  bool Read(const nlohmann::json& v, E& out) {
    if (!v.is_string()) return Fail("not a name");
    for (auto& [value, name] : Names<E>::table)
      if (name == v.get<std::string>()) {
        out = value;
        return true;
      }
    return Fail("unknown value '" + v.get<std::string>() + "'");
  }
  bool Fail(std::string what) {
    what_ = std::move(what);
    return false;
  }

  // Only a reference, so the JSON value must outlive the reader.
  const nlohmann::json& j_;
  std::string where_;
  std::string what_;
};

std::optional<QualityLevel> ReadLevel(const nlohmann::json& j, const std::string& where,
                                      std::string& error) {
  if (!j.is_object()) {
    error = where + ": not an object";
    return std::nullopt;
  }
  // Starts from QualityLevel's own defaults, not from a built-in level of the same name; keys left
  // out of the JSON keep those defaults.
  QualityLevel l;
  LevelReader r(j, where);
  r.Field("name", l.name);
  r.Field("pixelLightCount", l.pixelLightCount);
  r.Field("shadows", l.shadows);
  r.Field("shadowResolution", l.shadowResolution);
  r.Field("shadowProjection", l.shadowProjection);
  r.Field("shadowDistance", l.shadowDistance);
  r.Field("shadowNearPlaneOffset", l.shadowNearPlaneOffset);
  r.Field("shadowCascades", l.shadowCascades);
  r.Field("shadowCascade2Split", l.shadowCascade2Split);
  r.Field("shadowCascade4Split", l.shadowCascade4Split);
  r.Field("shadowmaskMode", l.shadowmaskMode);
  r.Field("masterTextureLimit", l.masterTextureLimit);
  r.Field("anisotropicFiltering", l.anisotropicFiltering);
  r.Field("antiAliasing", l.antiAliasing);
  r.Field("realtimeReflectionProbes", l.realtimeReflectionProbes);
  r.Field("billboardsFaceCameraPosition", l.billboardsFaceCameraPosition);
  r.Field("resolutionScalingFixedDPIFactor", l.resolutionScalingFixedDPIFactor);
  r.Field("renderScale", l.renderScale);
  r.Field("vSyncCount", l.vSyncCount);
  r.Field("lodBias", l.lodBias);
  r.Field("maximumLODLevel", l.maximumLODLevel);
  r.Field("particleRaycastBudget", l.particleRaycastBudget);
  r.Field("asyncUploadTimeSlice", l.asyncUploadTimeSlice);
  r.Field("asyncUploadBufferSize", l.asyncUploadBufferSize);
  r.Field("softParticles", l.softParticles);
  r.Field("softVegetation", l.softVegetation);
  r.Field("maxQueuedFrames", l.maxQueuedFrames);
  // The range checks run only when every field was read, so they cannot overwrite an earlier
  // message. The other fields are checked for their type alone.
  if (r.error.empty() && l.antiAliasing != 0 && l.antiAliasing != 2 && l.antiAliasing != 4 &&
      l.antiAliasing != 8)
    r.error = where + ".antiAliasing: not 0, 2, 4 or 8";
  // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
  if (r.error.empty() && !(l.renderScale > 0 && l.renderScale <= 2))
    r.error = where + ".renderScale: not above 0 and at most 2";
  if (!r.error.empty()) {
    error = r.error;
    return std::nullopt;
  }
  return l;
}

}  // namespace

std::string_view Name(ShadowQuality v) {
  return NameOf(v);
}
std::string_view Name(ShadowResolution v) {
  return NameOf(v);
}
std::string_view Name(ShadowProjection v) {
  return NameOf(v);
}
std::string_view Name(ShadowmaskMode v) {
  return NameOf(v);
}
std::string_view Name(AnisotropicFiltering v) {
  return NameOf(v);
}

// The reference stays good, but the levels in it are replaced by Load and Reset; copy what must
// outlast them.
const std::vector<QualityLevel>& QualitySettings::levels() {
  return state().levels;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : levels()) out.push_back(l.name);
  return out;
}

int QualitySettings::GetQualityLevel() {
  return state().current;
}

const QualityLevel& QualitySettings::current() {
  return state().levels[state().current];
}

// An index out of range is ignored without an event. Choosing the level already in use still
// raises one, and applyExpensiveChanges is merely handed on to the listeners.
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  if (index < 0 || index >= static_cast<int>(levels().size())) return;
  // Stored before the event, so that listeners calling current() get the new level.
  state().current = index;
  state().changed.Invoke(index, applyExpensiveChanges);
}

engine::Event<int, bool>& QualitySettings::levelChanged() {
  return state().changed;
}

gfx::ColorSpace QualitySettings::desiredColorSpace() {
  // The pipeline composes for the device's gamma screen.
  return gfx::ColorSpace::Gamma;
}

bool QualitySettings::Load(const nlohmann::json& quality, std::string& error) {
  if (!quality.is_object()) {
    error = "quality: not an object";
    return false;
  }
  auto list = quality.find("levels");
  if (list == quality.end() || !list->is_array() || list->empty()) {
    error = "quality.levels: not a list of levels";
    return false;
  }
  std::vector<QualityLevel> levels;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string where = "quality.levels[" + std::to_string(i) + "]";
    auto level = ReadLevel((*list)[i], where, error);
    if (!level) return false;
    if (!seen.insert(level->name).second) {
      error = where + ".name: '" + level->name + "' named twice";
      return false;
    }
    levels.push_back(std::move(*level));
  }
  int current = 0;
  if (auto c = quality.find("current"); c != quality.end()) {
    if (c->is_number()) {
      if (!engine::ReadJsonNumber(*c, "current", current).empty()) current = -1;
    } else if (c->is_string()) {
      current = -1;
      for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].name == c->get<std::string>()) current = static_cast<int>(i);
    } else {
      current = -1;
    }
    if (current < 0 || current >= static_cast<int>(levels.size())) {
      error = "quality.current: " + c->dump() + " names no level";
      return false;
    }
  }
  state().levels = std::move(levels);
  state().current = current;
  return true;
}

void QualitySettings::Reset() {
  state().levels = DefaultLevels();
  state().current = kDefaultLevel;
}

// Runs while the shared state is being built, so it must not call state() or anything that does.
std::vector<QualityLevel> QualitySettings::DefaultLevels() {
  auto level = [](std::string name, int lights, ShadowQuality shadows, ShadowResolution res,
                  float distance, int cascades, int aa, float scale, int vSync, float lodBias,
                  int raycasts, AnisotropicFiltering aniso, int textureLimit, bool soft) {
    QualityLevel l;
    l.name = std::move(name);
    l.pixelLightCount = lights;
    l.shadows = shadows;
    l.shadowResolution = res;
    l.shadowDistance = distance;
    l.shadowCascades = cascades;
    l.antiAliasing = aa;
    l.renderScale = scale;
    l.vSyncCount = vSync;
    l.lodBias = lodBias;
    l.particleRaycastBudget = raycasts;
    l.anisotropicFiltering = aniso;
    l.masterTextureLimit = textureLimit;
    l.softParticles = soft;
    // Three switches follow from the light count: Medium with 1 light gets none of them, High with
    // 2 gets reflection probes and soft vegetation, and Very High with 3 also gets billboards
    // facing the camera. Fields not set in this helper keep QualityLevel's defaults.
    l.realtimeReflectionProbes = lights >= 2;
    l.billboardsFaceCameraPosition = lights >= 3;
    l.softVegetation = lights >= 2;
    return l;
  };
  using S = ShadowQuality;
  using R = ShadowResolution;
  using A = AnisotropicFiltering;
  // Ordered from cheapest to dearest; an index is a position in this list, so inserting a level
  // shifts the meaning of those after it.
  return {
      level("Very Low", 0, S::Disable, R::Low, 15, 1, 0, 0.5f, 0, 0.3f, 4, A::Disable, 1, false),
      level("Low", 0, S::Disable, R::Low, 20, 1, 0, 0.75f, 0, 0.4f, 16, A::Disable, 0, false),
      level("Medium", 1, S::HardOnly, R::Low, 20, 1, 0, 1, 1, 0.7f, 64, A::Enable, 0, false),
      level("High", 2, S::All, R::Medium, 40, 2, 0, 1, 1, 1, 256, A::Enable, 0, false),
      level("Very High", 3, S::All, R::High, 70, 2, 2, 1, 1, 1.5f, 1024, A::ForceEnable, 0, true),
      level("Ultra", 4, S::All, R::VeryHigh, 150, 4, 4, 1, 1, 2, 4096, A::ForceEnable, 0, true),
  };
}

}  // namespace device
