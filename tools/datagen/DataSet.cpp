/*
 * Collects the generators and runs them against an output folder. Registration objects fill the
 * list during static initialisation; GenerateAll later takes a sorted copy and hands one Output to
 * each generator, which writes through it by game path.
 */
#include "tools/datagen/DataSet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace datagen {

namespace {
// The list is built on first use, so registrations in other source files can run in any order
// without meeting an unbuilt vector.
std::vector<NamedGenerator>& Registry() {
    static std::vector<NamedGenerator> registry;
    return registry;
}
}  // namespace

Registration::Registration(const char* name, Generator generator) { Registry().push_back({name, generator}); }

std::vector<NamedGenerator> Generators() {
    auto list = Registry();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return list;
}

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 can be,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::string Output::PathFor(const std::string& gamePath) const {
    // The game matches path components without regard to case, and its data
    // names the same folder in more than one way ("data\Textures", "data\textures"):
    // an existing entry of the same name in another case is reused, so that one
    // folder holds them all.
    std::string relative = gamePath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::filesystem::path full = root_;
    for (const auto& part : std::filesystem::path(relative)) {
        std::string name = part.string();
        std::error_code ec;
        // Once a component does not exist yet, the names after it are used as given.
        if (std::filesystem::is_directory(full, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(full, ec)) {
                const std::string existing = entry.path().filename().string();
                if (SameIgnoringCase(existing, name)) {
                    name = existing;
                    break;
                }
            }
        }
        full /= name;
    }
    // Creates the parent folders only; the last component is left for the caller to write.
    std::filesystem::create_directories(full.parent_path());
    return full.string();
}

bool Output::WriteBytes(const std::string& gamePath, const std::vector<uint8_t>& bytes) const {
    std::ofstream file(PathFor(gamePath), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here as false, since writing to such a stream does nothing.
    return static_cast<bool>(file);
}

bool Output::WriteText(const std::string& gamePath, const std::string& text) const {
    std::ofstream file(PathFor(gamePath), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

bool GenerateAll(const std::string& root) {
    Output out(root);
    bool ok = true;
    for (const auto& g : Generators()) {
        // A failure is noted and the remaining generators still run.
        if (!g.generator(out)) {
            fprintf(stderr, "datagen: %s failed\n", g.name.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace datagen
