// One source, several programs: SURFACE_LIT, SURFACE_UNLIT (also blended
// surfaces), SURFACE_SPRITE (unlit, cutting out what is clear) and
// SURFACE_CLOUDS, the first two with and without SURFACE_TEXTURED. Light
// and fog are worked out per vertex: the surfaces are flat-faced or finely
// divided, and a software rasteriser spends most of a frame in the fragment
// shader. Software rasterisers run every branch of a shader, so the cloud
// noise must not sit in the others.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uTexScale;
uniform vec2 uTexOffset;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 vColor;  // lit colour, less the fog's share
out vec3 vFog;    // the fog's share, added after the texture
out vec2 vUv;
#ifdef SURFACE_CLOUDS
out vec3 vWorld;
out vec2 vMeshUv;
#endif
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec4 c = aColor;
#ifdef SURFACE_LIT
  // The inverse transpose of a rotation and scale, without a 3 x 3 inverse
  // per vertex: rotate the normal divided by each axis's squared scale.
  mat3 m = mat3(aModel);
  vec3 n = normalize(m * (aNormal / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12))));
  c.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
#endif
  // By depth ahead of the camera rather than distance: linear across a triangle.
  float f = uFog != 0 ? clamp((gl_Position.w - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) : 0.0;
  vColor = vec4(c.rgb * (1.0 - f), c.a);
  vFog = uFogColor * f;
  vUv = aUv * uTexScale + uTexOffset;
#ifdef SURFACE_CLOUDS
  vWorld = world.xyz;
  vMeshUv = aUv;
#endif
}
