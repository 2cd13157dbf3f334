// The pipeline's blit: "_BlitTex" to the target, optionally through the UI-and-scene lookup.
Shader "TQ/Standard/Blit"
Keywords _UISCENE_LUT_ENABLE
Property _BlitTex texture white
Property _UISceneLut texture white
Pass "Blit"
  Cull Off
  ZTest Always
  ZWrite Off
  Program tq_blit.glsl
