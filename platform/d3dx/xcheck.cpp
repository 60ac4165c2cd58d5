/*
 * Walks a .X file forward with one cursor and answers whether its counts, lengths, indices and
 * nesting stay within bounds. The public function builds one walker, whose Fits hands each
 * top-level name to the reader for that object; those readers call one another for nested objects
 * and share the token and number readers. All of them move the same position, so a reader must
 * consume its object through the closing brace or the next one starts in the wrong place. The same
 * exception ends the walk early in two cases: a mismatch leaves the answer true, a failed bound
 * first makes it false.
 */
#include "platform/d3dx/xcheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::d3dx {

namespace {

struct Stop {};  // the importer gives up here by itself: nothing further to check

constexpr int kMaxFrameDepth = 1000;

// Reads tokens and numbers as the importer does, so both agree on where each
// count lies; every step that would leave the buffer ends the walk instead.
class XWalk {
public:
    // Needs at least 16 bytes, since the cursor starts behind the fixed header. Header bytes 8 to
    // 11 choose binary or text, and "0064" at 12 makes binary floats 8 bytes wide; any other value
    // there gives 4.
    XWalk(const unsigned char* data, size_t size)
        : p_(data + 16), end_(data + size), binary_(std::memcmp(data + 8, "bin ", 4) == 0),
          floatSize_(std::memcmp(data + 12, "0064", 4) == 0 ? 8 : 4) {}

    bool Fits() {
        try {
            // The text header may be followed by more on its line. With "\r\n" only the '\r' is
            // taken here, and the '\n' then counts as white space.
            SkipLine();
            for (;;) {
                const std::string name = Token();
                if (name.empty()) break;
                if (name == "template") Template();
                else if (name == "Frame") Frame();
                else if (name == "Mesh") Mesh();
                else if (name == "AnimTicksPerSecond") Head(), ReadInt(), Expect("}");
                else if (name == "AnimationSet") AnimationSet();
                else if (name == "Material") Material();
                else if (name != "}") Unknown();
            }
        } catch (const Stop&) {
        }
        return fits_;
    }

private:
    size_t Left() const { return (size_t)(end_ - p_); }
    [[noreturn]] void Refuse() {
        fits_ = false;
        throw Stop{};
    }
    // A count equal to what is left still passes: with 4 bytes left, 4 is accepted and 5 refused.
    void NotPast(size_t count) {
        if (count > Left()) Refuse();
    }
    // The caller must have checked that two bytes are left, as it must have four for Dword. Bytes
    // are joined lowest first, so 1f 00 gives 0x1f on any host.
    uint32_t Word() {
        uint32_t v = (uint32_t)p_[0] | (uint32_t)p_[1] << 8;
        p_ += 2;
        return v;
    }
    uint32_t Dword() {
        uint32_t v = (uint32_t)p_[0] | (uint32_t)p_[1] << 8 | (uint32_t)p_[2] << 16 | (uint32_t)p_[3] << 24;
        p_ += 4;
        return v;
    }
    bool StartsWith(const char* s) const {
        const size_t n = std::strlen(s);
        return Left() >= n && std::memcmp(p_, s, n) == 0;
    }

    void SkipLine() {
        if (binary_) return;
        while (p_ < end_) {
            const char c = (char)*p_++;
            if (c == '\n' || c == '\r') return;
        }
    }
    void SkipSpace() {
        if (binary_) return;
        for (;;) {
            while (p_ < end_ && std::isspace(*p_)) ++p_;
            if (p_ >= end_) return;
            if (*p_ == '#' || StartsWith("//")) SkipLine();
            else return;
        }
    }

    // An empty result means that no further token can be read: the input is used up, or a binary
    // token is cut short or unknown. Callers rely on this to end their loops. In text, "Mesh{"
    // gives "Mesh" and leaves the brace to come back as its own token on the next call.
    std::string Token() {
        std::string s;
        if (!binary_) {
            SkipSpace();
            while (p_ < end_ && !std::isspace(*p_)) {
                const char c = (char)*p_;
                if (c == ';' || c == '}' || c == '{' || c == ',') {
                    if (s.empty()) s += c, ++p_;
                    break;
                }
                s += c, ++p_;
            }
            return s;
        }
        if (Left() < 2) return s;
        static const char* const punctuation[] = {"{", "}", "(", ")", "[", "]", "<", ">", ".", ",", ";"};
        const uint32_t token = Word();
        switch (token) {
        case 1:
        case 2: {
            if (Left() < 4) return s;
            const uint32_t length = Dword();
            // A string has a two-byte terminator after its characters.
            NotPast((size_t)length + (token == 2 ? 2 : 0));
            s.assign(reinterpret_cast<const char*>(p_), length);
            p_ += length + (token == 2 ? 2 : 0);
            return s;
        }
        case 3: NotPast(4), p_ += 4; return "<integer>";
        case 5: NotPast(16), p_ += 16; return "<guid>";
        case 6:
        case 7: {
            if (Left() < 4) return s;
            // Held in 64 bits so that the product does not wrap before the check: 0x20000000
            // floats of 8 bytes make 0x100000000, which 32 bits would turn into 0.
            const uint64_t length = Dword();
            NotPast(length * (token == 6 ? 4 : floatSize_));
            p_ += length * (token == 6 ? 4 : floatSize_);
            return token == 6 ? "<int_list>" : "<flt_list>";
        }
        case 0x1f: return "template";
        default:
            // The table follows the token order, so 0x0a is entry 0, "{", and 0x14 is entry 10,
            // ";".
            if (token >= 0x0a && token <= 0x14) return punctuation[token - 0x0a];
            if (token >= 0x28 && token <= 0x34) return "<keyword>";
            return s;
        }
    }
    void Expect(const char* token) {
        if (Token() != token) throw Stop{};
    }
    void Separator() {
        if (binary_) return;
        const std::string t = Token();
        if (t != "," && t != ";") throw Stop{};
    }
    void MaybeSeparator() {
        if (binary_) return;
        SkipSpace();
        if (p_ < end_ && (*p_ == ';' || *p_ == ',')) ++p_;
    }
    void Semicolon() {
        if (!binary_) Expect(";");
    }
    // "[name] {"
    void Head() {
        // A first token other than the brace is taken as the object's name, and the brace must
        // then follow.
        if (Token() != "{") Expect("{");
    }

    // Binary numbers come from lists or single tokens; a list's remainder
    // serves the next reads, whichever kind they are, as the importer has it.
    uint32_t ReadInt() {
        if (binary_) return BinaryNumber(6, 4);
        SkipSpace();
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ >= end_ || !std::isdigit(*p_)) throw Stop{};
        // Unsigned, so too many digits wrap instead of overflowing. A text "-1" comes back as
        // 0xFFFFFFFF, which then fails the bound in Count and the corner check in Faces.
        uint32_t n = 0;
        while (p_ < end_ && std::isdigit(*p_)) n = n * 10 + (uint32_t)(*p_++ - '0');
        Separator();
        return negative ? (uint32_t)-(int32_t)n : n;
    }
    void ReadFloat() {
        if (binary_) {
            BinaryNumber(7, floatSize_);
            return;
        }
        SkipSpace();
        if (StartsWith("-1.#IND00") || StartsWith("1.#IND00")) {
            p_ += std::min<size_t>(9, Left());
        } else if (StartsWith("1.#QNAN0")) {
            p_ += 8;
        } else {
            // The number itself is read more strictly; anything it leaves
            // before the separator makes the importer stop there.
            const unsigned char* start = p_;
            while (p_ < end_ && !std::isspace(*p_) && !std::strchr(";,{}#/", *p_)) ++p_;
            if (p_ == start) throw Stop{};
        }
        Separator();
    }
    // count_ carries the unread rest of a list from call to call. An integer list of five holding
    // 4, 0, 1, 2, 3 gives 4 as a corner count and leaves count_ at 4, so the next four calls read
    // the corners without looking for a token. A token that is not the expected list counts as one
    // number.
    uint32_t BinaryNumber(uint32_t listToken, size_t size) {
        if (count_ == 0 && Left() >= 2) count_ = Word() == listToken && Left() >= 4 ? Dword() : 1;
        --count_;
        if (Left() < size) {
            // A number cut off by the end reads as 0 and uses up the input, so later reads find
            // nothing either.
            p_ = end_;
            return 0;
        }
        if (size == 4) return Dword();
        p_ += size;
        return 0;
    }
    void Numbers(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) ReadFloat();
    }
    // A vector or colour: its numbers and the separator that may close it.
    void Floats(uint32_t n) {
        // In "1;2;3;," each number takes its own semicolon, and the comma is left for the optional
        // separator.
        Numbers(n);
        MaybeSeparator();
    }
    // A count of things that each take at least one more byte of the file.
    uint32_t Count() {
        const uint32_t n = ReadInt();
        NotPast(n);
        return n;
    }

    void Template() {
        Head();
        Token();
        for (;;) {
            const std::string t = Token();
            if (t == "}") return;
            if (t.empty()) throw Stop{};
        }
    }
    // The name has already been read. Depth starts at 1 because the first loop consumed the
    // opening brace, and "{ a { b } }" then goes 1, 2, 1, 0.
    void Unknown() {
        for (std::string t = Token(); t != "{"; t = Token())
            if (t.empty()) throw Stop{};
        for (int depth = 1; depth > 0;) {
            const std::string t = Token();
            if (t.empty()) throw Stop{};
            depth += t == "{" ? 1 : t == "}" ? -1 : 0;
        }
    }
    // The objects inside one, up to its closing brace: `child` reads those it
    // knows by name and says so; the others are skipped.
    template <class Child>
    void Children(Child child) {
        // `child` must read its object whole, closing brace included; a brace left behind would be
        // taken here as the end of the enclosing object.
        for (;;) {
            const std::string t = Token();
            if (t.empty()) throw Stop{};
            if (t == "}") return;
            if (!child(t)) Unknown();
        }
    }
    // Depth 1000 passes and 1001 is refused, which also bounds the recursion of this walk. The
    // count drops again on the way out, so frames side by side do not add up.
    void Frame() {
        // The importer reads frames inside frames by recursion; far deeper
        // than any model nests them, it runs out of stack.
        if (++frameDepth_ > kMaxFrameDepth) Refuse();
        Head();
        Children([this](const std::string& t) {
            if (t == "Frame") Frame();
            else if (t == "FrameTransformMatrix") Head(), Numbers(16), Semicolon(), Expect("}");
            else if (t == "Mesh") Mesh();
            else return false;
            return true;
        });
        --frameDepth_;
    }
    // Corner lists of faces, every corner naming one of `bound` things.
    void Faces(uint32_t faces, uint32_t bound) {
        // For "3;0,1,2;," the count is 3, the corners take their separators, and the last comma is
        // optional. With a bound of 4, corners 0 to 3 pass; with a bound of 0, any corner is
        // refused.
        for (uint32_t f = 0; f < faces; ++f) {
            const uint32_t corners = Count();
            for (uint32_t c = 0; c < corners; ++c)
                if (ReadInt() >= bound) Refuse();
            MaybeSeparator();
        }
    }
    void Mesh() {
        Head();
        const uint32_t vertices = Count();
        for (uint32_t v = 0; v < vertices; ++v) Floats(3);
        const uint32_t faces = Count();
        Faces(faces, vertices);
        uint64_t faceMaterials = 0;  // material indices given so far, for faces in order
        Children([&](const std::string& t) {
            if (t == "MeshNormals") {
                Head();
                const uint32_t normals = Count();
                for (uint32_t n = 0; n < normals; ++n) Floats(3);
                // No separate bound is needed, because the number must equal `faces`, which Count
                // has already checked.
                const uint32_t normalFaces = ReadInt();
                if (normalFaces != faces) throw Stop{};
                Faces(normalFaces, normals);
                Expect("}");
            } else if (t == "MeshTextureCoords") {
                Head();
                if (ReadInt() != vertices) throw Stop{};
                for (uint32_t v = 0; v < vertices; ++v) Floats(2);
                Expect("}");
            } else if (t == "MeshVertexColors") {
                Head();
                if (ReadInt() != vertices) throw Stop{};
                for (uint32_t v = 0; v < vertices; ++v) {
                    if (ReadInt() >= vertices) throw Stop{};
                    Floats(4);
                    MaybeSeparator();
                }
                Expect("}");
            } else if (t == "MeshMaterialList") {
                MaterialList(faces, &faceMaterials);
            } else if (t == "XSkinMeshHeader") {
                Head(), ReadInt(), ReadInt(), ReadInt(), Expect("}");
            } else if (t == "SkinWeights") {
                SkinWeights();
            } else {
                return false;
            }
            return true;
        });
    }
    // The importer pads a single index out to every face, and takes the
    // indices of every list as those of the next faces, past the last one.
    void MaterialList(uint32_t faces, uint64_t* faceMaterials) {
        // The total is kept by Mesh across lists. With 12 faces, a list of one index is padded to
        // 12 and passes; a second such list makes 13 and is refused.
        Head();
        // The declared number of materials is passed over; the check at the end uses those
        // actually found.
        ReadInt();
        const uint32_t indices = ReadInt();
        if (indices != faces && indices != 1) throw Stop{};
        *faceMaterials = std::max<uint64_t>(*faceMaterials + indices, faces);
        if (*faceMaterials > faces) Refuse();
        for (uint32_t i = 0; i < indices; ++i) ReadInt();
        // Takes a semicolon only directly after the indices. One behind white space arrives as a
        // token below and is accepted there.
        if (!binary_ && p_ < end_ && *p_ == ';') ++p_;
        uint32_t materials = 0;
        Children([&](const std::string& t) {
            if (t == "{") Token(), Expect("}"), ++materials;
            else if (t == "Material") Material(), ++materials;
            return t == "{" || t == "Material" || t == ";";
        });
        // Faces that name a material of a list that gives none.
        if (indices > 0 && materials == 0) Refuse();
    }
    void String() {
        if (binary_) {
            Token();
            return;
        }
        SkipSpace();
        if (p_ >= end_ || *p_ != '"') throw Stop{};
        // The search starts behind the opening quote, so an empty string closes at once. The first
        // quote found ends the string, and the semicolon must follow it directly.
        const void* close = std::memchr(p_ + 1, '"', Left() - 1);
        if (!close) throw Stop{};
        p_ = static_cast<const unsigned char*>(close);
        if (Left() < 2 || p_[1] != ';') throw Stop{};
        p_ += 2;
    }
    void Material() {
        Head();
        Floats(4), ReadFloat(), Floats(3), Floats(3);
        Children([this](const std::string& t) {
            const bool file = t == "TextureFilename" || t == "TextureFileName" || t == "NormalmapFilename" ||
                              t == "NormalmapFileName";
            if (file) Head(), String(), Expect("}");
            return file;
        });
    }
    void SkinWeights() {
        Head();
        String();
        // One count governs both lists below, first the indices and then as many weights, before
        // the 16 numbers of the matrix.
        const uint32_t weights = Count();
        for (uint32_t w = 0; w < weights; ++w) ReadInt();
        Numbers(weights);
        Numbers(16);
        Semicolon();
        Expect("}");
    }
    void AnimationSet() {
        Head();
        Children([this](const std::string& t) {
            if (t == "Animation") Animation();
            return t == "Animation";
        });
    }
    void Animation() {
        Head();
        Children([this](const std::string& t) {
            if (t == "AnimationKey") AnimationKey();
            else if (t == "{") Token(), Expect("}");
            return t == "AnimationKey" || t == "{";
        });
    }
    void AnimationKey() {
        Head();
        const uint32_t type = ReadInt();
        // Not held against the rest of the file, but a huge value cannot keep the loop going: at
        // the end of the input text numbers stop the walk, and binary ones read as 0, which never
        // equals `values`.
        const uint32_t keys = ReadInt();
        for (uint32_t k = 0; k < keys; ++k) {
            ReadInt();
            // Type 0 takes 4 numbers, 1 and 2 take 3, 3 and 4 take 16; any other type stops the
            // walk at its first key.
            const uint32_t values = type == 0 ? 4 : type <= 2 ? 3 : type <= 4 ? 16 : 0;
            if (values == 0 || ReadInt() != values) throw Stop{};
            if (values == 3) {
                Floats(3);
            } else {
                Numbers(values);
                Semicolon();
            }
            Separator();
        }
        Expect("}");
    }

    // Unsigned bytes, so they can go straight to isspace and isdigit, which are undefined for
    // negative values other than EOF.
    const unsigned char* p_;
    const unsigned char* end_;
    const bool binary_;
    const size_t floatSize_;
    uint32_t count_ = 0;
    int frameDepth_ = 0;
    bool fits_ = true;
};

}  // namespace

bool XFileFitsItself(const unsigned char* data, size_t size) {
    // Must come before the walker is built, because its constructor reads the header and steps 16
    // bytes in without checking.
    if (size < 16) return true;
    return XWalk(data, size).Fits();
}

}  // namespace platform::d3dx
