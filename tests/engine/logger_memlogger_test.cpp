// The registry of tracked allocations: duplicate and missing entries, and the
// report's order.
#include "engine/Logger.h"

#include "tests/engine/logger_testfile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// Gives the address as bare lower-case hex, without "0x" or leading zeros. The expected texts add
// the prefix themselves where the log has one, as the Remove message does.
std::string Hex(const void* address) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

class MemLoggerTest : public ::testing::Test {
protected:
    // The registry outlives a single test, so all four addresses are taken out here. Removing one
    // that was not added only logs a line and changes nothing.
    void TearDown() override {
        for (char& c : blocks) MemLogger::Remove(&c, "cleanup");
    }
    LogCapture log{enginetest::PerTestFile("memlogger-log", ".txt")};
    // Neighbouring bytes of one array, so a higher index is a higher address. The report's order
    // can be foretold from that.
    char blocks[4] = {};
};

TEST_F(MemLoggerTest, DuplicateAddKeepsTheFirstTagAndNamesTheSecond) {
    MemLogger::Add("first tag", &blocks[0]);
    MemLogger::Add("second tag", &blocks[0]);

    EXPECT_TRUE(log.Has("MemLogger::Add - element (second tag," + Hex(&blocks[0]) + ")' already stored!"));
    std::string tag;
    ASSERT_TRUE(MemLogger::Contains(&blocks[0], &tag));
    EXPECT_EQ(tag, "first tag");
}

TEST_F(MemLoggerTest, RemovingAnUnknownAddressLogsAndChangesNothing) {
    MemLogger::Add("kept", &blocks[1]);
    // Compared with a count taken here and not with 1, since entries of earlier tests may still be
    // registered.
    const size_t before = MemLogger::Count();
    MemLogger::Remove(&blocks[0], "never added");

    EXPECT_TRUE(log.Has("MemLogger::Remove - element 'never added' @ 0x" + Hex(&blocks[0]) + " does not exist!"));
    EXPECT_EQ(MemLogger::Count(), before);
    EXPECT_TRUE(MemLogger::Contains(&blocks[1]));
}

TEST_F(MemLoggerTest, RemoveForgetsTheEntryWhateverTagIsGiven) {
    MemLogger::Add("registered", &blocks[2]);
    MemLogger::Remove(&blocks[2], "another text");
    EXPECT_FALSE(MemLogger::Contains(&blocks[2]));
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

TEST_F(MemLoggerTest, ReportListsEntriesByAscendingAddressAndKeepsThem) {
    // The exact line count and the "2 elements" text hold only when the registry starts empty.
    if (MemLogger::Count() != 0) GTEST_SKIP() << "an earlier test in this process left entries";
    MemLogger::Add("high", &blocks[3]);
    MemLogger::Add("low", &blocks[0]);
    MemLogger::Report();

    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "MemLogger::Report - 2 elements stored");
    EXPECT_EQ(lines[1], "MemLogger::Report - element (low," + Hex(&blocks[0]) + ")");
    EXPECT_EQ(lines[2], "MemLogger::Report - element (high," + Hex(&blocks[3]) + ")");
    EXPECT_EQ(MemLogger::Count(), 2u);
}

TEST_F(MemLoggerTest, ReportOfAnEmptyRegistryWritesOnlyTheCount) {
    if (MemLogger::Count() != 0) GTEST_SKIP() << "an earlier test in this process left entries";
    MemLogger::Report();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MemLogger::Report - 0 elements stored");
}
}  // namespace
