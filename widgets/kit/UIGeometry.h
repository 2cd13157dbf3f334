#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace widgets::kit {

// One widget's triangles: quads of four vertices (bottom-left, top-left, top-right,
// bottom-right) in the widget's own space, and the same moved into its panel's space. The
// vectors keep their capacity, so refilling a widget of the same size allocates nothing.
struct UIGeometry {
  std::vector<glm::vec3> verts;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> cols;
  std::vector<glm::vec3> panelVerts;

  bool hasVertices() const { return !verts.empty(); }
  int quadCount() const { return static_cast<int>(verts.size() / 4); }
  void Clear() {
    verts.clear();
    uvs.clear();
    cols.clear();
    panelVerts.clear();
  }
  // An axis-aligned quad from corner `v0` (bottom-left) to `v1` (top-right).
  void AddQuad(glm::vec2 v0, glm::vec2 v1, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color) {
    verts.insert(verts.end(), {{v0.x, v0.y, 0}, {v0.x, v1.y, 0}, {v1.x, v1.y, 0}, {v1.x, v0.y, 0}});
    uvs.insert(uvs.end(), {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}});
    cols.insert(cols.end(), {color, color, color, color});
  }
  void ApplyTransform(const glm::mat4& widgetToPanel) {
    panelVerts.resize(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i)
      panelVerts[i] = glm::vec3(widgetToPanel * glm::vec4(verts[i], 1.0f));
  }
};

}  // namespace widgets::kit
