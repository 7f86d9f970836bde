// Light maps: the colour of the texture as light to add, with no coverage of its
// own (alpha 0), so premultiplied blending adds it to what is there.
uniform sampler2D ColorTexture;

void shader() {
    vec4 light = texture2D(ColorTexture, b3d_Texcoord0) * b3d_Color;
    b3d_FragColor = vec4(light.rgb, 0.0);
}
