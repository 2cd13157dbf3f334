#include "gfx.glsl"
#ifdef VERTEX
out vec2 v_Clip;
void main() {
  v_Clip = a_Position.xy;
  gl_Position = vec4(a_Position.xy, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
in vec2 v_Clip;
layout(location = 0) out vec4 o_Color;
void main() {
  // The view ray through this pixel, from the inverse view-projection.
  vec4 a = engine_MatrixInvVP * vec4(v_Clip, -1.0, 1.0);
  vec4 b = engine_MatrixInvVP * vec4(v_Clip, 1.0, 1.0);
  float y = normalize(b.xyz / b.w - a.xyz / a.w).y;
  vec3 c = y > 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(y, _Exponent))
                   : mix(_HorizonColor.rgb, _BottomColor.rgb, clamp(-y * 8.0, 0.0, 1.0));
  o_Color = vec4(c, 1.0);
}
#endif
