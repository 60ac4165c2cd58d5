// The screen-mode dialog over one adapter's display modes.
#pragma once

#include <cstdint>

class D3DClass;

// Shows the dialog starting from the values given. True when the player
// confirmed, with the three values holding the choice (the index is one into
// the adapter's mode list); false on Cancel or when it cannot be shown.
bool LaunchModeSelectionDlg(uint32_t* modeIndex, bool* windowed, bool* antiAliasing, D3DClass* display,
                            unsigned int adapter);
