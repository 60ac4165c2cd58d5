// One game object in the control panel: its type's thumbnail picture, a
// vertical health bar that shrinks and turns from green through yellow to
// red, and "health/hit points" below. Its owner sets `object` before each
// frame; the thumbnail reads the object anew every time it is drawn. What it
// shows is read by Read, apart from the windows, so it can be checked
// without a device.
#pragma once

#include "gui/GUIDialog.h"

#include <string>

class RTSGameObject;

class ThumbnailWnd : public GUIDialog {
public:
    struct Reading {
        IDirect3DTexture8* picture = nullptr;
        std::string text;
        float barHeight = 0.0f;
        DWORD barColour = 0xFF000000;
    };
    // Nothing for no object or one without a type record; a health below 0
    // reads as 0, and a type of no hit points as one of 1.
    static Reading Read(const RTSGameObject* object, unsigned int adapter);

    explicit ThumbnailWnd(GUIManager* manager);
    ~ThumbnailWnd() override;

    void UpdateControl();
    bool Render() override;

    GUIWindow* picture;
    GUIWindow* healthBar;
    GUIWindow* textWindow;
    RTSGameObject* object = nullptr;
};
