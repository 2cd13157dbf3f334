#pragma once

// What the graphics device in use says about itself, read from the live GL context on every
// call (the capability table of Capabilities.h for what it holds, so that its overrides show).
// Before the device starts every answer is empty, zero or false.

#include <string>
#include <string_view>

#include "platform/gfx/Capabilities.h"

namespace gfx {

enum class NPOTSupport { None = 0, Restricted = 1, Full = 2 };
// Flags.
enum class CopyTextureSupport {
  None = 0,
  Basic = 1,
  Copy3D = 2,
  DifferentTypes = 4,
  TextureToRT = 8,
  RTToTexture = 16,
};

std::string_view Name(GraphicsDeviceType v);
std::string_view Name(NPOTSupport v);
std::string_view Name(ColorSpace v);
// The set flags' names joined by ", " ("None" when none is set).
std::string Name(CopyTextureSupport v);

class DeviceInfo {
 public:
  // PCI identifiers of the GPU; 0 for a software renderer or when the system does not say.
  static int graphicsDeviceID();
  static int graphicsDeviceVendorID();
  static std::string graphicsDeviceName();
  static std::string graphicsDeviceVendor();
  static GraphicsDeviceType graphicsDeviceType();
  static std::string graphicsDeviceVersion();
  // MB; 0 when the driver does not say (GLES has no standard query).
  static int graphicsMemorySize();
  static bool graphicsMultiThreaded();
  // 30 for GLES 2, 35 for 3.0, 45 for 3.1, 50 for 3.2.
  static int graphicsShaderLevel();
  static NPOTSupport npotSupport();
  static int maxTextureSize();
  static int maxCubemapSize();
  static CopyTextureSupport copyTextureSupport();
  static int supportedRenderTargetCount();
  static bool supportsSparseTextures();
  static bool supports3DTextures();
  static bool supports3DRenderTextures();
  static bool supports2DArrayTextures();
  static bool supportsShadows();
  static bool supportsRawShadowDepthSampling();
  static bool supportsComputeShaders();
  static bool supportsInstancing();
  static bool supportsCubemapArrayTextures();
  static bool supportsMotionVectors();
  static bool graphicsUVStartsAtTop();
  static bool usesReversedZBuffer();

  // The shader level of a GL_VERSION text ("OpenGL ES 3.1 Mesa ..." gives 45; 0 if unreadable).
  static int ShaderLevelOf(std::string_view version);
};

}  // namespace gfx
