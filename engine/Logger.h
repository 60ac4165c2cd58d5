// The game's one log file and the registry of live tracked allocations.
#pragma once

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

class Logger {
public:
    // Any other value gives lines no end at all.
    enum Mode : int {
        PLAIN = 0,  // lines end with a newline
        HTML = 1,   // lines end with "<br>" and no newline
    };

    static void Initialise(const char* path, Mode mode);
    static void Destroy();

    static void OutputText(const char* text);
    static void OutputText();
    static void OutputLine(const char* text);
    static void OutputLine();

    // Formats and writes under the logger's lock; the text is cut at 1023
    // characters, so no caller can overrun the shared line.
    static void OutputLineF(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void OutputTextF(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Held by callers that format into `buffer` themselves before OutputLine().
    static std::recursive_mutex& Lock();

    static FILE* FP;
    static Mode mMode;
    static char buffer[1024];

private:
    static void WriteLocked(const char* text, bool lineEnd);
};

class MemLogger {
public:
    static void Add(const char* tag, void* address);
    static void Remove(void* address, const char* tag);
    static void Report();

    // For tests: whether an address is registered, and its tag.
    static bool Contains(void* address, std::string* tag = nullptr);
    static size_t Count();

private:
    static std::map<void*, std::string>& mData();
    static std::mutex& Mutex();
};
