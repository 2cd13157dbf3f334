// Full-screen pass: the quad's positions are clip coordinates already.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 4) in vec2 a_UV0;
out vec2 v_UV;
void main() {
  v_UV = a_UV0;
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
#endif
