#include "debug/pages/DebugGraphicsInfomationPanel.h"

#include "platform/gfx/DeviceInfo.h"

namespace RJFramework {

using gfx::DeviceInfo;

std::string DebugGraphicsInfomationPanel::GetShaderLevelString(int shaderLevel) {
  return "Shader Model " + std::to_string(shaderLevel / 10) + "." +
         std::to_string(shaderLevel % 10);
}

void DebugGraphicsInfomationPanel::DrawContent() {
  BeginPage("<b>Graphics Information</b>");
  Row("Device ID:", DeviceInfo::graphicsDeviceID());
  Row("Device Name:", DeviceInfo::graphicsDeviceName());
  Row("Device Vendor ID:", DeviceInfo::graphicsDeviceVendorID());
  Row("Device Vendor:", DeviceInfo::graphicsDeviceVendor());
  Row("Device Type:", gfx::Name(DeviceInfo::graphicsDeviceType()));
  Row("Device Version:", DeviceInfo::graphicsDeviceVersion());
  Row("Memory Size:", Text(DeviceInfo::graphicsMemorySize()) + " MB");
  Row("Multi Threaded:", DeviceInfo::graphicsMultiThreaded());
  Row("Shader Level:", GetShaderLevelString(DeviceInfo::graphicsShaderLevel()));
  Row("NPOT Support:", gfx::Name(DeviceInfo::npotSupport()));
  Row("Max Texture Size:", DeviceInfo::maxTextureSize());
  Row("Max Cubemap Size:", DeviceInfo::maxCubemapSize());
  Row("Copy Texture Support:", gfx::Name(DeviceInfo::copyTextureSupport()));
  Row("Supported Render Target Count:", DeviceInfo::supportedRenderTargetCount());
  Row("Supports Sparse Textures:", DeviceInfo::supportsSparseTextures());
  Row("Supports 3D Textures:", DeviceInfo::supports3DTextures());
  Row("Supports 3D Render Textures:", DeviceInfo::supports3DRenderTextures());
  Row("Supports 2D Array Textures:", DeviceInfo::supports2DArrayTextures());
  Row("Supports Shadows:", DeviceInfo::supportsShadows());
  Row("Supports Raw Shadow Depth Sampling:", DeviceInfo::supportsRawShadowDepthSampling());
  Row("Supports Compute Shader:", DeviceInfo::supportsComputeShaders());
  Row("Supports Instancing:", DeviceInfo::supportsInstancing());
  Row("Supports Cubemap Array Textures:", DeviceInfo::supportsCubemapArrayTextures());
  Row("Supports Motion Vectors:", DeviceInfo::supportsMotionVectors());
  Row("Graphics UV Starts At Top:", DeviceInfo::graphicsUVStartsAtTop());
  Row("Uses Reversed ZBuffer:", DeviceInfo::usesReversedZBuffer());
  EndBox();
}

}  // namespace RJFramework
