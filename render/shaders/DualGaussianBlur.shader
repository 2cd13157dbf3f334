// The pyramid blur of the 3D scene: 0 one separable Gaussian step of "_SourceTex" along
// "_BlurOffset", 1 the final copy of "_BlurTex".
Shader "DualGaussianBlur"
Property _SourceTex texture black
Property _BlurTex texture black
Property _TestTex texture black
Property _BlurOffset vector 0 0 0 0
Pass "Blur"
  Cull Off
  ZTest Always
  ZWrite Off
  Program post_dual_gaussian_blur.glsl
Pass "Final"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _BlurTex;
void main() { o_Color = texture(_BlurTex, v_UV); }
#endif
  ENDGLSL
