/*
 * Feeds SDL events to Dear ImGui and turns the draw lists it returns into OpenGL ES 3 calls. The
 * constructor makes the ImGui context first, then the program, vertex layout and font texture that
 * later frames reuse. A frame is BeginFrame, the caller's widget calls, then EndFrameAndDraw,
 * which uploads each list into one shared pair of buffers and draws its commands. A SavedState on
 * the stack brackets the GL work and puts back what it holds when the scope ends. The constructor,
 * EndFrameAndDraw and the destructor call GL, so the context must be current for them.
 */
#include "platform/inspect/ImGuiLayer.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/GlShader.h"

namespace teller {

namespace {

// The text starts right after the opening parenthesis because GLSL ES accepts the version
// directive only on the first line.
const char* const kVertexShader = R"(#version 300 es
uniform mat4 projection;
in vec2 position;
in vec2 uv;
in vec4 color;
out vec2 fragmentUv;
out vec4 fragmentColor;
void main() {
    fragmentUv = uv;
    fragmentColor = color;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// Glyphs are white with varying alpha in the atlas, and solid shapes sample a white texel, so one
// multiplication tints both.
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 fragmentUv;
in vec4 fragmentColor;
out vec4 outColor;
void main() {
    outColor = fragmentColor * texture(atlas, fragmentUv);
}
)";

// The state the game's renderer may rely on, put back after the overlay.
struct SavedState {
    // glGetIntegerv writes signed integers, so object names are kept as GLint and cast back on
    // restore.
    GLint program, arrayBuffer, elementBuffer, vertexArray, texture, activeTexture;
    GLint viewport[4], scissorBox[4];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean blend, cull, depth, scissor, depthMask;

    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // A texture binding belongs to the active unit. Unit 0 is the one the overlay uses, so its
        // binding is the one saved, after the caller's active unit has been noted.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glUseProgram(static_cast<GLuint>(program));
        // The element buffer binding is part of the vertex array, so the array must come back
        // first; the other way round, the index buffer would be attached to the overlay's array.
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
        // Unit 0 must still be active here, as the overlay code leaves it; only then is the
        // caller's unit selected again.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glBlendEquationSeparate(static_cast<GLenum>(blendEqRgb), static_cast<GLenum>(blendEqAlpha));
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        glDepthMask(depthMask);
        auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        set(GL_BLEND, blend);
        set(GL_CULL_FACE, cull);
        set(GL_DEPTH_TEST, depth);
        set(GL_SCISSOR_TEST, scissor);
    }
};

}  // namespace

struct ImGuiLayer::Gl {
    SDL_Window* window = nullptr;
    GLuint program = 0;
    GLint projection = -1;
    GLint atlas = -1;
    GLuint vertexArray = 0, vertices = 0, indices = 0, fontTexture = 0;
};

ImGuiLayer::ImGuiLayer(SDL_Window* window, void* glContext, float fontPixels)
    : gl_(std::make_unique<Gl>()) {
    gl_->window = window;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // a developer tool leaves no files behind
    ImGui::StyleColorsDark();
    // Scales paddings and spacings with the text, relative to 13 pixels: fontPixels of 26 doubles
    // them. The call multiplies the current style, so it belongs here, once per new context.
    ImGui::GetStyle().ScaleAllSizes(fontPixels / 13.0f);
    try {
        io.Fonts->AddFontFromFileTTF(FindFontFile("DejaVuSans.ttf").c_str(), fontPixels);
    } catch (const std::exception&) {
        io.Fonts->AddFontDefault();  // the built-in face still reads, only smaller
    }
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    io.BackendRendererName = "teller-gles3";

    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, "inspector");
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, "inspector");
    gl_->program = glCreateProgram();
    glAttachShader(gl_->program, vs);
    glAttachShader(gl_->program, fs);
    // Locations take effect at link time, so they are bound before glLinkProgram. They must match
    // the indices 0, 1 and 2 given to glVertexAttribPointer below.
    glBindAttribLocation(gl_->program, 0, "position");
    glBindAttribLocation(gl_->program, 1, "uv");
    glBindAttribLocation(gl_->program, 2, "color");
    glLinkProgram(gl_->program);
    // A shader attached to a program is only marked for deletion and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    gl_->projection = glGetUniformLocation(gl_->program, "projection");
    gl_->atlas = glGetUniformLocation(gl_->program, "atlas");

    // The layer may be made in the middle of the game's rendering, so the bindings changed from
    // here on are restored when the constructor returns.
    const SavedState saved;
    glGenVertexArrays(1, &gl_->vertexArray);
    glGenBuffers(1, &gl_->vertices);
    glGenBuffers(1, &gl_->indices);
    glBindVertexArray(gl_->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->indices);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer has to be bound already. Stride and offsets come from ImDrawVert and follow its
    // layout.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // The colour is four bytes, normalised so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Builds the atlas from the fonts added above, so fonts must be added before this. The pixels
    // stay owned by ImGui.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &gl_->fontTexture);
    glBindTexture(GL_TEXTURE_2D, gl_->fontTexture);
    // Only mip level 0 is uploaded. The default minifying filter expects mipmaps and would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The GL name travels through ImGui as an opaque id; EndFrameAndDraw casts it back before
    // binding.
    io.Fonts->SetTexID(
        reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gl_->fontTexture)));
}

ImGuiLayer::~ImGuiLayer() {
    glDeleteTextures(1, &gl_->fontTexture);
    glDeleteBuffers(1, &gl_->vertices);
    glDeleteBuffers(1, &gl_->indices);
    glDeleteVertexArrays(1, &gl_->vertexArray);
    glDeleteProgram(gl_->program);
    // The SDL backend keeps its data in the ImGui context, so it shuts down before the context is
    // destroyed.
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// ImGui is given every event, whoever ends up using it. The capture flags are those ImGui worked
// out for its latest frame; event types not listed return false and so go on to the game as well.
bool ImGuiLayer::HandleEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard || io.WantTextInput;
        default:
            return false;
    }
}

void ImGuiLayer::BeginFrame() {
    // The backend supplies display size, elapsed time and mouse state, which ImGui::NewFrame
    // reads, so it runs first.
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImGuiLayer::EndFrameAndDraw() {
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    const float fbWidth = data->DisplaySize.x * data->FramebufferScale.x;
    const float fbHeight = data->DisplaySize.y * data->FramebufferScale.y;
    // A minimised window can have no area. Render has already closed the ImGui frame, so returning
    // is fine for the next BeginFrame, and the projection below never divides by zero.
    if (fbWidth <= 0 || fbHeight <= 0)
        return;
    const SavedState saved;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that an opaque target stays opaque: source 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(fbWidth), static_cast<GLsizei>(fbHeight));
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major matrix from ImGui's top-left origin to clip space. For a 1920 by 1080 display
    // at 0,0, x 0 and 1920 become -1 and 1, while y 0 and 1080 become 1 and -1.
    const float projection[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                  0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                  0,           1};
    glUseProgram(gl_->program);
    glUniformMatrix4fv(gl_->projection, 1, GL_FALSE, projection);
    // A sampler uniform holds a unit number, not a texture name; 0 matches GL_TEXTURE0 below.
    glUniform1i(gl_->atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(gl_->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->indices);
    const ImVec2 clipOffset = data->DisplayPos, clipScale = data->FramebufferScale;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Replaces the whole buffer for each list, since indices count from the start of their own
        // list. GL keeps the old storage alive for draws still using it.
        glBufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, list->IdxBuffer.Size * sizeof(ImDrawIdx),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback)
                continue;
            // ClipRect holds left, top, right and bottom in display coordinates; this shifts them
            // to the display's origin and scales them to framebuffer pixels.
            const float x0 = (cmd.ClipRect.x - clipOffset.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOffset.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOffset.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOffset.y) * clipScale.y;
            // Besides saving a draw, this keeps negative sizes from glScissor, which would reject
            // them and leave the previous box in force.
            if (x1 <= x0 || y1 <= y0)
                continue;
            // GL counts scissor rows from the bottom: in a framebuffer 1080 high, a clip from y
            // 100 to 300 starts at 780 with height 200.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbHeight - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // GLES 3.0 has no base vertex; without the backend flag ImGui keeps it 0.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
}

}  // namespace teller
