#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Types.h"

namespace gfx {

// A GPU texture. Owned by whoever made it (unique_ptr) or by the asset store (Assets::Adopt).
class Texture : public engine::Object {
 public:
  ~Texture() override;
  Texture(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filter_; }
  void SetFilterMode(FilterMode mode);
  TextureWrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(TextureWrapMode mode);

  std::string_view TypeName() const override { return "Texture"; }
  std::size_t RuntimeMemoryBytes() const override;
  // Bytes of the GL storage made for it (0 before it is made).
  std::size_t gpuBytes() const { return gpuBytes_; }

  // Internal: the GL texture name (0 until created); ReleaseGL drops it (device stopping).
  unsigned glTexture() const { return glTexture_; }
  virtual void ReleaseGL() { DeleteGL(); }

 protected:
  explicit Texture(std::string name);
  void ApplySampler();
  void DeleteGL();

  int width_ = 0;
  int height_ = 0;
  std::size_t gpuBytes_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  TextureWrapMode wrap_ = TextureWrapMode::Repeat;
  unsigned glTexture_ = 0;
};

// A writable 2D texture: set pixels on the CPU copy, then Apply uploads them. 8-bit formats
// keep an RGBA8 copy (4 bytes a texel), float formats an RGBA float copy.
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32,
            std::string name = {});

  TextureFormat format() const { return format_; }
  void SetPixel(int x, int y, const Color& c);  // (0,0) is the bottom-left texel
  Color GetPixel(int x, int y) const;
  void SetPixels(std::span<const Color> colors);  // rows bottom-up, width*height entries
  // RGBA8 bytes, rows bottom-up, width*height*4 of them (8-bit formats only).
  void SetPixelData(std::span<const std::uint8_t> rgba8);
  // Writes and uploads a sub-rectangle at once (RGBA8, rows bottom-up, w*h*4 bytes); the
  // CPU copy follows when the texture is readable. False when the rectangle is outside.
  bool UpdateRegion(int x, int y, int w, int h, std::span<const std::uint8_t> rgba8);
  // Uploads the CPU copy; with makeNoLongerReadable the CPU copy is dropped.
  void Apply(bool makeNoLongerReadable = false);
  bool isReadable() const { return readable_; }
  // From a PNG (rows top-down in the file); resizes the texture and uploads at once.
  bool LoadImage(std::span<const std::uint8_t> png, std::string* error = nullptr);
  void LoadImage(const Image& image);

  std::string_view TypeName() const override { return "Texture2D"; }
  std::size_t RuntimeMemoryBytes() const override;

  static Texture2D* whiteTexture();
  static Texture2D* blackTexture();

 private:
  bool isFloat() const {
    return format_ == TextureFormat::RGBAFloat || format_ == TextureFormat::RHalf;
  }
  TextureFormat format_;
  std::vector<std::uint8_t> bytes_;  // RGBA8, bottom-up (8-bit formats)
  std::vector<float> floats_;        // RGBA, bottom-up (float formats)
  bool readable_ = true;
  int uploadedWidth_ = 0, uploadedHeight_ = 0;
};

enum class RenderTextureMemoryless { None = 0, Color = 1, Depth = 2, MSAA = 4 };

// Everything that makes two render textures interchangeable for the temporary pool.
struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::Default;
  int depthBufferBits = 0;  // 0, 16 or 24 (24 includes 8 stencil bits)
  int msaaSamples = 1;
  bool sRGB = false;
  bool bindMS = false;
  bool useDynamicScale = false;
  bool useMipMap = false;
  bool autoGenerateMips = true;
  RenderTextureMemoryless memoryless = RenderTextureMemoryless::None;

  RenderTextureDescriptor() = default;
  RenderTextureDescriptor(int w, int h, RenderTextureFormat format = RenderTextureFormat::Default,
                          int depthBits = 0)
      : width(w), height(h), colorFormat(format), depthBufferBits(depthBits) {}
  bool operator==(const RenderTextureDescriptor&) const = default;
};

// A texture that can be drawn into. A colour format with depth bits also carries a depth
// buffer; the Depth and Shadowmap formats are depth textures (sampled as depth).
class RenderTexture : public Texture {
 public:
  explicit RenderTexture(const RenderTextureDescriptor& desc, std::string name = {});
  RenderTexture(int width, int height, int depthBits,
                RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderTexture() override;

  const RenderTextureDescriptor& descriptor() const { return desc_; }
  RenderTextureFormat format() const { return desc_.colorFormat; }
  int depth() const { return desc_.depthBufferBits; }
  bool isDepthTexture() const { return IsDepthFormat(desc_.colorFormat); }

  // GL storage is made on first use; Create makes it now. False when the format is unsupported.
  bool Create();
  bool IsCreated() const { return glTexture_ != 0; }
  void Release();
  void ReleaseGL() override { Release(); }

  // How a depth texture is sampled: compared against a reference (shadow maps) or raw.
  void SetShadowSamplingMode(ShadowSamplingMode mode);
  ShadowSamplingMode shadowSamplingMode() const { return shadowMode_; }

  std::string_view TypeName() const override { return "RenderTexture"; }

  // The engine's pool of temporary render textures (see TemporaryPool for the counters).
  static RenderTexture* GetTemporary(const RenderTextureDescriptor& desc);
  static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                     RenderTextureFormat format = RenderTextureFormat::Default);
  static void ReleaseTemporary(RenderTexture* texture);

  // The texture bound as the current render target by the last executed command (or null for
  // the screen); read back with Device::ReadPixels.
  static RenderTexture* active();
  // Binds the texture (null: the screen) as the current render target, after the context's
  // pending work has run. Outside a render call; unbind a texture before destroying it.
  static void SetActive(RenderTexture* texture);

  // Samples drawn with: the descriptor's count, limited by what the format allows (1 until
  // created).
  int samples() const { return samples_; }

  // Internal.
  unsigned glDepth() const { return glDepth_; }  // depth renderbuffer of a colour target
  bool glDepthIsStencil() const { return depthStencil_; }
  // The multisampled buffer drawn into (colour, or depth for depth textures); 0 when single.
  unsigned glMultisample() const { return glMultisample_; }
  // A multisampled texture was drawn into; Resolve copies the samples into the texture before
  // it is sampled or read.
  void MarkDrawn() { unresolved_ = samples_ > 1; }
  void Resolve();

 private:
  friend class TemporaryPool;
  void ApplyShadowSamplingMode();
  RenderTextureDescriptor desc_;
  unsigned glDepth_ = 0;
  unsigned glMultisample_ = 0;
  int samples_ = 1;
  bool unresolved_ = false;
  bool depthStencil_ = false;
  ShadowSamplingMode shadowMode_ = ShadowSamplingMode::None;
  bool compareReversed_ = false;  // the comparison sent was for a reversed depth buffer
  bool temporary_ = false;
};

// Counters of the temporary pool, so tests can prove nothing leaks across frames.
struct TemporaryPoolStats {
  int live = 0;     // handed out and not released
  int created = 0;  // textures the pool ever made
  int peak = 0;     // highest `live` seen
  int idle = 0;     // released, kept for reuse
};

class TemporaryPool {
 public:
  static RenderTexture* Get(const RenderTextureDescriptor& desc, FilterMode filter);
  static void Release(RenderTexture* texture);
  static TemporaryPoolStats stats();
  // Frees idle textures not reused for `kIdleFrames` frames (the frame entry calls it).
  static void EndFrame();
  // Frees every idle texture and resets the counters of created and peak.
  static void Reset();
  static constexpr int kIdleFrames = 4;
};

}  // namespace gfx
