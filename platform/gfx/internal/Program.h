#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GL.h"
#include "platform/gfx/Shader.h"

namespace gfx::detail {

// One active uniform of a linked program, named by its property id.
struct UniformSlot {
  int propertyId = 0;
  GLint location = -1;  // -1: the program has no such uniform
  GLenum type = 0;
  GLint size = 1;            // array length
  int unit = -1;             // texture unit of a sampler
  std::uint32_t sentAt = 0;  // its floats in Program::sent
};

struct Program {
  GLuint id = 0;
  bool failed = false;
  std::vector<UniformSlot> uniforms;  // values looked up by property id
  UniformSlot objectToWorld;
  UniformSlot worldToObject;
  UniformSlot lightData;      // engine_LightData: x = per-object light count
  UniformSlot lightIndices0;  // engine_LightIndices0/1: mapped light indices
  UniformSlot lightIndices1;
  // What each uniform holds (vectors padded to 4 floats), so that a draw sends only the values
  // that changed. Zeros at first: linking sets every uniform to 0. It lives and dies with the
  // GL program: a relinked program, or one of a new context, starts from zeros again.
  std::vector<float> sent;
};

}  // namespace gfx::detail

namespace gfx {
struct Shader::Variants {
  // Per pass: keyword mask -> program.
  std::vector<std::unordered_map<std::uint64_t, detail::Program>> perPass;
  int compiled = 0;
  ~Variants();
  void Release();  // deletes the GL programs (device going away)
};
}  // namespace gfx

namespace gfx::detail {
// The program of `pass` for the keyword mask over shader.keywords(); compiled on first use.
// Null when compiling or linking failed (logged once per variant).
Program* GetProgram(const Shader& shader, int pass, std::uint64_t mask);
// Mask of the shader's declared keywords enabled globally or by the material's keywords.
std::uint64_t KeywordMask(const Shader& shader, const std::vector<int>* materialKeywords);
}  // namespace gfx::detail
