#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Types.h"

namespace gfx {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Draws a mesh with one material per sub-mesh at the object's transform, on the object's
// layer, in each material's render queue.
class MeshRenderer : public engine::Component {
 public:
  MeshRenderer();
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;

  Mesh* mesh() const { return mesh_.get(); }
  void SetMesh(Mesh* m) { mesh_ = m; }
  // Sub-mesh i draws with material i (the last material repeats for further sub-meshes).
  const std::vector<engine::ObjectRef<Material>>& materials() const { return materials_; }
  void SetMaterials(std::vector<Material*> materials);
  Material* sharedMaterial() const;
  void SetMaterial(Material* m) { SetMaterials({m}); }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  int sortingLayer = 0;  // sorting layer value, then order inside it
  int sortingOrder = 0;
  unsigned renderingLayerMask = 1;

  int layer() const;
  // World-space bounds of the mesh at the current transform.
  Bounds bounds() const;
  glm::mat4 localToWorldMatrix() const;

  // Active and enabled renderers in creation order.
  static std::vector<MeshRenderer*> allRenderers();

  std::string_view TypeName() const override { return "MeshRenderer"; }

 private:
  engine::ObjectRef<Mesh> mesh_;
  std::vector<engine::ObjectRef<Material>> materials_;
};

}  // namespace gfx
