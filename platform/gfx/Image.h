#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gfx {

// 8-bit RGBA pixels, rows top-down (row 0 is the top of the picture).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width == 0 || height == 0; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// 32-bit float RGBA pixels, rows top-down; read back exactly from float targets.
struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;

  const float* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// PNG through stb. Errors name the path.
bool EncodePng(const Image& image, std::vector<std::uint8_t>* out, std::string* error = nullptr);
bool SavePng(const Image& image, const std::string& path, std::string* error = nullptr);
bool DecodePng(std::span<const std::uint8_t> bytes, Image* out, std::string* error = nullptr);
bool LoadPng(const std::string& path, Image* out, std::string* error = nullptr);

}  // namespace gfx
