// The GL entry points the 3D device uses, read once through the host's
// proc-address routine into one table (no loader library).
#pragma once
#include <GL/glcorearb.h>

// Lists each GL entry point once, as a pointer type and a name without its gl prefix, for other
// macros to expand. GLFunctions expands the list into one member per row, and LoadGLFunctions
// expands it again into one lookup per row. The row for Enable thus becomes the member gl.Enable,
// filled from the address of "glEnable". Adding a row is all it takes to declare and load another
// function. Loading has to come before the first call through the table, and its result tells
// whether every pointer was found.
#define QEN_GL_FUNCTIONS(X)                                                                      \
    X(PFNGLGETERRORPROC, GetError)                                                               \
    X(PFNGLGETSTRINGPROC, GetString)                                                             \
    X(PFNGLENABLEPROC, Enable)                                                                   \
    X(PFNGLDISABLEPROC, Disable)                                                                 \
    X(PFNGLVIEWPORTPROC, Viewport)                                                               \
    X(PFNGLSCISSORPROC, Scissor)                                                                 \
    X(PFNGLCLEARPROC, Clear)                                                                     \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                           \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                             \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                             \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                             \
    X(PFNGLFINISHPROC, Finish)                                                                   \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                   \
    X(PFNGLISTEXTUREPROC, IsTexture)                                                             \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                     \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                                         \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                         \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                               \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                         \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                     \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                     \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                             \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                             \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                             \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)

// The table holds nothing but function pointers, one for each row above, so its layout follows the
// list: after a row is added or removed, everything that includes this header must be rebuilt.
// Members are reached by name, so the order of the rows carries no meaning, but a name listed
// twice is a duplicate member and does not compile. Within the list a row may not be followed by a
// line comment, since the backslashes join the rows into one line and the comment would swallow
// the rest.
struct GLFunctions {
// Turns a row into a plain member declaration: X(PFNGLENABLEPROC, Enable) becomes PFNGLENABLEPROC
// Enable. The type must be the one GL's header gives for that very function, because the loader
// casts whatever address it gets to it. A wrong type would still compile there, and then pass
// arguments by the wrong signature or calling convention.
#define QEN_GL_MEMBER(type, name) type name;
    // The list is expanded inside the struct body, so the rows need no separators: each expansion
    // ends in its own semicolon. The helper macro is dropped right after, which keeps its name out
    // of the files that include this one.
    QEN_GL_FUNCTIONS(QEN_GL_MEMBER)
#undef QEN_GL_MEMBER
};
// The one table shared by everything that draws. It has static storage, so every pointer is null
// until LoadGLFunctions has run, and a call made before that goes through a null pointer. A load
// that returns false has still stored the pointers it did find and left the missing ones null.
extern GLFunctions gl;

// Reads every entry point through the host; false when one is missing.
bool LoadGLFunctions(void *(*procAddress)(const char *name));
