// The headless host's 3D device: Mesa's surfaceless EGL platform gives a GL
// context without any display; tests may list fake devices instead of the GL
// one and inject device failures.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include "platform/host/gl_device.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

struct HeadlessGL {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Nothing else in a headless process makes a context current: once ours
    // is, it stays so, and asking EGL again costs more than the check it guards.
    bool current = false;
    bool fakeList = false;
    std::vector<HeadlessDevice> devices;
    u32 failures = 0;
};
HeadlessGL G;

} // namespace

namespace headless {

// The context outlives every reset: making one costs the process a good part
// of a second, and it holds nothing of a test's.
void ResetDevices() {
    G.fakeList = false;
    G.devices.clear();
    G.failures = 0;
}

u32 DeviceList(Device3D *list, Device3DDesc *software, u32 capacity) {
    if (!G.fakeList) return GLDeviceList(list, software, capacity);
    for (u32 i = 0; i < G.devices.size() && i < capacity; ++i) {
        list[i] = G.devices[i].device;
        software[i] = G.devices[i].software;
    }
    return (u32)G.devices.size();
}

HostStatus GLMake() {
    if (G.failures & DEVICE_FAIL_CONTEXT) return HOST_FAILED;
    if (G.context != EGL_NO_CONTEXT) return HOST_OK;
    auto platformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!platformDisplay) return HOST_UNAVAILABLE;
    G.display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (G.display == EGL_NO_DISPLAY || !eglInitialize(G.display, nullptr, nullptr))
        return HOST_UNAVAILABLE;
    if (!eglBindAPI(EGL_OPENGL_API)) return HOST_UNAVAILABLE;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // Drawing goes to framebuffers of our own: the context needs no config.
    G.context = eglCreateContext(G.display, (EGLConfig)0, EGL_NO_CONTEXT, attributes);
    if (G.context == EGL_NO_CONTEXT) return HOST_FAILED;
    if (!eglMakeCurrent(G.display, EGL_NO_SURFACE, EGL_NO_SURFACE, G.context)) {
        eglDestroyContext(G.display, G.context);
        G.context = EGL_NO_CONTEXT;
        return HOST_FAILED;
    }
    G.current = true;
    return HOST_OK;
}

HostStatus GLMakeCurrent() {
    if (G.context == EGL_NO_CONTEXT) return HOST_FAILED;
    // Asked before every use of the device, down to each textured picture of
    // a frame.
    if (G.current) return HOST_OK;
    G.current = eglMakeCurrent(G.display, EGL_NO_SURFACE, EGL_NO_SURFACE, G.context);
    return G.current ? HOST_OK : HOST_FAILED;
}

void *GLProcAddress(const char *name) {
    return (void *)eglGetProcAddress(name);
}

void GLRelease() {
    if (G.context == EGL_NO_CONTEXT) return;
    eglMakeCurrent(G.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(G.display, G.context);
    eglTerminate(G.display);
    G.context = EGL_NO_CONTEXT;
    G.display = EGL_NO_DISPLAY;
    G.current = false;
}

u32 DeviceFailures() {
    return G.failures;
}

} // namespace headless

void HeadlessSetDevices(const std::vector<HeadlessDevice> &devices) {
    G.fakeList = true;
    G.devices = devices;
}

void HeadlessFailDevice(u32 failures) {
    G.failures = failures;
}
