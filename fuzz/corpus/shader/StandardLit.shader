// Lit surface: main light with shadows, additional per-object lights, ambient term; and the
// shadow-caster pass that draw-shadows uses.
Shader "Standard/Lit"
Keywords _MAIN_LIGHT_SHADOWS _MAIN_LIGHT_SHADOWS_CASCADE _SHADOWS_SOFT _ADDITIONAL_LIGHTS
Property _BaseColor color 1 1 1 1
Property _BaseMap texture white
Property _Smoothness float 0.5
Property _Cull float 2
// Until a main light is uploaded the surface shows its ambient term only.
Property _MainLightPosition vector 0 1 0 0
Property _MainLightColor color 0 0 0 1
Pass "ForwardLit"
  Tags LightMode=ForwardLit
  Cull [_Cull]
  ZWrite On
  ZTest LEqual
  Program lit.glsl
Pass "ShadowCaster"
  Tags LightMode=ShadowCaster
  Cull Back
  ZWrite On
  ZTest LEqual
  ColorMask 0
  Program shadow_caster.glsl
