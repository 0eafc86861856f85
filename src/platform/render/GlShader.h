#pragma once
// GlShader: compiles one GLES shader stage, for the renderer and for developer overlays that
// draw into the same context.

#include <GLES3/gl3.h>

namespace teller {

// Throws std::runtime_error with the driver's log, naming the shader, when it does not compile.
GLuint CompileShader(GLenum type, const char* source, const char* name);

}  // namespace teller
