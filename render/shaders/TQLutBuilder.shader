// Builds the colour-grading table: 32 slices of 32 x 32 colours side by side, each texel the
// graded colour of the input its position stands for. Neutral parameters give the identity.
Shader "TQ/Standard/LutBuilder"
Keywords _TONEMAP_ACES
Property _Lut_Params vector 32 0.00048828125 0.015625 1.0322581
Property _ColorBalance vector 1 1 1 0
Property _ColorFilter color 1 1 1 1
Property _ChannelMixerRed vector 1 0 0 0
Property _ChannelMixerGreen vector 0 1 0 0
Property _ChannelMixerBlue vector 0 0 1 0
Property _HueSatCon vector 0 1 1 0
Property _Lift vector 0 0 0 0
Property _Gamma vector 1 1 1 0
Property _Gain vector 1 1 1 0
Property _Shadows vector 1 1 1 0
Property _Midtones vector 1 1 1 0
Property _Highlights vector 1 1 1 0
Property _ShaHiLimits vector 0 0.3 0.55 1
Property _SplitShadows vector 0.5 0.5 0.5 0
Property _SplitHighlights vector 0.5 0.5 0.5 0
Property _CurveMaster texture black
Property _CurveRed texture black
Property _CurveGreen texture black
Property _CurveBlue texture black
Property _CurveHueVsHue texture black
Property _CurveHueVsSat texture black
Property _CurveLumVsSat texture black
Property _CurveSatVsSat texture black
Pass "LutBuilder"
  Cull Off
  ZTest Always
  ZWrite Off
  Program post_lut_builder.glsl
