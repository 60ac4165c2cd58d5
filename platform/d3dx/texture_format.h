// The format a loaded texture gets: the one asked for, or the file's, made
// to carry alpha for a colour key, then the nearest the device accepts.
#pragma once

#include "platform/d3d8.h"

#include <functional>

namespace platform::d3dx {

// The same colours with an alpha channel (formats that have one come back unchanged).
D3DFORMAT WithAlpha(D3DFORMAT format);

// `wanted` when accepted, else the first accepted of its near formats (more
// bits before fewer, alpha kept where there was alpha); UNKNOWN when none is.
D3DFORMAT NearestAccepted(D3DFORMAT wanted, const std::function<bool(D3DFORMAT)>& accepted);

}  // namespace platform::d3dx
