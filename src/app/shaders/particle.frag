in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
  if (a < 0.004) discard;
  fragColor = vec4(vColor.rgb, a);
}
