#include "render_surface.glsl"
#include "render_lighting.glsl"
#ifdef FRAGMENT
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _ShadeColor;
uniform float _ShadeStep;
void main() {
  vec4 base = _BaseColor * texture(_BaseMap, v_UV);
  float ndl = dot(normalize(v_NormalWS), MainLightDirection(v_PositionWS));
  float lit = smoothstep(_ShadeStep - 0.02, _ShadeStep + 0.02, ndl * 0.5 + 0.5);
  vec3 band = mix(_ShadeColor.rgb, vec3(1.0), lit);
  o_Color = vec4(Ambient(base.rgb) + base.rgb * band * _MainLightColor.rgb, base.a);
}
#endif
