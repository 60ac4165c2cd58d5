/*
 * Lays out a picture on the left and two lines of text on the right, all empty until SetType fills
 * them from the type's data. SetType may be called again to show another type in the same tile.
 */
#include "game/hud/RTSGameObjectDetailWnd.h"

#include "game/hud/HudLayout.h"
#include "gui/GUIManager.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <cstdio>

RTSGameObjectDetailWnd::RTSGameObjectDetailWnd(GUIManager* manager, RTSGameObjectManager* objects)
    : GUIDialog(manager), objectManager(objects) {
    backgroundColour = 0x78828282;
    picture = hud::Attach(this, 0, new GUIWindow(manager), 0.0f, 0.0f, 0.4f, 1.0f);
    picture->textureMode = TEXTURE_STRETCHED;
    picture->backgroundColour = 0xFFFFFFFF;
    picture->borderStyle = BORDER_NONE;
    nameLabel = hud::Attach(this, 1, hud::Label(manager, "", 0xFF00C800, 3, 1.2f), 0.41f, 0.75f, 0.58f, 0.25f);
    toughnessLabel = hud::Attach(this, 2, hud::Label(manager, "", 0xFFC8C800, 3, 1.0f), 0.41f, 0.5f, 0.58f, 0.25f);
}

RTSGameObjectDetailWnd::~RTSGameObjectDetailWnd() = default;

void RTSGameObjectDetailWnd::SetType(int newType) {
    // The number is kept even when no info is found for it; only the display goes blank.
    type = newType;
    const TypeInfo* info = objectManager ? objectManager->GetInfo(newType) : nullptr;
    // Thumbnails are kept per graphics adapter, hence the lookup by the manager's adapter.
    picture->SetTexture(info ? info->thumbnail_textures.Get(manager ? manager->GetAdapter() : 0) : nullptr);
    nameLabel->SetText(info ? info->name.c_str() : "");
    // Starting empty clears the line left by an earlier type when the new one is unknown.
    char text[48] = "";
    if (info) std::snprintf(text, sizeof text, "Toughness: %d", info->hp);
    toughnessLabel->SetText(text);
}
