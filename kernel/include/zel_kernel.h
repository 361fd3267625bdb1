#pragma once
// The one window, display mode, pixel format, OpenGL context and message pump,
// with the default GL state and the perspective projection.
#include <windows.h>

#include <cstdint>

class zel_cKernel {
public:
    zel_cKernel();
    virtual ~zel_cKernel();

    virtual bool Create(const char* title, uint32_t width, uint32_t height, int32_t x, int32_t y, int32_t bpp);
    virtual void DestroyDisplayWindow();
    virtual bool SetTitle(const char* text);
    virtual int32_t GetX();
    virtual int32_t GetY();
    virtual uint32_t GetWidth();
    virtual uint32_t GetHeight();
    virtual bool Update();
    virtual bool OnClose();
    virtual bool OnResize(int32_t width, int32_t height);
    virtual void Render();

    static zel_cKernel* GetKernel();
    void SetPerspective();
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool Created;
    bool Fullscreen;
    HWND Window;
    HDC DeviceContext;
    HGLRC RenderContext;
    bool Active;

    zel_cKernel(const zel_cKernel&) = delete;
    zel_cKernel& operator=(const zel_cKernel&) = delete;
};

extern zel_cKernel* g_pKernel;
