// The application window, the Direct3D object and, per adapter, the device
// with its identifier, capabilities, display modes, presentation parameters,
// monitor and render-state manager. Every renderer addresses a device by
// adapter number through this object.
#pragma once

#include "platform/d3d8.h"
#include "platform/win32.h"

#include <memory>
#include <vector>

class RenderStateManager;

class D3DClass {
public:
    // Status codes of CreateDevice.
    enum {
        CREATE_OK = 0,
        CREATE_BAD_ADAPTER = -1,
        CREATE_NO_MODE = -2,
        CREATE_NO_DEPTH_STENCIL_FORMAT = -3,
        CREATE_NO_DEPTH_FORMAT = -4,
        CREATE_DEVICE_FAILED = -5,
    };

    D3DClass(HINSTANCE instance, int showCommand, WNDPROC windowProc, const char* iconName, const char* menuName,
             const char* title, bool maximise, int width, int height);
    D3DClass(HWND window, HINSTANCE instance, int showCommand, const char* menuName, const char* title);
    virtual ~D3DClass();

    D3DClass(const D3DClass&) = delete;
    D3DClass& operator=(const D3DClass&) = delete;

    // 1 on success, 0 when the Direct3D object cannot be made.
    int InitD3D();

    // By mode index into the adapter's mode list: 0, or -1 (adapter out of
    // range), -2 (mode index out of range), -3, -4, -5.
    long CreateDevice(unsigned int adapter, bool windowed, int modeIndex, bool depthBuffer, bool stencil,
                      bool antiAliasing, bool waitForRetrace, bool hardwareVertexProcessing, float scale);
    // By resolution: 0, -1 .. -5.
    long CreateDevice(unsigned int adapter, bool windowed, unsigned int width, unsigned int height,
                      bool deepFormats, bool depthBuffer, bool stencil, bool antiAliasing, bool waitForRetrace,
                      bool hardwareVertexProcessing);

    void ShutD3D();

    // The device's result, or D3DERR_INVALIDCALL without a device for the adapter.
    HRESULT BeginScene(unsigned int adapter);
    HRESULT EndScene(unsigned int adapter);
    HRESULT Present(unsigned int adapter);
    HRESULT Clear(unsigned int adapter, D3DCOLOR colour);
    HRESULT SetViewPort(WORD x, WORD y, WORD width, WORD height, unsigned int adapter);

    IDirect3DDevice8* GetDevice(unsigned int adapter) const;
    RenderStateManager* GetRenderStateManager(unsigned int adapter) const;
    D3DPRESENT_PARAMETERS* GetPresentParameters(unsigned int adapter);

    // Read-only views of the tables, for the screen-mode dialog and start-up.
    unsigned int GetAdapterCount() const { return adapterCount; }
    unsigned int GetModeCount(unsigned int adapter) const;
    // The adapter's modes in enumeration order; empty for an unknown adapter.
    const std::vector<D3DDISPLAYMODE>& GetModes(unsigned int adapter) const;
    HWND GetMainWindow() const { return mainWindow; }
    const D3DVIEWPORT8& GetViewPort() const { return viewport; }
    bool HasDepthBuffer() const { return depthBuffer; }
    bool HasStencilBuffer() const { return stencilBuffer; }
    int GetMonitorCount() const { return monitorCount; }

    struct MonitorRecord {
        HMONITOR monitor;
        RECT workArea;
        HWND deviceWindow;
    };

private:
    static BOOL CALLBACK MonitorCallBack(HMONITOR monitor, HDC dc, RECT* rect, LPARAM data);
    void AddMonitor(HMONITOR monitor);
    static BOOL CALLBACK DDEnumCallbackEx(GUID* guid, LPSTR description, LPSTR driverName, LPVOID context,
                                          HMONITOR monitor);
    bool ModeIndexInRange(unsigned int adapter, int modeIndex) const;
    void PlaceDeviceWindow(unsigned int adapter);
    bool DepthFormatSupported(unsigned int adapter, D3DFORMAT backBufferFormat, D3DFORMAT depthFormat) const;

    HINSTANCE instance = nullptr;
    int showCommand = 0;
    WNDCLASSEX windowClass{};
    HWND mainWindow = nullptr;
    IDirect3D8* d3d = nullptr;
    std::vector<IDirect3DDevice8*> devices;
    D3DVIEWPORT8 viewport{};
    unsigned int adapterCount = 0;
    unsigned int deviceWindowsUsed = 0;
    std::vector<unsigned int> modeCounts;
    std::vector<D3DADAPTER_IDENTIFIER8> identifiers;
    std::vector<std::vector<D3DDISPLAYMODE>> modes;
    D3DDISPLAYMODE desktopMode{};
    bool depthBuffer = false;
    bool stencilBuffer = false;
    int monitorCount = 0;
    std::vector<MonitorRecord> monitors;
    int desktopLeft = 0;
    int desktopTop = 0;
    int desktopRight = 0;
    int desktopBottom = 0;
    std::vector<D3DCAPS8> caps;
    std::vector<D3DPRESENT_PARAMETERS> presentParameters;
    std::vector<std::unique_ptr<RenderStateManager>> renderStateManagers;
};
