// The root of the GUI: the ordered list of top-level windows (registration
// order is drawing order and the order in which presses are offered), the
// capture window and modal flag through which a dialog keeps the mouse, the
// font and the one vertex and index buffer that every window draws through.
// It turns the window's mouse messages into GUIEvents in GUI coordinates and
// deletes every window still registered when it goes.
#pragma once

#include "engine/RenderStateManager.h"
#include "gui/GUIEvent.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <list>
#include <vector>

class D3DClass;
class GameFont;
class GUIMessageBox;
class GUIWindow;

class GUIManager {
public:
    // Room in the shared buffers, in vertices and 16-bit indices.
    static constexpr unsigned int m_VBSize = 100;
    static constexpr unsigned int m_IBSize = 300;

    // The font's face, height in points and flags (bit 0 bold, bit 1 italic).
    GUIManager(const char* fontFace, unsigned long fontHeight, unsigned long fontFlags);
    ~GUIManager();

    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void Initialise(D3DClass* d3d, unsigned int adapter);
    // Makes the buffers, reads the viewport and builds the GUI's transforms.
    void OnLostDevice();

    void Register(GUIWindow* window);
    // Ends a capture or modality the window holds, takes it out of the list
    // and clears its manager link. Every window's destructor calls it.
    void UnRegister(GUIWindow* window);
    void BringToTop(GUIWindow* window);
    void DropToBottom(GUIWindow* window);

    // Draws every registered window over the scene, front of the list first.
    bool Render();

    // True when a window took the message; the caller then leaves it alone.
    bool ProcessWindowsMouseMessage(unsigned int message, unsigned short wParam, unsigned long lParam);
    // The cursor in client pixels.
    bool OnMouseEvent(GUIEvent::EVENT code, unsigned short x, unsigned short y, unsigned long parameter);

    // A registered, not modal, message box showing the text.
    GUIMessageBox* CreateMessageBox(const char* text, float x, float y, float width, float height);

    // What windows draw with; null where there is none.
    D3DClass* GetD3D() const { return d3d; }
    unsigned int GetAdapter() const { return adapter; }
    IDirect3DDevice8* GetDevice() const;
    IDirect3DVertexBuffer8* GetVertexBuffer() const { return vertexBuffer; }
    IDirect3DIndexBuffer8* GetIndexBuffer() const { return indexBuffer; }
    GameFont* GetFont() const { return font; }
    const D3DVIEWPORT8& GetViewport() const { return viewport; }
    const std::list<GUIWindow*>& GetWindows() const { return windows; }

    // Read and written by windows and dialogs: releases and moves go to the
    // capture window, and while modal is set presses go only to it.
    GUIWindow* captureWindow = nullptr;
    bool modal = false;

private:
    // The cursor's place in GUI coordinates; false when the client area or
    // the viewport has no size, so no place can be given.
    bool ToGUICoordinates(unsigned short cursorX, unsigned short cursorY, float* x, float* y) const;
    void ReleaseBuffers();
    // Moves a registered window before the place; logged for one not registered.
    void MoveInList(GUIWindow* window, std::list<GUIWindow*>::iterator place, const char* caller);

    std::list<GUIWindow*> windows;
    D3DClass* d3d = nullptr;
    unsigned int adapter = 0;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    GameFont* font = nullptr;
    D3DVIEWPORT8 viewport{};
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    std::vector<RenderState> renderStates;
    std::vector<TextureStageState> textureStageStates;
};
