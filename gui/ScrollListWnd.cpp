// Layout, scrolling and selection of the scroll list.
#include "gui/ScrollListWnd.h"

#include "engine/Logger.h"
#include "gui/GUIManager.h"

#include <cmath>

// Turns mouse events into scrolling and selection, working in fractions of the list's rectangle.
// PressAt records in pressed what the button went down on, an arrow or an element id, and Release
// acts on it when the button comes up. A scroll changes firstVisible and shifts the elements by
// one elementSize together; the two must agree, because Render picks elements by id and draws them
// wherever they stand. The arrows are members with their parent set by hand, not entries of
// children, so children.size() counts elements alone.
ScrollListWnd::ScrollListWnd(GUIManager* manager) : GUIWindow(manager), firstArrow(manager), secondArrow(manager) {
    firstArrow.parent = this;
    secondArrow.parent = this;
    UpdateButtonPositions();
}

// Runs before ~GUIWindow, which then finds children empty.
ScrollListWnd::~ScrollListWnd() { DeleteOwnedElements(); }

void ScrollListWnd::DeleteOwnedElements() {
    // Only through the owned flags: an element the list does not own may
    // already be gone, so those pointers are never followed.
    std::map<GUIWindow*, bool> flags;
    flags.swap(owned);
    children.clear();
    for (auto& [element, isOwned] : flags)
        if (isOwned) delete element;
}

// Places are fractions of the list with y up, so DOWN sits at y 0. Call it after changing
// orientation or arrowSize and before adding elements: AddElement offsets by the second arrow's
// size, and elements already placed are not moved here.
void ScrollListWnd::UpdateButtonPositions() {
    if (orientation == HORIZONTAL) {
        firstArrow.direction = GUIArrowButton::RIGHT;
        firstArrow.SetPos(1.0f - arrowSize, 0.0f);
        firstArrow.SetSize(arrowSize, 1.0f);
        secondArrow.direction = GUIArrowButton::LEFT;
        secondArrow.SetPos(0.0f, 0.0f);
        secondArrow.SetSize(arrowSize, 1.0f);
    } else {
        firstArrow.direction = GUIArrowButton::DOWN;
        firstArrow.SetPos(0.0f, 0.0f);
        firstArrow.SetSize(1.0f, arrowSize);
        secondArrow.direction = GUIArrowButton::UP;
        secondArrow.SetPos(0.0f, 1.0f - arrowSize);
        secondArrow.SetSize(1.0f, arrowSize);
    }
}

// The strip between the arrows divided by the element size, rounded down: the defaults give (1 -
// 0.2) / 0.1 = 8. The negated comparisons also turn NaN away, and the cap keeps the cast within
// int.
int ScrollListWnd::VisibleSlots() const {
    if (!(elementSize > 0.0f)) return 0;
    // In single precision, with a little room: rows that fit exactly
    // (0.05 arrows and 0.18 rows give five) come out a hair short.
    const float slots = (1.0f - 2.0f * arrowSize) / elementSize + 1e-4f;
    if (!(slots > 0.0f)) return 0;
    return slots >= 1e6f ? 1000000 : static_cast<int>(slots);
}

bool ScrollListWnd::AddElement(GUIWindow* element, unsigned long id, bool isOwned) {
    if (!element) return false;
    if (!AttachChild(id, element)) {
        Logger::OutputLineF("ScrollListWnd::AddElement : element %lu already exists", id);
        if (isOwned) delete element;
        return false;
    }
    owned[element] = isOwned;
    // The element is already in children, so n counts it: with the default sizes the third element
    // gets x = 0.2 + 0.1 = 0.3, or y = 1 - 0.1 - 0.3 = 0.6 in a vertical list.
    const float n = static_cast<float>(children.size());
    if (orientation == HORIZONTAL) {
        element->SetSize(elementSize, 1.0f);
        element->SetPos((n - 1.0f) * elementSize + secondArrow.width, 0.0f);
    } else {
        element->SetSize(1.0f, elementSize);
        element->SetPos(0.0f, 1.0f - secondArrow.height - n * elementSize);
    }
    return true;
}

GUIWindow* ScrollListWnd::AddElement(const char* elementText, unsigned long id) {
    GUIWindow* element = new GUIWindow(manager);
    element->SetText(elementText);
    return AddElement(element, id, true) ? element : nullptr;
}

void ScrollListWnd::RemoveElement(unsigned long id) {
    auto it = children.find(id);
    if (it == children.end()) return;
    GUIWindow* element = it->second;
    children.erase(it);
    auto flag = owned.find(element);
    const bool isOwned = flag != owned.end() && flag->second;
    if (flag != owned.end()) owned.erase(flag);
    if (isOwned) delete element;
}

void ScrollListWnd::Clear() {
    DeleteOwnedElements();
    // AddElement places by count from the first slot, so firstVisible has to return to 0; pressed
    // and selectedId could otherwise name elements that are gone.
    firstVisible = 0;
    pressed = PRESSED_NONE;
    selectedId = -1;
}

void ScrollListWnd::OnSelChange() {}

int ScrollListWnd::GetInt(unsigned long id) const {
    const GUIWindow* element = GetChild(id);
    return element ? element->userData : -1;
}

bool ScrollListWnd::Render() {
    if (!GUIWindow::Render()) return false;
    firstArrow.Render();
    secondArrow.Render();
    const int count = static_cast<int>(children.size());
    const int slots = VisibleSlots();
    for (int i = 0; i < slots; ++i) {
        const int id = firstVisible + i;
        if (id >= count) break;
        if (GUIWindow* element = GetChild(static_cast<unsigned long>(id))) element->Render();
    }
    return true;
}

void ScrollListWnd::SetElementBorder(int id, int style) {
    if (id < 0) return;
    // Ids left by a removed element have no window.
    if (GUIWindow* element = GetChild(static_cast<unsigned long>(id))) element->borderStyle = style;
}

void ScrollListWnd::PressAt(const GUIEvent& event) {
    pressed = PRESSED_NONE;
    const float a = arrowSize;
    const float e = elementSize;
    float along;
    if (orientation == HORIZONTAL) {
        if (!(screenWidth > 0.0f)) return;
        along = (event.x - screenX) / screenWidth;
    } else {
        if (!(screenHeight > 0.0f)) return;
        along = (event.y - screenY) / screenHeight;
    }
    // A horizontal list has its forward arrow at the far end, a vertical one at the bottom.
    const bool atFirst = orientation == HORIZONTAL ? along > 1.0f - a : along < a;
    const bool atSecond = orientation == HORIZONTAL ? along < a : along > 1.0f - a;
    if (atFirst) {
        firstArrow.borderStyle = BORDER_SUNKEN;
        pressed = PRESSED_FIRST_ARROW;
        return;
    }
    if (atSecond) {
        secondArrow.borderStyle = BORDER_SUNKEN;
        pressed = PRESSED_SECOND_ARROW;
        return;
    }
    if (!(e > 0.0f)) return;
    // A vertical list counts slots down from the top: with the default sizes, along 0.75 gives (1
    // - 0.1 - 0.75) / 0.1 = 1.5, slot 1; with firstVisible 2 that is id 3.
    const float slot = orientation == HORIZONTAL ? (along - a) / e : (1.0f - a - along) / e;
    // Bounding slot by the element count first keeps the cast within int; the id is checked again
    // because adding firstVisible can pass the end.
    if (!(slot >= 0.0f) || slot >= static_cast<float>(children.size())) return;
    const int id = static_cast<int>(slot) + firstVisible;
    if (id >= static_cast<int>(children.size())) return;
    pressed = id;
    SetElementBorder(pressed, BORDER_SUNKEN);
}

// A positive step scrolls forward: left, or up in a vertical list. Hidden elements move too and so
// keep their spacing. Writing x and y directly leaves the screen rectangle stale until
// OnParentMoved.
void ScrollListWnd::MoveElements(float step) {
    for (auto& [id, element] : children) {
        if (orientation == HORIZONTAL)
            element->x -= step;
        else
            element->y += step;
        element->OnParentMoved();
    }
}

void ScrollListWnd::Release() {
    firstArrow.borderStyle = BORDER_RAISED;
    secondArrow.borderStyle = BORDER_RAISED;
    const int count = static_cast<int>(children.size());
    if (pressed == PRESSED_FIRST_ARROW) {
        // Scrolling ends with the last element in the first slot, not with the last slot filled: 6
        // elements reach firstVisible 5.
        if (firstVisible + 1 < count) {
            ++firstVisible;
            MoveElements(elementSize);
        }
    } else if (pressed == PRESSED_SECOND_ARROW) {
        if (firstVisible > 0) {
            --firstVisible;
            MoveElements(-elementSize);
        }
    } else if (pressed >= 0) {
        // Stored before the report, so that the parent can read the new selection; no member is
        // touched after that call.
        selectedId = pressed;
        SetElementBorder(pressed, BORDER_RAISED);
        // The parent may delete the list while handling the selection.
        if (parent) parent->OnChildEvent(this, CHILD_LIST_SELECTION);
    }
}

void ScrollListWnd::HandleEvent(GUIEvent& event) {
    switch (event.code) {
        case GUIEvent::LBUTTONDOWN: PressAt(event); return;
        case GUIEvent::LBUTTONUP: Release(); return;
        case GUIEvent::MOUSEMOVE: {
            // Negative covers both arrows as well as no press, so moving off the list cancels the
            // press of an element but not that of an arrow.
            if (pressed < 0) return;
            const float across = screenWidth > 0.0f ? (event.x - screenX) / screenWidth : -1.0f;
            const float along = screenHeight > 0.0f ? (event.y - screenY) / screenHeight : -1.0f;
            const bool inside = across >= 0.0f && across <= 1.0f && along >= 0.0f && along <= 1.0f;
            if (inside) return;
            SetElementBorder(pressed, BORDER_RAISED);
            pressed = PRESSED_NONE;
            if (manager && !manager->modal) manager->captureWindow = nullptr;
            return;
        }
        default: return;
    }
}

// The list's own rectangle comes first because the others are computed from it; the arrows need
// their own calls as they are not in children.
void ScrollListWnd::OnParentMoved() {
    GUIWindow::OnParentMoved();
    firstArrow.OnParentMoved();
    secondArrow.OnParentMoved();
    for (auto& [id, element] : children) element->OnParentMoved();
}
