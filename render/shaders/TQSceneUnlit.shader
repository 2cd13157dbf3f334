// Unlit scene surface: a texture times a colour. Render state comes from material floats so one
// shader serves opaque, alpha-tested (_ALPHATEST_ON with _Cutoff) and blended objects.
Shader "TQ/Scene/Unlit"
Keywords _ALPHATEST_ON
Property _BaseColor color 1 1 1 1
Property _BaseMap texture white
Property _Cutoff float 0.5
Property _Cull float 2
Property _ZWrite float 1
Property _SrcBlend float 1
Property _DstBlend float 0
Pass "Unlit"
  Tags LightMode=DefaultUnlit
  Cull [_Cull]
  ZWrite [_ZWrite]
  ZTest LEqual
  Blend [_SrcBlend] [_DstBlend]
  Program render_unlit.glsl
