#include "StartupTestSupport.h"
#include "core/Singleton.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "resources/ColorTypeTableManager.h"

namespace startuptest {
namespace {

constexpr int kWidth = 1334;
constexpr int kHeight = 750;

// The demo's version 1 installed with its font, one entry, and a resource server without a
// version file: the update check fails with the red tip, drawn on a real screen.
class TipColour : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // Rows an earlier start-up loaded must not stand in for this one's.
    core::Singleton<resources::ColorTypeTableManager>::SetInstance(nullptr);
    std::string error;
    ASSERT_TRUE(gfx::Device::Start({kWidth, kHeight}, &error)) << error;
    gfx::Device::SetScreenSize(kWidth, kHeight);
    Install(DemoSources(1, true));
    SetEntryList(R"({"code": "1", "data": "7#晨风服"})");
    webServer->SetFault(std::string(kResourcePath) + "Version.json", serve::Fault{.status = 404});
  }
  static gfx::Image Draw() {
    engine::SceneObject* ui = engine::SceneObject::Find("UI Root/Camera");
    auto* camera = ui ? ui->GetComponent<gfx::Camera>() : nullptr;
    EXPECT_TRUE(camera);
    if (!camera) return {};
    gfx::RenderCameras({&camera, 1});
    return gfx::Device::ReadScreen();
  }
};

// Pixels of the band around the bottom tip's line, 145 units below the centre, by colour.
struct Band {
  int red = 0, white = 0;
};
Band Look(const gfx::Image& img) {
  Band band;
  for (int y = kHeight / 2 + 145 - 14; y <= kHeight / 2 + 145 + 14; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.At(x, y);
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++band.red;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++band.white;
    }
  return band;
}

TEST_F(TipColour, TheCheckErrorTipIsDrawnInTheTablesRed) {
  Boot();
  ASSERT_TRUE(RunUntil([] { return !DownTips().empty(); })) << Describe(logs);
  ASSERT_EQ(DownTips().size(), 1u);
  EXPECT_TRUE(DownTips()[0].starts_with("[ff0000]资源更新检测失败   ")) << DownTips()[0];
  RunFrames(2);  // laid out and batched
  const Band band = Look(Draw());
  EXPECT_GT(band.red, 200) << "the glyphs are red";
  EXPECT_EQ(band.white, 0) << "no glyph keeps the label's white";
}

}  // namespace
}  // namespace startuptest
