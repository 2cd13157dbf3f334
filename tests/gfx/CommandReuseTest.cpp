// Command buffers and the render context keep their storage between recordings so that steady
// frames allocate nothing; what runs must still be exactly what was recorded last.
#include "GfxTestSupport.h"

#include <array>

namespace gfxtest {
namespace {

using namespace gfx;

std::vector<std::string> ExecuteAndTrace(const std::vector<const CommandBuffer*>& buffers) {
  Trace::Clear();
  for (const CommandBuffer* b : buffers) frameContext().ExecuteCommandBuffer(*b);
  frameContext().Submit();
  std::vector<std::string> out;
  for (const TraceEvent& e : Trace::events())
    if (e.kind != TraceKind::Submit)
      out.push_back(e.what + (e.detail.empty() ? "" : " " + e.detail));
  return out;
}

TEST_F(GfxTest, ABufferRecordedAgainRunsOnlyItsNewCommands) {
  Trace::Enable(true);
  const int values = PropertyToID("_ReuseValues");
  const std::array<glm::vec4, 4> four = {glm::vec4(1), glm::vec4(2), glm::vec4(3), glm::vec4(4)};
  // A name longer than any short-string buffer: the context keeps a copy for the trace.
  CommandBuffer first("a buffer whose name is longer than a short string"), second("second");
  first.SetGlobalVectorArray(values, four);
  first.EnableShaderKeyword("REUSE_A");
  first.ClearRenderTarget(true, true, {1, 0, 0, 1});
  second.EnableShaderKeyword("REUSE_B");
  EXPECT_EQ(
      ExecuteAndTrace({&first, &second}),
      (std::vector<std::string>{"a buffer whose name is longer than a short string", "+REUSE_A",
                                "color+depth (1, 0, 0, 1)", "second", "+REUSE_B"}));

  // Fewer commands over the same slots, of other kinds: nothing of the first recording runs,
  // and the value slot that held an array now holds a vector.
  first.Clear();
  first.SetName("again");
  first.SetGlobalVector(values, {5, 6, 7, 8});
  first.DisableShaderKeyword("REUSE_A");
  EXPECT_EQ(first.commandCount(), 2);
  EXPECT_EQ(ExecuteAndTrace({&first}), (std::vector<std::string>{"again", "-REUSE_A"}));
  EXPECT_EQ(Shader::GetGlobalVector(values), glm::vec4(5, 6, 7, 8));
}

}  // namespace
}  // namespace gfxtest
