/*
 * Creates windows with a preset look and returns them unattached. The caller has to give them a
 * place and a parent, usually through hud::Attach.
 */
#include "game/hud/HudLayout.h"

#include "gui/GUIButton.h"
#include "gui/GUIWindow.h"
#include "gui/ScrollListWnd.h"

GUIWindow* hud::Label(GUIManager* manager, const char* text, DWORD textColour, int alignment, float textScale) {
    auto* label = new GUIWindow(manager);
    label->borderStyle = GUIWindow::BORDER_NONE;
    // Zero alpha as well as zero colour: only the text is to be seen.
    label->backgroundColour = 0;
    label->textColour = textColour;
    label->alignment = alignment;
    label->textScale = textScale;
    label->SetText(text);
    return label;
}

GUIButton* hud::PictureButton(GUIManager* manager, const char* pictureFile) {
    auto* button = new GUIButton(manager);
    button->SetTexture(pictureFile);
    button->textureMode = GUIWindow::TEXTURE_STRETCHED;
    button->backgroundColour = 0xFFFFFFFF;
    return button;
}

ScrollListWnd* hud::VerticalList(GUIManager* manager, float arrowSize, float elementSize) {
    auto* list = new ScrollListWnd(manager);
    list->backgroundColour = 0x82000000;
    list->orientation = ScrollListWnd::VERTICAL;
    // Both sizes are shares of the list's length: two arrows of 0.075 and two elements of 0.425
    // fill it exactly.
    list->arrowSize = arrowSize;
    list->elementSize = elementSize;
    return list;
}
