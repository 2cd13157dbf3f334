Shader "T"
Queue Overlay+2147483647
Pass
GLSL
void main() {}
ENDGLSL
EndPass
