// The vertex stage of lit surfaces, built-in and the pipeline's: world position, normal and UV
// for the fragment stage, which finds them declared here with its colour output.
#include "gfx.glsl"
#ifdef VERTEX
out vec3 v_PositionWS;
out vec3 v_NormalWS;
out vec2 v_UV;
void main() {
  v_PositionWS = ObjectToWorldPos(a_Position);
  v_NormalWS = ObjectToWorldNormal(a_Normal);
  v_UV = a_UV0;
  gl_Position = WorldToClip(v_PositionWS);
}
#endif
#ifdef FRAGMENT
in vec3 v_PositionWS;
in vec3 v_NormalWS;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
#endif
