#pragma once

#include "platform/win32.h"

#include <ctime>

namespace platform::crt {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01 (UTC).
constexpr int64_t unixEpochInFileTime = 116444736000000000LL;

FILETIME FileTimeOf(const timespec& time);

}  // namespace platform::crt
