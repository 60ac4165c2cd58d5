// Whole XML files read into documents. The parser recurses once per nesting
// level, so a file nested far deeper than any the game writes or ships would
// run it out of stack; such a file is refused before it is parsed.
#pragma once

#include <cstdio>
#include <string>

class TiXmlDocument;

namespace xmlfile {

// Far deeper than any of the game's files, far shallower than the stack allows.
constexpr int kMaxNesting = 256;

// The deepest element nesting of the text as the parser reads it: comments,
// CDATA, declarations and quoted attribute values are skipped where the
// parser skips them, an element left open counts as open.
int NestingDepth(const std::string& text);

// Reads the open file from its start into the document; false when it cannot be
// read, is nested deeper than kMaxNesting or breaks off inside a UTF-8
// character (both logged), or does not parse.
bool Load(TiXmlDocument& doc, FILE* file, const char* name);

}  // namespace xmlfile
