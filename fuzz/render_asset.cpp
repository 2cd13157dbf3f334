// The render pipeline's settings files (pipeline asset and post-processing profile, JSON), by
// the loaders the player uses and by their field reader for every key in every field type: a
// field takes the file's value exactly or keeps its default with one problem naming it.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "render/AssetJson.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

using nlohmann::json;

bool WholeIn(const json& v, long long lo, long long hi, long long* out) {
  if (v.is_number_float()) {  // 2.0 is a whole number
    const double d = v.get<double>();
    if (!(std::trunc(d) == d && d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
      return false;
    *out = static_cast<long long>(d);
    return true;
  }
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
    *out = static_cast<long long>(v.get<std::uint64_t>());
    return true;
  }
  if (!v.is_number_integer()) return false;
  *out = v.get<std::int64_t>();
  return *out >= lo && *out <= hi;
}

bool FloatOf(const json& v, float* out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
  *out = static_cast<float>(d);
  return true;
}

// What the reader must make of `v` as each kind; false: it must keep the default.
bool Expect(const json& v, bool* out) {
  if (!v.is_boolean()) return false;
  *out = v.get<bool>();
  return true;
}
bool Expect(const json& v, int* out) {
  long long n = 0;
  if (!WholeIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
    return false;
  *out = static_cast<int>(n);
  return true;
}
bool Expect(const json& v, float* out) {
  return FloatOf(v, out);
}
bool Expect(const json& v, std::string* out) {
  if (!v.is_string()) return false;
  *out = v.get<std::string>();
  return true;
}
template <int N>
bool Expect(const json& v, glm::vec<N, float>* out) {
  static const char* const xyzw[] = {"x", "y", "z", "w"};
  static const char* const rgba[] = {"r", "g", "b", "a"};
  glm::vec<N, float> r;
  for (int i = 0; i < N; ++i) {
    const json* c = nullptr;
    if (v.is_array()) {
      if (v.size() != N) return false;
      c = &v[i];
    } else if (v.is_object()) {
      auto it = v.find((v.contains("x") ? xyzw : rgba)[i]);
      if (it == v.end()) return false;
      c = &*it;
    } else {
      return false;
    }
    if (!FloatOf(*c, &r[i])) return false;
  }
  *out = r;
  return true;
}

bool Same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}
template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}
template <int N>
bool Same(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
  for (int i = 0; i < N; ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

// The default of each kind: a value no file can give by accident.
template <class T>
T Default() {
  if constexpr (std::is_same_v<T, std::string>)
    return "default";
  else if constexpr (std::is_same_v<T, bool>)
    return true;
  else if constexpr (std::is_same_v<T, int>)
    return 12345;
  else if constexpr (std::is_same_v<T, float>)
    return 0.5f;
  else
    return T(0.25f);
}

template <class T>
void CheckField(const json& object, const std::string& key) {
  render::AssetJson reader(object, "fuzz.json");
  T value = Default<T>();
  reader.Read(key.c_str(), value);
  const auto& problems = reader.Finish();
  const json& v = object.at(key);
  T expected = Default<T>();
  const bool taken = v.is_null() || Expect(v, &expected);
  fuzz::Require(Same(value, expected), "a field takes the file's value or keeps its default");
  const std::size_t unknown = object.size() - 1;
  fuzz::Require(problems.size() == unknown + (taken ? 0 : 1), "one problem per refused field");
  if (!taken)
    fuzz::Require(problems.front().find("\"" + key + "\"") != std::string::npos,
                  "a problem names its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);
  (void)quiet;
  const json object = json::parse(fuzz::Text(data, size), nullptr, false);
  if (object.is_object()) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key().find('\0') != std::string::npos) continue;  // no field has such a name
      CheckField<bool>(object, it.key());
      CheckField<int>(object, it.key());
      CheckField<float>(object, it.key());
      CheckField<std::string>(object, it.key());
      CheckField<glm::vec2>(object, it.key());
      CheckField<glm::vec4>(object, it.key());
    }
  }

  // Alone in its folder: the paths a file names resolve to nothing or to the input itself.
  static const fuzz::TempFolder folder("render-asset");
  const std::string path = folder / "pipeline.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    fuzz::Require(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0, "write");
  }
  std::string error;
  if (!render::TQRenderPipelineAsset::LoadFromFile(path, &error))
    fuzz::Require(error.find(path) != std::string::npos, "a refused pipeline names its file");
  error.clear();
  if (!render::TQPipelineEffectProfile::LoadFromFile(path, &error))
    fuzz::Require(error.find(path) != std::string::npos, "a refused profile names its file");
  return 0;
}
