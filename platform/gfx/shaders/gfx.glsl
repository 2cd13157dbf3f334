// Shared declarations of the built-in shaders: vertex inputs at fixed locations and the
// matrices the render context sets for every draw.
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_WorldToObject;
uniform mat4 engine_MatrixV;
uniform mat4 engine_MatrixP;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;

#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec2 a_UV0;
layout(location = 5) in vec2 a_UV1;

vec3 ObjectToWorldPos(vec3 p) { return (engine_ObjectToWorld * vec4(p, 1.0)).xyz; }
vec3 ObjectToWorldNormal(vec3 n) { return normalize(mat3(transpose(engine_WorldToObject)) * n); }
vec4 WorldToClip(vec3 p) { return engine_MatrixVP * vec4(p, 1.0); }
vec4 ObjectToClip(vec3 p) { return WorldToClip(ObjectToWorldPos(p)); }
#endif
