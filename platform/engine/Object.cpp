/*
 * Gives each object an increasing id and a table entry that lasts from its constructor to its
 * destructor. Searches, counts and visits all read that one table. Destroying takes two steps:
 * Destroy marks the object and calls its hook, and the entry goes away only when the destructor
 * runs.
 */
#include "platform/engine/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

namespace engine {
namespace {

struct Registry {
  std::map<int, Object*> live;  // ordered by id: creation order
  int nextId = 1;
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: objects may outlive static teardown
  return *r;
}

}  // namespace

Object::Object(std::string name)
    : instanceId_(registry().nextId++),
      name_(std::move(name)),
      anchor_(std::make_shared<detail::ObjectAnchor>()) {
  anchor_->object = this;
  registry().live.emplace(instanceId_, this);
}

Object::Object(const Object& other) : Object(other.name_) {}

// Weak handles share the anchor, so clearing its pointer here empties them all together.
Object::~Object() {
  anchor_->object = nullptr;
  registry().live.erase(instanceId_);
}

std::size_t Object::RuntimeMemoryBytes() const {
  return sizeof(*this) + name_.capacity();
}

std::string_view Object::TypeName() const {
  return "Object";
}

void Object::Destroy(Object* object) {
  if (!object || object->destroying_) return;
  // Marked before the hook runs, so a second Destroy from inside the hook returns early.
  object->destroying_ = true;
  object->OnDestroyRequested();
}

void Object::OnDestroyRequested() {}

std::vector<Object*> Objects::All() {
  std::vector<Object*> out;
  out.reserve(registry().live.size());
  for (auto& [id, o] : registry().live) out.push_back(o);
  return out;
}

void Objects::ForEach(const std::function<void(Object*)>& visit) {
  for (auto& [id, o] : registry().live) visit(o);
}

std::size_t Objects::Count() {
  return registry().live.size();
}

Object* Objects::FindById(int instanceId) {
  auto it = registry().live.find(instanceId);
  return it == registry().live.end() ? nullptr : it->second;
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // The demangled text comes from malloc and is released with free; on failure the raw name is
  // used.
  char* s = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && s ? s : type.name();
  std::free(s);
  return out;
}

}  // namespace engine
