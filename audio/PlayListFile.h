// Lines of a play-list file, read whole however long they are: at most
// kMaxName characters of each are kept, the line end (LF, CR LF) is removed
// and the line is cut at a NUL byte, so what is logged is what is played.
#pragma once

#include <cstdio>
#include <string>

struct PlayListLine {
    static constexpr size_t kMaxName = 259;  // the longest path a name may be

    std::string text;       // the line's first kMaxName characters, without its line end
    bool lineFeed = false;  // the line ended with a line feed
    bool tooLong = false;   // the line held more than kMaxName characters
};

// The next line; false at the end of the file (a last line without a line
// feed is still a line).
bool ReadPlayListLine(FILE* file, PlayListLine* line);
