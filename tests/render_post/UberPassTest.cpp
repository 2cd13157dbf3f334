#include "PostTestSupport.h"
#include "render/BlurUtils.h"
#include "render/TQPipelineEffectProfile.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;

class Composite : public PostTest {};

TEST_F(Composite, EveryEffectOnDrawsWithoutAnError) {
  posttest::LogCapture log;
  auto* p = Profile("everything");
  p->ssaoType = render::SSAOType::HBAO;
  p->radialBlurOn = true;
  asset().effectSetting = p;
  asset().aaSetting = render::AASetting::FXAA3_HIGH;
  render::BlurUtils::CountDown = 2;
  AddCamera("cam", 0);
  AddQuad("q", {1, 0.5f, 0.2f, 1}, {0, 0, 5});
  Render();
  Render();
  EXPECT_EQ(log.Count("rror"), 0) << log.Dump();
}

}  // namespace
