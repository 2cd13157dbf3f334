// Writes the demo's generated pictures into a folder, the same bytes on every run:
//   make_textures OUT_DIR
// bg_denglu.png: the start-up background (a dusk sky over hills);
// game_banner.png: a large picture that the newer demo version adds, so that its download
// takes long enough to be watched.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}

// A fixed pseudo-random sequence (no dependence on the platform's generator).
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
};

bool Write(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgb) {
  if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
    std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool Background(const std::string& path) {
  const int w = 1334, h = 750;
  const Rgb top{0.04f, 0.07f, 0.18f}, middle{0.24f, 0.13f, 0.32f}, horizon{0.86f, 0.5f, 0.3f};
  const Rgb farHill{0.16f, 0.11f, 0.22f}, nearHill{0.06f, 0.05f, 0.1f};
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const float v = static_cast<float>(y) / (h - 1);  // 0 at the top
    Rgb sky = v < 0.55f ? Mix(top, middle, v / 0.55f) : Mix(middle, horizon, (v - 0.55f) / 0.45f);
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / (w - 1);
      const float far = 0.62f + 0.05f * std::sin(u * 9.0f + 1.0f) + 0.03f * std::sin(u * 23.0f);
      const float near = 0.78f + 0.06f * std::sin(u * 5.0f + 2.5f) + 0.02f * std::sin(u * 31.0f);
      Rgb c = v > near ? nearHill : v > far ? farHill : sky;
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
    }
  }
  Lcg random{20261227u};
  for (int i = 0; i < 220; ++i) {
    const int x = static_cast<int>(random.Unit() * w);
    const int y = static_cast<int>(random.Unit() * h * 0.5f);
    const float light = 0.6f + 0.4f * random.Unit();
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    p[0] = p[1] = p[2] = Byte(light);
  }
  return Write(path, w, h, rgb);
}

bool Banner(const std::string& path) {
  const int w = 1024, h = 1024;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  Lcg random{7u};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      const float wave = 0.5f + 0.5f * std::sin(u * 18.0f + v * 7.0f);
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // Grain keeps the file large: the download it stands for should be visible.
      p[0] = Byte(0.2f + 0.5f * wave + 0.3f * random.Unit());
      p[1] = Byte(0.3f + 0.3f * v + 0.3f * random.Unit());
      p[2] = Byte(0.5f + 0.3f * u + 0.2f * random.Unit());
    }
  return Write(path, w, h, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_textures OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  return Background(out + "/bg_denglu.png") && Banner(out + "/game_banner.png") ? 0 : 1;
}
