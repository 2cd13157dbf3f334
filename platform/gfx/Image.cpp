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
#include <vector>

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

namespace {

// Walks the chunks before stb reads them. stb reserves memory for a chunk as long as its header
// says before it reads the chunk, so a length beyond the file's end is refused here: a few bytes
// never cost gigabytes. stb also copies an empty data chunk from a buffer it has not made yet,
// so such chunks, which hold nothing, are left out of `cleaned` (empty when there are none).
// stb reads a last chunk that the file's end cuts off as well.
std::string CheckChunks(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* cleaned) {
  constexpr std::size_t kSignature = 8, kHeader = 8, kFrame = 12;  // length, type; CRC
  std::size_t at = kSignature;
  for (; at + kHeader <= bytes.size();) {
    const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) | (bytes[at + 1] << 16) |
                                 (bytes[at + 2] << 8) | bytes[at + 3];
    const bool emptyData = length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
    auto tooLong = [at] {
      return "chunk at byte " + std::to_string(at) + " is longer than the file";
    };
    if (at + kFrame > bytes.size()) {  // the last chunk, cut in its data or its CRC
      if (length > bytes.size() - at - kHeader) return tooLong();
      if (!emptyData) break;
      if (cleaned->empty()) cleaned->assign(bytes.begin(), bytes.begin() + at);
      return {};  // the cut chunk left out
    }
    if (length > bytes.size() - at - kFrame) return tooLong();
    const bool end = std::memcmp(&bytes[at + 4], "IEND", 4) == 0;
    if (emptyData) {
      if (cleaned->empty()) cleaned->assign(bytes.begin(), bytes.begin() + at);
    } else if (!cleaned->empty()) {
      cleaned->insert(cleaned->end(), bytes.begin() + at, bytes.begin() + at + kFrame + length);
    }
    at += kFrame + length;
    if (end) break;  // what follows is not read
  }
  if (!cleaned->empty()) cleaned->insert(cleaned->end(), bytes.begin() + at, bytes.end());
  return {};
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, Image* out, std::string* error) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Set(error, "PNG decode: larger than 2 GiB");
  std::vector<std::uint8_t> cleaned;
  if (std::string why = CheckChunks(bytes, &cleaned); !why.empty())
    return Set(error, "PNG decode: " + why);
  if (!cleaned.empty()) bytes = cleaned;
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
  // Collected separately so that the path can be put before the reason.
  std::string why;
  if (!DecodePng(bytes, out, &why)) return Set(error, path + ": " + why);
  return true;
}

}  // namespace gfx
