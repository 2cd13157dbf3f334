/*
 * Converts between Image and PNG data through stb, in memory or on disk. The file functions are
 * thin layers over the memory ones: SavePng encodes and then writes, LoadPng reads and then
 * decodes. Failures return false and put a message in the optional error string.
 */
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

namespace gfx {
namespace {
// Receives encoded bytes from stb; context is the output vector, and appending keeps successive
// pieces in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
// Returns false so that a caller can record the message and fail in one return statement.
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
  // Encoding comes before the file is opened, so an image that fails to encode leaves an existing
  // file untouched.
  if (!EncodePng(image, &bytes, error)) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return Set(error, "cannot write " + path);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) return Set(error, "cannot write " + path);
  return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, Image* out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, so the pixels fill Image's w * h * 4 bytes
  // exactly; n receives the file's own channel count.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return Set(error, std::string("PNG decode: ") + stbi_failure_reason());
  *out = Image(w, h);
  std::memcpy(out->rgba.data(), px, out->rgba.size());
  stbi_image_free(px);
  return true;
}

bool LoadPng(const std::string& path, Image* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Set(error, "cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  // Collected separately so that the path can be put before the reason.
  std::string why;
  if (!DecodePng(bytes, out, &why)) return Set(error, path + ": " + why);
  return true;
}

}  // namespace gfx
