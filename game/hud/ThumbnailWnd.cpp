/*
 * Reads an object's picture, health text and bar into a Reading, then copies that into three child
 * windows. Render refreshes them before drawing, so the object pointer must be null or point to a
 * live object whenever the window is drawn.
 */
#include "game/hud/ThumbnailWnd.h"

#include "game/hud/HudLayout.h"
#include "gui/GUIManager.h"
#include "world/HealthShade.h"
#include "world/RTSGameObject.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <cstdio>

ThumbnailWnd::Reading ThumbnailWnd::Read(const RTSGameObject* object, unsigned int adapter) {
    Reading reading;
    const TypeInfo* info = object ? object->GetTypeInfo() : nullptr;
    int health = 0, hp = 1;
    // Without a type record the starting values 0 and 1 stand, so the fraction below never has a
    // zero divisor.
    if (info) {
        reading.picture = info->thumbnail_textures.Get(adapter);
        hp = std::max(info->hp, 1);
        health = std::max(object->health, 0);
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", health, hp);
        reading.text = text;
    }
    const float f = HealthFraction(health, hp);
    // The bar's area is 0.8 of the window's height, above the text's 0.2, so a fraction of 0.25
    // gives a bar 0.2 high.
    reading.barHeight = f * 0.8f;
    const HealthShade shade = HealthShadeOf(f);
    // Packs opaque alpha, red and green, leaving blue at 0: red 255 and green 128 give 0xFFFF8000.
    reading.barColour = 0xFF000000u + DWORD(shade.red) * 0x10000u + DWORD(shade.green) * 0x100u;
    return reading;
}

ThumbnailWnd::ThumbnailWnd(GUIManager* manager) : GUIDialog(manager) {
    backgroundColour = 0xFF505050;
    borderWidth = 0.001f;
    picture = hud::Attach(this, 0, new GUIWindow(manager), 0.0f, 0.2f, 0.95f, 0.8f);
    picture->borderStyle = BORDER_NONE;
    picture->textureMode = TEXTURE_STRETCHED;
    picture->backgroundColour = 0xFFFFFFFF;
    healthBar = hud::Attach(this, 1, new GUIWindow(manager), 0.95f, 0.2f, 0.05f, 0.8f);
    healthBar->borderStyle = BORDER_NONE;
    healthBar->backgroundColour = 0xFF00FF00;
    textWindow = hud::Attach(this, 2, hud::Label(manager, "", 0xFFFFFF00, 4, 1.0f), 0.0f, 0.0f, 1.0f, 0.2f);
}

ThumbnailWnd::~ThumbnailWnd() = default;

void ThumbnailWnd::UpdateControl() {
    const Reading reading = Read(object, manager ? manager->GetAdapter() : 0);
    textWindow->SetText(reading.text.c_str());
    healthBar->SetSize(0.05f, reading.barHeight);
    healthBar->backgroundColour = reading.barColour;
    picture->SetTexture(reading.picture);
}

bool ThumbnailWnd::Render() {
    UpdateControl();
    return GUIDialog::Render();
}
