// The data set is the same every run, and one folder holds what the game
// names in several letter cases.
#include "tools/datagen/Artwork.h"
#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Particles.h"

#include "tests/tools/art_output.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keys are paths relative to root, so the results for two different folders can be compared name
// by name.
std::map<std::string, std::vector<uint8_t>> FilesUnder(const std::filesystem::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), root).string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    return files;
}

// Stops at the first generator that fails, leaving the later ones unrun.
bool GenerateArt(const datagen::Output& out) {
    return datagen::GenerateArtwork(out) && datagen::GenerateGroundTextures(out) &&
           datagen::GenerateParticleTexture(out);
}

TEST(DataSetOutput, TwoRunsWriteTheSameBytes) {
    ArtOutput first, second;
    ASSERT_TRUE(GenerateArt(first.Out()));
    ASSERT_TRUE(GenerateArt(second.Out()));
    const auto a = FilesUnder(first.Root()), b = FilesUnder(second.Root());
    ASSERT_GE(a.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    size_t total = 0;
    // With equal counts, finding each name of a in b proves that both runs wrote the same set of
    // files.
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Comparing inside EXPECT_TRUE keeps a failure message to the file's name instead of
        // printing the contents of both vectors.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
        total += bytes.size();
    }
    // 4u << 20 is 4194304 bytes, or 4 MiB, for all the files of one run together.
    EXPECT_LT(total, 4u << 20);  // a small data set
}

TEST(DataSetOutput, FoldersDifferingOnlyInCaseAreOne) {
    ArtOutput dir;
    const datagen::Output out = dir.Out();
    // The first spelling used for a folder or file is the one kept on disk. Later writes in
    // another case have to find it, so the third write replaces the contents of a.txt and leaves
    // two files.
    ASSERT_TRUE(out.WriteText("data\\Textures\\a.txt", "a"));
    ASSERT_TRUE(out.WriteText("data\\textures\\b.txt", "b"));
    ASSERT_TRUE(out.WriteText("DATA\\TEXTURES\\A.TXT", "c"));  // the same file again
    const auto files = FilesUnder(dir.Root());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count("data/Textures/a.txt"), 1u);
    EXPECT_EQ(files.count("data/Textures/b.txt"), 1u);
    EXPECT_EQ(files.at("data/Textures/a.txt"), std::vector<uint8_t>{'c'});
}

}  // namespace
