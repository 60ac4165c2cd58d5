// The interface's pictures: the tiled metal of the panels and menus, and the
// pictures of the command and switch buttons of the in-game panel and pages.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"

#include <string>
#include <vector>

namespace datagen {

inline constexpr const char* kMetalPath = "data\\artwork\\metal002.dds";
// 128 x 128, X8R8G8B8, tiling seamlessly: brushed grey plates with seams and rivets.
Image MakeMetal();

// A picture button: its file and what it shows.
struct ButtonPicture {
    const char* path;
    const char* symbol;
};
// Every picture button the game's screens name.
const std::vector<ButtonPicture>& ButtonPictures();
// 64 x 64: the symbol in light ink on a dark bevelled plate; an unknown symbol
// gives the plate alone.
Image MakeButtonPicture(const std::string& symbol);

bool GenerateGuiArtwork(const Output& out);

}  // namespace datagen
