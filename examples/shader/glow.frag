// A glowing sprite: the picture itself, brightened by `pulse`, over a round
// golden halo whose strength is `pulse` (0 none, 1 full). The sprite's
// texture coordinates run from 0 to 1, so (0.5, 0.5) is its centre.
uniform sampler2D picture;
uniform float pulse;
void main() {
  vec2 st = gl_TexCoord[0].st;
  vec4 c = texture2D(picture, st) * gl_Color;
  float halo = pulse * (1.0 - smoothstep(0.0, 0.5, distance(st, vec2(0.5, 0.5))));
  vec3 gold = vec3(1.0, 0.8, 0.3);
  vec3 star = min(c.rgb + 0.5 * pulse, vec3(1.0));
  gl_FragColor = vec4(mix(gold, star, c.a), max(c.a, halo));
}
