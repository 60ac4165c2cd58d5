// The screen-mode dialog apart from its window: layout, what keys and clicks
// do, and its picture.
#pragma once

#include "platform/modedialog.h"
#include "platform/sdl/canvas.h"

#include <string>
#include <vector>

namespace platform::sdl {

// "1024 x 768, 32-bit" and the like.
std::string ModeText(const D3DDISPLAYMODE& mode);

// The owner passes events in and redraws until state() is no longer Open, then reads choice() if
// it is Confirmed.
class ModeDialogView {
public:
    static constexpr int width = 400;
    static constexpr int height = 376;
    static constexpr int visibleRows = 8;

    enum class State { Open, Confirmed, Cancelled };

    // A start index past the end selects the last row; with no rows it becomes 0.
    ModeDialogView(std::vector<std::string> rows, const ModeDialogChoice& start);

    void OnKeyDown(int virtualKey);
    void OnMouseDown(int x, int y);
    void OnMouseUp(int x, int y);
    void OnWheel(int clicks);
    // Unlike the key and mouse handlers, this does not look at the current state.
    void Cancel() { state_ = State::Cancelled; }
    void Draw(Canvas* canvas) const;

    State state() const { return state_; }
    // Follows every change while the dialog is open and is not rolled back on cancel, so check
    // state() first.
    const ModeDialogChoice& choice() const { return choice_; }
    int firstVisibleRow() const { return first_; }

    // Layout, in client pixels.
    Rect ListRect() const;
    Rect RowRect(int visibleIndex) const;
    Rect WindowedRect() const;
    Rect AntiAliasingRect() const;
    Rect OkRect() const;
    Rect CancelRect() const;

private:
    enum class Part { None, Windowed, AntiAliasing, Ok, Cancel };
    Part PartAt(int x, int y) const;
    void Select(int row);
    void DrawSwitch(Canvas* canvas, const Rect& r, const char* label, bool on) const;
    void DrawButton(Canvas* canvas, const Rect& r, const char* label, bool pressed, bool isDefault) const;

    // In the order of the caller's modes, since modeIndex is used for both.
    std::vector<std::string> rows_;
    ModeDialogChoice choice_;
    // Index in rows_ of the top visible row.
    int first_ = 0;
    // The part the last press landed on, None after a release.
    Part pressed_ = Part::None;
    State state_ = State::Open;
};

}  // namespace platform::sdl
