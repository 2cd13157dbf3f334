/*
 * Checks the object page's snapshots without drawing them: live objects are grouped by concrete
 * type and then by name and description, and each new snapshot is also compared with the one
 * before. The fixture replaces the panel's two clocks, so sample times and file names are
 * predictable. The later cases cover the comparison of row lists, the Markdown text, and saving it
 * to a file, including a write that fails.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ProfilerProbes.h"
#include "debug/profilers/DebugObjectProfilerPanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "support/LogCapture.h"

namespace profilertest {
namespace {

using RJFramework::DebugObjectProfilerPanel;
using TypeSample = DebugObjectProfilerPanel::TypeSample;

// Returns a pointer into the sample's own vector, or null if the type has no entry; it is valid as
// long as that sample lives.
const TypeSample* Entry(const DebugObjectProfilerPanel::TimeSample& sample,
                        const std::type_info& type) {
  for (const TypeSample& t : sample.typeSamples)
    if (t.type == std::type_index(type)) return &t;
  return nullptr;
}

// The rows of an entry, in their order: "name|desc|count|size;".
std::string Rows(const TypeSample& t) {
  std::ostringstream out;
  for (const auto& s : t.samples)
    out << s.name << "|" << s.desc << "|" << s.count << "|" << s.size << ";";
  return out.str();
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line ends as they are on disk, so the content can be compared exactly with
  // the Markdown text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ObjectProfiler : public ProfilerTest {
 protected:
  void SetUp() override {
    ProfilerTest::SetUp();
    // Reads the seconds member at each call, so a case sets the time of its next sample by
    // assigning to it.
    panel.startupClock = [this] { return seconds; };
    panel.wallClock = [] {
      return std::chrono::system_clock::from_time_t(1704164645);  // 2024-01-02 03:04:05 UTC
    };
  }
  DebugObjectProfilerPanel panel;
  double seconds = 0;
};

TEST_F(ObjectProfiler, ASnapshotGroupsShownKindsByConcreteTypeThenNameAndDescription) {
  // a1 and a2 agree in name and description and merge into one row; wide has the same name but is
  // 8x4, so it gets its own.
  ProbeTexture a1("a", 100), a2("a", 100), b("b", 300), wide("a", 100, 8, 4);
  ProbeMesh mesh("m", 50);
  ProbeOther other("x", 999);
  seconds = 12.5;
  panel.TakeSample();

  ASSERT_EQ(panel.timeSamples().size(), 1u);
  const auto& sample = *panel.timeSamples()[0];
  EXPECT_EQ(sample.time, 12) << "halves go to the even second";
  const TypeSample* textures = Entry(sample, typeid(ProbeTexture));
  const TypeSample* meshes = Entry(sample, typeid(ProbeMesh));
  ASSERT_TRUE(textures && meshes);
  EXPECT_FALSE(Entry(sample, typeid(ProbeOther))) << "not one of the nine kinds";
  EXPECT_EQ(textures->count, 4);
  // 100 + 100 + 300 + 100 bytes.
  EXPECT_EQ(textures->size, 600);
  EXPECT_EQ(Rows(*textures), "b|RGBA32 4x4|1|300;a|RGBA32 4x4|2|200;a|RGBA32 8x4|1|100;")
      << "one row per name and description, largest first";
  // Both pointers point into the same vector, so their differences from its start are positions in
  // the list.
  EXPECT_LT(textures - sample.typeSamples.data(), meshes - sample.typeSamples.data())
      << "types sorted by size";
  // A lower bound, because other live objects of the shown kinds may be counted too.
  EXPECT_GE(sample.count, 5);
  EXPECT_EQ(panel.compareTimeSamples()[0], panel.timeSamples()[0])
      << "the first snapshot is its own difference";
  EXPECT_EQ(panel.shownTimeSample(), panel.timeSamples()[0].get());
}

TEST_F(ObjectProfiler, KindsAndDescriptions) {
  gfx::RenderTexture target(
      gfx::RenderTextureDescriptor(16, 8, gfx::RenderTextureFormat::ARGBHalf));
  gfx::Texture2D rgb(2, 2, gfx::TextureFormat::RGB24, "rgb");
  std::string error;
  auto shader =
      gfx::Shader::FromSource("Shader \"Test/Desc\"\nPass\n  Program unlit.glsl\n", &error);
  ASSERT_TRUE(shader) << error;
  gfx::Material material(shader.get(), "mat");
  // As a float, 1.005 lies slightly below that value, so it rounds down to 1.00 and not up to
  // 1.01.
  ProbeClip clip("walk", 1, 1.005f);
  ProbeClip halfClip("blink", 1, 0.125f);  // an exact half rounds away from zero
  ProbeSound sound("hit", 1);
  ProbeMesh mesh("m", 1);
  ProbeOther other("x", 1);
  engine::SceneObject* scene = engine::SceneObject::Create("root");

  struct Case {
    const engine::Object* object;
    bool shown;
    std::string desc;
  };
  const Case cases[] = {
      {nullptr, false, ""},      {&target, true, "ARGBHalf 16x8"},
      {&rgb, true, "RGB24 2x2"}, {&material, true, "Test/Desc"},
      {shader.get(), true, ""},  {&clip, true, "1.00s"},
      {&sound, true, "2.00s"},   {&halfClip, true, "0.13s"},
      {&mesh, true, "0vs"},      {scene, true, ""},
      {&other, false, ""},
  };
  for (const Case& c : cases) {
    // The null case has no object to ask for a name, so its failure message uses a fixed word.
    const std::string what =
        c.object ? c.object->name() + " " + std::string(c.object->TypeName()) : std::string("none");
    EXPECT_EQ(DebugObjectProfilerPanel::IsObjectShow(c.object), c.shown) << what;
    EXPECT_EQ(DebugObjectProfilerPanel::GetObjectDesc(c.object), c.desc) << what;
  }
  material.SetShader(nullptr);
  EXPECT_EQ(DebugObjectProfilerPanel::GetObjectDesc(&material), "") << "a material of no shader";
}

TEST_F(ObjectProfiler, DifferencesDropUnchangedCountsNegateVanishedTypesAndKeepNewOnes) {
  auto a1 = std::make_unique<ProbeTexture>("a", 100), a2 = std::make_unique<ProbeTexture>("a", 100);
  auto b = std::make_unique<ProbeTexture>("b", 300);
  auto mesh = std::make_unique<ProbeMesh>("m", 50);
  auto sound = std::make_unique<ProbeSound>("s", 10);
  seconds = 12.5;
  panel.TakeSample();

  mesh.reset();       // the type vanishes
  // The row of b has count 1 in both snapshots, so it is left out, but its 100 extra bytes still
  // count in the type's size.
  b->bytes = 400;     // same count, other size: drops out
  sound->bytes = 20;  // the type's only row drops out, so the type does
  ProbeTexture c("c", 2048, 8, 8);
  ProbeClip walk("walk", 30);  // a type first seen now
  seconds = 13.5;
  panel.TakeSample();

  ASSERT_EQ(panel.compareTimeSamples().size(), 2u);
  const auto& diff = *panel.compareTimeSamples()[1];
  // 13.5 goes up to 14 while 12.5 went down to 12, since halves go to the even number.
  EXPECT_EQ(diff.time, 14);
  // One texture and one clip were added and one mesh is gone: 1 + 1 - 1.
  EXPECT_EQ(diff.count, 1);
  // The difference of the full totals: 2148 for textures (2048 for c, 100 for b), -50 for the
  // mesh, 30 for the clip, and 10 for the sound, although the sound has no entry of its own.
  EXPECT_EQ(diff.size, 2138);
  // Types of the older snapshot come first in their order, and the newly seen clip follows last.
  // The texture heading says 2.10 KB while its single row says 2.00 KB, because the heading
  // includes the growth of b.
  EXPECT_EQ(DebugObjectProfilerPanel::MarkdownText(diff),
            "### Total:1 Objects (2.09 KB) at 14s"
            "\n----\n * 1 profilertest::ProbeTexture (2.10 KB)\n\n"
            "| Name | Desc | Count | Size |\n| - | - | - | - |"
            "\n| c | RGBA32 8x8 | 1 | 2.00 KB |"
            "\n----\n * -1 profilertest::ProbeMesh (-50 Bytes)\n\n"
            "| Name | Desc | Count | Size |\n| - | - | - | - |"
            "\n| m | 0vs | -1 | -50 Bytes |"
            "\n----\n * 1 profilertest::ProbeClip (30 Bytes)\n\n"
            "| Name | Desc | Count | Size |\n| - | - | - | - |"
            "\n| walk | 1.50s | 1 | 30 Bytes |");

  // The mesh has been destroyed by now, so this also shows that a snapshot's rows do not depend on
  // living objects.
  const TypeSample* before = Entry(*panel.timeSamples()[0], typeid(ProbeMesh));
  ASSERT_TRUE(before);
  EXPECT_EQ(Rows(*before), "m|0vs|1|50;")
      << "the older snapshot keeps the values it was taken with";
  EXPECT_EQ(panel.shownTimeSample(), panel.compareTimeSamples()[1].get());
}

TEST_F(ObjectProfiler, RowsOfAnOlderListMissingFromTheNewerAreNegated) {
  using Sample = DebugObjectProfilerPanel::Sample;
  const std::vector<Sample> older{{"gone", "", 2, 64}, {"same", "d", 1, 8}, {"grew", "", 1, 4}};
  // "same" grows from 8 to 800 bytes with an unchanged count and disappears; "grew" goes from 1 to
  // 3 objects and from 4 to 12 bytes, giving 2 and 8; "new" is taken over as it is.
  const std::vector<Sample> newer{{"same", "d", 1, 800}, {"grew", "", 3, 12}, {"new", "", 1, -1}};
  auto diff = DebugObjectProfilerPanel::CompareSamples(older, newer);
  // Serves only to carry the rows to the helper that prints them; its type plays no part.
  TypeSample t(typeid(int));
  t.samples = diff;
  EXPECT_EQ(Rows(t), "gone||-2|-64;grew||2|8;new||1|-1;");
}

TEST_F(ObjectProfiler, SavingTheFirstSnapshotWithCompareOnNamesTheFileCompare) {
  ProbeClip walk("walk", 30);
  panel.TakeSample();
  std::vector<std::string> logs;
  std::string path, plain;
  {
    testing_support::LogCapture capture;
    // The first snapshot is its own difference, so the two saves hold the same text. The wall
    // clock is fixed, and the suffix alone keeps the second save from using the first one's file
    // name.
    path = panel.SaveTimeSample(*panel.shownTimeSample(), true);
    plain = panel.SaveTimeSample(*panel.timeSamples()[0], false);
    logs = capture.texts();
  }

  EXPECT_EQ(path, debugFolder() + "ObjectProfiler_20240102_030405_Compare.md");
  EXPECT_EQ(plain, debugFolder() + "ObjectProfiler_20240102_030405.md");
  const std::string text = ReadFile(path);
  EXPECT_EQ(text, DebugObjectProfilerPanel::MarkdownText(*panel.timeSamples()[0]));
  EXPECT_NE(text.find("\n| walk | 1.50s | 1 | 30 Bytes |"), std::string::npos) << text;
  EXPECT_NE(text.back(), '\n') << "no line feed after the last row";
  EXPECT_EQ(ReadFile(plain), text);
  bool opened = false;
  for (const auto& line : logs) opened |= line.find(path) != std::string::npos;
  EXPECT_TRUE(opened) << "the saved file is handed to the platform to open";
}

TEST_F(ObjectProfiler, AFailedWriteThrowsWithThePathAndOpensNothing) {
  panel.TakeSample();
  const std::string path = debugFolder() + "ObjectProfiler_20240102_030405_Compare.md";
  // A file where the save's folder should be.
  std::filesystem::remove_all(debugFolder());
  // The folder text ends in a separator, so parent_path gives the folder itself. The temporary
  // stream closes at the end of the statement, leaving a plain file where a directory is needed.
  std::ofstream(std::filesystem::path(debugFolder()).parent_path()) << "not a folder";
  testing_support::LogCapture capture;
  try {
    panel.SaveTimeSample(*panel.shownTimeSample(), true);
    // Reached if the save did not throw; it records a failure, since the catch block below would
    // then not run.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  for (const auto& line : capture.texts())
    EXPECT_EQ(line.find("OpenPath"), std::string::npos) << line;
}

}  // namespace
}  // namespace profilertest
