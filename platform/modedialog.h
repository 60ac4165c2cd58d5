// The screen-mode dialog: a small window of its own listing the adapter's
// display modes with windowed and anti-aliasing switches, OK and Cancel.
#pragma once

#include "platform/d3d8.h"

#include <vector>

namespace platform {

struct ModeDialogChoice {
    UINT modeIndex = 0;    // index into the list given
    bool windowed = false;
    bool antiAliasing = false;
};

// Shows the dialog over the given modes; the choice given is the starting
// selection (index 0, none chosen, starts on the last mode). True with the
// choice filled in on OK, false on Cancel (or when the dialog cannot be
// shown). A confirmed mode of the list is also stored in
// "ScreenMode.ini" in the working directory, in the layout the game reads,
// so the game's next start goes on without asking; the keyboard focus goes
// back to the window that had it.
bool RunModeDialog(const std::vector<D3DDISPLAYMODE>& modes, ModeDialogChoice* choice);

}  // namespace platform
