// Shadow casters: black, as opaque as the texture and the vertex colour.
uniform sampler2D ColorTexture;

void shader() {
    float a = texture2D(ColorTexture, b3d_Texcoord0).a * b3d_Color.a;
    b3d_FragColor = vec4(0.0, 0.0, 0.0, a);
}
