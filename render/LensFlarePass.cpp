/*
 * Builds and draws one lens flare as a single mesh, four vertices to a sprite. Excute drives the
 * helpers in a fixed order: project the source, leave if it faces away or is off screen, set the
 * screen centre, place the sprites, then build or refresh the mesh and draw it. The helpers pass
 * results on through members, so each relies on what the step before it stored. Uvs and triangles
 * are written only by a build, while positions, colours and normals are renewed on every visible
 * frame.
 */
#include "render/LensFlarePass.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/gfx/Material.h"
#include "render/ColorSpace.h"
#include "render/CoreUtils.h"
#include "render/FlareTarget.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"

namespace render {

namespace {
// Gives null for a missing target as well as for a dead asset. Excute tests the result; the
// helpers that fill positions and vertices dereference it untested, so they may run only behind
// that test.
FlareAsset* AssetOf(FlareTarget* target) {
  return target && gfx::Alive(target->assetModel.get()) ? target->assetModel.get() : nullptr;
}
glm::vec3 ForwardOf(const gfx::Camera* camera) {
  return camera->transform().forward();
}
glm::vec3 PositionOf(const gfx::Camera* camera) {
  return camera->transform().position();
}
}  // namespace

LensFlarePass::LensFlarePass()
    : flareMesh(gfx::Assets::Adopt(std::make_unique<gfx::Mesh>("Flare Mesh"))) {}

LensFlarePass::~LensFlarePass() {
  engine::Object::Destroy(flareMesh);
}

void LensFlarePass::Excute(gfx::RenderContext&, ContextStatus&) {
  FlareTarget* target = activeTarget.get();
  FlareAsset* asset = AssetOf(target);
  if (!target || !asset || !target->isActiveAndEnabled()) return;
  flareCamera = renderer->camera;
  UpdateSourceScreenPosition();
  if (!IsFlareVisible()) return;
  const gfx::Rect r = flareCamera->pixelRect();
  // The rectangle's corner is added so that the centre shares the screen space of the projected
  // source, even when the viewport does not start at 0, 0.
  screenCenter = glm::vec2(r.x + static_cast<float>(flareCamera->pixelWidth() / 2),
                           r.y + static_cast<float>(flareCamera->pixelHeight() / 2));
  if (builtAsset_.get() != asset || builtSprites_ != asset->spriteBlocks.size()) {
    // Sprites added or removed since the mesh was built: positions and quads are made anew.
    meshBuilt = false;
    spriteScreenPositions.clear();
  }
  // Needs the centre set above, and must precede both mesh paths, which read one position per
  // sprite.
  UpdateSpritePositions();
  gfx::Material* material = CoreUtils::lensFlareMat();
  if (meshBuilt) {
    UpdateFlareMesh();
  } else {
    if (material) material->SetTexture("_MainTex", asset->flareSprite.get());
    BuildFlareMesh();
    builtAsset_ = asset;
    builtSprites_ = asset->spriteBlocks.size();
  }
  meshMatrix = glm::mat4(1.0f);
  // A pure translation to the same origin that FillFlareVertices subtracts from each corner.
  // Changing one without the other would move the flare away from its screen position.
  meshMatrix[3] = glm::vec4(PositionOf(flareCamera) + ForwardOf(flareCamera) * kDepthOffset, 1.0f);
  if (!meshBuilt || !material) return;
  // Passes before this one may have bound a copy or a pyramid level.
  renderer->ReSetRenderTarget(gfx::RenderBufferLoadAction::Load,
                              gfx::RenderBufferStoreAction::Store, false, false);
  cmd->DrawMesh(flareMesh, meshMatrix, material, 0, -1);
}

// Keeps only x and y of the projection. The source's own depth is replaced by a fixed one just
// behind the near plane, which every sprite then inherits.
void LensFlarePass::UpdateSourceScreenPosition() {
  const glm::vec3 p = flareCamera->WorldToScreenPoint(activeTarget->SourcePosition());
  sourceScreenPosition = glm::vec3(p.x, p.y, flareCamera->nearClipPlane() + kDepthOffset);
}

bool LensFlarePass::IsFlareVisible() const {
  const float facing = -glm::dot(activeTarget->transform().forward(), ForwardOf(flareCamera));
  // The limit of 0.2 admits angles up to about 78 degrees between the source's forward and the
  // reversed camera forward. Written as a negated test, it also rejects a NaN.
  if (!(facing > kMinFacing)) return false;
  const gfx::Rect r = flareCamera->pixelRect();
  const glm::vec3& s = sourceScreenPosition;
  return s.x >= r.x && s.x <= r.x + r.width && s.y >= r.y && s.y <= r.y + r.height;
}

void LensFlarePass::UpdateSpritePositions() {
  const auto& sprites = AssetOf(activeTarget.get())->spriteBlocks;
  if (spriteScreenPositions.size() != sprites.size()) spriteScreenPositions.resize(sprites.size());
  const glm::vec2 source(sourceScreenPosition);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    // An offset of 1 lands on the source, 0 on the screen centre and -1 on the mirrored point.
    // With the centre at (800, 600) and the source at (1000, 600), an offset of -0.5 gives (700,
    // 600).
    const glm::vec2 p = screenCenter + (source - screenCenter) * sprites[i].offset;
    spriteScreenPositions[i] = glm::vec3(p, sourceScreenPosition.z);
  }
}

void LensFlarePass::BuildFlareMesh() {
  flareMesh->Clear();
  std::vector<glm::vec3> vertices, sourcePositions;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> triangles;
  std::vector<gfx::Color> colors;
  FillFlareVertices(vertices, colors, sourcePositions);
  const auto& sprites = AssetOf(activeTarget.get())->spriteBlocks;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    // Each sprite owns four consecutive vertices, so sprite 2 uses 8 to 11. The uvs and indices
    // below depend on the corner order in FillFlareVertices.
    const auto a = static_cast<std::uint32_t>(4 * i);
    const gfx::Rect& b = sprites[i].block;
    uvs.insert(
        uvs.end(),
        {{b.x, b.y}, {b.x + b.width, b.y}, {b.x, b.y + b.height}, {b.x + b.width, b.y + b.height}});
    // Both triangles share the diagonal from corner 0 to corner 3 and wind the same way;
    // reordering one alone would turn it to face backwards.
    triangles.insert(triangles.end(), {a, a + 3, a + 1, a, a + 2, a + 3});
  }
  flareMesh->SetVertices(vertices);
  flareMesh->SetUVs(0, uvs);
  // The mesh has no three-component texture channel; the source positions ride in the normals.
  flareMesh->SetNormals(sourcePositions);
  flareMesh->SetTriangles(triangles);
  flareMesh->SetColors(colors);
  flareMesh->RecalculateBounds();
  meshBuilt = true;
  flareMesh->UploadMeshData(false);
}

// Refills the vertex data of a mesh already built for the same number of sprites, leaving uvs and
// triangles as they are. The member vectors keep their capacity after clear, so a steady sprite
// count needs no new vector storage.
void LensFlarePass::UpdateFlareMesh() {
  meshVertices.clear();
  meshColors.clear();
  meshSourcePositions.clear();
  FillFlareVertices(meshVertices, meshColors, meshSourcePositions);
  flareMesh->SetVertices(meshVertices);
  flareMesh->SetColors(meshColors);
  flareMesh->SetNormals(meshSourcePositions);
  flareMesh->RecalculateBounds();
  flareMesh->UploadMeshData(false);
}

void LensFlarePass::FillFlareVertices(std::vector<glm::vec3>& vertices,
                                      std::vector<gfx::Color>& colors,
                                      std::vector<glm::vec3>& sourcePositions) {
  FlareTarget* target = activeTarget.get();
  FlareAsset* asset = AssetOf(target);
  const glm::vec3 origin = PositionOf(flareCamera) + ForwardOf(flareCamera) * kDepthOffset;
  const glm::vec2 d = glm::vec2(sourceScreenPosition) - screenCenter;
  const glm::vec2 up(0.0f, 1.0f);
  // Zero when the source sits exactly on the centre, where the angle has no meaning and the
  // division below would fail. The clamp keeps rounding from pushing the cosine outside the domain
  // of acos.
  const float lengths = glm::length(d) * glm::length(up);
  float theta = lengths < 1e-15f
                    ? 0.0f
                    : glm::degrees(std::acos(std::clamp(glm::dot(d, up) / lengths, -1.0f, 1.0f)));
  // The arc cosine has no sign, so the side is taken from x. A source straight to the right gives
  // -90 degrees, which turns the quad's top edge clockwise towards it.
  if (d.x > 0.0f) theta = -theta;
  // The extra 45 degrees are there because the rotated corners are placed along the quad's
  // diagonals.
  const float phi = glm::radians(theta + 45.0f);
  const float s = std::sin(phi), c = std::cos(phi);
  gfx::Texture2D* sheet = asset->flareSprite.get();
  const float tw = sheet ? static_cast<float>(sheet->width()) : 0.0f;
  const float th = sheet ? static_cast<float>(sheet->height()) : 0.0f;
  const glm::vec3 source = target->SourcePosition();
  const float centreLength = glm::length(screenCenter);

  for (std::size_t i = 0; i < asset->spriteBlocks.size(); ++i) {
    const FlareSpriteData& sprite = asset->spriteBlocks[i];
    const glm::vec3& p = spriteScreenPositions[i];
    // The block is a fraction of the sheet, so a width of 0.25 on a 512 pixel sheet at scale 1
    // gives a half width of 64 pixels. Without a sheet the quads collapse to points.
    const float hw = sprite.block.width * tw * 0.5f * sprite.scale;
    const float hh = sprite.block.height * th * 0.5f * sprite.scale;
    glm::vec2 corners[4];
    if (sprite.useRotation) {
      // R is the half diagonal. With hw = hh = 10 and theta 0, R is 14.14 and the corners fall at
      // plus and minus 10, exactly as in the unrotated branch.
      const float R = std::sqrt(hw * hw + hh * hh);
      corners[0] = {p.x - s * R, p.y + c * R};
      corners[1] = {p.x - c * R, p.y - s * R};
      corners[2] = {p.x + c * R, p.y + s * R};
      corners[3] = {p.x + s * R, p.y - c * R};
    } else {
      corners[0] = {p.x - hw, p.y + hh};
      corners[1] = {p.x - hw, p.y - hh};
      corners[2] = {p.x + hw, p.y + hh};
      corners[3] = {p.x + hw, p.y - hh};
    }
    for (const glm::vec2& corner : corners)
      vertices.push_back(flareCamera->ScreenToWorldPoint(glm::vec3(corner, p.z)) - origin);
    // For a 1600 by 1200 viewport at 0, 0 the centre's length is 1000, so a sprite 500 pixels out
    // scores 0.5 and one in the corner scores 1.
    const float fromCentre =
        centreLength > 0.0f
            ? std::min(glm::length(glm::vec2(p) - screenCenter) / centreLength, 1.0f)
            : 0.0f;
    // Two fades multiply: an offset of 0.75 halves the alpha, and a sprite halfway to the corner
    // halves it again, leaving a quarter.
    const float alpha =
        sprite.color.a * ((1.5f - std::fabs(sprite.offset)) / 1.5f) * (1.0f - fromCentre);
    const gfx::Color color(GammaToLinearSpace(sprite.color.r), GammaToLinearSpace(sprite.color.g),
                           GammaToLinearSpace(sprite.color.b), alpha);
    // Source and colour are repeated for each corner to keep the arrays as long as the vertex
    // list.
    for (int k = 0; k < 4; ++k) {
      sourcePositions.push_back(source);
      colors.push_back(color);
    }
  }
}

RENDER_REGISTER_PASS(LensFlarePass);

}  // namespace render
