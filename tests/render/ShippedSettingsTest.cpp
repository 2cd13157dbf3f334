// The settings the player ships pay only for work that the shipped content reads.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/DrawBloomPass.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

namespace fs = std::filesystem;
// Root of the source tree, set by the build. The folder and settings paths appended to it start
// with a slash, so the macro must not end in one.
const std::string kSource = WRENHOLD_SOURCE_DIR;

// Whether a shader source of the player samples the named texture.
bool SomeShaderReads(const std::string& name) {
  // The match is a plain text search over the whole file, so a name in a shader comment counts as
  // a read. The iterator does not descend into subfolders, and it throws if a folder is missing.
  for (const char* folder : {"/render/shaders", "/platform/gfx/shaders"})
    for (const auto& entry : fs::directory_iterator(kSource + folder)) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find(name) != std::string::npos) return true;
    }
  return false;
}

class ShippedSettings : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedSettings, MakeTheCopiesThatTheirContentReadsAndNoOther) {
  std::string error;
  auto a = render::TQRenderPipelineAsset::LoadFromFile(kSource + GetParam(), &error);
  ASSERT_TRUE(a) << error;
  const render::TQPipelineEffectProfile* p = a->effectSetting.get();
  ASSERT_NE(p, nullptr) << GetParam() << " names a profile";
  EXPECT_EQ(a->generateDepthTexture, p->ssaoType != render::SSAOType::Disabled)
      << GetParam() << ": the depth copy is read by ambient occlusion alone";
  // The expectation comes from the shader text: the first shader that names the texture turns it
  // around for both settings files.
  EXPECT_EQ(a->generateOpaqueTexture, SomeShaderReads("_CameraOpaqueTexture")) << GetParam();
}

TEST_P(ShippedSettings, HalveTheBloomPyramidAtEveryLevel) {
  std::string error;
  auto a = render::TQRenderPipelineAsset::LoadFromFile(kSource + GetParam(), &error);
  ASSERT_TRUE(a) << error;
  ASSERT_NE(a->effectSetting.get(), nullptr);
  std::array<glm::ivec2, render::DrawBloomPass::kMaxLevels> sizes;
  const int last =
      render::DrawBloomPass::LevelSizes(1334, 750, a->effectSetting->bloomScale, sizes);
  // LevelSizes returns the index of the last level it filled. With fewer levels the rest of the
  // array would be unset, so the loop must not run.
  ASSERT_EQ(last, render::DrawBloomPass::kMaxLevels - 1) << GetParam();
  // The division is per component and drops the remainder: a level 375 high is followed by one 187
  // high.
  for (int k = 1; k <= last; ++k)
    EXPECT_EQ(sizes[k], sizes[k - 1] / 2) << GetParam() << ", level " << k;
}

INSTANTIATE_TEST_SUITE_P(Player, ShippedSettings,
                         ::testing::Values("/content/render/pipeline.json",
                                           "/content/render_post/pipeline.json"));

}  // namespace
