// Shared by the COM, DirectSound and DirectShow backends: the failures a
// test asks for and the filter graph's factory.
#pragma once

#include "platform/com.h"

namespace platform::internal {

// The result a test asked the named call to fail with; S_OK when none.
HRESULT InjectedFailure(const char* call);

// CoCreateInstance of CLSID_FilterGraph.
HRESULT CreateFilterGraph(REFIID iid, void** object);

}  // namespace platform::internal
