#include "lit_surface.glsl"
#include "render_lighting.glsl"
#ifdef FRAGMENT
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
void main() {
  vec4 base = _BaseColor * texture(_BaseMap, v_UV);
  vec3 n = normalize(v_NormalWS);
  float ndl = max(dot(n, MainLightDirection(v_PositionWS)), 0.0);
  vec3 light = _MainLightColor.rgb * (ndl * MainLightShadow(v_PositionWS)) +
               AdditionalLights(v_PositionWS, n);
  o_Color = vec4(Ambient(base.rgb) + base.rgb * light, base.a);
}
#endif
