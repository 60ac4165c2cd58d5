// The system code page is UTF-8: multi-byte text decoded to wide characters.
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The code point at text[at], moving `at` past it; U+FFFD for a byte that
// starts no valid sequence (which then counts as one byte).
char32_t Decode(const unsigned char* text, size_t size, size_t& at) {
    unsigned char lead = text[at];
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || at + extra >= size) {
        ++at;
        return 0xFFFD;
    }
    char32_t c = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += extra + 1;
    return c;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int bytes, LPWSTR wide, int wideChars) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || !text || bytes == 0 || bytes < -1 || wideChars < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t size = bytes == -1 ? strlen(text) + 1 : size_t(bytes);
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::wstring out;
    for (size_t at = 0; at < size;) out.push_back(wchar_t(Decode(in, size, at)));
    if (wideChars == 0) return int(out.size());
    if (!wide || out.size() > size_t(wideChars)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(out.begin(), out.end(), wide);
    return int(out.size());
}
