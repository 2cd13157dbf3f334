#include "platform/gfx/ImmediateGuiRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "platform/gfx/GL.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/internal/DeviceState.h"

namespace gfx {
namespace {
bool initialized_ = false;

// Style backgrounds travel as texture objects; the backend binds GL names.
void ResolveTextures(ImDrawData* data) {
  const ImTextureID font = ImGui::GetIO().Fonts->TexID;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    ImDrawList* list = data->CmdLists[i];
    for (ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId == font || cmd.TextureId == nullptr) continue;
      auto* texture = static_cast<const Texture*>(cmd.TextureId);
      cmd.TextureId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture->glTexture()));
    }
  }
}
}  // namespace

bool ImmediateGuiRenderer::Init() {
  if (initialized_) return true;
  if (!Device::started() || !ImGui::GetCurrentContext()) return false;
  initialized_ = ImGui_ImplOpenGL3_Init("#version 300 es");
  // Shader, buffers and the font texture now, before any draw list names the font texture.
  if (initialized_) ImGui_ImplOpenGL3_NewFrame();
  detail::InvalidateTextureBindings();
  return initialized_;
}

void ImmediateGuiRenderer::Shutdown() {
  if (!initialized_) return;
  if (Device::started()) ImGui_ImplOpenGL3_Shutdown();
  initialized_ = false;
}

bool ImmediateGuiRenderer::initialized() {
  return initialized_;
}

void ImmediateGuiRenderer::RebuildFontTexture() {
  if (!initialized_) return;
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  detail::InvalidateTextureBindings();
}

void ImmediateGuiRenderer::Render(ImDrawData* data) {
  if (!initialized_ || !data || data->CmdListsCount == 0) return;
  ResolveTextures(data);
  auto& state = detail::DeviceState::Get();
  glBindFramebuffer(GL_FRAMEBUFFER, gl::screen().fbo);
  state.InvalidateFramebuffer();
  // The backend restores program, textures, buffers, blend, cull, scissor and viewport; the
  // framebuffer, texture units and constant attributes are ours to forget.
  ImGui_ImplOpenGL3_RenderDrawData(data);
  state.InvalidateFramebuffer();
  state.InvalidateTextures();
  state.InvalidateVertexState();
}

}  // namespace gfx
