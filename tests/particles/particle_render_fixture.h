// Particle effects drawn in a real OpenGL frame (see OrthoFrameTest).
#pragma once

#include "engine/D3DClass.h"
#include "particles/cParticleEngine.h"
#include "tests/engine/ortho_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace particletest {

class ParticleRenderTest : public enginetest::OrthoFrameTest {
protected:
    void TearDown() override {
        engine.reset();
        DeviceTest::TearDown();
    }

    // Settings written by the test; textureFile null draws untextured (white).
    void LoadEngine(const std::string& settings, const char* textureFile = nullptr) {
        const std::string path = std::filesystem::absolute(enginetest::PerTestFile("effects", ".txt")).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << settings;
        LoadEngineFrom(path.c_str(), textureFile);
    }
    void LoadEngineFrom(const char* settingsFile, const char* textureFile) {
        engine = std::make_unique<cParticleEngine>();
        engine->Init(d3d.get(), settingsFile, textureFile);
    }

    cPEEmitter* StartAt(const std::string& name, float scale, float x, float y, float z = 10.0f) {
        cPEEmitter* emitter = engine->Create(name, scale);
        if (emitter) D3DXMatrixTranslation(&emitter->transform, x, y, z);
        return emitter;
    }

    // One frame cleared to black with the engine's Render.
    std::vector<uint32_t> Draw() {
        return Frame(0xFF000000, [this] { engine->Render(); });
    }

    std::unique_ptr<cParticleEngine> engine;
};

}  // namespace particletest
