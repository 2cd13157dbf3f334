// A flat colour; state from material floats so one shader serves opaque and blended use.
Shader "Unlit/Color"
Keywords _VERTEXCOLOR_ON
Property _Color color 1 1 1 1
Property _Cull float 2
Property _ZWrite float 1
Property _ZTest float 4
Property _SrcBlend float 1
Property _DstBlend float 0
Pass "Unlit"
  Cull [_Cull]
  ZWrite [_ZWrite]
  ZTest [_ZTest]
  Blend [_SrcBlend] [_DstBlend]
  Program unlit.glsl
