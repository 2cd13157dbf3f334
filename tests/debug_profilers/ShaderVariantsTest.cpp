/*
 * Checks how the shader variants page groups live materials into rows. Materials on two shaders
 * get different keywords switched on, then TakeSample gathers them into one record per shader and
 * keyword set, with a count and the name of one material. The last test covers Concat, the page's
 * string joiner, on its own.
 */
#include <memory>
#include <vector>

#include "ProfilerProbes.h"
#include "debug/profilers/DebugShaderVariantsProfilerPanel.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"

namespace profilertest {
namespace {

using RJFramework::DebugShaderVariantsProfilerPanel;

std::unique_ptr<gfx::Shader> MakeShader(const std::string& name) {
  std::string error;
  // Both keywords are declared here so that materials can enable them. The check is EXPECT because
  // gtest's ASSERT cannot be used in a function that returns a value.
  auto shader = gfx::Shader::FromSource(
      "Shader \"" + name + "\"\nKeywords _FOG _RIM\nPass\n  Program unlit.glsl\n", &error);
  EXPECT_TRUE(shader) << error;
  return shader;
}

TEST_F(ProfilerTest, ShaderVariantsCountMaterialsPerShaderAndKeywords) {
  // Declared before the materials, which get raw pointers, so the shaders are destroyed after
  // them.
  auto water = MakeShader("Test/Water"), rock = MakeShader("Test/Rock");
  gfx::Material first(water.get(), "first"), second(water.get(), "second");
  gfx::Material other(water.get(), "other"), rocky(rock.get(), "rocky");
  gfx::Material plain(water.get(), "plain");  // no keywords: not a variant of interest
  for (gfx::Material* m : {&first, &second}) {
    m->EnableKeyword("_FOG");
    m->EnableKeyword("_RIM");
  }
  other.EnableKeyword("_RIM");
  rocky.EnableKeyword("_FOG");

  DebugShaderVariantsProfilerPanel page;
  EXPECT_FALSE(page.hasSample());
  page.TakeSample();
  ASSERT_TRUE(page.hasSample());
  struct Row {
    const char* key;
    const char* material;
    int count;
  };
  // Rows are in key order, not creation order: Rock comes first although its material was made
  // fourth. The two materials with both keywords share one row, which shows the name of the first.
  const Row expected[] = {
      {"Test/Rock:_FOG", "rocky", 1},
      {"Test/Water:_FOG _RIM", "first", 2},
      {"Test/Water:_RIM", "other", 1},
  };
  // Fatal, because the loop below indexes samples by the expected count.
  ASSERT_EQ(page.samples().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(page.samples()[i].name, expected[i].key) << i;
    EXPECT_EQ(page.samples()[i].material, expected[i].material) << i;
    EXPECT_EQ(page.samples()[i].count, expected[i].count) << i;
  }
  EXPECT_EQ(page.samples()[1],
            (DebugShaderVariantsProfilerPanel::Sample{"Test/Water:_FOG _RIM", "x", 9}))
      << "records are equal by key";
}

TEST(ShaderVariantsConcat, JoinsWithTheSeparatorBetweenEachTwo) {
  const std::vector<std::string> none, one{"A"}, three{"A", "B", "C"};
  EXPECT_EQ(DebugShaderVariantsProfilerPanel::Concat(none, " "), "");
  EXPECT_EQ(DebugShaderVariantsProfilerPanel::Concat(one, " "), "A");
  EXPECT_EQ(DebugShaderVariantsProfilerPanel::Concat(three, ", "), "A, B, C");
}

}  // namespace
}  // namespace profilertest
