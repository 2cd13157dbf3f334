#pragma once

#include <array>
#include <string>

#include "platform/gfx/Types.h"

namespace gfx {

enum class GraphicsDeviceType {
  Direct3D11 = 2,
  Null = 4,
  OpenGLES2 = 8,
  OpenGLES3 = 11,
  Metal = 16,
  OpenGLCore = 17,
  Direct3D12 = 18,
  Vulkan = 21,
};

enum class ColorSpace { Gamma = 0, Linear = 1 };

// What the device can do. Filled by probing the real device when it starts; tests replace
// entries to stand for other devices (SystemInfo::Override).
struct Capabilities {
  GraphicsDeviceType deviceType = GraphicsDeviceType::Null;
  std::string deviceName;     // GL_RENDERER
  std::string deviceVersion;  // GL_VERSION
  bool usesReversedZBuffer = false;
  bool hasHiddenSurfaceRemovalOnGPU = false;
  ColorSpace activeColorSpace = ColorSpace::Gamma;
  int maxTextureSize = 0;
  int maxRenderbufferSize = 0;
  int maxSamples = 1;
  // Indexed by the RenderTextureFormat value: true when a target of it is framebuffer-complete.
  std::array<bool, 32> renderTextureFormats{};

  bool SupportsRenderTextureFormat(RenderTextureFormat f) const {
    return renderTextureFormats[static_cast<int>(f)];
  }
  void SetRenderTextureFormat(RenderTextureFormat f, bool supported) {
    renderTextureFormats[static_cast<int>(f)] = supported;
  }
};

// The device's answers as the rest of the shell reads them.
class SystemInfo {
 public:
  static const Capabilities& capabilities();
  // The probed table, before any override.
  static const Capabilities& probed();
  // Replaces the table until ClearOverride (tests: "a device with only R16", reversed depth).
  static void Override(const Capabilities& caps);
  static void ClearOverride();

  static bool SupportsRenderTextureFormat(RenderTextureFormat f) {
    return capabilities().SupportsRenderTextureFormat(f);
  }
  static GraphicsDeviceType graphicsDeviceType() { return capabilities().deviceType; }
  static bool usesReversedZBuffer() { return capabilities().usesReversedZBuffer; }
  static bool hasHiddenSurfaceRemovalOnGPU() { return capabilities().hasHiddenSurfaceRemovalOnGPU; }
  static ColorSpace activeColorSpace() { return capabilities().activeColorSpace; }
  static int maxTextureSize() { return capabilities().maxTextureSize; }
};

}  // namespace gfx
