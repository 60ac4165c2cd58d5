// File times: 100 ns steps since 1601-01-01 UTC.
#include "platform/crt/filetime_internal.h"
#include "platform/win32.h"

#include <cstdint>
#include <ctime>

namespace platform::crt {

namespace {

uint64_t ValueOf(const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

FILETIME FromValue(uint64_t v) { return FILETIME{(DWORD)v, (DWORD)(v >> 32)}; }

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int* year, unsigned* month, unsigned* day) {
    days += 719468;  // from 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = (unsigned)(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // March = 0
    *day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    *month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    *year = (int)((int64_t)yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

}  // namespace

FILETIME FileTimeOf(const timespec& time) {
    // Some file systems (tmpfs among them) keep any 64-bit second count; a
    // time outside what a FILETIME holds is held at that range's ends.
    int64_t v;
    if (__builtin_mul_overflow((int64_t)time.tv_sec, int64_t(10000000), &v) ||
        __builtin_add_overflow(v, time.tv_nsec / 100 + unixEpochInFileTime, &v))
        return FromValue(time.tv_sec < 0 ? 0 : (uint64_t)INT64_MAX);
    return FromValue(v < 0 ? 0 : (uint64_t)v);
}

}  // namespace platform::crt

using namespace platform::crt;

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
    if (!fileTime || !localFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t v = ValueOf(*fileTime);
    if (v >> 63) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset in force at that moment, so a summer file shows its summer time.
    const time_t seconds = (time_t)(((int64_t)(v / 10000000)) - unixEpochInFileTime / 10000000);
    tm local{};
    if (!localtime_r(&seconds, &local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t offset = (int64_t)local.tm_gmtoff * 10000000;
    // East of UTC the last times of the range stay at its end.
    const int64_t shifted = offset > 0 && (int64_t)v > INT64_MAX - offset ? INT64_MAX : (int64_t)v + offset;
    *localFileTime = FromValue(shifted < 0 ? 0 : (uint64_t)shifted);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (!fileTime || !systemTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t v = ValueOf(*fileTime);
    if (v >> 63) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t totalSeconds = v / 10000000;
    const int64_t days1601 = (int64_t)(totalSeconds / 86400);
    const uint64_t secondOfDay = totalSeconds % 86400;
    int year;
    unsigned month, day;
    CivilFromDays(days1601 - 134774, &year, &month, &day);  // 134774 days from 1601 to 1970
    systemTime->wYear = (WORD)year;
    systemTime->wMonth = (WORD)month;
    systemTime->wDay = (WORD)day;
    systemTime->wDayOfWeek = (WORD)((days1601 + 1) % 7);  // 1601-01-01 was a Monday
    systemTime->wHour = (WORD)(secondOfDay / 3600);
    systemTime->wMinute = (WORD)(secondOfDay / 60 % 60);
    systemTime->wSecond = (WORD)(secondOfDay % 60);
    systemTime->wMilliseconds = (WORD)(v / 10000 % 1000);
    return TRUE;
}
