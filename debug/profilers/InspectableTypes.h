#pragma once

// Types that the collection profiler can look into, by full name, with their fields by name.
// C++ has no run-time reflection, so loaded code registers what it wants inspected:
//
//   auto& t = InspectableTypes::RegisterType<Bag>("Game.Bag");
//   t.StaticField("s_Bags", [] { return InspectValue::Collection(s_Bags.size()); });
//   t.InstanceField<Bag>("m_Items", [](const Bag& b) { return
//   InspectValue::Collection(b.items.size()); }); t.StaticField("Instance", [] { return
//   InspectValue::Of(Bag::instance); });
//
// Lookups go through the types in registration order, the first of a name winning; a module
// registers its types when it loads, so that is the modules' load order. A module removes its
// types (Unregister) before it is unloaded. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace RJFramework {

class InspectableType;

// The value of a field: none, an object (of a registered type when `type` is set), and/or a
// collection with its element count.
struct InspectValue {
  const void* object = nullptr;
  const InspectableType* type = nullptr;  // the object's concrete type, when registered
  std::optional<std::size_t> count;       // set for a collection that reports its count

  static InspectValue Collection(std::size_t count) { return {nullptr, nullptr, count}; }
  // The object behind `pointer` (none for null), typed by its concrete type when polymorphic.
  template <class T>
  static InspectValue Of(const T* pointer);
  explicit operator bool() const { return object || count; }
};

struct InspectableField {
  std::string name;
  bool isStatic = false;
  // Reads the field of `instance` (ignored, and null, for a static field).
  std::function<InspectValue(const void* instance)> read;
};

class InspectableType {
 public:
  InspectableType(std::string fullName, std::type_index type)
      : fullName_(std::move(fullName)), type_(type) {}
  const std::string& fullName() const { return fullName_; }
  std::type_index cppType() const { return type_; }
  const std::vector<InspectableField>& fields() const { return fields_; }
  // The first field of that name, static or not; null when there is none.
  const InspectableField* FindField(std::string_view name) const;

  InspectableType& StaticField(std::string name, std::function<InspectValue()> read);
  // T is the registered type itself: the instance handed over is the whole object.
  template <class T>
  InspectableType& InstanceField(std::string name, std::function<InspectValue(const T&)> read) {
    fields_.push_back({std::move(name), false, [read = std::move(read)](const void* instance) {
                         return instance ? read(*static_cast<const T*>(instance)) : InspectValue{};
                       }});
    return *this;
  }

 private:
  std::string fullName_;
  std::type_index type_;
  std::vector<InspectableField> fields_;
};

class InspectableTypes {
 public:
  template <class T>
  static InspectableType& RegisterType(std::string fullName) {
    return Register(std::move(fullName), std::type_index(typeid(T)));
  }
  static void Unregister(const InspectableType* type);
  // The first registered type of exactly that full name; null when none.
  static const InspectableType* FindType(std::string_view fullName);
  // The first registered type of that C++ type; null when none.
  static const InspectableType* FindType(std::type_index type);

 private:
  static InspectableType& Register(std::string fullName, std::type_index type);
};

template <class T>
InspectValue InspectValue::Of(const T* pointer) {
  if (!pointer) return {};
  // Fields of the concrete type read from the whole object, not from a base part of it.
  if constexpr (std::is_polymorphic_v<T>)
    return {dynamic_cast<const void*>(pointer), InspectableTypes::FindType(typeid(*pointer)), {}};
  else
    return {pointer, InspectableTypes::FindType(typeid(T)), {}};
}

}  // namespace RJFramework
