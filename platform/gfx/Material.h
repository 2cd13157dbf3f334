#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Shader.h"

namespace gfx {

class Texture;

// One stored property value of a material (or of the globals).
struct PropertyValue {
  enum class Kind : std::uint8_t {
    None,
    Float,
    Vector,
    Matrix,
    Texture,
    FloatArray,
    VectorArray,
    MatrixArray
  };
  Kind kind = Kind::None;
  glm::mat4 m{0.0f};  // Float in m[0][0], Vector in m[0], Matrix whole
  engine::ObjectRef<Texture> texture;
  std::vector<float> array;  // the array kinds, tightly packed
};

// Shader plus property values and keywords. A material value beats a global value of the same
// id; a shader default is used when neither exists.
class Material : public engine::Object {
 public:
  // A material of no shader logs an error and draws nothing.
  explicit Material(Shader* shader, std::string name = {});
  Material(const Material& other);  // same shader, values and keywords; a new object
  ~Material() override;

  Shader* shader() const { return shader_.get(); }
  void SetShader(Shader* shader);

  // Render queue: the material's own when set (>= 0), else the shader's.
  int renderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  void SetFloat(int id, float v);
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  void SetVector(int id, const glm::vec4& v);
  void SetColor(int id, const Color& v) { SetVector(id, v); }
  void SetMatrix(int id, const glm::mat4& v);
  void SetTexture(int id, Texture* t);
  void SetFloatArray(int id, std::span<const float> v);
  void SetVectorArray(int id, std::span<const glm::vec4> v);
  void SetMatrixArray(int id, std::span<const glm::mat4> v);
  float GetFloat(int id) const;
  int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
  glm::vec4 GetVector(int id) const;
  Color GetColor(int id) const { return GetVector(id); }
  glm::mat4 GetMatrix(int id) const;
  Texture* GetTexture(int id) const;
  bool HasProperty(int id) const;
  // Name forms.
  void SetFloat(std::string_view n, float v) { SetFloat(PropertyToID(n), v); }
  void SetInt(std::string_view n, int v) { SetInt(PropertyToID(n), v); }
  void SetVector(std::string_view n, const glm::vec4& v) { SetVector(PropertyToID(n), v); }
  void SetColor(std::string_view n, const Color& v) { SetVector(PropertyToID(n), v); }
  void SetMatrix(std::string_view n, const glm::mat4& v) { SetMatrix(PropertyToID(n), v); }
  void SetTexture(std::string_view n, Texture* t) { SetTexture(PropertyToID(n), t); }
  float GetFloat(std::string_view n) const { return GetFloat(PropertyToID(n)); }
  glm::vec4 GetVector(std::string_view n) const { return GetVector(PropertyToID(n)); }
  Texture* GetTexture(std::string_view n) const { return GetTexture(PropertyToID(n)); }
  bool HasProperty(std::string_view n) const { return HasProperty(PropertyToID(n)); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  std::vector<std::string> shaderKeywords() const;

  int passCount() const { return shader_ ? shader_->passCount() : 0; }
  int FindPass(std::string_view passName) const;

  std::string_view TypeName() const override { return "Material"; }
  std::size_t RuntimeMemoryBytes() const override;

  // Internal, for the draw path.
  const PropertyValue* Find(int id) const;
  const std::vector<int>& keywordIds() const { return keywords_; }
  unsigned version() const { return version_; }

 private:
  PropertyValue& Slot(int id);
  engine::ObjectRef<Shader> shader_;
  int renderQueue_ = -1;
  std::vector<std::pair<int, PropertyValue>> props_;  // sorted by id
  std::vector<int> keywords_;                         // sorted keyword ids
  unsigned version_ = 0;
};

// Makes the object owned by the asset store: Object::Destroy then frees it at the end of the
// frame (gfx::RenderFrame or Assets::FreeDestroyed). Returns the raw pointer.
class Assets {
 public:
  template <class T>
  static T* Adopt(std::unique_ptr<T> object) {
    T* raw = object.get();
    AdoptObject(std::unique_ptr<engine::Object>(object.release()));
    return raw;
  }
  static void FreeDestroyed();
  static std::size_t count();
  // Frees everything the store owns (device shutdown, tests).
  static void FreeAll();

 private:
  static void AdoptObject(std::unique_ptr<engine::Object> object);
};

// An object that exists and is not being destroyed ("destroyed counts as missing").
inline bool Alive(const engine::Object* o) {
  return o && !o->IsDestroying();
}

}  // namespace gfx
