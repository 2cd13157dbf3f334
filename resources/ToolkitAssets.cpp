#include "resources/ToolkitAssets.h"

#include "platform/engine/Application.h"
#include "platform/packages/Package.h"
#include "resources/AssetObjects.h"
#include "resources/Bundle.h"
#include "resources/Files.h"
#include "widgets/kit/AssetSource.h"

namespace resources {

FontAsset::FontAsset(std::string name, std::shared_ptr<widgets::kit::DynamicFont> font)
    : engine::Object(std::move(name)), font_(std::move(font)) {}

// The face is an engine object of its own and reports its bytes itself.
std::size_t FontAsset::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity();
}

AtlasAsset::AtlasAsset(std::string name, std::shared_ptr<widgets::UIAtlas> atlas)
    : engine::Object(std::move(name)), atlas_(std::move(atlas)) {}

std::size_t AtlasAsset::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + (atlas_ ? atlas_->image().rgba.capacity() : 0);
}

namespace {

std::unique_ptr<engine::Object> DecodeFont(const packages::AssetEntry& entry,
                                           std::vector<std::uint8_t> bytes,
                                           const packages::Package& package, std::string* error) {
  std::string why;
  auto font = widgets::kit::DynamicFont::FromBytes(std::move(bytes), entry.name, &why);
  if (!font) {
    *error = package.origin() + ": " + why;
    return nullptr;
  }
  widgets::kit::DynamicFont::Register(entry.name, font);
  return std::make_unique<FontAsset>(entry.name, std::move(font));
}

// The description is the asset's own bytes; the texture it names is another asset of the
// package, never a file.
std::unique_ptr<engine::Object> DecodeAtlas(const packages::AssetEntry& entry,
                                            std::vector<std::uint8_t> bytes,
                                            const packages::Package& package, std::string* error) {
  const std::string description = entry.name + ".json";
  auto read = [&](std::string_view name, std::vector<std::uint8_t>* out, std::string* why) {
    if (name == description) {
      *out = bytes;
      return true;
    }
    return package.ReadAsset(name, *out, *why);
  };
  std::string why;
  auto atlas = widgets::UIAtlas::Load(entry.name, read, &why);
  if (!atlas) {
    *error = package.origin() + ": " + why;
    return nullptr;
  }
  widgets::UIAtlas::Register(entry.name, atlas);
  return std::make_unique<AtlasAsset>(entry.name, std::move(atlas));
}

enum class Found { No, Read, Failed };

std::string_view ParentOf(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// "Atlas/a.png" -> "Atlas/a"; a name without an extension stays as it is.
std::string_view WithoutExtension(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot < name.rfind('/') + 1 ? name : name.substr(0, dot);
}

// The asset of an open package that the toolkit means by `name`: the asset of that name, else
// the one named without the extension (a font "Font/simhei" asked for as "Font/simhei.ttf"),
// but a PNG only from a texture: an atlas and its image share that name.
const packages::AssetEntry* Match(const packages::Manifest& manifest, std::string_view name,
                                  std::string_view stem) {
  if (const auto* exact = manifest.Find(name)) return exact;
  const auto* entry = stem == name ? nullptr : manifest.Find(stem);
  if (entry && name.ends_with(".png") && entry->type != packages::AssetType::Texture)
    return nullptr;
  return entry;
}

// Looks in the open packages named after `name`, after its stem, or enclosing either
// ("A/B/c" lies in "A/B.zip"), as the resource system places assets in packages.
Found ReadFromOpenPackages(std::string_view name, std::vector<std::uint8_t>* out,
                           std::string* error) {
  const std::string_view stem = WithoutExtension(name);
  for (std::string_view path : {name, stem})
    for (std::string_view p = path; !p.empty(); p = ParentOf(p)) {
      auto bundle = Bundle::Find(p);
      const packages::Package* package =
          bundle && bundle->status == LoadableStatus::Success ? bundle->package() : nullptr;
      if (!package) continue;
      if (const auto* entry = Match(package->manifest(), name, stem))
        return package->ReadAsset(entry->name, *out, *error) ? Found::Read : Found::Failed;
    }
  return Found::No;
}

}  // namespace

bool ReadToolkitAsset(std::string_view name, std::vector<std::uint8_t>* out, std::string* error) {
  std::string why = packages::CheckName(name);
  if (!why.empty()) {
    if (error) *error = "toolkit asset: " + why;
    return false;
  }
  switch (ReadFromOpenPackages(name, out, &why)) {
    case Found::Read:
      return true;
    case Found::Failed:
      if (error) *error = "toolkit asset '" + std::string(name) + "': " + why;
      return false;
    case Found::No:
      break;
  }
  std::string looked = "not in an open package";
  if (const std::string& folder = engine::Application::readOnlyDataPath(); !folder.empty()) {
    const std::string loose = files::Join(folder, name);
    if (files::Exists(loose)) return widgets::kit::AssetSource::ReadFile(loose, out, error);
    looked += ", not at " + loose;
  }
  if (widgets::kit::AssetSource::ReadFromFolders(name, out, &why)) return true;
  if (error) *error = "toolkit asset '" + std::string(name) + "': " + looked + "; " + why;
  return false;
}

void InstallToolkitAssets() {
  RegisterAssetDecoder(packages::AssetType::Font, DecodeFont);
  RegisterAssetDecoder(packages::AssetType::Atlas, DecodeAtlas);
  widgets::kit::AssetSource::SetReader(ReadToolkitAsset);
}

}  // namespace resources
