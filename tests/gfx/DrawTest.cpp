/*
 * Draws small scenes and checks the resulting pixels to test filtering, sorting, shader variants,
 * property lookup, blits, depth, culling, render state and multisampling. Scene tests place quads
 * in front of a camera, go through the fixture's Draw, which culls, clears and draws, and then
 * look up the pixel a world point projects to. The blit, depth and multisampling tests bypass the
 * camera: they record a CommandBuffer with their own targets and matrices, submit it and read the
 * target back. Shader globals, keywords and active scene objects persist between draws within a
 * test, so the order of cases matters where a test changes them.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "GfxTestSupport.h"
#include "platform/gfx/Texture.h"

namespace gfxtest {
namespace {

using namespace gfx;

// Draw clears to this colour, so a pixel equal to it means that no quad was drawn there.
const Color kBackground{0, 0, 0, 1};

// Holds the path shared by the camera tests, from culling to the pixel on screen.
class DrawTest : public GfxTest {
 protected:
  // One camera, cleared, then one draw-renderers call with these settings.
  void Draw(Camera* cam, RenderQueueRange range, int layerMask,
            SortingCriteria sorting = SortingCriteria::CommonOpaque) {
    RenderContext& ctx = frameContext();
    // The render call is opened before culling and closed after the draw. Callers read the screen
    // right after Draw returns, with no Submit of their own.
    ctx.BeginRenderCall();
    ScriptableCullingParameters p;
    // A failed ASSERT returns from this helper only; the calling test carries on and then compares
    // a screen that was not redrawn.
    ASSERT_TRUE(cam->TryGetCullingParameters(false, &p));
    CullingResults cull = ctx.Cull(p);
    ctx.SetupCameraProperties(cam);
    CommandBuffer cmd("clear");
    cmd.SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
    cmd.ClearRenderTarget(true, true, kBackground);
    // The clear is handed over before DrawRenderers, so the quads land on top of it.
    ctx.ExecuteCommandBuffer(cmd);
    SortingSettings s(cam);
    s.criteria = sorting;
    DrawingSettings d(ShaderTagId("DefaultUnlit"), s);
    ctx.DrawRenderers(cull, d, FilteringSettings(range, layerMask));
    ctx.EndRenderCall();
  }
  // A mask of -1 has all 32 bits set, so no layer is filtered out.
  void DrawAll(Camera* cam) { Draw(cam, RenderQueueRange::all(), -1); }
  // Reads back the whole screen on each call, so it always reflects the latest draw but is slow to
  // use for many points.
  glm::ivec4 PixelOf(Camera* cam, glm::vec3 world) {
    glm::ivec2 px = ScreenPixel(*cam, world);
    return At(Device::ReadScreen(), px.x, px.y);
  }
};

TEST_F(DrawTest, AQuadLandsWhereTheCameraProjectsIt) {
  Camera* cam = MakeCamera();
  // With the camera both moved and turned, a draw that ignored either part of its transform would
  // put the quad in the wrong place.
  cam->transform().SetLocalPosition({0.5f, -0.3f, -2.0f});
  cam->transform().SetLocalRotation(glm::angleAxis(glm::radians(8.0f), glm::vec3(0, 1, 0)));
  const glm::vec3 center{1.0f, 0.4f, 5.0f};
  MakeQuad("red", center, 2.0f, ColorMaterial({1, 0, 0, 1}));
  DrawAll(cam);
  // The quad is 2 wide, so its edges lie 1 from the centre. Offsets of 0.9 are inside and 1.15 or
  // more are outside, which leaves slack for rounding to whole pixels.
  struct Case {
    glm::vec3 offset;
    bool inside;
  } cases[] = {{{0, 0, 0}, true},        {{0.9f, 0.9f, 0}, true}, {{-0.9f, -0.9f, 0}, true},
               {{-0.9f, 0.9f, 0}, true}, {{1.15f, 0, 0}, false},  {{0, -1.15f, 0}, false},
               {{-1.2f, 1.2f, 0}, false}};
  for (const Case& c : cases) {
    glm::ivec4 px = PixelOf(cam, center + c.offset);
    EXPECT_EQ(px, c.inside ? glm::ivec4(255, 0, 0, 255) : Bytes(kBackground))
        << "offset " << c.offset.x << "," << c.offset.y;
  }
}

TEST_F(DrawTest, QueueRangeAndLayerFilterTheRenderers) {
  Camera* cam = MakeCamera();
  // The queues sit on both sides of the range limits, 2299 next to 2300 and 2699 next to 2700, so
  // an off-by-one in either bound changes the drawn set.
  struct Obj {
    const char* name;
    int queue;
    int layer;
  } objs[] = {{"q2299", 2299, 0}, {"q2300", 2300, 0}, {"q2699", 2699, 0},
              {"q2700", 2700, 0}, {"q5000", 5000, 0}, {"layer5", 2000, 5}};
  std::vector<glm::vec3> where;
  // Centres run from x = -3 to x = 3 in steps of 1.2. With quads 0.8 wide this leaves gaps of 0.4,
  // so a quad cannot cover its neighbour's test pixel.
  for (int i = 0; i < 6; ++i) {
    where.push_back({-3.0f + 1.2f * i, 0, 8});
    MakeQuad(objs[i].name, where.back(), 0.8f, ColorMaterial({1, 1, 1, 1}, objs[i].queue),
             objs[i].layer);
  }
  // Bounds are inclusive: {2300, 2699} draws both q2300 and q2699. The object on layer 5 has queue
  // 2000, so it passes {0, 2299} with the full mask and drops out once bit 5 is cleared.
  struct Case {
    RenderQueueRange range;
    int mask;
    std::set<std::string> drawn;
  } cases[] = {
      {{0, 2299}, -1, {"q2299", "layer5"}},   {{0, 2299}, ~(1 << 5), {"q2299"}},
      {{2300, 2699}, -1, {"q2300", "q2699"}}, {{2700, 5000}, -1, {"q2700", "q5000"}},
      {{0, 5000}, 1 << 5, {"layer5"}},
  };
  for (const Case& c : cases) {
    Draw(cam, c.range, c.mask);
    for (int i = 0; i < 6; ++i) {
      bool lit = PixelOf(cam, where[i]) == glm::ivec4(255);
      EXPECT_EQ(lit, c.drawn.count(objs[i].name) == 1)
          << objs[i].name << " in range " << c.range.lowerBound << "-" << c.range.upperBound
          << " mask " << c.mask;
    }
  }
}

TEST_F(DrawTest, SortingDecidesWhichOfTwoOverlappingQuadsIsOnTop) {
  Camera* cam = MakeCamera();
  // No depth test: the later draw wins, so the pixel shows the order.
  auto layered = [&](const Color& c) {
    Material* m = ColorMaterial(c);
    m->SetFloat("_ZTest", static_cast<float>(CompareFunction::Always));
    m->SetFloat("_ZWrite", 0.0f);
    return m;
  };
  // Both quads are centred on x = y = 0 at different depths, so they overlap at the pixel tested
  // below.
  MakeQuad("near", {0, 0, 4}, 1.0f, layered({1, 0, 0, 1}));
  MakeQuad("far", {0, 0, 6}, 1.0f, layered({0, 0, 1, 1}));
  // Back to front draws the quad at z = 6 and then the one at z = 4, which leaves red on top.
  // Front to back draws them the other way round and leaves blue.
  struct Case {
    SortingCriteria sorting;
    glm::ivec4 top;
    std::vector<std::string> order;
  } cases[] = {
      {SortingCriteria::BackToFront, {255, 0, 0, 255}, {"far", "near"}},
      {SortingCriteria::QuantizedFrontToBack, {0, 0, 255, 255}, {"near", "far"}},
  };
  Trace::Enable(true);
  for (const Case& c : cases) {
    // Events from the previous case would otherwise be counted in this case's order.
    Trace::Clear();
    Draw(cam, RenderQueueRange::all(), -1, c.sorting);
    EXPECT_EQ(PixelOf(cam, {0, 0, 5}), c.top) << static_cast<int>(c.sorting);
    std::vector<std::string> order;
    // The detail of a draw event is the name of the object drawn, so the list can be compared with
    // the names given to MakeQuad.
    for (auto& e : Trace::OfKind(TraceKind::Draw)) order.push_back(e.detail);
    EXPECT_EQ(order, c.order) << Trace::Dump();
  }
}

TEST_F(DrawTest, KeywordsPickTheVariant) {
  Camera* cam = MakeCamera();
  auto mesh = std::make_unique<Mesh>("green quad");
  const glm::vec3 pos[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  const Color colors[4] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
  // Both triangles wind clockwise when drawn with x to the right and y up. Reversing them would
  // turn the quad's face the other way.
  const std::uint32_t idx[] = {0, 3, 2, 0, 2, 1};
  mesh->SetVertices(pos);
  mesh->SetColors(colors);
  mesh->SetTriangles(idx);
  // A shader of its own, so that the variant count starts at zero.
  std::string error;
  auto shader = Shader::FromSource(
      "Shader \"Test/VertexColor\"\nKeywords _VERTEXCOLOR_ON\nProperty _Color color 1 1 1 1\n"
      "Pass\n  Program unlit.glsl\n",
      &error);
  ASSERT_TRUE(shader) << error;
  // Declared after the shader, so it is destroyed first; it was built from a raw pointer to that
  // shader.
  auto owned = std::make_unique<Material>(shader.get());
  Material* m = owned.get();
  MeshRenderer* r = MakeQuad("quad", {0, 0, 5}, 1.0f, m);
  // Replaces the quad's mesh with the one that carries green vertex colours; they show only in the
  // variant with the keyword on.
  r->SetMesh(mesh.get());
  EXPECT_EQ(shader->compiledVariantCount(), 0) << "compiled before first use";
  // The keyword counts as on when either the material or the global state enables it, and both
  // routes must lead to the same variant. The last case repeats the first, to show that switching
  // off works and compiles nothing new.
  struct Case {
    bool material, global;
    glm::ivec4 expect;
  } cases[] = {{false, false, {255, 255, 255, 255}},
               {true, false, {0, 255, 0, 255}},
               {false, true, {0, 255, 0, 255}},
               {false, false, {255, 255, 255, 255}}};
  for (const Case& c : cases) {
    // Both switches are set in every round because their state persists from one case to the next.
    c.material ? m->EnableKeyword("_VERTEXCOLOR_ON") : m->DisableKeyword("_VERTEXCOLOR_ON");
    c.global ? Shader::EnableKeyword("_VERTEXCOLOR_ON") : Shader::DisableKeyword("_VERTEXCOLOR_ON");
    DrawAll(cam);
    EXPECT_EQ(PixelOf(cam, {0, 0, 5}), c.expect) << c.material << c.global;
  }
  // Two keyword sets drawn: two variants compiled, each once.
  EXPECT_EQ(shader->compiledVariantCount(), 2);
}

// A sampler whose texture is made during the draw (a render texture's storage, made on first use)
// must not cost the samplers bound before it their textures: both declaration orders.
TEST_F(DrawTest, ATextureMadeDuringTheDrawLeavesTheOtherSamplersBound) {
  Camera* cam = MakeCamera();
  Texture2D red(4, 4, TextureFormat::RGBA32, "red");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red.SetPixel(x, y, {1, 0, 0, 1});
  red.Apply();
  // These lists keep the first round's objects alive through the second, since its quad still
  // exists and refers to them. They are destroyed in reverse order, so the materials go before
  // their shaders.
  std::vector<std::unique_ptr<Shader>> shaders;
  std::vector<std::unique_ptr<Material>> mats;
  std::vector<std::unique_ptr<RenderTexture>> lates;
  for (bool lateFirst : {false, true}) {
    // Swapping the names swaps the declaration order of the two samplers while the shader's
    // arithmetic stays the same.
    const std::string first = lateFirst ? "_Late" : "_Red", second = lateFirst ? "_Red" : "_Late";
    std::string error;
    auto shader = Shader::FromSource(
        "Shader \"Test/TwoSamplers" + first +
            "\"\nPass\n  Cull Off\n  GLSL\n"
            "#include \"gfx.glsl\"\n#ifdef VERTEX\nout vec2 v_UV;\n"
            "void main() { v_UV = a_UV0; gl_Position = ObjectToClip(a_Position); }\n#endif\n"
            "#ifdef FRAGMENT\nuniform sampler2D " +
            first + ";\nuniform sampler2D " + second +
            ";\nuniform float _Weight;\nin vec2 v_UV;\nlayout(location = 0) out vec4 o;\n"
            "void main() { o = vec4(texture(_Red, v_UV).rgb + _Weight * texture(_Late, v_UV).rgb, "
            "1.0); }\n#endif\n  ENDGLSL\n",
        &error);
    ASSERT_TRUE(shader) << error;
    Material* m = mats.emplace_back(std::make_unique<Material>(shader.get())).get();
    RenderTexture* late =
        lates
            .emplace_back(std::make_unique<RenderTexture>(
                RenderTextureDescriptor(4, 4, RenderTextureFormat::ARGB32), "late"))
            .get();
    shaders.push_back(std::move(shader));
    // If the storage already existed, the draw would not create it and the case would prove
    // nothing.
    ASSERT_FALSE(late->IsCreated()) << "made by the draw";
    m->SetTexture("_Red", &red);
    m->SetTexture("_Late", late);
    // A weight of zero removes the late texture's unspecified contents from the sum, yet the
    // shader still samples it. The result is pure red as long as _Red keeps its texture.
    m->SetFloat("_Weight", 0.0f);
    MeshRenderer* quad = MakeQuad("quad", {0, 0, 5}, 1.0f, m);
    DrawAll(cam);
    EXPECT_EQ(PixelOf(cam, {0, 0, 5}), glm::ivec4(255, 0, 0, 255)) << first << " declared first";
    EXPECT_TRUE(late->IsCreated());
    // The next round puts its quad in the same place, so this one must not be drawn again.
    quad->sceneObject()->SetActive(false);
  }
}

TEST_F(DrawTest, MaterialValueBeatsGlobalValueBeatsShaderDefault) {
  Camera* cam = MakeCamera();
  Material* m = ColorMaterial({1, 1, 1, 1});
  // Shares only the shader; the white colour set on the other material must not reach this one.
  auto bare = std::make_unique<Material>(m->shader());  // no value of its own
  MakeQuad("quad", {0, 0, 5}, 1.0f, bare.get());
  const int color = PropertyToID("_Color");
  // The cases build on each other, as no value is ever removed. In the third the global blue is
  // still set, and green must win over it.
  struct Case {
    bool global, material;
    glm::ivec4 expect;
  } cases[] = {{false, false, {255, 255, 255, 255}},  // the shader's default colour
               {true, false, {0, 0, 255, 255}},
               {true, true, {0, 255, 0, 255}}};
  for (const Case& c : cases) {
    if (c.global) Shader::SetGlobalColor(color, {0, 0, 1, 1});
    if (c.material) bare->SetColor(color, {0, 1, 0, 1});
    DrawAll(cam);
    EXPECT_EQ(PixelOf(cam, {0, 0, 5}), c.expect) << c.global << c.material;
  }
}

TEST_F(DrawTest, BlitCopiesRGBA8ExactlyWithAndWithoutAMaterial) {
  Texture2D src(kSize, kSize, TextureFormat::RGBA32, "pattern");
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      src.SetPixel(x, y,
                   Color((x * 4) / 255.0f, (y * 4) / 255.0f, ((x ^ y) & 255) / 255.0f,
                         ((x * 7 + y * 3) % 256) / 255.0f));
  // Bilinear filtering makes the test strict: if the blit sampled even slightly away from texel
  // centres, neighbouring texels would mix and the bytes would differ.
  src.SetFilterMode(FilterMode::Bilinear);
  src.Apply();
  auto blitMat = std::make_unique<Material>(Shader::Find("TQ/Standard/Blit"));
  ASSERT_TRUE(blitMat->shader());
  const int blitTex = PropertyToID("_BlitTex");
  struct Case {
    const char* name;
    Material* material;
  } cases[] = {{"plain", nullptr}, {"material", blitMat.get()}};
  for (const Case& c : cases) {
    // A new target for each case means that a blit that did nothing cannot pass on the previous
    // case's pixels.
    RenderTexture dst(RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::ARGB32), "dst");
    CommandBuffer cmd("blit");
    cmd.SetGlobalTexture(blitTex, &src);
    if (c.material)
      cmd.Blit(&src, &dst, c.material, 0);
    else
      cmd.Blit(&src, &dst);
    frameContext().ExecuteCommandBuffer(cmd);
    frameContext().Submit();
    Image out = Device::ReadPixels(&dst);
    // Readback rows start at the top while texture rows start at the bottom, so source row 0 is
    // compared with output row kSize - 1. Mismatches are counted rather than reported one by one.
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (At(out, x, kSize - 1 - y) != Bytes(src.GetPixel(x, y))) ++wrong;
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST_F(DrawTest, DepthTextureReadThroughTheDepthCopyGivesTheDepth) {
  RenderTexture color(RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::ARGB32), "color");
  RenderTexture depth(RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::Depth, 24),
                      "depth");
  RenderTexture copy(RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::RFloat), "copy");
  const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));  // looks along +Z
  // The quad is scaled to 14 and centred at x = -7, so its right edge is at x = 0. At this
  // distance a 60 degree view reaches about 4.04 to each side, so the left half is fully covered.
  const float z = 7.0f;
  Material* m = ColorMaterial({1, 1, 1, 1});
  auto copyDepth = std::make_unique<Material>(Shader::Find("TQ/Standard/CopyDepth"));
  CommandBuffer cmd("depth");
  cmd.SetRenderTarget(&color, &depth);
  cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
  cmd.SetViewProjectionMatrices(view, proj);
  // A quad covering the left half of the view at distance z.
  cmd.DrawMesh(
      QuadMesh(),
      glm::translate(glm::mat4(1.0f), {-z, 0, z}) * glm::scale(glm::mat4(1.0f), glm::vec3(2 * z)),
      m);
  cmd.SetGlobalTexture(PropertyToID("_BlitTex"), &depth);
  // The depth target becomes a source only after the draw into it has been recorded; the copy goes
  // to a separate float target.
  cmd.Blit(&depth, &copy, copyDepth.get(), 0);
  frameContext().ExecuteCommandBuffer(cmd);
  frameContext().Submit();
  // The expected value repeats the projection by hand. With near 0.5 and far 100, z = 7 gives
  // clip.z of about 6.065 and w = 7, so the ratio is 0.8665 and the stored depth about 0.9332.
  glm::vec4 clip = proj * view * glm::vec4(0, 0, z, 1);
  const float expected = clip.z / clip.w * 0.5f + 0.5f;
  FloatImage f = Device::ReadPixelsFloat(&copy);
  ASSERT_EQ(f.width, kSize);
  EXPECT_NEAR(f.At(10, 32)[0], expected, 1e-5f) << "quad";
  // Column 50 is in the half the quad does not touch, so it keeps the cleared depth of 1.
  EXPECT_NEAR(f.At(50, 32)[0], 1.0f, 1e-6f) << "cleared";
  FloatImage direct = Device::ReadPixelsFloat(&depth);
  EXPECT_NEAR(direct.At(10, 32)[0], expected, 1e-5f) << "direct depth read";
}

TEST_F(DrawTest, CullingDropsWhatTheCameraCannotSee) {
  Camera* cam = MakeCamera();
  // Clears bit 3 only, so that the quad on layer 3 is rejected by its layer even though it stands
  // in view.
  cam->SetCullingMask(~(1 << 3));
  MakeQuad("front", {0, 0, 5}, 1, ColorMaterial({1, 1, 1, 1}));
  MakeQuad("behind", {0, 0, -5}, 1, ColorMaterial({1, 1, 1, 1}));
  MakeQuad("far left", {-50, 0, 5}, 1, ColorMaterial({1, 1, 1, 1}));
  MakeQuad("hidden layer", {0, 1, 5}, 1, ColorMaterial({1, 1, 1, 1}), 3);
  // Each rejected quad fails for its own reason: behind the camera, outside the side planes, on a
  // masked layer, or past the far plane. Only the first one is left to count.
  MakeQuad("beyond far", {0, 0, 150}, 1, ColorMaterial({1, 1, 1, 1}));
  ScriptableCullingParameters p;
  ASSERT_TRUE(cam->TryGetCullingParameters(false, &p));
  CullingResults r = frameContext().Cull(p);
  EXPECT_EQ(r.visibleRendererCount(), 1);
}

TEST_F(DrawTest, AMaterialWithoutShaderReportsAndDrawsNothing) {
  Camera* cam = MakeCamera();
  EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
  auto m = std::make_unique<Material>(Shader::Find("No/Such/Shader"), "orphan");
  // The failed lookups add no error of their own here; the single entry names the material that
  // was given no shader.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("orphan"), std::string::npos) << errors[0];
  MakeQuad("quad", {0, 0, 5}, 1, m.get());
  // Drawing must cope with a visible renderer whose material has no shader and leave the
  // background as it was.
  DrawAll(cam);
  EXPECT_EQ(PixelOf(cam, {0, 0, 5}), Bytes(kBackground));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Names in square brackets are state values taken from the material's floats, so one shader serves
// both as the stencil writer and as the masked quad.
constexpr const char* kStencilShader = R"(Shader "Test/Stencil"
Property _Color color 1 1 1 1
Pass
  Cull Off
  ZTest Always
  ZWrite Off
  Stencil Ref [_StencilRef] Comp [_StencilComp] Pass [_StencilPass]
  Program unlit.glsl
)";

TEST_F(DrawTest, RenderStateComesFromMaterialValues) {
  Camera* cam = MakeCamera({0, 0, 1, 1});
  auto stencil = Shader::FromSource(kStencilShader);
  ASSERT_TRUE(stencil);
  // Writes stencil 1 where it draws (left quad), draws nothing visible (colour of the clear).
  auto marker = std::make_unique<Material>(stencil.get());
  marker->SetColor("_Color", {0, 0, 1, 1});
  marker->SetFloat("_StencilRef", 1);
  marker->SetFloat("_StencilComp", static_cast<float>(CompareFunction::Always));
  marker->SetFloat("_StencilPass", static_cast<float>(StencilOp::Replace));
  // The queues 1000, 2000 and 3000 fix the order under RenderQueue sorting. The stencil must be
  // written before the masked quad tests it, and the blended quad must come last to mix with the
  // result.
  marker->SetRenderQueue(1000);
  // Covers the screen but passes only where the stencil holds 1.
  auto masked = std::make_unique<Material>(stencil.get());
  masked->SetColor("_Color", {0, 1, 0, 1});
  masked->SetFloat("_StencilRef", 1);
  masked->SetFloat("_StencilComp", static_cast<float>(CompareFunction::Equal));
  masked->SetFloat("_StencilPass", static_cast<float>(StencilOp::Keep));
  masked->SetRenderQueue(2000);
  // Half-transparent red blended over what is there.
  Material* blended = ColorMaterial({1, 0, 0, 0.5f}, 3000);
  blended->SetFloat("_SrcBlend", static_cast<float>(BlendMode::SrcAlpha));
  blended->SetFloat("_DstBlend", static_cast<float>(BlendMode::OneMinusSrcAlpha));
  blended->SetFloat("_ZTest", static_cast<float>(CompareFunction::Always));
  // The marker spans x from -1.75 to -0.25, so the points tested at x = 1 and x = 1.5 lie outside
  // the stencil area.
  MakeQuad("marker", {-1, 0, 5}, 1.5f, marker.get());
  MakeQuad("masked", {0, 0, 5}, 10, masked.get());
  MakeQuad("blended", {1.5f, 1.5f, 5}, 1, blended);
  Draw(cam, RenderQueueRange::all(), -1, SortingCriteria::RenderQueue);
  EXPECT_EQ(PixelOf(cam, {-1, 0, 5}), glm::ivec4(0, 255, 0, 255)) << "stencil passed";
  EXPECT_EQ(PixelOf(cam, {1, -1, 5}), Bytes(kBackground)) << "stencil failed";
  // The masked quad fails the stencil here, so red at alpha 0.5 is blended over black: 0.5 * 255
  // is about 128, and green stays 0.
  glm::ivec4 mix = PixelOf(cam, {1.5f, 1.5f, 5});
  EXPECT_NEAR(mix.r, 128, 1) << "blend";
  EXPECT_EQ(mix.g, 0);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DrawTest, ScreenPointsAndRaysInvertTheProjection) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera();
    cam->SetOrthographic(ortho);
    cam->transform().SetLocalPosition({1, 2, -3});
    cam->transform().SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 points[] = {{1, 2, 5}, {2.5f, 1, 7}, {-1, 3.5f, 20}};
    for (const glm::vec3& p : points) {
      glm::vec3 s = cam->WorldToScreenPoint(p);
      // The round trip needs the z that WorldToScreenPoint returned, because x and y alone
      // describe a whole line of world points.
      glm::vec3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f) << ortho << " " << p.x;
      glm::vec3 origin, dir;
      cam->ScreenPointToRay(glm::vec2(s), &origin, &dir);
      // The point lies on the ray.
      glm::vec3 to = p - origin;
      // The cross product vanishes only when both vectors are parallel, which puts the point on
      // the ray's line. The dot product below then rules out a point behind the origin.
      EXPECT_NEAR(glm::length(glm::cross(to, dir)), 0.0f, 1e-3f) << ortho << " " << p.x;
      EXPECT_GT(glm::dot(to, dir), 0.0f);
    }
    // Removes this round's camera so that the next projection starts with a new one.
    engine::Object::Destroy(cam->sceneObject());
  }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DrawTest, MultisampledTargetsResolveSmoothEdgesAndDepth) {
  const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
  // A quad turned 30 degrees about the view axis: its edges cross pixels at an angle.
  const glm::mat4 model = glm::translate(glm::mat4(1.0f), {0, 0, 5}) *
                          glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(0, 0, 1)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(3.0f));
  Material* white = ColorMaterial({1, 1, 1, 1});
  auto copyDepth = std::make_unique<Material>(Shader::Find("TQ/Standard/CopyDepth"));
  // With one sample, a pixel is either fully white or fully black. With four, an edge pixel takes
  // the average: two covered samples out of four give about half brightness.
  struct Case {
    int samples;
    bool partialEdges;
  } cases[] = {{1, false}, {4, true}};
  for (const Case& c : cases) {
    RenderTextureDescriptor desc(kSize, kSize, RenderTextureFormat::ARGB32);
    desc.msaaSamples = c.samples;
    RenderTexture color(desc, "color");
    // The colour target was built from the descriptor before this change. Reusing it gives the
    // depth target the same size and sample count, which attachments drawn together need.
    desc.colorFormat = RenderTextureFormat::Depth;
    desc.depthBufferBits = 24;
    RenderTexture depth(desc, "depth");
    // The copy has a single sample, so reading depth through it also checks that multisampled
    // depth can be sampled after the draw.
    RenderTexture depthCopy(RenderTextureDescriptor(kSize, kSize, RenderTextureFormat::RFloat),
                            "depth copy");
    CommandBuffer cmd("msaa");
    cmd.SetRenderTarget(&color, &depth);
    cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
    cmd.SetViewProjectionMatrices(view, proj);
    cmd.DrawMesh(QuadMesh(), model, white);
    cmd.SetGlobalTexture(PropertyToID("_BlitTex"), &depth);
    cmd.Blit(&depth, &depthCopy, copyDepth.get(), 0);
    frameContext().ExecuteCommandBuffer(cmd);
    frameContext().Submit();
    // Confirms that the target really has the requested sample count, without which the edge check
    // below would mean little.
    EXPECT_EQ(color.samples(), c.samples);
    Image img = Device::ReadPixels(&color);
    int partial = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      // The quad is white on black, so the red byte alone shows how much of the pixel was covered.
      int r = img.rgba[i * 4];
      if (r > 0 && r < 255) ++partial;
    }
    EXPECT_EQ(partial > 0, c.partialEdges) << c.samples << " samples, " << partial << " partial";
    EXPECT_EQ(At(img, 32, 32), glm::ivec4(255)) << "resolved centre";
    // The quad faces the view axis at z = 5, so resolving must not alter its depth: about 4.045 /
    // 5 = 0.809, which maps to 0.9045 for both sample counts.
    glm::vec4 clip = proj * view * glm::vec4(0, 0, 5, 1);
    EXPECT_NEAR(Device::ReadPixelsFloat(&depthCopy).At(32, 32)[0], clip.z / clip.w * 0.5f + 0.5f,
                1e-5f)
        << c.samples << " samples: depth";
  }
}

}  // namespace
}  // namespace gfxtest
