#include "platform/render/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlesShaders.h"

namespace teller {

namespace {

GLuint Compile(GLenum type, const char* source, const char* name) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("GLES shader ") + name + ": " + log);
    }
    return shader;
}

class Program {
public:
    Program() = default;
    Program(const char* vertex, const char* fragment, const char* name) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
        id_ = glCreateProgram();
        glAttachShader(id_, vs);
        glAttachShader(id_, fs);
        glLinkProgram(id_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(id_, sizeof log, nullptr, log);
            throw std::runtime_error(std::string("GLES program ") + name + ": " + log);
        }
    }
    void Release() {
        if (id_)
            glDeleteProgram(id_);
        id_ = 0;
    }
    void Use() const { glUseProgram(id_); }
    GLint operator[](const char* uniform) const { return glGetUniformLocation(id_, uniform); }

private:
    GLuint id_ = 0;
};

struct MeshGpu {
    std::weak_ptr<void> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct TextureGpu {
    std::weak_ptr<void> owner;
    GLuint id = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    TextureFilter filter{};
    TextureWrap wrap{};
};

struct ScreenVertex {
    Vec2 position, uv, local;
    Color color;
    Vec4 shape, fill;
};

// Uniform locations of the mesh program, looked up once.
struct MeshUniforms {
    GLint model, viewProjection, normalMatrix, shadowMatrix, normalOffset, color, texture,
        shadowMap, shadowTexel, shadowStrength, lit, distanceField, toLight, lightColor, sky,
        ground, emission;
};

Vec3 Rgb(Color c, float k = 1) {
    return {c.r * k, c.g * k, c.b * k};
}

}  // namespace

struct GlesRenderer::Impl {
    GlesRendererOptions options;
    // The opaque variant has no discard, so the depth test can reject hidden fragments before
    // they are shaded (front-to-back order then pays off).
    Program mesh, meshOpaque, depth, quad, screen;
    MeshUniforms blendedUniforms{}, opaqueUniforms{};
    const MeshUniforms* active = &blendedUniforms;
    GLint depthModelLight = -1, quadViewProjection = -1, quadTexture = -1, screenSize = -1,
          screenTexture = -1;

    std::unordered_map<const void*, MeshGpu> meshes;
    std::unordered_map<const void*, TextureGpu> textures;
    std::shared_ptr<Texture> white = BuiltinTexture("white");
    std::shared_ptr<Texture> circle = BuiltinTexture("circle");
    int sweepCountdown = 0;

    GLuint shadowFbo = 0, shadowDepth = 0;
    // The multisampled frame, resolved into the window's framebuffer after each frame.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaWidth = 0, msaaHeight = 0, msaaSamples = 0, windowSamples = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    std::size_t quadIndexCapacity = 0;  // in quads
    GLuint screenVao = 0, screenVbo = 0;
    std::vector<ScreenVertex> screenVertices;
    int width = 0, height = 0;

    explicit Impl(GlesRendererOptions o) : options(o) {
        mesh = Program(gles::kMeshVertex, gles::kMeshFragment, "mesh");
        const std::string opaqueSource = gles::WithDefine(gles::kMeshFragment, "OPAQUE");
        meshOpaque = Program(gles::kMeshVertex, opaqueSource.c_str(), "opaque mesh");
        depth = Program(gles::kDepthVertex, gles::kDepthFragment, "depth");
        quad = Program(gles::kQuadVertex, gles::kQuadFragment, "quad");
        screen = Program(gles::kScreenVertex, gles::kScreenFragment, "screen");
        blendedUniforms = UniformsOf(mesh);
        opaqueUniforms = UniformsOf(meshOpaque);
        depthModelLight = depth["uModelLight"];
        quadViewProjection = quad["uViewProjection"];
        quadTexture = quad["uTexture"];
        screenSize = screen["uScreen"];
        screenTexture = screen["uTexture"];

        // The shadow map: a depth texture read with hardware comparison and filtering.
        glGenTextures(1, &shadowDepth);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, options.shadowMapSize,
                     options.shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("GLES: the shadow map framebuffer is incomplete");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glGenBuffers(1, &quadIbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        const auto qs = static_cast<GLsizei>(sizeof(QuadVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, qs,
                              reinterpret_cast<void*>(offsetof(QuadVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, qs,
                              reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, qs,
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));

        glGenVertexArrays(1, &screenVao);
        glGenBuffers(1, &screenVbo);
        glBindVertexArray(screenVao);
        glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        const auto ss = static_cast<GLsizei>(sizeof(ScreenVertex));
        const std::size_t offsets[] = {
            offsetof(ScreenVertex, position), offsetof(ScreenVertex, uv),
            offsetof(ScreenVertex, local),    offsetof(ScreenVertex, color),
            offsetof(ScreenVertex, shape),    offsetof(ScreenVertex, fill)};
        const GLint sizes[] = {2, 2, 2, 4, 4, 4};
        for (GLuint i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, ss,
                                  reinterpret_cast<void*>(offsets[i]));
        }
        glBindVertexArray(0);
        EnsureQuadIndices(256);

        GLint ownSamples = 0;
        glGetIntegerv(GL_SAMPLES, &ownSamples);
        windowSamples = ownSamples;
        ChooseSamples(options.msaaSamples);
    }

    void ChooseSamples(int wanted) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int samples = windowSamples > 1 ? 0 : std::min(wanted, static_cast<int>(maxSamples));
        if ((samples < 2 ? 0 : samples) == msaaSamples)
            return;
        ReleaseMsaa();
        msaaSamples = samples < 2 ? 0 : samples;
    }

    void ReleaseMsaa() {
        if (msaaFbo)
            glDeleteFramebuffers(1, &msaaFbo);
        GLuint buffers[] = {msaaColor, msaaDepth};
        if (msaaColor)
            glDeleteRenderbuffers(2, buffers);
        msaaFbo = msaaColor = msaaDepth = 0;
        msaaWidth = msaaHeight = 0;
    }

    // The framebuffer the frame is drawn into: the multisampled one, made or resized to the
    // screen on demand, or the window's own.
    GLuint FrameTarget() {
        if (msaaSamples == 0 || width <= 0 || height <= 0)
            return 0;
        if (msaaFbo && msaaWidth == width && msaaHeight == height)
            return msaaFbo;
        ReleaseMsaa();
        glGenRenderbuffers(1, &msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH_COMPONENT24, width,
                                         height);
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // Draw without anti-aliasing rather than not at all.
            ReleaseMsaa();
            msaaSamples = 0;
            return 0;
        }
        msaaWidth = width;
        msaaHeight = height;
        return msaaFbo;
    }

    void Resolve(GLuint target) {
        if (target == 0)
            return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        // The samples are not needed again; tiled phone GPUs then skip writing them back.
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    ~Impl() {
        for (auto& [key, m] : meshes)
            ReleaseMesh(m);
        for (auto& [key, t] : textures)
            glDeleteTextures(1, &t.id);
        ReleaseMsaa();
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowDepth);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteVertexArrays(1, &screenVao);
        GLuint buffers[] = {quadVbo, quadIbo, screenVbo};
        glDeleteBuffers(3, buffers);
        mesh.Release();
        meshOpaque.Release();
        depth.Release();
        quad.Release();
        screen.Release();
    }

    static MeshUniforms UniformsOf(const Program& p) {
        return {p["uModel"],        p["uViewProjection"], p["uNormalMatrix"], p["uShadowMatrix"],
                p["uNormalOffset"], p["uColor"],          p["uTexture"],      p["uShadowMap"],
                p["uShadowTexel"],  p["uShadowStrength"], p["uLit"],          p["uDistanceField"],
                p["uToLight"],      p["uLightColor"],     p["uSky"],          p["uGround"],
                p["uEmission"]};
    }

    static void ReleaseMesh(MeshGpu& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint buffers[] = {m.vbo, m.ibo};
        glDeleteBuffers(2, buffers);
        m = {};
    }

    // One index list serves every batch of quads: quad i uses vertices 4i..4i+3.
    void EnsureQuadIndices(std::size_t quads) {
        if (quads <= quadIndexCapacity)
            return;
        std::size_t capacity = std::max<std::size_t>(quadIndexCapacity * 2, 256);
        while (capacity < quads)
            capacity *= 2;
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t i = 0; i < capacity; ++i) {
            const std::uint32_t b = i * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                     indices.data(), GL_STATIC_DRAW);
        quadIndexCapacity = capacity;
    }

    void Sweep() {
        if (--sweepCountdown > 0)
            return;
        sweepCountdown = 120;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                ReleaseMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    const MeshGpu& MeshOf(const MeshDraw& draw) {
        MeshGpu& m = meshes[draw.meshData.get()];
        if (m.vao && !m.owner.expired() && m.owner.lock() == draw.meshData)
            return m;
        if (m.vao)
            ReleaseMesh(m);
        const Mesh& src = *draw.mesh;
        std::vector<float> vertices;
        vertices.reserve(src.positions.size() * 8);
        for (std::size_t i = 0; i < src.positions.size(); ++i) {
            const Vec3 p = src.positions[i];
            const Vec3 n = i < src.normals.size() ? src.normals[i] : Vec3(0, 1, 0);
            const Vec2 uv = i < src.uvs.size() ? src.uvs[i] : Vec2(0);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        m.owner = draw.meshData;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(src.indices.size() * sizeof(std::uint32_t)),
                     src.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        m.indexCount = static_cast<GLsizei>(src.indices.size());
        return m;
    }

    GLuint TextureOf(const std::shared_ptr<void>& data) {
        const auto* tex = static_cast<const Texture*>(data.get());
        TextureGpu& t = textures[tex];
        const bool same = t.id && !t.owner.expired() && t.owner.lock() == data;
        if (same && t.version == tex->version() && t.filter == tex->filter && t.wrap == tex->wrap)
            return t.id;
        if (same && t.width == tex->width() && t.height == tex->height() &&
            t.filter == tex->filter && t.wrap == tex->wrap) {
            // A painted texture: send only the texels changed since the last upload.
            if (const std::optional<TexelRect> changed = tex->ChangedSince(t.version)) {
                glBindTexture(GL_TEXTURE_2D, t.id);
                if (!changed->empty()) {
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->width());
                    const std::size_t first =
                        (static_cast<std::size_t>(changed->y0) * tex->width() + changed->x0) * 4;
                    glTexSubImage2D(GL_TEXTURE_2D, 0, changed->x0, changed->y0, changed->width(),
                                    changed->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                    tex->pixels().data() + first);
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                    if (tex->mipmaps)
                        glGenerateMipmap(GL_TEXTURE_2D);
                }
                t.version = tex->version();
                return t.id;
            }
        }
        if (!same && t.id) {
            glDeleteTextures(1, &t.id);
            t = {};
        }
        if (!t.id)
            glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (t.width == tex->width() && t.height == tex->height()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, tex->pixels().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, tex->pixels().data());
        }
        const bool point = tex->filter == TextureFilter::Point;
        const GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        if (tex->mipmaps)
            glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        tex->mipmaps ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                     : (point ? GL_NEAREST : GL_LINEAR));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t.owner = data;
        t.version = tex->version();
        t.width = tex->width();
        t.height = tex->height();
        t.filter = tex->filter;
        t.wrap = tex->wrap;
        return t.id;
    }
    GLuint TextureOf(const std::shared_ptr<Texture>& tex) {
        return TextureOf(std::static_pointer_cast<void>(tex));
    }

    void ShadowPass(const RenderList& list) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, options.shadowMapSize, options.shadowMapSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // thin cards and planes cast from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        depth.Use();
        for (const MeshDraw& d : list.shadowCasters) {
            const MeshGpu& m = MeshOf(d);
            const Mat4 mvp = list.light.shadowMatrix * d.model;
            glUniformMatrix4fv(depthModelLight, 1, GL_FALSE, glm::value_ptr(mvp));
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void BeginMeshes(const RenderList& list, bool opaque) {
        const RenderLight& light = list.light;
        (opaque ? meshOpaque : mesh).Use();
        active = opaque ? &opaqueUniforms : &blendedUniforms;
        const MeshUniforms& mu = *active;
        glUniformMatrix4fv(mu.viewProjection, 1, GL_FALSE,
                           glm::value_ptr(list.view.viewProjection));
        glUniformMatrix4fv(mu.shadowMatrix, 1, GL_FALSE, glm::value_ptr(light.shadowMatrix));
        glUniform1i(mu.texture, 0);
        glUniform1i(mu.shadowMap, 1);
        const float texel = 1.0f / static_cast<float>(options.shadowMapSize);
        glUniform2f(mu.shadowTexel, texel, texel);
        // World size of a shadow texel, to push lookups off the surface they lie on.
        const Vec3 row(light.shadowMatrix[0][0], light.shadowMatrix[1][0],
                       light.shadowMatrix[2][0]);
        const float worldTexel = glm::length(row) > 0 ? 2.0f / glm::length(row) * texel : 0;
        glUniform1f(mu.normalOffset, light.shadows ? worldTexel * 1.5f : 0);
        const Vec3 toLight = light.present ? light.toLight : Vec3(0, 1, 0);
        const Vec3 lightColor = light.present ? Rgb(light.color, light.intensity) : Vec3(0);
        const Vec3 sky = light.present ? Rgb(light.ambientSky) : Vec3(1);
        const Vec3 ground = light.present ? Rgb(light.ambientGround) : Vec3(1);
        glUniform3fv(mu.toLight, 1, glm::value_ptr(toLight));
        glUniform3fv(mu.lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(mu.sky, 1, glm::value_ptr(sky));
        glUniform3fv(mu.ground, 1, glm::value_ptr(ground));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glActiveTexture(GL_TEXTURE0);
    }

    void DrawMesh(const RenderList& list, const MeshDraw& d) {
        const MeshUniforms& mu = *active;
        const Material& mat = *d.material;
        const MeshGpu& m = MeshOf(d);
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(d.model));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(mu.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const Vec4 color(mat.color.r, mat.color.g, mat.color.b, mat.color.a * mat.opacity);
        glUniform4fv(mu.color, 1, glm::value_ptr(color));
        glUniform3f(mu.emission, mat.emission.r, mat.emission.g, mat.emission.b);
        glUniform1f(mu.lit, mat.lit && list.light.present ? 1.0f : 0.0f);
        glUniform1f(mu.distanceField, mat.distanceField ? 1.0f : 0.0f);
        glUniform1f(mu.shadowStrength,
                    list.light.shadows && d.receiveShadows ? list.light.shadowStrength : 0.0f);
        glBindTexture(GL_TEXTURE_2D, mat.texture ? TextureOf(mat.texture.data) : TextureOf(white));
        if (mat.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    }

    void DrawBlended(const RenderList& list) {
        if (list.blended.empty())
            return;
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        if (!list.quadVertices.empty()) {
            EnsureQuadIndices(list.quadVertices.size() / 4);
            glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(list.quadVertices.size() * sizeof(QuadVertex)),
                         list.quadVertices.data(), GL_STREAM_DRAW);
        }
        enum class Bound { None, Mesh, Quad } bound = Bound::None;
        for (const BlendedDraw& b : list.blended) {
            if (b.kind == BlendedDraw::Kind::Mesh) {
                if (bound != Bound::Mesh)
                    BeginMeshes(list, false);
                bound = Bound::Mesh;
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                DrawMesh(list, b.mesh);
                continue;
            }
            if (bound != Bound::Quad) {
                quad.Use();
                glUniformMatrix4fv(quadViewProjection, 1, GL_FALSE,
                                   glm::value_ptr(list.view.viewProjection));
                glUniform1i(quadTexture, 0);
                glDisable(GL_CULL_FACE);
                glBindVertexArray(quadVao);
                bound = Bound::Quad;
            }
            if (b.additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            glActiveTexture(GL_TEXTURE0);
            const bool particles = b.additive || b.quadCount > 1;
            glBindTexture(GL_TEXTURE_2D,
                          b.texture ? TextureOf(b.texture) : TextureOf(particles ? circle : white));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(std::uint32_t)));
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void DrawScreen(const ScreenDrawList& list) {
        if (list.empty())
            return;
        const auto& quads = list.quads();
        screenVertices.clear();
        screenVertices.reserve(quads.size() * 4);
        for (const ScreenQuad& q : quads) {
            const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
            const Vec2 local[4] = {{0, 0}, {q.size.x, 0}, q.size, {0, q.size.y}};
            const Vec4 shape(q.size, q.cornerRadius, q.kind == ScreenQuadKind::Text ? 1.0f : 0.0f);
            const Vec4 fill(static_cast<float>(q.fill), q.fillAmount,
                            static_cast<float>(q.fillOrigin), q.fillClockwise ? 1.0f : 0.0f);
            for (int i = 0; i < 4; ++i)
                screenVertices.push_back({q.corners[i], uv[i], local[i], q.color, shape, fill});
        }
        EnsureQuadIndices(quads.size());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        screen.Use();
        glUniform2f(screenSize, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(screenTexture, 0);
        glBindVertexArray(screenVao);
        glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(screenVertices.size() * sizeof(ScreenVertex)),
                     screenVertices.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        // Consecutive quads with the same texture go in one draw.
        std::size_t start = 0;
        while (start < quads.size()) {
            std::size_t end = start + 1;
            while (end < quads.size() && quads[end].texture == quads[start].texture)
                ++end;
            glBindTexture(GL_TEXTURE_2D, quads[start].texture ? TextureOf(quads[start].texture)
                                                              : TextureOf(white));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(start * 6 * sizeof(std::uint32_t)));
            start = end;
        }
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
};

GlesRenderer::GlesRenderer(GlesRendererOptions options) : impl_(std::make_unique<Impl>(options)) {}

GlesRenderer::~GlesRenderer() = default;

std::string GlesRenderer::description() const {
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

void GlesRenderer::Draw(Engine& engine, const RenderList& list) {
    Impl& gl = *impl_;
    gl.Sweep();
    gl.width = engine.screen().width;
    gl.height = engine.screen().height;

    if (list.hasCamera && list.light.shadows)
        gl.ShadowPass(list);

    const GLuint target = gl.FrameTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, gl.width, gl.height);
    const Color bg = list.hasCamera ? list.view.background : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (list.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The view's z mirror turns outward-facing triangles clockwise on screen.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        gl.BeginMeshes(list, true);
        for (const MeshDraw& d : list.opaque)
            gl.DrawMesh(list, d);
        gl.DrawBlended(list);
    }
    for (const ScreenDrawList* screen : list.screens)
        gl.DrawScreen(*screen);
    glBindVertexArray(0);
    gl.Resolve(target);
}

void GlesRenderer::SetAntiAliasing(int samples) {
    impl_->ChooseSamples(samples);
}

int GlesRenderer::samples() const {
    return impl_->msaaSamples > 0 ? impl_->msaaSamples : std::max(impl_->windowSamples, 1);
}

PixelImage GlesRenderer::ReadFrame() {
    PixelImage image;
    image.width = impl_->width;
    image.height = impl_->height;
    if (image.width <= 0 || image.height <= 0)
        return {};
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&bottomUp[row * (image.height - 1 - y)], row, &image.rgba[row * y]);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

}  // namespace teller
