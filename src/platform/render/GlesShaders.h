#pragma once
// The GLSL ES 3.00 sources of the GLES renderer. Kept small: software GL draws them too.

#include <string>
#include <string_view>

namespace teller::gles {

// The source with `#define NAME 1` right after its #version line.
inline std::string WithDefine(std::string_view source, std::string_view name) {
    const std::size_t line = source.find('\n') + 1;
    return std::string(source.substr(0, line)) + "#define " + std::string(name) + " 1\n" +
           std::string(source.substr(line));
}

// Lit or unlit meshes: flat normals, hemisphere ambient, one sun with a soft shadow map.
// Compiled as the blended form (every choice made per draw) and as opaque forms with the
// choices made at compile time: OPAQUE (no discard, so early depth rejection works) with
// UNLIT, or lit without or with SHADOWED lookups, each TEXTURED or not. The opaque lit forms
// light each vertex and leave the pixel only the shadow lookup: software GL pays per pixel.
inline constexpr const char* kMeshVertex = R"(#version 300 es
#if defined(OPAQUE) && !defined(UNLIT)
#define VERTEX_LIT 1
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uSky;
uniform vec3 uGround;
#ifdef VERTEX_LIT
out vec3 vAmbient;
out float vFacing;
#else
out vec3 vNormal;
#endif
out vec2 vUv;
out vec3 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
#ifdef VERTEX_LIT
    // The faces are flat, so lighting at the corners is lighting everywhere on them.
    vAmbient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vFacing = dot(n, uToLight);
#else
    vNormal = n;
#endif
    vUv = aUv;
#if !defined(OPAQUE) || defined(SHADOWED)
    vec4 s = uShadowMatrix * vec4(world.xyz + n * uNormalOffset, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
#else
    vShadow = vec3(0.0);
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
#if defined(OPAQUE) && !defined(UNLIT)
#define VERTEX_LIT 1
#endif
precision highp float;
precision highp sampler2DShadow;
#ifdef VERTEX_LIT
in vec3 vAmbient;
in float vFacing;
#else
in vec3 vNormal;
#endif
in vec2 vUv;
in vec3 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uLit;
uniform float uDistanceField;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEmission;
out vec4 fragColor;

// One lookup: the hardware compares the four texels around it and blends the results, which
// softens the edge by a texel. Four lookups cost the opaque pass about a third more on software
// GL, where nearly every pixel of the bank receives shadow.
float Shadow() {
    if (uShadowStrength <= 0.0 || vShadow.z >= 1.0) return 1.0;
    return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, vShadow));
}

#ifdef VERTEX_LIT
// The back of a double-sided face has the opposite normal: its sky and ground weights swap.
vec3 Lit(vec3 albedo, float shadow) {
    float facing = max(gl_FrontFacing ? vFacing : -vFacing, 0.0);
    vec3 ambient = gl_FrontFacing ? vAmbient : uSky + uGround - vAmbient;
    return albedo * (ambient + uLightColor * facing * shadow);
}
#else
vec3 Lit(vec3 albedo, float shadow) {
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float facing = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    return albedo * (ambient + uLightColor * facing * shadow);
}
#endif

void main() {
#ifdef OPAQUE
#ifdef TEXTURED
    vec4 base = uColor * texture(uTexture, vUv);
#else
    vec4 base = uColor;
#endif
#if defined(UNLIT)
    vec3 color = base.rgb;
#elif defined(SHADOWED)
    vec3 color = Lit(base.rgb, Shadow());
#else
    vec3 color = Lit(base.rgb, 1.0);
#endif
#else
    vec4 texel = texture(uTexture, vUv);
    vec4 base = uColor;
    if (uDistanceField > 0.5) {
        float w = max(fwidth(texel.a) * 0.75, 0.001);
        base.a *= smoothstep(0.5 - w, 0.5 + w, texel.a);
    } else {
        base *= texel;
    }
    if (base.a < 0.004) discard;
    vec3 color = uLit > 0.5 ? Lit(base.rgb, Shadow()) : base.rgb;
#endif
    fragColor = vec4(color + uEmission, base.a);
}
)";

// Depth only, into the shadow map.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelLight;
void main() { gl_Position = uModelLight * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Sprites and particles: textured, coloured quads already placed in the world.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// The scaled 3D view stretched over the window: one triangle that covers it, no vertex data.
inline constexpr const char* kStretchVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    vUv = p * 0.5;
    gl_Position = vec4(p - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kStretchFragment = R"(#version 300 es
precision highp float;  // a half float cannot tell the rows of a tall view apart
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

// The interface: rounded rectangles, images with fill amounts, distance-field text. Compiled
// once per kind of quad (SQUARE, ROUNDED, TEXT, IMAGE, FILL): software GL runs every branch of a
// shader for every pixel, so each kind pays only for its own work.
inline constexpr const char* kScreenVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;  // width, height, corner radius, unused
layout(location = 5) in vec4 aFill;   // method, amount, origin, clockwise
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kScreenFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
uniform sampler2D uTexture;
out vec4 fragColor;
const float PI = 3.14159265;

float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float Corners() {
    float d = RoundedBox(vLocal - vShape.xy * 0.5, vShape.xy * 0.5, vShape.z);
    return clamp(0.5 - d / max(fwidth(d), 0.0001), 0.0, 1.0);
}

// How far along its fill this point lies, 0..1.
float FillPosition() {
    int method = int(vFill.x + 0.5);
    int origin = int(vFill.z + 0.5);
    vec2 t = vLocal / vShape.xy;
    if (method == 1) return origin == 1 ? 1.0 - t.x : t.x;
    if (method == 2) return origin == 1 ? 1.0 - t.y : t.y;
    vec2 p = vLocal - vShape.xy * 0.5;
    float a = atan(p.y, p.x);
    float start = origin == 0 ? -0.5 * PI : origin == 1 ? 0.0 : origin == 2 ? 0.5 * PI : PI;
    float turn = vFill.w > 0.5 ? start - a : a - start;
    return mod(turn, 2.0 * PI) / (2.0 * PI);
}

void main() {
    vec4 c = vColor;
#if defined(TEXT)
    float a = texture(uTexture, vUv).a;
    float w = max(fwidth(a) * 0.75, 0.001);
    c.a *= smoothstep(0.5 - w, 0.5 + w, a);
#elif defined(ROUNDED)
    c.a *= Corners();
#elif defined(IMAGE) || defined(FILL)
    c *= texture(uTexture, vUv);
    if (vShape.z > 0.0) c.a *= Corners();
#endif
#if defined(FILL)
    if (FillPosition() > vFill.y) discard;
#endif
#if !defined(SQUARE)
    if (c.a < 0.004) discard;
#endif
    fragColor = c;
}
)";

}  // namespace teller::gles
