// File search as the load dialog uses it, file times and SearchPath.
#include "platform/crt/filetime_internal.h"
#include "platform/win32.h"
#include "tests/platform/crt_tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 2026-12-17 09:05:03 UTC in 100 ns steps since 1601.
constexpr uint64_t knownFileTime = 134419719030000000ULL;
// The same moment in Unix seconds: (1797498303 + 11644473600) * 10000000 gives knownFileTime,
// where 11644473600 is the number of seconds from 1601 to 1970.
constexpr time_t knownUnixTime = 1797498303;

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t ValueOf(const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }
FILETIME FromValue(uint64_t v) { return FILETIME{(DWORD)v, (DWORD)(v >> 32)}; }

class FindFileTest : public ::testing::Test {
protected:
    // The names mix upper and lower case, one has no dot, and one is a folder named like a save,
    // so that case, wildcards and attributes can all be tested against the same tree.
    void SetUp() override {
        root = folder.path();
        folder.MakeFolder("Save");
        folder.Write("Save/00000001.sav", "second");
        folder.Write("Save/00000000.SAV", "first!!");
        folder.Write("Save/campaign.s_v", "x");
        folder.Write("Save/notes.txt", "x");
        folder.Write("Save/README", "x");
        folder.MakeFolder("Save/old.sav");
        // The first entry is the access time and the second the modification time. They differ by
        // half a second, so a mix-up of the two shows in the record. They are set after the write,
        // which would otherwise replace them.
        const timespec times[2] = {{knownUnixTime, 0}, {knownUnixTime, 500000000}};
        ASSERT_EQ(utimensat(AT_FDCWD, (root + "/Save/00000000.SAV").c_str(), times, 0), 0);
    }

    // Collects the matches in the order the search gives them, or an empty list when nothing is
    // found. FindFirstFile already delivers the first record, hence the loop that tests at its
    // end.
    std::vector<std::string> Names(const std::string& pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile((root + pattern).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do names.push_back(data.cFileName);
        while (FindNextFile(find, &data));
        // Read before FindClose, which might change the last error. It tells a normal end of the
        // search from a failure halfway.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        return names;
    }

    crttest::TempFolder folder;
    std::string root;
};

TEST_F(FindFileTest, PatternsMatchWithoutRegardToCaseInAFixedOrder) {
    using Names_ = std::vector<std::string>;
    // The folder on disk is "Save", so case is ignored in the folder part as well as in the file
    // name, and backslashes work as separators.
    EXPECT_EQ(Names("\\save\\*.sav"), (Names_{"00000000.SAV", "00000001.sav", "old.sav"}));
    // A question mark stands for one character, so both numbered saves match but old.sav does not.
    EXPECT_EQ(Names("\\SAVE\\0000000?.sav"), (Names_{"00000000.SAV", "00000001.sav"}));
    EXPECT_EQ(Names("\\save\\*1*"), (Names_{"00000001.sav"}));
    EXPECT_EQ(Names("\\save\\campaign.S_V"), (Names_{"campaign.s_v"}));
    // Five files and one folder. The total also shows that no "." or ".." entries are reported.
    EXPECT_EQ(Names("\\save\\*.*").size(), 6u);  // names without a dot too
    // README comes last, after old.sav, so the order ignores case. Plain byte order would put the
    // capital R before campaign.s_v.
    EXPECT_EQ(Names("\\save\\*"), (Names_{"00000000.SAV", "00000001.sav", "campaign.s_v", "notes.txt", "old.sav", "README"}));
}

TEST_F(FindFileTest, RecordsCarrySizeAttributesAndTimes) {
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((root + "\\save\\*.sav").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "00000000.SAV");
    EXPECT_EQ(data.nFileSizeLow, 7u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // Half a second is 5000000 steps of 100 ns, so the fraction from the file system is kept.
    EXPECT_EQ(ValueOf(data.ftLastWriteTime), knownFileTime + 5000000);

    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&data.ftLastWriteTime, &st));
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 17);
    EXPECT_EQ(st.wDayOfWeek, 4);  // Thursday
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 3);
    EXPECT_EQ(st.wMilliseconds, 500);

    // The first step passes over 00000001.sav and the second reaches the folder old.sav, in the
    // order of the pattern test above.
    ASSERT_TRUE(FindNextFile(find, &data));
    ASSERT_TRUE(FindNextFile(find, &data));
    EXPECT_STREQ(data.cFileName, "old.sav");
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FindNextFile(find, &data));
    EXPECT_TRUE(FindClose(find));
    // The first close ended the handle's life, so a second one is refused with an error.
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// The last error separates a folder without a match from a folder that does not exist, and both
// from a null pattern.
TEST_F(FindFileTest, NothingFoundIsAnInvalidHandleWithTheReason) {
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile((root + "\\save\\*.xyz").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile((root + "\\nowhere\\*.sav").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &data));
}

// Days of the week count from Sunday as 0. The year 2000 is a leap year because it divides by 400,
// and the two rows for 29 February check both ends of that day, 86399 seconds apart.
TEST(FileTimeTest, SystemTimeOfKnownMoments) {
    struct Case {
        uint64_t value;
        WORD year, month, day, dayOfWeek, hour, minute, second;
    } cases[] = {
        {0, 1601, 1, 1, 1, 0, 0, 0},                              // the start: a Monday
        {116444736000000000ULL, 1970, 1, 1, 4, 0, 0, 0},          // a Thursday
        {knownFileTime, 2026, 12, 17, 4, 9, 5, 3},
        {125962560000000000ULL, 2000, 2, 29, 2, 0, 0, 0},         // leap day, a Tuesday
        {125963423990000000ULL, 2000, 2, 29, 2, 23, 59, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const FILETIME ft = FromValue(c.value);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
    }
    // One step past the largest signed 64-bit value. The conversion refuses it and does not wrap
    // round.
    const FILETIME tooLarge = FromValue(0x8000000000000000ULL);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

// A file's times come from its file system, which may hold any 64-bit second
// count (tmpfs does): those outside a FILETIME's range are held at its ends,
// and the conversions that follow stay within it.
TEST(FileTimeTest, FileSystemTimesBeyondTheRangeAreHeldAtItsEnds) {
    // The largest value the conversions accept. It splits into 922337203685 seconds and 4775807
    // steps; less the 11644473600 seconds up to 1970 that is 910692730085 seconds and 477580700
    // ns, the last moment in the table. Another 100 ns would pass the limit.
    constexpr uint64_t last = 0x7FFFFFFFFFFFFFFFULL;
    struct Case {
        int64_t seconds;
        long nanoseconds;
        uint64_t value;
    } cases[] = {
        {knownUnixTime, 500000000, knownFileTime + 5000000},
        {-11644473600LL, 0, 0},                      // 1601-01-01, the first moment
        {-11644473601LL, 0, 0},
        {-1000000000000000LL, 0, 0},
        {INT64_MIN, 0, 0},
        {910692730085LL, 477580700, last},           // the last moment
        {910692730085LL, 477580800, last},
        {1000000000000000LL, 0, last},
        {INT64_MAX, 999999999, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ValueOf(platform::crt::FileTimeOf(timespec{time_t(c.seconds), c.nanoseconds})), c.value);
    }

    const char* before = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer is only
    // compared with null, to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    // A POSIX zone string gives what must be added to local time to reach UTC, so -2 means two
    // hours ahead. The time functions are sure to use it only after tzset.
    setenv("TZ", "TST-2", 1);
    tzset();
    const FILETIME latest = FromValue(last);
    FILETIME local;
    // Adding two hours to the last moment would leave the range, so the result is held at the same
    // end value, which still converts to a date.
    ASSERT_TRUE(FileTimeToLocalFileTime(&latest, &local));
    EXPECT_EQ(ValueOf(local), last);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wYear, 30828);
    const FILETIME tooLarge = FromValue(0x8000000000000000ULL);
    EXPECT_FALSE(FileTimeToLocalFileTime(&tooLarge, &local));
    // The zone belongs to the whole process, so later tests would see TST if it were not put back.
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(FileTimeTest, LocalTimeAddsTheZonesOffset) {
    const char* before = getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", "TST-2", 1);  // two hours east of UTC, no summer time
    tzset();
    const FILETIME utc = FromValue(knownFileTime);
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // Two hours are 72000000000 steps of 100 ns. The product is formed in 64 bits because it does
    // not fit in 32.
    EXPECT_EQ(ValueOf(local), knownFileTime + 2ULL * 3600 * 10000000);
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(FindFileTest, SearchPathFindsInTheFoldersGiven) {
    char buffer[MAX_PATH];
    LPSTR filePart = nullptr;
    // The first folder does not exist and must be passed over without ending the search.
    const std::string folders = "/nonexistent;" + root + "\\save";
    // The name has no extension, so ".txt" is added. The match ignores case, and the result
    // carries the real spelling with forward slashes.
    const DWORD n = SearchPath(folders.c_str(), "NOTES", ".txt", sizeof buffer, buffer, &filePart);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buffer), root + "/Save/notes.txt");
    EXPECT_EQ(n, strlen(buffer));
    EXPECT_STREQ(filePart, "notes.txt");
    // Too small a buffer: the size needed, terminator included.
    EXPECT_EQ(SearchPath(folders.c_str(), "notes.txt", nullptr, 4, buffer, nullptr), n + 1);
    EXPECT_EQ(SearchPath(folders.c_str(), "missing.txt", nullptr, sizeof buffer, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

}  // namespace
