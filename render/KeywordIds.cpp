/*
 * Turns the shared names into integer ids and layer masks and caches them in one constant table.
 * The layer numbers are looked up on the first Get, so layer names must be known by then.
 */
#include "render/KeywordIds.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Shader.h"
#include "render/KeywordStrings.h"

namespace render {

int KeywordIds::LayerMask(int layer) {
  // The remainder keeps the sign of the layer, hence the second step: -1 becomes 31, and 33
  // becomes 1.
  int bit = ((layer % 32) + 32) % 32;
  // The shift is unsigned because bit 31 does not fit a positive int.
  return static_cast<int>(1u << bit);
}

const KeywordIds& KeywordIds::Get() {
  static const KeywordIds ids = [] {
    using K = KeywordStrings;
    auto layer = [](const char* name) { return LayerMask(engine::LayerNames::NameToLayer(name)); };
    KeywordIds k{};
    k._ColorTarget0 = gfx::PropertyToID(K::_ColorTarget0);
    k._UITarget = gfx::PropertyToID(K::_UITarget);
    k._UIDepthTarget = gfx::PropertyToID(K::_UIDepthTarget);
    k._BackupTarget = gfx::PropertyToID(K::_BackupTarget);
    k._DepthTarget = gfx::PropertyToID(K::_DepthTarget);
    k.blitTexId = gfx::PropertyToID(K::_BlitTex);
    k._ShadowBiasId = gfx::PropertyToID(K::_ShadowBias);
    k._LightDirectionId = gfx::PropertyToID(K::_LightDirection);
    k._HalfColorRTSizeId = gfx::PropertyToID(K::_HalfColorRTSize);
    k.uiLayer = layer(K::UI);
    k.exceptUILayer = ~k.uiLayer;
    k.hudLayer = layer(K::HUD);
    k.particleLayer = layer(K::Particle);
    k.waterLayer = layer(K::Water);
    k._UISceneLutTexId = gfx::PropertyToID(K::_UISceneLut);
    // The two stencil names have no entry in KeywordStrings and are spelled out here.
    k._StencilRef = gfx::PropertyToID("_StencilRef");
    k._StencilComp = gfx::PropertyToID("_StencilComp");
    return k;
  }();
  return ids;
}

}  // namespace render
