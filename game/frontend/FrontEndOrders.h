// What the front end's buttons order, apart from the widgets that carry them:
// each writes the session record and ends the state that showed the button.
#pragma once

#include <string>

class GameState;

namespace frontend {

// The state fades out; proceed tells the main loop what follows it: onward
// when set, back to the main menu when a campaign state clears it.
void CloseState(GameState* state, bool proceed);
// A campaign afresh: no saved game, nothing pending.
void StartNewGame(GameState* menuState);
// The saved game of that name in the save folder goes to the campaign state.
void LoadSavedGame(GameState* menuState, const std::string& fileName);
// The program ends once the state has faded out.
void ExitGame(GameState* menuState);

}  // namespace frontend
