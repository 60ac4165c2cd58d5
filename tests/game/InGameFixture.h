// A mission loaded as the game loads it: the shell's display (OpenGL under
// SDL's offscreen driver), a game folder linked to the data set, and an
// in-game state taken through its load steps on the loader thread while the
// loading screen draws.
//
//   InGameTest: mission = Load("data\\campaign\\mission_1.sav");
#pragma once

#include "game/GameShell.h"
#include "game/GameStateInGame.h"
#include "game/GameStateLoadingScreen.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

class InGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Ready());
        bFatalError = false;
        GameState::TheGameSession = GameSession{};
        LoadState = new GameStateLoadingScreen(keys, d3d, PRS, nullptr, nullptr);
        LoadState->LoadStart();
        LoadState->LoadContinue();
        LoadState->LoadComplete();
        LoadState->Begin();
    }
    void TearDown() override {
        JoinLoaderThread();
        if (CurrentState == mission) CurrentState = nullptr;
        delete mission;
        mission = nullptr;
        bFatalError = false;
    }

    // The state made for the in-game stage, loaded from the file on the loader
    // thread while the main loop draws the loading screen; Running when it
    // loaded, else null with the fatal error raised.
    GameStateInGame* Load(const std::string& savedGame) {
        GameState::TheGameSession.savedGameFile = savedGame;
        mission = static_cast<GameStateInGame*>(CreateStateForStage(GS_INGAME));
        NewState = mission;
        CurrentState = LoadState;
        loadingFrames = 0;
        if (!StartLoaderThread(NewStateProc, mission, THREAD_PRIORITY_HIGHEST)) return nullptr;
        for (int i = 0; i < 3000 && !bFatalError && CurrentState != mission; ++i) {
            RunFrame();  // adopts the state once Ready, else draws the loading screen
            ++loadingFrames;
        }
        if (bFatalError) {
            JoinLoaderThread();
            NewState = nullptr;
            CurrentState = LoadState;
            return nullptr;
        }
        // The frame that adopted the state also began it.
        if (CurrentState != mission) return nullptr;
        return mission->Status() == GameState::Running ? mission : nullptr;
    }

    // A start file of the data set with every match of a text replaced,
    // written into the game folder.
    std::string Edited(const char* startFile, const std::string& from, const std::string& to,
                       const char* name = "edited.sav") {
        std::ifstream in(std::string(TESS_DATA_SET_DIR) + "/data/campaign/" + startFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        size_t replaced = 0;
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
            s.replace(at, from.size(), to);
            ++replaced;
        }
        EXPECT_GT(replaced, 0u) << from;
        std::ofstream(name) << s;
        return name;
    }

    // A start file of the data set changed through its document.
    std::string EditedDocument(const char* startFile, const std::function<void(TiXmlDocument&)>& edit,
                               const char* name = "edited.sav") {
        TiXmlDocument doc;
        EXPECT_TRUE(doc.LoadFile((std::string(TESS_DATA_SET_DIR) + "/data/campaign/" + startFile).c_str()));
        edit(doc);
        doc.SaveFile(name);
        return name;
    }

    ShellDisplay display;
    ScopedGameFolder folder;
    GameStateInGame* mission = nullptr;
    int loadingFrames = 0;
};
