#include "platform/d3dx/xtext.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <vector>

namespace platform::d3dx {

namespace {

// As large as any file the game reads.
constexpr size_t kMaxPrepared = 256u * 1024 * 1024;

// Offsets fit 32 bits: the text is never larger than kMaxPrepared.
struct Token {
    enum Kind : uint8_t { Name, Open, Close, Other } kind;
    uint32_t begin, end;
};

bool NameChar(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; }

// Splits the text into names, braces and everything else; strings, GUIDs
// and comments are single tokens or skipped, so braces inside them do not
// count. Runs of other characters (numbers and separators) are one token
// each, so the list stays small next to the text.
std::vector<Token> Tokenise(const std::string& s) {
    std::vector<Token> tokens;
    uint32_t i = 0;
    const uint32_t n = (uint32_t)s.size();
    while (i < n) {
        const char c = s[i];
        if (std::isspace((unsigned char)c)) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Open : Token::Close, i, i + 1});
            ++i;
        } else if (c == '"' || c == '<') {
            const char close = c == '"' ? '"' : '>';
            uint32_t j = i + 1;
            while (j < n && s[j] != close) ++j;
            j = j < n ? j + 1 : n;
            tokens.push_back({Token::Other, i, j});
            i = j;
        } else if (std::isalpha((unsigned char)c) || c == '_') {
            uint32_t j = i;
            while (j < n && NameChar(s[j])) ++j;
            tokens.push_back({Token::Name, i, j});
            i = j;
        } else if (!tokens.empty() && tokens.back().kind == Token::Other && tokens.back().end == i &&
                   s[tokens.back().begin] != '"' && s[tokens.back().begin] != '<') {
            tokens.back().end = ++i;
        } else {
            tokens.push_back({Token::Other, i, i + 1});
            ++i;
        }
    }
    return tokens;
}

std::string Text(const std::string& s, const Token& t) { return s.substr(t.begin, t.end - t.begin); }

// The index of the brace that closes the one at tokens[open]; tokens.size() when unclosed.
size_t Matching(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Open) ++depth;
        if (tokens[k].kind == Token::Close && --depth == 0) return k;
    }
    return tokens.size();
}

std::string SpaceAfterCommas(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    bool inString = false, inComment = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        out += c;
        if (inComment) {
            inComment = c != '\n';
        } else if (inString) {
            inString = c != '"';
        } else if (c == '"') {
            inString = true;
        } else if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            inComment = true;
        } else if (c == ',') {
            out += ' ';
        }
    }
    return out;
}

}  // namespace

bool PrepareTextX(const std::string& text, std::string* prepared) {
    if (text.size() > kMaxPrepared) return false;
    const std::vector<Token> tokens = Tokenise(text);
    int balance = 0;
    for (const Token& t : tokens) {
        balance += t.kind == Token::Open ? 1 : t.kind == Token::Close ? -1 : 0;
        if (balance < 0) return false;
    }
    if (balance != 0) return false;

    // Top-level materials: name -> definition, and the token ranges they cover.
    std::map<std::string, std::string> materials;
    std::vector<std::pair<size_t, size_t>> removed;  // token index ranges, inclusive
    std::vector<std::pair<size_t, size_t>> meshes;   // top-level meshes, token index ranges
    int depth = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Open) ++depth;
        if (t.kind == Token::Close) --depth;
        if (depth != 0 || t.kind != Token::Name) continue;
        const std::string word = Text(text, t);
        if (word != "Material" && word != "Mesh") continue;
        if (k > 0 && tokens[k - 1].kind == Token::Name && Text(text, tokens[k - 1]) == "template") continue;
        size_t open = k + 1;
        std::string name;
        if (open < tokens.size() && tokens[open].kind == Token::Name) name = Text(text, tokens[open++]);
        if (open >= tokens.size() || tokens[open].kind != Token::Open) continue;
        const size_t close = Matching(tokens, open);
        if (word == "Mesh") {
            meshes.push_back({k, close});
        } else {
            if (!name.empty()) materials[name] = text.substr(t.begin, tokens[close].end - t.begin);
            removed.push_back({k, close});
        }
        k = close;
    }

    // Run twice: first to size the result, which references to one long
    // material could make any size, then to write it.
    auto assemble = [&](std::string* out) {
        size_t size = 0;
        auto put = [&](size_t from, size_t length) {
            if (out) out->append(text, from, length);
            size += length;
        };
        auto putText = [&](const std::string& s) {
            if (out) *out += s;
            size += s.size();
        };
        size_t copied = 0;  // text offset up to which the input is in out
        size_t next = 0;    // next removed range
        size_t nextMesh = 0;
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (nextMesh < meshes.size() && k == meshes[nextMesh].first) {
                put(copied, tokens[k].begin - copied);
                putText("Frame { ");
                copied = tokens[k].begin;
            }
            if (nextMesh < meshes.size() && k == meshes[nextMesh].second) {
                put(copied, tokens[k].end - copied);
                putText(" }");
                copied = tokens[k].end;
                ++nextMesh;
                continue;
            }
            if (next < removed.size() && k == removed[next].first) {
                put(copied, tokens[k].begin - copied);
                copied = tokens[removed[next].second].end;
                k = removed[next].second;
                ++next;
                continue;
            }
            // A reference: "{ Name }" or "{ Name <guid> }".
            if (tokens[k].kind != Token::Open || k + 2 >= tokens.size() || tokens[k + 1].kind != Token::Name) continue;
            size_t close = k + 2;
            if (tokens[close].kind == Token::Other && text[tokens[close].begin] == '<') ++close;
            if (close >= tokens.size() || tokens[close].kind != Token::Close) continue;
            auto found = materials.find(Text(text, tokens[k + 1]));
            if (found == materials.end()) continue;
            put(copied, tokens[k].begin - copied);
            putText(found->second);
            copied = tokens[close].end;
            k = close;
        }
        put(copied, text.size() - copied);
        return size;
    };
    if (assemble(nullptr) > kMaxPrepared) return false;
    std::string out;
    assemble(&out);
    *prepared = SpaceAfterCommas(out);
    return true;
}

}  // namespace platform::d3dx
