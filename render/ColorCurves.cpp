/*
 * Holds the grading curves: sorted keys evaluated as splines, a wrapper that adds looping and
 * bakes the result into a texture, and the set of user and default curves built from both.
 * Changing keys only marks a TextureCurve dirty; the looped copy is rebuilt at the next Evaluate
 * that needs it, and the texels at the next GetTexture, which samples through Evaluate.
 * ColorCurvesFromJson starts from the defaults and replaces the user curves that the stored data
 * names. It reaches the effect profiles through a factory installed during static initialisation.
 */
#include "render/ColorCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "render/TQPipelineEffectProfile.h"

namespace render {

// --- KeyframeCurve --------------------------------------------------------------------------

KeyframeCurve::KeyframeCurve(std::span<const Keyframe> keys) {
  SetKeys(keys);
}

void KeyframeCurve::AddKey(const Keyframe& key) {
  // upper_bound places a key after those of equal time, matching the stable sort in SetKeys.
  // Evaluate relies on this order for its binary search.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

void KeyframeCurve::SetKeys(std::span<const Keyframe> keys) {
  keys_.assign(keys.begin(), keys.end());
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float KeyframeCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The end tests above leave a time strictly between the first and last key, so `next` is neither
  // begin nor end and `next - 1` is valid. Among keys of equal time, the last one starts the
  // segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  // A step holds the left value right up to k1.time; from there k1 is the left key, or the end
  // test returns its value.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt below. For
  // the linear keys at time 0.25 the weights h10, h01 and h11 are 0.140625, 0.15625 and -0.046875,
  // which sum to 0.25, the input itself.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// --- TextureCurve ---------------------------------------------------------------------------

TextureCurve::TextureCurve(std::span<const Keyframe> keys, float zeroValue, bool loop,
                           const glm::vec2& bounds)
    : m_Loop(loop),
      m_ZeroValue(zeroValue),
      m_Range(std::sqrt(bounds.x * bounds.x + bounds.y * bounds.y)),
      m_Curve(keys) {
  SetCurveLength(m_Curve.length());
}

TextureCurve::~TextureCurve() = default;

void TextureCurve::SetKeys(std::span<const Keyframe> keys) {
  m_Curve.SetKeys(keys);
  SetDirty();
}

// The two flags clear at different moments: m_TextureDirty after a bake, m_CurveDirty only when
// the looped copy is rebuilt. On a curve that does not loop the latter stays set, which costs no
// more than reading the key count again.
void TextureCurve::SetDirty() {
  m_CurveDirty = true;
  m_TextureDirty = true;
}

gfx::TextureFormat TextureCurve::GetCurveTextureFormat() {
  // Every GLES 3.0 device samples half-float single-channel textures, so the finer format of
  // the three choices is always available here.
  return gfx::TextureFormat::RHalf;
}

float TextureCurve::Evaluate(float time) {
  if (m_CurveDirty) SetCurveLength(m_Curve.length());
  // No keys means the constant m_ZeroValue, not the 0 that KeyframeCurve would return.
  if (length_ == 0) return m_ZeroValue;
  if (!m_Loop || length_ == 1) return m_Curve.Evaluate(time);
  if (m_CurveDirty) {
    // The copy gets the last key one range earlier and the first key one range later, so the
    // spline runs across the seam. With keys at 0.1 and 0.9 and a range of 1, the extra keys lie
    // at -0.1 and 1.1, and time 0.95 blends from the last key towards the first.
    if (!m_LoopedCurve) m_LoopedCurve.emplace();
    m_LoopedCurve->SetKeys(m_Curve.keys());
    Keyframe before = m_Curve.keys().back();
    before.time -= m_Range;
    Keyframe after = m_Curve.keys().front();
    after.time += m_Range;
    m_LoopedCurve->AddKey(before);
    m_LoopedCurve->AddKey(after);
    m_CurveDirty = false;
  }
  return m_LoopedCurve->Evaluate(time);
}

// The texture is created at the first call and stays owned by the curve, so callers must not free
// the pointer or keep it beyond the curve's life.
gfx::Texture2D* TextureCurve::GetTexture() {
  if (!m_BakedTexture) {
    m_BakedTexture = std::make_unique<gfx::Texture2D>(TextureResolution, 1, GetCurveTextureFormat(),
                                                      "CurveTexture");
    m_BakedTexture->SetFilterMode(gfx::FilterMode::Bilinear);
    m_BakedTexture->SetWrapMode(gfx::TextureWrapMode::Clamp);
    m_TextureDirty = true;
  }
  if (m_TextureDirty) {
    // Sample i is taken at i / 128, so the last texel holds the curve at 127 / 128 = 0.9921875,
    // not at 1. Only red carries data, as the format has a single channel.
    std::array<gfx::Color, TextureResolution> pixels;
    for (int i = 0; i < TextureResolution; ++i)
      pixels[i] = gfx::Color(Evaluate(static_cast<float>(i) * TextureStep), 0.0f, 0.0f, 0.0f);
    m_BakedTexture->SetPixels(pixels);
    m_BakedTexture->Apply(false);
    m_TextureDirty = false;
  }
  return m_BakedTexture.get();
}

// --- ColorCurves ----------------------------------------------------------------------------

namespace {

constexpr glm::vec2 kBounds(0.0f, 1.0f);
// Value equals time and both slopes are 1, so the curve returns its input across 0 to 1.
constexpr std::array<Keyframe, 2> kLinearKeys{{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}};

TextureCurve LinearCurve() {
  return TextureCurve(kLinearKeys, 0.0f, false, kBounds);
}
// Without keys this evaluates to 0.5 everywhere. Looping starts to matter once stored data
// supplies at least two keys.
TextureCurve HueCurve() {
  return TextureCurve({}, 0.5f, true, kBounds);
}
TextureCurve SatCurve() {
  return TextureCurve({}, 0.5f, false, kBounds);
}

}  // namespace

// TextureCurve can be neither copied nor moved; each member is constructed in place from the
// helper's return value. activeFlag starts at 0, so the accessors return the default curves at
// first.
ColorCurves::ColorCurves()
    : master(LinearCurve()),
      red(LinearCurve()),
      green(LinearCurve()),
      blue(LinearCurve()),
      hueVsHue(HueCurve()),
      hueVsSat(HueCurve()),
      satVsSat(SatCurve()),
      lumVsSat(SatCurve()),
      defaultMaster(LinearCurve()),
      defaultRed(LinearCurve()),
      defaultGreen(LinearCurve()),
      defaultBlue(LinearCurve()),
      defaultHueVsHue(HueCurve()),
      defaultHueVsSat(HueCurve()),
      defaultSatVsSat(SatCurve()),
      defaultLumVsSat(SatCurve()) {}

// --- Stored form ----------------------------------------------------------------------------
// "colorCurves": {"activeFlag": 1, "master": [[time, value, inTangent, outTangent], ...], ...};
// a key may also be {"time", "value", "inTangent", "outTangent"}. A bad entry keeps the default
// curve and is logged.

namespace {

// In object form an absent part keeps its 0, so {"time": 0.5, "value": 1} is a key with flat
// tangents. A failure there can leave `key` partly written, so the caller must discard it.
bool ReadKey(const nlohmann::json& j, Keyframe& key) {
  if (j.is_array() && j.size() == 4) {
    Keyframe k;
    float* parts[] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
    for (int i = 0; i < 4; ++i)
      if (!engine::ReadJsonNumber(j[i], "", *parts[i]).empty()) return false;
    key = k;
    return true;
  }
  if (!j.is_object()) return false;
  auto num = [&j](const char* name, float& out) {
    auto it = j.find(name);
    return it == j.end() || engine::ReadJsonNumber(*it, name, out).empty();
  };
  return num("time", key.time) && num("value", key.value) && num("inTangent", key.inTangent) &&
         num("outTangent", key.outTangent);
}

void ReadCurve(const nlohmann::json& stored, const char* name, TextureCurve& curve) {
  auto it = stored.find(name);
  if (it == stored.end()) return;
  // Keys are gathered aside so that one bad entry rejects the whole list and leaves the curve as
  // it was. An empty list is valid: it removes the keys, and the curve then evaluates to its zero
  // value.
  std::vector<Keyframe> keys;
  bool ok = it->is_array();
  if (ok)
    for (const auto& k : *it) {
      Keyframe key;
      if (!(ok = ReadKey(k, key))) break;
      keys.push_back(key);
    }
  if (!ok) {
    engine::EngineLog::Error(std::string("colorCurves.") + name +
                             ": must be a list of keys [time, value, inTangent, outTangent], not " +
                             it->dump());
    return;
  }
  curve.SetKeys(keys);
}

std::shared_ptr<ColorCurves> ColorCurvesFromJson(const nlohmann::json* stored) {
  auto curves = std::make_shared<ColorCurves>();
  if (!stored) return curves;
  if (!stored->is_object()) {
    engine::EngineLog::Error("colorCurves: must be an object, not " + stored->dump());
    return curves;
  }
  static const char* const kKnown[] = {"activeFlag", "master",   "red",      "green",   "blue",
                                       "hueVsHue",   "hueVsSat", "satVsSat", "lumVsSat"};
  // Unknown names are only reported; the known fields are still read.
  for (const auto& item : stored->items())
    if (std::find_if(std::begin(kKnown), std::end(kKnown),
                     [&](const char* k) { return item.key() == k; }) == std::end(kKnown))
      engine::EngineLog::Error("colorCurves: unknown field \"" + item.key() + "\"");
  // Reading a curve does not select it; its bit must be set as well. An activeFlag of 17 (16 + 1)
  // selects the user curves for hueVsHue and master and the defaults for the rest.
  if (auto flag = stored->find("activeFlag"); flag != stored->end()) {
    if (!engine::ReadJsonNumber(*flag, "activeFlag", curves->activeFlag).empty())
      engine::EngineLog::Error("colorCurves.activeFlag: must be an integer, not " + flag->dump());
  }
  ReadCurve(*stored, "master", curves->master);
  ReadCurve(*stored, "red", curves->red);
  ReadCurve(*stored, "green", curves->green);
  ReadCurve(*stored, "blue", curves->blue);
  ReadCurve(*stored, "hueVsHue", curves->hueVsHue);
  ReadCurve(*stored, "hueVsSat", curves->hueVsSat);
  ReadCurve(*stored, "satVsSat", curves->satVsSat);
  ReadCurve(*stored, "lumVsSat", curves->lumVsSat);
  return curves;
}

// Profiles made from now on carry curves of their own.
[[maybe_unused]] const bool kFactoryInstalled = [] {
  // The assignment is the purpose of this initialiser; the bool exists only to make it run at
  // namespace scope.
  TQPipelineEffectProfile::colorCurvesFactory() = ColorCurvesFromJson;
  return true;
}();

}  // namespace

}  // namespace render
