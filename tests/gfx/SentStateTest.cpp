// The graphics layer sends GL only what changed (uniform values per program, bindings,
// constant attributes). These pictures show that what did change is sent: a value changed
// between frames, objects of one program with their own values, a new context, a program made
// anew, and textures bound behind the layer's back by other code.
#include <functional>

#include "GfxTestSupport.h"
#include "platform/gfx/Texture.h"

namespace gfxtest {
namespace {

using namespace gfx;

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

class SentStateTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    camera = MakeCamera();
  }
  // One frame of the built-in renderer; the screen's pixel where `world` lands.
  glm::ivec4 Frame(glm::vec3 world) { return Frame({world})[0]; }
  std::vector<glm::ivec4> Frame(std::initializer_list<glm::vec3> places) {
    RenderCameras({&camera, 1});
    const Image screen = Device::ReadScreen();
    std::vector<glm::ivec4> out;
    for (glm::vec3 p : places) {
      const glm::ivec2 at = ScreenPixel(*camera, p);
      out.push_back(At(screen, at.x, at.y));
    }
    return out;
  }
  Material* TextureMaterial(Texture* texture) {
    Material* m = ColorMaterial({1, 1, 1, 1});
    m->SetShader(Shader::Find("Unlit/Texture"));
    m->EnableKeyword("_TEXTURE_ON");
    m->SetTexture("_MainTex", texture);
    return m;
  }
  std::unique_ptr<Texture2D> Solid(const Color& c, const char* name) {
    auto t = std::make_unique<Texture2D>(2, 2, TextureFormat::RGBA32, name);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) t->SetPixel(x, y, c);
    t->Apply();
    return t;
  }

  Camera* camera = nullptr;
  const glm::vec3 center{0, 0, 5};
};

TEST_F(SentStateTest, AValueChangedBetweenFramesIsDrawn) {
  Material* m = ColorMaterial(kRed);
  MakeQuad("quad", center, 2.0f, m);
  // The same value twice, then others: a skipped value must not stay skipped.
  const Color steps[] = {kRed, kRed, kGreen, kBlue, kRed};
  for (const Color& c : steps) {
    m->SetColor("_Color", c);
    EXPECT_EQ(Frame(center), Bytes(c)) << "colour " << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(SentStateTest, AGlobalValueChangedBetweenFramesIsDrawn) {
  // No colour of its own: the global value shows through.
  materials.push_back(std::make_unique<Material>(Shader::Find("Unlit/Color")));
  MakeQuad("quad", center, 2.0f, materials.back().get());
  const Color steps[] = {kGreen, kGreen, kBlue, kRed};
  for (const Color& c : steps) {
    Shader::SetGlobalColor(PropertyToID("_Color"), c);
    EXPECT_EQ(Frame(center), Bytes(c)) << "global " << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(SentStateTest, ObjectsOfOneProgramDrawWithTheirOwnValuesAndPlaces) {
  Material* red = ColorMaterial(kRed);
  Material* green = ColorMaterial(kGreen);
  const glm::vec3 left{-1.5f, 0, 5}, middle{0, 0, 5}, right{1.5f, 0, 5}, up{1.5f, 1.2f, 5};
  MakeQuad("left", left, 0.8f, red);
  MakeQuad("middle", middle, 0.8f, green);
  MeshRenderer* moving = MakeQuad("right", right, 0.8f, red);
  for (int frame = 0; frame < 2; ++frame) {
    const auto px = Frame({left, middle, right});
    EXPECT_EQ(px[0], Bytes(kRed)) << "frame " << frame;
    EXPECT_EQ(px[1], Bytes(kGreen)) << "frame " << frame;
    EXPECT_EQ(px[2], Bytes(kRed)) << "frame " << frame;
  }
  moving->transform().SetLocalPosition(up);
  const auto px = Frame({right, up});
  EXPECT_EQ(px[0], Bytes({0, 0, 0, 1})) << "the moved quad is gone from where it was";
  EXPECT_EQ(px[1], Bytes(kRed)) << "and drawn where it went";
}

// A new context holds nothing that the old one was sent: values, and the constant vertex
// colour of a mesh without colours.
TEST_F(SentStateTest, ANewContextIsSentEverythingAgain) {
  const glm::vec3 left{-1.0f, 0, 5}, right{1.0f, 0, 5};
  MakeQuad("flat", left, 1.5f, ColorMaterial(kRed));
  Material* tinted = ColorMaterial(kBlue);
  tinted->EnableKeyword("_VERTEXCOLOR_ON");  // the quad has no colours: white stands in
  MakeQuad("tinted", right, 1.5f, tinted);
  for (int context = 0; context < 2; ++context) {
    const auto px = Frame({left, right});
    EXPECT_EQ(px[0], Bytes(kRed)) << "context " << context;
    EXPECT_EQ(px[1], Bytes(kBlue)) << "context " << context;
    Device::Shutdown();
    std::string error;
    ASSERT_TRUE(Device::Start({kSize, kSize}, &error)) << error;
  }
}

TEST_F(SentStateTest, AProgramMadeAgainIsSentItsValues) {
  const char* source =
      "Shader \"Test/Flat\"\nProperty _Color color 1 1 1 1\nPass \"Unlit\"\n"
      "  Program unlit.glsl\n";
  MeshRenderer* quad = MakeQuad("quad", center, 2.0f, ColorMaterial(kRed));
  for (int made = 0; made < 2; ++made) {
    std::string error;
    std::unique_ptr<Shader> shader = Shader::FromSource(source, &error);
    ASSERT_TRUE(shader) << error;
    Material m(shader.get());
    m.SetColor("_Color", kGreen);
    quad->SetMaterial(&m);
    EXPECT_EQ(Frame(center), Bytes(kGreen)) << "shader made " << made + 1 << " times";
    quad->SetMaterial(nullptr);
  }
}

// Texture uploads and sampler changes bind on the active unit; the next draw must bind its own
// texture again.
TEST_F(SentStateTest, ATextureBoundByOtherCodeIsBoundBackForTheDraw) {
  auto red = Solid(kRed, "red");
  MakeQuad("quad", center, 2.0f, TextureMaterial(red.get()));
  ASSERT_EQ(Frame(center), Bytes(kRed));
  auto other = Solid(kGreen, "other");
  RenderTexture target(RenderTextureDescriptor(4, 4, RenderTextureFormat::ARGB32), "other rt");
  struct Case {
    const char* what;
    std::function<void()> touch;
  } cases[] = {
      {"an upload", [&] { other->SetPixel(0, 0, kBlue), other->Apply(); }},
      {"a region update",
       [&] {
         const std::uint8_t texel[4] = {0, 0, 255, 255};
         other->UpdateRegion(0, 0, 1, 1, texel);
       }},
      {"a filter change", [&] { other->SetFilterMode(FilterMode::Point); }},
      {"a render texture made", [&] { target.Create(); }},
  };
  for (const Case& c : cases) {
    c.touch();
    EXPECT_EQ(Frame(center), Bytes(kRed)) << "after " << c.what;
  }
}

// Making the screen again binds its texture on the active unit and clears it to black, both
// behind the layer's back.
TEST_F(SentStateTest, AScreenMadeAgainLeavesTheDrawsTheirTextureAndTheirClearColour) {
  auto red = Solid(kRed, "red");
  MakeQuad("quad", center, 2.0f, TextureMaterial(red.get()));
  camera->SetBackgroundColor(kBlue);
  const glm::vec3 beside = center + glm::vec3(2.5f, 2.5f, 0);
  ASSERT_EQ(Frame({center, beside}), (std::vector{Bytes(kRed), Bytes(kBlue)}));
  Device::SetScreenSize(kSize * 2, kSize * 2);
  Device::SetScreenSize(kSize, kSize);
  EXPECT_EQ(Frame({center, beside}), (std::vector{Bytes(kRed), Bytes(kBlue)}));
}

}  // namespace
}  // namespace gfxtest
