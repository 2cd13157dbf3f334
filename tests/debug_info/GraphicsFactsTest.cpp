/*
 * Checks graphics facts at two levels. The mappings from a version string or a flag value to a
 * result are plain functions and are tested without a device, while the last test starts a real
 * device and then swaps the capability table to see that DeviceInfo follows it.
 */
#include "InfoTestSupport.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceInfo.h"

namespace {

using gfx::DeviceInfo;

TEST(GraphicsFacts, ShaderLevelOfTheInterfaceVersion) {
  struct Case {
    const char* version;
    int level;
  } cases[] = {{"OpenGL ES 2.0 Mesa", 30},        {"OpenGL ES 3.0 Mesa 22.3.6", 35},
               {"OpenGL ES 3.1 Mesa 22.3.6", 45}, {"OpenGL ES 3.2 NVIDIA 535", 50},
               {"4.6 (Core Profile)", 0},         {"", 0}};
  // A string that is not an OpenGL ES version gives level 0, not an error.
  for (const Case& c : cases) EXPECT_EQ(DeviceInfo::ShaderLevelOf(c.version), c.level) << c.version;
}

TEST(GraphicsFacts, CopyTextureFlagsByName) {
  EXPECT_EQ(gfx::Name(gfx::CopyTextureSupport::None), "None");
  // 1 | 8 matches no single flag, so the names of both set bits are joined.
  EXPECT_EQ(gfx::Name(static_cast<gfx::CopyTextureSupport>(1 | 8)), "Basic, TextureToRT");
}

TEST(GraphicsFacts, TheLiveDeviceAnswersAndFollowsTheCapabilityTable) {
  std::string error;
  ASSERT_TRUE(gfx::Device::Start({64, 64}, &error)) << error;
  EXPECT_EQ(DeviceInfo::graphicsDeviceType(), gfx::GraphicsDeviceType::OpenGLES3);
  EXPECT_FALSE(DeviceInfo::graphicsDeviceVendor().empty());
  EXPECT_GE(DeviceInfo::graphicsShaderLevel(), 35) << DeviceInfo::graphicsDeviceVersion();
  EXPECT_GE(DeviceInfo::maxCubemapSize(), 2048) << "GLES 3.0 guarantees 2048";
  EXPECT_GE(DeviceInfo::supportedRenderTargetCount(), 4) << "GLES 3.0 guarantees 4";
  EXPECT_TRUE(DeviceInfo::supports3DTextures());

  gfx::Capabilities other = gfx::SystemInfo::probed();
  other.deviceName = "Test GPU";
  other.usesReversedZBuffer = true;
  gfx::SystemInfo::Override(other);
  EXPECT_EQ(DeviceInfo::graphicsDeviceName(), "Test GPU");
  EXPECT_TRUE(DeviceInfo::usesReversedZBuffer());
  // Without this the invented table would go on answering in place of the probed one.
  gfx::SystemInfo::ClearOverride();
  EXPECT_EQ(DeviceInfo::graphicsDeviceName(), gfx::SystemInfo::probed().deviceName);
}

}  // namespace
