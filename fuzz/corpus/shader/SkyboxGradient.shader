// A procedural sky: ground, horizon and zenith colours with a sun disc.
Shader "Skybox/Gradient"
Queue Background
Property _SkyColor color 0.25 0.45 0.85 1
Property _HorizonColor color 0.75 0.82 0.90 1
Property _GroundColor color 0.30 0.28 0.25 1
Property _SunDirection vector 0.3 0.6 0.7 0
Property _SunColor color 1.0 0.95 0.8 1
Property _SunSize float 0.03
Pass "Sky"
  Cull Off
  ZWrite Off
  ZTest LEqual
  Program sky_gradient.glsl
