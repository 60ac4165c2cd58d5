// A strip of equally sized element windows between two arrow buttons, of
// which a fixed number of slots is shown. The arrows scroll it one element at
// a time; a click on an element selects it and reports code 100 to the
// list's parent. Elements are children keyed 0, 1, 2, ... in the order of
// adding; the list deletes those it owns.
#pragma once

#include "gui/GUIArrowButton.h"
#include "gui/GUIWindow.h"

#include <map>

class ScrollListWnd : public GUIWindow {
public:
    enum Orientation { HORIZONTAL = 0, VERTICAL = 1 };
    // Values of pressed besides an element id.
    enum { PRESSED_NONE = -1, PRESSED_FIRST_ARROW = -2, PRESSED_SECOND_ARROW = -3 };

    explicit ScrollListWnd(GUIManager* manager);
    ~ScrollListWnd() override;

    bool Render() override;
    void HandleEvent(GUIEvent& event) override;
    void OnParentMoved() override;

    // A plain window with the text, owned by the list; null when the id is taken.
    virtual GUIWindow* AddElement(const char* elementText, unsigned long id);
    // Sized and placed at the next slot; false (an owned element deleted)
    // when the id is taken.
    virtual bool AddElement(GUIWindow* element, unsigned long id, bool owned);
    virtual void RemoveElement(unsigned long id);
    virtual void Clear();
    virtual void OnSelChange();

    // Directions, places and sizes of both arrows from orientation and arrow size.
    void UpdateButtonPositions();
    // The element's user data, -1 when there is no element with the id.
    int GetInt(unsigned long id) const;
    // How many elements are shown at once.
    int VisibleSlots() const;

    std::map<GUIWindow*, bool> owned;
    GUIArrowButton firstArrow;
    GUIArrowButton secondArrow;
    int orientation = HORIZONTAL;
    float arrowSize = 0.1f;
    float elementSize = 0.1f;
    int firstVisible = 0;
    int selectedId = -1;
    int pressed = PRESSED_NONE;

private:
    void PressAt(const GUIEvent& event);
    void Release();
    void MoveElements(float step);
    void SetElementBorder(int id, int style);
    void DeleteOwnedElements();
};
