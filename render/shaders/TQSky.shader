// The scene's sky box: a zenith-to-horizon blend over a ground colour.
Shader "TQ/Sky/Procedural"
Queue Background
Property _TopColor color 0.22 0.42 0.78 1
Property _HorizonColor color 0.82 0.86 0.92 1
Property _BottomColor color 0.36 0.34 0.3 1
Property _Exponent float 0.5
Pass "Sky"
  Cull Off
  ZWrite Off
  ZTest LEqual
  Program render_sky.glsl
