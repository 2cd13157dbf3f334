/*
 * Looks up built-in shaders by name, parses each on first use and keeps it for later calls. A
 * single registry maps shader names to embedded files and owns the loaded shaders, so the pointers
 * from Find are borrowed and must not be deleted. The index of names is built once, when Find
 * first misses the loaded shaders or when BuiltinNames is called.
 */
#include "platform/gfx/Shader.h"

#include <map>
#include <sstream>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/internal/Embedded.h"
#include "platform/gfx/internal/Program.h"
#include "platform/gfx/internal/ShaderParser.h"

namespace gfx {
namespace {

struct Registry {
  std::map<std::string, std::string, std::less<>> fileOfShader;  // shader name -> file
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> loaded;
  bool indexed = false;

  // Reads each file only as far as its Shader line, so listing the names does not parse whole
  // shaders.
  void Index() {
    if (indexed) return;
    indexed = true;
    for (int i = 0; i < detail::kEmbeddedFileCount; ++i) {
      std::string_view file = detail::kEmbeddedFiles[i].name;
      if (!file.ends_with(".shader")) continue;
      std::string_view text(detail::kEmbeddedFiles[i].data, detail::kEmbeddedFiles[i].size);
      std::istringstream in{std::string(text)};
      std::string ln;
      while (std::getline(in, ln)) {
        auto t = detail::ShaderTokens(ln);
        if (t.size() >= 2 && t[0] == "Shader") {
          // emplace does not overwrite, so the first file in the embedded table keeps the name.
          if (!fileOfShader.emplace(t[1], std::string(file)).second)
            engine::EngineLog::Warning("shader \"" + t[1] + "\" is defined twice; " +
                                       std::string(file) + " is ignored");
          break;
        }
      }
    }
  }
};
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Shader::Shader() : variants_(std::make_unique<Variants>()) {}
Shader::~Shader() = default;

Shader* Shader::Find(std::string_view name) {
  auto& r = registry();
  if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second.get();
  r.Index();
  auto f = r.fileOfShader.find(name);
  if (f == r.fileOfShader.end()) return nullptr;  // a missing shader is nothing, not an error
  std::string_view text;
  detail::FindEmbedded(f->second, &text);
  std::string error;
  // A failed parse is not remembered: each later Find of that name parses the file and logs the
  // error again.
  auto shader = FromSource(text, &error);
  if (!shader) {
    engine::EngineLog::Error("shader " + f->second + ": " + error);
    return nullptr;
  }
  Shader* raw = shader.get();
  r.loaded.emplace(std::string(name), std::move(shader));
  return raw;
}

std::unique_ptr<Shader> Shader::FromSource(std::string_view text, std::string* error) {
  auto shader = detail::ParseShader(text, error);
  // The variants need one slot per pass, and the number of passes is known only after parsing.
  if (shader) shader->variants_->perPass.resize(shader->passes_.size());
  return shader;
}

std::vector<std::string> Shader::BuiltinNames() {
  auto& r = registry();
  r.Index();
  std::vector<std::string> out;
  for (auto& [name, file] : r.fileOfShader) out.push_back(name);
  return out;
}

int Shader::FindPass(ShaderTagId lightMode) const {
  static const ShaderTagId kDefault("DefaultUnlit");
  for (int i = 0; i < passCount(); ++i) {
    // An id of 0 means the pass has no tag, and such a pass is matched as "DefaultUnlit".
    ShaderTagId tag = passes_[i].lightMode.id ? passes_[i].lightMode : kDefault;
    if (tag == lightMode) return i;
  }
  return -1;
}

int Shader::FindPassByName(std::string_view name) const {
  for (int i = 0; i < passCount(); ++i)
    if (passes_[i].name == name) return i;
  return -1;
}

int Shader::compiledVariantCount() const {
  return variants_->compiled;
}

// Counts string and vector capacities rather than sizes, since the reserved space is what occupies
// memory.
std::size_t Shader::RuntimeMemoryBytes() const {
  std::size_t bytes = sizeof(*this) + name().capacity() + passes_.capacity() * sizeof(ShaderPass) +
                      keywords_.capacity() * sizeof(int) +
                      defaults_.capacity() * sizeof(PropertyDefault);
  for (const ShaderPass& p : passes_)
    bytes += p.name.capacity() + p.programPath.capacity() + p.source.capacity();
  for (const PropertyDefault& d : defaults_) bytes += d.texture.capacity();
  return bytes;
}

}  // namespace gfx
