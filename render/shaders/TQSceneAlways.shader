// Self-lit surface drawn in the opaque range whatever the lighting: signs, lamps, emissive props.
Shader "TQ/Scene/Emissive"
Property _BaseColor color 1 1 1 1
Property _BaseMap texture white
Property _Cutoff float 0.5
Pass "Emissive"
  Tags LightMode=Always
  Cull Back
  ZWrite On
  ZTest LEqual
  Program render_unlit.glsl
