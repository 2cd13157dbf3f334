/*
 * Holds the pixels and GL storage of textures, and the pool that recycles temporary render
 * textures. A Texture2D is edited in a CPU copy, which Apply uploads; a RenderTexture has GL
 * storage alone, made by Create and dropped by Release. Sampler settings are recorded at any time
 * and sent once there is a GL texture. Code here binds textures directly, so it has to end by
 * unbinding and calling InvalidateTextureBindings, or the device state would trust stale bindings.
 * The pool owns its textures whether they are in use or idle; callers hold plain pointers.
 */
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GL.h"
#include "platform/gfx/internal/DeviceState.h"

namespace gfx {

// --- Texture ---
Texture::Texture(std::string name) : engine::Object(std::move(name)) {}
// For a RenderTexture, Release has already run by now; DeleteGL then finds the name at 0 and makes
// no GL call.
Texture::~Texture() {
  DeleteGL();
}

// Once the device has stopped, only the fields are cleared and no GL call is made.
// ForgetAttachment comes before the delete because GL may give the same name to a later texture,
// which must not be taken for this one.
void Texture::DeleteGL() {
  if (glTexture_ && Device::started()) {
    gl::ForgetAttachment(glTexture_);
    glDeleteTextures(1, &glTexture_);
  }
  glTexture_ = 0;
  gpuBytes_ = 0;
}

// The texture holds its sampler from when it is made: a mode it has is not sent again (the pool
// sets them on every temporary it hands out).
void Texture::SetFilterMode(FilterMode m) {
  // Before GL storage exists the mode is only recorded; Apply or Create sends it later.
  if (m == filter_) return;
  filter_ = m;
  ApplySampler();
}
void Texture::SetWrapMode(TextureWrapMode m) {
  if (m == wrap_) return;
  wrap_ = m;
  ApplySampler();
}

// Sends both modes, since they are state of the GL texture and a new one starts with GL's
// defaults. It also unbinds the texture, so Apply and Create can rely on it to clean up their own
// binding.
void Texture::ApplySampler() {
  if (!glTexture_) return;
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  // Every mode but Point becomes plain linear. Neither choice uses mipmaps: only level 0 is
  // uploaded, and GL's default minifying filter would treat such a texture as incomplete.
  GLint f = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  GLint w = wrap_ == TextureWrapMode::Repeat   ? GL_REPEAT
            : wrap_ == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                               : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  // The device state caches bindings per unit; binding here changed unit 0's.
  glBindTexture(GL_TEXTURE_2D, 0);
  detail::InvalidateTextureBindings();
}

std::size_t Texture::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + gpuBytes_;
}

// --- Texture2D ---
Texture2D::Texture2D(int w, int h, TextureFormat format, std::string name)
    : Texture(std::move(name)), format_(format) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  // Four channels are stored per texel whatever the format; only the element type differs. A 2 x 3
  // texture holds 24 values, all zero at first.
  const std::size_t n = static_cast<std::size_t>(width_) * height_ * 4;
  if (isFloat())
    floats_.assign(n, 0.0f);
  else
    bytes_.assign(n, 0);
}

namespace {
// Adding a half rounds to nearest instead of down: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
// 255.5, cut to 255.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

// Changes the CPU copy only; the GL texture keeps its old texels until Apply. Positions outside
// the texture are ignored, whereas GetPixel clamps them to the edge.
void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // In a texture 4 wide, texel (1, 2) starts at (2 * 4 + 1) * 4 = 36. Widening y first keeps the
  // product out of int range limits.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  for (int k = 0; k < 4; ++k) {
    if (isFloat())
      floats_[i + k] = c[k];
    else
      bytes_[i + k] = ToByte(c[k]);
  }
}

Color Texture2D::GetPixel(int x, int y) const {
  // Without a CPU copy there is nothing to read, as texels are not fetched back from GL; the
  // result is zero in all channels.
  if (!readable_) return Color(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  if (isFloat()) return Color(floats_[i], floats_[i + 1], floats_[i + 2], floats_[i + 3]);
  return Color(bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]) / 255.0f;
}

// Fills row by row from row 0: in a texture 4 wide, colour 5 goes to (1, 1). Surplus colours are
// ignored, and a short span leaves the remaining texels as they were.
void Texture2D::SetPixels(std::span<const Color> colors) {
  const std::size_t n = std::min(colors.size(), static_cast<std::size_t>(width_) * height_);
  for (std::size_t i = 0; i < n; ++i)
    SetPixel(static_cast<int>(i % width_), static_cast<int>(i / width_), colors[i]);
}

// Raw bytes in the layout of the CPU copy, row 0 first. Float textures ignore the call, since
// their texels are not bytes.
void Texture2D::SetPixelData(std::span<const std::uint8_t> rgba8) {
  if (!readable_ || isFloat()) return;
  std::copy_n(rgba8.begin(), std::min(rgba8.size(), bytes_.size()), bytes_.begin());
}

// Replaces a rectangle without sending the whole texture again. A region that does not fit
// entirely, or too little data, is refused with false before anything is changed. It also works
// after Apply has dropped the CPU copy.
bool Texture2D::UpdateRegion(int x, int y, int w, int h, std::span<const std::uint8_t> rgba8) {
  if (isFloat() || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_ ||
      rgba8.size() < static_cast<std::size_t>(w) * h * 4)
    return false;
  // The CPU copy is kept in step, or the next Apply would bring the old texels back. For a region
  // 2 wide at (1, 1) in a texture 4 wide, its second row is read from byte 8 and written to byte
  // (2 * 4 + 1) * 4 = 36.
  if (readable_)
    for (int row = 0; row < h; ++row)
      std::copy_n(rgba8.begin() + static_cast<std::size_t>(row) * w * 4, w * 4,
                  bytes_.begin() + (static_cast<std::size_t>(y + row) * width_ + x) * 4);
  if (!Device::started()) return true;
  // glTexSubImage2D can only write into storage that exists, at the size it was given, so a
  // missing or differently sized GL texture needs the full upload.
  if (!glTexture_ || uploadedWidth_ != width_ || uploadedHeight_ != height_) {
    Apply(false);  // first upload: everything
    return true;
  }
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba8.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  detail::InvalidateTextureBindings();
  return true;
}

// Uploads the whole CPU copy, reusing the GL name when there is one; glTexImage2D may give that
// name a new size. Does nothing when the CPU copy is gone or the device has not started.
void Texture2D::Apply(bool makeNoLongerReadable) {
  if (!readable_ || !Device::started()) return;
  if (!glTexture_) glGenTextures(1, &glTexture_);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (isFloat()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width_, height_, 0, GL_RGBA, GL_FLOAT,
                 floats_.data());
    gpuBytes_ = floats_.size() * 4;
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bytes_.data());
    gpuBytes_ = bytes_.size();
  }
  uploadedWidth_ = width_;
  uploadedHeight_ = height_;
  ApplySampler();
  if (makeNoLongerReadable) {
    // From here on SetPixel and Apply have no effect, until LoadImage supplies new pixels and
    // makes the texture readable again.
    readable_ = false;
    // Swapped with empty vectors: assigning {} would clear them and keep their memory.
    std::vector<std::uint8_t>().swap(bytes_);
    std::vector<float>().swap(floats_);
  }
}

// Takes over the size of the image. A float texture turns into RGBA32, because the image holds
// bytes. An image of no size leaves a single zero texel.
void Texture2D::LoadImage(const Image& image) {
  width_ = std::max(1, image.width);
  height_ = std::max(1, image.height);
  readable_ = true;
  floats_.clear();
  if (isFloat()) format_ = TextureFormat::RGBA32;
  bytes_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  // The file is top-down; texel rows are bottom-up.
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  // With three rows, texel row 0 comes from file row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.rgba.begin() + (image.height - 1 - y) * row, row, bytes_.begin() + y * row);
  Apply(false);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> png, std::string* error) {
  Image image;
  std::string why;
  // Decoding goes into a local image first, so a bad file leaves the texture with its former size
  // and texels.
  if (!DecodePng(png, &image, &why)) {
    if (error) *error = name() + ": " + why;
    return false;
  }
  LoadImage(image);
  return true;
}

// Counts the CPU and GL copies separately: a readable 16 x 16 RGBA32 texture has at least 1024
// bytes in each. Capacity is used because a vector can hold more memory than its size shows.
std::size_t Texture2D::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + gpuBytes_ + bytes_.capacity() + floats_.capacity() * 4;
}

namespace {
Texture2D* SolidTexture(const char* name, Color c) {
  auto* t = new Texture2D(4, 4, TextureFormat::RGBA32, name);  // lives for the process
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) t->SetPixel(x, y, c);
  t->Apply(false);
  return t;
}
}  // namespace

Texture2D* Texture2D::whiteTexture() {
  static Texture2D* t = SolidTexture("white", Color(1.0f));
  // The first call may come before the device starts, when Apply does nothing. SolidTexture keeps
  // the CPU copy, so the upload can be made here on a later call.
  if (!t->glTexture()) t->Apply(false);
  return t;
}
Texture2D* Texture2D::blackTexture() {
  static Texture2D* t = SolidTexture("black", Color(0, 0, 0, 1));
  if (!t->glTexture()) t->Apply(false);
  return t;
}

// --- RenderTexture ---
RenderTexture::RenderTexture(const RenderTextureDescriptor& desc, std::string name)
    : Texture(std::move(name)), desc_(desc) {
  // Sizes below 1 are raised, and the descriptor is corrected to match, because TemporaryPool::Get
  // compares descriptors. No GL storage is made until Create.
  width_ = std::max(1, desc.width);
  height_ = std::max(1, desc.height);
  desc_.width = width_;
  desc_.height = height_;
  desc_.msaaSamples = std::max(1, desc.msaaSamples);
  // GL ES treats a depth texture read with linear filtering and no comparison as incomplete, so
  // depth starts out as Point.
  if (isDepthTexture()) filter_ = FilterMode::Point;
  wrap_ = TextureWrapMode::Clamp;
}

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat format)
    : RenderTexture(RenderTextureDescriptor(w, h, format, depthBits)) {}

RenderTexture::~RenderTexture() {
  Release();
}

// Makes the texture and, as the descriptor asks, a multisampled buffer and a depth buffer. Calling
// it again once the texture exists returns true at once. On failure the object stays usable and a
// later call tries again.
bool RenderTexture::Create() {
  if (glTexture_) return true;
  if (!Device::started()) return false;
  if (!SystemInfo::probed().SupportsRenderTextureFormat(desc_.colorFormat)) {
    engine::EngineLog::Error("RenderTexture " + name() + ": format " +
                             std::string(FormatName(desc_.colorFormat)) +
                             " is not supported by the device");
    return false;
  }
  auto info = gl::Describe(desc_.colorFormat, desc_.depthBufferBits);
  // Takes any error left by earlier GL calls, so that the check at the end reports only what
  // happened here.
  gl::TakeError();
  glGenTextures(1, &glTexture_);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glTexStorage2D(GL_TEXTURE_2D, 1, info.internalFormat, width_, height_);
  gpuBytes_ = static_cast<std::size_t>(width_) * height_ * info.bytesPerPixel;
  samples_ = 1;
  if (desc_.msaaSamples > 1) {
    // GL lists the supported sample counts from the highest down, so asking for one value gives
    // the maximum. A request for 8 where 4 is the most gives 4; a format without multisampling
    // leaves most at 0, and samples_ at 1.
    GLint most = 0;
    glGetInternalformativ(GL_RENDERBUFFER, info.internalFormat, GL_SAMPLES, 1, &most);
    samples_ = std::max(1, std::min(desc_.msaaSamples, static_cast<int>(most)));
  }
  if (samples_ > 1) {
    // Drawn into a multisampled buffer, resolved into the texture when it is read.
    glGenRenderbuffers(1, &glMultisample_);
    glBindRenderbuffer(GL_RENDERBUFFER, glMultisample_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, info.internalFormat, width_,
                                     height_);
    // Added to the texture's own bytes, as both exist together: 100 x 100 at 4 bytes per pixel and
    // 4 samples is 40000 + 160000 = 200000 bytes.
    gpuBytes_ += static_cast<std::size_t>(width_) * height_ * info.bytesPerPixel * samples_;
  }
  // A depth format keeps depth in the texture itself and needs no extra buffer. Otherwise 24 bits
  // or more give a packed depth and stencil buffer, and fewer give 16-bit depth without stencil.
  // Its sample count has to match the colour buffer's, or the framebuffer would be incomplete.
  if (!info.depth && desc_.depthBufferBits > 0) {
    depthStencil_ = desc_.depthBufferBits >= 24;
    glGenRenderbuffers(1, &glDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, glDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_ > 1 ? samples_ : 0,
                                     depthStencil_ ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                                     width_, height_);
    gpuBytes_ += static_cast<std::size_t>(width_) * height_ * (depthStencil_ ? 4 : 2) * samples_;
  }
  // One check covers all the calls above. Release removes whatever was made, which also sets
  // glTexture_ back to 0, so the object does not pass for a created one.
  if (GLenum e = gl::TakeError()) {
    engine::EngineLog::Error("RenderTexture " + name() + ": " + gl::ErrorName(e));
    Release();
    return false;
  }
  ApplySampler();
  // Brings over a shadow mode that was set before there was a GL texture to hold it.
  ApplyShadowSamplingMode();
  return true;
}

// Frees the GL objects but keeps the descriptor and modes, so Create can build the same target
// again. Contents not yet resolved are lost.
void RenderTexture::Release() {
  for (unsigned* rb : {&glDepth_, &glMultisample_}) {
    if (*rb && Device::started()) {
      gl::ForgetAttachment(*rb);
      glDeleteRenderbuffers(1, rb);
    }
    *rb = 0;
  }
  samples_ = 1;
  unresolved_ = false;
  DeleteGL();
}

// Copies the multisampled buffer into the texture, if it was drawn to since the last resolve. A
// colour target resolves its colour only; the separate depth buffer is not copied.
void RenderTexture::Resolve() {
  if (!unresolved_ || !glMultisample_ || !glTexture_) return;
  unresolved_ = false;
  const bool depth = isDepthTexture();
  // Stencil is copied only when the depth format packs it; the blit mask may name only what both
  // framebuffers have.
  const bool stencil = depth && gl::Describe(desc_.colorFormat, desc_.depthBufferBits).stencil;
  detail::Attachment ms{glMultisample_, true, stencil}, tex{glTexture_, false, stencil};
  GLuint from = depth ? detail::FramebufferFor({}, ms) : detail::FramebufferFor(ms, {});
  GLuint to = depth ? detail::FramebufferFor({}, tex) : detail::FramebufferFor(tex, {});
  auto& dev = detail::DeviceState::Get();
  dev.Scissor(false, 0, 0, 0, 0);  // blits are clipped by the scissor
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  GLbitfield bits =
      depth ? GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0) : GL_COLOR_BUFFER_BIT;
  // A multisample resolve requires equal source and destination rectangles, and depth or stencil
  // allows no filter but GL_NEAREST.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, bits, GL_NEAREST);
  // The two binds above went straight to GL, so the device state has to forget which framebuffer
  // it believes is bound before it binds the target again.
  dev.InvalidateFramebuffer();
  // Drawing goes on where it was bound.
  if (dev.target().color.name || dev.target().depth.name) dev.BindTarget(dev.target());
}

// Sent only when the mode, or the comparison the depth convention asks for, changes (the
// shadow passes set it every frame).
void RenderTexture::SetShadowSamplingMode(ShadowSamplingMode mode) {
  if (mode == shadowMode_ && (mode != ShadowSamplingMode::CompareDepths ||
                              compareReversed_ == SystemInfo::usesReversedZBuffer()))
    return;
  shadowMode_ = mode;
  ApplyShadowSamplingMode();
}

// Colour textures only remember the mode. For depth textures the comparison is done by the
// sampler, so it is a parameter of the GL texture and must be sent again for new storage.
void RenderTexture::ApplyShadowSamplingMode() {
  if (!glTexture_ || !isDepthTexture()) return;
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  if (shadowMode_ == ShadowSamplingMode::CompareDepths) {
    // With reversed depth, nearer means larger. A receiver at 0.7 against a stored 0.5 is then in
    // front and passes GL_GEQUAL; in the usual direction it lies behind and fails GL_LEQUAL. The
    // direction used is remembered so that SetShadowSamplingMode notices a change.
    compareReversed_ = SystemInfo::usesReversedZBuffer();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC,
                    compareReversed_ ? GL_GEQUAL : GL_LEQUAL);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  detail::InvalidateTextureBindings();
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDescriptor& desc) {
  return TemporaryPool::Get(desc, FilterMode::Bilinear);
}
RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBits, RenderTextureFormat f) {
  return GetTemporary(RenderTextureDescriptor(w, h, f, depthBits));
}
void RenderTexture::ReleaseTemporary(RenderTexture* t) {
  TemporaryPool::Release(t);
}

// --- TemporaryPool ---
namespace {
// A released texture waiting for reuse; lastUsedFrame is the pool's frame count at its release.
struct Idle {
  std::unique_ptr<RenderTexture> texture;
  long lastUsedFrame;
};
struct Pool {
  std::vector<std::unique_ptr<RenderTexture>> live;
  std::vector<Idle> idle;
  TemporaryPoolStats stats;
  long frame = 0;
};
Pool& pool() {
  static Pool* p = new Pool();  // freed with the device, never at static teardown
  return *p;
}
}  // namespace

// Hands out an idle texture with an equal descriptor, or makes a new one. The caller returns it
// through Release and must not delete it. A recycled texture still holds its former pixels.
RenderTexture* TemporaryPool::Get(const RenderTextureDescriptor& desc, FilterMode filter) {
  auto& p = pool();
  RenderTextureDescriptor want = desc;
  // Raised just as the RenderTexture constructor does it; otherwise a request for width 0 would
  // never match the idle texture of width 1 made for it.
  want.width = std::max(1, want.width);
  want.height = std::max(1, want.height);
  want.msaaSamples = std::max(1, want.msaaSamples);
  std::unique_ptr<RenderTexture> tex;
  for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
    if (it->texture->descriptor() == want) {
      tex = std::move(it->texture);
      p.idle.erase(it);
      // The erase has invalidated the iterator, so the loop must stop here.
      break;
    }
  if (!tex) {
    tex = std::make_unique<RenderTexture>(want, "TempBuffer " + std::to_string(p.stats.created));
    tex->temporary_ = true;
    ++p.stats.created;
  }
  // The last user may have changed the sampler, so these settings are put back for recycled and
  // new textures alike.
  tex->SetWrapMode(TextureWrapMode::Clamp);
  tex->SetFilterMode(filter);
  tex->SetShadowSamplingMode(ShadowSamplingMode::None);
  tex->Create();
  RenderTexture* raw = tex.get();
  p.live.push_back(std::move(tex));
  p.stats.live = static_cast<int>(p.live.size());
  p.stats.peak = std::max(p.stats.peak, p.stats.live);
  return raw;
}

// Moves ownership from the live list to the idle one and keeps the GL storage for reuse. Null is
// ignored; a texture that is not in the live list gets a warning and is left alone.
void TemporaryPool::Release(RenderTexture* t) {
  if (!t) return;
  auto& p = pool();
  auto it = std::find_if(p.live.begin(), p.live.end(), [&](auto& u) { return u.get() == t; });
  if (it == p.live.end()) {
    engine::EngineLog::Warning("TemporaryPool: " + t->name() + " is not a live temporary");
    return;
  }
  p.idle.push_back({std::move(*it), p.frame});
  p.live.erase(it);
  p.stats.live = static_cast<int>(p.live.size());
}

TemporaryPoolStats TemporaryPool::stats() {
  auto s = pool().stats;
  // The idle count is filled in on the returned copy, as the stored stats do not track it.
  s.idle = static_cast<int>(pool().idle.size());
  return s;
}

void TemporaryPool::EndFrame() {
  auto& p = pool();
  ++p.frame;
  // A texture released in frame 10 survives up to frame 10 + kIdleFrames and is destroyed, with
  // its GL storage, one frame later.
  std::erase_if(p.idle, [&](const Idle& i) { return p.frame - i.lastUsedFrame > kIdleFrames; });
}

void TemporaryPool::Reset() {
  auto& p = pool();
  p.idle.clear();
  // Live temporaries stay with their users; only their GL storage goes if the device stops.
  p.stats.created = 0;
  // The peak restarts from the textures still in use, not from 0, so it cannot fall below the live
  // count.
  p.stats.peak = static_cast<int>(p.live.size());
}

}  // namespace gfx
