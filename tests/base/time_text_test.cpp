/*
 * Pins the exact text that the time and date formatters give for each style number, and for the
 * last write time of a real file. The inputs are UTC times built field by field, and the
 * formatters turn them into local time, so the results depend on the process-wide TZ setting. Each
 * test therefore creates a TimeZone guard before it formats anything, and the guard puts the old
 * setting back when the test ends.
 */
#include "base/Q_File.h"
#include "base/Q_TimeText.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string Narrow( const Q_String &s ) {
	return s.GetNarrow();
}

// The value-initialised struct leaves the fields not listed here at zero, so the day of the week
// is not derived from the date passed in.
win::SYSTEMTIME Time( int year, int month, int day, int hour, int minute, int second, int ms ) {
	win::SYSTEMTIME t{};
	t.wYear = static_cast<win::WORD>( year );
	t.wMonth = static_cast<win::WORD>( month );
	t.wDay = static_cast<win::WORD>( day );
	t.wHour = static_cast<win::WORD>( hour );
	t.wMinute = static_cast<win::WORD>( minute );
	t.wSecond = static_cast<win::WORD>( second );
	t.wMilliseconds = static_cast<win::WORD>( ms );
	return t;
}

class TimeZone {
public:
	explicit TimeZone( const char *zone ) {
		const char *old = getenv( "TZ" );
		hadOld = old != nullptr;
		// The text is copied because the pointer from getenv may no longer be valid once setenv
		// changes the variable.
		if ( hadOld ) previous = old;
		setenv( "TZ", zone, 1 );
		// Changing TZ alone is not enough for all C library time functions; tzset makes the
		// library read it again. The destructor does the same after restoring.
		tzset();
	}
	~TimeZone() {
		if ( hadOld )
			setenv( "TZ", previous.c_str(), 1 );
		else
			unsetenv( "TZ" );
		tzset();
	}

private:
	bool		hadOld;
	std::string previous;
};

} // namespace

TEST( TimeText, TimeStyles ) {
	TimeZone utc( "UTC0" );
	struct Case {
		win::SYSTEMTIME time;
		int				style;
		const char	   *expected;
	};
	// Styles 1 to 3 use the 12-hour clock, where hours 0 and 12 both print as 12, and styles 4 to
	// 6 the 24-hour clock. Minutes, seconds and milliseconds are zero-padded (42 ms gives .042),
	// the hour is not (9:03).
	const Case cases[] = {
		{ Time( 2003, 1, 5, 0, 5, 0, 0 ), 1, "12:05 AM" },
		{ Time( 2003, 1, 5, 12, 0, 0, 0 ), 1, "12:00 PM" },
		{ Time( 2003, 1, 5, 13, 7, 9, 0 ), 5, "13:07:09" },
		{ Time( 2003, 1, 5, 13, 7, 9, 0 ), 2, "1:07:09 PM" },
		{ Time( 2003, 1, 5, 11, 7, 9, 42 ), 3, "11:07:09.042 AM" },
		{ Time( 2003, 1, 5, 9, 3, 0, 0 ), 4, "9:03" },
		{ Time( 2003, 1, 5, 23, 59, 58, 7 ), 6, "23:59:58.007" },
		{ Time( 2003, 1, 5, 23, 59, 58, 7 ), 0, "Unknown" },
		{ Time( 2003, 1, 5, 23, 59, 58, 7 ), 7, "Unknown" },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( Narrow( FormatTimeText( c.style, c.time ) ), c.expected );
	}
}

TEST( TimeText, DateStyles ) {
	TimeZone			  utc( "UTC0" );
	const win::SYSTEMTIME sunday = Time( 2003, 1, 5, 10, 0, 0, 0 );
	// Indexed by style. The entries at 0 and 10 lie just outside the valid range 1 to 9.
	const char			 *expected[] = { "Unknown", "Sunday, January 5, 2003", "Sun, Jan 5, 2003", "January 5, 2003",
										 "Jan 5, 2003", "5 January 2003", "5 Jan 2003", "01/05/2003",
										 "05.01.2003", "2003-01-05", "Unknown" };
	for ( int style = 0; style <= 10; style++ ) {
		EXPECT_EQ( Narrow( FormatDateText( style, sunday ) ), expected[style] ) << style;
	}
}

TEST( TimeText, ConvertsToTheLocalZone ) {
	TimeZone east( "XYZ-10" ); // ten hours east of UTC
	// 23:30 plus ten hours is 9:30 on the next day, so the date, the hour and the weekday must all
	// come from the converted time.
	EXPECT_EQ( Narrow( FormatDateText( 9, Time( 2003, 1, 4, 23, 30, 0, 0 ) ) ), "2003-01-05" );
	EXPECT_EQ( Narrow( FormatTimeText( 4, Time( 2003, 1, 4, 23, 30, 0, 0 ) ) ), "9:30" );
	EXPECT_EQ( Narrow( FormatDateText( 1, Time( 2003, 1, 4, 23, 30, 0, 0 ) ) ), "Sunday, January 5, 2003" );
}

class FileTimeTextTest : public TempDirTest {};

TEST_F( FileTimeTextTest, ReportsTheLastWrite ) {
	TimeZone utc( "UTC0" );
	WriteHost( "dated", "x" );
	// 2004-02-29 15:04:00 UTC.
	std::chrono::system_clock::time_point when{ std::chrono::seconds{ 1078067040 } };
	std::filesystem::last_write_time( root / "dated", std::chrono::file_clock::from_sys( when ) );
	Q_FixedString255 text;
	ASSERT_TRUE( GetFileDateText( Engine( "dated" ), 7, text ) );
	EXPECT_EQ( Narrow( text ), "02/29/2004" );
	ASSERT_TRUE( GetFileTimeText( Engine( "dated" ), 1, text ) );
	EXPECT_EQ( Narrow( text ), "3:04 PM" );
	EXPECT_FALSE( GetFileTimeText( Engine( "missing" ), 1, text ) );
}
