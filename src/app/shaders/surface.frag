in vec4 vColor;
in vec3 vFog;
in vec2 vUv;
#ifdef SURFACE_CLOUDS
in vec3 vWorld;
in vec2 vMeshUv;
uniform float uCloudsPosition;
uniform float uCloudsHeight;
#endif
uniform sampler2D uTexture;
out vec4 fragColor;

#ifdef SURFACE_CLOUDS
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float valueNoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
float fbm(vec2 p) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < 4; ++i) { sum += amplitude * valueNoise(p); p *= 2.03; amplitude *= 0.5; }
  return sum;
}
#endif

void main() {
#ifdef SURFACE_TEXTURED
  vec4 c = texture(uTexture, vUv) * vColor;
#else
  vec4 c = vColor;
#endif
#ifdef SURFACE_CLOUDS
  // The stack spans a quarter of the height above and below its centre.
  float across = (vWorld.y - uCloudsPosition) / max(uCloudsHeight * 0.25, 0.001);
  float profile = clamp(1.0 - across * across, 0.0, 1.0);
  vec2 edge = abs(vMeshUv * 2.0 - 1.0);
  float rim = 1.0 - smoothstep(0.55, 1.0, max(edge.x, edge.y));
  float density = smoothstep(0.42, 0.78, fbm(vWorld.xz * 0.03 + vec2(across * 0.35)));
  c.rgb *= mix(0.82, 1.0, clamp(across * 0.5 + 0.5, 0.0, 1.0));
  c.a *= density * profile * rim * 0.4;
#endif
#ifdef SURFACE_SPRITE
  if (c.a < 0.004) discard;
#endif
  fragColor = vec4(c.rgb + vFog, c.a);
}
