/*
 * Each order records its request in the shared GameState::TheGameSession and then marks the menu
 * state as closing. CloseState only sets fields and deletes nothing, so the state is still valid
 * when an order returns.
 */
#include "game/frontend/FrontEndOrders.h"

#include "game/GameState.h"
#include "game/frontend/SavedGameDetails.h"

namespace frontend {

void CloseState(GameState* state, bool proceed) {
    state->proceed = proceed;
    state->status = GameState::Closing;
}

void StartNewGame(GameState* menuState) {
    GameSession& session = GameState::TheGameSession;
    // Both fields are reset so that an earlier LoadSavedGame leaves no trace in the new campaign.
    session.savedGameFile.clear();
    session.campaignFilePending = false;
    CloseState(menuState, true);
}

void LoadSavedGame(GameState* menuState, const std::string& fileName) {
    GameSession& session = GameState::TheGameSession;
    session.campaignFilePending = true;
    session.savedGameFile = SavedGamePath(fileName);
    CloseState(menuState, true);
}

void ExitGame(GameState* menuState) {
    GameState::TheGameSession.exitRequested = true;
    CloseState(menuState, true);
}

}  // namespace frontend
