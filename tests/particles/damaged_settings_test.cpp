// Damaged copies of the generated particle settings file, by bytes and by
// structure: each either loads or is refused with a log line, and whatever
// it loads can be started, stepped and drawn without a crash or a hang.
#include "tests/particles/particle_render_fixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using particletest::ParticleRenderTest;

size_t Pick(std::mt19937& rng, size_t bound) {
    return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(rng) : 0;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Where the numbers of the text are: runs of number characters holding a digit.
std::vector<std::pair<size_t, size_t>> NumberSpans(const std::string& text) {
    auto numeric = [](char c) { return std::isdigit((unsigned char)c) || c == '.' || c == '-' || c == '+'; };
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t i = 0; i < text.size();) {
        if (!numeric(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool digit = false;
        while (end < text.size() && (numeric(text[end]) || text[end] == 'e' || text[end] == 'E'))
            digit |= std::isdigit((unsigned char)text[end++]) != 0;
        if (digit) spans.emplace_back(i, end - i);
        i = end;
    }
    return spans;
}

// One to three kinds of damage a hand-edited or hostile settings file could
// hold: numbers at their edges or off by one (key counts that do not match
// the keys that follow), lines removed, repeated or swapped, other line ends,
// and names that are huge or look like paths.
std::string DamageStructure(const std::string& text, std::mt19937& rng) {
    static const char* const edges[] = {"0",    "-1",   "1e38", "3.5e38", "99999999999999999999", "nan", "inf",
                                        "-inf", "",     "x",    "1e-45",  "2147483647", "-2147483648", "0.0001",
                                        "64",   "256",  "257",  "0x10",   "1e9"};
    static const char* const names[] = {"..\\..\\outside", "/etc/passwd", "C:\\name", ""};
    std::string out = text;
    const int kinds = 1 + (int)Pick(rng, 3);
    for (int k = 0; k < kinds; ++k) {
        std::vector<std::string> lines = SplitLines(out);
        const size_t at = Pick(rng, lines.size());
        switch (Pick(rng, 7)) {
        case 0:
        case 1: {
            const auto spans = NumberSpans(out);
            if (spans.empty()) break;
            const auto [start, length] = spans[Pick(rng, spans.size())];
            std::string value = edges[Pick(rng, std::size(edges))];
            if (Pick(rng, 3) == 0) {  // off by one instead
                // Numbers already at an edge from an earlier damage stay clear of overflow.
                const long long n = std::clamp(std::atoll(out.substr(start, length).c_str()), -(1LL << 40), 1LL << 40);
                value = std::to_string(n + (Pick(rng, 2) ? 1 : -1));
            }
            out.replace(start, length, value);
            continue;
        }
        case 2: lines.erase(lines.begin() + at); break;
        case 3: lines.insert(lines.begin() + at, lines[at]); break;
        case 4: std::swap(lines[at], lines[Pick(rng, lines.size())]); break;
        case 5: {
            const std::string eol = Pick(rng, 2) ? "\r\n" : "\r";
            out.clear();
            for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? eol : "");
            continue;
        }
        default:
            lines[at] = Pick(rng, 2) ? std::string(5000 + Pick(rng, 5000), 'N') : names[Pick(rng, std::size(names))];
            break;
        }
        out.clear();
        for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    }
    return out;
}

// What the reader promises of every type it keeps, whatever the file held.
void ExpectSound(const cPEType& type, const std::string& name) {
    ASSERT_GE(type.channelCount, 1) << name;
    ASSERT_LE(type.channelCount, cPEType::MAX_CHANNELS) << name;
    ASSERT_EQ(type.firstKeys.size(), size_t(type.channelCount)) << name;
    for (int c = 0; c < type.channelCount; ++c) {
        EXPECT_GE(type.intervals[c], cPEType::MIN_INTERVAL) << name << " channel " << c;
        int keys = 1;
        for (const cPEStep* key = &type.firstKeys[c]; !key->last; key = key->next, ++keys)
            ASSERT_TRUE(key->next && keys < cPEType::MAX_KEYS) << name << " channel " << c;
    }
}

class DamagedSettingsTest : public ParticleRenderTest {
protected:
    // Loads one damaged file, then runs a few effects of every type it gave.
    void Use(const std::string& text) {
        const std::string path = std::filesystem::absolute(enginetest::PerTestFile("damaged", ".txt")).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        roundLog.emplace(logPath);
        LoadEngineFrom(path.c_str(), nullptr);

        // A type's name is one whole line of the file, without a Windows line end.
        std::set<std::string> loaded;
        for (std::string line : SplitLines(text)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (const cPEType* type = engine->GetType(line + "\n"))
                if (loaded.insert(line).second) ExpectSound(*type, line);
        }
        EXPECT_LE(loaded.size(), engine->GetTypeCount());
        // Loaded with its count logged, or refused where reading stopped.
        EXPECT_TRUE(roundLog->Count("particle types read from") == 1 || roundLog->Count("reading stops") == 1)
            << (roundLog->Lines().empty() ? std::string() : roundLog->Lines().back());

        std::vector<cPEEmitter*> emitters;
        for (const std::string& name : loaded)
            for (float scale : {1.0f, 0.5f})
                if (cPEEmitter* emitter = StartAt(name, scale, float(emitters.size() % 7) - 3.0f, 0.0f)) {
                    emitter->direction = D3DXVECTOR3(0.0f, 0.001f, 0.0f);
                    emitters.push_back(emitter);
                }
        EXPECT_EQ(emitters.size(), 2 * loaded.size());
        for (int step = 0; step < 300; ++step) {
            engine->Frame(0.02f);
            if (step == 150 && !emitters.empty()) engine->ReleaseSystem(emitters.front());
            if (step % 100 == 99) Draw();
        }
        for (const cParticleSystem& system : engine->GetSystems())
            EXPECT_LE(size_t(system.GetParticleCount()), cParticleSystem::MAX_PARTICLES);
        for (cPEEmitter* emitter : emitters)
            if (engine->IsValidEmitter(emitter)) engine->ReleaseSystem(emitter);
        EXPECT_TRUE(engine->GetSystems().empty());
        engine.reset();
        roundLog.reset();
    }

    const std::string logPath = enginetest::PerTestFile("damaged-log", ".txt");
    std::optional<LogCapture> roundLog;
};

TEST_F(DamagedSettingsTest, GeneratedFileDamagedLoadsOrIsRefused) {
    std::ifstream file(TESS_DATA_SET_DIR "/data/GFX/PSSettings.txt", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    std::mt19937 rng(20261219);
    const int rounds = testsupport::MutationRounds(50);
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
        std::string damaged;
        if (round % 2) {
            const testsupport::Bytes bytes = testsupport::Mutate(testsupport::Bytes(good.begin(), good.end()), rng);
            damaged.assign(bytes.begin(), bytes.end());
        } else {
            damaged = DamageStructure(good, rng);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        Use(damaged);
    }
}

}  // namespace
