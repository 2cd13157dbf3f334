#include "lit_surface.glsl"
#include "render_lighting.glsl"
#ifdef FRAGMENT
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _ShadeColor;
uniform float _ShadeStep;
void main() {
  vec4 base = _BaseColor * texture(_BaseMap, v_UV);
  vec3 n = normalize(v_NormalWS);
  float ndl = dot(n, MainLightDirection(v_PositionWS));
  // A cast shadow moves the surface into the shade band, as the light's own terminator does.
  float lit = smoothstep(_ShadeStep - 0.02, _ShadeStep + 0.02, ndl * 0.5 + 0.5) *
              MainLightShadow(v_PositionWS);
  vec3 band = mix(_ShadeColor.rgb, vec3(1.0), lit);
  vec3 light = band * _MainLightColor.rgb + AdditionalLights(v_PositionWS, n);
  o_Color = vec4(Ambient(base.rgb) + base.rgb * light, base.a);
}
#endif
