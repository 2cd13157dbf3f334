// Interface drawing: a texture times the vertex colour, alpha blended, no depth.
Shader "Unlit/Transparent Colored"
Queue Transparent
Property _MainTex texture white
Pass "UI"
  Cull Off
  ZWrite Off
  ZTest Always
  Blend SrcAlpha OneMinusSrcAlpha
  Program ui_colored.glsl
