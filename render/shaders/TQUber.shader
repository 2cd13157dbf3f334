// The final composite. Pass 2 is the composite; 0 and 1 are plain copies that keep its index.
Shader "TQ/Standard/Uber"
Keywords BLOOM_ENABLE SUNSHAFT_ENABLE COLORGRADING_ENABLE RADIALBLUR_ENABLE _FXAA FXAA3_HIGH _LINEARTOSRGB
Property _BlitTex texture white
Property _BloomTex texture black
Property _SunShaftTex texture black
Property _InternalLut texture white
Property _Tint vector 1 1 1 1
Property _SunShaftIntensity float 0.5
Property _RadialAmount float 0.1
Property _RadialCenter vector 0.5 0.5 0 0
Property _RadialQuality float 8
Property _LutScaleOffset vector 0.0009765625 0.03125 31 1
Pass "Copy0"
  Cull Off
  ZTest Always
  ZWrite Off
  Program tq_blit.glsl
Pass "Copy1"
  Cull Off
  ZTest Always
  ZWrite Off
  Program tq_blit.glsl
Pass "Uber"
  Cull Off
  ZTest Always
  ZWrite Off
  Program post_uber.glsl
