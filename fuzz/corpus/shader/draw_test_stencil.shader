Shader "Test/Stencil"
Property _Color color 1 1 1 1
Pass
  Cull Off
  ZTest Always
  ZWrite Off
  Stencil Ref [_StencilRef] Comp [_StencilComp] Pass [_StencilPass]
  Program unlit.glsl
