#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/GL.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"

namespace gfx::detail {

// One framebuffer attachment: a texture or a renderbuffer.
struct Attachment {
  GLuint name = 0;
  bool renderbuffer = false;
  bool stencil = false;  // a depth attachment that also holds stencil
  bool operator==(const Attachment&) const = default;
};

// A resolved render target: attachments and the size drawn into.
struct Target {
  Attachment color;
  Attachment depth;
  int width = 0;
  int height = 0;
  RenderTexture* colorTexture = nullptr;  // null for the screen
  bool operator==(const Target& o) const { return color == o.color && depth == o.depth; }
};

// Render state with every property reference resolved.
struct ResolvedState {
  CullMode cull = CullMode::Back;
  CompareFunction zTest = CompareFunction::LessEqual;
  bool zWrite = true;
  bool blend = false;
  BlendMode src = BlendMode::One, dst = BlendMode::Zero, srcA = BlendMode::One,
            dstA = BlendMode::Zero;
  BlendOp op = BlendOp::Add;
  int colorMask = kAll;
  float offsetFactor = 0, offsetUnits = 0;
  bool stencil = false;
  int stencilRef = 0, readMask = 255, writeMask = 255;
  CompareFunction stencilComp = CompareFunction::Always;
  StencilOp pass = StencilOp::Keep, fail = StencilOp::Keep, zFail = StencilOp::Keep;
  bool operator==(const ResolvedState&) const = default;
};

// The fixed-function state as GL holds it, in GL's terms.
struct GlRenderState {
  bool cull = false;
  GLenum cullFace = 0;
  bool depthTest = false;
  GLenum depthFunc = 0;
  bool depthMask = true;
  bool blend = false;
  GLenum blendFunc[4] = {};
  GLenum blendEquation = 0;
  int colorMask = 0;
  bool offset = false;
  float offsetFactor = 0, offsetUnits = 0;
  bool stencil = false;
  GLenum stencilFunc = 0;
  int stencilRef = 0, stencilReadMask = 0, stencilWriteMask = 0;
  GLenum stencilOps[3] = {};  // fail, depth fail, pass
  // Clear values, each known once a clear has sent it.
  float clearColor[4] = {};
  float clearDepth = 0;
  bool clearColorKnown = false, clearDepthKnown = false, clearStencilZero = false;
};

// Cached GL state so that draws change only what differs.
class DeviceState {
 public:
  static DeviceState& Get();
  void Reset();
  void InvalidateFramebuffer() { boundFbo_ = ~0u; }

  void BindTarget(const Target& target);
  const Target& target() const { return target_; }
  void Viewport(int x, int y, int w, int h);
  void Scissor(bool on, int x, int y, int w, int h);
  // True when the program changed.
  bool UseProgram(GLuint program);
  void BindTexture(int unit, GLuint texture);
  void InvalidateTextures() {
    for (auto& t : textures_) t = ~0u;
    activeUnit_ = -1;
  }
  void BindVertexArray(GLuint vertexArray);
  // A clear colour set behind the cache's back.
  void InvalidateClearColor() { gl_.clearColorKnown = false; }
  // A vertex array that goes away: GL falls back to none when it was bound.
  void ForgetVertexArray(GLuint vertexArray) {
    if (vertexArray_ == vertexArray) vertexArray_ = ~0u;
  }
  // Something drew with vertex arrays of its own (the immediate GUI).
  void InvalidateVertexState() {
    vertexArray_ = ~0u;
    attributeDefaults_ = 0;
  }
  // Constant attribute values are context state, not the vertex array's: set once, they hold
  // for every mesh that lacks the attribute. An attribute read from an array may not keep its
  // constant through a draw (older GL left it undefined), so it counts as unset after one.
  // Returns the attributes of `lacking` (bits by location) whose default must be set now.
  unsigned AttributeDefaultsToSet(unsigned lacking, unsigned arrays) {
    const unsigned todo = lacking & ~attributeDefaults_;
    attributeDefaults_ = (attributeDefaults_ | lacking) & ~arrays;
    return todo;
  }
  void Apply(const ResolvedState& s);
  // Depth bias added to every draw (SetGlobalDepthBias).
  void SetGlobalDepthBias(float bias, float slope) {
    biasConst_ = bias;
    biasSlope_ = slope;
    stateValid_ = false;
  }
  // Clears the bound target; honours the colour and depth write masks of nothing else.
  void Clear(bool color, bool depth, const Color& c, float d);

 private:
  Target target_;
  GLuint boundFbo_ = ~0u;
  GLuint program_ = ~0u;
  int viewport_[4] = {-1, -1, -1, -1};
  bool scissorOn_ = false;
  int scissor_[4] = {-1, -1, -1, -1};
  GLuint textures_[16] = {};
  int activeUnit_ = -1;
  GLuint vertexArray_ = ~0u;
  unsigned attributeDefaults_ = 0;  // attributes known to hold their default constant
  ResolvedState state_;
  bool stateValid_ = false;  // state_ (with the depth bias) is what GL holds
  GlRenderState gl_;
  bool glKnown_ = false;  // gl_ is what GL holds; false: everything is sent
  float biasConst_ = 0, biasSlope_ = 0;
};

// Something bound textures behind the cache's back.
inline void InvalidateTextureBindings() {
  DeviceState::Get().InvalidateTextures();
}

// The framebuffer object for a colour and depth attachment pair (cached).
GLuint FramebufferFor(const Attachment& color, const Attachment& depth);
// Deletes every cached framebuffer object.
void ReleaseFramebuffers();

void ProbeCapabilities();
// Deletes every GL object held by live resources (before the context goes away).
void ReleaseDeviceResources();
Image ReadTexture(RenderTexture* texture);
FloatImage ReadTextureFloat(RenderTexture* texture);

// Flips depth comparisons when the capability table says the depth buffer is reversed.
CompareFunction DeviceCompare(CompareFunction f);

}  // namespace gfx::detail
