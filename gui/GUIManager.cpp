// Registration, drawing and mouse routing of the GUI's top-level windows.
#include "gui/GUIManager.h"

#include "engine/D3DClass.h"
#include "engine/GameFont.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIVertex.h"
#include "gui/GUIWindow.h"
#include "platform/win32.h"

#include <algorithm>

// Keeps an ordered list of top-level windows and runs registration, drawing and mouse routing over
// it. Initialise supplies the device source, and OnLostDevice then builds the buffers, viewport
// and transforms; until both have run, windows have no buffers to draw into and cursor positions
// cannot be converted. A press is offered down the list and may leave a capture window behind,
// which then receives moves and releases wherever the cursor is. Handlers may delete windows, so
// the routing code does not touch a window after its handler returns.
GUIManager::GUIManager(const char* fontFace, unsigned long fontHeight, unsigned long fontFlags)
    : font(new GameFont(fontFace, static_cast<DWORD>(fontHeight), static_cast<DWORD>(fontFlags))) {
    // D3DXMATRIX does not clear itself, so these hold defined values until OnLostDevice builds the
    // real ones.
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    // With depth testing off, list order alone decides what covers what. Flat shading is needed by
    // the borders in GUIWindow::Render, whose bands take the colour of one vertex.
    renderStates = {{D3DRS_SHADEMODE, D3DSHADE_FLAT},       {D3DRS_LIGHTING, FALSE},
                    {D3DRS_ZENABLE, FALSE},                 {D3DRS_ALPHABLENDENABLE, TRUE},
                    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    textureStageStates = {{0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},  {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
                          {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},  {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                          {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},   {0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
                          {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
                          {0, D3DTSS_COLORARG2, D3DTA_TEXTURE}};
}

GUIManager::~GUIManager() {
    Logger::OutputLineF("GUIManager::~GUIManager :  %d items registered", static_cast<int>(windows.size()));
    // Nothing the windows' destructors do may point at a deleted window.
    captureWindow = nullptr;
    modal = false;
    // Taken off the list one at a time: a window's destructor may delete
    // another registered window, which then leaves the list itself.
    while (!windows.empty()) {
        GUIWindow* window = windows.front();
        windows.pop_front();
        // The window is already off the list; a null manager keeps its destructor from calling
        // UnRegister.
        window->manager = nullptr;
        delete window;
    }
    ReleaseBuffers();
    delete font;
}

// Must come before OnLostDevice, which returns early while GetDevice has nothing to give.
void GUIManager::Initialise(D3DClass* d3dClass, unsigned int adapterNumber) {
    d3d = d3dClass;
    adapter = adapterNumber;
    font->Initialise(d3d, adapter);
}

IDirect3DDevice8* GUIManager::GetDevice() const { return d3d ? d3d->GetDevice(adapter) : nullptr; }

void GUIManager::ReleaseBuffers() {
    if (vertexBuffer) vertexBuffer->Release();
    if (indexBuffer) indexBuffer->Release();
    // Nulled so that a second release does nothing and BeginDraw can tell that there are no
    // buffers.
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
}

void GUIManager::OnLostDevice() {
    font->OnLostDevice();
    IDirect3DDevice8* device = GetDevice();
    if (!device) return;
    // GUIWindow::DrawIndexed locks with D3DLOCK_DISCARD, which Direct3D allows only on dynamic
    // buffers.
    DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    DWORD software = 0;
    if (SUCCEEDED(device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software)) && software == 1)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    // The old pair goes only once a device is known to exist; without one the method has already
    // returned and kept them.
    ReleaseBuffers();
    if (FAILED(device->CreateVertexBuffer(m_VBSize * sizeof(GUI_VERTEX), usage, GUI_VERTEX::FVF, D3DPOOL_DEFAULT,
                                          &vertexBuffer))) {
        // A failed buffer stays null and the method carries on, so the viewport and transforms are
        // still set and windows skip drawing.
        vertexBuffer = nullptr;
        Logger::OutputLine("GUIManager::OnLostDevice : CreateVertexBuffer FAILED");
    }
    if (FAILED(device->CreateIndexBuffer(m_IBSize * sizeof(WORD), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         &indexBuffer))) {
        indexBuffer = nullptr;
        Logger::OutputLine("GUIManager::OnLostDevice : CreateIndexBuffer FAILED");
    }
    device->GetViewport(&viewport);
    const float w = static_cast<float>(viewport.Width);
    const float h = static_cast<float>(viewport.Height);
    // Windows give positions as fractions from 0 to 1. On an 800 by 600 viewport, x 0.5 becomes
    // 400 and y 0.25 becomes 150, measured from the bottom.
    D3DXMatrixScaling(&world, w, h, 0.0f);
    // Whole-pixel halves: an odd size drops the remainder.
    const D3DXVECTOR3 eye(static_cast<float>(viewport.Width / 2), static_cast<float>(viewport.Height / 2), -50.0f);
    // The eye looks straight at the middle of the scaled area, so fractions 0 and 1 fall on the
    // viewport's edges. The windows' plane, z 0, lies 50 in front of the eye, inside the 0 to 150
    // depth range.
    const D3DXVECTOR3 at(eye.x, eye.y, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, w, h, 0.0f, 150.0f);
    // The font measures and draws in the same units as the windows.
    font->SetViewPort(viewport);
}

void GUIManager::Register(GUIWindow* window) {
    // A window listed twice would be deleted twice by the destructor.
    if (std::find(windows.begin(), windows.end(), window) != windows.end()) {
        Logger::OutputLine("GUIManager::Register : item already exists");
        return;
    }
    Logger::OutputLine("GUIManager::Register : item registered");
    windows.push_back(window);
}

void GUIManager::UnRegister(GUIWindow* window) {
    // Done before the list lookup because the capture window is often a child, such as a button,
    // which is not in the list.
    if (window && window == captureWindow) {
        captureWindow = nullptr;
        modal = false;
    }
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end()) return;
    windows.erase(it);
    // From here the window cannot draw, and its destructor will not call back.
    window->manager = nullptr;
    Logger::OutputLine("GUIManager::UnRegister : item unregistered");
}

// The end of the list is drawn last, over the others, and is also offered presses last.
void GUIManager::BringToTop(GUIWindow* window) { MoveInList(window, windows.end(), "GUIManager::BringToTop"); }

void GUIManager::DropToBottom(GUIWindow* window) { MoveInList(window, windows.begin(), "GUIManager::DropToBottom"); }

void GUIManager::MoveInList(GUIWindow* window, std::list<GUIWindow*>::iterator place, const char* caller) {
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end()) {
        Logger::OutputLineF("%s : item does not exist", caller);
        return;
    }
    // Splicing relinks the node without copying it, and does nothing when the window is already in
    // that place.
    windows.splice(place, windows, it);
}

bool GUIManager::Render() {
    IDirect3DDevice8* device = GetDevice();
    // Having no device counts as success; past this line d3d is known to be set.
    if (!device) return true;
    D3DXMATRIX savedWorld, savedView, savedProjection;
    device->GetTransform(D3DTS_WORLD, &savedWorld);
    device->GetTransform(D3DTS_VIEW, &savedView);
    device->GetTransform(D3DTS_PROJECTION, &savedProjection);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    {
        // The inner scope ends the block's life before the method returns, with the transforms
        // already restored.
        RenderStateBlock block(d3d->GetRenderStateManager(adapter), renderStates, textureStageStates);
        for (GUIWindow* window : windows) window->Render();
        // The scene's transforms go back before its states do.
        device->SetTransform(D3DTS_WORLD, &savedWorld);
        device->SetTransform(D3DTS_VIEW, &savedView);
        device->SetTransform(D3DTS_PROJECTION, &savedProjection);
    }
    return true;
}

// Handles ten mouse messages and returns false for others. The wParam is ignored.
bool GUIManager::ProcessWindowsMouseMessage(unsigned int message, unsigned short, unsigned long lParam) {
    GUIEvent::EVENT code;
    switch (message) {
        case WM_LBUTTONDOWN: code = GUIEvent::LBUTTONDOWN; break;
        case WM_LBUTTONUP: code = GUIEvent::LBUTTONUP; break;
        case WM_LBUTTONDBLCLK: code = GUIEvent::LBUTTONDBLCLK; break;
        case WM_RBUTTONDOWN: code = GUIEvent::RBUTTONDOWN; break;
        case WM_RBUTTONUP: code = GUIEvent::RBUTTONUP; break;
        case WM_RBUTTONDBLCLK: code = GUIEvent::RBUTTONDBLCLK; break;
        case WM_MBUTTONDOWN: code = GUIEvent::MBUTTONDOWN; break;
        case WM_MBUTTONUP: code = GUIEvent::MBUTTONUP; break;
        case WM_MBUTTONDBLCLK: code = GUIEvent::MBUTTONDBLCLK; break;
        case WM_MOUSEMOVE: code = GUIEvent::MOUSEMOVE; break;
        default: return false;
    }
    // The position is packed with x in the low word and y in the high: 0x00960190 is x 400, y 150.
    return OnMouseEvent(code, LOWORD(lParam), HIWORD(lParam), 0);
}

// Scales the client position to back buffer pixels, subtracts the viewport's origin, divides by
// its size and flips y. With an 800 by 600 client area and a 1024 by 768 back buffer filled by the
// viewport, cursor (400, 150) becomes (512, 192), then (0.5, 0.75). On failure x and y are left
// unwritten.
bool GUIManager::ToGUICoordinates(unsigned short cursorX, unsigned short cursorY, float* x, float* y) const {
    RECT client{};
    if (!d3d || !GetClientRect(d3d->GetMainWindow(), &client)) return false;
    const float cw = static_cast<float>(client.right - client.left);
    const float ch = static_cast<float>(client.bottom - client.top);
    float bw = 0.0f, bh = 0.0f;
    if (const D3DPRESENT_PARAMETERS* present = d3d->GetPresentParameters(adapter)) {
        bw = static_cast<float>(present->BackBufferWidth);
        bh = static_cast<float>(present->BackBufferHeight);
    }
    // A minimised window or a viewport never read has no size to divide by.
    if (cw <= 0.0f || ch <= 0.0f || viewport.Width == 0 || viewport.Height == 0) return false;
    // In floating point: the back buffer is rarely a whole multiple of the client area.
    *x = ((bw / cw) * cursorX - static_cast<float>(viewport.X)) / static_cast<float>(viewport.Width);
    *y = 1.0f - ((bh / ch) * cursorY - static_cast<float>(viewport.Y)) / static_cast<float>(viewport.Height);
    return true;
}

bool GUIManager::OnMouseEvent(GUIEvent::EVENT code, unsigned short cursorX, unsigned short cursorY,
                              unsigned long parameter) {
    if (static_cast<int>(code) < 0 || code > GUIEvent::MOUSEMOVE) return false;
    float x = 0.0f, y = 0.0f;
    if (!ToGUICoordinates(cursorX, cursorY, &x, &y)) return false;
    GUIEvent event(code, x, y, parameter);

    if (!GUIEvent::IsPress(code)) {
        // Without a capture, moves and releases are left to the caller, even over a window.
        if (!captureWindow) return false;
        captureWindow->HandleEvent(event);
        // The handler may have deleted the capture window; only the manager's
        // own fields are touched after it.
        if (code != GUIEvent::MOUSEMOVE && !modal) captureWindow = nullptr;
        return true;
    }
    if (modal) {
        if (captureWindow && captureWindow->HitTest(x, y)) captureWindow->HandleEvent(event);
        // While modal, a press outside the capture window is swallowed, so it reaches neither
        // another window nor the caller.
        return true;
    }
    for (GUIWindow* window : windows)
        if (window->HitTest(x, y)) {
            window->HandleEvent(event);
            // Returns at once because the handler may have removed the window from the list, which
            // would break the loop's iterator.
            return true;
        }
    return false;
}

// The box deletes itself when OK is clicked, and the manager deletes it if it is still registered
// at the end, so the returned pointer must not be kept beyond either.
GUIMessageBox* GUIManager::CreateMessageBox(const char* text, float x, float y, float width, float height) {
    GUIMessageBox* box = new GUIMessageBox(this);
    box->SetPos(x, y);
    box->SetSize(width, height);
    box->SetText(text);
    Register(box);
    return box;
}
