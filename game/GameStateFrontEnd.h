// What the main-menu and campaign states share: a GUI manager sized to the
// display mode, the picture fading in from black over 2 s and out to black
// over the 1 s of Closing (drawn over the GUI), the music faded out while
// Closing, the cursor hidden until 1.25 s, and the mouse given to the GUI
// only from a time the state chooses.
#pragma once

#include "game/GameState.h"

#include <cstdint>

class GUIManager;

class GameStateFrontEnd : public GameState {
public:
    ~GameStateFrontEnd() override;
    // Deletes the GUI and with it every dialog.
    void DestroyObjects() override;
    void Render() override;

    // The GUI's font height for a back buffer: (H / 1024 + W / 1280) x 8 + 0.5, truncated.
    static unsigned long FontHeight(float width, float height);
    // Alpha of the black over the picture: 255 x min(fade, 1) while Closing,
    // else 255 x (1 - min(time / 2, 1)); 0 once the picture is up.
    static uint8_t FadeAlpha(float time, float fade, bool closing);
    // The cursor shows from 1.25 s of the state's time.
    static bool CursorShownAt(float time) { return time >= 1.25f; }

    GUIManager* GUI = nullptr;
    float fade = 0.0f;  // seconds spent Closing

protected:
    GameStateFrontEnd(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                      DirectShow* musicPlayer);
    // The GUI of the session's adapter; on the loader thread, which reads
    // only the session's adapter here.
    void MakeGUI();
    // On the main thread, which owns the window's cursor: the system arrow,
    // then the base step Ready to Running.
    bool BeginWithArrow();
    // Closing: the fade and the music go down; Finished once past a second.
    void UpdateClosing(float dt);
    void SetMusicVolume(int volume);
    // The message goes to the GUI while Running and from the given time on.
    void PassMouse(float fromTime, unsigned int message, unsigned long wParam, unsigned long lParam);
};
