/*
 * Gives graphics code its shared vocabulary: enums for texture formats, sampling, render-pass
 * actions and fixed-function state, queue numbers for draw order, and an axis-aligned box. The
 * enums carry explicit numbers, so reordering the enumerators changes nothing while renumbering
 * them does. The box is stored as centre and half size, and its corner functions derive from those
 * two fields.
 */
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>

#include "platform/engine/Application.h"

namespace gfx {

using engine::Rect;
using Color = glm::vec4;

// Render-texture formats by the names the pipeline uses. Every format maps to one GL format;
// whether the device can render to it is a capability (SystemInfo::SupportsRenderTextureFormat).
enum class RenderTextureFormat {
  // The numbers have gaps, so code that walks the formats goes through kAllRenderTextureFormats
  // instead of counting up.
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  Shadowmap = 3,
  RGB565 = 4,
  Default = 7,
  DefaultHDR = 9,
  ARGBFloat = 11,
  RGFloat = 12,
  RGHalf = 13,
  RFloat = 14,
  RHalf = 15,
  R8 = 16,
  RGB111110Float = 22,
  RG16 = 25,
  R16 = 28,
};
// Kept by hand beside the enum: a format added there must be added here too, or loops over this
// array skip it.
inline constexpr RenderTextureFormat kAllRenderTextureFormats[] = {
    RenderTextureFormat::ARGB32,     RenderTextureFormat::Depth,
    RenderTextureFormat::ARGBHalf,   RenderTextureFormat::Shadowmap,
    RenderTextureFormat::RGB565,     RenderTextureFormat::Default,
    RenderTextureFormat::DefaultHDR, RenderTextureFormat::ARGBFloat,
    RenderTextureFormat::RGFloat,    RenderTextureFormat::RGHalf,
    RenderTextureFormat::RFloat,     RenderTextureFormat::RHalf,
    RenderTextureFormat::R8,         RenderTextureFormat::RGB111110Float,
    RenderTextureFormat::RG16,       RenderTextureFormat::R16,
};
// "ARGB32", "RHalf", ... (the enumerator's name).
std::string_view FormatName(RenderTextureFormat format);
// Depth and Shadowmap hold depth only; everything else is a colour format.
bool IsDepthFormat(RenderTextureFormat format);

// Numbered apart from RenderTextureFormat: R8 is 63 here and 16 there, so a cast between the two
// picks a wrong format even though RHalf is 15 in both.
enum class TextureFormat { RGBA32 = 4, RGB24 = 3, Alpha8 = 1, R8 = 63, RGBAFloat = 20, RHalf = 15 };

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class ShadowSamplingMode { CompareDepths = 0, RawDepth = 1, None = 2 };

enum class RenderBufferLoadAction { Load = 0, Clear = 1, DontCare = 2 };
enum class RenderBufferStoreAction { Store = 0, Resolve = 1, StoreAndResolve = 2, DontCare = 3 };

enum class CullMode { Off = 0, Front = 1, Back = 2 };
enum class CompareFunction {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};
enum class BlendMode {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};
enum class BlendOp { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
enum class StencilOp {
  Keep = 0,
  Zero = 1,
  Replace = 2,
  IncrementSaturate = 3,
  DecrementSaturate = 4,
  Invert = 5,
  IncrementWrap = 6,
  DecrementWrap = 7,
};
// Bits of a colour mask.
enum ColorWriteMask : int { kAlpha = 1, kBlue = 2, kGreen = 4, kRed = 8, kAll = 15 };

enum class MeshTopology { Triangles = 0, Lines = 3, LineStrip = 4, Points = 5 };

// Standard render queues.
struct RenderQueue {
  static constexpr int Background = 1000;
  static constexpr int Geometry = 2000;
  // Lies below GeometryLast, so alpha-tested objects still count as part of the geometry range
  // that ends at 2500.
  static constexpr int AlphaTest = 2450;
  static constexpr int GeometryLast = 2500;
  static constexpr int Transparent = 3000;
  static constexpr int Overlay = 4000;
};

// Axis-aligned box.
struct Bounds {
  // A default box is the single point at the origin, not an empty box: encapsulating (4,4,4) into
  // it gives centre 2 and extents 2 on each axis, so the origin stays inside. Start from the first
  // real point instead when the origin does not belong.
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};

  Bounds() = default;
  // Takes the full size and halves it, so a size of 2 is stored as an extent of 1.
  Bounds(glm::vec3 c, glm::vec3 size) : center(c), extents(size * 0.5f) {}
  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  // Expects lo <= hi on each axis; swapped corners give negative extents, and min() and max() then
  // trade places.
  void SetMinMax(glm::vec3 lo, glm::vec3 hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  // Both corners are worked out from the old box and passed by value, so overwriting the centre
  // first inside SetMinMax cannot disturb the extents.
  void Encapsulate(glm::vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
  }
  // The box of this box transformed by `m` (an affine matrix).
  Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace gfx
