#include "gfx.glsl"
#ifdef VERTEX
out vec2 v_Clip;
void main() {
  v_Clip = a_Position.xy;
  gl_Position = vec4(a_Position.xy, 1.0, 1.0);  // on the far plane
}
#endif
#ifdef FRAGMENT
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform vec4 _SunDirection;
uniform vec4 _SunColor;
uniform float _SunSize;
in vec2 v_Clip;
layout(location = 0) out vec4 o_Color;
void main() {
  vec4 far = engine_MatrixInvVP * vec4(v_Clip, 1.0, 1.0);
  vec4 near = engine_MatrixInvVP * vec4(v_Clip, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float up = dir.y;
  vec3 c = up >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(up, 0.6))
                     : mix(_HorizonColor.rgb, _GroundColor.rgb, min(1.0, -up * 6.0));
  float sun = dot(dir, normalize(_SunDirection.xyz));
  c += _SunColor.rgb * smoothstep(1.0 - _SunSize, 1.0 - _SunSize * 0.6, sun);
  o_Color = vec4(c, 1.0);
}
#endif
