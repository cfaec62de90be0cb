#pragma once
// Time and date text: a point in time (UTC) as text in the local time zone, with English names.
//
// Time styles: 1 "1:05 PM", 2 "1:05:09 PM", 3 "1:05:09.042 PM", 4 "13:05", 5 "13:05:09",
// 6 "13:05:09.042". Date styles: 1 "Sunday, January 5, 2003", 2 "Sun, Jan 5, 2003",
// 3 "January 5, 2003", 4 "Jan 5, 2003", 5 "5 January 2003", 6 "5 Jan 2003", 7 "01/05/2003",
// 8 "05.01.2003", 9 "2003-01-05". Any other style gives "Unknown".

#include "base/Q_FixedString.h"
#include "platform/win/WinTime.h"

extern const char *const g_WeekdayNames[7];
extern const char *const g_MonthNames[13];
extern const char *const g_AmPmNames[2];

// The local time of day of a UTC time in the given style.
Q_FixedString255 FormatTimeText( int style, win::SYSTEMTIME utc );

// The local date of a UTC time in the given style.
Q_FixedString255 FormatDateText( int style, win::SYSTEMTIME utc );

// Out := the date of the file's last write in the given style; false when the file cannot be opened.
bool GetFileDateText( const Q_String &path, int style, Q_String &out );

// Out := the time of the file's last write in the given style; false when the file cannot be opened.
bool GetFileTimeText( const Q_String &path, int style, Q_String &out );

// The same texts for a time that is already local.
Q_FixedString255 FormatLocalTimeText( int style, const win::SYSTEMTIME &local );
Q_FixedString255 FormatLocalDateText( int style, const win::SYSTEMTIME &local );
