// The particle settings file: type after type, each a name line, the channel
// count and gravity, then per channel a header line (key count, end time,
// blend class, emission interval, and a comment if wished) and its key lines.
#include "engine/Logger.h"
#include "particles/cParticleEngine.h"
#include "platform/crt.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Reads numbers as scanf would (blanks and line breaks between them, a comma
// between two numbers of a line) and whole lines of any length; a '\r' before
// a line break is dropped, so files with Windows line ends read the same.
class SettingsScanner {
public:
    explicit SettingsScanner(std::string text) : text(std::move(text)) {}

    bool AtEnd() const { return pos >= text.size(); }

    // The next line that holds more than blanks; false at the end.
    bool NextNameLine(std::string* line) {
        // The name is taken from wherever the last read stopped, so the caller must first have
        // dropped the rest of a number line, or that remainder would come back as a name. Blanks
        // around the name are kept.
        while (!AtEnd()) {
            std::string candidate = ReadLine();
            if (candidate.find_first_not_of(" \t\v\f") != std::string::npos) {
                *line = std::move(candidate);
                return true;
            }
        }
        return false;
    }

    // On failure *value is untouched, but blanks and line breaks are already skipped, so Line()
    // then gives the line where the number was expected.
    bool Int(long long* value) {
        SkipBlanks();
        if (AtEnd()) return false;
        const char* start = text.c_str() + pos;
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(start, &end, 10);
        if (end == start) return false;
        // An overflowing number becomes plus or minus 2^62, still far outside an int, so a channel
        // count of 99999999999999999999 fails the caller's range check instead of wrapping into
        // it.
        if (errno == ERANGE) *value = v < 0 ? -(1LL << 62) : (1LL << 62);
        else *value = v;
        Advance(end - start);
        return true;
    }

    // strtof also accepts "nan" and "inf", and overflow yields infinity, so checking the range is
    // left to the caller.
    bool Float(float* value) {
        SkipBlanks();
        if (AtEnd()) return false;
        const char* start = text.c_str() + pos;
        char* end = nullptr;
        const float v = std::strtof(start, &end);
        if (end == start) return false;
        *value = v;
        Advance(end - start);
        return true;
    }

    // Only spaces and tabs are passed over, so the comma must stand on the same line as the number
    // before it; the number after it may follow on a later line.
    bool Comma() {
        while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (AtEnd() || text[pos] != ',') return false;
        Advance(1);
        return true;
    }

    // Numbers separated by commas; false when any is missing.
    bool Floats(float* values, int count) {
        // On failure the values before the missing one have already been written.
        for (int i = 0; i < count; ++i)
            if ((i > 0 && !Comma()) || !Float(&values[i])) return false;
        return true;
    }

    // Skips what is left of the current line, whatever its length.
    void SkipRestOfLine() {
        // At a line start nothing has been read from the line yet, so skipping would lose it. This
        // happens after a type whose last channel has no keys: the header's rest is already gone
        // and the next line is the next type's name.
        if (!atLineStart) ReadLine();
    }

    int Line() const { return line; }

private:
    std::string ReadLine() {
        const size_t end = text.find('\n', pos);
        std::string result = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!result.empty() && result.back() == '\r') result.pop_back();
        // A last line without a line break moves to the end of the text and leaves the line number
        // as it is.
        pos = end == std::string::npos ? text.size() : end + 1;
        if (end != std::string::npos) ++line;
        atLineStart = true;
        return result;
    }

    void SkipBlanks() {
        while (!AtEnd()) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
                atLineStart = true;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
                return;
            }
            ++pos;
        }
    }

    // Called once something on the line has been consumed, which is what makes SkipRestOfLine drop
    // the remainder.
    void Advance(ptrdiff_t count) {
        pos += static_cast<size_t>(count);
        atLineStart = false;
    }

    std::string text;
    size_t pos = 0;
    int line = 1;
    bool atLineStart = true;
};

// Appends to *text and fails only when the file cannot be opened; an empty file succeeds with
// nothing added.
bool ReadWholeFile(const char* path, std::string* text) {
    const platform::GameFile file(platform::OpenGameFile(path, "rb"));
    if (!file) return false;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text->append(chunk, got);
    return true;
}

}  // namespace

// Keeps log lines bounded: 64 characters appear whole, 65 become the first 64 and "...".
std::string cParticleEngine::LoggedName(const std::string& name) {
    constexpr size_t kShown = 64;
    return name.size() <= kShown ? name : name.substr(0, kShown) + "...";
}

// Types are stored one by one as they are completed, so an early return keeps those before the
// error and drops only the one being read.
void cParticleEngine::ReadSettings(const char* settingsFile) {
    std::string text;
    if (!settingsFile || !ReadWholeFile(settingsFile, &text)) {
        Logger::OutputLineF("Particle Engine: cParticleEngine::Init - could not open the particle settings file '%s'.",
                            settingsFile ? settingsFile : "");
        return;
    }
    SettingsScanner in(std::move(text));
    const char* file = settingsFile;

    std::string name;
    while (in.NextNameLine(&name)) {
        const std::string shown = LoggedName(name);
        const char* n = shown.c_str();
        long long channels = 0;
        float gravity = 0.0f;
        if (!in.Int(&channels) || !in.Comma() || !in.Float(&gravity)) {
            Logger::OutputLineF("Particle Engine: '%s' line %d: type '%s' has no channel count and gravity; reading stops.",
                                file, in.Line(), n);
            return;
        }
        // Checked before the type is built, so the count fits an int and no huge size is asked
        // for. With a wrong count the next name could not be located, hence the stop.
        if (channels < 0 || channels > cPEType::MAX_CHANNELS) {
            Logger::OutputLineF("Particle Engine: '%s' line %d: type '%s' has %lld channels (at most %d); reading stops.",
                                file, in.Line(), n, channels, cPEType::MAX_CHANNELS);
            return;
        }
        // A type found unusable is still read to its end, so the next one is found.
        bool usable = true;
        if (channels == 0) {
            Logger::OutputLineF("Particle Engine: '%s' line %d: type '%s' has no channels; it is left out.", file,
                                in.Line(), n);
            usable = false;
        }
        auto type = std::make_unique<cPEType>(static_cast<int>(channels));
        type->gravity = gravity;

        for (int c = 0; c < type->channelCount; ++c) {
            long long keyCount = 0, blend = 0;
            float endTime = 0.0f, interval = 0.0f;
            if (!in.Int(&keyCount) || !in.Comma() || !in.Float(&endTime) || !in.Comma() || !in.Int(&blend) ||
                !in.Comma() || !in.Float(&interval)) {
                Logger::OutputLineF("Particle Engine: '%s' line %d: channel %d of type '%s' has no complete header; reading stops.",
                                    file, in.Line(), c, n);
                return;
            }
            if (keyCount < 0 || keyCount > cPEType::MAX_KEYS) {
                Logger::OutputLineF("Particle Engine: '%s' line %d: channel %d of type '%s' has %lld keys (at most %d); reading stops.",
                                    file, in.Line(), c, n, keyCount, cPEType::MAX_KEYS);
                return;
            }
            // Drops the header's comment, which the first key's number would otherwise run into.
            // Key lines get no such skip between them, so text after a key's seventh number makes
            // the next read fail.
            in.SkipRestOfLine();

            std::vector<cPEStep> keys(static_cast<size_t>(keyCount));
            for (cPEStep& key : keys) {
                float v[7];
                if (!in.Floats(v, 7)) {
                    Logger::OutputLineF("Particle Engine: '%s' line %d: a key of channel %d of type '%s' is incomplete; reading stops.",
                                        file, in.Line(), c, n);
                    return;
                }
                key.time = v[0];
                key.alpha = v[1];
                key.red = v[2];
                key.green = v[3];
                key.blue = v[4];
                key.speed = v[5];
                key.size = v[6];
            }
            if (keyCount == 0) {
                Logger::OutputLineF("Particle Engine: '%s': channel %d of type '%s' has no keys; the type is left out.",
                                    file, c, n);
                usable = false;
            }
            // Written as a negation so that NaN is refused too. cParticleSystem::Frame subtracts
            // the interval until the accumulator falls below it, which would never end with zero.
            if (!(interval >= cPEType::MIN_INTERVAL)) {
                Logger::OutputLineF("Particle Engine: '%s': channel %d of type '%s' has the emission interval %g (at least %g); the type is left out.",
                                    file, c, n, static_cast<double>(interval), static_cast<double>(cPEType::MIN_INTERVAL));
                usable = false;
            }
            // Once false, usable stays false for the type: later channels are read only to get
            // past them.
            if (!usable) continue;

            type->endTimes[c] = endTime;
            type->intervals[c] = interval;
            // A negative end time means the channel emits without end, and it stays out of
            // longestEndTime. End times 2, -1 and 5 give a longest of 5 with anyForEver set, so
            // Frame never reports such an effect as finished.
            if (endTime < 0.0f) {
                type->forEver[c] = true;
                type->anyForEver = true;
            } else if (endTime > type->longestEndTime) {
                type->longestEndTime = endTime;
            }
            // Any blend class other than 1 passes false.
            type->SetKeys(c, keys, blend == 1);
        }
        in.SkipRestOfLine();

        // The line break is part of the stored key: cParticleSystem::Create appends the same "\n"
        // before it looks a type up.
        if (usable) StoreType(name + "\n", std::move(type));
    }
    Logger::OutputLineF("Particle Engine: %zu particle types read from '%s'.", types.size(), file);
}
