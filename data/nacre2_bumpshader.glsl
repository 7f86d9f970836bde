// Lit drawing with optional specular and normal maps.
uniform sampler2D ColorTexture;
uniform sampler2D SpecularTexture;
uniform sampler2D NormalTexture;
uniform vec4 AmbientColor;
uniform float Roughness;

void shader() {
    vec4 color = texture2D(ColorTexture, b3d_Texcoord0);
    b3d_Diffuse = color * b3d_Color;
    b3d_Specular = texture2D(SpecularTexture, b3d_Texcoord0);
    // x and y from the map, z always toward the viewer: the flat grey
    // default (0x88) gives an almost straight normal.
    vec3 n = texture2D(NormalTexture, b3d_Texcoord0).xyz;
    b3d_Normal = normalize(vec3(n.xy * 2.0 - 1.0, 1.0));
    b3d_Ambient = AmbientColor;
    b3d_Roughness = Roughness;
}
