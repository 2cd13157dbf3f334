// Display-referred grading chain (CAT02, LogC contrast, lift/gamma/gain); ACES: Narkowicz 2015.
#include "fullscreen.glsl"
#ifdef FRAGMENT
#include "post_common.glsl"
uniform vec4 _Lut_Params;
uniform vec4 _ColorBalance;
uniform vec4 _ColorFilter;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _HueSatCon;
uniform vec4 _Lift;
uniform vec4 _Gamma;
uniform vec4 _Gain;
uniform vec4 _Shadows;
uniform vec4 _Midtones;
uniform vec4 _Highlights;
uniform vec4 _ShaHiLimits;
uniform vec4 _SplitShadows;
uniform vec4 _SplitHighlights;
uniform sampler2D _CurveMaster;
uniform sampler2D _CurveRed;
uniform sampler2D _CurveGreen;
uniform sampler2D _CurveBlue;
uniform sampler2D _CurveHueVsHue;
uniform sampler2D _CurveHueVsSat;
uniform sampler2D _CurveLumVsSat;
uniform sampler2D _CurveSatVsSat;

// sRGB primaries to XYZ (D65), then CAT02; matrices are given by columns.
const mat3 kLinearToXYZ = mat3(0.4124564, 0.2126729, 0.0193339, 0.3575761, 0.7151522, 0.1191920,
                               0.1804375, 0.0721750, 0.9503041);
const mat3 kXYZToLMS = mat3(0.7328, -0.7036, 0.0030, 0.4296, 1.6975, 0.0136, -0.1624, 0.0061,
                            0.9834);

// ARRI LogC (EI 800).
const float kLogCCut = 0.011361;
const float kLogCA = 5.555556;
const float kLogCB = 0.047996;
const float kLogCC = 0.244161;
const float kLogCD = 0.386036;
const float kLogCE = 5.301883;
const float kLogCF = 0.092819;
const float kMidGrey = 0.4135884;

vec3 LinearToLogC(vec3 x) {
  vec3 hi = kLogCC * (log(kLogCA * x + kLogCB) / log(10.0)) + kLogCD;
  vec3 lo = kLogCE * x + kLogCF;
  return mix(lo, hi, vec3(greaterThan(x, vec3(kLogCCut))));
}

vec3 LogCToLinear(vec3 x) {
  vec3 hi = (pow(vec3(10.0), (x - kLogCD) / kLogCC) - kLogCB) / kLogCA;
  vec3 lo = (x - kLogCF) / kLogCE;
  return mix(lo, hi, vec3(greaterThan(x, vec3(kLogCE * kLogCCut + kLogCF))));
}

vec3 SoftLight(vec3 a, vec3 b) {
  vec3 r1 = 2.0 * a * b + a * a * (1.0 - 2.0 * b);
  vec3 r2 = sqrt(a) * (2.0 * b - 1.0) + 2.0 * a * (1.0 - b);
  return mix(r1, r2, step(0.5, b));
}

vec3 RgbToHsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 HsvToRgb(vec3 c) {
  vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

// A baked curve: texel i holds the curve at i / 128. Between texels it is linear; past the last
// one it goes on along the last segment, or wraps to the first for looping curves.
float EvaluateCurve(sampler2D curve, float t) {
  float x = clamp(t, 0.0, 1.0) * 128.0;
  float i = min(floor(x), 126.0);
  float a = texelFetch(curve, ivec2(int(i), 0), 0).r;
  float b = texelFetch(curve, ivec2(int(i) + 1, 0), 0).r;
  return mix(a, b, x - i);
}

float EvaluateLoopCurve(sampler2D curve, float t) {
  float x = fract(t) * 128.0;
  float i = floor(x);
  float a = texelFetch(curve, ivec2(int(i) % 128, 0), 0).r;
  float b = texelFetch(curve, ivec2((int(i) + 1) % 128, 0), 0).r;
  return mix(a, b, x - i);
}

vec3 AcesFilmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// The input colour of this texel, from its integer position in the strip.
vec3 StripValue() {
  float size = _Lut_Params.x;
  vec2 texel = floor(gl_FragCoord.xy);
  float slice = floor((texel.x + 0.5) / size);
  return vec3(texel.x - slice * size, texel.y, slice) * (_Lut_Params.w / size);
}

void main() {
  vec3 c = StripValue();

  mat3 linearToLms = kXYZToLMS * kLinearToXYZ;
  c = inverse(linearToLms) * ((linearToLms * c) * _ColorBalance.xyz);

  vec3 logc = LinearToLogC(c);
  c = LogCToLinear((logc - kMidGrey) * _HueSatCon.z + kMidGrey);

  c = max(c * _ColorFilter.xyz, vec3(0.0));

  vec3 g = pow(c, vec3(1.0 / 2.2));
  float luma = clamp(Luma(Saturate(g)) + _SplitShadows.w, 0.0, 1.0);
  g = SoftLight(g, mix(vec3(0.5), _SplitShadows.xyz, 1.0 - luma));
  g = SoftLight(g, mix(vec3(0.5), _SplitHighlights.xyz, luma));
  c = pow(g, vec3(2.2));

  c = vec3(dot(c, _ChannelMixerRed.xyz), dot(c, _ChannelMixerGreen.xyz),
           dot(c, _ChannelMixerBlue.xyz));

  float lum = Luma(c);
  float shadowsW = 1.0 - smoothstep(_ShaHiLimits.x, _ShaHiLimits.y, lum);
  float highlightsW = smoothstep(_ShaHiLimits.z, _ShaHiLimits.w, lum);
  float midtonesW = 1.0 - shadowsW - highlightsW;
  c = c * _Shadows.xyz * shadowsW + c * _Midtones.xyz * midtonesW +
      c * _Highlights.xyz * highlightsW;

  c = c * _Gain.xyz + _Lift.xyz;
  c = sign(c) * pow(abs(c), _Gamma.xyz);

  vec3 hsv = RgbToHsv(c);
  float satMult = EvaluateLoopCurve(_CurveHueVsSat, hsv.x) * 2.0;
  satMult *= EvaluateCurve(_CurveSatVsSat, hsv.y) * 2.0;
  satMult *= EvaluateCurve(_CurveLumVsSat, Luma(c)) * 2.0;
  float hue = hsv.x + _HueSatCon.x;
  hue += EvaluateLoopCurve(_CurveHueVsHue, hue) - 0.5;
  hsv.x = fract(hue);
  c = HsvToRgb(hsv);

  lum = Luma(c);
  c = vec3(lum) + (_HueSatCon.y * satMult) * (c - vec3(lum));

  c = vec3(EvaluateCurve(_CurveMaster, c.r), EvaluateCurve(_CurveMaster, c.g),
           EvaluateCurve(_CurveMaster, c.b));
  c = vec3(EvaluateCurve(_CurveRed, c.r), EvaluateCurve(_CurveGreen, c.g),
           EvaluateCurve(_CurveBlue, c.b));

#ifdef _TONEMAP_ACES
  c = AcesFilmic(c);
#endif
  o_Color = vec4(Saturate(c), 1.0);
}
#endif
