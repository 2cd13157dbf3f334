// 13-tap down filter of Jimenez (2014), quadratic soft-knee bright pass, 3 x 3 tent up step.
// The up step blends the smaller level over the larger by the scatter: the glow keeps its energy.
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _BlitTex;
uniform vec4 _Params;  // scatter, clamp, threshold, knee
uniform vec4 _Weights;

vec3 Tap(vec2 uv) { return texture(_BlitTex, uv).rgb; }

vec3 Downsample13(vec2 uv, vec2 t) {
  vec3 a = Tap(uv + t * vec2(-2.0, 2.0)), b = Tap(uv + t * vec2(0.0, 2.0));
  vec3 c = Tap(uv + t * vec2(2.0, 2.0)), d = Tap(uv + t * vec2(-1.0, 1.0));
  vec3 e = Tap(uv + t * vec2(1.0, 1.0)), f = Tap(uv + t * vec2(-2.0, 0.0));
  vec3 g = Tap(uv), h = Tap(uv + t * vec2(2.0, 0.0));
  vec3 i = Tap(uv + t * vec2(-1.0, -1.0)), j = Tap(uv + t * vec2(1.0, -1.0));
  vec3 k = Tap(uv + t * vec2(-2.0, -2.0)), l = Tap(uv + t * vec2(0.0, -2.0));
  vec3 m = Tap(uv + t * vec2(2.0, -2.0));
  return (d + e + i + j) * 0.125 + (a + b + g + f) * 0.03125 + (b + c + h + g) * 0.03125 +
         (f + g + l + k) * 0.03125 + (g + h + m + l) * 0.03125;
}

#ifdef BLOOM_LEVEL
// The weight of a level also reaches the levels made from it; divide the previous one out.
float LevelScale() {
  float w[5] = float[](1.0, _Weights.x, _Weights.y, _Weights.z, _Weights.w);
  float previous = w[BLOOM_LEVEL - 1];
  return previous > 0.0 ? w[BLOOM_LEVEL] / previous : 0.0;
}
#endif

void main() {
  vec2 texel = 1.0 / vec2(textureSize(_BlitTex, 0));
#ifdef BLOOM_UPSAMPLE
  vec3 s = Tap(v_UV + texel * vec2(-1.0, -1.0)) + Tap(v_UV + texel * vec2(1.0, -1.0)) +
           Tap(v_UV + texel * vec2(-1.0, 1.0)) + Tap(v_UV + texel * vec2(1.0, 1.0)) +
           2.0 * (Tap(v_UV + texel * vec2(0.0, -1.0)) + Tap(v_UV + texel * vec2(0.0, 1.0)) +
                  Tap(v_UV + texel * vec2(-1.0, 0.0)) + Tap(v_UV + texel * vec2(1.0, 0.0))) +
           4.0 * Tap(v_UV);
  o_Color = vec4(s * (1.0 / 16.0), clamp(_Params.x, 0.0, 1.0));
#else
  vec3 c = Downsample13(v_UV, texel);
#ifdef BLOOM_PREFILTER
  c = min(c, vec3(_Params.y));
  float threshold = _Params.z, knee = _Params.w;
  float brightness = max(c.r, max(c.g, c.b));
  float soft = clamp(brightness - threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1.0e-4);
  c *= max(soft, brightness - threshold) / max(brightness, 1.0e-4);
#else
  c *= LevelScale();
#endif
  o_Color = vec4(c, 1.0);
#endif
}
#endif
