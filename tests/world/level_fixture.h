// A level in a game folder of its own, for the level's tests.
//
// The folder's "data" mirrors the generated data set through links; its
// "maps" and "Textures" are real folders whose files are linked one by one,
// so a test can add a hand-made map or take a single file away. The device
// is the engine tests' D3DClass (null renderer unless a test asks for OpenGL).
#pragma once

#include "engine/terrain/MapFile.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/engine/terrain/MapBytes.h"
#include "world/RTSGameLevel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace leveltest {

namespace fs = std::filesystem;

class GameFolder {
public:
    GameFolder() {
        previous = fs::current_path();
        std::string pattern = (previous / "level-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a folder under " << previous;
            return;
        }
        path = pattern;
        const fs::path source = fs::path(TESS_DATA_SET_DIR) / "data";
        fs::create_directories(path / "data");
        for (const auto& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (name == "maps" || name == "Textures") {
                fs::create_directories(path / "data" / name);
                for (const auto& file : fs::directory_iterator(entry.path()))
                    fs::create_symlink(file.path(), path / "data" / name / file.path().filename());
            } else {
                fs::create_symlink(entry.path(), path / "data" / name);
            }
        }
        fs::current_path(path);
    }
    ~GameFolder() {
        if (path.empty()) return;
        fs::current_path(previous);
        std::error_code error;
        fs::remove_all(path, error);  // the links, not the data set
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(path / relative, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Remove(const std::string& relative) const { fs::remove(path / relative); }

    fs::path path;

private:
    fs::path previous;
};

inline D3DLIGHT8 TestLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    light.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

// The bytes of a whole map file of the shape.
inline std::string MapFileBytes(const terrain_test::MapShape& shape, const D3DLIGHT8& light = TestLight(),
                                float version = LevFile::VERSION, float spacing = 1.0f) {
    LevFileHeader header = LevFile::MakeHeader(0x1234u, static_cast<uint8_t>(shape.log2Map),
                                               static_cast<uint8_t>(shape.log2Leaf), spacing, 0.33f);
    header.version = version;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    bytes.append(reinterpret_cast<const char*>(&light), sizeof(light));
    const terrain_test::Bytes tree = terrain_test::TreeBytes(shape);
    bytes.append(reinterpret_cast<const char*>(tree.data()), tree.size());
    return bytes;
}

// Three ground types from the generated textures; type 2 is the resource ground.
inline const char* const kThreeTextures = "3\ndata\\Textures\\sand.dds\ndata\\Textures\\grass.dds\n"
                                          "data\\Textures\\energium.dds\n";

class LevelTest : public enginetest::DeviceTest {
protected:
    void TearDown() override {
        level.reset();
        DeviceTest::TearDown();
    }

    // A device on adapter 0 and a level set up with the texture list.
    bool MakeLevel(const char* list = "data\\Textures\\Game Textures.dat",
                   platform::testing::Renderer renderer = platform::testing::Renderer::Null) {
        if (!OpenWithDevice(renderer)) return false;
        level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        return level->D3DInit(d3d.get(), list, nullptr);
    }

    // Writes a hand-made map as "data\maps\<name>.lev" and loads it.
    bool LoadShape(const terrain_test::MapShape& shape, const std::string& name = "hand",
                   const D3DLIGHT8& light = TestLight()) {
        folder.Write("data/maps/" + name + ".lev", MapFileBytes(shape, light));
        return level->LoadFromFile(name.c_str());
    }

    GameFolder folder;
    std::unique_ptr<RTSGameLevel> level;
};

}  // namespace leveltest
