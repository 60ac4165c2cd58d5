// The data-set maker's frame: where files go, and the list of generators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class Output {
public:
    explicit Output(std::string root) : root_(std::move(root)) {}

    // "data\maps\one.lev" -> <root>/data/maps/one.lev, creating the folders.
    std::string PathFor(const std::string& gamePath) const;
    bool WriteBytes(const std::string& gamePath, const std::vector<uint8_t>& bytes) const;
    bool WriteText(const std::string& gamePath, const std::string& text) const;
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

// A generator writes its files and returns false on failure. Generators run
// in name order, so the order of linking does not matter.
using Generator = bool (*)(const Output& out);

struct Registration {
    Registration(const char* name, Generator generator);
};

struct NamedGenerator {
    std::string name;
    Generator generator;
};
std::vector<NamedGenerator> Generators();

// Runs every generator into root; false when any failed.
bool GenerateAll(const std::string& root);

}  // namespace datagen

#define DATAGEN_GENERATOR(name, function) \
    static const ::datagen::Registration datagenRegistration_##function(name, function)
