#pragma once
// Win32-shaped calendar times: FILETIME counts 100 ns units since 1601-01-01 UTC.

#include "platform/win/WinTypes.h"

namespace win {

struct FILETIME {
	DWORD dwLowDateTime;
	DWORD dwHighDateTime;
};

struct SYSTEMTIME {
	WORD wYear;
	WORD wMonth;	 // 1 = January
	WORD wDayOfWeek; // 0 = Sunday
	WORD wDay;
	WORD wHour;
	WORD wMinute;
	WORD wSecond;
	WORD wMilliseconds;
};

// Converts calendar fields to a file time (the day of week is ignored); false for fields out of range.
bool SystemTimeToFileTime( const SYSTEMTIME *system, FILETIME *file );

// Converts a file time to calendar fields, day of week included; false before 1601 or after 30827.
bool FileTimeToSystemTime( const FILETIME *file, SYSTEMTIME *system );

// Converts a UTC file time to the local time zone of the host at that instant.
bool FileTimeToLocalFileTime( const FILETIME *utc, FILETIME *local );

// Converts seconds since 1970-01-01 UTC plus nanoseconds to a file time.
FILETIME FileTimeFromUnix( int64_t seconds, int64_t nanoseconds );

} // namespace win
