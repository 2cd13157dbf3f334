/*
 * Answers questions about the running graphics device by three routes: live GL queries, the
 * capability table behind SystemInfo, and the PCI files the Linux kernel publishes. Many feature
 * answers come down to one number, the shader level, which is parsed from the version text and
 * compared with 35, 45 or 50; some also accept an extension that brings the feature to a lower
 * level. Nothing is cached here, so a call made after the device starts gives a real answer even
 * if an earlier one came back empty.
 */
#include "platform/gfx/DeviceInfo.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/gfx/Device.h"
#include "platform/gfx/GL.h"

#ifndef GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX
// The fallback only gives the token a value to compile with. Whether the driver knows it is
// decided at run time by the extension test in graphicsMemorySize.
#define GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX 0x9048
#endif

namespace gfx {
namespace {

// GL may only be called with a context, so the started test comes first; a null from glGetString
// also becomes an empty string, since std::string cannot be built from null.
std::string GlString(GLenum name) {
  if (!Device::started()) return {};
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : std::string();
}

int GlInt(GLenum name) {
  if (!Device::started()) return 0;
  GLint v = 0;
  glGetIntegerv(name, &v);
  // A GL error stays pending until it is read, so it is taken here instead of turning up after
  // some unrelated call.
  gl::TakeError();  // an unknown name leaves 0
  return v;
}

// Walks the driver's indexed extension list and compares whole names, so a longer name that merely
// starts with the wanted one does not match. The cost is linear in the list on every call. If the
// count query fails, count stays 0 and the answer is false.
bool HasExtension(std::string_view name) {
  if (!Device::started()) return false;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    if (e && name == reinterpret_cast<const char*>(e)) return true;
  }
  return false;
}

// Before the device starts the version text is empty, which parses to level 0. Every "Level() >=
// n" test below is then false without a started check of its own.
int Level() {
  return DeviceInfo::ShaderLevelOf(DeviceInfo::graphicsDeviceVersion());
}

bool SoftwareRenderer() {
  const std::string name = DeviceInfo::graphicsDeviceName();
  // The names are searched as substrings, case-sensitively, because a renderer string usually
  // carries more text around them.
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

// A hex id of the first render node's PCI device ("0x10de").
int PciId(const char* file) {
  // A software renderer can run on a machine that also has a GPU; without this test the ids would
  // describe a card that is not doing the drawing.
  if (!Device::started() || SoftwareRenderer()) return 0;
  std::ifstream in(std::string("/sys/class/drm/renderD128/device/") + file);
  // A missing or unreadable file leaves text empty, which is returned as 0.
  std::string text;
  in >> text;
  // Base 16 lets strtol accept the "0x" prefix: "0x10de" gives 4318.
  return text.empty() ? 0 : static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
}

}  // namespace

// The views returned by these overloads point at string literals, so they stay valid for the whole
// run. Values without a case of their own share the default name.
std::string_view Name(GraphicsDeviceType v) {
  switch (v) {
    case GraphicsDeviceType::Direct3D11:
      return "Direct3D11";
    case GraphicsDeviceType::OpenGLES2:
      return "OpenGLES2";
    case GraphicsDeviceType::OpenGLES3:
      return "OpenGLES3";
    case GraphicsDeviceType::Metal:
      return "Metal";
    case GraphicsDeviceType::OpenGLCore:
      return "OpenGLCore";
    case GraphicsDeviceType::Direct3D12:
      return "Direct3D12";
    case GraphicsDeviceType::Vulkan:
      return "Vulkan";
    default:
      return "Null";
  }
}

std::string_view Name(NPOTSupport v) {
  switch (v) {
    case NPOTSupport::Restricted:
      return "Restricted";
    case NPOTSupport::Full:
      return "Full";
    default:
      return "None";
  }
}

std::string_view Name(ColorSpace v) {
  return v == ColorSpace::Linear ? "Linear" : "Gamma";
}

std::string Name(CopyTextureSupport v) {
  // Names come out in table order, whatever order the flags were combined in: 17 (16 + 1) gives
  // "Basic, RTToTexture".
  static constexpr std::pair<CopyTextureSupport, const char*> flags[] = {
      {CopyTextureSupport::Basic, "Basic"},
      {CopyTextureSupport::Copy3D, "Copy3D"},
      {CopyTextureSupport::DifferentTypes, "DifferentTypes"},
      {CopyTextureSupport::TextureToRT, "TextureToRT"},
      {CopyTextureSupport::RTToTexture, "RTToTexture"}};
  std::string out;
  for (auto& [flag, name] : flags)
    if (static_cast<int>(v) & static_cast<int>(flag))
      out += (out.empty() ? "" : ", ") + std::string(name);
  return out.empty() ? "None" : out;
}

// Finds "ES " and reads "major.minor" right after it. In "OpenGL ES 3.1 Mesa" the match is at 7,
// so parsing starts at 10 with "3.1 Mesa" and gives 45. A desktop version text has no "ES " and
// gives 0, as does one without two numbers.
int DeviceInfo::ShaderLevelOf(std::string_view version) {
  int major = 0, minor = 0;
  const auto es = version.find("ES ");
  if (es == std::string_view::npos) return 0;
  // sscanf needs a terminated string and a string_view need not be one, hence the copy.
  if (std::sscanf(std::string(version.substr(es + 3)).c_str(), "%d.%d", &major, &minor) != 2)
    return 0;
  if (major < 3) return 30;
  if (major == 3 && minor == 0) return 35;
  if (major == 3 && minor == 1) return 45;
  // Anything above 3.1 lands here, so a later major version keeps the highest level.
  return 50;
}

int DeviceInfo::graphicsDeviceID() {
  return PciId("device");
}
int DeviceInfo::graphicsDeviceVendorID() {
  return PciId("vendor");
}
std::string DeviceInfo::graphicsDeviceName() {
  return Device::started() ? SystemInfo::capabilities().deviceName : std::string();
}
std::string DeviceInfo::graphicsDeviceVendor() {
  return GlString(GL_VENDOR);
}
GraphicsDeviceType DeviceInfo::graphicsDeviceType() {
  return Device::started() ? SystemInfo::graphicsDeviceType() : GraphicsDeviceType::Null;
}
std::string DeviceInfo::graphicsDeviceVersion() {
  return Device::started() ? SystemInfo::capabilities().deviceVersion : std::string();
}
int DeviceInfo::graphicsMemorySize() {
  // Asking only when the extension is listed avoids a GL error on drivers that do not know the
  // token.
  if (!HasExtension("GL_NVX_gpu_memory_info")) return 0;
  return GlInt(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX) / 1024;  // kB
}
bool DeviceInfo::graphicsMultiThreaded() {
  return false;  // every GL call is made on the main thread
}
int DeviceInfo::graphicsShaderLevel() {
  return Level();
}
NPOTSupport DeviceInfo::npotSupport() {
  if (!Device::started()) return NPOTSupport::None;
  // GLES 2 takes non-power-of-two textures only with clamped wrapping and no mipmaps; GLES 3.0
  // drops that limit.
  return Level() >= 35 ? NPOTSupport::Full : NPOTSupport::Restricted;
}
int DeviceInfo::maxTextureSize() {
  return Device::started() ? SystemInfo::maxTextureSize() : 0;
}
int DeviceInfo::maxCubemapSize() {
  return GlInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
}
CopyTextureSupport DeviceInfo::copyTextureSupport() {
  // Needed because the last return is not None: at level 0 the function would otherwise claim
  // RTToTexture.
  if (!Device::started()) return CopyTextureSupport::None;
  // Image copy is core in GLES 3.2 and an extension below it. The 31 is all five flags together: 1
  // + 2 + 4 + 8 + 16.
  if (Level() >= 50 || HasExtension("GL_EXT_copy_image") || HasExtension("GL_OES_copy_image"))
    return static_cast<CopyTextureSupport>(31);
  // GLES 3.0 copies from the bound framebuffer into a texture only.
  return CopyTextureSupport::RTToTexture;
}
int DeviceInfo::supportedRenderTargetCount() {
  return GlInt(GL_MAX_DRAW_BUFFERS);
}
bool DeviceInfo::supportsSparseTextures() {
  return HasExtension("GL_EXT_sparse_texture");
}
bool DeviceInfo::supports3DTextures() {
  return Level() >= 35;
}
bool DeviceInfo::supports3DRenderTextures() {
  return Level() >= 35;
}
bool DeviceInfo::supports2DArrayTextures() {
  return Level() >= 35;
}
bool DeviceInfo::supportsShadows() {
  return Level() >= 35;  // depth textures with compare modes
}
bool DeviceInfo::supportsRawShadowDepthSampling() {
  return Level() >= 35;
}
bool DeviceInfo::supportsComputeShaders() {
  return Level() >= 45;
}
bool DeviceInfo::supportsInstancing() {
  return Level() >= 35;
}
bool DeviceInfo::supportsCubemapArrayTextures() {
  // Cube map arrays are core from GLES 3.2; at a lower level either extension name is enough.
  return Level() >= 50 || HasExtension("GL_EXT_texture_cube_map_array") ||
         HasExtension("GL_OES_texture_cube_map_array");
}
bool DeviceInfo::supportsMotionVectors() {
  // Motion vectors are drawn into a two-channel half-float target.
  return Device::started() && SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RGHalf);
}
bool DeviceInfo::graphicsUVStartsAtTop() {
  return false;  // GL textures start at the bottom
}
bool DeviceInfo::usesReversedZBuffer() {
  return Device::started() && SystemInfo::usesReversedZBuffer();
}

}  // namespace gfx
