/*
 * Tests SnapShot below its button: what the picture contains, what is restored when writing fails,
 * and how the file is named. ScreenSnap renders the given camera at the set size and writes a PNG
 * under the name that GetScreenShotName builds from the active "(Clone)" objects, or from size and
 * local time when there are none. Engine world, application folders and graphics device are shared
 * by the whole process, so the fixture resets the world and puts the folders back after each test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "HelpersTestSupport.h"
#include "debug/profilers/SnapShot.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Shader.h"

// Lets the tests call ScreenSnap and GetScreenShotName directly. It has to stay outside the
// unnamed namespace, where it would be a different type from the SnapShotAccess other files can
// name.
struct SnapShotAccess {
  static void ScreenSnap(SnapShot& s) { s.ScreenSnap(); }
  static std::string Name(SnapShot& s, int w, int h) { return s.GetScreenShotName(w, h); }
};

namespace {

namespace fs = std::filesystem;

class SnapShotTest : public helperstest::FolderTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gfx::Device::Start({64, 64}, &error)) << error;
    engine::FrameLoop::ResetWorld();
    gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
    FolderTest::SetUp();
    saved_[0] = engine::Application::persistentDataPath();
    saved_[1] = engine::Application::temporaryCachePath();
    saved_[2] = engine::Application::readOnlyDataPath();
    // Pictures go below the persistent folder unless a test sets another one, so it is pointed
    // into the temporary folder. SetFolders takes all three paths at once, so the other two are
    // handed back unchanged.
    engine::Application::SetFolders((dir_.path() / "persistent").string(), saved_[1], saved_[2]);
  }
  void TearDown() override {
    // The renderers hold plain pointers to cube_ and red_, so the scene is cleared while the
    // fixture still owns both.
    engine::FrameLoop::ResetWorld();
    engine::Application::SetFolders(saved_[0], saved_[1], saved_[2]);
    FolderTest::TearDown();
  }

  // An orthographic camera seeing y in [-1, 1], clearing to `background`.
  gfx::Camera* MakeCamera(const gfx::Color& background) {
    auto* cam = engine::SceneObject::Create("Camera")->AddComponent<gfx::Camera>();
    cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1);
    return cam;
  }
  SnapShot* MakeSnapShot(gfx::Camera* cam, int w, int h) {
    auto* s = engine::SceneObject::Create("Snap")->AddComponent<SnapShot>();
    s->camera = cam;
    s->resWidth = w;
    s->resHeight = h;
    return s;
  }
  std::string persistent() const { return (dir_.path() / "persistent").string(); }

  std::unique_ptr<gfx::Mesh> cube_ = gfx::primitives::Cube(1.0f);
  std::unique_ptr<gfx::Material> red_;

 private:
  std::string saved_[3];
};

// The tolerance absorbs rounding: a channel of 0.5 is 127.5 of 255 and may be stored as 127 or
// 128.
bool Near(const std::uint8_t* p, int r, int g, int b, int a, int tolerance = 2) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
         std::abs(p[2] - b) <= tolerance && std::abs(p[3] - a) <= tolerance;
}

// The picture is the camera's view at the set size, upright: a red block over the top half of
// the view, the clear colour below.
TEST_F(SnapShotTest, WritesTheCamerasViewAsAPng) {
  gfx::Camera* cam = MakeCamera({0.0f, 0.5f, 1.0f, 1.0f});
  red_ = std::make_unique<gfx::Material>(gfx::Shader::Find("Unlit/Color"));
  red_->SetColor("_Color", {1, 0, 0, 1});
  auto* block = engine::SceneObject::Create("Block");
  // A cube of size 1 scaled by 10 and 2 around y = 1 covers x from -5 to 5 and y from 0 to 2. The
  // camera sees y from -1 to 1 and, at 48x30, x from -1.6 to 1.6, so the block fills exactly the
  // upper half.
  block->transform().SetLocalPosition({0, 1, 5});
  block->transform().SetLocalScale({10, 2, 1});
  auto* renderer = block->AddComponent<gfx::MeshRenderer>();
  renderer->SetMesh(cube_.get());
  renderer->SetMaterial(red_.get());

  const int w = 48, h = 30;
  SnapShot* snap = MakeSnapShot(cam, w, h);
  engine::FrameLoop::RunFrame();
  SnapShotAccess::ScreenSnap(*snap);

  const std::string file = SnapShotAccess::Name(*snap, w, h);
  ASSERT_EQ(fs::path(file).parent_path(), fs::path(persistent()) / "screenshot")
      << "made when missing";
  gfx::Image png;
  std::string error;
  ASSERT_TRUE(gfx::LoadPng(file, &png, &error)) << error;
  ASSERT_EQ(png.width, w);
  ASSERT_EQ(png.height, h);
  for (int y = 0; y < h; ++y) {
    // With h = 30 the edge lies between rows 14 and 15, and rounding could colour either of them.
    if (y == h / 2 - 1 || y == h / 2) continue;  // the block's edge
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = png.At(x, y);
      // Row 0 is the top of the image, so a picture written upside down would fail at the first
      // pixel.
      bool ok = y < h / 2 ? Near(p, 255, 0, 0, 255) : Near(p, 0, 128, 255, 255);
      // ASSERT stops at the first wrong pixel; otherwise a bad picture could report over a
      // thousand of them.
      ASSERT_TRUE(ok) << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << ","
                      << int(p[2]) << "," << int(p[3]);
    }
  }
  EXPECT_EQ(cam->targetTexture(), nullptr) << "the camera draws to the screen again";
  EXPECT_EQ(gfx::RenderTexture::active(), nullptr) << "the screen is the active target again";
  EXPECT_TRUE(errors.empty());
}

TEST_F(SnapShotTest, AFailedWriteRestoresTheCameraAndPassesTheErrorOn) {
  gfx::Camera* cam = MakeCamera({0, 0, 0, 1});
  SnapShot* snap = MakeSnapShot(cam, 16, 16);
  Write(dir_.path() / "blocked", "a file where the folder would go");
  // "blocked" is a regular file, so no folder can be made below it and the write has to fail after
  // the camera was set up.
  snap->folder = (dir_.path() / "blocked" / "shots").string();
  try {
    SnapShotAccess::ScreenSnap(*snap);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    // Caught by hand instead of with EXPECT_THROW because the text must name the path. The checks
    // after the block then see the state the exception left behind.
    EXPECT_NE(std::string(e.what()).find("blocked"), std::string::npos) << e.what();
  }
  EXPECT_EQ(cam->targetTexture(), nullptr);
  EXPECT_EQ(gfx::RenderTexture::active(), nullptr);
  // The camera still draws to the screen afterwards.
  gfx::RenderCameras({&cam, 1});
  EXPECT_TRUE(Near(gfx::Device::ReadScreen().At(3, 3), 0, 0, 0, 255));
}

TEST_F(SnapShotTest, NamesFromTemplateInstancesInEngineOrder) {
  SnapShot* snap = MakeSnapShot(MakeCamera({0, 0, 0, 1}), 8, 8);
  // A and B are only templates and do not appear in the name; their copies do, with "(Clone)"
  // appended. The copy under `holder` counts like the one at the top level, and the second copy of
  // A is switched off before the name is built.
  auto* a = engine::SceneObject::Create("A");
  auto* b = engine::SceneObject::Create("B");
  engine::Instantiate(a);
  auto* holder = engine::SceneObject::Create("holder");
  engine::Instantiate(b, holder);
  engine::Instantiate(a)->SetActive(false);  // inactive: not named
  EXPECT_EQ(SnapShotAccess::Name(*snap, 8, 8), snap->folder + "/A(Clone)_B(Clone).png");

  // A second picture of the same instances replaces the first.
  SnapShotAccess::ScreenSnap(*snap);
  const std::string file = snap->folder + "/A(Clone)_B(Clone).png";
  // "stale" is not a PNG, so loading the file afterwards proves that it was replaced, and the
  // count of 1 that no second name was used.
  Write(file, "stale");
  SnapShotAccess::ScreenSnap(*snap);
  gfx::Image png;
  EXPECT_TRUE(gfx::LoadPng(file, &png));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(snap->folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SnapShotTest, NamesFromHostileObjectNamesStayInTheFolder) {
  SnapShot* snap = MakeSnapShot(MakeCamera({0, 0, 0, 1}), 8, 8);
  struct Row {
    std::string objectName;
    std::string fileName;  // empty: only checked for safety
  };
  // In the first row the second dot of each ".." and each '/' become '_', which turns "../../"
  // into ".__.__". The tab and the backslash are replaced the same way. The last two rows are
  // about length: 字 takes three bytes, so a cut counted in bytes could land inside one.
  const Row rows[] = {
      {"../../etc/x(Clone)", ".__.__etc_x(Clone).png"}, {"a/b(Clone)", "a_b(Clone).png"},
      {"tab\there\\(Clone)", "tab_here_(Clone).png"},   {std::string(500, 'n') + "(Clone)", ""},
      {std::string(200, 'x') + "字字字(Clone)", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.objectName.substr(0, 40));
    auto* instance = engine::SceneObject::Create(row.objectName);
    std::string name = SnapShotAccess::Name(*snap, 8, 8);
    // The instance has to be gone before the next row, or both objects would be joined into one
    // name.
    engine::Object::Destroy(instance);
    engine::FrameLoop::RunFrame();
    ASSERT_TRUE(name.starts_with(snap->folder + "/")) << name;
    std::string file = name.substr(snap->folder.size() + 1);
    if (!row.fileName.empty()) {
      EXPECT_EQ(file, row.fileName);
    }
    EXPECT_EQ(file.find('/'), std::string::npos) << file;
    EXPECT_EQ(file.find(".."), std::string::npos) << file;
    EXPECT_LE(file.size(), SnapShot::kMaxFileNameBytes) << file;
    EXPECT_TRUE(file.ends_with(".png")) << file;
    // Cut on a character boundary: the text before ".png" is whole UTF-8.
    std::string stem = file.substr(0, file.size() - 4);
    int expectFollowing = 0;
    // Walks the UTF-8 bytes: a lead byte sets how many continuation bytes (10xxxxxx) must follow.
    // 字 is E5 AD 97, so E5 sets 2 and the next two bytes count it down to 0. Anything above 0 at
    // the end means that the last character was cut.
    for (unsigned char c : stem) {
      if (expectFollowing > 0) {
        EXPECT_EQ(c & 0xC0, 0x80);
        --expectFollowing;
      } else {
        expectFollowing = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      }
    }
    EXPECT_EQ(expectFollowing, 0) << "a character cut in half";
  }
  // A picture with a hostile name lands inside the folder.
  engine::SceneObject::Create("../../escape(Clone)");
  SnapShotAccess::ScreenSnap(*snap);
  EXPECT_TRUE(fs::exists(fs::path(snap->folder) / ".__.__escape(Clone).png"));
  // The default folder is persistent/screenshot, so two steps up lead to dir_, where the unchanged
  // name would have put the file.
  EXPECT_FALSE(fs::exists(dir_.path() / "escape(Clone).png"));
}

TEST_F(SnapShotTest, WithoutInstancesTheNameCarriesSizeAndLocalTime) {
  SnapShot* snap = MakeSnapShot(MakeCamera({0, 0, 0, 1}), 8, 8);
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 2 is March. With tm_isdst at -1 mktime
  // works out daylight saving itself, and turning the result back into local time gives 14:05:09
  // whatever the time zone of the machine.
  t.tm_year = 2025 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  const std::time_t at = std::mktime(&t);
  snap->clock = [at] { return at; };
  EXPECT_EQ(SnapShotAccess::Name(*snap, 1280, 720),
            persistent() + "/screenshot/default_1280x720_2025-03-03_14-05-09.png");
}

}  // namespace
