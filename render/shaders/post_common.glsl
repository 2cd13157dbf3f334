// Shared helpers of the post-processing programs (fragment stage).
const vec3 kLuminance = vec3(0.2126729, 0.7151522, 0.072175);

float Luma(vec3 c) { return dot(c, kLuminance); }

vec3 LinearToSRGB(vec3 c) {
  c = max(c, vec3(0.0));
  vec3 lo = c * 12.92;
  vec3 hi = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
  return mix(hi, lo, vec3(lessThanEqual(c, vec3(0.0031308))));
}

vec3 SRGBToLinear(vec3 c) {
  vec3 lo = c / 12.92;
  vec3 hi = pow((c + 0.055) / 1.055, vec3(2.4));
  return mix(hi, lo, vec3(lessThanEqual(c, vec3(0.04045))));
}

vec3 Saturate(vec3 c) { return clamp(c, 0.0, 1.0); }
