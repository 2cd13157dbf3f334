/*
 * Keeps mesh data in CPU arrays, copies it on demand to one vertex buffer and one index buffer,
 * and builds a few basic shapes. The setters store their span and raise dirty_; Bind runs
 * UploadMeshData while that flag is up, then binds the vertex array and supplies constants for
 * absent streams. arrays_ links the two steps: the upload records which attributes come from the
 * buffer, and Bind derives the rest from it. Once the CPU copy is dropped, vertices must be set
 * again before another upload can run.
 */
#include "platform/gfx/Mesh.h"

#include <cmath>
#include <cstring>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GL.h"
#include "platform/gfx/internal/DeviceState.h"

namespace gfx {

// Vertex attribute locations shared with the shaders (gfx.glsl).
enum Attribute : GLuint {
  // The values also serve as bit numbers in arrays_ and in Bind's masks: kUV0 is bit 4, worth 16.
  kPosition = 0,
  kNormal = 1,
  kTangent = 2,
  kColor = 3,
  kUV0 = 4,
  kUV1 = 5
};

Mesh::Mesh(std::string name) : engine::Object(std::move(name)) {}

Mesh::~Mesh() {
  Clear();
}

namespace {
template <class T>
void Assign(std::vector<T>& dst, std::span<const T> src) {
  dst.assign(src.begin(), src.end());
}
}  // namespace

// The position count decides which other streams the upload accepts, and this is the setter that
// makes a mesh readable again. It recomputes the bounds, so a custom SetBounds has to come after
// it.
void Mesh::SetVertices(std::span<const glm::vec3> v) {
  Assign(positions_, v);
  vertexCount_ = static_cast<int>(v.size());
  readable_ = true;
  RecalculateBounds();
  Dirty();
}
void Mesh::SetNormals(std::span<const glm::vec3> v) {
  Assign(normals_, v), Dirty();
}
void Mesh::SetTangents(std::span<const glm::vec4> v) {
  Assign(tangents_, v), Dirty();
}
void Mesh::SetColors(std::span<const Color> v) {
  Assign(colors_, v), Dirty();
}
void Mesh::SetUVs(int channel, std::span<const glm::vec2> v) {
  Assign(channel == 0 ? uv0_ : uv1_, v);
  Dirty();
}

// Grows the table as needed: submesh 2 on an empty mesh makes three entries, with 0 and 1 left
// empty. Index values are compared with the vertex count at upload, since the vertices may still
// change.
void Mesh::SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology, int submesh) {
  if (submesh < 0) return;
  if (submesh >= subMeshCount()) submeshes_.resize(submesh + 1);
  submeshes_[submesh].indices.assign(indices.begin(), indices.end());
  submeshes_[submesh].topology = topology;
  Dirty();
}

void Mesh::SetSubMeshCount(int count) {
  submeshes_.resize(std::max(0, count));
  Dirty();
}

// Frees the GL objects and leaves the CPU arrays alone, so a readable mesh uploads again at its
// next Bind.
void Mesh::Clear() {
  if (Device::started()) {
    if (vao_) {
      // GL may hand out a deleted name again; a state cache still holding it would take the new
      // array for the one already bound.
      detail::DeviceState::Get().ForgetVertexArray(vao_);
      glDeleteVertexArrays(1, &vao_);
    }
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
  arrays_ = 0;
  gpuBytes_ = 0;
  dirty_ = true;
}

const std::vector<std::uint32_t>& Mesh::GetIndices(int submesh) const {
  static const std::vector<std::uint32_t> none;
  return submesh >= 0 && submesh < subMeshCount() ? submeshes_[submesh].indices : none;
}

MeshTopology Mesh::GetTopology(int submesh) const {
  return submesh >= 0 && submesh < subMeshCount() ? submeshes_[submesh].topology
                                                  : MeshTopology::Triangles;
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = Bounds();
    return;
  }
  glm::vec3 lo = positions_[0], hi = positions_[0];
  for (auto& p : positions_) lo = glm::min(lo, p), hi = glm::max(hi, p);
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals_.assign(positions_.size(), glm::vec3(0.0f));
  for (auto& sm : submeshes_) {
    if (sm.topology != MeshTopology::Triangles) continue;
    for (std::size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
      auto a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
      if (a >= positions_.size() || b >= positions_.size() || c >= positions_.size()) continue;
      // Left unnormalized on purpose of weight: the length is twice the triangle's area, so large
      // faces count more at shared vertices. Corners (0,0,0), (0,0,2), (2,0,0) add (0,4,0) for an
      // area of 2.
      glm::vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
      normals_[a] += n, normals_[b] += n, normals_[c] += n;
    }
  }
  // A zero sum, from an unused vertex or faces that cancel out, cannot be normalized and becomes
  // +Y.
  for (auto& n : normals_) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
  Dirty();
}

// Places the streams one after another in the vertex buffer and joins the sub-meshes' lists into
// one index buffer. Without a device dirty_ stays up, so a later Bind tries again.
void Mesh::UploadMeshData(bool markNoLongerReadable) {
  if (!Device::started()) return;
  if (dirty_ && readable_) {
    if (!vao_) glGenVertexArrays(1, &vao_);
    if (!vbo_) glGenBuffers(1, &vbo_);
    if (!ibo_) glGenBuffers(1, &ibo_);
    auto& dev = detail::DeviceState::Get();
    dev.BindVertexArray(vao_);
    const std::size_t n = positions_.size();
    struct Stream {
      GLuint location;
      int components;
      const void* data;
      std::size_t count;
    };
    const Stream streams[] = {{kPosition, 3, positions_.data(), positions_.size()},
                              {kNormal, 3, normals_.data(), normals_.size()},
                              {kTangent, 4, tangents_.data(), tangents_.size()},
                              {kColor, 4, colors_.data(), colors_.size()},
                              {kUV0, 2, uv0_.data(), uv0_.size()},
                              {kUV1, 2, uv1_.data(), uv1_.size()}};
    std::size_t total = 0;
    // Sums the accepted streams first, so the buffer is allocated once at full size. Four vertices
    // with normals and uv0 need 48 + 48 + 32 = 128 bytes, and the next loop puts them at offsets
    // 0, 48 and 96.
    for (auto& s : streams)
      if (s.count == n && n > 0) total += n * s.components * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    std::size_t offset = 0;
    arrays_ = 0;
    for (auto& s : streams) {
      // A stream of another length than the positions is left out (its default is used).
      if (s.count != n || n == 0) {
        glDisableVertexAttribArray(s.location);
        continue;
      }
      std::size_t bytes = n * s.components * sizeof(float);
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                      static_cast<GLsizeiptr>(bytes), s.data);
      glEnableVertexAttribArray(s.location);
      arrays_ |= 1u << s.location;
      // GL records the buffer bound to GL_ARRAY_BUFFER at this call, so vbo_ must be bound by now.
      // Stride 0 means tightly packed.
      glVertexAttribPointer(s.location, s.components, GL_FLOAT, GL_FALSE, 0,
                            reinterpret_cast<const void*>(offset));
      offset += bytes;
    }
    std::vector<std::uint32_t> all;
    for (auto& sm : submeshes_) {
      sm.indexStart = static_cast<int>(all.size());
      sm.indexCount = static_cast<int>(sm.indices.size());
      for (auto i : sm.indices)
        if (i >= n) {
          engine::EngineLog::Error("Mesh " + name() + ": index " + std::to_string(i) +
                                   " is past the " + std::to_string(n) + " vertices");
          // One bad index empties the whole sub-mesh's range. Its indices are still appended
          // below, so indexStart of the later sub-meshes stays consistent.
          sm.indexCount = 0;
          break;
        }
      all.insert(all.end(), sm.indices.begin(), sm.indices.end());
    }
    // The element buffer binding is part of the vertex array's state, so it must be made while
    // vao_ is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * 4), all.data(),
                 GL_STATIC_DRAW);
    dev.BindVertexArray(0);
    gpuBytes_ = total + all.size() * 4;
    dirty_ = false;
  }
  // Testing dirty_ keeps data that has not reached the GPU from being dropped. vertexCount_,
  // bounds_ and the sub-meshes' index ranges survive the drop.
  if (markNoLongerReadable && !dirty_) {
    readable_ = false;
    // Swapped with empty vectors: assigning {} would clear them and keep their memory.
    auto drop = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
    drop(positions_), drop(normals_), drop(colors_), drop(uv0_), drop(uv1_), drop(tangents_);
    for (auto& sm : submeshes_) drop(sm.indices);
  }
}

bool Mesh::Bind() {
  if (dirty_) UploadMeshData(false);
  // Still dirty at this point means the upload could not run: no device, or no CPU copy to read.
  if (!vao_ || dirty_) return false;
  auto& dev = detail::DeviceState::Get();
  dev.BindVertexArray(vao_);
  // Defaults for the streams the mesh lacks, where the context does not hold them already.
  constexpr unsigned kDefaulted =
      1u << kNormal | 1u << kTangent | 1u << kColor | 1u << kUV0 | 1u << kUV1;
  // With positions, normals and uv0 uploaded, arrays_ is 1 + 2 + 16 = 19 and kDefaulted is 62, so
  // 62 & ~19 = 44 names tangent, color and uv1. GL keeps these constants in the context, so
  // binding vao_ does not bring them along.
  const unsigned set = dev.AttributeDefaultsToSet(kDefaulted & ~arrays_, arrays_);
  if (set & 1u << kNormal) glVertexAttrib3f(kNormal, 0, 1, 0);
  if (set & 1u << kTangent) glVertexAttrib4f(kTangent, 1, 0, 0, 1);
  if (set & 1u << kColor) glVertexAttrib4f(kColor, 1, 1, 1, 1);
  if (set & 1u << kUV0) glVertexAttrib2f(kUV0, 0, 0);
  if (set & 1u << kUV1) glVertexAttrib2f(kUV1, 0, 0);
  return true;
}

const Mesh::SubMesh* Mesh::submesh(int index) const {
  return index >= 0 && index < subMeshCount() ? &submeshes_[index] : nullptr;
}

// Counts capacity, the memory the vectors really hold, and adds the GPU copy, so a readable mesh's
// data appears twice after upload.
std::size_t Mesh::RuntimeMemoryBytes() const {
  std::size_t cpu = positions_.capacity() * 12 + normals_.capacity() * 12 +
                    tangents_.capacity() * 16 + colors_.capacity() * 16 + uv0_.capacity() * 8 +
                    uv1_.capacity() * 8;
  cpu += submeshes_.capacity() * sizeof(SubMesh);
  for (auto& sm : submeshes_) cpu += sm.indices.capacity() * 4;
  return sizeof(*this) + name().capacity() + cpu + gpuBytes_;
}

// --- primitives ---
namespace primitives {

// Each face gets four vertices of its own, 24 in all, so its normal stays flat. For size 1 and n =
// (1,0,0), u is (0,1,0), v is (0,0,1) and the first corner is (0.5,-0.5,-0.5).
std::unique_ptr<Mesh> Cube(float size) {
  auto m = std::make_unique<Mesh>("Cube");
  const float h = size * 0.5f;
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> uv;
  std::vector<std::uint32_t> idx;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const auto& n : normals) {
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);
    auto base = static_cast<std::uint32_t>(pos.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto c : corners) {
      pos.push_back((n + u * c.x + v * c.y) * h);
      nrm.push_back(n);
      uv.push_back(c * 0.5f + 0.5f);
    }
    // Counter-clockwise seen from outside.
    glm::vec3 faceN = glm::cross(pos[base + 1] - pos[base], pos[base + 2] - pos[base]);
    if (glm::dot(faceN, n) > 0)
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
      idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  m->SetVertices(pos);
  m->SetNormals(nrm);
  m->SetUVs(0, uv);
  m->SetTriangles(idx);
  return m;
}

std::unique_ptr<Mesh> Plane(float size) {
  auto m = std::make_unique<Mesh>("Plane");
  const float h = size * 0.5f;
  const glm::vec3 pos[] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  const glm::vec3 nrm[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::uint32_t idx[] = {0, 2, 1, 0, 3, 2};
  m->SetVertices(pos);
  m->SetNormals(nrm);
  m->SetUVs(0, uv);
  m->SetTriangles(idx);
  return m;
}

// Rows run from the bottom pole up. Each has segments + 1 vertices, the last repeating the first
// position with u = 1 to close the texture; 24 segments and 16 rings give 25 * 17 = 425.
std::unique_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  auto m = std::make_unique<Mesh>("Sphere");
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> uv;
  std::vector<std::uint32_t> idx;
  const float pi = 3.14159265358979f;
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / rings, phi = v * pi;
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments, theta = u * 2.0f * pi;
      glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
      pos.push_back(n * radius);
      nrm.push_back(n);
      uv.push_back({u, v});
    }
  }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // b lies one row above a, which makes a, b, a + 1 counter-clockwise seen from outside.
      std::uint32_t a = r * row + s, b = a + row;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  m->SetVertices(pos);
  m->SetNormals(nrm);
  m->SetUVs(0, uv);
  m->SetTriangles(idx);
  return m;
}

std::unique_ptr<Mesh> Quad(float size) {
  auto m = std::make_unique<Mesh>("quad");
  const float h = size * 0.5f;
  const glm::vec3 pos[] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  const glm::vec3 nrm[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::uint32_t idx[] = {0, 2, 1, 0, 3, 2};
  m->SetVertices(pos);
  m->SetNormals(nrm);
  m->SetUVs(0, uv);
  m->SetTriangles(idx);
  m->RecalculateBounds();
  return m;
}

// Sets no normals, so that attribute falls back to Bind's constant.
std::unique_ptr<Mesh> FullscreenQuad() {
  auto m = std::make_unique<Mesh>("Fullscreen Quad");
  const glm::vec3 pos[] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
  const glm::vec2 uv[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const std::uint32_t idx[] = {0, 1, 2, 2, 1, 3};
  m->SetVertices(pos);
  m->SetUVs(0, uv);
  m->SetTriangles(idx);
  return m;
}

}  // namespace primitives
}  // namespace gfx
