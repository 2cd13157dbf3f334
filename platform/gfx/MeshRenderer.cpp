/*
 * Gives a mesh and its materials a place in the world through the scene object they hang on. Both
 * constructors enter the instance in a live list and the destructor takes it out, so allRenderers
 * only has to filter that list when called.
 */
#include "platform/gfx/MeshRenderer.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/internal/Live.h"

namespace gfx {

using Renderers = detail::Live<MeshRenderer>;

MeshRenderer::MeshRenderer() {
  Renderers::Add(this);
}
// A copy must register itself, as the default constructor does not run for it; without the Add,
// allRenderers would miss it. A new public field has to be listed here too.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : engine::Component(o),
      shadowCastingMode(o.shadowCastingMode),
      receiveShadows(o.receiveShadows),
      sortingLayer(o.sortingLayer),
      sortingOrder(o.sortingOrder),
      renderingLayerMask(o.renderingLayerMask),
      mesh_(o.mesh_),
      materials_(o.materials_) {
  Renderers::Add(this);
}
MeshRenderer::~MeshRenderer() {
  Renderers::Remove(this);
}

void MeshRenderer::SetMaterials(std::vector<Material*> materials) {
  materials_.clear();
  for (Material* m : materials) materials_.emplace_back(m);
}

Material* MeshRenderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0].get();
}

int MeshRenderer::layer() const {
  return sceneObject() ? sceneObject()->layer() : 0;
}

glm::mat4 MeshRenderer::localToWorldMatrix() const {
  return sceneObject() ? transform().localToWorldMatrix() : glm::mat4(1.0f);
}

// Without a mesh this is a default Bounds; without a scene object the matrix is identity.
Bounds MeshRenderer::bounds() const {
  Mesh* m = mesh();
  return m ? m->bounds().Transformed(localToWorldMatrix()) : Bounds();
}

std::vector<MeshRenderer*> MeshRenderer::allRenderers() {
  std::vector<MeshRenderer*> out;
  Renderers::Where([](MeshRenderer* r) { return r->isActiveAndEnabled(); }, out);
  return out;
}

}  // namespace gfx
