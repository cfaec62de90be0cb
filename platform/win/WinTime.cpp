/*
 * Converts between file times, calendar fields and Unix seconds. Every path goes through a signed
 * 64-bit count of 100 ns ticks since 1601, and the calendar work is done in days relative to 1970,
 * with kUnixEpochSeconds bridging the two origins. The day conversions start the year in March,
 * which puts the leap day last and lets one formula cover all month lengths.
 */
#include "platform/win/WinTime.h"

#include <ctime>

namespace win {

static const int64_t kTicksPerSecond = 10000000;
static const int64_t kUnixEpochSeconds = 11644473600LL; // 1601-01-01 to 1970-01-01

// Widening before the shift keeps the high half. A value with the top bit set comes out negative,
// which FileTimeToSystemTime refuses.
static int64_t ToTicks( const FILETIME *f ) {
	return static_cast<int64_t>( ( static_cast<uint64_t>( f->dwHighDateTime ) << 32 ) | f->dwLowDateTime );
}

static FILETIME FromTicks( int64_t ticks ) {
	FILETIME f;
	f.dwLowDateTime = static_cast<DWORD>( static_cast<uint64_t>( ticks ) );
	f.dwHighDateTime = static_cast<DWORD>( static_cast<uint64_t>( ticks ) >> 32 );
	return f;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
static int64_t DaysFromCivil( int64_t y, unsigned m, unsigned d ) {
	// January and February belong to the previous March-based year.
	y -= m <= 2;
	const int64_t  era = ( y >= 0 ? y : y - 399 ) / 400;
	const unsigned yoe = static_cast<unsigned>( y - era * 400 );
	// Day of the year counted from 1 March: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
	// 306.
	const unsigned doy = ( 153 * ( m + ( m > 2 ? -3 : 9 ) ) + 2 ) / 5 + d - 1;
	const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	// An era is 400 years or 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
	// so the result is 0.
	return era * 146097 + static_cast<int64_t>( doe ) - 719468;
}

// Inverse of DaysFromCivil. Day 0 gives era 4, year of era 369, day of year 306 and month index
// 10, which is January 1970.
static void CivilFromDays( int64_t z, int64_t *y, unsigned *m, unsigned *d ) {
	z += 719468;
	const int64_t  era = ( z >= 0 ? z : z - 146096 ) / 146097;
	const unsigned doe = static_cast<unsigned>( z - era * 146097 );
	const unsigned yoe = ( doe - doe / 1460 + doe / 36524 - doe / 146096 ) / 365;
	const unsigned doy = doe - ( 365 * yoe + yoe / 4 - yoe / 100 );
	const unsigned mp = ( 5 * doy + 2 ) / 153;
	*d = doy - ( 153 * mp + 2 ) / 5 + 1;
	*m = mp < 10 ? mp + 3 : mp - 9;
	*y = static_cast<int64_t>( yoe ) + era * 400 + ( *m <= 2 );
}

static bool IsLeap( int y ) { return ( y % 4 == 0 && y % 100 != 0 ) || y % 400 == 0; }

bool SystemTimeToFileTime( const SYSTEMTIME *s, FILETIME *f ) {
	static const int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
	// The year limit keeps the tick count within a signed 64-bit value. The month must be checked
	// before it indexes kDays.
	if ( s == nullptr || f == nullptr || s->wYear < 1601 || s->wYear > 30827 || s->wMonth < 1 || s->wMonth > 12 ||
		 s->wDay < 1 || s->wHour > 23 || s->wMinute > 59 || s->wSecond > 59 || s->wMilliseconds > 999 ) {
		return false;
	}
	int days = kDays[s->wMonth - 1] + ( s->wMonth == 2 && IsLeap( s->wYear ) ? 1 : 0 );
	if ( s->wDay > days ) {
		return false;
	}
	int64_t seconds = DaysFromCivil( s->wYear, s->wMonth, s->wDay ) * 86400 + s->wHour * 3600 + s->wMinute * 60 +
					  s->wSecond + kUnixEpochSeconds;
	*f = FromTicks( seconds * kTicksPerSecond + s->wMilliseconds * 10000LL );
	return true;
}

bool FileTimeToSystemTime( const FILETIME *f, SYSTEMTIME *s ) {
	if ( f == nullptr || s == nullptr ) {
		return false;
	}
	int64_t ticks = ToTicks( f );
	if ( ticks < 0 ) {
		return false;
	}
	int64_t	 seconds = ticks / kTicksPerSecond - kUnixEpochSeconds;
	// Rounds down for times before 1970 so that the rest stays within 0 to 86399: -1 second is day
	// -1 with rest 86399.
	int64_t	 days = seconds >= 0 ? seconds / 86400 : -( ( -seconds + 86399 ) / 86400 );
	int64_t	 rest = seconds - days * 86400;
	int64_t	 y;
	unsigned m, d;
	CivilFromDays( days, &y, &m, &d );
	// The largest tick count falls in the year 30828, which SystemTimeToFileTime wouldn't take
	// back.
	if ( y > 30827 ) {
		return false;
	}
	s->wYear = static_cast<WORD>( y );
	s->wMonth = static_cast<WORD>( m );
	s->wDay = static_cast<WORD>( d );
	// Adding 7 keeps the remainder positive for days before 1970: day -1 gives 10 % 7 = 3, a
	// Wednesday.
	s->wDayOfWeek = static_cast<WORD>( ( ( days % 7 ) + 7 + 4 ) % 7 ); // 1970-01-01 was a Thursday
	s->wHour = static_cast<WORD>( rest / 3600 );
	s->wMinute = static_cast<WORD>( ( rest / 60 ) % 60 );
	s->wSecond = static_cast<WORD>( rest % 60 );
	s->wMilliseconds = static_cast<WORD>( ( ticks % kTicksPerSecond ) / 10000 );
	return true;
}

bool FileTimeToLocalFileTime( const FILETIME *utc, FILETIME *local ) {
	if ( utc == nullptr || local == nullptr ) {
		return false;
	}
	int64_t	  ticks = ToTicks( utc );
	// The host is asked about this very instant, so the offset includes daylight saving when it
	// applies.
	time_t	  seconds = static_cast<time_t>( ticks / kTicksPerSecond - kUnixEpochSeconds );
	struct tm parts;
	if ( localtime_r( &seconds, &parts ) == nullptr ) {
		return false;
	}
	*local = FromTicks( ticks + static_cast<int64_t>( parts.tm_gmtoff ) * kTicksPerSecond );
	return true;
}

FILETIME FileTimeFromUnix( int64_t seconds, int64_t nanoseconds ) {
	// A tick is 100 ns and the remainder is dropped: 250 ns adds 2 ticks.
	return FromTicks( ( seconds + kUnixEpochSeconds ) * kTicksPerSecond + nanoseconds / 100 );
}

} // namespace win
