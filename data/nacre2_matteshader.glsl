// Lit drawing without shine: diffuse light only.
uniform sampler2D ColorTexture;
uniform vec4 AmbientColor;
uniform float Roughness;

void shader() {
    b3d_Diffuse = texture2D(ColorTexture, b3d_Texcoord0) * b3d_Color;
    b3d_Ambient = AmbientColor;
    b3d_Roughness = Roughness;
}
