/*
 * Turns a UTC time, or the last write time of a file, into English date or time text in local
 * time. The file functions read the write time as UTC and pass it to the UTC formatters, which
 * convert it and hand it to the local formatters, where the style number picks the layout. The
 * name tables are constant and nothing else is shared, so calls need no particular order.
 */
#include "base/Q_TimeText.h"

#include "base/Q_File.h"
#include "platform/win/WinFiles.h"

const char *const g_WeekdayNames[7] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
// Entry 0 is a blank so that a month number from 1 to 12 indexes the table directly.
const char *const g_MonthNames[13] = { "", "January", "February", "March", "April", "May", "June",
									   "July", "August", "September", "October", "November", "December" };
const char *const g_AmPmNames[2] = { "AM", "PM" };

// The shift to local time is made on the FILETIME form, hence the conversion there and back. The
// chain stops at the first failure, so local is usable only when the result is true.
static bool ToLocal( const win::SYSTEMTIME &utc, win::SYSTEMTIME &local ) {
	win::FILETIME file, localFile;
	return win::SystemTimeToFileTime( &utc, &file ) && win::FileTimeToLocalFileTime( &file, &localFile ) &&
		   win::FileTimeToSystemTime( &localFile, &local );
}

Q_FixedString255 FormatLocalTimeText( int style, const win::SYSTEMTIME &t ) {
	// Hours 0 and 12 both leave remainder 0 and show as 12: hour 0 gives 12 AM, 12 gives 12 PM, 13
	// gives 1 PM.
	int				 hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
	const char		*half = g_AmPmNames[t.wHour >= 12 ? 1 : 0];
	Q_FixedString255 text;
	switch ( style ) {
		case 1: text.Format( "%d:%.02d %s", hour12, t.wMinute, half ); break;
		case 2: text.Format( "%d:%.02d:%.02d %s", hour12, t.wMinute, t.wSecond, half ); break;
		case 3: text.Format( "%d:%.02d:%.02d.%.03d %s", hour12, t.wMinute, t.wSecond, t.wMilliseconds, half ); break;
		case 4: text.Format( "%d:%.02d", t.wHour, t.wMinute ); break;
		case 5: text.Format( "%d:%.02d:%.02d", t.wHour, t.wMinute, t.wSecond ); break;
		case 6: text.Format( "%d:%.02d:%.02d.%0.3d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds ); break;
		default: text.Format( "Unknown" ); break;
	}
	return text;
}

Q_FixedString255 FormatLocalDateText( int style, const win::SYSTEMTIME &t ) {
	// The remainder and the month test keep out-of-range fields inside the tables; month 13 gives
	// an empty name.
	const char		*weekday = g_WeekdayNames[t.wDayOfWeek % 7];
	const char		*month = ( t.wMonth >= 1 && t.wMonth <= 12 ) ? g_MonthNames[t.wMonth] : "";
	Q_FixedString255 text;
	switch ( style ) {
		case 1: text.Format( "%s, %s %d, %d", weekday, month, t.wDay, t.wYear ); break;
		// The precision .3 cuts a name to its first three letters, "Wednesday" to "Wed".
		case 2: text.Format( "%.3s, %.3s %d, %d", weekday, month, t.wDay, t.wYear ); break;
		case 3: text.Format( "%s %d, %d", month, t.wDay, t.wYear ); break;
		case 4: text.Format( "%.3s %d, %d", month, t.wDay, t.wYear ); break;
		case 5: text.Format( "%d %s %d", t.wDay, month, t.wYear ); break;
		case 6: text.Format( "%d %.3s %d", t.wDay, month, t.wYear ); break;
		case 7: text.Format( "%02d/%02d/%04d", t.wMonth, t.wDay, t.wYear ); break;
		case 8: text.Format( "%02d.%02d.%04d", t.wDay, t.wMonth, t.wYear ); break;
		case 9: text.Format( "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay ); break;
		default: text.Format( "Unknown" ); break;
	}
	return text;
}

Q_FixedString255 FormatTimeText( int style, win::SYSTEMTIME utc ) {
	win::SYSTEMTIME local;
	if ( !ToLocal( utc, local ) ) {
		// Without a conversion the text shows the UTC time itself.
		local = utc;
	}
	return FormatLocalTimeText( style, local );
}

Q_FixedString255 FormatDateText( int style, win::SYSTEMTIME utc ) {
	win::SYSTEMTIME local;
	if ( !ToLocal( utc, local ) ) {
		local = utc;
	}
	return FormatLocalDateText( style, local );
}

// Fills utc only if opening, reading and converting all succeed.
static bool GetFileWriteTime( const Q_String &path, win::SYSTEMTIME &utc ) {
	Q_File		  file;
	win::FILETIME written;
	return file.OpenReadShared( path ) &&
		   win::GetFileTime( static_cast<win::HANDLE>( file.GetHandle() ), nullptr, nullptr, &written ) &&
		   win::FileTimeToSystemTime( &written, &utc );
}

// A failure empties out, so no earlier text remains. An unknown style still returns true, with
// "Unknown" in out.
bool GetFileDateText( const Q_String &path, int style, Q_String &out ) {
	win::SYSTEMTIME utc;
	if ( !GetFileWriteTime( path, utc ) ) {
		out.Clear();
		return false;
	}
	out.Assign( FormatDateText( style, utc ) );
	return true;
}

bool GetFileTimeText( const Q_String &path, int style, Q_String &out ) {
	win::SYSTEMTIME utc;
	if ( !GetFileWriteTime( path, utc ) ) {
		out.Clear();
		return false;
	}
	out.Assign( FormatTimeText( style, utc ) );
	return true;
}
