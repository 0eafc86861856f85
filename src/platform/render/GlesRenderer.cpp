#include "platform/render/GlesRenderer.h"

#include "platform/render/GlShader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlesShaders.h"

namespace teller {

namespace {

class Program {
public:
    Program() = default;
    Program(const char* vertex, const char* fragment, const char* name) {
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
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
    bool built() const { return id_ != 0; }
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
        shadowMap, shadowStrength, lit, distanceField, toLight, lightColor, sky, ground, emission;
};

Vec3 Rgb(Color c, float k = 1) {
    return {c.r * k, c.g * k, c.b * k};
}

}  // namespace

struct GlesRenderer::Impl {
    GlesRendererOptions options;
    // The opaque variant has no discard, so the depth test can reject hidden fragments before
    // they are shaded (front-to-back order then pays off).
    // Opaque meshes come unlit, lit without shadow lookups, or lit and shadowed, each with a
    // texture or without: each pixel pays only for what its material needs.
    enum Variant { kBlended, kOpaqueUnlit, kOpaqueLit, kOpaqueShadowed, kTextured = 3 };
    static constexpr int kVariants = 7;
    std::array<Program, kVariants> meshPrograms;
    std::array<MeshUniforms, kVariants> meshUniforms{};
    int activeVariant = -1;
    Program depth, quad, stretch;
    GLint depthModelLight = -1, quadViewProjection = -1, quadTexture = -1, stretchTexture = -1;
    GLuint stretchVao = 0;
    // The interface's programs, one per kind of quad.
    enum ScreenKind { kSquare, kRounded, kText, kImage, kFill, kScreenKinds };
    std::array<Program, kScreenKinds> screenPrograms;
    std::array<GLint, kScreenKinds> screenSizes{}, screenTextures{};

    std::unordered_map<const void*, MeshGpu> meshes;
    std::unordered_map<const void*, TextureGpu> textures;
    std::shared_ptr<Texture> white = BuiltinTexture("white");
    std::shared_ptr<Texture> circle = BuiltinTexture("circle");
    int sweepCountdown = 0;

    GLuint shadowFbo = 0, shadowDepth = 0;
    int shadowSize = 1024;
    // What the shadow map was last drawn from; it is drawn again only when this changes.
    Mat4 shadowDrawnFor{0};
    std::vector<std::pair<const void*, Mat4>> shadowDrawnCasters;
    bool shadowValid = false;
    bool shadowReuse = true;

    // The 3D view is drawn at its own size into `msaa` (when anti-aliased), which is resolved
    // into the window, or, for a scaled view, into the texture of `scaled`, which one textured
    // triangle stretches over the window (without anti-aliasing a scaled view is drawn into
    // `scaled` directly). A draw stretches cheaper than a scaling blit on software GL, which
    // runs the blit through a slower general path. The interface is then drawn into the window
    // at full size.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0, texture = 0;
        int width = 0, height = 0, samples = 0;
        bool hasDepth = false;
    };
    Target msaa, scaled;
    int msaaSamples = 0, windowSamples = 0;
    // The window has no depth buffer (software GL then drops what an opaque full tile covers);
    // a view drawn at full size without anti-aliasing goes through `scaled` too.
    bool windowDepth = false;
    bool viewCopied = false;  // this frame's view is drawn or resolved into `scaled`
    GLenum colorFormat = GL_RGBA8;
    int sceneWidth = 0, sceneHeight = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    std::size_t quadIndexCapacity = 0;  // in quads
    GLuint screenVao = 0, screenVbo = 0;
    std::vector<ScreenVertex> screenVertices;
    int width = 0, height = 0;

    // The 3D view's programs are built at their first use, not with the renderer: a boot screen
    // needs none, and it shows sooner (software GL takes some 10 ms a program). A scene read
    // ahead has them built by the warm-up, one a frame.
    void UseMeshProgram(int variant) {
        Program& p = meshPrograms[variant];
        if (!p.built()) {
            if (variant == kBlended) {
                p = Program(gles::kMeshVertex, gles::kMeshFragment, "mesh");
            } else {
                // kTextured is an offset on the three lightings (it equals kOpaqueShadowed).
                const bool textured = variant > kOpaqueShadowed;
                const int lighting = textured ? variant - kTextured : variant;
                const char* define = lighting == kOpaqueUnlit      ? "UNLIT"
                                     : lighting == kOpaqueShadowed ? "SHADOWED"
                                                                   : nullptr;
                std::string vertex = gles::WithDefine(gles::kMeshVertex, "OPAQUE");
                std::string fragment = gles::WithDefine(gles::kMeshFragment, "OPAQUE");
                if (define) {
                    vertex = gles::WithDefine(vertex, define);
                    fragment = gles::WithDefine(fragment, define);
                }
                if (textured)
                    fragment = gles::WithDefine(fragment, "TEXTURED");
                p = Program(vertex.c_str(), fragment.c_str(), "opaque mesh");
            }
            meshUniforms[variant] = UniformsOf(p);
        }
        p.Use();
    }
    void UseDepthProgram() {
        if (!depth.built()) {
            depth = Program(gles::kDepthVertex, gles::kDepthFragment, "depth");
            depthModelLight = depth["uModelLight"];
        }
        depth.Use();
    }
    void UseQuadProgram() {
        if (!quad.built()) {
            quad = Program(gles::kQuadVertex, gles::kQuadFragment, "quad");
            quadViewProjection = quad["uViewProjection"];
            quadTexture = quad["uTexture"];
        }
        quad.Use();
    }
    void UseStretchProgram() {
        if (!stretch.built()) {
            stretch = Program(gles::kStretchVertex, gles::kStretchFragment, "stretch");
            stretchTexture = stretch["uTexture"];
        }
        stretch.Use();
    }

    explicit Impl(GlesRendererOptions o) : options(o) {
        glGenVertexArrays(1, &stretchVao);
        const char* kinds[kScreenKinds] = {"SQUARE", "ROUNDED", "TEXT", "IMAGE", "FILL"};
        for (int k = 0; k < kScreenKinds; ++k) {
            const std::string fragment = gles::WithDefine(gles::kScreenFragment, kinds[k]);
            screenPrograms[k] = Program(gles::kScreenVertex, fragment.c_str(), "screen");
            screenSizes[k] = screenPrograms[k]["uScreen"];
            screenTextures[k] = screenPrograms[k]["uTexture"];
        }

        // The shadow map: a depth texture read with hardware comparison and filtering.
        glGenTextures(1, &shadowDepth);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        SizeShadowMap(shadowSize);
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

        GLint ownSamples = 0, alphaBits = 0, depthBits = 0;
        glGetIntegerv(GL_SAMPLES, &ownSamples);
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        windowSamples = ownSamples;
        windowDepth = depthBits > 0;
        // A multisampled frame resolves only into a window of the same format.
        colorFormat = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
        ChooseSamples(options.msaaSamples);
        WarmResolve();
    }

    // Software GL builds the resolve of a multisampled frame at its first use, tens of
    // milliseconds in one go: paid here, before the first frame shows, rather than in a frame of
    // an animation. What it builds depends on the formats, the sample count and whether the
    // sides are powers of two (frames seldom are), not on the size.
    void WarmResolve() {
        if (msaaSamples == 0)
            return;
        constexpr int kSide = 3;
        Target from, into;
        if (EnsureTarget(from, kSide, kSide, msaaSamples) &&
            EnsureTarget(into, kSide, kSide, 0, false)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into.fbo);
            glBlitFramebuffer(0, 0, kSide, kSide, 0, 0, kSide, kSide, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        ReleaseTarget(from);
        ReleaseTarget(into);
    }

    void ChooseSamples(int wanted) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int samples = windowSamples > 1 ? 0 : std::min(wanted, static_cast<int>(maxSamples));
        if ((samples < 2 ? 0 : samples) == msaaSamples)
            return;
        ReleaseTarget(msaa);
        msaaSamples = samples < 2 ? 0 : samples;
    }

    static void ReleaseTarget(Target& t) {
        if (t.fbo)
            glDeleteFramebuffers(1, &t.fbo);
        const GLuint buffers[] = {t.color, t.depth};
        glDeleteRenderbuffers(2, buffers);
        if (t.texture)
            glDeleteTextures(1, &t.texture);
        t = {};
    }

    // Makes or remakes the target at this size; false (and nothing made) when the driver
    // refuses it. A single-sample target's colour is a texture, to be stretched by a draw; it
    // has a depth buffer only when the view is drawn into it directly.
    bool EnsureTarget(Target& t, int w, int h, int samples, bool withDepth = true) const {
        if (t.fbo && t.width == w && t.height == h && t.samples == samples &&
            t.hasDepth == withDepth)
            return true;
        ReleaseTarget(t);
        auto storage = [&](GLuint& buffer, GLenum format) {
            glGenRenderbuffers(1, &buffer);
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            if (samples > 0)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        };
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        if (samples > 0) {
            storage(t.color, colorFormat);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      t.color);
        } else {
            glGenTextures(1, &t.texture);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, colorFormat, w, h);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture,
                                   0);
        }
        if (withDepth) {
            storage(t.depth, GL_DEPTH_COMPONENT24);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depth);
        }
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            ReleaseTarget(t);
            return false;
        }
        t.width = w;
        t.height = h;
        t.samples = samples;
        t.hasDepth = withDepth;
        return true;
    }

    bool scaledView() const { return sceneWidth != width || sceneHeight != height; }

    // The framebuffer the 3D view is drawn into this frame (0: the window's).
    GLuint SceneTarget(float scale) {
        sceneWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
        sceneHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
        auto copied = [&] { return scaledView() || (msaaSamples == 0 && !windowDepth); };
        viewCopied = copied();
        if (viewCopied && !EnsureTarget(scaled, sceneWidth, sceneHeight, 0, msaaSamples == 0)) {
            sceneWidth = width;
            sceneHeight = height;
            viewCopied = false;
        }
        if (!viewCopied)
            ReleaseTarget(scaled);
        if (msaaSamples > 0) {
            if (EnsureTarget(msaa, sceneWidth, sceneHeight, msaaSamples))
                return msaa.fbo;
            // Draw without anti-aliasing rather than not at all.
            msaaSamples = 0;
            viewCopied = copied() && EnsureTarget(scaled, sceneWidth, sceneHeight, 0, true);
        }
        return viewCopied ? scaled.fbo : 0;
    }

    // The 3D view into the window: resolved, stretched, or both.
    void PresentScene(GLuint target) {
        if (target == 0)
            return;
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        if (target == msaa.fbo) {
            const GLuint into = viewCopied ? scaled.fbo : 0;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
            glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // The samples are not needed again; tiled phone GPUs then skip writing them back.
            glBindFramebuffer(GL_FRAMEBUFFER, msaa.fbo);
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
            if (into == 0) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
            }
        }
        if (scaled.hasDepth) {
            glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachments[1]);
        }
        // One triangle over the whole window, the view's texture stretched on it.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        UseStretchProgram();
        glUniform1i(stretchTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scaled.texture);
        // A view a whole number of times smaller than the window is stretched by repeating its
        // pixels: as sharp, and far cheaper on software GL than filtering.
        const bool whole = width % sceneWidth == 0 && height % sceneHeight == 0 &&
                           width / sceneWidth == height / sceneHeight;
        const GLint filter = whole ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        DrawOverWindow();
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    // One triangle over the window, round the panel's hole when there is one: the window
    // pixels under the hole are the panel's.
    void DrawOverWindow() {
        glBindVertexArray(stretchVao);
        const float scale = static_cast<float>(sceneWidth) / static_cast<float>(width);
        const ViewRect hole =
            shownParts.size() > 1
                ? ViewRect{static_cast<int>(std::ceil(static_cast<float>(viewHole.x0) / scale)),
                           static_cast<int>(std::ceil(static_cast<float>(viewHole.y0) / scale)),
                           static_cast<int>(std::floor(static_cast<float>(viewHole.x1) / scale)),
                           static_cast<int>(std::floor(static_cast<float>(viewHole.y1) / scale))}
                : ViewRect{};
        if (hole.area() == 0) {
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        for (const ViewRect& r : Around(hole, width, height)) {
            if (r.area() == 0)
                continue;
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // Pixels of the 3D view, from (x0, y0) up to but not including (x1, y1).
    struct ViewRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int area() const { return std::max(x1 - x0, 0) * std::max(y1 - y0, 0); }
    };
    // The four bands of a w x h area round a hole inside it.
    static std::array<ViewRect, 4> Around(const ViewRect& hole, int w, int h) {
        return {ViewRect{0, 0, w, hole.y0}, ViewRect{0, hole.y1, w, h},
                ViewRect{0, hole.y0, hole.x0, hole.y1}, ViewRect{hole.x1, hole.y0, w, hole.y1}};
    }
    ViewRect viewHole;  // of this frame's shown parts, empty when the whole view shows
    // The parts of the view that show this frame: the whole view, or what lies round the
    // inside of the biggest opaque, upright interface shape (a panel over the 3D view). The
    // meshes are drawn into each part through a scissor: software GL then spends nothing on
    // the pixels the panel hides (a depth test there would still cost most of their price).
    std::vector<ViewRect> shownParts;
    void FindShownParts(const std::vector<const ScreenDrawList*>& lists) {
        const ViewRect all{0, 0, sceneWidth, sceneHeight};
        const float scale = static_cast<float>(sceneWidth) / static_cast<float>(width);
        // Two view pixels (and one window pixel) inside the shape, so that no pixel the stretch
        // reads for what shows round it lies in the hole, whatever its filter.
        const float margin = 2 / scale + 1;
        ViewRect hole;
        for (const ScreenDrawList* list : lists)
            for (const ScreenQuad& q : list->quads()) {
                const int kind = KindOf(q);
                const bool upright =
                    q.corners[0].y == q.corners[1].y && q.corners[0].x == q.corners[3].x;
                if ((kind != kSquare && kind != kRounded) || q.color.a < 1 || !upright)
                    continue;
                const Vec2 lo = glm::min(q.corners[0], q.corners[2]);
                const Vec2 hi = glm::max(q.corners[0], q.corners[2]);
                const Vec2 inset = q.cornerRadius * (hi - lo) / q.size + margin;
                const ViewRect r{static_cast<int>(std::ceil((lo.x + inset.x) * scale)),
                                 static_cast<int>(std::ceil((lo.y + inset.y) * scale)),
                                 static_cast<int>(std::floor((hi.x - inset.x) * scale)),
                                 static_cast<int>(std::floor((hi.y - inset.y) * scale))};
                if (r.area() > hole.area())
                    hole = r;
            }
        shownParts.clear();
        viewHole = {};
        // A small hole saves less than its extra draws cost.
        if (hole.area() * 8 < all.area()) {
            shownParts.push_back(all);
            return;
        }
        hole = {std::max(hole.x0, 0), std::max(hole.y0, 0), std::min(hole.x1, sceneWidth),
                std::min(hole.y1, sceneHeight)};
        viewHole = hole;
        for (const ViewRect& p : Around(hole, sceneWidth, sceneHeight))
            if (p.area() > 0)
                shownParts.push_back(p);
    }

    // Whether the shadow map must be drawn again: a caster moved, came or went, or the sun's
    // view of the scene changed.
    bool ShadowsChanged(const RenderList& list) {
        const auto& casters = list.shadowCasters;
        bool same = shadowValid && shadowSize == list.light.shadowMapSize &&
                    shadowDrawnFor == list.light.shadowMatrix &&
                    shadowDrawnCasters.size() == casters.size();
        for (std::size_t i = 0; same && i < casters.size(); ++i)
            same = shadowDrawnCasters[i].first == casters[i].meshData.get() &&
                   shadowDrawnCasters[i].second == casters[i].model;
        if (same)
            return false;
        shadowValid = true;
        shadowDrawnFor = list.light.shadowMatrix;
        shadowDrawnCasters.resize(casters.size());
        for (std::size_t i = 0; i < casters.size(); ++i)
            shadowDrawnCasters[i] = {casters[i].meshData.get(), casters[i].model};
        return true;
    }

    ~Impl() {
        for (auto& [key, m] : meshes)
            ReleaseMesh(m);
        for (auto& [key, t] : textures)
            glDeleteTextures(1, &t.id);
        ReleaseTarget(msaa);
        ReleaseTarget(scaled);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowDepth);
        if (stillFbo)
            glDeleteFramebuffers(1, &stillFbo);
        if (stillDepth)
            glDeleteTextures(1, &stillDepth);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteVertexArrays(1, &screenVao);
        glDeleteVertexArrays(1, &stretchVao);
        GLuint buffers[] = {quadVbo, quadIbo, screenVbo};
        glDeleteBuffers(3, buffers);
        for (Program& p : meshPrograms)
            p.Release();
        depth.Release();
        quad.Release();
        stretch.Release();
        for (Program& p : screenPrograms)
            p.Release();
    }

    static MeshUniforms UniformsOf(const Program& p) {
        return {p["uModel"],          p["uViewProjection"],
                p["uNormalMatrix"],   p["uShadowMatrix"],
                p["uNormalOffset"],   p["uColor"],
                p["uTexture"],        p["uShadowMap"],
                p["uShadowStrength"], p["uLit"],
                p["uDistanceField"],  p["uToLight"],
                p["uLightColor"],     p["uSky"],
                p["uGround"],         p["uEmission"]};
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

    // Whether `t` is the driver's copy of this texture (not of another one at the same address
    // before), and whether it is as the texture is now.
    static bool IsCopyOf(const TextureGpu& t, const std::shared_ptr<void>& data) {
        return t.id && !t.owner.expired() && t.owner.lock() == data;
    }
    static bool IsCurrentCopy(const TextureGpu& t, const std::shared_ptr<void>& data) {
        const auto* tex = static_cast<const Texture*>(data.get());
        return IsCopyOf(t, data) && t.version == tex->version() && t.filter == tex->filter &&
               t.wrap == tex->wrap;
    }
    // Whether a draw of this texture would send nothing to the driver.
    bool Uploaded(const std::shared_ptr<void>& data) const {
        const auto it = textures.find(static_cast<const Texture*>(data.get()));
        return it != textures.end() && IsCurrentCopy(it->second, data);
    }

    GLuint TextureOf(const std::shared_ptr<void>& data) {
        const auto* tex = static_cast<const Texture*>(data.get());
        TextureGpu& t = textures[tex];
        if (IsCurrentCopy(t, data))
            return t.id;
        const bool same = IsCopyOf(t, data);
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
                        UploadMipmaps(*tex);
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
            UploadMipmaps(*tex);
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
    // The bound texture's smaller levels, each the average of 2 x 2 texels of the one above,
    // made here rather than by glGenerateMipmap: software GL builds shaders for each new shape
    // of texture it makes levels of, some 50 ms in the frame that first draws it.
    std::array<std::vector<std::uint8_t>, 2> mipLevels;
    void UploadMipmaps(const Texture& tex) {
        int w = tex.width(), h = tex.height();
        const std::uint8_t* src = tex.pixels().data();
        for (int level = 1; w > 1 || h > 1; ++level) {
            const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            std::vector<std::uint8_t>& dst = mipLevels[level & 1];
            dst.resize(static_cast<std::size_t>(nw) * nh * 4);
            for (int y = 0; y < nh; ++y) {
                const std::size_t r0 = static_cast<std::size_t>(std::min(2 * y, h - 1)) * w;
                const std::size_t r1 = static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w;
                std::uint8_t* out = &dst[static_cast<std::size_t>(y) * nw * 4];
                for (int x = 0; x < nw; ++x) {
                    const std::size_t c0 = static_cast<std::size_t>(std::min(2 * x, w - 1));
                    const std::size_t c1 = static_cast<std::size_t>(std::min(2 * x + 1, w - 1));
                    for (int c = 0; c < 4; ++c)
                        *out++ = static_cast<std::uint8_t>(
                            (src[(r0 + c0) * 4 + c] + src[(r0 + c1) * 4 + c] +
                             src[(r1 + c0) * 4 + c] + src[(r1 + c1) * 4 + c] + 2) /
                            4);
                }
            }
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         dst.data());
            src = dst.data();
            w = nw;
            h = nh;
        }
    }

    GLuint TextureOf(const std::shared_ptr<Texture>& tex) {
        return TextureOf(std::static_pointer_cast<void>(tex));
    }

    void EnsureStillMap() {
        if (stillFbo && stillSize == shadowSize)
            return;
        if (!stillDepth)
            glGenTextures(1, &stillDepth);
        glBindTexture(GL_TEXTURE_2D, stillDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!stillFbo) {
            glGenFramebuffers(1, &stillFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, stillFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, stillDepth,
                                   0);
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
        stillSize = shadowSize;
    }

    // (Re)makes the shadow map's storage; the bound texture is the map.
    void SizeShadowMap(int size) {
        shadowSize = size;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    }

    // The still casters' part of the shadow map, kept while the same casters stay still under
    // the same sun: when only a few casters move (a client walking in), the map is this copied,
    // plus the moving ones drawn, rather than the whole room drawn again.
    GLuint stillFbo = 0, stillDepth = 0;
    int stillSize = 0;
    Mat4 stillDrawnFor{0};
    std::vector<const void*> stillDrawn, stillNow;  // sources, in list order
    // Frames each caster has kept its mesh and place, by source.
    struct CasterState {
        const void* mesh = nullptr;
        Mat4 model{0};
        int stillFrames = 0;
        std::int64_t seen = 0;
    };
    std::unordered_map<const void*, CasterState> casterStates;
    std::int64_t shadowFrame = 0;
    // A caster that has not moved for this many frames counts as still.
    static constexpr int kSettledFrames = 20;

    void DrawCasters(const RenderList& list, bool still) {
        for (const MeshDraw& d : list.shadowCasters) {
            const bool isStill = casterStates[d.source].stillFrames >= kSettledFrames;
            if (isStill != still)
                continue;
            const MeshGpu& m = MeshOf(d);
            const Mat4 mvp = list.light.shadowMatrix * d.model;
            glUniformMatrix4fv(depthModelLight, 1, GL_FALSE, glm::value_ptr(mvp));
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }

    bool castersUnnamed = false;
    // Counts, every frame, how long each caster has been still. The still map is dropped when a
    // caster in it moves, or one is new (its source may be an old one's).
    void TrackCasters(const RenderList& list) {
        ++shadowFrame;
        stillNow.clear();
        castersUnnamed = false;
        for (const MeshDraw& d : list.shadowCasters) {
            CasterState& c = casterStates[d.source];
            if (c.seen == shadowFrame || !d.source) {
                castersUnnamed = true;  // two draws of one source cannot be told apart
                c.stillFrames = 0;
                continue;
            }
            const bool same = c.seen > 0 && c.mesh == d.meshData.get() && c.model == d.model;
            if (!same && (c.seen == 0 || c.stillFrames >= kSettledFrames))
                stillDrawn.clear();
            c.stillFrames = same ? std::min(c.stillFrames + 1, kSettledFrames) : 0;
            c.mesh = d.meshData.get();
            c.model = d.model;
            c.seen = shadowFrame;
            if (c.stillFrames >= kSettledFrames)
                stillNow.push_back(d.source);
        }
        if (casterStates.size() > 2 * list.shadowCasters.size() + 64)
            std::erase_if(casterStates,
                          [&](const auto& e) { return e.second.seen != shadowFrame; });
    }

    void ShadowPass(const RenderList& list) {
        if (list.light.shadowMapSize != shadowSize) {
            glBindTexture(GL_TEXTURE_2D, shadowDepth);
            SizeShadowMap(list.light.shadowMapSize);
        }
        const bool split = shadowReuse && !castersUnnamed && !stillNow.empty() &&
                           stillNow.size() < list.shadowCasters.size();
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // thin cards and planes cast from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        UseDepthProgram();
        if (split) {
            if (stillSize != shadowSize || stillDrawnFor != list.light.shadowMatrix ||
                stillDrawn != stillNow) {
                EnsureStillMap();
                glBindFramebuffer(GL_FRAMEBUFFER, stillFbo);
                glViewport(0, 0, shadowSize, shadowSize);
                glClear(GL_DEPTH_BUFFER_BIT);
                DrawCasters(list, true);
                stillDrawnFor = list.light.shadowMatrix;
                stillDrawn = stillNow;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
            glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glViewport(0, 0, shadowSize, shadowSize);
            DrawCasters(list, false);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glViewport(0, 0, shadowSize, shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (const MeshDraw& d : list.shadowCasters) {
                const MeshGpu& m = MeshOf(d);
                const Mat4 mvp = list.light.shadowMatrix * d.model;
                glUniformMatrix4fv(depthModelLight, 1, GL_FALSE, glm::value_ptr(mvp));
                glBindVertexArray(m.vao);
                glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
            }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The program for an opaque draw of this material.
    static int OpaqueVariant(const RenderList& list, const MeshDraw& d) {
        const Material& mat = *d.material;
        const int textured = mat.texture ? kTextured : 0;
        if (!mat.lit || !list.light.present)
            return kOpaqueUnlit + textured;
        const bool shadowed =
            list.light.shadows && d.receiveShadows && list.light.shadowStrength > 0;
        return (shadowed ? kOpaqueShadowed : kOpaqueLit) + textured;
    }

    // Switches to a mesh program, setting the frame's uniforms the first time in a frame.
    std::array<bool, kVariants> begun{};
    void UseVariant(const RenderList& list, int variant) {
        if (variant == activeVariant)
            return;
        activeVariant = variant;
        UseMeshProgram(variant);
        if (begun[variant])
            return;
        begun[variant] = true;
        const RenderLight& light = list.light;
        const MeshUniforms& mu = meshUniforms[variant];
        glUniformMatrix4fv(mu.viewProjection, 1, GL_FALSE,
                           glm::value_ptr(list.view.viewProjection));
        glUniformMatrix4fv(mu.shadowMatrix, 1, GL_FALSE, glm::value_ptr(light.shadowMatrix));
        glUniform1i(mu.texture, 0);
        glUniform1i(mu.shadowMap, 1);
        const float texel = 1.0f / static_cast<float>(shadowSize);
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
    }

    void BeginFrameMeshes() {
        begun.fill(false);
        activeVariant = -1;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glActiveTexture(GL_TEXTURE0);
    }

    void DrawMesh(const RenderList& list, const MeshDraw& d) {
        const MeshUniforms& mu = meshUniforms[activeVariant];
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
                    activeVariant = -1;
                UseVariant(list, kBlended);
                bound = Bound::Mesh;
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                DrawMesh(list, b.mesh);
                continue;
            }
            if (bound != Bound::Quad) {
                UseQuadProgram();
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

    // Every screen list, consecutive quads of one kind, blending and texture in one draw.
    struct ScreenBatch {
        std::size_t first = 0, count = 0;  // in quads
        int kind = kSquare;
        bool blend = true;
        const std::shared_ptr<Texture>* texture = nullptr;
    };
    std::vector<ScreenBatch> screenBatches;

    static int KindOf(const ScreenQuad& q) {
        if (q.kind == ScreenQuadKind::Text)
            return kText;
        if (q.fill != FillMethod::None)
            return kFill;
        if (q.texture)
            return kImage;
        return q.cornerRadius > 0 ? kRounded : kSquare;
    }

    // A quad's local pixels to window pixels: its corner and the steps of one local pixel.
    struct Axes {
        Vec2 origin, x, y;
        float area(Vec2 lo, Vec2 hi) const {
            const float cross = std::abs(x.x * y.y - x.y * y.x);
            return cross * std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f);
        }
        Vec2 operator()(Vec2 local) const { return origin + x * local.x + y * local.y; }
    };
    static Axes AxesOf(const ScreenQuad& q) {
        return {q.corners[0], (q.corners[1] - q.corners[0]) / q.size.x,
                (q.corners[3] - q.corners[0]) / q.size.y};
    }

    // A rounded shape with this much inside its corners (window pixels) is drawn as that inside,
    // a plain square, and four bands along its edges that work out the corners: a big panel
    // then shades most of its pixels with nothing to compute and, opaque, without blending.
    static constexpr float kSplitArea = 128 * 128;

    // The part (lo, hi) of a quad, in its local pixels; the whole quad keeps its own corners.
    void PushScreenQuad(const ScreenQuad& q, int kind, bool blend, Vec2 lo, Vec2 hi) {
        const bool textured = kind == kText || kind == kImage || kind == kFill;
        const ScreenBatch* last = screenBatches.empty() ? nullptr : &screenBatches.back();
        if (!last || last->kind != kind || last->blend != blend ||
            (textured && last->texture->get() != q.texture.get()))
            screenBatches.push_back({screenVertices.size() / 4, 0, kind, blend, &q.texture});
        ++screenBatches.back().count;
        const Vec4 shape(q.size, q.cornerRadius, 0);
        const Vec4 fill(static_cast<float>(q.fill), q.fillAmount, static_cast<float>(q.fillOrigin),
                        q.fillClockwise ? 1.0f : 0.0f);
        const Vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        const bool whole = lo == Vec2(0) && hi == q.size;
        const Axes axes = whole ? Axes{} : AxesOf(q);
        const Vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 uv = whole ? uvs[i] : q.uvMin + (q.uvMax - q.uvMin) * (local[i] / q.size);
            screenVertices.push_back(
                {whole ? q.corners[i] : axes(local[i]), uv, local[i], q.color, shape, fill});
        }
    }

    void PushScreenQuad(const ScreenQuad& q) {
        const int kind = KindOf(q);
        const float r = q.cornerRadius;
        const Vec2 s = q.size;
        if (kind == kRounded && q.color.a >= 0.004f &&
            AxesOf(q).area(Vec2(r), s - r) >= kSplitArea) {
            PushScreenQuad(q, kSquare, q.color.a < 1, Vec2(r), s - r);
            PushScreenQuad(q, kRounded, true, {0, 0}, {s.x, r});
            PushScreenQuad(q, kRounded, true, {0, s.y - r}, s);
            PushScreenQuad(q, kRounded, true, {0, r}, {r, s.y - r});
            PushScreenQuad(q, kRounded, true, {s.x - r, r}, {s.x, s.y - r});
            return;
        }
        // An opaque square drawn over is the same blended or not.
        PushScreenQuad(q, kind, kind != kSquare || q.color.a < 1, {0, 0}, s);
    }

    // Whether an opaque plain square covers the whole window.
    bool Covers(const ScreenQuad& q) const {
        if (KindOf(q) != kSquare || q.color.a < 1)
            return false;
        const Vec2 lo =
            glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
        const Vec2 hi =
            glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
        const bool upright = q.corners[0].y == q.corners[1].y && q.corners[0].x == q.corners[3].x;
        return upright && lo.x <= 0 && lo.y <= 0 && hi.x >= static_cast<float>(width) &&
               hi.y >= static_cast<float>(height);
    }

    // Whether the interface hides the whole 3D view (a fade at its darkest).
    bool ViewHidden(const std::vector<const ScreenDrawList*>& lists) const {
        for (const ScreenDrawList* list : lists)
            for (const ScreenQuad& q : list->quads())
                if (Covers(q))
                    return true;
        return false;
    }

    void DrawScreens(const std::vector<const ScreenDrawList*>& lists) {
        screenVertices.clear();
        screenBatches.clear();
        for (const ScreenDrawList* list : lists)
            for (const ScreenQuad& q : list->quads())
                PushScreenQuad(q);
        screenDraws = 0;
        const std::size_t quadCount = screenVertices.size() / 4;
        if (quadCount == 0)
            return;

        EnsureQuadIndices(quadCount);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        bool blending = true;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(screenVao);
        glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(screenVertices.size() * sizeof(ScreenVertex)),
                     screenVertices.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        std::array<bool, kScreenKinds> begun{};
        int bound = -1;
        for (const ScreenBatch& b : screenBatches) {
            if (b.kind != bound) {
                screenPrograms[b.kind].Use();
                bound = b.kind;
                if (!begun[b.kind]) {
                    begun[b.kind] = true;
                    glUniform2f(screenSizes[b.kind], static_cast<float>(width),
                                static_cast<float>(height));
                    glUniform1i(screenTextures[b.kind], 0);
                }
            }
            if (b.blend != blending) {
                blending = b.blend;
                if (blending)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            if (b.kind != kSquare && b.kind != kRounded)
                glBindTexture(GL_TEXTURE_2D, *b.texture ? TextureOf(*b.texture) : TextureOf(white));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(b.first * 6 * sizeof(std::uint32_t)));
        }
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        screenDraws = static_cast<int>(screenBatches.size());
    }
    int screenDraws = 0;

    // Where the warm-up for a scene read ahead has got to (see the header).
    struct WarmUpState {
        enum Stage {
            kTargets,
            kOpaque,
            kBlended,
            kSprites,
            kParticles,
            kShadow,
            kPictures,
            kResolve,
            kPresent,
            kDone
        };
        int stage = kTargets;
        std::size_t next = 0;
        // Program variants already drawn with each texture: each new pair is a new shader for
        // software GL, one a frame.
        std::set<std::pair<int, const void*>> drawn;
    } warm;

    // Everything a warm-up draws is clipped to one pixel of its target, which the frame clears
    // and draws over: the draw costs its state's compile and its uploads, next to nothing else.
    static void ClipToOnePixel() {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }

    // Draws the next meshes of `draws` as the frame would, until one more would need a new
    // program and texture pair after this frame had one; true when all are drawn.
    bool WarmMeshes(const RenderList& ahead, const std::vector<const MeshDraw*>& draws,
                    bool blended) {
        const GLuint target = SceneTarget(ahead.view.renderScale);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, sceneWidth, sceneHeight);
        ClipToOnePixel();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        if (blended) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        BeginFrameMeshes();
        bool spent = false;
        for (; warm.next < draws.size(); ++warm.next) {
            const MeshDraw& d = *draws[warm.next];
            // A picture still being decoded ahead is waited for, a frame at a time, rather than
            // decoded here.
            if (const Texture* picture = d.material->texture.Get();
                picture && !picture->isDecoded()) {
                picture->DecodeSoon();
                break;
            }
            const int variant = blended ? kBlended : OpaqueVariant(ahead, d);
            const auto key = std::make_pair(variant, d.material->texture.data.get());
            const bool fresh = !warm.drawn.contains(key);
            if (fresh && spent)
                break;
            spent = spent || fresh;
            // A new picture is sent, with its levels, in a frame of its own; the draw that
            // builds its shader comes in the next.
            if (const auto& picture = d.material->texture.data; picture && !Uploaded(picture)) {
                TextureOf(picture);
                break;
            }
            UseVariant(ahead, variant);
            DrawMesh(ahead, d);
            warm.drawn.insert(key);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return warm.next == draws.size();
    }

    // One sprite-like quad, alpha-blended or additive, as DrawBlended draws them.
    void WarmQuad(const RenderList& ahead, bool additive) {
        const GLuint target = SceneTarget(ahead.view.renderScale);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, sceneWidth, sceneHeight);
        ClipToOnePixel();
        const QuadVertex corners[4] = {{Vec3(-1, -1, 0), Vec2(0, 0), Color::White()},
                                       {Vec3(1, -1, 0), Vec2(1, 0), Color::White()},
                                       {Vec3(1, 1, 0), Vec2(1, 1), Color::White()},
                                       {Vec3(-1, 1, 0), Vec2(0, 1), Color::White()}};
        EnsureQuadIndices(1);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        if (additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        UseQuadProgram();
        const Mat4 identity(1);
        glUniformMatrix4fv(quadViewProjection, 1, GL_FALSE, glm::value_ptr(identity));
        glUniform1i(quadTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureOf(additive ? circle : white));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        activeVariant = -1;
    }

    // One caster into the shadow map; the map is drawn whole again before it is read. A map of
    // another size is made in a frame of its own first; true once the caster is drawn.
    bool WarmShadow(const RenderList& ahead) {
        shadowValid = false;
        if (ahead.light.shadowMapSize != shadowSize) {
            glBindTexture(GL_TEXTURE_2D, shadowDepth);
            SizeShadowMap(ahead.light.shadowMapSize);
            return false;
        }
        if (ahead.shadowCasters.empty())
            return true;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        ClipToOnePixel();
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        UseDepthProgram();
        const MeshDraw& d = ahead.shadowCasters.front();
        const MeshGpu& m = MeshOf(d);
        const Mat4 identity(1);
        glUniformMatrix4fv(depthModelLight, 1, GL_FALSE, glm::value_ptr(identity));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
        activeVariant = -1;
        return true;
    }

    // One interface picture drawn as an image: its upload with its levels, and its sampling.
    void WarmPicture(const std::shared_ptr<Texture>& picture) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        ClipToOnePixel();
        ScreenDrawList list;
        ScreenRect rect;
        rect.size = {1, 1};
        rect.texture = picture;
        list.AddRect(rect);
        DrawScreens({&list});
    }

    // The next step of the warm-up; true when it is complete.
    bool WarmStep(const RenderList& ahead) {
        using S = WarmUpState;
        switch (warm.stage) {
            case S::kTargets: {
                // The frame targets at their size: a multisampled frame is a large allocation.
                const GLuint target = SceneTarget(ahead.view.renderScale);
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                glViewport(0, 0, sceneWidth, sceneHeight);
                glDepthMask(GL_TRUE);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                warm.stage = S::kOpaque;
                return false;
            }
            case S::kOpaque:
            case S::kBlended: {
                const bool blended = warm.stage == S::kBlended;
                std::vector<const MeshDraw*> draws;
                if (blended) {
                    for (const BlendedDraw& b : ahead.blended)
                        if (b.kind == BlendedDraw::Kind::Mesh)
                            draws.push_back(&b.mesh);
                } else {
                    for (const MeshDraw& d : ahead.opaque)
                        draws.push_back(&d);
                }
                if (WarmMeshes(ahead, draws, blended)) {
                    warm.stage = blended ? S::kSprites : S::kBlended;
                    warm.next = 0;
                }
                return false;
            }
            case S::kSprites:
            case S::kParticles:
                WarmQuad(ahead, warm.stage == S::kParticles);
                ++warm.stage;
                return false;
            case S::kShadow:
                if (!ahead.light.shadows || WarmShadow(ahead))
                    warm.stage = S::kPictures;
                return false;
            case S::kResolve: {
                // The resolve of the multisampled frame alone, then the whole way into the window.
                const GLuint target = SceneTarget(ahead.view.renderScale);
                if (target == msaa.fbo) {
                    ClipToOnePixel();
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa.fbo);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, viewCopied ? scaled.fbo : 0);
                    glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight,
                                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
                warm.stage = S::kPresent;
                return false;
            }
            case S::kPresent: {
                const GLuint target = SceneTarget(ahead.view.renderScale);
                ClipToOnePixel();
                shownParts.clear();
                viewHole = {};
                PresentScene(target);
                warm.stage = S::kDone;
                return true;
            }
            default:
                return true;
        }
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

namespace {

// Times the passes of a frame when asked to, waiting for each to finish.
class PassClock {
public:
    explicit PassClock(bool on) : on_(on) {
        if (on_)
            last_ = Now();
    }
    void Mark(double& into) {
        if (!on_)
            return;
        glFinish();
        const auto now = Now();
        into = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

void GlesRenderer::Draw(Engine& engine, const RenderList& list) {
    Impl& gl = *impl_;
    gl.Sweep();
    gl.width = engine.screen().width;
    gl.height = engine.screen().height;
    RenderPassTimes& times = passTimes();
    times = {};
    PassClock clock(passTiming());

    if (list.hasCamera && list.light.shadows && gl.shadowReuse)
        gl.TrackCasters(list);
    if (list.hasCamera && list.light.shadows && (!gl.shadowReuse || gl.ShadowsChanged(list)))
        gl.ShadowPass(list);
    clock.Mark(times.shadow);

    // A view with nothing in it (a boot screen), or hidden whole by the interface, is its
    // background: the window is cleared to it without the multisampled frame, its resolve and
    // its stretch.
    const bool scene = list.hasCamera && (!list.opaque.empty() || !list.blended.empty()) &&
                       !gl.ViewHidden(list.screens);
    const GLuint target = scene ? gl.SceneTarget(list.view.renderScale) : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, scene ? gl.sceneWidth : gl.width, scene ? gl.sceneHeight : gl.height);
    const Color bg = list.hasCamera ? list.view.background : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clock.Mark(times.clear);
    if (scene) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The view's z mirror turns outward-facing triangles clockwise on screen.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        gl.BeginFrameMeshes();
        gl.FindShownParts(list.screens);
        const bool parts = gl.shownParts.size() > 1;
        if (parts)
            glEnable(GL_SCISSOR_TEST);
        for (const Impl::ViewRect& r : gl.shownParts) {
            if (parts)
                glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            for (const MeshDraw& d : list.opaque) {
                gl.UseVariant(list, Impl::OpaqueVariant(list, d));
                gl.DrawMesh(list, d);
            }
        }
        clock.Mark(times.opaque);
        for (const Impl::ViewRect& r : gl.shownParts) {
            if (parts)
                glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            gl.DrawBlended(list);
        }
        if (parts)
            glDisable(GL_SCISSOR_TEST);
        clock.Mark(times.blended);
        gl.PresentScene(target);
        clock.Mark(times.resolve);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, gl.width, gl.height);
    gl.DrawScreens(list.screens);
    glBindVertexArray(0);
    clock.Mark(times.interface);
}

bool GlesRenderer::WarmUp(Engine& engine, const RenderList& ahead, int frame) {
    Impl& gl = *impl_;
    if (frame == 0)
        gl.warm = {};
    if (!ahead.hasCamera || engine.screen().width <= 0 || engine.screen().height <= 0)
        return true;
    gl.width = engine.screen().width;
    gl.height = engine.screen().height;
    using S = Impl::WarmUpState;
    if (gl.warm.stage == S::kPictures) {
        // A picture a frame: it may be decoded here, at its first use.
        if (gl.warm.next < ahead.pictures.size()) {
            const std::shared_ptr<Texture> picture =
                TextureAt(engine, ahead.pictures[gl.warm.next]);
            if (picture && !picture->isDecoded()) {
                // Waited for while the decoding threads take it, first.
                picture->DecodeSoon();
            } else if (picture && !gl.Uploaded(picture)) {
                // Sent in a frame of its own, drawn in the next.
                gl.TextureOf(picture);
            } else {
                if (picture)
                    gl.WarmPicture(picture);
                ++gl.warm.next;
            }
        } else {
            gl.warm.stage = S::kResolve;
            gl.warm.next = 0;
        }
    }
    const bool done = gl.warm.stage == S::kPictures ? false : gl.WarmStep(ahead);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glViewport(0, 0, gl.width, gl.height);
    return done;
}

void GlesRenderer::DrawEmptyFrame(int width, int height, float renderScale) {
    Impl& gl = *impl_;
    gl.width = width;
    gl.height = height;
    const GLuint target = gl.SceneTarget(std::clamp(renderScale, 0.25f, 1.0f));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, gl.sceneWidth, gl.sceneHeight);
    glClearColor(0.75f, 0.89f, 0.95f, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.shownParts.clear();
    gl.viewHole = {};
    gl.PresentScene(target);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlesRenderer::SetShadowReuse(bool reuse) {
    impl_->shadowReuse = reuse;
    impl_->shadowValid = false;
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
