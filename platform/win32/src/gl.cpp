// Device contexts, pixel formats, GL contexts and buffer swaps. A context of a
// virtual-display window draws into an offscreen framebuffer of the mode's
// size; SwapBuffers scales it onto the real window with its aspect kept.
#include "layer.h"

#include "headless/run.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win32layer {

namespace {

// Framebuffer-object entry points, fetched at run time through SDL_GL_GetProcAddress. Complete is
// true only when all ten are non-null.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool Complete() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
               checkFramebufferStatus && blitFramebuffer;
    }
};

// Shared by every context. LoadFramebufferApi fills it again on each CreateOffscreen.
FramebufferApi g_fb;

template <typename T>
void Load(T& pointer, const char* name)
{
    pointer = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Needs a current context: GL 3.0 or ARB_framebuffer_object.
bool LoadFramebufferApi()
{
    // atoi reads only the leading major number: "4.6.0 ..." gives 4, and "2.1 Mesa" gives 2, which
    // falls back to the extension check. A null string, meaning no current context, counts as
    // below 3.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    bool core30 = version && std::atoi(version) >= 3;
    if (!core30 && !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
        return false;
    Load(g_fb.genFramebuffers, "glGenFramebuffers");
    Load(g_fb.deleteFramebuffers, "glDeleteFramebuffers");
    Load(g_fb.bindFramebuffer, "glBindFramebuffer");
    Load(g_fb.genRenderbuffers, "glGenRenderbuffers");
    Load(g_fb.deleteRenderbuffers, "glDeleteRenderbuffers");
    Load(g_fb.bindRenderbuffer, "glBindRenderbuffer");
    Load(g_fb.renderbufferStorage, "glRenderbufferStorage");
    Load(g_fb.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    Load(g_fb.checkFramebufferStatus, "glCheckFramebufferStatus");
    Load(g_fb.blitFramebuffer, "glBlitFramebuffer");
    return g_fb.Complete();
}

// A framebuffer id of 0 means there is nothing offscreen. All three ids are zeroed afterwards, so
// a second call does nothing.
void DeleteOffscreen(Context& context)
{
    if (context.framebuffer == 0)
        return;
    g_fb.deleteFramebuffers(1, &context.framebuffer);
    g_fb.deleteRenderbuffers(1, &context.colorBuffer);
    g_fb.deleteRenderbuffers(1, &context.depthBuffer);
    context.framebuffer = context.colorBuffer = context.depthBuffer = 0;
}

// Needs the context current. Leaves the framebuffer bound and cleared.
bool CreateOffscreen(Context& context, int width, int height)
{
    // Builds RGBA8 colour and 24-bit depth renderbuffers of the mode's size, attaches them, then
    // checks completeness. On failure the framebuffer is unbound and deleted, leaving its id 0, so
    // the context falls back to drawing at the window's size.
    if (!LoadFramebufferApi())
        return false;
    g_fb.genFramebuffers(1, &context.framebuffer);
    g_fb.genRenderbuffers(1, &context.colorBuffer);
    g_fb.genRenderbuffers(1, &context.depthBuffer);
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, context.colorBuffer);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, context.depthBuffer);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, 0);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
    g_fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context.colorBuffer);
    g_fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, context.depthBuffer);
    if (g_fb.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteOffscreen(context);
        return false;
    }
    // The size is recorded only on success; Present scales from it.
    context.width = width;
    context.height = height;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// The offscreen frame onto the window: black bars, aspect kept, linear
// filtering. Every GL state touched is put back.
void Present(Window& window, Context& context)
{
    // The draw and read bindings, scissor test, clear colour and colour mask are saved first,
    // because the blit and the black clear below change them.
    State& s = S();
    GLint drawBinding = 0;
    GLint readBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);

    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window.sdl, &width, &height);
    // The whole default framebuffer is cleared to opaque black; what the blit leaves uncovered
    // becomes the bars.
    g_fb.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (width > 0 && height > 0) {
        // The smaller ratio keeps the aspect. For a 1920x1080 drawable and a 640x480 mode, scale
        // is min(3, 2.25) = 2.25, giving 1440x1080 at left 240, bottom 0.
        double scale = std::min(static_cast<double>(width) / context.width,
                                static_cast<double>(height) / context.height);
        // At least one pixel is kept in each direction, even for a tiny drawable.
        int shownWidth = std::max(1, static_cast<int>(context.width * scale + 0.5));
        int shownHeight = std::max(1, static_cast<int>(context.height * scale + 0.5));
        int left = (width - shownWidth) / 2;
        int bottom = (height - shownHeight) / 2;
        g_fb.bindFramebuffer(GL_READ_FRAMEBUFFER, context.framebuffer);
        g_fb.blitFramebuffer(0, 0, context.width, context.height, left, bottom, left + shownWidth,
                             bottom + shownHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // The scaled picture is read back from the default framebuffer with pack alignment 1, so rows
    // are exactly width*4 bytes. The previous alignment is put back afterwards.
    if (s.capturePresentation && width > 0 && height > 0) {
        g_fb.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        GLint packAlignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The size is computed in size_t so that width*height*4 cannot overflow int.
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        size_t row = static_cast<size_t>(width) * 4;
        s.presentation.resize(pixels.size());
        // GL rows start at the bottom, so they are copied in reverse to store the top row first.
        for (int y = 0; y < height; ++y)  // top row first
            std::memcpy(&s.presentation[y * row], &pixels[(height - 1 - y) * row], row);
        s.presentationCaptureWidth = width;
        s.presentationCaptureHeight = height;
    }
    // Clear state is restored before the swap. The framebuffer bindings are restored after it, so
    // the swap presents the default framebuffer.
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(window.sdl);
    g_fb.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    g_fb.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

// SDL is called only once it has started. The recorded current context and DC are cleared either
// way.
void ReleaseCurrent()
{
    State& s = S();
    if (s.sdlStarted)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    s.currentContext = 0;
    s.currentDC = 0;
}

}  // namespace

// Looks a context up by its handle's number. The pointer stays valid until that entry is erased
// from the map.
Context* ContextOf(HGLRC handle)
{
    auto& contexts = S().contexts;
    auto found = contexts.find(FromHandle(handle));
    return found == contexts.end() ? nullptr : &found->second;
}

// Releases the current context only if the current DC maps, through the dcs table, to this window.
void ReleaseCurrentForWindow(uintptr_t window)
{
    State& s = S();
    if (s.currentDC == 0)
        return;
    auto found = s.dcs.find(s.currentDC);
    if (found != s.dcs.end() && found->second == window)
        ReleaseCurrent();
}

// Releases the current context first, then deletes every SDL context and empties the table.
void DestroyAllContexts()
{
    State& s = S();
    ReleaseCurrent();
    for (auto& entry : s.contexts)
        SDL_GL_DeleteContext(entry.second.gl);
    s.contexts.clear();
}

}  // namespace win32layer

using namespace win32layer;

// Each window owns a single DC id, and every call returns that same one.
HDC WINAPI GetDC(HWND handle)
{
    Window* window = WindowOf(handle);
    if (CallFails("GetDC") || !window)
        return nullptr;
    return ToHandle<HDC__>(window->dc);  // one device context per window
}

// Returns 1 only when the DC belongs to the window; nothing is freed.
int WINAPI ReleaseDC(HWND handle, HDC dc)
{
    Window* window = WindowOf(handle);
    if (CallFails("ReleaseDC") || !window || window->dc != FromHandle(dc))
        return 0;
    return 1;
}

// Accepts a descriptor only with the right size, version 1, window and OpenGL support, RGBA type
// and 16, 24 or 32 colour bits. Every accepted descriptor gets format 1.
int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (CallFails("ChoosePixelFormat") || !WindowOfDC(dc) || descriptor == nullptr)
        return 0;
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (descriptor->nSize != sizeof(PIXELFORMATDESCRIPTOR) || descriptor->nVersion != 1 ||
        (descriptor->dwFlags & needed) != needed || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;
    if (descriptor->cColorBits != 16 && descriptor->cColorBits != 24 && descriptor->cColorBits != 32)
        return 0;
    // One format: RGBA8, depth 24, double-buffered.
    return 1;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
{
    (void)descriptor;
    Window* window = WindowOfDC(dc);
    // Only format 1 is taken. A non-zero pixelFormat is what wglCreateContext and wglMakeCurrent
    // require.
    if (CallFails("SetPixelFormat") || !window || format != 1)
        return FALSE;
    window->pixelFormat = format;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc)
{
    State& s = S();
    Window* window = WindowOfDC(dc);
    if (CallFails("SwapBuffers") || !window || !OnMainThread())
        return FALSE;
    // SDL swaps the window of the current context only.
    if (s.currentDC != window->dc)
        return FALSE;
    // The offscreen path is used only when the window has a virtual display and the current
    // context holds a framebuffer.
    Context* context = ContextOf(ToHandle<HGLRC__>(s.currentContext));
    const bool offscreen = window->virtualDisplay && context && context->framebuffer != 0;
    // A headless run reports the frame at the window's client size. An offscreen frame then stops
    // there unpresented, while a plain window is still swapped.
    if (headless::Enabled()) {
        // Nobody sees the window of a headless run: the frame ends here.
        int width = 0;
        int height = 0;
        ClientSize(*window, &width, &height);
        headless::EndFrame(width, height);
        if (offscreen)
            return TRUE;
    }
    if (offscreen)
        Present(*window, *context);
    else
        SDL_GL_SwapWindow(window->sdl);
    return TRUE;
}

// Needs a pixel format set on the window and the main thread. Whatever context was current before
// is current again afterwards, on failure as well.
HGLRC WINAPI wglCreateContext(HDC dc)
{
    State& s = S();
    Window* window = WindowOfDC(dc);
    if (CallFails("wglCreateContext") || !window || window->pixelFormat == 0 || !OnMainThread())
        return nullptr;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SetGlAttributes();
    SDL_GLContext gl = SDL_GL_CreateContext(window->sdl);
    if (!gl) {
        std::fprintf(stderr, "win32: cannot create an OpenGL context: %s\n", SDL_GetError());
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        return nullptr;
    }
    // Swaps wait for the display's vertical sync, as desktop drivers do by
    // default: the show's per-frame effects were made for 60 Hz. The headless
    // run never waits.
    SDL_GL_SetSwapInterval(headless::Enabled() ? 0 : 1);
    Context context;
    // Context ids come from the same nextHandle counter as other handles.
    context.id = s.nextHandle++;
    context.gl = gl;
    // When the framebuffer cannot be made, its id stays 0 and the context draws straight into the
    // window.
    if (window->virtualDisplay && !CreateOffscreen(context, window->virtualWidth, window->virtualHeight))
        std::fprintf(stderr, "win32: no offscreen framebuffer; drawing at the window's size\n");
    // SDL made the new context current; Windows does not.
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    // The context is stored by value under its id, and the handle is that id.
    s.contexts[context.id] = context;
    return ToHandle<HGLRC__>(context.id);
}

// A null handle only releases the current context. Otherwise the pair is made current in SDL
// first, and the recorded ids are updated only if that succeeds.
BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC handle)
{
    State& s = S();
    if (CallFails("wglMakeCurrent"))
        return FALSE;
    if (handle == nullptr) {
        ReleaseCurrent();
        return TRUE;
    }
    Context* context = ContextOf(handle);
    Window* window = WindowOfDC(dc);
    if (!context || !window || window->pixelFormat == 0 || !OnMainThread())
        return FALSE;
    if (SDL_GL_MakeCurrent(window->sdl, context->gl) != 0)
        return FALSE;
    s.currentContext = context->id;
    s.currentDC = window->dc;
    bool offscreen = window->virtualDisplay && context->framebuffer != 0;
    // A context with a framebuffer binds it on a virtual-display window and binds the default
    // framebuffer 0 on any other window.
    if (context->framebuffer != 0)
        g_fb.bindFramebuffer(GL_FRAMEBUFFER, offscreen ? context->framebuffer : 0);
    // The viewport is set only on the first make-current, so later calls keep whatever viewport
    // the program set.
    if (!context->madeCurrent) {
        context->madeCurrent = true;
        // The context starts with a viewport of the virtual display's size.
        if (window->virtualDisplay)
            glViewport(0, 0, window->virtualWidth, window->virtualHeight);
    }
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC handle)
{
    State& s = S();
    Context* context = ContextOf(handle);
    if (CallFails("wglDeleteContext") || !context || !OnMainThread())
        return FALSE;
    // The offscreen objects are deleted by hand only while this context is current.
    if (s.currentContext == context->id) {
        DeleteOffscreen(*context);
        ReleaseCurrent();
    }
    // A context that is not current takes its framebuffer with it.
    SDL_GL_DeleteContext(context->gl);
    s.contexts.erase(context->id);
    return TRUE;
}

PROC WINAPI wglGetProcAddress(LPCSTR name)
{
    // A current context is required. Names starting with "wgl", or not starting with "gl", get
    // null; for example "glBindBuffer" is looked up, but "wglSwapIntervalEXT" is not.
    if (CallFails("wglGetProcAddress") || name == nullptr || S().currentContext == 0)
        return nullptr;
    // No WGL extension is provided; GL entry points come from the driver.
    if (std::strncmp(name, "wgl", 3) == 0 || std::strncmp(name, "gl", 2) != 0)
        return nullptr;
    return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

HGLRC WINAPI wglGetCurrentContext()
{
    Log("wglGetCurrentContext");
    return ToHandle<HGLRC__>(S().currentContext);
}

HDC WINAPI wglGetCurrentDC()
{
    if (CallFails("wglGetCurrentDC"))
        return nullptr;
    // Returns null whenever no context is current, even if a DC id is still recorded.
    return S().currentContext != 0 ? ToHandle<HDC__>(S().currentDC) : nullptr;
}
