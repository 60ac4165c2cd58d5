/*
 * Runs the dialog on a copy of the caller's values and writes them back only after a confirmed,
 * in-range choice, so a false result leaves them untouched.
 */
#include "game/ModeSelectionDialog.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "platform/modedialog.h"


bool LaunchModeSelectionDlg(uint32_t* modeIndex, bool* windowed, bool* antiAliasing, D3DClass* display,
                            unsigned int adapter) {
    if (!display || !modeIndex || !windowed || !antiAliasing) return false;
    const std::vector<D3DDISPLAYMODE>& modes = display->GetModes(adapter);

    platform::ModeDialogChoice choice;
    // An index past the list starts at entry 0; with an empty list the check after the dialog
    // still refuses it.
    choice.modeIndex = *modeIndex < modes.size() ? *modeIndex : 0;
    choice.windowed = *windowed;
    choice.antiAliasing = *antiAliasing;
    if (!platform::RunModeDialog(modes, &choice)) return false;
    if (choice.modeIndex >= modes.size()) {
        Logger::OutputLineF("LaunchModeSelectionDlg : mode %u is not in the list of %u", choice.modeIndex,
                            unsigned(modes.size()));
        return false;
    }
    *modeIndex = choice.modeIndex;
    *windowed = choice.windowed;
    *antiAliasing = choice.antiAliasing;
    return true;
}
