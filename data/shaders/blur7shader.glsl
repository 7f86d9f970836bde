// Seven-tap blur along one direction, for the post-process blur passes.
// Weights are the binomial row 1 6 15 20 15 6 1 over 64. One texel is
// 1 / SizeX by 1 / SizeY; the pass direction is (DirectionX, DirectionY),
// (1, 0) for the horizontal and (0, 1) for the vertical pass.
uniform sampler2D ColorTexture;
uniform float SizeX;
uniform float SizeY;
uniform float DirectionX;
uniform float DirectionY;

void shader() {
    vec2 texel = vec2(DirectionX / SizeX, DirectionY / SizeY);
    vec2 at = b3d_Texcoord0;
    vec4 sum = texture2D(ColorTexture, at) * 0.3125;
    sum += (texture2D(ColorTexture, at + texel) + texture2D(ColorTexture, at - texel)) * 0.234375;
    sum += (texture2D(ColorTexture, at + 2.0 * texel) + texture2D(ColorTexture, at - 2.0 * texel)) * 0.09375;
    sum += (texture2D(ColorTexture, at + 3.0 * texel) + texture2D(ColorTexture, at - 3.0 * texel)) * 0.015625;
    b3d_FragColor = sum * b3d_Color;
}
