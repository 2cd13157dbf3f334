/*
 * Turns the text of a shader description into a Shader in one forward pass over its lines. Parse
 * splits a line into tokens and acts on the first: settings of the whole shader are stored on it
 * directly, the rest goes to PassLine while a pass is open. Program text, from a built-in file or
 * an inline block, runs through ResolveIncludes, so a pass ends up with one flat source. Failures
 * go through Fail, whose false travels up until Parse drops the half-built shader and returns
 * null.
 */
#include "platform/gfx/internal/ShaderParser.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/gfx/Drawing.h"
#include "platform/gfx/internal/Embedded.h"

namespace gfx {

// ---------------------------------------------------------------------------------------------
// The shader description format:
//   Shader "Name"            Queue Geometry|Transparent|2450   Keywords A B C
//   Property _Color vector 1 1 1 1 | Property _MainTex texture white | Property _Cull float 2
//   Pass "Name"  Tags LightMode=ForwardLit Cull/ZTest/ZWrite/Blend/BlendOp/ColorMask/Offset/Stencil
//   Program file.glsl   or   GLSL ... ENDGLSL   EndPass
// A state value in brackets ([_Cull]) is read from the material or global float of that name.
struct ShaderParser {
  // Holds the first failure only. Neither this nor the line counter is reset, so one parser object
  // serves one text.
  std::string error;
  int line = 0;

  // Splits on spaces, tabs, commas and carriage returns, so "Offset -1, -1" gives three tokens and
  // files with CRLF endings read the same. Quotes keep separators inside a token and are dropped
  // themselves.
  static std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',' || s[i] == '\r')) ++i;
      if (i >= s.size()) break;
      if (s[i] == '"') {
        // A quote that is not closed takes the rest of the line. An empty pair of quotes still
        // yields a token, the empty string.
        std::size_t j = s.find('"', i + 1);
        if (j == std::string::npos) j = s.size();
        out.push_back(s.substr(i + 1, j - i - 1));
        i = j + 1;
      } else {
        // A quote in the middle of a word does not start a quoted token; it stays as an ordinary
        // character.
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != ',' && s[j] != '\r') ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
      }
    }
    return out;
  }

  // Keeps the earliest message, as the one nearest the cause, and returns false so that a caller
  // can write "return Fail(...)" from any bool method.
  bool Fail(const std::string& what) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // Reads a state word through its table, or a bracketed name as a property reference. For
  // "[_Cull]" the brackets are cut off and the id of "_Cull" is stored; value keeps its default,
  // because a non-zero propertyId takes precedence over it. The match is case-sensitive.
  template <class E>
  bool Enum(const std::string& tok, const std::map<std::string, E>& table, StateValue<E>* out) {
    if (tok.size() > 2 && tok.front() == '[' && tok.back() == ']') {
      out->propertyId = PropertyToID(tok.substr(1, tok.size() - 2));
      return true;
    }
    auto it = table.find(tok);
    if (it == table.end()) return Fail("unknown value " + tok);
    out->value = it->second;
    return true;
  }
  // The numeric counterpart of Enum, with the same bracket form.
  bool Number(const std::string& tok, StateValue<float>* out) {
    if (tok.size() > 2 && tok.front() == '[' && tok.back() == ']') {
      out->propertyId = PropertyToID(tok.substr(1, tok.size() - 2));
      return true;
    }
    char* end = nullptr;
    // strtof leaves end at the start of the text when it could convert nothing; that is the only
    // case rejected. Text after a valid number is ignored.
    out->value = std::strtof(tok.c_str(), &end);
    if (end == tok.c_str()) return Fail("not a number: " + tok);
    return true;
  }

  // Some functions have two spellings, such as LEqual and LessEqual. "Off" maps to Disabled, which
  // is a different value from Always. The table is built on first use and shared by all parsers.
  static const std::map<std::string, CompareFunction>& Compares() {
    static const std::map<std::string, CompareFunction> t{
        {"Never", CompareFunction::Never},
        {"Less", CompareFunction::Less},
        {"Equal", CompareFunction::Equal},
        {"LEqual", CompareFunction::LessEqual},
        {"LessEqual", CompareFunction::LessEqual},
        {"Greater", CompareFunction::Greater},
        {"NotEqual", CompareFunction::NotEqual},
        {"GEqual", CompareFunction::GreaterEqual},
        {"GreaterEqual", CompareFunction::GreaterEqual},
        {"Always", CompareFunction::Always},
        {"Off", CompareFunction::Disabled},
        {"Disabled", CompareFunction::Disabled}};
    return t;
  }
  static const std::map<std::string, BlendMode>& Blends() {
    static const std::map<std::string, BlendMode> t{
        {"Zero", BlendMode::Zero},
        {"One", BlendMode::One},
        {"DstColor", BlendMode::DstColor},
        {"SrcColor", BlendMode::SrcColor},
        {"OneMinusDstColor", BlendMode::OneMinusDstColor},
        {"SrcAlpha", BlendMode::SrcAlpha},
        {"OneMinusSrcColor", BlendMode::OneMinusSrcColor},
        {"DstAlpha", BlendMode::DstAlpha},
        {"OneMinusDstAlpha", BlendMode::OneMinusDstAlpha},
        {"SrcAlphaSaturate", BlendMode::SrcAlphaSaturate},
        {"OneMinusSrcAlpha", BlendMode::OneMinusSrcAlpha}};
    return t;
  }
  static const std::map<std::string, StencilOp>& StencilOps() {
    static const std::map<std::string, StencilOp> t{{"Keep", StencilOp::Keep},
                                                    {"Zero", StencilOp::Zero},
                                                    {"Replace", StencilOp::Replace},
                                                    {"IncrSat", StencilOp::IncrementSaturate},
                                                    {"DecrSat", StencilOp::DecrementSaturate},
                                                    {"Invert", StencilOp::Invert},
                                                    {"IncrWrap", StencilOp::IncrementWrap},
                                                    {"DecrWrap", StencilOp::DecrementWrap}};
    return t;
  }

  // Applies one line inside a pass; t holds at least the keyword, as Parse skips empty lines.
  // Settings write over the defaults of RenderState, so a line left out keeps its default and a
  // repeated plain value takes the last one given.
  bool PassLine(const std::vector<std::string>& t, ShaderPass& pass) {
    const std::string& k = t[0];
    RenderState& s = pass.state;
    // The count includes the keyword itself: need(2) asks for one value, need(3) for two. It is
    // tested before t[1] or t[2] is read, which would otherwise run past the end of the vector.
    auto need = [&](std::size_t n) { return t.size() >= n ? true : Fail(k + " needs a value"); };
    if (k == "Name") return need(2) && (pass.name = t[1], true);
    if (k == "Tags") {
      for (std::size_t i = 1; i < t.size(); ++i) {
        auto eq = t[i].find('=');
        if (eq == std::string::npos) return Fail("tag without '=': " + t[i]);
        // Other tags are accepted and dropped; they only have to contain an equals sign.
        if (t[i].substr(0, eq) == "LightMode") pass.lightMode = ShaderTagId(t[i].substr(eq + 1));
      }
      return true;
    }
    if (k == "Cull") {
      static const std::map<std::string, CullMode> m{
          {"Off", CullMode::Off}, {"Front", CullMode::Front}, {"Back", CullMode::Back}};
      return need(2) && Enum(t[1], m, &s.cull);
    }
    if (k == "ZTest") return need(2) && Enum(t[1], Compares(), &s.zTest);
    if (k == "ZWrite") {
      static const std::map<std::string, bool> m{{"On", true}, {"Off", false}};
      return need(2) && Enum(t[1], m, &s.zWrite);
    }
    // Takes "Off", two factors for colour and alpha alike, or four factors with the alpha pair
    // last. "Blend SrcAlpha OneMinusSrcAlpha One Zero" has five tokens, so alpha gets One and
    // Zero.
    if (k == "Blend") {
      if (!need(2)) return false;
      if (t[1] == "Off") return (s.blendEnabled = false, true);
      if (!need(3)) return false;
      s.blendEnabled = true;
      if (!Enum(t[1], Blends(), &s.srcBlend) || !Enum(t[2], Blends(), &s.dstBlend)) return false;
      if (t.size() >= 5)
        return Enum(t[3], Blends(), &s.srcBlendAlpha) && Enum(t[4], Blends(), &s.dstBlendAlpha);
      // The whole StateValue is copied, so a colour factor read from a property makes the alpha
      // factor follow that same property.
      s.srcBlendAlpha = s.srcBlend;
      s.dstBlendAlpha = s.dstBlend;
      return true;
    }
    if (k == "BlendOp") {
      static const std::map<std::string, BlendOp> m{{"Add", BlendOp::Add},
                                                    {"Sub", BlendOp::Subtract},
                                                    {"RevSub", BlendOp::ReverseSubtract},
                                                    {"Min", BlendOp::Min},
                                                    {"Max", BlendOp::Max}};
      return need(2) && Enum(t[1], m, &s.blendOp);
    }
    if (k == "ColorMask") {
      if (!need(2)) return false;
      // The mask is an int and Number fills a float, so a temporary takes the reference and only
      // its property id is carried over.
      if (t[1].front() == '[') {
        StateValue<float> v;
        if (!Number(t[1], &v)) return false;
        s.colorMask.propertyId = v.propertyId;
        return true;
      }
      // Each letter adds its channel: "RGB" sets red, green and blue and leaves alpha unwritten. A
      // value without any of the four letters, such as "0", gives an empty mask, which turns
      // colour writes off.
      int mask = 0;
      for (char c : t[1]) {
        if (c == 'R') mask |= kRed;
        if (c == 'G') mask |= kGreen;
        if (c == 'B') mask |= kBlue;
        if (c == 'A') mask |= kAlpha;
      }
      s.colorMask.value = mask;
      return true;
    }
    if (k == "Offset")
      return need(3) && Number(t[1], &s.offsetFactor) && Number(t[2], &s.offsetUnits);
    // The line alone switches the stencil test on; its keys then come in pairs, as in "Stencil Ref
    // 1 Comp Equal". Keys not named keep their defaults, so the pairs may be spread over several
    // lines.
    if (k == "Stencil") {
      s.stencil.enabled = true;
      for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
        const std::string& key = t[i];
        const std::string& v = t[i + 1];
        bool ok = key == "Ref"         ? Number(v, &s.stencil.ref)
                  : key == "ReadMask"  ? Number(v, &s.stencil.readMask)
                  : key == "WriteMask" ? Number(v, &s.stencil.writeMask)
                  : key == "Comp"      ? Enum(v, Compares(), &s.stencil.comp)
                  : key == "Pass"      ? Enum(v, StencilOps(), &s.stencil.pass)
                  : key == "Fail"      ? Enum(v, StencilOps(), &s.stencil.fail)
                  : key == "ZFail"     ? Enum(v, StencilOps(), &s.stencil.zFail)
                                       : Fail("unknown stencil key " + key);
        if (!ok) return false;
      }
      return true;
    }
    // Loads the program from the embedded table and flattens it at once. The path is kept for
    // messages, since the text alone no longer tells where it came from.
    if (k == "Program") {
      if (!need(2)) return false;
      std::string_view text;
      if (!detail::FindEmbedded(t[1], &text)) return Fail("no built-in program " + t[1]);
      pass.programPath = t[1];
      return ResolveIncludes(text, &pass.source, 0);
    }
    return Fail("unknown pass setting " + k);
  }

  // Appends text to out with each #include line replaced by the contents of the named file,
  // recursively. GLSL ES has no #include of its own, so this has to happen before the source
  // reaches the driver. On failure out may already hold part of the text; the caller then discards
  // the shader.
  bool ResolveIncludes(std::string_view text, std::string* out, int depth) {
    // The program itself is depth 0, so eight levels of includes below it are allowed. The limit
    // is also what ends a file that includes itself.
    if (depth > 8) return Fail("includes nested too deeply");
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view ln = text.substr(pos, end - pos);
      std::size_t first = ln.find_first_not_of(" \t");
      // Conditions around the line are not evaluated: an include inside an #ifdef is pasted too. A
      // file named twice is pasted twice, so shared files need their own guards.
      if (first != std::string_view::npos && ln.substr(first).starts_with("#include")) {
        // The name lies between the first and last quote; a line with a single quote has q1 equal
        // to q2 and is refused.
        auto q1 = ln.find('"'), q2 = ln.rfind('"');
        if (q1 == std::string_view::npos || q2 <= q1) return Fail("bad #include");
        std::string file(ln.substr(q1 + 1, q2 - q1 - 1));
        std::string_view inc;
        if (!detail::FindEmbedded(file, &inc)) return Fail("no built-in include " + file);
        if (!ResolveIncludes(inc, out, depth + 1)) return false;
      } else {
        out->append(ln);
        // Added even when the last line of a file lacks it, so the first line after an include
        // does not join onto the end of the included text.
        out->push_back('\n');
      }
      pos = end + 1;
    }
    return true;
  }

  // Records a default value by interned id. The list keeps the order of the file, and a name
  // declared twice is stored twice.
  bool Property(const std::vector<std::string>& t, Shader& shader) {
    if (t.size() < 3) return Fail("Property needs a name and a type");
    Shader::PropertyDefault d{PropertyToID(t[1]), glm::vec4(0.0f), {}};
    if (t[2] == "texture") {
      d.texture = t.size() > 3 ? t[3] : "white";
    } else if (t[2] == "float" || t[2] == "vector" || t[2] == "color") {
      // Up to four numbers fill the vector from x on and the rest stay 0: "Property _Cull float 2"
      // gives (2, 0, 0, 0). Values after the fourth are ignored, and text that is not a number
      // reads as 0.
      for (std::size_t i = 3; i < t.size() && i < 7; ++i)
        d.value[i - 3] = std::strtof(t[i].c_str(), nullptr);
    } else {
      return Fail("unknown property type " + t[2]);
    }
    shader.defaults_.push_back(d);
    return true;
  }

  // "Geometry", "Transparent+1", "Overlay-10" or "2450", inside the render queues' range.
  bool QueueValue(const std::string& tok, int* out) {
    // std::less<> lets find take a string_view directly, without building a string for the lookup.
    static const std::map<std::string, int, std::less<>> q{
        {"Background", RenderQueue::Background},
        {"Geometry", RenderQueue::Geometry},
        {"AlphaTest", RenderQueue::AlphaTest},
        {"Transparent", RenderQueue::Transparent},
        {"Overlay", RenderQueue::Overlay}};
    // Whole decimal numbers only, and small ones: their sum cannot overflow.
    auto number = [](std::string_view text, int* n) {
      // from_chars accepts a minus sign but not a plus, so the plus of "Transparent+1" is taken
      // off here.
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *n);
      // Text left over after the digits is an error, unlike in Number. The value is widened before
      // abs because the most negative int has no positive counterpart.
      return ec == std::errc() && end == text.data() + text.size() &&
             std::abs(static_cast<long long>(*n)) <= RenderQueueRange::kMaximumBound;
    };
    std::string_view t = tok;
    // The search starts at the second character, so a leading sign stays part of the base number.
    // In "Transparent+1" the sign is at index 11, giving the base "Transparent" and the offset
    // text "+1"; for "2450" there is no sign and the base is the whole token.
    auto sign = t.find_first_of("+-", 1);
    std::string_view base = t.substr(0, sign);
    int value = 0, offset = 0;
    if (auto it = q.find(base); it != q.end())
      value = it->second;
    else if (!number(base, &value))
      return Fail("bad queue " + tok);
    if (sign != std::string_view::npos && !number(t.substr(sign), &offset))
      return Fail("bad queue " + tok);
    // The range is tested on the sum, so a queue name at one end of the range cannot be pushed
    // beyond it by its offset.
    value += offset;
    if (value < RenderQueueRange::kMinimumBound || value > RenderQueueRange::kMaximumBound)
      return Fail("queue " + tok + " is outside " +
                  std::to_string(RenderQueueRange::kMinimumBound) + ".." +
                  std::to_string(RenderQueueRange::kMaximumBound));
    *out = value;
    return true;
  }

  // Returns a complete shader or null with the reason in error. Settings are applied as they are
  // met, so a pass line before the first Pass is an unknown setting.
  std::unique_ptr<Shader> Parse(std::string_view text) {
    // The constructor is private and open to this struct as a friend; make_unique could not call
    // it.
    std::unique_ptr<Shader> shader(new Shader());
    ShaderPass* pass = nullptr;
    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
      ++line;
      auto t = Tokens(raw);
      // Comments are recognised only at the start of a line, after any blanks.
      if (t.empty() || t[0].starts_with("//") || t[0].starts_with("#")) continue;
      const std::string& k = t[0];
      bool ok = true;
      if (k == "Shader") {
        ok = t.size() >= 2 ? (shader->SetName(t[1]), true) : Fail("Shader needs a name");
      } else if (k == "Queue") {
        ok = t.size() >= 2 ? QueueValue(t[1], &shader->renderQueue_) : Fail("Queue needs a value");
      } else if (k == "Keywords") {
        for (std::size_t i = 1; i < t.size(); ++i) shader->keywords_.push_back(PropertyToID(t[i]));
        // The count runs over all Keywords lines together; 64 is still accepted.
        if (shader->keywords_.size() > 64) ok = Fail("more than 64 keywords");
      } else if (k == "Property") {
        ok = Property(t, *shader);
      } else if (k == "Pass") {
        // The pointer is taken anew after each emplace_back, because growing the vector can move
        // the passes. A new Pass line also ends the one before it, with or without EndPass.
        shader->passes_.emplace_back();
        pass = &shader->passes_.back();
        if (t.size() >= 2) pass->name = t[1];
      } else if (k == "EndPass") {
        pass = nullptr;
      } else if (k == "GLSL") {
        if (!pass) return Fail("GLSL outside a pass"), nullptr;
        std::string code;
        bool closed = false;
        // Reads on from the same stream, so the outer loop resumes after ENDGLSL. Lines are taken
        // raw, which keeps GLSL comments and directives that the outer loop would skip, and they
        // are counted so that later messages give the right line.
        while (std::getline(in, raw)) {
          ++line;
          if (raw.find("ENDGLSL") != std::string::npos) {
            closed = true;
            break;
          }
          code += raw + "\n";
        }
        if (!closed) return Fail("GLSL without ENDGLSL"), nullptr;
        // The name is read at this moment, so the Shader line has to come earlier in the text for
        // it to appear in messages.
        pass->programPath = shader->name() + " (inline)";
        ok = ResolveIncludes(code, &pass->source, 0);
      } else if (pass) {
        ok = PassLine(t, *pass);
      } else {
        ok = Fail("unknown setting " + k);
      }
      if (!ok) return nullptr;
    }
    // What a usable shader must have can only be judged at the end of the text. These messages
    // therefore carry the number of the last line.
    if (shader->name().empty()) return Fail("no Shader line"), nullptr;
    if (shader->passes_.empty()) return Fail("no pass"), nullptr;
    for (auto& p : shader->passes_)
      if (p.source.empty()) return Fail("pass without a program"), nullptr;
    return shader;
  }
};

namespace detail {

std::vector<std::string> ShaderTokens(const std::string& line) {
  return ShaderParser::Tokens(line);
}

// A fresh parser is made for each call. error may be null, and it is written only on failure, so a
// caller's string is left as it was on success.
std::unique_ptr<Shader> ParseShader(std::string_view text, std::string* error) {
  ShaderParser p;
  auto shader = p.Parse(text);
  if (!shader && error) *error = p.error;
  return shader;
}

}  // namespace detail
}  // namespace gfx
