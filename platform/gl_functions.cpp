// The GL entry-point table, read through the host's proc-address routine.
#include "platform/gl_functions.h"

GLFunctions gl;

bool LoadGLFunctions(void *(*procAddress)(const char *name)) {
    bool all = true;
#define QEN_GL_LOAD(type, name)                                                                  \
    gl.name = (type)procAddress("gl" #name);                                                     \
    if (!gl.name) all = false;
    QEN_GL_FUNCTIONS(QEN_GL_LOAD)
#undef QEN_GL_LOAD
    return all;
}
