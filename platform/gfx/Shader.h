#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Types.h"

namespace gfx {

class Texture;

// Interned shader property names: ids are small positive integers, stable for the process.
int PropertyToID(std::string_view name);
const std::string& PropertyName(int id);

// A light-mode tag value ("ForwardLit"); interned like property names.
struct ShaderTagId {
  int id = 0;
  ShaderTagId() = default;
  explicit ShaderTagId(std::string_view name);
  std::string_view name() const;
  bool operator==(const ShaderTagId&) const = default;
  static const ShaderTagId none;
};

// A render-state value: a constant or the material (or global) float property that holds it.
template <class T>
struct StateValue {
  T value{};
  int propertyId = 0;  // 0: use `value`
};

struct StencilState {
  bool enabled = false;
  StateValue<float> ref;
  StateValue<float> readMask{255};
  StateValue<float> writeMask{255};
  StateValue<CompareFunction> comp{CompareFunction::Always};
  StateValue<StencilOp> pass{StencilOp::Keep};
  StateValue<StencilOp> fail{StencilOp::Keep};
  StateValue<StencilOp> zFail{StencilOp::Keep};
};

struct RenderState {
  StateValue<CullMode> cull{CullMode::Back};
  StateValue<CompareFunction> zTest{CompareFunction::LessEqual};
  StateValue<bool> zWrite{true};
  bool blendEnabled = false;
  StateValue<BlendMode> srcBlend{BlendMode::One};
  StateValue<BlendMode> dstBlend{BlendMode::Zero};
  StateValue<BlendMode> srcBlendAlpha{BlendMode::One};
  StateValue<BlendMode> dstBlendAlpha{BlendMode::Zero};
  StateValue<BlendOp> blendOp{BlendOp::Add};
  StateValue<int> colorMask{ColorWriteMask::kAll};
  StateValue<float> offsetFactor{0};
  StateValue<float> offsetUnits{0};
  StencilState stencil;
};

// One pass of a shader: tags, render state and a GLSL ES 3.00 program source with a vertex and
// a fragment section (#ifdef VERTEX / #ifdef FRAGMENT).
struct ShaderPass {
  std::string name;
  ShaderTagId lightMode;  // untagged passes answer to "DefaultUnlit"
  RenderState state;
  std::string programPath;  // for error messages
  std::string source;       // includes resolved
};

// A named set of passes with the keywords its variants switch on. Variants are compiled the
// first time a keyword combination is drawn and kept.
class Shader : public engine::Object {
 public:
  ~Shader() override;

  // The built-in shader of that name, or null when there is none (a parse error is logged).
  static Shader* Find(std::string_view name);
  // Parses a shader description (the built-in file format) from text; `includes` resolves
  // "#include" and "Program" paths against the built-in table. Null with the reason on error.
  static std::unique_ptr<Shader> FromSource(std::string_view text, std::string* error = nullptr);
  // The names of every built-in shader.
  static std::vector<std::string> BuiltinNames();

  int passCount() const { return static_cast<int>(passes_.size()); }
  const ShaderPass& pass(int index) const { return passes_[index]; }
  // Index of the first pass with that light-mode tag (or name, for FindPassByName); -1 if none.
  int FindPass(ShaderTagId lightMode) const;
  int FindPassByName(std::string_view name) const;
  int renderQueue() const { return renderQueue_; }
  // Keywords the shader declares; others do not make variants.
  const std::vector<int>& keywords() const { return keywords_; }
  // Default property values declared by the shader (used when neither material nor global has
  // one). Texture defaults are "white", "black" or "bump" by name.
  struct PropertyDefault {
    int id;
    glm::vec4 value;
    std::string texture;
  };
  const std::vector<PropertyDefault>& propertyDefaults() const { return defaults_; }

  // Number of variants compiled so far (the shader-variant profiler reads it).
  int compiledVariantCount() const;

  std::string_view TypeName() const override { return "Shader"; }
  // The parsed passes (names and program sources) and declarations; the driver's compiled
  // programs are not visible to us and are not counted.
  std::size_t RuntimeMemoryBytes() const override;

  // --- Global shader values, read by every draw that no material value overrides. ---
  static int PropertyToID(std::string_view name) { return gfx::PropertyToID(name); }
  static void SetGlobalFloat(int id, float value);
  static void SetGlobalInt(int id, int value) { SetGlobalFloat(id, static_cast<float>(value)); }
  static void SetGlobalVector(int id, const glm::vec4& value);
  static void SetGlobalColor(int id, const Color& value) { SetGlobalVector(id, value); }
  static void SetGlobalMatrix(int id, const glm::mat4& value);
  static void SetGlobalFloatArray(int id, std::span<const float> values);
  static void SetGlobalVectorArray(int id, std::span<const glm::vec4> values);
  static void SetGlobalMatrixArray(int id, std::span<const glm::mat4> values);
  static void SetGlobalTexture(int id, Texture* texture);
  static float GetGlobalFloat(int id);
  static glm::vec4 GetGlobalVector(int id);
  static glm::mat4 GetGlobalMatrix(int id);
  static Texture* GetGlobalTexture(int id);
  // Name forms, for code outside the hot path.
  static void SetGlobalFloat(std::string_view name, float v) {
    SetGlobalFloat(PropertyToID(name), v);
  }
  static void SetGlobalVector(std::string_view name, const glm::vec4& v) {
    SetGlobalVector(PropertyToID(name), v);
  }
  static void SetGlobalTexture(std::string_view name, Texture* t) {
    SetGlobalTexture(PropertyToID(name), t);
  }

  // Global keywords: a variant uses the union of these and the material's keywords.
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);
  // Forgets every global value and keyword (tests).
  static void ResetGlobals();

  // Internal: the parsed passes (the device compiles their variants).
  struct Variants;
  Variants& variants() const { return *variants_; }

 private:
  Shader();
  friend struct ShaderParser;
  std::vector<ShaderPass> passes_;
  std::vector<int> keywords_;  // keyword ids (PropertyToID of the keyword name)
  std::vector<PropertyDefault> defaults_;
  int renderQueue_ = RenderQueue::Geometry;
  std::unique_ptr<Variants> variants_;
};

}  // namespace gfx
