#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/Texture.h"

namespace render {

// One key of a keyframe curve.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// Keys sorted by time, evaluated as cubic Hermite segments from each key's out tangent to the
// next key's in tangent; before the first key and after the last the end values hold. An
// infinite tangent makes the segment a step.
class KeyframeCurve {
 public:
  KeyframeCurve() = default;
  explicit KeyframeCurve(std::span<const Keyframe> keys);

  int length() const { return static_cast<int>(keys_.size()); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  void AddKey(const Keyframe& key);
  void SetKeys(std::span<const Keyframe> keys);
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

// A grading curve and its bake into a 128 x 1 texture that the table builder samples.
class TextureCurve {
 public:
  static constexpr int TextureResolution = 128;
  static constexpr float TextureStep = 1.0f / TextureResolution;

  TextureCurve(std::span<const Keyframe> keys, float zeroValue, bool loop, const glm::vec2& bounds);
  virtual ~TextureCurve();
  TextureCurve(const TextureCurve&) = delete;
  TextureCurve& operator=(const TextureCurve&) = delete;

  // The baked texture lives as long as the curve.
  virtual void Dispose() {}

  int length() const { return length_; }
  const KeyframeCurve& curve() const { return m_Curve; }
  // Replaces the keys (stored curves); the next evaluation and bake follow them.
  void SetKeys(std::span<const Keyframe> keys);
  void SetDirty();
  gfx::Texture2D* GetTexture();
  float Evaluate(float time);

 private:
  void SetCurveLength(int length) { length_ = length; }
  static gfx::TextureFormat GetCurveTextureFormat();

  int length_ = 0;
  bool m_Loop;
  float m_ZeroValue;
  float m_Range;
  KeyframeCurve m_Curve;
  std::optional<KeyframeCurve> m_LoopedCurve;
  std::unique_ptr<gfx::Texture2D> m_BakedTexture;
  bool m_CurveDirty = true;
  bool m_TextureDirty = true;
};

// The eight grading curves; a set bit of `activeFlag` selects the user curve, a clear bit its
// default.
class ColorCurves {
 public:
  enum Flag : int {
    kMaster = 1,
    kRed = 2,
    kGreen = 4,
    kBlue = 8,
    kHueVsHue = 16,
    kHueVsSat = 32,
    kSatVsSat = 64,
    kLumVsSat = 128,
  };

  ColorCurves();

  TextureCurve& Master() { return Pick(kMaster, master, defaultMaster); }
  TextureCurve& Red() { return Pick(kRed, red, defaultRed); }
  TextureCurve& Green() { return Pick(kGreen, green, defaultGreen); }
  TextureCurve& Blue() { return Pick(kBlue, blue, defaultBlue); }
  TextureCurve& HueVsHue() { return Pick(kHueVsHue, hueVsHue, defaultHueVsHue); }
  TextureCurve& HueVsSat() { return Pick(kHueVsSat, hueVsSat, defaultHueVsSat); }
  TextureCurve& SatVsSat() { return Pick(kSatVsSat, satVsSat, defaultSatVsSat); }
  TextureCurve& LumVsSat() { return Pick(kLumVsSat, lumVsSat, defaultLumVsSat); }

  int activeFlag = 0;
  TextureCurve master, red, green, blue, hueVsHue, hueVsSat, satVsSat, lumVsSat;

 private:
  TextureCurve& Pick(int bit, TextureCurve& user, TextureCurve& fallback) {
    return (activeFlag & bit) ? user : fallback;
  }
  TextureCurve defaultMaster, defaultRed, defaultGreen, defaultBlue, defaultHueVsHue,
      defaultHueVsSat, defaultSatVsSat, defaultLumVsSat;
};

}  // namespace render
