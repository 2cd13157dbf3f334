// A texture times a colour.
Shader "Unlit/Texture"
Keywords _VERTEXCOLOR_ON _TEXTURE_ON
Property _Color color 1 1 1 1
Property _MainTex texture white
Property _Cull float 2
Property _ZWrite float 1
Property _ZTest float 4
Property _SrcBlend float 1
Property _DstBlend float 0
Pass "Unlit"
  Cull [_Cull]
  ZWrite [_ZWrite]
  ZTest [_ZTest]
  Blend [_SrcBlend] [_DstBlend]
  Program unlit.glsl
