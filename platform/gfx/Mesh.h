#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Types.h"

namespace gfx {

// Vertex streams, index lists per sub-mesh and bounds. Upload copies the data to GPU buffers
// (once, or again after a change); marking it not readable drops the CPU copy.
class Mesh : public engine::Object {
 public:
  explicit Mesh(std::string name = {});
  ~Mesh() override;
  Mesh(const Mesh&) = delete;

  void SetVertices(std::span<const glm::vec3> v);
  void SetNormals(std::span<const glm::vec3> v);
  void SetTangents(std::span<const glm::vec4> v);
  void SetColors(std::span<const Color> v);
  void SetUVs(int channel, std::span<const glm::vec2> v);  // channel 0 or 1
  void SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology, int submesh = 0);
  void SetTriangles(std::span<const std::uint32_t> triangles, int submesh = 0) {
    SetIndices(triangles, MeshTopology::Triangles, submesh);
  }
  void SetSubMeshCount(int count);
  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  void Clear();

  const std::vector<glm::vec3>& vertices() const { return positions_; }
  const std::vector<std::uint32_t>& GetIndices(int submesh) const;
  MeshTopology GetTopology(int submesh) const;
  int vertexCount() const { return vertexCount_; }

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  void RecalculateNormals();

  // Sends the data to the GPU now (otherwise the first draw does it).
  void UploadMeshData(bool markNoLongerReadable);
  bool isReadable() const { return readable_; }

  std::string_view TypeName() const override { return "Mesh"; }
  std::size_t RuntimeMemoryBytes() const override;
  // Bytes of the uploaded vertex and index buffers (0 before the upload).
  std::size_t gpuBytes() const { return gpuBytes_; }

  // Internal, for the draw path.
  struct SubMesh {
    std::vector<std::uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;
    int indexStart = 0;  // into the uploaded index buffer
    int indexCount = 0;
  };
  // Binds the vertex array (uploading first if needed); false when there is nothing to draw.
  bool Bind();
  const SubMesh* submesh(int index) const;

 private:
  void Dirty() { dirty_ = true; }
  std::vector<glm::vec3> positions_, normals_;
  std::vector<glm::vec4> tangents_;
  std::vector<Color> colors_;
  std::vector<glm::vec2> uv0_, uv1_;
  std::vector<SubMesh> submeshes_;
  Bounds bounds_;
  int vertexCount_ = 0;
  bool readable_ = true;
  bool dirty_ = true;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  unsigned arrays_ = 0;  // attribute locations the vertex array reads from the buffer (bits)
  std::size_t gpuBytes_ = 0;
};

// Simple shapes, centred on the origin.
namespace primitives {
std::unique_ptr<Mesh> Cube(float size = 1.0f);
std::unique_ptr<Mesh> Plane(float size = 10.0f);  // in XZ, facing +Y
std::unique_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Two triangles covering clip space -1..1 in XY at z 0, UV 0..1.
// A square in XY facing -Z (towards a camera looking down +Z), UVs 0..1.
std::unique_ptr<Mesh> Quad(float size = 1.0f);
std::unique_ptr<Mesh> FullscreenQuad();
}  // namespace primitives

}  // namespace gfx
