#include "gfx.glsl"
#ifdef VERTEX
out vec3 v_PositionWS;
void main() {
  v_PositionWS = ObjectToWorldPos(a_Position);
  gl_Position = WorldToClip(v_PositionWS);
}
#endif
#ifdef FRAGMENT
uniform vec4 _CloudColor;
uniform float _CloudCover;
uniform float _CloudScale;
uniform vec4 _CloudSpeed;
uniform vec4 _Time;
in vec3 v_PositionWS;
layout(location = 0) out vec4 o_Color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec2 p = (v_PositionWS.xz + _CloudSpeed.xz * _Time.y) * _CloudScale;
  float n = 0.5 * Noise(p) + 0.25 * Noise(p * 2.03) + 0.125 * Noise(p * 4.01) + 0.0625 * Noise(p * 8.07);
  float a = smoothstep(1.0 - _CloudCover, 1.0 - _CloudCover + 0.25, n);
  o_Color = vec4(_CloudColor.rgb, a * _CloudColor.a);
}
#endif
