// Clouds of the dynamic sky on a far layer, drawn with the cloud pass's distant far plane.
Shader "TQ/Sky/DiyCloud"
Queue Transparent
Property _CloudColor color 1 1 1 1
Property _CloudCover float 0.45
Property _CloudScale float 0.002
Property _CloudSpeed vector 8 0 3 0
Pass "Clouds"
  Tags LightMode=DiyCloud
  Cull Off
  ZWrite Off
  ZTest LEqual
  Blend SrcAlpha OneMinusSrcAlpha
  Program render_cloud.glsl
