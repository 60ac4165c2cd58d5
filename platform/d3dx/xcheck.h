// A walk over an uncompressed .X file ("txt " or "bin ") that reads it the
// way the importer does, to find what the importer would act on unchecked:
// a count of vertices, faces, corners, normals or weights larger than the
// rest of the file (it allocates by it before reading), a binary token whose
// length runs past the end (it reads or skips past the buffer), a face
// corner past the vertices or normals (it reads past them with it), faces
// naming a material of a list that gives none (it crashes), and frames
// nested deep enough to exhaust its stack.
#pragma once

#include <cstddef>

namespace platform::d3dx {

// False when the file holds any of these; true otherwise, also for files the
// importer will refuse on its own.
bool XFileFitsItself(const unsigned char* data, size_t size);

}  // namespace platform::d3dx
