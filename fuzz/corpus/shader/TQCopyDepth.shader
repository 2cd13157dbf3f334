// The pipeline's depth copy: the depth of "_BlitTex" (a depth texture) into a colour target.
Shader "TQ/Standard/CopyDepth"
Property _BlitTex texture white
Pass "CopyDepth"
  Cull Off
  ZTest Always
  ZWrite Off
  Program tq_copy_depth.glsl
