// Text .X files made ready for the importer, which misreads three things the
// format allows: "0,0" (read as one number with a decimal comma); references
// to materials defined at the top of the file (it takes the reference's place
// in the mesh's list as an index into the file's materials); and meshes
// outside any frame next to a frame (they take the frame's place). Commas get
// a space after them, each such reference is replaced by the material's
// definition, which leaves the top level, and top-level meshes get a frame.
#pragma once

#include <string>

namespace platform::d3dx {

// False (and nothing prepared) when the braces do not balance (a cut file),
// or when the references would make it larger than any file the game reads.
bool PrepareTextX(const std::string& text, std::string* prepared);

}  // namespace platform::d3dx
