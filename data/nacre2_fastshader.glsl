// Plain textured drawing: the colour texture times the vertex colour.
uniform sampler2D ColorTexture;

void shader() {
    b3d_FragColor = texture2D(ColorTexture, b3d_Texcoord0) * b3d_Color;
}
