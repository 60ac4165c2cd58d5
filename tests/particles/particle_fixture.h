// An engine read from a settings file that a test writes, with the log
// captured, and no device: effects run but are not drawn.
#pragma once

#include "particles/cParticleEngine.h"
#include "tests/engine/logger_testfile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace particletest {

// One channel of key count 2 that lives "life" seconds, emitted every
// interval while the system is at most endTime old.
inline std::string TwoKeyType(const std::string& name, float endTime, float interval, float life = 1.0f,
                              int additive = 1, float gravity = 0.0f) {
    return name + "\n1, " + std::to_string(gravity) + "\n2, " + std::to_string(endTime) + ", " +
           std::to_string(additive) + ", " + std::to_string(interval) + "\n0, 1, 1, 1, 1, 0, 1\n" +
           std::to_string(life) + ", 1, 1, 1, 1, 0, 1\n";
}

class EngineTest : public ::testing::Test {
protected:
    // Writes the file as given (no line-end translation) and reads it.
    void Load(const std::string& settings) {
        const std::string path = std::filesystem::absolute(enginetest::PerTestFile("particles", ".txt")).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << settings;
        engine = std::make_unique<cParticleEngine>();
        engine->Init(nullptr, path.c_str(), nullptr);
    }

    cPEType* Type(const std::string& name) const { return engine->GetType(name + "\n"); }

    // The one running system whose emitter is this one.
    const cParticleSystem* SystemOf(const cPEEmitter* emitter) const {
        for (const cParticleSystem& system : engine->GetSystems())
            if (system.GetEmitter() == emitter) return &system;
        return nullptr;
    }

    LogCapture log{enginetest::PerTestFile("particles-log", ".txt")};
    std::unique_ptr<cParticleEngine> engine;
};

}  // namespace particletest
