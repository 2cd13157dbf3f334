// The smallest inputs that once broke a reader of downloaded bytes (undefined behaviour, a
// check defeated, an exception past the reader): each is refused with the reason naming what
// is wrong, or read as it stands where the value is one the format allows.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Shader.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/packages/Crypto.h"
#include "resources/AssetObjects.h"
#include "support/WorldTest.h"
#include "widgets/UIAtlas.h"
#include "widgets/UIFont.h"
#include "widgets/UISprite.h"

namespace {

using Read = std::function<std::string()>;  // empty when accepted, else the reason

// A template read and built; its refusals are the errors it logged.
std::string Template(const std::string& text, std::vector<std::string>& errors) {
  // A refused parse returns its own reason at once; a field refused while the object is built
  // shows up only in the error log, so both roads are turned into one text.
  std::string error;
  auto asset = resources::TemplateAsset::Parse("Prefabs/a", text, "Prefabs/a", &error);
  if (!asset) return error;
  engine::SceneObject* root = asset->Instantiate(nullptr, false);
  // Read before Destroy, since the component belongs to the object.
  const int width = root->GetComponent<widgets::UISprite>()->width();
  engine::Object::Destroy(root);
  if (width != 100) return "the field was converted";  // a widget's default width
  // `errors` is the caller's live list, so it already holds what Instantiate logged; an empty list
  // gives the empty string that means accepted.
  std::string logged;
  for (const std::string& e : errors) logged += e + "\n";
  return logged;
}

// The returned pointer alone decides; a message left beside a parsed atlas would not count as a
// refusal.
std::string Atlas(const std::string& text) {
  std::string error;
  return widgets::UIAtlas::Parse(text, "Atlas/a", {}, &error) ? std::string() : error;
}

// A bitmap font over a 16 x 16 atlas with one sprite "s"; accepted fonts give their metrics.
std::string Font(const std::string& text, float* ascent = nullptr) {
  // The sprite covers the whole atlas, so glyph rectangles up to 16 x 16 fit inside it.
  auto atlas = widgets::UIAtlas::Parse(
      R"({"width":16,"height":16,"sprites":[{"name":"s","width":16,"height":16}]})", "Atlas/f", {},
      nullptr);
  std::string error;
  auto font = widgets::UIFont::Parse(text, "Font/f", atlas, &error);
  // `ascent` is written only for an accepted font, at the font's own default size.
  if (font && ascent) *ascent = font->Metrics(font->defaultSize()).ascent;
  return font ? std::string() : error;
}

// `queue` is pasted unquoted into the source, so names, offsets and plain numbers all go through
// the shader parser.
std::string Shader(const std::string& queue) {
  std::string error;
  auto shader = gfx::Shader::FromSource(
      "Shader \"T\"\nQueue " + queue + "\nPass\nGLSL\nvoid main() {}\nENDGLSL\nEndPass\n", &error);
  return shader ? std::string() : error;
}

std::string Base64(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  // The decoder reports only true or false, so the reason is a fixed text that the cases match.
  if (!packages::Base64Decode(text, bytes)) return "not base64";
  return "";
}

class MinimalInputs : public worldtest::WorldTest {
 protected:
  void TearDown() override {
    // The key is static state that outlives the fixture; one accepted by a case would otherwise
    // carry over into later tests.
    modules::ModuleLoader::ClearPublicKey();
    WorldTest::TearDown();
  }
};

TEST_F(MinimalInputs, AreRefusedWithTheirReason) {
  std::vector<std::string>& errors = capture_.errors();
  // With "=" on both sides this makes 44 characters, the length of a 32-byte key in base64. Taking
  // the leading "=" for a zero digit would leave 43 digits and one pad, 258 bits, which is 32
  // bytes.
  const std::string a42(42, 'A');
  struct Case {
    const char* what;
    Read read;
    const char* reason;  // in the refusal
  } cases[] = {
      {"1: a template's int field beyond int range",
       [&] {
         return Template(
             R"({"name":"a","components":[{"type":"UISprite","fields":{"width":1e30}}]})", errors);
       },
       "Prefabs/a: a(Clone): UISprite: \"width\" 1e+30 is out of range"},
      {"2: an atlas sprite's x beyond int range",
       [] { return Atlas(R"({"width":1,"height":1,"sprites":[{"name":"s","x":1e30}]})"); },
       "sprite 's': \"x\" 1e+30 is out of range"},
      {"2: an atlas sprite's border beyond int range",
       [] {
         return Atlas(R"({"width":1,"height":1,"sprites":[{"name":"s","border":[0,0,0,1e30]}]})");
       },
       "\"border[3]\" 1e+30 is out of range"},
      {"3: a sprite whose right edge overflows",
       [] {
         // Each value fits an int by itself, but x + width is 2147483648, one past the largest
         // int.
         return Atlas(
             R"({"width":1,"height":1,"sprites":[{"name":"s","x":2147483647,"width":1}]})");
       },
       "sprite 's' lies outside the image"},
      {"5: a glyph id beyond int range",
       [] { return Font(R"({"sprite":"s","glyphs":[{"id":1e30}]})"); },
       "\"id\" 1e+30 is out of range"},
      {"6: a sprite's x as a text",
       [] { return Atlas(R"({"width":1,"height":1,"sprites":[{"name":"s","x":"0"}]})"); },
       "\"x\" (string) is not a number"},
      {"6: a glyph id as a text", [] { return Font(R"({"sprite":"s","glyphs":[{"id":"A"}]})"); },
       "\"id\" (string) is not a number"},
      {"6: an atlas name that is not a text",
       [] { return Atlas(R"({"name":1,"width":1,"height":1,"sprites":[]})"); },
       "\"name\" is not a text"},
      {"7: a render queue whose offset overflows", [] { return Shader("Overlay+2147483647"); },
       "Overlay+2147483647"},
      {"8: base64 of padding only", [] { return Base64("===="); }, "not base64"},
      {"8: base64 padding first", [] { return Base64("=AAA"); }, "not base64"},
      {"8: base64 padding inside", [] { return Base64("AA=A"); }, "not base64"},
      {"8: base64 with bits the padding drops", [] { return Base64("AB=="); }, "not base64"},
      {"8: a 32-byte key hidden in padding",
       [&] {
         std::string why;
         return modules::ModuleLoader::SetPublicKey("=" + a42 + "=", &why) ? std::string() : why;
       },
       "want the base64 of 32 bytes"},
  };
  for (const Case& c : cases) {
    // Errors logged by an earlier case would otherwise be read as this one's refusal.
    errors.clear();
    std::string reason;
    try {
      reason = c.read();
    } catch (const std::exception& e) {
      // An escaped exception becomes a reason that matches no case, so it fails this case and the
      // loop goes on.
      reason = std::string("an exception past the reader: ") + e.what();
    }
    // An accepted input leaves `reason` empty, which contains none of the expected texts, so
    // acceptance fails too.
    EXPECT_NE(reason.find(c.reason), std::string::npos)
        << c.what << ": wanted \"" << c.reason << "\", got \"" << reason << "\"";
  }
}

TEST_F(MinimalInputs, ValuesInRangeStillRead) {
  // 4: a font of the largest size and no ascent: three quarters of it, without overflow.
  float ascent = 0;
  // Size times 3 is 6442450941, beyond int range, so the product cannot be formed in int.
  EXPECT_EQ(Font(R"({"sprite":"s","size":2147483647,"glyphs":[]})", &ascent), "");
  EXPECT_FLOAT_EQ(ascent, 2147483647.0f * 3 / 4);
  // x 8 + width 8 = 16 ends exactly on the atlas edge, which still counts as inside.
  EXPECT_EQ(Font(R"({"sprite":"s","glyphs":[{"id":65,"x":8,"width":8,"height":16}]})"), "");
  // 1.0 is a whole number written with a fraction, and is accepted as an int.
  EXPECT_EQ(Atlas(R"({"width":2,"height":2,"sprites":[{"name":"s","x":1,"width":1.0}]})"), "");
  EXPECT_EQ(Shader("Overlay+10"), "");
  EXPECT_EQ(Shader("2450"), "");
  EXPECT_EQ(Base64("AAAA"), "");
  // Two digits carry 12 bits for one byte; the four left over are zero here, whereas the B in
  // "AB==" sets one of them.
  EXPECT_EQ(Base64("AA=="), "");
  EXPECT_EQ(Base64("AAA="), "");
}

}  // namespace
