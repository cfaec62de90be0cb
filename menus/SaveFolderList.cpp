#include "menus/SaveFolderList.h"

#include <algorithm>
#include <cstdio>

#include "base/Q_File.h"
#include "platform/win/WinFiles.h"
#include "platform/win/WinTime.h"
#include "ui/Q_ListControl.h"

namespace {

bool EndsWithExtension( const char *name, const char *extension, size_t &stem ) {
	const size_t n = std::char_traits<char>::length( name ), e = std::char_traits<char>::length( extension );
	if ( n < e + 2 || name[n - e - 1] != '.' ) {
		return false;
	}
	for ( size_t i = 0; i < e; i++ ) {
		const char a = name[n - e + i], b = extension[i];
		if ( ( a | 0x20 ) != ( b | 0x20 ) ) {
			return false;
		}
	}
	stem = n - e - 1;
	return true;
}

} // namespace

bool SaveFolderList::List( const Q_String &folder, const char *extension ) {
	entries.clear();
	if ( !IsDirectory( folder ) ) {
		return false;
	}
	Q_String base( folder );
	base.EnsureTrailingBackslash();
	Q_String pattern( base );
	pattern.Append( Q_String( "*" ) );
	win::WIN32_FIND_DATAA data;
	win::HANDLE			  search = win::FindFirstFileA( pattern.GetNarrow(), &data );
	if ( search == win::INVALID_HANDLE_VALUE ) {
		return true;
	}
	do {
		if ( ( data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY ) != 0 || data.cFileName[0] == '.' ) {
			continue;
		}
		size_t stem = std::char_traits<char>::length( data.cFileName );
		if ( extension != nullptr && !EndsWithExtension( data.cFileName, extension, stem ) ) {
			continue;
		}
		SaveFolderEntry e;
		Q_String		full;
		full.AssignNarrow( data.cFileName );
		e.name = full;
		e.name.Mid( 0, static_cast<unsigned int>( stem ) );
		e.path = base;
		e.path.Append( full );
		e.time = ( static_cast<uint64_t>( data.ftLastWriteTime.dwHighDateTime ) << 32 ) | data.ftLastWriteTime.dwLowDateTime;
		entries.push_back( e );
	} while ( win::FindNextFileA( search, &data ) );
	win::FindClose( search );
	std::stable_sort( entries.begin(), entries.end(), []( const SaveFolderEntry &a, const SaveFolderEntry &b ) {
		return a.time != b.time ? a.time > b.time : a.name.Compare( b.name, true ) < 0;
	} );
	return true;
}

const SaveFolderEntry *SaveFolderList::Get( int32_t row ) const {
	return row >= 0 && static_cast<size_t>( row ) < entries.size() ? &entries[static_cast<size_t>( row )] : nullptr;
}

int32_t SaveFolderList::FindName( const Q_String &name ) const {
	for ( size_t i = 0; i < entries.size(); i++ ) {
		if ( entries[i].name.Compare( name, true ) == 0 ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

bool SaveFolderList::Remove( int32_t row ) {
	if ( Get( row ) == nullptr ) {
		return false;
	}
	entries.erase( entries.begin() + row );
	return true;
}

void SaveFolderList::FormatTime( uint64_t time, Q_String &day, Q_String &clock ) {
	win::FILETIME utc, local;
	utc.dwLowDateTime = static_cast<win::DWORD>( time & 0xFFFFFFFFu );
	utc.dwHighDateTime = static_cast<win::DWORD>( time >> 32 );
	win::SYSTEMTIME st{};
	if ( !win::FileTimeToLocalFileTime( &utc, &local ) || !win::FileTimeToSystemTime( &local, &st ) ) {
		day.Clear();
		clock.Clear();
		return;
	}
	char text[32];
	std::snprintf( text, sizeof( text ), "%04u-%02u-%02u", unsigned( st.wYear ), unsigned( st.wMonth ), unsigned( st.wDay ) );
	day.AssignNarrow( text );
	std::snprintf( text, sizeof( text ), "%u:%02u:%02u", unsigned( st.wHour ), unsigned( st.wMinute ), unsigned( st.wSecond ) );
	clock.AssignNarrow( text );
}

void SaveFolderList::Fill( Q_ListControl *list ) const {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	for ( size_t i = 0; i < entries.size(); i++ ) {
		Q_String day, clock;
		FormatTime( entries[i].time, day, clock );
		Q_String line( entries[i].name );
		line.Append( Q_String( "   " ) );
		line.Append( day );
		line.Append( Q_String( " " ) );
		line.Append( clock );
		list->AddItem( line, static_cast<int32_t>( i ) );
	}
}

bool SaveFolderList::DeleteRow( int32_t row, const Q_String &folder ) {
	const SaveFolderEntry *e = Get( row );
	if ( e == nullptr ) {
		return false;
	}
	RemoveFile( e->path );
	Remove( row );
	// an emptied folder goes with it
	bool	 empty = true;
	Q_String pattern( folder );
	pattern.EnsureTrailingBackslash();
	pattern.Append( Q_String( "*" ) );
	win::WIN32_FIND_DATAA data;
	win::HANDLE			  search = win::FindFirstFileA( pattern.GetNarrow(), &data );
	if ( search != win::INVALID_HANDLE_VALUE ) {
		do {
			const bool dots = data.cFileName[0] == '.' &&
							  ( data.cFileName[1] == 0 || ( data.cFileName[1] == '.' && data.cFileName[2] == 0 ) );
			empty = empty && dots;
		} while ( empty && win::FindNextFileA( search, &data ) );
		win::FindClose( search );
	}
	if ( empty && IsDirectory( folder ) ) {
		RemoveDirectoryTree( folder );
	}
	return true;
}
