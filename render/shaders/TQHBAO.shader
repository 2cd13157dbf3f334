// Ambient occlusion: 0 the occlusion term from the depth copy, 1 its blur, 2 its product with
// the colour target (stencil-limited when the player is excluded).
Shader "TQ/Standard/HBAO"
Property _BlitTex texture white
Property _AOTex texture white
Property _CameraDepthTexture texture white
Property _Radius vector 1 -4 25 0
Property _ScreenToView vector 2 -2 -1 1
Property _MaxRadiusPixels float 32
Property _AngleBias float 0
Property _AOIntensity float 1
Property _AOColor color 0 0 0 1
Property _BlurRadius vector 2 2 0 0
Property _StencilRef float 0
Property _StencilComp float 8
Pass "Occlusion"
  Cull Off
  ZTest Always
  ZWrite Off
  Program post_hbao.glsl
Pass "Blur"
  Cull Off
  ZTest Always
  ZWrite Off
  Program post_hbao_blur.glsl
Pass "Apply"
  Cull Off
  ZTest Always
  ZWrite Off
  Blend DstColor Zero
  Stencil Ref [_StencilRef] Comp [_StencilComp] Pass Keep Fail Keep ZFail Keep ReadMask 255 WriteMask 0
  Program post_hbao_apply.glsl
