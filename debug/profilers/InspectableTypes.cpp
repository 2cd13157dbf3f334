/*
 * Keeps the process-wide list of inspectable types and answers lookups with a linear scan that
 * returns the first match. Each entry has its own allocation, so the reference from Register stays
 * valid for chained field definitions while the list grows.
 */
#include "debug/profilers/InspectableTypes.h"

#include <algorithm>

namespace RJFramework {
namespace {

std::vector<std::unique_ptr<InspectableType>>& Registry() {
  static auto* types = new std::vector<std::unique_ptr<InspectableType>>();
  return *types;
}

}  // namespace

const InspectableField* InspectableType::FindField(std::string_view name) const {
  for (const InspectableField& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

InspectableType& InspectableType::StaticField(std::string name,
                                              std::function<InspectValue()> read) {
  // The wrapper drops the instance argument, which lets static and instance fields share one
  // reader signature.
  fields_.push_back(
      {std::move(name), true, [read = std::move(read)](const void*) { return read(); }});
  return *this;
}

InspectableType& InspectableTypes::Register(std::string fullName, std::type_index type) {
  return *Registry().emplace_back(std::make_unique<InspectableType>(std::move(fullName), type));
}

void InspectableTypes::Unregister(const InspectableType* type) {
  // Destroys the entry, so pointers from FindType must not be used afterwards. A pointer that is
  // not registered removes nothing.
  std::erase_if(Registry(), [&](const auto& t) { return t.get() == type; });
}

const InspectableType* InspectableTypes::FindType(std::string_view fullName) {
  for (const auto& t : Registry())
    if (t->fullName() == fullName) return t.get();
  return nullptr;
}

const InspectableType* InspectableTypes::FindType(std::type_index type) {
  for (const auto& t : Registry())
    if (t->cppType() == type) return t.get();
  return nullptr;
}

}  // namespace RJFramework
