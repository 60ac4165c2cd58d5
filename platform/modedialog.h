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
// selection. True with the choice filled in on OK, false on Cancel (or when
// the dialog cannot be shown).
bool RunModeDialog(const std::vector<D3DDISPLAYMODE>& modes, ModeDialogChoice* choice);

}  // namespace platform
