// Depth texture to colour: depth in every channel, alpha 1 (depth read-back).
Shader "Hidden/DepthToColor"
Property _MainTex texture white
Pass "DepthToColor"
  Cull Off
  ZTest Always
  ZWrite Off
  Program depth_to_color.glsl
