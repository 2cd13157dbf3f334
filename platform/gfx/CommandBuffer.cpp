/*
 * Records rendering commands as plain data to be run later. Each recording method takes a slot
 * from Add, which hands it over reset to defaults, and fills in the fields its command type uses.
 * Fields are shared between types, so what a flag or vector means depends on the type, and whoever
 * executes a command must read it the way it was written here. Clearing only rewinds the count,
 * and later recordings reuse the slots.
 */
#include "platform/gfx/CommandBuffer.h"

#include "platform/gfx/internal/Commands.h"
#include "platform/gfx/internal/Globals.h"

namespace gfx {

// Values other than these two become None.
RenderTargetIdentifier::RenderTargetIdentifier(BuiltinRenderTextureType t)
    : kind(t == BuiltinRenderTextureType::CameraTarget    ? Kind::CameraTarget
           : t == BuiltinRenderTextureType::CurrentActive ? Kind::CurrentActive
                                                          : Kind::None) {}

RenderTargetIdentifier::RenderTargetIdentifier(std::string_view name)
    : kind(Kind::Property), nameId(PropertyToID(name)) {}

std::string RenderTargetIdentifier::DebugName() const {
  switch (kind) {
    case Kind::None:
      return "None";
    case Kind::CurrentActive:
      return "CurrentActive";
    case Kind::CameraTarget:
      return "CameraTarget";
    case Kind::Property:
      return PropertyName(nameId);
    case Kind::Texture:
      // The texture may be gone by the time the name is asked for, so it is checked first.
      return texture ? texture->name() : "(destroyed texture)";
  }
  return "?";
}

CommandBuffer::CommandBuffer(std::string name) : name_(std::move(name)) {}
CommandBuffer::CommandBuffer(const CommandBuffer& o) = default;
CommandBuffer& CommandBuffer::operator=(const CommandBuffer& o) = default;
CommandBuffer::~CommandBuffer() = default;

int CommandBuffer::commandCount() const {
  return static_cast<int>(used_);
}
// Covers only the used slots; those behind them hold leftovers from earlier recordings. The span
// is good until the next command is recorded, which may reuse a slot or move the storage.
std::span<const RecordedCommand> CommandBuffer::commands() const {
  return {commands_.data(), used_};
}
void CommandBuffer::Clear() {
  used_ = 0;
}

// Returns the next slot in its default state. The reference holds only until the next Add, which
// may grow the vector and move its elements.
RecordedCommand& CommandBuffer::Add(int type) {
  // Grows only when each slot is in use: after five commands and a Clear, the next five reuse the
  // same slots and the sixth adds one.
  if (used_ == commands_.size()) commands_.emplace_back();
  RecordedCommand& c = commands_[used_++];
  // Moved out before the reset, which would otherwise drop the allocation along with the old
  // values.
  std::vector<float> array = std::move(c.value.array);  // its storage serves the new command
  c = RecordedCommand();
  // Empties the array but keeps its capacity, so no values from the old command show up in the new
  // one.
  array.clear();
  c.value.array = std::move(array);
  c.type = static_cast<CommandType>(type);
  return c;
}

namespace {
constexpr int T(CommandType t) {
  return static_cast<int>(t);
}
}  // namespace

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc,
                                   FilterMode filter) {
  auto& c = Add(T(CommandType::GetTemporaryRT));
  c.id = nameId;
  c.desc = desc;
  c.filter = filter;
}

void CommandBuffer::GetTemporaryRT(int nameId, int w, int h, int depthBits, FilterMode filter,
                                   RenderTextureFormat format) {
  GetTemporaryRT(nameId, RenderTextureDescriptor(w, h, format, depthBits), filter);
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
  Add(T(CommandType::ReleaseTemporaryRT)).id = nameId;
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color,
                                    RenderBufferLoadAction load, RenderBufferStoreAction store) {
  // flag0 stays false from the reset, which marks that no separate depth target was given.
  auto& c = Add(T(CommandType::SetRenderTarget));
  c.a = color;
  c.loadA = load;
  c.storeA = store;
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color,
                                    const RenderTargetIdentifier& depth) {
  // Loads and stores both targets, so what they already hold is kept.
  SetRenderTarget(color, RenderBufferLoadAction::Load, RenderBufferStoreAction::Store, depth,
                  RenderBufferLoadAction::Load, RenderBufferStoreAction::Store);
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color,
                                    RenderBufferLoadAction colorLoad,
                                    RenderBufferStoreAction colorStore,
                                    const RenderTargetIdentifier& depth,
                                    RenderBufferLoadAction depthLoad,
                                    RenderBufferStoreAction depthStore) {
  auto& c = Add(T(CommandType::SetRenderTarget));
  c.a = color;
  c.b = depth;
  c.flag0 = true;  // depth given
  c.loadA = colorLoad;
  c.storeA = colorStore;
  c.loadB = depthLoad;
  c.storeB = depthStore;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& color,
                                      float depth) {
  auto& c = Add(T(CommandType::ClearRenderTarget));
  c.flag0 = clearDepth;
  c.flag1 = clearColor;
  c.v = color;
  // The colour fills v, so the depth value travels in the first element of the otherwise unused
  // matrix.
  c.m0[0][0] = depth;
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest) {
  // A null material is what selects the plain copy.
  Blit(source, dest, nullptr, -1);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
                         Material* material, int pass) {
  auto& c = Add(T(CommandType::Blit));
  c.a = source;
  c.b = dest;
  c.material = material;
  // Notes whether a material was passed in, separately from the material itself, so a plain copy
  // can be told from a draw.
  c.flag0 = material != nullptr;
  c.pass = pass;
}

void CommandBuffer::SetGlobalTexture(int id, const RenderTargetIdentifier& texture) {
  auto& c = Add(T(CommandType::SetGlobalTexture));
  c.id = id;
  c.a = texture;
}

void CommandBuffer::SetGlobalFloat(int id, float v) {
  // Floats, vectors, matrices and arrays share this one command type; the stored value carries the
  // difference.
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  detail::StoreFloat(c.value, v);
}
void CommandBuffer::SetGlobalVector(int id, const glm::vec4& v) {
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  detail::StoreVector(c.value, v);
}
void CommandBuffer::SetGlobalMatrix(int id, const glm::mat4& v) {
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  detail::StoreMatrix(c.value, v);
}
void CommandBuffer::SetGlobalFloatArray(int id, std::span<const float> v) {
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  detail::StoreArray(c.value, PropertyValue::Kind::FloatArray, v.data(), v.size());
}
void CommandBuffer::SetGlobalVectorArray(int id, std::span<const glm::vec4> v) {
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  // Arrays are stored as flat floats, so the length is counted in floats: three vectors make 12.
  detail::StoreArray(c.value, PropertyValue::Kind::VectorArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 4);
}
void CommandBuffer::SetGlobalMatrixArray(int id, std::span<const glm::mat4> v) {
  auto& c = Add(T(CommandType::SetGlobalValue));
  c.id = id;
  // Sixteen floats per matrix, column after column as glm lays them out; five matrices make 80.
  detail::StoreArray(c.value, PropertyValue::Kind::MatrixArray,
                     reinterpret_cast<const float*>(v.data()), v.size() * 16);
}

void CommandBuffer::EnableShaderKeyword(std::string_view k) {
  auto& c = Add(T(CommandType::Keyword));
  // Keywords take their ids from the same table as property names. flag0 says whether to switch
  // the keyword on or off, so both directions share one command type.
  c.id = PropertyToID(k);
  c.flag0 = true;
}
void CommandBuffer::DisableShaderKeyword(std::string_view k) {
  auto& c = Add(T(CommandType::Keyword));
  c.id = PropertyToID(k);
  c.flag0 = false;
}

void CommandBuffer::SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& proj) {
  auto& c = Add(T(CommandType::SetViewProjection));
  c.m0 = view;
  c.m1 = proj;
}

void CommandBuffer::SetViewport(const Rect& r) {
  // Packed as x, y, width, height; the scissor rectangle uses the same order.
  Add(T(CommandType::SetViewport)).v = glm::vec4(r.x, r.y, r.width, r.height);
}
void CommandBuffer::EnableScissorRect(const Rect& r) {
  Add(T(CommandType::EnableScissor)).v = glm::vec4(r.x, r.y, r.width, r.height);
}
void CommandBuffer::DisableScissorRect() {
  Add(T(CommandType::DisableScissor));
}

void CommandBuffer::SetGlobalDepthBias(float bias, float slopeBias) {
  // The constant bias goes in x and the slope bias in y.
  Add(T(CommandType::DepthBias)).v = glm::vec4(bias, slopeBias, 0, 0);
}

void CommandBuffer::DrawMesh(Mesh* mesh, const glm::mat4& matrix, Material* material, int submesh,
                             int pass) {
  auto& c = Add(T(CommandType::DrawMesh));
  c.mesh = mesh;
  c.m0 = matrix;
  c.material = material;
  c.submesh = submesh;
  c.pass = pass;
}

void CommandBuffer::BeginSample(std::string_view name) {
  // The name is stored as an id, so a sample adds no string to the command.
  Add(T(CommandType::BeginSample)).id = PropertyToID(name);
}
void CommandBuffer::EndSample(std::string_view name) {
  Add(T(CommandType::EndSample)).id = PropertyToID(name);
}

}  // namespace gfx
