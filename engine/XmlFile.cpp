#include "engine/XmlFile.h"

#include "engine/Logger.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace xmlfile {

namespace {

// Where the construct opened at `at` ends (just past `close`), or the end of the text.
size_t Skip(const std::string& text, size_t at, const char* close) {
    const size_t end = text.find(close, at);
    return end == std::string::npos ? text.size() : end + strlen(close);
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

size_t SkipSpace(const std::string& text, size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

// Past the quoted value whose quote is at `at`, or the end of the text when it never closes.
size_t SkipQuoted(const std::string& text, size_t at) { return Skip(text, at + 1, text[at] == '"' ? "\"" : "'"); }

// Past a value that follows an '=' at `at`: only a value that starts with a
// quote may hold '>'.
size_t SkipValue(const std::string& text, size_t at) {
    const size_t i = SkipSpace(text, at + 1);
    return i < text.size() && (text[i] == '"' || text[i] == '\'') ? SkipQuoted(text, i) : i;
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
    const size_t n = strlen(word);
    if (text.size() - at < n) return false;
    for (size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
    return true;
}

// The parser starts an element at '<' followed by a letter, '_' or any byte
// past ASCII; after any other '<' it steps over everything up to the next '>'.
bool StartsElement(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) || c == '_';
}

// Past a declaration ("<?xml" in any case) at `at`. The parser reads its
// version, encoding and standalone as attributes, whose quoted values may
// hold '>', and steps over anything else up to a space or a '>'.
size_t SkipDeclaration(const std::string& text, size_t at) {
    size_t i = at + 5;
    while (i < text.size()) {
        if (text[i] == '>') return i + 1;
        i = SkipSpace(text, i);
        const bool attribute = StartsWithNoCase(text, i, "version") || StartsWithNoCase(text, i, "encoding") ||
                               StartsWithNoCase(text, i, "standalone");
        while (i < text.size() && text[i] != '>' && !IsSpace(text[i]) && !(attribute && text[i] == '=')) ++i;
        if (attribute) {
            i = SkipSpace(text, i);
            if (i < text.size() && text[i] == '=') i = SkipValue(text, i);
        }
    }
    return i;
}

}  // namespace

int NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = Skip(text, at + 4, "-->");
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            at = Skip(text, at + 9, "]]>");
        } else if (StartsWithNoCase(text, at, "<?xml")) {
            at = SkipDeclaration(text, at);
        } else if (text.compare(at, 2, "</") == 0) {
            if (depth > 0) --depth;
            at = Skip(text, at + 2, ">");
        } else if (at + 1 >= text.size() || !StartsElement(text[at + 1])) {
            // "<!", other "<?" and whatever else the parser takes for no element.
            at = Skip(text, at + 1, ">");
        } else {
            // An opening tag: a quoted value after '=' may hold '>' and '/'.
            size_t i = at + 1;
            bool empty = false;
            while (i < text.size()) {
                if (text[i] == '=') {
                    i = SkipValue(text, i);
                } else if (text[i] == '>') {
                    empty = text[i - 1] == '/';
                    break;
                } else {
                    ++i;
                }
            }
            deepest = std::max(deepest, depth + 1);
            if (!empty) ++depth;
            at = i;
        }
    }
    return deepest;
}

bool Load(TiXmlDocument& doc, FILE* file, const char* name) {
    if (!file || fseek(file, 0, SEEK_END) != 0) return false;
    const long size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    std::string text(static_cast<size_t>(size), '\0');
    if (fread(text.data(), 1, text.size(), file) != text.size()) return false;
    if (NestingDepth(text) > kMaxNesting) {
        Logger::OutputLineF("XML file '%s' nests elements deeper than %d levels, refused", name ? name : "",
                            kMaxNesting);
        return false;
    }
    // The parser reads the file itself, as it always has (line ends, encoding).
    if (fseek(file, 0, SEEK_SET) != 0) return false;
    return doc.LoadFile(file);
}

}  // namespace xmlfile
