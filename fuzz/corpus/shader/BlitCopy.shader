// Plain copy used by blits without a material.
Shader "Hidden/BlitCopy"
Property _MainTex texture white
Pass "Copy"
  Cull Off
  ZTest Always
  ZWrite Off
  Program blit_copy.glsl
