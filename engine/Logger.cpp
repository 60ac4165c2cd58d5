/*
 * Writes text to one log file shared by the whole program, and keeps a register of tagged
 * addresses that reports through the same log. Output goes through WriteLocked while Logger's lock
 * is held, and is dropped unless Initialise has opened a file that Destroy has not yet closed. The
 * register has a mutex of its own; a method needing both locks takes the logger's first.
 */
#include "engine/Logger.h"

#include <cstdarg>
#include <cstdint>

FILE* Logger::FP = nullptr;
Logger::Mode Logger::mMode = Logger::HTML;
// Shared by the formatting methods and by the overloads without arguments, which write whatever it
// holds.
char Logger::buffer[1024];

namespace {
constexpr const char* kOpenBanner = "*****************Opened a log file*****************";
constexpr const char* kCloseBanner = "*******************Closing log file...";

unsigned long long AddressValue(const void* address) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address));
}
}  // namespace

std::recursive_mutex& Logger::Lock() {
    // Built on first use, so logging works even from the constructors of other static objects. It
    // is recursive because MemLogger holds it while calling OutputLineF, which takes it again.
    static std::recursive_mutex lock;
    return lock;
}

// The caller must hold Lock(). Flushing after each write keeps the text in the file if the program
// then crashes.
void Logger::WriteLocked(const char* text, bool lineEnd) {
    if (!FP) return;
    fputs(text ? text : "", FP);
    if (lineEnd) {
        if (mMode == PLAIN)
            fputc('\n', FP);
        else if (mMode == HTML)
            fputs("<br>", FP);
    }
    fflush(FP);
}

void Logger::Initialise(const char* path, Mode mode) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    mMode = mode;
    if (FP) {
        WriteLocked("Logger::Trying to initialise when already have a file open!", true);
        return;
    }
    FP = path ? fopen(path, "w") : nullptr;
    if (!FP) {
        // A null or unusable path falls back to this file, whose first line names the path
        // refused. If it cannot be opened either, FP stays null and output is dropped.
        FP = fopen("EMERGENCY LOG.txt", "w");
        if (!FP) return;
        WriteLocked("***Logger::Path specified (", false);
        WriteLocked(path ? path : "", false);
        WriteLocked(") was invalid***", true);
    }
    WriteLocked(kOpenBanner, true);
}

void Logger::Destroy() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (!FP) return;
    WriteLocked(kCloseBanner, true);
    fclose(FP);
    // Makes later output a no-op and lets Initialise open a file again.
    FP = nullptr;
}

void Logger::OutputText(const char* text) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    WriteLocked(text, false);
}

void Logger::OutputText() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    // The text may fill the whole array, so the last byte is forced to be a terminator.
    buffer[sizeof(buffer) - 1] = '\0';
    WriteLocked(buffer, false);
}

void Logger::OutputLine(const char* text) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    WriteLocked(text, true);
}

void Logger::OutputLine() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    buffer[sizeof(buffer) - 1] = '\0';
    WriteLocked(buffer, true);
}

void Logger::OutputLineF(const char* format, ...) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off. No argument may point into buffer, since it is
    // overwritten while being read.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    WriteLocked(buffer, true);
}

void Logger::OutputTextF(const char* format, ...) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    WriteLocked(buffer, false);
}

std::map<void*, std::string>& MemLogger::mData() {
    static std::map<void*, std::string> data;
    return data;
}

// Not recursive, so a method holding it must not call another that takes it: Report reads
// data.size() rather than calling Count.
std::mutex& MemLogger::Mutex() {
    static std::mutex lock;
    return lock;
}

void MemLogger::Add(const char* tag, void* address) {
    // The logger's lock first, always: a caller may hold it while it registers.
    std::lock_guard<std::recursive_mutex> logHold(Logger::Lock());
    std::lock_guard<std::mutex> hold(Mutex());
    auto& data = mData();
    // The first tag stays: adding an address under "A" and then "B" logs the second call and keeps
    // "A".
    if (data.count(address)) {
        Logger::OutputLineF("MemLogger::Add - element (%s,%llx)' already stored!", tag ? tag : "",
                            AddressValue(address));
        return;
    }
    data.emplace(address, tag ? tag : "");
}

void MemLogger::Remove(void* address, const char* tag) {
    std::lock_guard<std::recursive_mutex> logHold(Logger::Lock());
    std::lock_guard<std::mutex> hold(Mutex());
    auto& data = mData();
    auto it = data.find(address);
    if (it == data.end()) {
        Logger::OutputLineF("MemLogger::Remove - element '%s' @ 0x%llx does not exist!", tag ? tag : "",
                            AddressValue(address));
        return;
    }
    data.erase(it);
}

void MemLogger::Report() {
    std::lock_guard<std::recursive_mutex> logHold(Logger::Lock());
    std::lock_guard<std::mutex> hold(Mutex());
    auto& data = mData();
    Logger::OutputLineF("MemLogger::Report - %d elements stored", static_cast<int>(data.size()));
    // Both locks are held throughout, so the entries match the count just logged; the map yields
    // them in address order.
    for (const auto& [address, tag] : data)
        Logger::OutputLineF("MemLogger::Report - element (%s,%llx)", tag.c_str(), AddressValue(address));
}

// Logs nothing, so the register's own mutex is enough. The tag is copied out under it, and is left
// untouched when the address is unknown.
bool MemLogger::Contains(void* address, std::string* tag) {
    std::lock_guard<std::mutex> hold(Mutex());
    auto& data = mData();
    auto it = data.find(address);
    if (it == data.end()) return false;
    if (tag) *tag = it->second;
    return true;
}

size_t MemLogger::Count() {
    std::lock_guard<std::mutex> hold(Mutex());
    return mData().size();
}
