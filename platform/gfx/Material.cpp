/*
 * Stores property values and keywords on top of a shader, and holds the asset objects whose
 * ownership has been handed over. Values sit in a vector sorted by property id: setters go through
 * Slot, which finds or inserts the entry, and getters go through Find, with floats and vectors
 * then trying the shader's declared default. Changes to shader, values and keywords raise
 * version_, so a reader can notice them. The Assets half keeps adopted objects alive and frees
 * those marked as destroyed when asked.
 */
#include "platform/gfx/Material.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/internal/Globals.h"

namespace gfx {

// An empty name takes the shader's. A null shader is accepted: the error is logged, and later
// queries report the Geometry queue and no passes.
Material::Material(Shader* shader, std::string name)
    : engine::Object(name.empty() && shader ? shader->name() : std::move(name)), shader_(shader) {
  if (!shader)
    engine::EngineLog::Error("Material \"" + this->name() +
                             "\": no shader; the material draws nothing");
}

// version_ is not copied, so the new material counts its changes from 0.
Material::Material(const Material& o)
    : engine::Object(o),
      shader_(o.shader_),
      renderQueue_(o.renderQueue_),
      props_(o.props_),
      keywords_(o.keywords_) {}

Material::~Material() = default;

void Material::SetShader(Shader* shader) {
  shader_ = shader;
  ++version_;
}

int Material::renderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

// Raises the version before the caller writes, since handing out the reference implies a change.
// The reference is good only until the next insertion, which may move the elements.
PropertyValue& Material::Slot(int id) {
  ++version_;
  // Finds the first id not below the wanted one, which is also the insertion point that keeps the
  // order: with ids 3 and 8 stored, 5 is inserted before 8.
  auto it = std::lower_bound(props_.begin(), props_.end(), id,
                             [](const auto& p, int k) { return p.first < k; });
  if (it == props_.end() || it->first != id) it = props_.insert(it, {id, PropertyValue{}});
  return it->second;
}

const PropertyValue* Material::Find(int id) const {
  auto it = std::lower_bound(props_.begin(), props_.end(), id,
                             [](const auto& p, int k) { return p.first < k; });
  return it != props_.end() && it->first == id ? &it->second : nullptr;
}

void Material::SetFloat(int id, float v) {
  detail::StoreFloat(Slot(id), v);
}
void Material::SetVector(int id, const glm::vec4& v) {
  detail::StoreVector(Slot(id), v);
}
void Material::SetMatrix(int id, const glm::mat4& v) {
  detail::StoreMatrix(Slot(id), v);
}
void Material::SetTexture(int id, Texture* t) {
  auto& s = Slot(id);
  s.kind = PropertyValue::Kind::Texture;
  s.texture = t;
}
void Material::SetFloatArray(int id, std::span<const float> v) {
  detail::StoreArray(Slot(id), PropertyValue::Kind::FloatArray, v.data(), v.size());
}
void Material::SetVectorArray(int id, std::span<const glm::vec4> v) {
  detail::StoreArray(Slot(id), PropertyValue::Kind::VectorArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 4);
}
void Material::SetMatrixArray(int id, std::span<const glm::mat4> v) {
  detail::StoreArray(Slot(id), PropertyValue::Kind::MatrixArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 16);
}

namespace {
// The shader's declared default of a property, when it has one.
const Shader::PropertyDefault* Default(const Shader* s, int id) {
  if (!s) return nullptr;
  for (auto& d : s->propertyDefaults())
    if (d.id == id) return &d;
  return nullptr;
}
}  // namespace

float Material::GetFloat(int id) const {
  if (const auto* v = Find(id)) return v->m[0][0];
  const auto* d = Default(shader(), id);
  return d ? d->value.x : 0.0f;
}
glm::vec4 Material::GetVector(int id) const {
  if (const auto* v = Find(id)) return v->m[0];
  const auto* d = Default(shader(), id);
  return d ? d->value : glm::vec4(0.0f);
}
// Unlike floats and vectors, matrices do not consult the shader's defaults; a missing one reads as
// identity.
glm::mat4 Material::GetMatrix(int id) const {
  const auto* v = Find(id);
  return v ? v->m : glm::mat4(1.0f);
}
Texture* Material::GetTexture(int id) const {
  const auto* v = Find(id);
  return v && v->kind == PropertyValue::Kind::Texture ? v->texture.get() : nullptr;
}
// True for a declared default too, so a property counts even when this material never set it.
bool Material::HasProperty(int id) const {
  return Find(id) || Default(shader(), id);
}

void Material::EnableKeyword(std::string_view k) {
  int id = PropertyToID(k);
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), id);
  if (it == keywords_.end() || *it != id) keywords_.insert(it, id);
  ++version_;
}
void Material::DisableKeyword(std::string_view k) {
  int id = PropertyToID(k);
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), id);
  if (it != keywords_.end() && *it == id) keywords_.erase(it);
  ++version_;
}
bool Material::IsKeywordEnabled(std::string_view k) const {
  return std::binary_search(keywords_.begin(), keywords_.end(), PropertyToID(k));
}
std::vector<std::string> Material::shaderKeywords() const {
  std::vector<std::string> out;
  for (int id : keywords_) out.push_back(PropertyName(id));
  return out;
}

int Material::FindPass(std::string_view passName) const {
  return shader_ ? shader_->FindPassByName(passName) : -1;
}

std::size_t Material::RuntimeMemoryBytes() const {
  std::size_t arrays = 0;
  for (auto& [id, value] : props_) arrays += value.array.capacity() * sizeof(float);
  // Capacity is used because it reflects the memory held. sizeof does not evaluate props_[0], so
  // an empty vector is fine.
  return sizeof(*this) + name().capacity() + props_.capacity() * sizeof(props_[0]) + arrays +
         keywords_.capacity() * sizeof(int);
}

// --- Assets ---
namespace {
std::vector<std::unique_ptr<engine::Object>>& store() {
  // Allocated once and never deleted, so stored objects are not destroyed during static teardown.
  static auto* s = new std::vector<std::unique_ptr<engine::Object>>();
  return *s;
}
}  // namespace

void Assets::AdoptObject(std::unique_ptr<engine::Object> object) {
  if (object) store().push_back(std::move(object));
}

void Assets::FreeDestroyed() {
  // Moved out first: freeing an object may touch the store.
  auto& s = store();
  std::vector<std::unique_ptr<engine::Object>> dead;
  for (auto& o : s)
    if (o->IsDestroying()) dead.push_back(std::move(o));
  // The moved-from pointers are null now. They leave the store before any of the dead objects is
  // freed, so a destructor that adopts an object meets a consistent vector.
  std::erase_if(s, [](const auto& o) { return !o; });
  dead.clear();
}

std::size_t Assets::count() {
  return store().size();
}

void Assets::FreeAll() {
  auto dead = std::move(store());
  store().clear();
  // Anything adopted by a destructor during this step lands in the emptied store and stays there.
  dead.clear();
}

}  // namespace gfx
