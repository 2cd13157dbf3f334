#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"

namespace gfxtest {
namespace {

using namespace gfx;

// Clears the bound target through a command buffer and the frame context.
void ClearTo(RenderTargetIdentifier target, const Color& c) {
  CommandBuffer cmd("clear");
  cmd.SetRenderTarget(target);
  cmd.ClearRenderTarget(true, true, c);
  frameContext().ExecuteCommandBuffer(cmd);
  // Submit is what makes the clear happen, so callers can read the target as soon as this returns.
  frameContext().Submit();
}

// Adds nothing to the fixture; it gives these tests their own suite name while they keep its setup
// and helpers.
class DeviceTest : public GfxTest {};

// Destroyed by the executable's own finaliser, which runs after every static destructor.
RenderTexture* g_destroyedAtFinalise = nullptr;
__attribute__((destructor)) void DestroyAtFinalise() {
  delete g_destroyedAtFinalise;
}

TEST_F(DeviceTest, ARenderTextureDestroyedAfterStaticTeardownTouchesNothingFreed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto* target = new RenderTexture(
            RenderTextureDescriptor(8, 8, RenderTextureFormat::ARGB32, 24), "late");
        ClearTo(target, {1, 0, 0, 1});  // its framebuffer is now cached
        g_destroyedAtFinalise = target;
        std::exit(Device::ReadPixels(target).rgba.empty() ? 2 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DeviceTest, ScreenIsTheSetSizeAndClearsToTheColour) {
  EXPECT_EQ(Device::screenWidth(), kSize);
  EXPECT_EQ(engine::Screen::width(), kSize);
  // The last case has an alpha below 1, so a screen that dropped or forced alpha would fail here.
  const Color cases[] = {{1, 0, 0, 1}, {0, 0.5f, 1, 1}, {0.2f, 0.4f, 0.6f, 0.8f}};
  for (const Color& c : cases) {
    ClearTo(BuiltinRenderTextureType::CameraTarget, c);
    Image img = Device::ReadScreen();
    ASSERT_EQ(img.width, kSize);
    ASSERT_EQ(img.height, kSize);
    // These fixed coordinates reach 63, so kSize must be at least 64 for the lookups to stay
    // inside the image.
    for (int y : {0, 31, 63})
      for (int x : {0, 40, 63}) EXPECT_EQ(At(img, x, y), Bytes(c)) << x << "," << y;
  }
}

TEST_F(DeviceTest, ReadBackRowsAreTopDown) {
  CommandBuffer cmd("halves");
  cmd.SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
  // The whole screen turns blue first and only then is the lower half overpainted in red, so each
  // half has a known colour and a flipped readback would swap them.
  cmd.ClearRenderTarget(true, true, Color(0, 0, 1, 1));
  // The scissor covers the bottom half of the screen (GL origin is the bottom left).
  cmd.EnableScissorRect(Rect{0, 0, kSize, kSize / 2});
  cmd.ClearRenderTarget(false, true, Color(1, 0, 0, 1));
  cmd.DisableScissorRect();
  frameContext().ExecuteCommandBuffer(cmd);
  frameContext().Submit();
  Image img = Device::ReadScreen();
  EXPECT_EQ(At(img, 10, 0), glm::ivec4(0, 0, 255, 255)) << "top row";
  EXPECT_EQ(At(img, 10, kSize - 1), glm::ivec4(255, 0, 0, 255)) << "bottom row";
}

TEST_F(DeviceTest, FloatTargetsReadBackExactly) {
  RenderTexture rt(RenderTextureDescriptor(8, 8, RenderTextureFormat::ARGBFloat), "float");
  // A negative value and one far above 1 would be clamped by a normalised format, so exact
  // equality also proves that the target stores real floats.
  const Color c{0.123456f, -2.5f, 1000.25f, 0.333333f};
  ClearTo(&rt, c);
  FloatImage f = Device::ReadPixelsFloat(&rt);
  ASSERT_EQ(f.width, 8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.At(3, 5)[i], c[i]) << "channel " << i;
}

TEST_F(DeviceTest, PngRoundTripKeepsPixelsAndReportsBadFiles) {
  Image img(3, 2);
  // A 3 by 2 image with four channels has 24 bytes. The values run from 0 to 230 in steps of 10,
  // so they fit in a byte and are all different, and swapped channels or rows would show.
  for (int i = 0; i < 24; ++i) img.rgba[i] = static_cast<std::uint8_t>(i * 10);
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's file.
  auto path =
      std::filesystem::temp_directory_path() / ("gfx_png_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(SavePng(img, path.string(), &error)) << error;
  Image back;
  ASSERT_TRUE(LoadPng(path.string(), &back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.rgba, img.rgba);
  std::filesystem::remove(path);

  // Four bytes are fewer than the eight of a PNG signature, so decoding has to fail without
  // relying on any further data.
  const std::uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(DecodePng(junk, &back, &error));
  EXPECT_FALSE(LoadPng("/nonexistent/x.png", &back, &error));
  // The message must name the path, so that whoever reads it can tell which file failed to load.
  EXPECT_NE(error.find("/nonexistent/x.png"), std::string::npos) << error;
}

// A chunk whose length runs past the file's end is refused before the decoder reserves memory
// for it; some such refusals of the decoder carry no reason of its own (its reason is per
// thread, so a fresh thread has none). Bytes after the end chunk are not read.
TEST(PngDecode, AChunkLongerThanTheFileIsRefusedWithAReason) {
  Image img(2, 2);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(EncodePng(img, &png));
  const std::size_t idat = std::string(png.begin(), png.end()).find("IDAT") - 4;
  struct Case {
    std::uint32_t idatLength;  // 0: as encoded
    std::string trailing;
    const char* error;  // empty: decodes
  } cases[] = {
      {0, "", ""},
      {0, "junk after the end", ""},
      {0x80000000u, "", "PNG decode: chunk at byte 33 is longer than the file"},
      {0x7ffff000u, "", "is longer than the file"},
      {0xffffffffu, "", "is longer than the file"},
  };
  // An empty data chunk first: it holds nothing and is left out (stb would copy it from a
  // buffer it has not made yet).
  std::vector<std::uint8_t> emptyFirst = png;
  const std::uint8_t empty[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
  emptyFirst.insert(emptyFirst.begin() + static_cast<std::ptrdiff_t>(idat), std::begin(empty),
                    std::end(empty));
  Image back;
  std::string error;
  ASSERT_TRUE(DecodePng(emptyFirst, &back, &error)) << error;
  EXPECT_EQ(back.rgba, img.rgba);
  // A last chunk that the file's end cuts off, which stb reads all the same: an empty data chunk
  // cut in its CRC (stb would copy it as above), a data chunk whose length runs past the end
  // (stb would reserve it). Without image data each file is refused.
  const struct {
    std::vector<std::uint8_t> tail;  // after the header chunk
    const char* error;               // in the refusal
  } cut[] = {
      {{0, 0, 0, 0, 'I', 'D', 'A', 'T'}, "PNG decode: "},
      {{0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06}, "PNG decode: "},
      {{0x45, 0, 0, 0x1b, 'I', 'D', 'A', 'T', ')', 0x82},
       "chunk at byte 33 is longer than the file"},
  };
  for (const auto& c : cut) {
    std::vector<std::uint8_t> bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(idat));
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    error.clear();
    EXPECT_FALSE(DecodePng(bytes, &back, &error)) << c.tail.size();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.tail.size() << ": " << error;
  }
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = png;
    if (c.idatLength)
      for (int i = 0; i < 4; ++i)
        bytes[idat + i] = static_cast<std::uint8_t>(c.idatLength >> (24 - 8 * i));
    bytes.insert(bytes.end(), c.trailing.begin(), c.trailing.end());
    bool decoded = false;
    std::string error;
    std::thread([&] {
      Image out;
      decoded = DecodePng(bytes, &out, &error);
    }).join();
    EXPECT_EQ(decoded, !*c.error) << c.idatLength << ": " << error;
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST_F(DeviceTest, FormatProbeComesFromTheDevice) {
  const Capabilities& caps = SystemInfo::probed();
  EXPECT_EQ(caps.deviceType, GraphicsDeviceType::OpenGLES3);
  EXPECT_GT(caps.maxTextureSize, 0);
  // Formats every GLES 3.0 device renders to.
  for (auto f : {RenderTextureFormat::ARGB32, RenderTextureFormat::Depth, RenderTextureFormat::R8,
                 RenderTextureFormat::Shadowmap})
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(f)) << FormatName(f);
  // Each answer is what framebuffer completeness says: a texture of it can be drawn into.
  for (RenderTextureFormat f : kAllRenderTextureFormats) {
    // An unsupported format promises nothing, and depth formats are left out because this loop
    // creates colour targets.
    if (!caps.SupportsRenderTextureFormat(f) || IsDepthFormat(f)) continue;
    RenderTexture rt(RenderTextureDescriptor(4, 4, f), std::string(FormatName(f)));
    EXPECT_TRUE(rt.Create()) << FormatName(f);
  }
}

TEST_F(DeviceTest, OverriddenCapabilitiesAnswerUntilCleared) {
  // Starting from a copy of the probed values means that only the fields changed below differ from
  // the device's own answers.
  Capabilities caps = SystemInfo::probed();
  caps.SetRenderTextureFormat(RenderTextureFormat::RFloat, false);
  caps.SetRenderTextureFormat(RenderTextureFormat::RHalf, false);
  caps.SetRenderTextureFormat(RenderTextureFormat::R16, true);
  caps.usesReversedZBuffer = true;
  caps.hasHiddenSurfaceRemovalOnGPU = true;
  SystemInfo::Override(caps);
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RFloat));
  EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::R16));
  EXPECT_TRUE(SystemInfo::usesReversedZBuffer());
  EXPECT_TRUE(SystemInfo::hasHiddenSurfaceRemovalOnGPU());
  // From here on the answers must be the probed ones again, for both the flags and the format
  // table.
  SystemInfo::ClearOverride();
  EXPECT_FALSE(SystemInfo::usesReversedZBuffer());
  EXPECT_EQ(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RFloat),
            SystemInfo::probed().SupportsRenderTextureFormat(RenderTextureFormat::RFloat));
}

TEST_F(DeviceTest, TemporariesLeaveNothingLiveAcrossFrames) {
  const int color = PropertyToID("_TestColor"), depth = PropertyToID("_TestDepth");
  // The counter keeps running across tests, so only its growth matters. One frame makes three
  // requests, hence the limit of 3 after three frames; a pool without reuse would go past it.
  const int created0 = TemporaryPool::stats().created;
  for (int frame = 0; frame < 3; ++frame) {
    CommandBuffer cmd("temps");
    cmd.GetTemporaryRT(color, RenderTextureDescriptor(kSize, kSize), FilterMode::Bilinear);
    // The same id is requested twice but released once below, and the live count must still be
    // zero after EndFrame.
    cmd.GetTemporaryRT(color, RenderTextureDescriptor(kSize, kSize), FilterMode::Bilinear);
    cmd.GetTemporaryRT(depth,
                       RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::Depth, 24));
    cmd.SetRenderTarget(color, depth);
    cmd.ClearRenderTarget(true, true, Color(1, 0, 0, 1));
    cmd.ReleaseTemporaryRT(color);
    cmd.ReleaseTemporaryRT(depth);
    cmd.ReleaseTemporaryRT(depth);  // releasing twice is harmless
    frameContext().ExecuteCommandBuffer(cmd);
    frameContext().Submit();
    TemporaryPool::EndFrame();
    EXPECT_EQ(TemporaryPool::stats().live, 0) << "frame " << frame;
  }
  // Same descriptors every frame: the pool reuses what it made in the first.
  EXPECT_LE(TemporaryPool::stats().created - created0, 3);
  EXPECT_EQ(Shader::GetGlobalTexture(color), nullptr) << "a released temporary is no global";

  // A temporary taken directly, without a command buffer, is counted as live until it is released
  // by pointer.
  RenderTexture* t = RenderTexture::GetTemporary(16, 16);
  EXPECT_EQ(TemporaryPool::stats().live, 1);
  RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(TemporaryPool::stats().live, 0);
}

TEST_F(DeviceTest, CommandsRunOnlyWhenTheContextExecutesThem) {
  ClearTo(BuiltinRenderTextureType::CameraTarget, Color(0, 0, 0, 1));
  CommandBuffer cmd("later");
  cmd.SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
  cmd.ClearRenderTarget(false, true, Color(0, 1, 0, 1));
  EXPECT_EQ(At(Device::ReadScreen(), 5, 5), glm::ivec4(0, 0, 0, 255)) << "recording ran";
  frameContext().ExecuteCommandBuffer(cmd);
  // The buffer is emptied and refilled with a white clear before Submit. If the context kept a
  // reference instead of a copy, the final pixel would not be green.
  cmd.Clear();  // the context copied the commands
  cmd.ClearRenderTarget(false, true, Color(1, 1, 1, 1));
  EXPECT_EQ(At(Device::ReadScreen(), 5, 5), glm::ivec4(0, 0, 0, 255)) << "ran before submit";
  frameContext().Submit();
  EXPECT_EQ(At(Device::ReadScreen(), 5, 5), glm::ivec4(0, 255, 0, 255));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DeviceTest, TheScreenFollowsTheEngineScreenSize) {
  engine::Screen::SetSize(40, 24);
  auto* o = engine::SceneObject::Create("cam");
  auto* cam = o->AddComponent<gfx::Camera>();
  cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({1, 1, 0, 1});
  gfx::RenderFrame();
  gfx::Image img = gfx::Device::ReadScreen();
  EXPECT_EQ(img.width, 40);
  EXPECT_EQ(img.height, 24);
  // Pixel (39, 23) is the far corner of a 40 by 24 image, so a viewport left at another size would
  // probably miss it.
  EXPECT_EQ(At(img, 39, 23), glm::ivec4(255, 255, 0, 255));
  EXPECT_EQ(cam->pixelWidth(), 40);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DeviceTest, EveryColourFormatReadsBackWhatWasCleared) {
  // The first three channels are powers of two, which float formats hold exactly, so a tolerance
  // of zero is fair there. In R8 the value 0.5 falls between 127 and 128 of 255, an error of about
  // 0.002, which is within 1/255.
  const gfx::Color c{0.5f, 0.25f, 1.0f, 1.0f};
  struct Case {
    gfx::RenderTextureFormat format;
    int channels;
    float tolerance;
  } cases[] = {
      {gfx::RenderTextureFormat::ARGB32, 4, 1 / 255.0f},
      {gfx::RenderTextureFormat::ARGBHalf, 4, 1e-3f},
      {gfx::RenderTextureFormat::ARGBFloat, 4, 0.0f},
      {gfx::RenderTextureFormat::RGFloat, 2, 0.0f},
      {gfx::RenderTextureFormat::RGHalf, 2, 1e-3f},
      {gfx::RenderTextureFormat::RFloat, 1, 0.0f},
      {gfx::RenderTextureFormat::RHalf, 1, 1e-3f},
      {gfx::RenderTextureFormat::R8, 1, 1 / 255.0f},
      {gfx::RenderTextureFormat::R16, 1, 1 / 65535.0f},
      {gfx::RenderTextureFormat::RG16, 2, 1 / 65535.0f},
      {gfx::RenderTextureFormat::RGB565, 3, 1 / 31.0f},
      {gfx::RenderTextureFormat::RGB111110Float, 3, 1 / 32.0f},
  };
  for (const Case& k : cases) {
    // Support for some of these formats varies by device, so an unsupported one is skipped rather
    // than failed.
    if (!gfx::SystemInfo::SupportsRenderTextureFormat(k.format)) continue;
    gfx::RenderTexture rt(gfx::RenderTextureDescriptor(4, 4, k.format),
                          std::string(gfx::FormatName(k.format)));
    ClearTo(&rt, c);
    gfx::FloatImage f = gfx::Device::ReadPixelsFloat(&rt);
    ASSERT_EQ(f.width, 4) << gfx::FormatName(k.format);
    // Only the channels the format stores are compared; the others are filled in by the readback
    // and say nothing about the clear.
    for (int i = 0; i < k.channels; ++i)
      EXPECT_NEAR(f.At(1, 2)[i], c[i], k.tolerance)
          << gfx::FormatName(k.format) << " channel " << i;
  }
}

}  // namespace
}  // namespace gfxtest
