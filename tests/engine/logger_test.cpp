// The log file's exact bytes in each mode, the emergency file, a second
// Initialise, and writes while no file is open.
#include "engine/Logger.h"
#include "tests/engine/logger_testfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
const std::string kOpen = "*****************Opened a log file*****************";
const std::string kClose = "*******************Closing log file...";

// Reads in binary, so line ends arrive untranslated and the tests can compare exact bytes. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

class LoggerTest : public ::testing::Test {
protected:
    // The logger is shared by the whole process, so a log left open by an earlier test is closed
    // before its file is removed. Removing a file that is not there is no error.
    void SetUp() override {
        Logger::Destroy();
        std::filesystem::remove(path);
        std::filesystem::remove(second);
    }
    void TearDown() override {
        Logger::Destroy();
        std::filesystem::remove(path);
        std::filesystem::remove(second);
    }
    const std::string path = enginetest::PerTestFile("logger", ".html");
    const std::string second = enginetest::PerTestFile("logger-second", ".html");
};

// One output mode and the text expected after each finished line in that mode, banners included.
struct ModeCase {
    Logger::Mode mode;
    std::string lineEnd;
};

class LoggerModeTest : public LoggerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LoggerModeTest, WritesBannersTextsAndLineEndsExactly) {
    const ModeCase& c = GetParam();
    Logger::Initialise(path.c_str(), c.mode);
    // The markup and the ampersands must come out unchanged: even in HTML mode nothing is escaped.
    Logger::OutputLine("first <b>&amp;</b> & <i>");
    // OutputText adds no line end, so the two parts join as "part two". The empty OutputLine after
    // them supplies only the line end.
    Logger::OutputText("part ");
    Logger::OutputText("two");
    Logger::OutputLine("");
    // OutputLine without an argument writes what stands in the shared buffer, so the text is put
    // there first.
    std::snprintf(Logger::buffer, sizeof(Logger::buffer), "from the buffer %d", 7);
    Logger::OutputLine();
    Logger::Destroy();

    const std::string& e = c.lineEnd;
    EXPECT_EQ(ReadFile(path), kOpen + e + "first <b>&amp;</b> & <i>" + e + "part two" + e + "from the buffer 7" + e +
                                  kClose + e);
}

// The value 2 is neither HTML nor PLAIN. The logger still writes every text, but with nothing
// between them.
INSTANTIATE_TEST_SUITE_P(Modes, LoggerModeTest,
                         ::testing::Values(ModeCase{Logger::HTML, "<br>"}, ModeCase{Logger::PLAIN, "\n"},
                                           ModeCase{static_cast<Logger::Mode>(2), ""}));

TEST_F(LoggerTest, HtmlLogHasNoNewlineAnywhere) {
    Logger::Initialise(path.c_str(), Logger::HTML);
    Logger::OutputLine("one");
    Logger::OutputLine("two");
    Logger::Destroy();
    const std::string content = ReadFile(path);
    EXPECT_EQ(content, kOpen + "<br>one<br>two<br>" + kClose + "<br>");
    EXPECT_EQ(content.find('\n'), std::string::npos);
}

TEST_F(LoggerTest, UnopenablePathFallsBackToTheEmergencyFile) {
    // This name is fixed and not made per test. A copy from an earlier run is removed first, so
    // that the comparison sees this run's bytes alone.
    const std::string emergency = "EMERGENCY LOG.txt";
    std::filesystem::remove(emergency);
    const char* bad = "no-such-folder/inner/log.html";
    Logger::Initialise(bad, Logger::HTML);
    Logger::OutputLine("after");
    Logger::Destroy();

    // The complaint about the path comes before the opening banner and already uses the requested
    // mode's line end. Logging then goes on as usual in the emergency file.
    EXPECT_EQ(ReadFile(emergency), std::string("***Logger::Path specified (") + bad + ") was invalid***<br>" + kOpen +
                                       "<br>after<br>" + kClose + "<br>");
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
    std::filesystem::remove(emergency);
}

// The first file stays open and the second is never created, but the mode changes at once. The
// opening banner ends in "<br>", while the complaint and all that follows end in a newline.
TEST_F(LoggerTest, SecondInitialiseComplainsInTheOpenFileAndTakesTheNewMode) {
    Logger::Initialise(path.c_str(), Logger::HTML);
    Logger::Initialise(second.c_str(), Logger::PLAIN);
    Logger::OutputLine("still here");
    Logger::Destroy();

    EXPECT_EQ(ReadFile(path), kOpen + "<br>Logger::Trying to initialise when already have a file open!\nstill here\n" +
                                  kClose + "\n");
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(LoggerTest, WritesWithoutAnOpenFileDoNothing) {
    Logger::OutputLine("before");
    Logger::OutputText("before");
    Logger::OutputLineF("before %d", 1);
    Logger::OutputTextF("before %d", 2);
    Logger::OutputLine();
    Logger::OutputText();
    Logger::Destroy();  // nothing open: nothing written, nothing created
    EXPECT_EQ(Logger::FP, nullptr);

    // Opening a file after the dropped writes shows that they were not kept for later: it holds
    // the two banners alone. The writes after Destroy must not reach it either.
    Logger::Initialise(path.c_str(), Logger::PLAIN);
    Logger::Destroy();
    Logger::OutputLine("after");
    Logger::OutputTextF("after %d", 3);
    Logger::Destroy();
    EXPECT_EQ(ReadFile(path), kOpen + "\n" + kClose + "\n");
}

// Of the 3000 characters 1023 remain, and the line end is still added after the cut. The short
// text that follows must carry nothing over from the long one.
TEST_F(LoggerTest, FormattedOutputIsCutToTheSharedLine) {
    Logger::Initialise(path.c_str(), Logger::PLAIN);
    const std::string longText(3000, 'x');
    Logger::OutputLineF("%s", longText.c_str());
    Logger::OutputTextF("%s-%d", "tail", 5);
    Logger::OutputLine("");
    Logger::Destroy();
    EXPECT_EQ(ReadFile(path), kOpen + "\n" + std::string(1023, 'x') + "\ntail-5\n" + kClose + "\n");
}

// Each line is eight equal letters, a space and a number. Two writers mixing within a line would
// spoil the prefix or the total of 2 x 300 = 600 lines. The order of the two threads is left open.
TEST_F(LoggerTest, LinesFromTwoThreadsStayWhole) {
    Logger::Initialise(path.c_str(), Logger::PLAIN);
    auto writer = [](char letter) {
        for (int i = 0; i < 300; ++i) Logger::OutputLineF("%c%c%c%c%c%c%c%c %d", letter, letter, letter, letter,
                                                           letter, letter, letter, letter, i);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // Closed only after both threads have joined, so no writer meets a closed log and the file is
    // complete when read.
    Logger::Destroy();

    std::istringstream lines(ReadFile(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line == kOpen || line == kClose) continue;
        ++count;
        // The shortest whole line is "aaaaaaaa 0": eight letters, a space and one digit, 10
        // characters.
        ASSERT_GE(line.size(), 10u) << line;
        EXPECT_TRUE(line.rfind("aaaaaaaa ", 0) == 0 || line.rfind("bbbbbbbb ", 0) == 0) << line;
    }
    EXPECT_EQ(count, 600);
}
}  // namespace
