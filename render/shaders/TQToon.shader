// Toon-shaded character: two light bands (a cast shadow falls into the shade band), additional
// lights, an inverted-hull outline, and the shadow-caster pass.
Shader "TQ/Character/Toon"
Keywords _MAIN_LIGHT_SHADOWS _MAIN_LIGHT_SHADOWS_CASCADE _SHADOWS_SOFT _ADDITIONAL_LIGHTS
Property _BaseColor color 1 1 1 1
Property _BaseMap texture white
Property _ShadeColor color 0.55 0.5 0.6 1
Property _ShadeStep float 0.3
Property _OutlineColor color 0.05 0.05 0.08 1
Property _OutlineWidth float 0.02
Property _MainLightPosition vector 0 1 0 0
Property _MainLightColor color 0 0 0 1
Pass "ForwardLit"
  Tags LightMode=ForwardLit
  Cull Back
  ZWrite On
  ZTest LEqual
  Program render_toon.glsl
Pass "Outline"
  Tags LightMode=ToonOutline
  Cull Front
  ZWrite On
  ZTest LEqual
  Program render_outline.glsl
Pass "ShadowCaster"
  Tags LightMode=ShadowCaster
  Cull Back
  ZWrite On
  ZTest LEqual
  ColorMask 0
  Program shadow_caster.glsl
