/*
 * Maps render texture formats to the GL internal format, format and type used to allocate and
 * transfer pixels, along with depth and stencil flags and a size in bytes. It also turns formats
 * into printable names and tells depth formats from colour ones. The functions depend on their
 * arguments alone and make no GL calls, so they need no context.
 */
#include "platform/gfx/GL.h"
#include "platform/gfx/Types.h"

namespace gfx {
namespace gl {
// Results are filled by position: internal format, format, type, depth, stencil, bytes per pixel.
// depthBits matters for Depth and Shadowmap alone.
FormatInfo Describe(RenderTextureFormat f, int depthBits) {
  using F = RenderTextureFormat;
  switch (f) {
    case F::ARGB32:
    case F::Default:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, 4};
    case F::DefaultHDR:
    case F::ARGBHalf:
      return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, false, 8};
    case F::ARGBFloat:
      return {GL_RGBA32F, GL_RGBA, GL_FLOAT, false, false, 16};
    case F::RGFloat:
      return {GL_RG32F, GL_RG, GL_FLOAT, false, false, 8};
    case F::RGHalf:
      return {GL_RG16F, GL_RG, GL_HALF_FLOAT, false, false, 4};
    case F::RFloat:
      return {GL_R32F, GL_RED, GL_FLOAT, false, false, 4};
    case F::RHalf:
      return {GL_R16F, GL_RED, GL_HALF_FLOAT, false, false, 2};
    case F::R8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, 1};
    case F::RGB565:
      return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, 2};
    // 11 + 11 + 10 bits pack into one 32-bit word, hence 4 bytes for three channels.
    case F::RGB111110Float:
      return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false, 4};
    case F::RG16:
      return {GL_RG16_EXT, GL_RG, GL_UNSIGNED_SHORT, false, false, 4};
    case F::R16:
      return {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, false, false, 2};
    case F::Depth:
      if (depthBits == 16)
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, true, false, 2};
      // Any depthBits other than 16, 0 included, lands here: 24 bits of depth plus 8 of stencil
      // make the 4 bytes.
      return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true, true, 4};
    case F::Shadowmap:
      if (depthBits == 16)
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, true, false, 2};
      return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, true, false, 4};
  }
  // Reached for a value outside the cases above, which is then treated like ARGB32.
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, 4};
}
}  // namespace gl

std::string_view FormatName(RenderTextureFormat f) {
  using F = RenderTextureFormat;
  switch (f) {
    case F::ARGB32:
      return "ARGB32";
    case F::Depth:
      return "Depth";
    case F::ARGBHalf:
      return "ARGBHalf";
    case F::Shadowmap:
      return "Shadowmap";
    case F::RGB565:
      return "RGB565";
    case F::Default:
      return "Default";
    case F::DefaultHDR:
      return "DefaultHDR";
    case F::ARGBFloat:
      return "ARGBFloat";
    case F::RGFloat:
      return "RGFloat";
    case F::RGHalf:
      return "RGHalf";
    case F::RFloat:
      return "RFloat";
    case F::RHalf:
      return "RHalf";
    case F::R8:
      return "R8";
    case F::RGB111110Float:
      return "RGB111110Float";
    case F::RG16:
      return "RG16";
    case F::R16:
      return "R16";
  }
  return "Unknown";
}

// Must agree with the cases where Describe sets its depth flag.
bool IsDepthFormat(RenderTextureFormat f) {
  return f == RenderTextureFormat::Depth || f == RenderTextureFormat::Shadowmap;
}

}  // namespace gfx
