/*
 * Holds the dialog's state and draws it. Keys, mouse buttons and the wheel change the choice, the
 * scroll position, the pressed part and the state; Draw only reads them. Selections go through
 * Select, which keeps the row in range and in view. Hit tests and drawing use the same rectangle
 * methods, so a layout change moves both together. Once the dialog is confirmed or cancelled, keys
 * and mouse buttons no longer alter the choice.
 */
#include "platform/sdl/modedialog_view.h"

#include <algorithm>

namespace platform::sdl {

namespace {

constexpr int scale = 2;
constexpr int rowHeight = 24;
constexpr int margin = 16;
constexpr int scrollBarWidth = 10;
constexpr uint32_t dialogColour = 0xFFD4D0C8;
constexpr uint32_t textColour = 0xFF000000;
constexpr uint32_t listColour = 0xFFFFFFFF;
constexpr uint32_t selectedColour = 0xFF0A246A;
constexpr uint32_t selectedTextColour = 0xFFFFFFFF;

// Counts the bits a pixel takes up, unused ones included: X1R5G5B5 gives 16 and X8R8G8B8 gives 32.
// For 0, ModeText prints the format's number instead.
int BitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 16;
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: return 32;
    default: return 0;
    }
}

// Centres a line of text taken as 16 pixels high: a 24-pixel row leaves 4 above it, a 36-pixel
// button 10.
int TextY(const Rect& r) { return r.y + (r.h - 16) / 2; }

}  // namespace

std::string ModeText(const D3DDISPLAYMODE& mode) {
    std::string text = std::to_string(mode.Width) + " x " + std::to_string(mode.Height) + ", ";
    const int bits = BitsOf(mode.Format);
    text += bits ? std::to_string(bits) + "-bit" : "format " + std::to_string((int)mode.Format);
    return text;
}

ModeDialogView::ModeDialogView(std::vector<std::string> rows, const ModeDialogChoice& start)
    : rows_(std::move(rows)), choice_(start) {
    // The parameter has been moved from by now, so the body must use rows_.
    if (rows_.empty()) {
        choice_.modeIndex = 0;
        return;
    }
    // The limit is applied while the index is still unsigned; a huge value would turn negative as
    // an int and select the first row. With 10 rows, index 500 becomes 9.
    Select((int)std::min<UINT>(choice_.modeIndex, (UINT)rows_.size() - 1));
}

// 8 rows of 24 plus a 2-pixel border above and below make 196, so the list ends at y 232, above
// the first switch at 246.
Rect ModeDialogView::ListRect() const { return Rect{margin, 36, width - 2 * margin, visibleRows * rowHeight + 4}; }

// The index counts from the top of the visible part, not from the start of rows_; callers add
// first_ themselves.
Rect ModeDialogView::RowRect(int visibleIndex) const {
    const Rect list = ListRect();
    return Rect{list.x + 2, list.y + 2 + visibleIndex * rowHeight, list.w - 4 - scrollBarWidth, rowHeight};
}

Rect ModeDialogView::WindowedRect() const { return Rect{margin, 246, 220, 20}; }
Rect ModeDialogView::AntiAliasingRect() const { return Rect{margin, 274, 220, 20}; }
// 400 - 32 - 192 + 8 puts the left edge at 184 and the right at 280, 8 pixels short of Cancel at
// 288.
Rect ModeDialogView::OkRect() const { return Rect{width - 2 * margin - 2 * 96 + 8, 324, 96, 36}; }
Rect ModeDialogView::CancelRect() const { return Rect{width - margin - 96, 324, 96, 36}; }

// Scrolls only as far as needed to show the row. With first_ at 0, selecting row 9 sets first_ to
// 2, so rows 2 to 9 show.
void ModeDialogView::Select(int row) {
    if (rows_.empty()) return;
    row = std::clamp(row, 0, (int)rows_.size() - 1);
    choice_.modeIndex = (UINT)row;
    if (row < first_) first_ = row;
    if (row >= first_ + visibleRows) first_ = row - visibleRows + 1;
}

void ModeDialogView::OnKeyDown(int virtualKey) {
    if (state_ != State::Open) return;
    switch (virtualKey) {
    // The cast comes before the subtraction: row 0 gives -1, which Select clamps back to 0, where
    // unsigned arithmetic would wrap.
    case VK_UP: Select((int)choice_.modeIndex - 1); break;
    case VK_DOWN: Select((int)choice_.modeIndex + 1); break;
    case 'W': choice_.windowed = !choice_.windowed; break;
    case 'A': choice_.antiAliasing = !choice_.antiAliasing; break;
    case VK_RETURN:
        // Without rows there is no valid modeIndex to hand back, so Return does nothing.
        if (!rows_.empty()) state_ = State::Confirmed;
        break;
    case VK_ESCAPE: state_ = State::Cancelled; break;
    default: break;
    }
}

// List rows are not parts: they react to the press itself, while parts wait for the release.
ModeDialogView::Part ModeDialogView::PartAt(int x, int y) const {
    if (WindowedRect().Contains(x, y)) return Part::Windowed;
    if (AntiAliasingRect().Contains(x, y)) return Part::AntiAliasing;
    if (OkRect().Contains(x, y)) return Part::Ok;
    if (CancelRect().Contains(x, y)) return Part::Cancel;
    return Part::None;
}

void ModeDialogView::OnMouseDown(int x, int y) {
    if (state_ != State::Open) return;
    // A row that can be hit is already in view, so Select leaves first_ alone and the loop may go
    // on.
    for (int i = 0; i < visibleRows; ++i)
        if (RowRect(i).Contains(x, y) && first_ + i < (int)rows_.size()) Select(first_ + i);
    pressed_ = PartAt(x, y);
}

void ModeDialogView::OnMouseUp(int x, int y) {
    const Part part = PartAt(x, y);
    // Cleared before the checks, so a release elsewhere still lets the button spring back.
    const Part pressed = pressed_;
    pressed_ = Part::None;
    // A click counts where it both began and ended, as buttons do.
    if (state_ != State::Open || part != pressed) return;
    switch (part) {
    case Part::Windowed: choice_.windowed = !choice_.windowed; break;
    case Part::AntiAliasing: choice_.antiAliasing = !choice_.antiAliasing; break;
    case Part::Ok:
        if (!rows_.empty()) state_ = State::Confirmed;
        break;
    case Part::Cancel: state_ = State::Cancelled; break;
    case Part::None: break;
    }
}

void ModeDialogView::OnWheel(int clicks) {
    // The highest first row that still fills the list: 12 for 20 rows, 0 for 8 or fewer.
    const int last = std::max(0, (int)rows_.size() - visibleRows);
    // Positive clicks scroll towards the top. The selection stays put and may leave the view until
    // the next Select.
    first_ = std::clamp(first_ - clicks, 0, last);
}

void ModeDialogView::DrawSwitch(Canvas* canvas, const Rect& r, const char* label, bool on) const {
    const Rect box{r.x, r.y + 2, 16, 16};
    canvas->Fill(box, listColour);
    canvas->Bevel(box, false);
    if (on) canvas->Fill(Rect{box.x + 4, box.y + 4, 8, 8}, textColour);
    // The key that toggles it is underlined: its first letter.
    canvas->Text(r.x + 24, r.y + 2, label, textColour, scale, 0);
}

void ModeDialogView::DrawButton(Canvas* canvas, const Rect& r, const char* label, bool pressed,
                                bool isDefault) const {
    canvas->Fill(r, dialogColour);
    // The default button's frame takes the outermost pixel, so its bevel moves in by one.
    const Rect inner = isDefault ? Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2} : r;
    if (isDefault) canvas->Frame(r, textColour);
    canvas->Bevel(inner, !pressed);
    const int offset = pressed ? 1 : 0;
    canvas->Text(r.x + (r.w - Canvas::TextWidth(label, scale)) / 2 + offset, TextY(r) + offset, label, textColour,
                 scale);
}

void ModeDialogView::Draw(Canvas* canvas) const {
    canvas->Fill(Rect{0, 0, canvas->width(), canvas->height()}, dialogColour);
    canvas->Text(margin, 12, "Display mode:", textColour, scale);

    const Rect list = ListRect();
    canvas->Fill(list, listColour);
    canvas->Bevel(list, false);
    for (int i = 0; i < visibleRows && first_ + i < (int)rows_.size(); ++i) {
        const Rect row = RowRect(i);
        const bool selected = first_ + i == (int)choice_.modeIndex;
        if (selected) canvas->Fill(row, selectedColour);
        // Cut to the row, clear of the scroll bar.
        const std::string text = rows_[(size_t)(first_ + i)].substr(0, (size_t)((row.w - 6) / Canvas::TextWidth("x", scale)));
        canvas->Text(row.x + 6, TextY(row), text, selected ? selectedTextColour : textColour, scale);
    }
    // Fills the strip RowRect leaves free at the right, inside the list's border.
    const Rect bar{list.x + list.w - 2 - scrollBarWidth, list.y + 2, scrollBarWidth, list.h - 4};
    canvas->Fill(bar, 0xFFE8E8E8);
    if ((int)rows_.size() > visibleRows) {
        // The thumb's share of the bar is the visible share of the rows: 192 * 8 / 20 gives 76.
        // Very long lists keep at least 12 pixels.
        const int thumb = std::max(12, bar.h * visibleRows / (int)rows_.size());
        // Spreads first_ over the free height. With 20 rows, first_ at 12 gives 116 * 12 / 12, so
        // the thumb ends exactly at the bar's bottom. The enclosing test keeps the divisor above
        // zero.
        const int top = bar.y + (bar.h - thumb) * first_ / ((int)rows_.size() - visibleRows);
        const Rect thumbRect{bar.x, top, bar.w, thumb};
        canvas->Fill(thumbRect, dialogColour);
        canvas->Bevel(thumbRect, true);
    }

    DrawSwitch(canvas, WindowedRect(), "Windowed", choice_.windowed);
    DrawSwitch(canvas, AntiAliasingRect(), "Anti-aliasing", choice_.antiAliasing);
    DrawButton(canvas, OkRect(), "OK", pressed_ == Part::Ok, true);
    DrawButton(canvas, CancelRect(), "Cancel", pressed_ == Part::Cancel, false);
}

}  // namespace platform::sdl
