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
  GLint location = -1;
  GLenum type = 0;
  GLint size = 1;  // array length
  int unit = -1;   // texture unit of a sampler
};

struct Program {
  GLuint id = 0;
  bool failed = false;
  std::vector<UniformSlot> uniforms;  // values looked up by property id
  GLint objectToWorld = -1;
  GLint worldToObject = -1;
  GLint lightData = -1;      // engine_LightData: x = per-object light count
  GLint lightIndices0 = -1;  // engine_LightIndices0/1: mapped light indices
  GLint lightIndices1 = -1;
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
const Program* GetProgram(const Shader& shader, int pass, std::uint64_t mask);
// Mask of the shader's declared keywords enabled globally or by the material's keywords.
std::uint64_t KeywordMask(const Shader& shader, const std::vector<int>* materialKeywords);
}  // namespace gfx::detail
