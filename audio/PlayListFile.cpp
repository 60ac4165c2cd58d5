#include "audio/PlayListFile.h"

bool ReadPlayListLine(FILE* file, PlayListLine* line) {
    *line = PlayListLine{};
    size_t length = 0;
    bool cut = false;  // a NUL byte ended the name
    bool any = false;
    int c;
    while ((c = getc(file)) != EOF) {
        any = true;
        if (c == '\n') {
            line->lineFeed = true;
            break;
        }
        ++length;
        if (c == '\0') cut = true;
        if (!cut && line->text.size() <= PlayListLine::kMaxName) line->text.push_back(char(c));
    }
    if (!any) return false;
    // Text mode on the original platform turns CR LF into LF; here the CR stays in the file.
    if (!cut && !line->text.empty() && line->text.back() == '\r' &&
        line->text.size() == length) {
        line->text.pop_back();
        --length;
    }
    line->tooLong = length > PlayListLine::kMaxName;
    if (line->text.size() > PlayListLine::kMaxName) line->text.resize(PlayListLine::kMaxName);
    return true;
}
