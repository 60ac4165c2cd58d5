// The base of every element of the interface: a rectangle placed in its
// parent's inner rectangle (GUI coordinates for a top-level window), drawn as
// a coloured or textured quad with an optional bevelled border and one text
// fitted inside it. It holds children by id, passes mouse events to the child
// under the cursor and reports its children's events upward by id and code.
// The fields are public: owners style and place windows by writing them (and
// call OnParentMoved after changing the rectangle).
#pragma once

#include "gui/GUIEvent.h"
#include "platform/d3d8.h"

#include <map>
#include <string>

class GUIManager;
struct GUI_VERTEX;

class GUIWindow {
public:
    enum BorderStyle { BORDER_NONE = 0, BORDER_RAISED = 1, BORDER_SUNKEN = 2 };
    enum TextureMode { TEXTURE_NONE = 0, TEXTURE_STRETCHED = 1, TEXTURE_TILED = 2 };
    // Child-event codes of the toolkit's own controls.
    enum { CHILD_CLICKED = 1, CHILD_LIST_SELECTION = 100 };

    explicit GUIWindow(GUIManager* manager);
    virtual ~GUIWindow();

    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Holds a reference of its own to the texture (none for null).
    virtual void SetTexture(IDirect3DTexture8* newTexture);
    // Loads the image file into a managed texture; false (logged) when it
    // cannot, and the window then has no texture.
    virtual bool SetTexture(const char* fileName);
    virtual void SetText(const char* newText);
    virtual const char* GetText();
    virtual bool Render();
    // Visible, enabled and the point inside the screen rectangle, edges included.
    virtual bool HitTest(float x, float y);
    // Offers the event to the first child, in id order, under the cursor.
    virtual void HandleEvent(GUIEvent& event);
    // Recomputes the screen rectangle from the parent's inner rectangle.
    virtual void OnParentMoved();
    virtual void OnChildEvent(unsigned long id, int code);

    void SetPos(float newX, float newY);
    void SetSize(float newWidth, float newHeight);
    void SetBackgroundColour(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    void SetForegroundColour(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    // A child reports to its parent: the child's id and the code reach the
    // virtual OnChildEvent; a window that is not a child is ignored. The call
    // may delete this window and the child, so callers return after it.
    void OnChildEvent(GUIWindow* child, int code);

    // Attaches a child under the id: into the children map, parent and
    // manager set, laid out. False, and nothing changed, when the id is taken.
    bool AttachChild(unsigned long id, GUIWindow* child);
    // The child with exactly this id, or null.
    GUIWindow* GetChild(unsigned long id) const;

    // Where a text block of the measured size (w, h) is drawn in the inner
    // rectangle, and how much each axis is squeezed to fit it.
    struct TextFit {
        float x, y, scaleX, scaleY;
    };
    static TextFit FitText(float w, float h, float innerX, float innerY, float innerWidth, float innerHeight,
                           int alignment);

    // The screen rectangle inset by the border when there is one, never negative.
    void GetInnerRect(float* innerX, float* innerY, float* innerWidth, float* innerHeight) const;

    GUIManager* manager;
    std::map<unsigned long, GUIWindow*> children;
    GUIWindow* parent = nullptr;
    IDirect3DTexture8* texture = nullptr;
    bool visible = true;
    bool enabled = true;
    // In the parent's inner rectangle (GUI coordinates at the top): lower-left corner and size, y up.
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // In GUI coordinates, from OnParentMoved.
    float screenX = 0.0f, screenY = 0.0f, screenWidth = 0.0f, screenHeight = 0.0f;
    float textureOffsetU = 0.0f, textureOffsetV = 0.0f;
    float textureScaleU = 1.0f, textureScaleV = 1.0f;
    int borderStyle = BORDER_RAISED;
    float borderWidth = 0.0015f;
    int textureMode = TEXTURE_NONE;
    DWORD backgroundColour = 0xff7f7f7f;
    DWORD textColour = 0xffffffff;
    std::string text;
    // Column alignment % 3 (left, centre, right), row alignment / 3 (bottom, middle, top).
    int alignment = 6;
    float textScale = 1.0f;
    int userData = 0;

protected:
    // The device and buffers Render draws through, with the logged failures of
    // setting them, under the caller's name; null when it cannot draw.
    IDirect3DDevice8* BeginDraw(const char* owner);
    // Fills the first vertices and indices of the manager's buffers with
    // discard and draws them as a triangle list; false (logged) on a lock
    // failure, and false for more than the buffers hold.
    bool DrawTriangles(IDirect3DDevice8* device, const char* owner, const GUI_VERTEX* vertices,
                       unsigned int vertexCount, const WORD* indices, unsigned int indexCount);
    // The same for primitives of any list type (lines or triangles).
    bool DrawIndexed(IDirect3DDevice8* device, const char* owner, D3DPRIMITIVETYPE type, const GUI_VERTEX* vertices,
                     unsigned int vertexCount, const WORD* indices, unsigned int indexCount);

private:
    bool RenderText();
};
