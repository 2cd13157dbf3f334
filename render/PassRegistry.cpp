/*
 * Keeps a process-wide map from pass names to factories, which static registrars fill and Create
 * reads.
 */
#include "render/PassRegistry.h"

#include <map>

#include "render/ScriptablePass.h"

namespace render {

namespace {
std::map<std::string, PassRegistry::Factory, std::less<>>& factories() {
  // Built on first use because registrars in other source files run during static initialisation,
  // in no fixed order, and never destroyed, so it outlives other statics.
  static auto* f = new std::map<std::string, PassRegistry::Factory, std::less<>>();
  return *f;
}
}  // namespace

PassRegistry::Factory PassRegistry::Register(std::string name, Factory factory) {
  // A new name yields an empty previous factory; Create and Has treat an empty one as absent.
  Factory& slot = factories()[std::move(name)];
  Factory previous = std::move(slot);
  slot = std::move(factory);
  return previous;
}

void PassRegistry::Unregister(std::string_view name) {
  auto it = factories().find(name);
  if (it != factories().end()) factories().erase(it);
}

std::unique_ptr<ScriptablePass> PassRegistry::Create(std::string_view name) {
  auto it = factories().find(name);
  if (it == factories().end() || !it->second) return nullptr;
  return it->second();
}

bool PassRegistry::Has(std::string_view name) {
  auto it = factories().find(name);
  return it != factories().end() && it->second;
}

}  // namespace render
