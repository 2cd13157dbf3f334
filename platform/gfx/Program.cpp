/*
 * Compiles, links and caches a shader's GL programs, one for each requested pass and keyword mask.
 * KeywordMask turns enabled keywords into bits; GetProgram looks the mask up in the pass's table
 * and on a miss calls Build, which compiles both stages and has Introspect list the uniforms. Bit
 * i stands for entry i of the shader's keyword list throughout, so that order must not change
 * while variants exist.
 */
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/internal/DeviceState.h"
#include "platform/gfx/internal/Globals.h"
#include "platform/gfx/internal/Program.h"

namespace gfx {

Shader::Variants::~Variants() {
  Release();
}

void Shader::Variants::Release() {
  if (Device::started())
    for (auto& pass : perPass)
      for (auto& [mask, p] : pass)
        if (p.id) glDeleteProgram(p.id);
  // Empties each table but keeps one per pass, so GetProgram's range check still holds and
  // variants are built again on demand. Pointers it returned earlier are invalid from here on.
  for (auto& pass : perPass) pass.clear();
  compiled = 0;
}

namespace detail {
namespace {

GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    *log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

std::string Preamble(const Shader& shader, std::uint64_t mask, const char* stage) {
  std::string p = "#version 300 es\n#define ";
  p += stage;
  p += " 1\n";
  for (std::size_t i = 0; i < shader.keywords().size(); ++i)
    if (mask & (1ull << i)) p += "#define " + PropertyName(shader.keywords()[i]) + " 1\n";
  p += "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
       "precision highp sampler2DShadow;\n#line 1\n";
  return p;
}

std::string VariantName(const Shader& shader, int pass, std::uint64_t mask) {
  std::string n = shader.name() + " pass " + std::to_string(pass);
  for (std::size_t i = 0; i < shader.keywords().size(); ++i)
    if (mask & (1ull << i)) n += " " + PropertyName(shader.keywords()[i]);
  return n;
}

// Floats kept for a uniform's value in Program::sent.
std::uint32_t SentFloats(const UniformSlot& u) {
  // Vectors take four floats per element whatever their width, so an array of 8 vec3 reserves 32.
  switch (u.type) {
    case GL_FLOAT:
      return static_cast<std::uint32_t>(u.size);
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
      return 4 * static_cast<std::uint32_t>(u.size);
    case GL_FLOAT_MAT4:
      return 16 * static_cast<std::uint32_t>(u.size);
    case GL_INT:
    case GL_BOOL:
      return 1;
    default:
      return 0;  // samplers keep their unit; other types are not sent
  }
}

void Introspect(Program& p) {
  GLint count = 0;
  glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
  // glUniform1i below writes to the program in use, so this one must be current.
  DeviceState::Get().UseProgram(p.id);
  int unit = 0;
  std::uint32_t floats = 0;
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p.id, i, sizeof name, nullptr, &size, &type, name);
    std::string n = name;
    // GL reports arrays as "name[0]"; the property is known by the bare name.
    if (auto b = n.find('['); b != std::string::npos) n.resize(b);
    GLint loc = glGetUniformLocation(p.id, name);
    if (loc < 0) continue;  // a member of a uniform block
    // floats is this uniform's offset into p.sent, taken before its own size is added. A float, a
    // vec4 and a mat4 in that order start at 0, 1 and 5, for a total of 21.
    UniformSlot s{PropertyToID(n), loc, type, size, -1, floats};
    floats += SentFloats(s);
    if (n == "engine_ObjectToWorld")
      p.objectToWorld = s;
    else if (n == "engine_WorldToObject")
      p.worldToObject = s;
    else if (n == "engine_LightData")
      p.lightData = s;
    else if (n == "engine_LightIndices0")
      p.lightIndices0 = s;
    else if (n == "engine_LightIndices1")
      p.lightIndices1 = s;
    else {
      if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW) {
        s.unit = unit++;
        glUniform1i(loc, s.unit);
      }
      p.uniforms.push_back(s);
    }
  }
  // Zeros match the program's real state, as GL sets uniforms to 0 when linking.
  p.sent.assign(floats, 0.0f);
}

Program Build(const Shader& shader, int pass, std::uint64_t mask) {
  Program p;
  const ShaderPass& sp = shader.pass(pass);
  std::string log;
  // Both stages compile the same source and differ by the VERTEX or FRAGMENT define. The fragment
  // stage is skipped after a vertex failure, so log holds the message of the stage that failed.
  GLuint vs = Compile(GL_VERTEX_SHADER, Preamble(shader, mask, "VERTEX") + sp.source, &log);
  GLuint fs =
      vs ? Compile(GL_FRAGMENT_SHADER, Preamble(shader, mask, "FRAGMENT") + sp.source, &log) : 0;
  if (!vs || !fs) {
    engine::EngineLog::Error("shader " + VariantName(shader, pass, mask) + " (" + sp.programPath +
                             "): " + (vs ? "fragment" : "vertex") + " stage: " + log);
    if (vs) glDeleteShader(vs);
    p.failed = true;
    return p;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // Attached shaders are merely marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    glGetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
    engine::EngineLog::Error("shader " + VariantName(shader, pass, mask) + " (" + sp.programPath +
                             "): link: " + buf);
    glDeleteProgram(p.id);
    p.id = 0;
    p.failed = true;
    return p;
  }
  Introspect(p);
  return p;
}

}  // namespace

Program* GetProgram(const Shader& shader, int pass, std::uint64_t mask) {
  auto& v = shader.variants();
  if (pass < 0 || pass >= static_cast<int>(v.perPass.size())) return nullptr;
  auto& table = v.perPass[pass];
  auto it = table.find(mask);
  // Failed builds are stored as well, so a broken variant is compiled and logged once instead of
  // at each request.
  if (it == table.end()) {
    it = table.emplace(mask, Build(shader, pass, mask)).first;
    if (!it->second.failed) ++v.compiled;
  }
  return it->second.failed ? nullptr : &it->second;
}

std::uint64_t KeywordMask(const Shader& shader, const std::vector<int>* material) {
  const auto& g = Globals::Get();
  std::uint64_t mask = 0;
  const auto& kws = shader.keywords();
  // A keyword counts as on if it is set globally or listed by the material, which may be null.
  // With three keywords, the second on globally and the third in the material, the mask is 2 + 4 =
  // 6.
  for (std::size_t i = 0; i < kws.size(); ++i) {
    bool on = g.KeywordOn(kws[i]);
    if (!on && material)
      for (int k : *material)
        if (k == kws[i]) {
          on = true;
          break;
        }
    if (on) mask |= 1ull << i;
  }
  return mask;
}

}  // namespace detail
}  // namespace gfx
