#include "base/Q_PathString.h"

#include "base/Q_File.h"
#include "platform/win/WinFiles.h"
#include "platform/win/WinText.h"

#include <cstring>

namespace {

char16_t s_BaseDirectory[260];
char16_t s_ModulePath[260];
bool	 s_Captured = false;

void EnsureCaptured() {
	if ( !s_Captured ) {
		CaptureBaseDirectory();
	}
}

// Captures the two paths among the static initialisers of the program.
struct BaseDirectoryCapture {
	BaseDirectoryCapture() { EnsureCaptured(); }
} s_Capture;

} // namespace

Q_PathString::Q_PathString( const char *format, ... ) {
	va_list args;
	va_start( args, format );
	FormatV( format, args );
	va_end( args );
}

Q_PathString::Q_PathString( const char16_t *format, ... ) {
	va_list args;
	va_start( args, format );
	FormatVWide( format, args );
	va_end( args );
}

bool Q_PathString::IsDirectory() const {
	return ::IsDirectory( *this );
}

int GetDirectoryFromPath( const Q_String &path, Q_String &out, bool keepBackslash ) {
	int slash = path.FindCharReverse( u'\\' );
	if ( slash < 0 ) {
		out.Clear();
		return -1;
	}
	Q_PathString copy( path );
	if ( slash == 0 && !keepBackslash ) {
		copy.SubString( 0, 0 );
	} else if ( keepBackslash ) {
		copy.SubString( 0, static_cast<unsigned int>( slash ) );
	} else {
		copy.SubString( 0, static_cast<unsigned int>( slash ) - 1 );
	}
	out.Assign( copy );
	return slash;
}

void GetFileNameFromPath( const Q_String &path, Q_String &out, bool keepExtension ) {
	int			 slash = path.FindCharReverse( u'\\' );
	Q_PathString name( path );
	if ( slash >= 0 ) {
		if ( static_cast<unsigned int>( slash ) + 1 >= path.GetLength() ) {
			name.Clear();
		} else {
			name.SubString( static_cast<unsigned int>( slash ) + 1, path.GetLength() - 1 );
		}
	}
	if ( !keepExtension ) {
		int dot = name.FindCharReverse( u'.' );
		if ( dot >= 0 ) {
			name.Delete( static_cast<unsigned int>( dot ), name.GetLength() );
		}
	}
	out.Assign( name );
}

void GetFileExtension( const Q_String &path, Q_String &out ) {
	int dot = path.FindCharReverse( u'.' );
	int slash = path.FindCharReverse( u'\\' );
	if ( dot < 0 || static_cast<unsigned int>( dot ) + 1 >= path.GetLength() || slash > dot ) {
		out.Clear();
		return;
	}
	Q_PathString extension( path );
	extension.SubString( static_cast<unsigned int>( dot ) + 1, path.GetLength() - 1 );
	out.Assign( extension );
}

void CaptureBaseDirectory() {
	if ( !GetCurrentDirectoryPath( s_BaseDirectory, 260 ) ) {
		s_BaseDirectory[0] = 0;
	}
	char narrow[260];
	win::GetModuleFileNameA( nullptr, narrow, sizeof( narrow ) );
	Q_PathString module;
	module.AssignNarrow( narrow );
	CopyStringBounded( s_ModulePath, 260, module.GetBuffer() );
	s_Captured = true;
}

void RefreshBaseDirectory() {
	EnsureCaptured();
	if ( !GetCurrentDirectoryPath( s_BaseDirectory, 260 ) ) {
		s_BaseDirectory[0] = 0;
	}
}

const char16_t *GetBaseDirectoryBuffer() {
	EnsureCaptured();
	return s_BaseDirectory;
}

void GetBaseDirectory( Q_String &out ) {
	EnsureCaptured();
	out.AssignWide( s_BaseDirectory );
}

void GetModulePath( Q_String &out ) {
	EnsureCaptured();
	out.AssignWide( s_ModulePath );
}

bool GetCurrentDirectoryPath( char16_t *buffer, unsigned int size ) {
	if ( buffer == nullptr || size == 0 ) {
		return false;
	}
	char	   narrow[260];
	win::DWORD n = win::GetCurrentDirectoryA( sizeof( narrow ), narrow );
	if ( n == 0 || n >= sizeof( narrow ) ) {
		buffer[0] = 0;
		return false;
	}
	char16_t wide[261];
	int		 units = win::AnsiToWide( narrow, static_cast<int>( n ), wide, 260 );
	if ( units > 0 && wide[units - 1] == u'\\' ) {
		units--;
	}
	wide[units] = 0;
	return CopyStringBounded( buffer, size, wide );
}
