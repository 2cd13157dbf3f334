/*
 * Puts one batch of interface geometry on screen through a scene object that it creates and
 * destroys itself. The constructor wires mesh and material to the renderer; after that Upload
 * replaces the geometry, SyncTransform follows the panel, and the setters change texture, order
 * and visibility. The renderer is enabled only when the batch is both wanted visible and not
 * empty, which ApplyVisibility decides from two separate flags.
 */
#include "widgets/kit/DrawCallRenderer.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Shader.h"

namespace widgets::kit {
namespace {
// The texture times the vertex colour, blended over what is drawn, with no depth test or write
// and no culling: the render queue orders the interface.
constexpr const char* kShaderName = "Unlit/Transparent Colored";
int MainTexId() {
  static const int id = gfx::PropertyToID("_MainTex");
  return id;
}
}  // namespace

bool DrawCallRenderer::Available() {
  return gfx::Device::started();
}

DrawCallRenderer::DrawCallRenderer() {
  auto* o = engine::SceneObject::Create("_UIDrawCall");
  o->KeepAcrossLoads();  // the panel that owns it decides when it goes
  // The scene object holds the renderer, while this class owns the mesh and material that the
  // renderer points to.
  object_ = o;
  renderer_ = o->AddComponent<gfx::MeshRenderer>();
  renderer_->shadowCastingMode = gfx::ShadowCastingMode::Off;
  renderer_->receiveShadows = false;
  mesh_ = std::make_unique<gfx::Mesh>("UIDrawCall");
  renderer_->SetMesh(mesh_.get());
  material_ = std::make_unique<gfx::Material>(gfx::Shader::Find(kShaderName), "UIDrawCall");
  renderer_->SetMaterial(material_.get());
  // No geometry has been uploaded yet, so this turns the renderer off until the first Upload with
  // vertices.
  ApplyVisibility();
}

DrawCallRenderer::~DrawCallRenderer() {
  // The reference yields null if the object is already gone, so it is not destroyed twice.
  if (auto* o = object_.get()) engine::Object::Destroy(o);
}

void DrawCallRenderer::SetTexture(gfx::Texture* texture) {
  material_->SetTexture(MainTexId(), texture);
}

void DrawCallRenderer::SetRenderQueue(int queue) {
  material_->SetRenderQueue(queue);
}

void DrawCallRenderer::SetSortingOrder(int order) {
  renderer_->sortingOrder = order;
}

void DrawCallRenderer::SetVisible(bool visible) {
  visible_ = visible;
  ApplyVisibility();
}

void DrawCallRenderer::SyncTransform(const engine::Transform& panel, int layer) {
  engine::SceneObject* o = object_.get();
  if (!o) return;
  o->transform().SetPosition(panel.position());
  o->transform().SetRotation(panel.rotation());
  // The panel's world scale can be written as a local one because the object is given no parent
  // here. Uploaded vertices are therefore read in the panel's own space.
  o->transform().SetLocalScale(panel.lossyScale());
  o->SetLayer(layer);
}

void DrawCallRenderer::Upload(std::span<const glm::vec3> verts, std::span<const glm::vec2> uvs,
                              std::span<const glm::vec4> cols,
                              std::span<const std::uint32_t> indices) {
  mesh_->SetVertices(verts);
  mesh_->SetUVs(0, uvs);
  mesh_->SetColors(cols);
  mesh_->SetTriangles(indices);
  // An empty batch hides the renderer but leaves visible_ alone, so the next upload with vertices
  // shows again without a call to SetVisible.
  empty_ = verts.empty();
  ApplyVisibility();
}

void DrawCallRenderer::ApplyVisibility() {
  // renderer_ is a plain pointer into the scene object, so object_ is tested too before it is
  // used.
  if (renderer_ && object_) renderer_->SetEnabled(visible_ && !empty_);
}

}  // namespace widgets::kit
