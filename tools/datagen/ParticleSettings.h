// The particle settings file: "Explosion" and one effect per shot kind.
#pragma once

#include "tools/datagen/DataSet.h"

#include <string>

namespace datagen {

inline constexpr const char* kParticleSettingsPath = "data\\GFX\\PSSettings.txt";

// The whole file, the same text every run.
std::string MakeParticleSettings();

bool GenerateParticleSettings(const Output& out);

}  // namespace datagen
