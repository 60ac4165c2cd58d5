#include "engine/XmlFile.h"

#include "engine/Logger.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace xmlfile {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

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

// The bytes the parser takes as one character of UTF-8 text, by the first one.
size_t CharLength(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 1;
}

// Walks the text where the parser would find the start and end of each
// construct, so that no comment, quoted value or character reference hides
// from it an element the parser reads. The parser reads text and quoted
// values a character at a time: a numeric reference ("&#...;", "&#x...;")
// reaches to the first ';' after it, and once a byte order mark or the first
// declaration has made the text UTF-8, a character takes as many bytes as its
// first byte says, whatever they are.
class Scan {
public:
    explicit Scan(const std::string& text)
        : text_(text), encoding_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? UTF8 : UNKNOWN) {}

    int Depth() {
        while (at_ < Size()) {
            // The parser stops at text between the document's nodes; what
            // follows is scanned all the same.
            if (depth_ > 0) {
                if (!SkipText()) break;
            } else {
                at_ = std::min(text_.find('<', at_), Size());
            }
            if (at_ >= Size() || !Construct()) break;
        }
        return deepest_;
    }
    // Whether the parser would step past the end of the text (a character
    // cut off by the end of the file or by a zero byte).
    bool Overruns() const { return overruns_; }

private:
    enum Encoding { UNKNOWN, UTF8, LEGACY };

    size_t Size() const { return text_.size(); }

    void SkipTo(const char* close) {
        const size_t end = text_.find(close, at_);
        at_ = end == std::string::npos ? Size() : end + strlen(close);
    }
    void SkipSpace() {
        while (at_ < Size() && IsSpace(text_[at_])) ++at_;
    }

    // One character of text or of a quoted value, appended to `value` when
    // given; false where the parser stops.
    bool Char(std::string* value) {
        const unsigned char c = static_cast<unsigned char>(text_[at_]);
        if (c == '&') return Reference(value);
        const size_t n = encoding_ == UTF8 ? CharLength(c) : 1;
        if (n > Size() - at_) {
            overruns_ = true;
            return false;
        }
        if (value) value->append(text_, at_, n);
        at_ += n;
        return true;
    }
    bool Reference(std::string* value) {
        static const struct {
            const char* text;
            char c;
        } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        if (at_ + 2 >= Size() || text_[at_ + 1] != '#') {
            size_t length = 1;
            char c = '&';
            for (const auto& entity : named)
                if (text_.compare(at_, strlen(entity.text), entity.text) == 0) length = strlen(entity.text), c = entity.c;
            if (value) *value += c;
            at_ += length;
            return true;
        }
        // The digits are read back from the ';' to the last 'x' or '#'.
        const bool hex = text_[at_ + 2] == 'x';
        const size_t semicolon = text_.find(';', at_ + (hex ? 3 : 2));
        if (semicolon == std::string::npos) return false;
        unsigned long code = 0, place = 1;
        for (size_t q = semicolon - 1; text_[q] != (hex ? 'x' : '#'); --q) {
            const unsigned char d = static_cast<unsigned char>(text_[q]);
            if (!(hex ? std::isxdigit(d) : std::isdigit(d))) return false;
            code += place * static_cast<unsigned long>(std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
            place *= hex ? 16 : 10;
        }
        if (value) *value += static_cast<char>(code);
        at_ = semicolon + 1;
        return true;
    }

    bool SkipText() {
        while (at_ < Size() && text_[at_] != '<')
            if (!Char(nullptr)) return false;
        return true;
    }
    // A quoted value whose quote is at the read position.
    bool Quoted(std::string* value) {
        const char quote = text_[at_++];
        while (at_ < Size() && text_[at_] != quote)
            if (!Char(value)) return false;
        if (at_ >= Size()) return false;
        ++at_;
        return true;
    }
    // The value after the '=' at the read position: a quoted one, read as
    // text (so it may hold '>'), or one up to a space, '/' or '>'.
    bool AttributeValue(std::string* value) {
        ++at_;
        SkipSpace();
        if (at_ < Size() && (text_[at_] == '"' || text_[at_] == '\'')) return Quoted(value);
        while (at_ < Size() && !IsSpace(text_[at_]) && text_[at_] != '/' && text_[at_] != '>') {
            if (value) *value += text_[at_];
            ++at_;
        }
        return true;
    }

    // The construct at '<'; false where the parser stops.
    bool Construct() {
        if (text_.compare(at_, 4, "<!--") == 0) {
            at_ += 4;
            SkipTo("-->");
        } else if (text_.compare(at_, 9, "<![CDATA[") == 0) {
            at_ += 9;
            SkipTo("]]>");
        } else if (StartsWithNoCase(text_, at_, "<?xml")) {
            return Declaration();
        } else if (text_.compare(at_, 2, "</") == 0) {
            if (depth_ > 0) --depth_;
            at_ += 2;
            SkipTo(">");
        } else if (at_ + 1 >= Size() || !StartsElement(text_[at_ + 1])) {
            // "<!", other "<?" and whatever else the parser takes for no element.
            ++at_;
            SkipTo(">");
        } else {
            return Tag();
        }
        return true;
    }
    bool Tag() {
        deepest_ = std::max(deepest_, depth_ + 1);
        ++at_;
        while (at_ < Size() && text_[at_] != '>') {
            if (text_[at_] == '=') {
                if (!AttributeValue(nullptr)) return false;
            } else {
                ++at_;
            }
        }
        if (at_ >= Size()) return false;
        if (text_[at_ - 1] != '/') ++depth_;
        ++at_;
        return true;
    }
    // The parser reads a declaration's version, encoding and standalone as
    // attributes, whose quoted values may hold '>', and steps over anything
    // else up to a space or a '>'. The first one between the document's nodes
    // settles the encoding.
    bool Declaration() {
        const bool settles = depth_ == 0 && encoding_ == UNKNOWN;
        std::string encodingName;
        at_ += 5;
        while (at_ < Size()) {
            if (text_[at_] == '>') {
                ++at_;
                if (settles)
                    encoding_ = encodingName.empty() || StartsWithNoCase(encodingName, 0, "utf-8") ||
                                        StartsWithNoCase(encodingName, 0, "utf8")
                                    ? UTF8
                                    : LEGACY;
                return true;
            }
            SkipSpace();
            const bool isEncoding = StartsWithNoCase(text_, at_, "encoding");
            const bool attribute =
                isEncoding || StartsWithNoCase(text_, at_, "version") || StartsWithNoCase(text_, at_, "standalone");
            while (at_ < Size() && text_[at_] != '>' && !IsSpace(text_[at_]) && !(attribute && text_[at_] == '='))
                ++at_;
            if (!attribute) continue;
            SkipSpace();
            if (at_ >= Size() || text_[at_] != '=') continue;
            std::string value;
            if (!AttributeValue(&value)) return false;
            if (isEncoding) encodingName = value;
        }
        return false;
    }

    const std::string& text_;
    Encoding encoding_;
    size_t at_ = 0;
    int depth_ = 0, deepest_ = 0;
    bool overruns_ = false;
};

// The text as the parser sees it: up to the first zero byte, with CR LF and
// a lone CR as LF.
std::string ParserText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

}  // namespace

int NestingDepth(const std::string& text) { return Scan(text).Depth(); }

bool Load(TiXmlDocument& doc, FILE* file, const char* name) {
    if (!file || fseek(file, 0, SEEK_END) != 0) return false;
    const long size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    const std::string text = ParserText(bytes);
    Scan scan(text);
    if (scan.Depth() > kMaxNesting) {
        Logger::OutputLineF("XML file '%s' nests elements deeper than %d levels, refused", name ? name : "",
                            kMaxNesting);
        return false;
    }
    if (scan.Overruns()) {
        Logger::OutputLineF("XML file '%s' breaks off inside a character, refused", name ? name : "");
        return false;
    }
    // The parser reads the file itself, as it always has (line ends, encoding).
    if (fseek(file, 0, SEEK_SET) != 0) return false;
    return doc.LoadFile(file);
}

}  // namespace xmlfile
