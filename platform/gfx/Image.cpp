#include "platform/gfx/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace gfx {
namespace {
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
bool Set(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}
}  // namespace

bool EncodePng(const Image& image, std::vector<std::uint8_t>* out, std::string* error) {
  out->clear();
  if (image.empty()) return Set(error, "PNG encode: empty image");
  if (!stbi_write_png_to_func(AppendBytes, out, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4))
    return Set(error, "PNG encode failed");
  return true;
}

bool SavePng(const Image& image, const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!EncodePng(image, &bytes, error)) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return Set(error, "cannot write " + path);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) return Set(error, "cannot write " + path);
  return true;
}

namespace {

// stb reserves memory for a chunk as long as its header says before it reads the chunk: a
// length beyond the file's end is refused here, so a few bytes never cost gigabytes.
std::string ChunkBeyondEnd(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kSignature = 8, kFrame = 12;  // length, type, CRC
  for (std::size_t at = kSignature; at + kFrame <= bytes.size();) {
    const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) | (bytes[at + 1] << 16) |
                                 (bytes[at + 2] << 8) | bytes[at + 3];
    if (length > bytes.size() - at - kFrame)
      return "chunk at byte " + std::to_string(at) + " is longer than the file";
    if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) break;  // what follows is not read
    at += kFrame + length;
  }
  return {};
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, Image* out, std::string* error) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Set(error, "PNG decode: larger than 2 GiB");
  if (std::string why = ChunkBeyondEnd(bytes); !why.empty())
    return Set(error, "PNG decode: " + why);
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  // Some of stb's refusals set no reason.
  if (!px) {
    const char* reason = stbi_failure_reason();
    return Set(error, std::string("PNG decode: ") + (reason ? reason : "corrupt PNG"));
  }
  *out = Image(w, h);
  std::memcpy(out->rgba.data(), px, out->rgba.size());
  stbi_image_free(px);
  return true;
}

bool LoadPng(const std::string& path, Image* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Set(error, "cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  std::string why;
  if (!DecodePng(bytes, out, &why)) return Set(error, path + ": " + why);
  return true;
}

}  // namespace gfx
