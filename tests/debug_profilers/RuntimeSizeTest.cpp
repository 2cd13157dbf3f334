/*
 * Checks the figure RuntimeMemoryBytes reports for textures, meshes, texture assets and fonts
 * against storage worked out by hand. The fixture starts a 64 by 64 graphics device and resets the
 * world. Exact checks go through Held, which strips the object's fields and name so that the
 * payload is left. Uploads move data from CPU to GPU, so the expected figure depends on which
 * upload call came last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"
#include "resources/AssetObjects.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/DynamicFont.h"

namespace {

class RuntimeSize : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no test runs without a device.
    ASSERT_TRUE(gfx::Device::Start({64, 64}, &error)) << error;
    engine::FrameLoop::ResetWorld();
  }
};

// Bytes of an object beyond its own fields and name.
std::size_t Held(const engine::Object& o, std::size_t own) {
  // The subtraction is unsigned: an object reporting less than its fields and name would wrap to a
  // huge number and fail the comparison. The name counts by capacity, not length.
  return o.RuntimeMemoryBytes() - own - o.name().capacity();
}

TEST_F(RuntimeSize, TexturesCountTheirGpuStorageByFormatAndTheirCpuCopy) {
  gfx::Texture2D texture(8, 4, gfx::TextureFormat::RGBA32, "t");
  EXPECT_EQ(Held(texture, sizeof(gfx::Texture2D)), 8u * 4 * 4) << "the CPU copy before upload";
  texture.Apply(false);
  EXPECT_EQ(Held(texture, sizeof(gfx::Texture2D)), 2u * 8 * 4 * 4) << "copy and GPU storage";
  texture.Apply(true);
  EXPECT_EQ(Held(texture, sizeof(gfx::Texture2D)), 8u * 4 * 4) << "GPU storage alone";

  struct Case {
    gfx::RenderTextureFormat format;
    int depthBits;
    std::size_t bytesPerTexel;
  };
  // ARGBHalf with 24 depth bits comes to 16 * 8 * 12 = 1536 bytes. The Depth format counts its 4
  // bytes once, with no second buffer for the depth bits.
  const Case cases[] = {
      {gfx::RenderTextureFormat::ARGB32, 0, 4},
      {gfx::RenderTextureFormat::ARGBHalf, 24, 8 + 4},  // colour and a depth-stencil buffer
      {gfx::RenderTextureFormat::RHalf, 16, 2 + 2},
      {gfx::RenderTextureFormat::Depth, 24, 4},
  };
  for (const Case& c : cases) {
    gfx::RenderTexture rt(gfx::RenderTextureDescriptor(16, 8, c.format, c.depthBits));
    ASSERT_TRUE(rt.Create()) << gfx::FormatName(c.format);
    EXPECT_EQ(Held(rt, sizeof(gfx::Texture)), 16u * 8 * c.bytesPerTexel)
        << gfx::FormatName(c.format) << " with " << c.depthBits << " depth bits";
  }
}

TEST_F(RuntimeSize, AMeshCountsItsStreamsOnTheCpuAndOnTheGpu) {
  gfx::Mesh mesh("quad");
  const std::vector<glm::vec3> positions(4, glm::vec3(0));
  const std::vector<std::uint32_t> indices{0, 1, 2, 2, 1, 3};
  mesh.SetVertices(positions);
  mesh.SetTriangles(indices);
  // True gives up the CPU copy, leaving 48 bytes of positions, 24 of indices and one sub-mesh
  // entry.
  mesh.UploadMeshData(true);
  // Uploaded and no longer readable: 4 positions and 6 indices on the GPU, the sub-mesh table.
  EXPECT_EQ(Held(mesh, sizeof(gfx::Mesh)), 4u * 12 + 6 * 4 + sizeof(gfx::Mesh::SubMesh));
}

TEST_F(RuntimeSize, ATextureAssetDoesNotCountTheTextureThatReportsItself) {
  gfx::Image image(8, 8);
  resources::TextureAsset asset("Texture/a", image);
  gfx::Texture2D* texture = asset.texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(Held(asset, sizeof(resources::TextureAsset)), image.rgba.capacity());
  EXPECT_GE(texture->RuntimeMemoryBytes(), 8u * 8 * 4);
}

TEST_F(RuntimeSize, AFontIsAnEngineObjectHoldingItsFaceAndAtlas) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(widgets::kit::AssetSource::ReadFile(widgets::kit::DynamicFont::kDefaultFontFile,
                                                  &bytes, &error))
      << error;
  // Taken before the move below, which gives the buffer away.
  const std::size_t fileSize = bytes.size();
  auto font = widgets::kit::DynamicFont::FromBytes(std::move(bytes), "Font/test", &error);
  ASSERT_TRUE(font) << error;
  // This reference does not own the font, so it turns false once the font is freed.
  engine::ObjectRef<engine::Object> object(font.get());
  EXPECT_EQ(object->name(), "Font/test");
  EXPECT_GE(font->RuntimeMemoryBytes(), fileSize + font->atlas().rgba.size());
  font.reset();
  EXPECT_FALSE(object) << "freed with its last owner";
}

}  // namespace
