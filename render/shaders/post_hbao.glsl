// Horizon-based ambient occlusion, normal-oriented sampled form (Bavoil and Sainz 2008).
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _Radius;  // radius in pixels at unit depth, -1/radius^2, fade distance, reduction
uniform vec4 _ScreenToView;
uniform float _MaxRadiusPixels;
uniform float _AngleBias;
uniform float _AOIntensity;

const int kDirections = 6;
const int kSteps = 4;

float EyeDepth(vec2 uv) {
  float d = texture(_CameraDepthTexture, uv).r;
  return 1.0 / (_ZBufferParams.z * d + _ZBufferParams.w);
}

// Positions are taken at depth texel centres so that the depth read and the position match.
vec3 ViewPosition(vec2 uv) {
  vec2 size = vec2(textureSize(_CameraDepthTexture, 0));
  uv = (floor(uv * size) + 0.5) / size;
  float z = EyeDepth(uv);
  // Texture rows go up; the view rows of the table go down.
  vec2 t = vec2(uv.x, 1.0 - uv.y);
  return vec3((t * _ScreenToView.xy + _ScreenToView.zw) * z, z);
}

vec3 MinDiff(vec3 p, vec3 a, vec3 b) {
  vec3 da = a - p, db = p - b;
  return dot(da, da) < dot(db, db) ? da : db;
}

void main() {
  vec2 texel = 1.0 / vec2(textureSize(_CameraDepthTexture, 0));
  vec3 p = ViewPosition(v_UV);
  if (p.z >= _ProjectionParams.z * 0.999 || p.z <= 0.0) {
    o_Color = vec4(1.0);
    return;
  }
  vec3 dx = MinDiff(p, ViewPosition(v_UV + vec2(texel.x, 0.0)),
                    ViewPosition(v_UV - vec2(texel.x, 0.0)));
  vec3 dy = MinDiff(p, ViewPosition(v_UV + vec2(0.0, texel.y)),
                    ViewPosition(v_UV - vec2(0.0, texel.y)));
  vec3 n = normalize(cross(dx, dy));
  if (n.z > 0.0) n = -n;  // towards the eye

  // The term may be computed at a reduced size: radius and limit are in its pixels.
  float reduction = exp2(-2.0 * _Radius.w);
  vec2 outTexel = texel / reduction;
  float radiusPixels = min(_Radius.x / p.z * reduction, _MaxRadiusPixels);
  float occlusion = 0.0;
  if (radiusPixels > 1.0) {
    float stepPixels = radiusPixels / float(kSteps + 1);
    // Interleaved gradient noise (Jimenez 2014) turns the directions per pixel.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    for (int d = 0; d < kDirections; ++d) {
      float angle = (float(d) + noise) * (6.2831853 / float(kDirections));
      vec2 dir = vec2(cos(angle), sin(angle)) * outTexel * stepPixels;
      for (int s = 1; s <= kSteps; ++s) {
        vec3 v = ViewPosition(v_UV + dir * (float(s) - 0.5 + noise)) - p;
        float vv = dot(v, v);
        if (vv <= 0.0) continue;
        float ndotv = dot(n, v) * inversesqrt(vv);
        occlusion += clamp(ndotv - _AngleBias, 0.0, 1.0) * clamp(vv * _Radius.y + 1.0, 0.0, 1.0);
      }
    }
    occlusion /= float(kDirections * kSteps);
  }
  float ao = clamp(1.0 - occlusion * 2.0 * _AOIntensity, 0.0, 1.0);
  if (_Radius.z > 0.0) ao = mix(ao, 1.0, smoothstep(0.8 * _Radius.z, _Radius.z, p.z));
  o_Color = vec4(ao);
}
#endif
