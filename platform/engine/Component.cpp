#include "platform/engine/Component.h"

#include <map>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <utility>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

Component::Component() = default;

// Method tables are left empty on purpose: a copied lambda that captured the original's `this`
// would act on the original. Owner and lifecycle flags also start at their defaults, so the clone
// goes through its own start-up.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

// Precondition: the component is attached, since owner_ is dereferenced without a null test.
Transform& Component::transform() const {
  return owner_->transform();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored here, so a change made before OnCreate or under an inactive object
  // is kept; World hears only of changes that take effect now.
  if (!owner_ || !awakened_ || IsDestroying() || !owner_->activeInHierarchy()) return;
  if (enabled)
    World::Get().EnableCallback(this);
  else
    World::Get().DisableCallback(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !IsDestroying();
}

namespace {
thread_local const std::string* readingFields = nullptr;
}

void RefuseField(std::string_view why) {
  std::string text = readingFields ? *readingFields + ": " : std::string("serialized field ");
  EngineLog::Error(text += why);
}

void Component::ReadFields(const nlohmann::json&) {}

void Component::ReadFieldsFrom(const nlohmann::json& fields, const std::string& where) {
  const std::string* outer = std::exchange(readingFields, &where);
  struct Restore {
    const std::string* outer;
    ~Restore() { readingFields = outer; }
  } restore{outer};
  ReadFields(fields);
}

void Component::RemapReferences(const CloneMap&) {}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine.valid()) return {};
  if (IsDestroying() || !owner_ || !owner_->activeInHierarchy()) {
    EngineLog::Error("StartRoutine: '" + name() + "' (" + std::string(TypeName()) +
                     ") is inactive or destroyed; the routine does not run");
    return {};
  }
  // release() gives the routine up to World, which runs it from now on.
  return RoutineHandle{World::Get().StartRoutine(this, routine.release())};
}

void Component::StopRoutine(RoutineHandle handle) {
  if (handle) World::Get().StopRoutine(handle.id);
}

void Component::StopAllRoutines() {
  World::Get().StopRoutines(this);
}

void Component::DefineMethod(std::string name, std::function<void()> fn) {
  methods_[std::move(name)] = std::move(fn);
}

void Component::DefineMessage(std::string name, std::function<void(const std::string&)> fn) {
  messages_[std::move(name)] = std::move(fn);
}

bool Component::HasMethod(std::string_view name) const {
  return methods_.count(std::string(name)) || messages_.count(std::string(name));
}

void Component::Invoke(const std::string& name, float delay) {
  if (!HasMethod(name)) {
    EngineLog::Error("Invoke: " + std::string(TypeName()) + " has no method named '" + name + "'");
    return;
  }
  // The due time is absolute on the scaled clock: at time 12.5 a delay of 2 gives 14.5, and a
  // negative delay counts as 0.
  World::Get().AddInvoke(this, name, Time::timeAsDouble() + (delay > 0 ? delay : 0));
}

void Component::CancelInvoke(const std::string& name) {
  World::Get().CancelInvokes(this, &name);
}

void Component::CancelInvoke() {
  World::Get().CancelInvokes(this, nullptr);
}

bool Component::IsInvoking(const std::string& name) const {
  return World::Get().IsInvoking(this, name);
}

bool Component::ReceiveMessage(std::string_view name, const std::string& arg) {
  auto key = std::string(name);
  // A message handler wins over a method of the same name; the method is the fallback and runs
  // without `arg`.
  if (auto it = messages_.find(key); it != messages_.end()) {
    auto fn = it->second;  // the handler may redefine itself
    fn(arg);
    return true;
  }
  if (auto it = methods_.find(key); it != methods_.end()) {
    auto fn = it->second;
    fn();
    return true;
  }
  return false;
}

std::string_view Component::TypeName() const {
  // typeid of a polymorphic object yields the derived type, so subclasses need no override for
  // their name.
  return ComponentRegistry::NameOf(typeid(*this));
}

std::size_t Component::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity();
}

void Component::OnDestroyRequested() {
  World::Get().QueueDestroy(this);
}

namespace {
struct Entry {
  std::string name;
  ComponentRegistry::Factory factory;
  ComponentRegistry::Cloner cloner;
};
struct Registry {
  std::map<std::string, Entry, std::less<>> byName;
  // Points into byName's nodes; std::map never moves a node on insertion, so the pointers survive
  // later registrations.
  std::map<std::type_index, Entry*> byType;
  std::map<std::type_index, std::string> unregisteredNames;
};
Registry& registry() {
  // Built on first use, because registrars in other source files run during static initialization
  // in no fixed order. It is never deleted, so it also outlives static destructors.
  static Registry* r = new Registry();
  return *r;
}
}  // namespace

void ComponentRegistry::Register(std::string name, const std::type_info& type, Factory factory,
                                 Cloner cloner) {
  auto& r = registry();
  auto& e = r.byName[name];
  e = Entry{name, std::move(factory), std::move(cloner)};
  r.byType[std::type_index(type)] = &e;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(name);
  if (it == r.byName.end()) return nullptr;
  return it->second.factory();
}

std::unique_ptr<Component> ComponentRegistry::Clone(const Component& original) {
  auto& r = registry();
  auto it = r.byType.find(std::type_index(typeid(original)));
  if (it == r.byType.end()) {
    EngineLog::Error("Instantiate: component type " + DemangledName(typeid(original)) +
                     " is not registered and cannot be cloned");
    return nullptr;
  }
  return it->second->cloner(original);
}

bool ComponentRegistry::Has(std::string_view name) {
  return registry().byName.find(name) != registry().byName.end();
}

std::string_view ComponentRegistry::NameOf(const std::type_info& type) {
  auto& r = registry();
  std::type_index key(type);
  if (auto it = r.byType.find(key); it != r.byType.end()) return it->second->name;
  // Demangles once per type and keeps the string, since the returned view needs storage that stays
  // in place.
  auto [it, fresh] = r.unregisteredNames.try_emplace(key);
  if (fresh) it->second = DemangledName(type);
  return it->second;
}

}  // namespace engine
