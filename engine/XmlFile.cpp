#include "engine/XmlFile.h"

#include "engine/Logger.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace xmlfile {

namespace {

// Where the construct opened at `at` ends (just past `close`), or the end of the text.
size_t Skip(const std::string& text, size_t at, const char* close) {
    const size_t end = text.find(close, at);
    return end == std::string::npos ? text.size() : end + strlen(close);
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
        } else if (text.compare(at, 2, "<?") == 0) {
            at = Skip(text, at + 2, "?>");
        } else if (text.compare(at, 2, "<!") == 0) {
            at = Skip(text, at + 2, ">");
        } else if (text.compare(at, 2, "</") == 0) {
            if (depth > 0) --depth;
            at = Skip(text, at + 2, ">");
        } else {
            // An opening tag: its quoted values may hold '>' and '/'.
            size_t i = at + 1;
            char quote = 0;
            bool empty = false;
            for (; i < text.size(); ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = text[i - 1] == '/';
                    break;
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
