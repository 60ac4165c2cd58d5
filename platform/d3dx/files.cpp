#include "platform/d3dx/files.h"

#include "platform/crt.h"

#include <cstdio>
#include <memory>

namespace platform::d3dx {

namespace {

// Far above any texture or mesh of the game; a larger "file" is refused
// rather than read into memory.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

}  // namespace

bool ReadGameFile(const char* gamePath, std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (!gamePath || !*gamePath) return false;
    const std::string path = ResolveGamePath(gamePath);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file.get());
    if (size < 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    bytes->resize((size_t)size);
    if (size > 0 && std::fread(bytes->data(), 1, (size_t)size, file.get()) != (size_t)size) {
        bytes->clear();
        return false;
    }
    return true;
}

}  // namespace platform::d3dx
