#pragma once

namespace render {

// Property ids of the most used names and the masks of four layers, computed once, on first
// use, from KeywordStrings and the engine's layer names.
struct KeywordIds {
  int _ColorTarget0;
  int _UITarget;
  int _UIDepthTarget;
  int _BackupTarget;
  int _DepthTarget;
  int blitTexId;
  int _ShadowBiasId;
  int _LightDirectionId;
  int _HalfColorRTSizeId;
  int uiLayer;
  int exceptUILayer;
  int hudLayer;
  int particleLayer;
  int waterLayer;
  int _UISceneLutTexId;
  int _StencilRef;
  int _StencilComp;

  static const KeywordIds& Get();

  // 1 shifted by the layer number taken modulo 32 into 0..31, as a 32-bit mask: a missing
  // layer (-1) is bit 31, never a negative shift.
  static int LayerMask(int layer);
};

}  // namespace render
