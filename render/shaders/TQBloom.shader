// Bloom pyramid: 0 bright-pass filter into the first level, 1 to 4 the shrinking steps into
// levels 1 to 4, 5 adds a level onto the next larger one.
Shader "TQ/Standard/Bloom"
Property _BlitTex texture black
Property _Params vector 1 65472 0.787 0.394
Property _Tint vector 1 1 1 1
Property _Weights vector 1 1 1 1
Pass "Prefilter"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#define BLOOM_PREFILTER 1
#include "post_bloom.glsl"
  ENDGLSL
Pass "Down1"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#define BLOOM_LEVEL 1
#include "post_bloom.glsl"
  ENDGLSL
Pass "Down2"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#define BLOOM_LEVEL 2
#include "post_bloom.glsl"
  ENDGLSL
Pass "Down3"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#define BLOOM_LEVEL 3
#include "post_bloom.glsl"
  ENDGLSL
Pass "Down4"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#define BLOOM_LEVEL 4
#include "post_bloom.glsl"
  ENDGLSL
Pass "Upsample"
  Cull Off
  ZTest Always
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
  GLSL
#define BLOOM_UPSAMPLE 1
#include "post_bloom.glsl"
  ENDGLSL
