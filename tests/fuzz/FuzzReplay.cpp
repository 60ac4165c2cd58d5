// The main of a fuzz target in normal and sanitizer builds: runs every seed
// through LLVMFuzzerTestOneInput once, then a few damaged copies of each
// (TESS_MUTATION_ROUNDS of them when set), so that each target compiles and
// runs in every build without libFuzzer.
//
//   <name>_replay --seeds tests/fuzz/<name>.seeds --base <build>/dataset
//   <name>_replay crash-1234 ...        (inputs named one by one, as they are)
#include "tests/support/Mutation.h"

#include <glob.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// What libFuzzer offers a custom mutator; here only for targets that define one.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
    static std::mt19937 rng(1);
    testsupport::Bytes bytes = testsupport::Mutate(testsupport::Bytes(data, data + size), rng);
    if (bytes.size() > maxSize) bytes.resize(maxSize);
    std::copy(bytes.begin(), bytes.end(), data);
    return bytes.size();
}

namespace {

bool ReadFile(const std::string& path, testsupport::Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void Run(const testsupport::Bytes& bytes) { LLVMFuzzerTestOneInput(bytes.data(), bytes.size()); }

// Every file matched by the globs of a seeds list, one a line, relative to
// base; blank lines and lines starting with '#' are skipped.
std::vector<std::string> Seeds(const std::string& list, const std::string& base) {
    std::vector<std::string> files;
    std::ifstream in(list);
    if (!in) std::fprintf(stderr, "replay: cannot read %s\n", list.c_str());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        glob_t found{};
        if (glob((base + "/" + line).c_str(), 0, nullptr, &found) == 0)
            files.insert(files.end(), found.gl_pathv, found.gl_pathv + found.gl_pathc);
        else
            std::printf("replay: no seed matches %s\n", line.c_str());
        globfree(&found);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::string list, base = ".";
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seeds" && i + 1 < argc)
            list = argv[++i];
        else if (arg == "--base" && i + 1 < argc)
            base = argv[++i];
        else
            inputs.push_back(arg);
    }
    const bool damaged = !list.empty();
    const size_t named = inputs.size();
    if (damaged) {
        // Seeds made by other tests may not be there yet; the empty input always is.
        const std::vector<std::string> seeds = Seeds(list, base);
        inputs.insert(inputs.end(), seeds.begin(), seeds.end());
        Run({});
    }
    if (inputs.empty() && !damaged) {
        std::fprintf(stderr, "replay: no input (usage: %s [--seeds LIST --base DIR] [FILE...])\n", argv[0]);
        return 1;
    }
    const int rounds = damaged ? testsupport::MutationRounds(4) : 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& path = inputs[i];
        testsupport::Bytes bytes;
        if (!ReadFile(path, &bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            // Seeds written by tests running beside this one may go again
            // before they are read; an input named on the command line may not.
            if (i >= named) continue;
            return 1;
        }
        std::printf("replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        Run(bytes);
        std::mt19937 rng(static_cast<uint32_t>(bytes.size()));
        for (int round = 0; round < rounds; ++round) Run(testsupport::Mutate(bytes, rng));
    }
    std::printf("replay: %zu inputs, %d damaged copies of each\n", inputs.size(), rounds);
    return 0;
}
