// The SDL host's 3D device: a GL 3.3 core context on a hidden window of the
// host's own, so that the visible window's renderer keeps its context.
#include "platform/host/gl_device.h"
#include "platform/host/sdl/sdl_internal.h"

namespace {

struct SdlGL {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
};
SdlGL G;

} // namespace

namespace sdlhost {

u32 DeviceList(Device3D *list, Device3DDesc *software, u32 capacity) {
    return GLDeviceList(list, software, capacity);
}

HostStatus GLMake() {
    if (G.context) return HOST_OK;
    if (!StartVideo(HOST_WINDOW_CLASS)) return HOST_UNAVAILABLE;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    G.window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!G.window) return HOST_UNAVAILABLE;
    G.context = SDL_GL_CreateContext(G.window);
    if (!G.context) {
        SDL_DestroyWindow(G.window);
        G.window = nullptr;
        return HOST_FAILED;
    }
    return HOST_OK;
}

HostStatus GLMakeCurrent() {
    if (!G.context) return HOST_FAILED;
    return SDL_GL_MakeCurrent(G.window, G.context) == 0 ? HOST_OK : HOST_FAILED;
}

void *GLProcAddress(const char *name) {
    return SDL_GL_GetProcAddress(name);
}

void GLRelease() {
    if (G.context) SDL_GL_DeleteContext(G.context);
    if (G.window) SDL_DestroyWindow(G.window);
    G = SdlGL{};
}

u32 DeviceFailures() {
    return 0;
}

} // namespace sdlhost
