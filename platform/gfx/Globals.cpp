/*
 * Holds the shader values and keywords that apply across materials, in one process-wide Globals
 * object created on first use. Setters fetch a slot by property id and fill it, mostly through the
 * Store helpers that materials share; getters look the id up and fall back to a default when
 * nothing is found. Keywords arrive as text and are turned into ids first.
 */
#include "platform/gfx/internal/Globals.h"

#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"

namespace gfx {
namespace detail {

Globals& Globals::Get() {
  static Globals g;
  return g;
}

// The number goes into x and the rest of that column becomes zero. The texture, the array and the
// other columns keep what an earlier store left, so kind decides which field counts.
void StoreFloat(PropertyValue& s, float v) {
  s.kind = PropertyValue::Kind::Float;
  s.m[0] = glm::vec4(v, 0, 0, 0);
}
void StoreVector(PropertyValue& s, const glm::vec4& v) {
  s.kind = PropertyValue::Kind::Vector;
  s.m[0] = v;
}
void StoreMatrix(PropertyValue& s, const glm::mat4& v) {
  s.kind = PropertyValue::Kind::Matrix;
  s.m = v;
}
void StoreArray(PropertyValue& s, PropertyValue::Kind kind, const float* data, std::size_t n) {
  s.kind = kind;
  s.array.assign(data, data + n);
}

}  // namespace detail

using detail::Globals;

void Shader::SetGlobalFloat(int id, float v) {
  detail::StoreFloat(Globals::Get().Slot(id), v);
}
void Shader::SetGlobalVector(int id, const glm::vec4& v) {
  detail::StoreVector(Globals::Get().Slot(id), v);
}
void Shader::SetGlobalMatrix(int id, const glm::mat4& v) {
  detail::StoreMatrix(Globals::Get().Slot(id), v);
}
void Shader::SetGlobalFloatArray(int id, std::span<const float> v) {
  detail::StoreArray(Globals::Get().Slot(id), PropertyValue::Kind::FloatArray, v.data(), v.size());
}
// Flattened to floats: 3 vectors are stored as 12. The data is copied, so the span may end after
// the call.
void Shader::SetGlobalVectorArray(int id, std::span<const glm::vec4> v) {
  detail::StoreArray(Globals::Get().Slot(id), PropertyValue::Kind::VectorArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 4);
}
void Shader::SetGlobalMatrixArray(int id, std::span<const glm::mat4> v) {
  detail::StoreArray(Globals::Get().Slot(id), PropertyValue::Kind::MatrixArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 16);
}
void Shader::SetGlobalTexture(int id, Texture* t) {
  auto& s = Globals::Get().Slot(id);
  s.kind = PropertyValue::Kind::Texture;
  s.texture = t;
}
// Kind is not checked: a slot holding a vector yields its x.
float Shader::GetGlobalFloat(int id) {
  const auto* v = Globals::Get().Find(id);
  return v ? v->m[0][0] : 0.0f;
}
glm::vec4 Shader::GetGlobalVector(int id) {
  const auto* v = Globals::Get().Find(id);
  return v ? v->m[0] : glm::vec4(0.0f);
}
glm::mat4 Shader::GetGlobalMatrix(int id) {
  const auto* v = Globals::Get().Find(id);
  return v ? v->m : glm::mat4(1.0f);
}
Texture* Shader::GetGlobalTexture(int id) {
  const auto* v = Globals::Get().Find(id);
  // The kind test matters because a slot later set to a number still holds its old texture
  // reference.
  return v && v->kind == PropertyValue::Kind::Texture ? v->texture.get() : nullptr;
}

void Shader::EnableKeyword(std::string_view k) {
  Globals::Get().SetKeyword(PropertyToID(k), true);
}
void Shader::DisableKeyword(std::string_view k) {
  Globals::Get().SetKeyword(PropertyToID(k), false);
}
bool Shader::IsKeywordEnabled(std::string_view k) {
  return Globals::Get().KeywordOn(PropertyToID(k));
}
void Shader::ResetGlobals() {
  auto& g = Globals::Get();
  g.values.clear();
  g.keywords.clear();
  // Moves on instead of returning to zero, so a version remembered before the reset no longer
  // matches.
  ++g.version;
}

}  // namespace gfx
