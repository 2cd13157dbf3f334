/*
 * Turns the bytes of a package entry into an engine object: text, texture or template. DecodeAsset
 * prefers a decoder registered for the entry's type and otherwise uses the built-in one. A texture
 * keeps its decoded pixels and uploads them on first use. A template is checked completely when
 * parsed, and Instantiate later builds scene objects from the stored JSON relying on that check,
 * so the two sides must change together.
 */
#include "resources/AssetObjects.h"

#include <glm/gtc/quaternion.hpp>
#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Texture.h"

namespace resources {

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : engine::Object(std::move(name)), bytes_(std::move(bytes)) {}

std::size_t TextAsset::RuntimeMemoryBytes() const {
  // Capacity rather than size is counted, so reserved but unused bytes are included.
  return sizeof(*this) + name().capacity() + bytes_.capacity();
}

TextureAsset::TextureAsset(std::string name, gfx::Image image)
    : engine::Object(std::move(name)), image_(std::move(image)) {}

TextureAsset::~TextureAsset() = default;

gfx::Texture2D* TextureAsset::texture() {
  // The upload waits for a call made after the device has started; until then the result is null
  // and a later call tries again. The pixels stay in image_ afterwards, which is why the memory
  // count still includes them.
  if (!texture_ && gfx::Device::started() && !image_.empty()) {
    texture_ = std::make_unique<gfx::Texture2D>(image_.width, image_.height,
                                                gfx::TextureFormat::RGBA32, name());
    texture_->LoadImage(image_);
  }
  return texture_.get();
}

// The uploaded texture is an engine object of its own and reports its bytes itself.
std::size_t TextureAsset::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + image_.rgba.capacity();
}

namespace {

using nlohmann::json;

// Empty when `node` (at `where`) is a template node; otherwise what is wrong with it.
std::string CheckNode(const json& node, const std::string& where) {
  // The first problem found ends the check, and `where` grows with the recursion, giving messages
  // such as: root.children[2].components[0] has no "type" text. Build reads names, component types
  // and numbers without testing them again, so any field it starts to rely on needs a check here.
  if (!node.is_object()) return where + " is not an object";
  if (!node.contains("name") || !node["name"].is_string()) return where + " has no \"name\" text";
  int layer = 0;
  if (std::string why = engine::ReadOptionalJsonNumber(node, "layer", layer); !why.empty())
    return where + ": " + why;
  if (layer < 0 || layer > 31)
    return where + ": \"layer\" " + std::to_string(layer) + " is not 0..31";
  // Build and Instantiate read this field with value(), which throws if the stored type is not
  // boolean.
  if (node.contains("active") && !node["active"].is_boolean())
    return where + ".active is not true or false";
  for (const char* key : {"position", "rotation", "scale"}) {
    if (!node.contains(key)) continue;
    const json& list = node[key];
    if (!list.is_array()) return where + "." + key + " is not a list";
    // Only the elements are checked, not their count. ReadVec compares the length later and
    // ignores a list of another size.
    for (std::size_t i = 0; i < list.size(); ++i) {
      float unused;
      std::string why =
          engine::ReadJsonNumber(list[i], key + ("[" + std::to_string(i) + "]"), unused);
      if (!why.empty()) return where + ": " + why;
    }
  }
  if (node.contains("components")) {
    const json& list = node["components"];
    if (!list.is_array()) return where + ".components is not a list";
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i].is_object() || !list[i].contains("type") || !list[i]["type"].is_string())
        return where + ".components[" + std::to_string(i) + "] has no \"type\" text";
  }
  if (node.contains("children")) {
    const json& list = node["children"];
    if (!list.is_array()) return where + ".children is not a list";
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string bad = CheckNode(list[i], where + ".children[" + std::to_string(i) + "]");
      if (!bad.empty()) return bad;
    }
  }
  return {};
}

bool ReadVec(const json& node, const char* key, std::size_t size, float* out) {
  // On a missing key or another length `out` is left untouched, which lets Place try one key with
  // two sizes.
  if (!node.contains(key)) return false;
  const json& list = node[key];
  if (list.size() != size) return false;
  // The numbers were checked when the template was read.
  for (std::size_t i = 0; i < size; ++i) out[i] = list[i].get<float>();
  return true;
}

void Place(engine::Transform& t, const json& node) {
  // Four floats hold the longest form. A rotation of three numbers is Euler angles in degrees, so
  // [0, 90, 0] is a quarter turn about y. Four numbers are a quaternion stored x, y, z, w, while
  // the glm constructor takes w first: [0, 0, 0, 1] becomes quat(1, 0, 0, 0), no rotation. Without
  // a usable list the transform keeps its value.
  float v[4];
  if (ReadVec(node, "position", 3, v)) t.SetLocalPosition({v[0], v[1], v[2]});
  if (ReadVec(node, "rotation", 3, v))
    t.SetLocalRotation(glm::quat(glm::radians(glm::vec3(v[0], v[1], v[2]))));
  else if (ReadVec(node, "rotation", 4, v))
    t.SetLocalRotation(glm::quat(v[3], v[0], v[1], v[2]));
  if (ReadVec(node, "scale", 3, v)) t.SetLocalScale({v[0], v[1], v[2]});
}

// Builds `node` under `parent`; the objects stay inactive in the hierarchy because the root
// was made inactive before anything was added.
void Build(const json& node, engine::SceneObject* object, const std::string& origin) {
  object->SetLayer(node.value("layer", 0));
  Place(object->transform(), node);
  if (node.contains("components"))
    for (const json& c : node["components"]) {
      const std::string type = c["type"].get<std::string>();
      engine::Component* component = object->AddComponent(type);
      // An unknown type costs only that component; the rest of the node and its children are still
      // built.
      if (!component) {
        engine::EngineLog::Error(origin + ": unknown component type \"" + type + "\" on " +
                                 object->name());
        continue;
      }
      if (c.contains("fields"))
        component->ReadFieldsFrom(c["fields"], origin + ": " + object->name() + ": " + type);
      if (c.contains("enabled") && c["enabled"].is_boolean())
        component->SetEnabled(c["enabled"].get<bool>());
    }
  if (node.contains("children"))
    for (const json& child : node["children"]) {
      // The child is created directly under its parent, so it is inactive in the hierarchy from
      // the start. Its own components and children are complete before its own active flag is
      // applied.
      auto* o = engine::SceneObject::Create(child["name"].get<std::string>(), object);
      Build(child, o, origin);
      if (!child.value("active", true)) o->SetActive(false);
    }
}

}  // namespace

TemplateAsset::TemplateAsset(std::string name, nlohmann::json root)
    : engine::Object(std::move(name)), root_(std::move(root)) {}

std::unique_ptr<TemplateAsset> TemplateAsset::Parse(std::string name, std::string_view text,
                                                    const std::string& origin, std::string* error) {
  // With exceptions turned off, bad JSON comes back as a discarded value. `error` is written
  // without a test and must not be null.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    *error = origin + ": template is not valid JSON";
    return nullptr;
  }
  std::string bad = CheckNode(root, "root");
  if (!bad.empty()) {
    *error = origin + ": template " + bad;
    return nullptr;
  }
  return std::unique_ptr<TemplateAsset>(new TemplateAsset(std::move(name), std::move(root)));
}

engine::SceneObject* TemplateAsset::Instantiate(engine::SceneObject* parent, bool active) const {
  auto* root = engine::SceneObject::Create(root_["name"].get<std::string>() + "(Clone)", parent);
  // Must come before Build, so that no component is added to an active hierarchy.
  root->SetActive(false);
  Build(root_, root, name());
  // Both the caller and the template's root must want it active. With `active` false the caller
  // gets the finished tree still inactive and can set it up before switching it on.
  if (active && root_.value("active", true)) root->SetActive(true);
  return root;
}

namespace {

std::map<packages::AssetType, AssetDecoder>& Decoders() {
  static auto* decoders = new std::map<packages::AssetType, AssetDecoder>();
  return *decoders;
}

std::unique_ptr<engine::Object> DefaultDecode(const packages::AssetEntry& entry,
                                              std::vector<std::uint8_t> bytes,
                                              const std::string& origin, std::string* error) {
  switch (entry.type) {
    case packages::AssetType::Texture: {
      gfx::Image image;
      std::string why;
      if (!gfx::DecodePng(bytes, &image, &why)) {
        *error = origin + ": " + entry.name + ": " + why;
        return nullptr;
      }
      return std::make_unique<TextureAsset>(entry.name, std::move(image));
    }
    case packages::AssetType::Template: {
      // The view borrows `bytes`, which live until this function returns; the template keeps the
      // parsed JSON, not the text.
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return TemplateAsset::Parse(entry.name, text, origin + ": " + entry.name, error);
    }
    // Every type without a case of its own keeps its raw bytes in a TextAsset, so this branch
    // cannot fail.
    default:
      return std::make_unique<TextAsset>(entry.name, std::move(bytes));
  }
}

}  // namespace

void RegisterAssetDecoder(packages::AssetType type, AssetDecoder decoder) {
  // A second registration for the same type replaces the first.
  Decoders()[type] = std::move(decoder);
}

std::unique_ptr<engine::Object> DecodeAsset(const packages::AssetEntry& entry,
                                            std::vector<std::uint8_t> bytes,
                                            const packages::Package& package, std::string* error) {
  auto it = Decoders().find(entry.type);
  // Registering an empty function brings back the built-in decoding for that type. A registered
  // decoder receives the whole package, the built-in one only its origin for messages.
  if (it != Decoders().end() && it->second)
    return it->second(entry, std::move(bytes), package, error);
  return DefaultDecode(entry, std::move(bytes), package.origin(), error);
}

}  // namespace resources
