/*
 * Compiles one shader stage and hands the new object to the caller, who must delete it; a failed
 * compile leaves none behind.
 */
#include "platform/render/GlShader.h"

#include <stdexcept>
#include <string>

namespace teller {

GLuint CompileShader(GLenum type, const char* source, const char* name) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        // Deleted only after the log is copied out, since the log goes with the shader.
        glDeleteShader(shader);
        throw std::runtime_error(std::string("GLES shader ") + name + ": " + log);
    }
    return shader;
}

}  // namespace teller
