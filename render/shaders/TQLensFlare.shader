// Lens-flare sprites: the sheet times the vertex colour, added to the image.
Shader "TQ/Standard/LensFlare"
Queue Transparent
Property _MainTex texture white
Pass "LensFlare"
  Cull Off
  ZTest Always
  ZWrite Off
  Blend SrcAlpha One
  Program post_lens_flare.glsl
