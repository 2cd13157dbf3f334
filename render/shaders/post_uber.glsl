// FXAA 3.11 of Lottes (console form for _FXAA, quality form for FXAA3_HIGH).
// Order: scene read (radial blur, else FXAA, else plain), bloom and sun shafts, exposure and the
// table, linear to sRGB.
#include "fullscreen.glsl"
#ifdef FRAGMENT
#include "post_common.glsl"
uniform sampler2D _BlitTex;
uniform sampler2D _BloomTex;
uniform sampler2D _SunShaftTex;
uniform sampler2D _InternalLut;
uniform vec4 _Tint;
uniform float _SunShaftIntensity;
uniform float _RadialAmount;
uniform vec4 _RadialCenter;
uniform float _RadialQuality;
uniform vec4 _LutScaleOffset;

float LumaAt(vec2 uv) { return sqrt(Luma(Saturate(texture(_BlitTex, uv).rgb))); }

#if defined(_FXAA) || defined(FXAA3_HIGH)
vec3 Fxaa(vec2 uv, vec2 texel) {
  vec3 rgbM = texture(_BlitTex, uv).rgb;
  float lumaM = sqrt(Luma(Saturate(rgbM)));
  float lumaNW = LumaAt(uv + vec2(-0.5, 0.5) * texel);
  float lumaNE = LumaAt(uv + vec2(0.5, 0.5) * texel);
  float lumaSW = LumaAt(uv + vec2(-0.5, -0.5) * texel);
  float lumaSE = LumaAt(uv + vec2(0.5, -0.5) * texel);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  if (lumaMax - lumaMin < max(0.0625, lumaMax * 0.125)) return rgbM;
#ifdef FXAA3_HIGH
  // Quality form: step along the edge until the luma gradient ends, then blend across it.
  float lumaN = LumaAt(uv + vec2(0.0, texel.y));
  float lumaS = LumaAt(uv - vec2(0.0, texel.y));
  float lumaE = LumaAt(uv + vec2(texel.x, 0.0));
  float lumaW = LumaAt(uv - vec2(texel.x, 0.0));
  float edgeH = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) +
                abs(lumaNE + lumaSE - 2.0 * lumaE);
  float edgeV = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM) +
                abs(lumaSW + lumaSE - 2.0 * lumaS);
  bool horizontal = edgeH >= edgeV;
  float luma1 = horizontal ? lumaS : lumaW;
  float luma2 = horizontal ? lumaN : lumaE;
  float gradient1 = abs(luma1 - lumaM), gradient2 = abs(luma2 - lumaM);
  float stepLength = horizontal ? texel.y : texel.x;
  float lumaLocal;
  if (gradient1 >= gradient2) {
    stepLength = -stepLength;
    lumaLocal = 0.5 * (luma1 + lumaM);
  } else {
    lumaLocal = 0.5 * (luma2 + lumaM);
  }
  float gradientScaled = 0.25 * max(gradient1, gradient2);
  vec2 edgeUV = uv + (horizontal ? vec2(0.0, 0.5 * stepLength) : vec2(0.5 * stepLength, 0.0));
  vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
  vec2 uv1 = edgeUV - along, uv2 = edgeUV + along;
  float end1 = LumaAt(uv1) - lumaLocal, end2 = LumaAt(uv2) - lumaLocal;
  bool done1 = abs(end1) >= gradientScaled, done2 = abs(end2) >= gradientScaled;
  const float kSteps[10] = float[](1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0);
  for (int i = 0; i < 10 && !(done1 && done2); ++i) {
    if (!done1) {
      uv1 -= along * kSteps[i];
      end1 = LumaAt(uv1) - lumaLocal;
      done1 = abs(end1) >= gradientScaled;
    }
    if (!done2) {
      uv2 += along * kSteps[i];
      end2 = LumaAt(uv2) - lumaLocal;
      done2 = abs(end2) >= gradientScaled;
    }
  }
  float dist1 = horizontal ? uv.x - uv1.x : uv.y - uv1.y;
  float dist2 = horizontal ? uv2.x - uv.x : uv2.y - uv.y;
  bool nearer1 = dist1 < dist2;
  float edgeLength = dist1 + dist2;
  bool correct = ((nearer1 ? end1 : end2) < 0.0) != (lumaM - lumaLocal < 0.0);
  float pixelOffset = correct ? -min(dist1, dist2) / edgeLength + 0.5 : 0.0;
  float lumaAverage = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNW + lumaNE + lumaSW + lumaSE) /
                      12.0;
  float sub = clamp(abs(lumaAverage - lumaM) / (lumaMax - lumaMin), 0.0, 1.0);
  sub = (-2.0 * sub + 3.0) * sub * sub;
  pixelOffset = max(pixelOffset, sub * sub * 0.75);
  vec2 finalUV = uv + (horizontal ? vec2(0.0, pixelOffset * stepLength)
                                  : vec2(pixelOffset * stepLength, 0.0));
  return texture(_BlitTex, finalUV).rgb;
#else
  // Console form: two and four taps along the local edge direction.
  vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
  float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.125 * 0.125, 1.0 / 128.0);
  float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
  dir = clamp(dir * rcpDirMin, vec2(-8.0), vec2(8.0)) * texel;
  vec3 rgbA = 0.5 * (texture(_BlitTex, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture(_BlitTex, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(_BlitTex, uv - dir * 0.5).rgb +
                                   texture(_BlitTex, uv + dir * 0.5).rgb);
  float lumaB = sqrt(Luma(Saturate(rgbB)));
  return (lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB;
#endif
}
#endif

vec4 SceneColor(vec2 uv) {
  vec4 c = texture(_BlitTex, uv);
#if defined(RADIALBLUR_ENABLE)
  // Zoom blur: the average of samples along the way to the centre.
  int n = int(clamp(_RadialQuality, 1.0, 32.0));
  vec2 toCenter = (_RadialCenter.xy - uv) * _RadialAmount;
  vec3 sum = c.rgb;
  for (int i = 1; i < n; ++i)
    sum += texture(_BlitTex, uv + toCenter * (float(i) / float(n))).rgb;
  c.rgb = sum / float(n);
#elif defined(_FXAA) || defined(FXAA3_HIGH)
  c.rgb = Fxaa(uv, 1.0 / vec2(textureSize(_BlitTex, 0)));
#endif
  return c;
}

// The strip table: blue picks two neighbouring slices, red and green the texel inside them.
vec3 ApplyLut2D(vec3 uvw) {
  vec3 so = _LutScaleOffset.xyz;
  uvw.z *= so.z;
  float shift = floor(uvw.z);
  vec2 uv = uvw.xy * so.z * so.xy + so.xy * 0.5;
  uv.x += shift * so.y;
  return mix(texture(_InternalLut, uv).rgb, texture(_InternalLut, uv + vec2(so.y, 0.0)).rgb,
             uvw.z - shift);
}

void main() {
  vec4 c = SceneColor(v_UV);
#ifdef BLOOM_ENABLE
  c.rgb += texture(_BloomTex, v_UV).rgb * _Tint.rgb * _Tint.w;
#endif
#ifdef SUNSHAFT_ENABLE
  c.rgb += texture(_SunShaftTex, v_UV).rgb * _SunShaftIntensity;
#endif
#ifdef COLORGRADING_ENABLE
  c.rgb = ApplyLut2D(Saturate(c.rgb * _LutScaleOffset.w));
#endif
#ifdef _LINEARTOSRGB
  c.rgb = LinearToSRGB(c.rgb);
#endif
  o_Color = c;
}
#endif
