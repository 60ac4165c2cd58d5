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
#include <filesystem>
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
        Unload();
        bFatalError = false;
    }

    // Deletes the mission state, the main loop no longer holding it.
    void Unload() {
        if (CurrentState == mission) CurrentState = LoadState;
        delete mission;
        mission = nullptr;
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

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A start file of the data set with every match of a text replaced,
    // written into the game folder.
    std::string Edited(const char* startFile, const std::string& from, const std::string& to,
                       const char* name = "edited.sav") {
        std::string s = ReadText(std::string(TESS_DATA_SET_DIR) + "/data/campaign/" + startFile);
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

    // Makes data\campaign a folder of the test's own (the rest of the data
    // still the data set's), so that a test can add campaign files to it.
    void UseOwnCampaignFolder() {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(TESS_DATA_SET_DIR) / "data";
        fs::remove("data");
        fs::create_directories("data/campaign");
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "campaign")
                fs::create_directory_symlink(entry.path(), fs::path("data") / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(source / "campaign"))
            fs::create_symlink(entry.path(), fs::path("data/campaign") / entry.path().filename());
    }

    ShellDisplay display;
    ScopedGameFolder folder;
    GameStateInGame* mission = nullptr;
    int loadingFrames = 0;
};
