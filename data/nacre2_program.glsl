// Main program text of the canvas renderer (GLSL 1.10).
//
// Everything above the vertex marker is shared by both stages. The engine
// puts "#define NUM_LIGHTS n" and one "#define NAME 1" per b3d_/gl_ name the
// shader's own source uses in front of each stage; the shader's own source
// replaces the SHADER marker of the fragment stage. docs/SHADERS.md has the
// whole contract.

varying vec2 b3d_Texcoord0;
varying vec4 b3d_Color;
varying vec2 b3d_ViewTangent;
varying vec3 b3d_ViewPosition;
varying vec2 b3d_ClipPosition;

uniform vec4 GlobalColor;
uniform vec4 FogColor;
uniform vec4 AmbientLight;

//@vertex

attribute vec4 Position;
attribute vec2 Texcoord0;
attribute vec2 Tangent;
attribute vec4 Color;

uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ModelViewMatrix;
uniform vec4 ClipPosScale;

void main() {
    vec4 position = vec4(Position.xy, 0.0, 1.0);
    b3d_Texcoord0 = Texcoord0;
    b3d_Color = Color * GlobalColor;
    b3d_ViewPosition = (ModelViewMatrix * position).xyz;
    b3d_ViewTangent = (ModelViewMatrix * vec4(Tangent, 0.0, 0.0)).xy;
    gl_Position = ModelViewProjectionMatrix * position;
    // The fragment's place in the render target, 0..1 with row 0 at the
    // target's first row, for screen-space lookups such as the shadow map.
    b3d_ClipPosition = gl_Position.xy / gl_Position.w * ClipPosScale.xy * 0.5 + 0.5;
}

//@fragment

#if NUM_LIGHTS > 0
uniform vec4 LightColors[NUM_LIGHTS];
uniform vec4 LightVectors[NUM_LIGHTS];
uniform sampler2D ShadowTexture;
#endif

// What a lit shader writes.
#if defined(B3D_DIFFUSE) || defined(B3D_SPECULAR)
#define B3D_LIT 1
vec4 b3d_Diffuse;
vec4 b3d_Specular;
vec3 b3d_Normal;
vec4 b3d_Ambient;
float b3d_Roughness;
#endif

// What an unlit shader writes.
vec4 b3d_FragColor;

${SHADER}

void main() {
#if defined(B3D_LIT)
    b3d_Diffuse = b3d_Color;
    b3d_Specular = vec4(0.0);
    b3d_Normal = vec3(0.0, 0.0, 1.0);
    b3d_Ambient = vec4(1.0);
    b3d_Roughness = 1.0;
    shader();

    vec3 light = b3d_Ambient.rgb + AmbientLight.rgb;
    vec3 shine = vec3(0.0);
#if NUM_LIGHTS > 0
    // The normal map's x and y follow the primitive's transformed x axis.
    vec2 t = b3d_ViewTangent;
    float tl = length(t);
    t = tl > 0.0 ? t / tl : vec2(1.0, 0.0);
    vec3 n = normalize(vec3(t * b3d_Normal.x + vec2(-t.y, t.x) * b3d_Normal.y, -b3d_Normal.z));
    float shadow = texture2D(ShadowTexture, b3d_ClipPosition).r;
    float power = exp2(10.0 * (1.0 - clamp(b3d_Roughness, 0.0, 1.0)) + 1.0);
    for (int i = 0; i < NUM_LIGHTS; ++i) {
        vec3 toLight = LightVectors[i].xyz - b3d_ViewPosition;
        float dist = length(toLight);
        float fade = clamp(1.0 - dist / max(LightVectors[i].w, 0.0001), 0.0, 1.0) * shadow;
        vec3 l = dist > 0.0 ? toLight / dist : vec3(0.0, 0.0, -1.0);
        float ndotl = max(dot(n, l), 0.0);
        light += LightColors[i].rgb * ndotl * fade;
        vec3 h = normalize(l + vec3(0.0, 0.0, -1.0));
        shine += LightColors[i].rgb * pow(max(dot(n, h), 0.0), power) * fade;
    }
#endif
    vec3 rgb = b3d_Diffuse.rgb * light + b3d_Specular.rgb * shine * b3d_Diffuse.a;
    vec4 color = vec4(rgb, b3d_Diffuse.a);
#else
    b3d_FragColor = b3d_Color;
    shader();
    vec4 color = b3d_FragColor;
#endif

#if !defined(B3D_GL_FRAGCOLOR)
    // Fog blends toward the fog colour by its alpha; colours stay
    // premultiplied.
    color.rgb = mix(color.rgb, FogColor.rgb * color.a, FogColor.a);
    gl_FragColor = color;
#endif
}
