// A dialog whose children are pages filling it, of which at most one is
// shown. A page's report reaches the multi-dialog's parent with the page's id.
#pragma once

#include "gui/GUIDialog.h"

class GUIMultiDialog : public GUIDialog {
public:
    static constexpr unsigned long NO_PAGE = 0xFFFFFFFFul;

    explicit GUIMultiDialog(GUIManager* manager);
    ~GUIMultiDialog() override;

    // Fills the dialog with the page, hidden, as child id: 1; 0 when the id
    // is taken, and the page is left to the caller untouched.
    int InsertPage(GUIWindow* page, unsigned long id);
    // Takes the page out without deleting it; when it was shown, page 0 is.
    void RemovePage(unsigned long id);
    GUIWindow* GetPage(unsigned long id) const;
    // Hides the page shown and shows this one; false, with no page shown,
    // when no page has the id.
    bool SetActivePage(unsigned long id);

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    unsigned long activePage = NO_PAGE;
};
