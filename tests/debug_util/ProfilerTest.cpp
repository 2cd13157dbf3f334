/*
 * Checks the profiler's memory figures, its scope capture and the reader of capture files. The
 * capture tests name a file, turn the switches on, open and close scopes, run frames to mark frame
 * ends, and turn the capture off before reading the file back. The switches and the file name
 * belong to no object and would carry over from one test to the next, so the fixture resets them
 * on both sides. The memory tests take figures before and after a known allocation and compare the
 * differences.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glm/glm.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"  // counts this test program's operator new
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Stats.h"
#include "platform/gfx/Texture.h"
#include "platform/profiler/Capture.h"
#include "platform/profiler/Profiler.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
using profiler::Profiler;

// 64 bits wide, so 64 * kMiB and the differences of byte counts are not worked out in int.
constexpr std::int64_t kMiB = 1024 * 1024;

// Keeps the compiler from dropping an allocation it can see is unused.
void Escape(void* p) {
  // The empty instruction takes the pointer as input and claims to touch memory, so the compiler
  // has to keep the allocation behind it.
  asm volatile("" : : "g"(p) : "memory");
}

// The profiler's switches off and no capture file, before and after each test.
class ProfilerTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Off();
  }
  void TearDown() override {
    Off();
    WorldTest::TearDown();
  }
  // Capture goes off first, as that writes the pending frame and closes the file; the name is
  // cleared only after it.
  static void Off() {
    Profiler::SetCaptureOn(false);
    Profiler::SetEnabled(false);
    Profiler::SetCaptureFile("");
  }
  // Switched on the way the summary page does it.
  static void StartCapture(const std::string& path) {
    // The name comes first: turning the capture on opens the file, and a file that cannot be used
    // leaves the switch off.
    Profiler::SetCaptureFile(path);
    Profiler::SetCaptureOn(true);
    Profiler::SetEnabled(true);
  }
  // Nesting comes from calling Scope again within inside, which runs between the begin and the
  // end.
  static void Scope(const char* name, const std::function<void()>& inside = {}) {
    Profiler::BeginScope(name);
    if (inside) inside();
    Profiler::EndScope();
  }
  testing_support::TempDir dir;
};

TEST_F(ProfilerTest, HeapFiguresMoveWithA64MiBAllocation) {
  const auto used = Profiler::heapUsedBytes();
  const auto reserved = Profiler::heapReservedBytes();
  const auto total = Profiler::allocatedBytes();
  void* block = std::malloc(64 * kMiB);
  ASSERT_NE(block, nullptr);
  Escape(block);
  // Lower bounds, since other allocations may add to the 64 MiB between the two readings.
  EXPECT_GE(Profiler::heapUsedBytes() - used, 64 * kMiB);
  EXPECT_GE(Profiler::heapReservedBytes() - reserved, 64 * kMiB);
  EXPECT_GE(Profiler::allocatedBytes() - total, 64 * kMiB);
  // Compared in whole MiB, so a few bytes allocated between the two calls do not matter.
  EXPECT_EQ(Profiler::usedHeapBytes() / kMiB, Profiler::heapUsedBytes() / kMiB);
  EXPECT_GE(Profiler::reservedBytes(), Profiler::allocatedBytes());
  EXPECT_GE(Profiler::unusedReservedBytes(), 0);
  std::free(block);
  EXPECT_LT(Profiler::heapUsedBytes() - used, 64 * kMiB);
  // A freed block may stay with the allocator, so the reserved figure is checked only after free
  // memory has been handed back.
  Profiler::ReleaseFreeHeap();
  EXPECT_LT(Profiler::heapReservedBytes() - reserved, 64 * kMiB);
}

class ProfilerGpuTest : public ProfilerTest {
 protected:
  void SetUp() override {
    ProfilerTest::SetUp();
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test here runs without a
    // device.
    ASSERT_TRUE(gfx::Device::Start({64, 64}, &error)) << error;
  }
};

TEST_F(ProfilerGpuTest, GraphicsBytesOfTexturesTargetsAndMeshes) {
  const gfx::GpuMemory before = gfx::Stats::LiveGpuMemory();
  const auto totalBefore = Profiler::allocatedBytes();

  auto target = std::make_unique<gfx::RenderTexture>(
      gfx::RenderTextureDescriptor(256, 128, gfx::RenderTextureFormat::ARGB32, 24));
  ASSERT_TRUE(target->Create());
  auto texture = std::make_unique<gfx::Texture2D>(64, 32);
  texture->Apply(true);
  auto mesh = gfx::primitives::Cube();
  mesh->UploadMeshData(true);

  const gfx::GpuMemory after = gfx::Stats::LiveGpuMemory();
  // Four bytes of colour and four of depth-stencil for each pixel: 256 * 128 * 8 = 262144 bytes.
  EXPECT_EQ(after.renderTextures - before.renderTextures, 256 * 128 * (4 + 4))
      << "colour and depth-stencil";
  // 64 * 32 * 4 = 8192 bytes is the base level alone, with no room for smaller mip levels.
  EXPECT_EQ(after.textures - before.textures, 64 * 32 * 4);
  EXPECT_GT(after.meshBuffers - before.meshBuffers, 24 * 3 * 4) << "at least the positions";
  EXPECT_EQ(after.meshBuffers - before.meshBuffers, static_cast<std::int64_t>(mesh->gpuBytes()));
  // The profiler's total takes in graphics memory. Heap use grows as well, hence at least and not
  // equal.
  EXPECT_GE(Profiler::allocatedBytes() - totalBefore, after.total() - before.total());

  EXPECT_EQ(Profiler::ObjectBytes(target.get()),
            static_cast<std::int64_t>(target->RuntimeMemoryBytes()));
  EXPECT_GE(Profiler::ObjectBytes(target.get()), 256 * 128 * 8);
  EXPECT_EQ(Profiler::ObjectBytes(nullptr), 0);

  target.reset();
  texture.reset();
  mesh.reset();
  EXPECT_EQ(gfx::Stats::LiveGpuMemory().total(), before.total());
}

TEST_F(ProfilerTest, CaptureReadsBackTheScopesInOrder) {
  const std::string path = (dir / "Profiler_1.raw").string();
  StartCapture(path);
  engine::FrameLoop::RunFrame();  // closes the frame in which the capture began
  Scope("Update", [] {
    Scope("Physics");
    Scope("Animation", [] { Scope("Skinning"); });
  });
  Scope("Render");
  engine::FrameLoop::RunFrame();  // the poll hook ends the frame
  Scope("Next\nframe");
  Profiler::SetCaptureOn(false);  // closes the file with the pending frame

  const profiler::Capture capture = profiler::ReadCapture(path);
  // Frame 0 ends at the first RunFrame without a scope, frame 1 holds the tree between the two
  // calls, and frame 2 holds the one scope still pending when the capture went off.
  ASSERT_EQ(capture.frames.size(), 3u);
  EXPECT_TRUE(capture.frames[0].scopes.empty());
  // Scopes are listed in the order they began, not ended: Skinning ends before Animation but
  // stands after it.
  const auto& scopes = capture.frames[1].scopes;
  struct Want {
    const char* name;
    int depth;
  };
  const Want want[] = {
      {"Update", 0}, {"Physics", 1}, {"Animation", 1}, {"Skinning", 2}, {"Render", 0}};
  ASSERT_EQ(scopes.size(), std::size(want));
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    EXPECT_EQ(scopes[i].name, want[i].name) << i;
    EXPECT_EQ(scopes[i].depth, want[i].depth) << i;
    EXPECT_GE(scopes[i].durationUs, 0) << i;
    if (i) {
      EXPECT_GE(scopes[i].startUs, scopes[i - 1].startUs) << i;
    }
  }
  // Children lie within their parent, the frame holds them all.
  EXPECT_LE(scopes[3].startUs + scopes[3].durationUs, scopes[2].startUs + scopes[2].durationUs);
  EXPECT_LE(scopes[2].startUs + scopes[2].durationUs, scopes[0].startUs + scopes[0].durationUs);
  const auto& frame = capture.frames[1];
  EXPECT_LE(frame.startUs, scopes[0].startUs);
  EXPECT_GE(frame.startUs + frame.durationUs, scopes[4].startUs + scopes[4].durationUs);
  EXPECT_GT(frame.frame, capture.frames[0].frame);
  ASSERT_EQ(capture.frames[2].scopes.size(), 1u);
  EXPECT_EQ(capture.frames[2].scopes[0].name, "Next frame");
}

TEST_F(ProfilerTest, NothingIsRecordedUnlessEnabledAndCapturing) {
  struct Case {
    const char* name;
    bool binaryLog, enabled, named;
  };
  // Each case takes away just one of the three conditions: enabled, capture on, file named.
  const Case cases[] = {
      {"profiler off", true, false, true},
      {"no binary log", false, true, true},
      {"no file name", true, true, false},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / (std::string(c.name) + ".raw")).string();
    Profiler::SetCaptureFile(c.named ? path : "");
    Profiler::SetCaptureOn(c.binaryLog);
    Profiler::SetEnabled(c.enabled);
    Scope("Hidden");
    engine::FrameLoop::RunFrames(2);
    Off();
    // If no file was made the stream fails to open and the text stays empty, so both a missing
    // file and one without the name pass.
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("Hidden"), std::string::npos) << c.name;
  }
}

TEST_F(ProfilerTest, ScopesAllocateNothingWhenOffNorInAUsualCapturedFrame) {
  long before = bench_support::Allocations();
  for (int i = 0; i < 1000; ++i) Scope("off");
  EXPECT_EQ(bench_support::Allocations(), before) << "profiler off";

  StartCapture((dir / "steady.raw").string());
  // Counted anew after StartCapture, because opening the capture may allocate.
  before = bench_support::Allocations();
  // No frame is run here, so all 400 scopes gather in one pending frame. The lambdas capture
  // nothing, which lets std::function hold them without the heap.
  for (int i = 0; i < 200; ++i) Scope("outer", [] { Scope("inner"); });
  EXPECT_EQ(bench_support::Allocations(), before) << "capturing, within the reserved room";
}

TEST_F(ProfilerTest, DeepAndUnbalancedScopesStayPaired) {
  const std::string path = (dir / "deep.raw").string();
  StartCapture(path);
  Profiler::EndScope();  // nothing open: ignored
  // Depths 0 to 63 are kept and 36 begins are dropped. Their 36 ends must still be counted off, or
  // they would close kept scopes too early.
  for (int i = 0; i < 100; ++i) Profiler::BeginScope("deep");
  for (int i = 0; i < 100; ++i) Profiler::EndScope();
  Scope("after");
  Profiler::BeginScope("left open");
  engine::FrameLoop::RunFrame();
  Profiler::SetCaptureOn(false);

  const auto capture = profiler::ReadCapture(path);
  ASSERT_FALSE(capture.frames.empty());
  // No frame ran between StartCapture and the scopes, so they are all in the first frame.
  const auto& scopes = capture.frames[0].scopes;
  ASSERT_EQ(scopes.size(), 66u) << "64 levels kept, the deeper ones dropped";
  EXPECT_EQ(scopes[63].depth, 63);
  EXPECT_EQ(scopes[64].name, "after");
  EXPECT_EQ(scopes[64].depth, 0) << "the dropped levels did not unbalance the stack";
  EXPECT_EQ(scopes[65].name, "left open");
  EXPECT_GE(scopes[65].durationUs, 0) << "cut at the frame's end";
}

TEST_F(ProfilerTest, CapturingAgainToTheSameFileAppends) {
  const std::string path = (dir / "again.raw").string();
  StartCapture(path);
  Scope("first");
  // Turning the capture off writes the frame holding "first", so two frames result although the
  // frame loop never runs.
  Profiler::SetCaptureOn(false);
  Profiler::SetCaptureOn(true);
  Scope("second");
  Profiler::SetCaptureOn(false);
  const auto capture = profiler::ReadCapture(path);
  ASSERT_EQ(capture.frames.size(), 2u);
  EXPECT_EQ(capture.frames[0].scopes.at(0).name, "first");
  EXPECT_EQ(capture.frames[1].scopes.at(0).name, "second");
}

TEST_F(ProfilerTest, AFileThatIsNoCaptureIsLeftAloneAndTheSwitchStaysOff) {
  const std::string path = (dir / "notes.txt").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // capture tries the file.
  std::ofstream(path) << "my notes\n";
  StartCapture(path);
  EXPECT_FALSE(Profiler::captureOn());
  EXPECT_TRUE(Logged(path));
  Scope("lost?");
  Off();
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "my notes\n");

  // Cleared so that the message about the first file cannot satisfy the check for the second.
  logs.clear();
  StartCapture((dir / "missing" / "folder.raw").string());
  EXPECT_FALSE(Profiler::captureOn());
  EXPECT_TRUE(Logged("missing/folder.raw"));
}

TEST_F(ProfilerTest, ReaderSaysWhereACaptureIsBroken) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"foreign", "hello\n", ":1: not a capture"},
      {"missing scopes", "wrenhold-profile 1\nframe 1 0 10 2\nscope 0 1 2 a\n", ":3: 1 scope"},
      {"stray scope", "wrenhold-profile 1\nscope 0 1 2 a\n", ":2: a scope line outside"},
      {"bad frame", "wrenhold-profile 1\nframe x\n", ":2: a frame line needs"},
      {"unknown", "wrenhold-profile 1\nframe 1 0 1 0\nmark 3\n", ":3: unknown record 'mark'"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / (std::string(c.name) + ".raw")).string();
    std::ofstream(path) << c.text;
    try {
      profiler::ReadCapture(path);
      // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const profiler::CaptureError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path + c.error), std::string::npos) << c.name << ": " << what;
    }
  }
  EXPECT_THROW(profiler::ReadCapture((dir / "absent.raw").string()), profiler::CaptureError);
}

// The writer puts a space for a line break in a name; a name read from a file holds none either,
// so what is read is what the writer writes again.
TEST_F(ProfilerTest, ANameReadHoldsNoLineBreak) {
  const std::string path = (dir / "cr.raw").string();
  // Binary mode keeps the carriage returns as written on systems that translate line ends.
  std::ofstream(path, std::ios::binary)
      << "wrenhold-profile 1\nframe 1 0 10 2\nscope 0 1 2 TQ\rRender\nscope 1 1 1 end\r\n";
  const auto capture = profiler::ReadCapture(path);
  ASSERT_EQ(capture.frames.size(), 1u);
  ASSERT_EQ(capture.frames[0].scopes.size(), 2u);
  EXPECT_EQ(capture.frames[0].scopes[0].name, "TQ Render");
  // Only the line feed ends a record; the carriage return before it belongs to the name and
  // becomes a space.
  EXPECT_EQ(capture.frames[0].scopes[1].name, "end ");
}

}  // namespace
