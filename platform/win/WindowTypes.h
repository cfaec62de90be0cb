/*
 * Declares the handle, integer and message types the window layer passes around, and the helpers
 * that pack two 16-bit values into one message parameter and split them again. The handles other
 * than HMENU point to distinct incomplete structs, so one kind cannot be passed for another
 * without a cast.
 */
#ifndef PLATFORM_WIN_WINDOWTYPES_H
#define PLATFORM_WIN_WINDOWTYPES_H

#include <cstdint>

/*
===============================================================================

	Handle and value types of the window layer.

	A window handle names one window of this process; an instance handle names
	the program module. Message parameters are pointer-sized as the game expects.

===============================================================================
*/

namespace win {

struct WindowObject;
struct InstanceObject;
struct CursorObject;
struct IconObject;
struct BrushObject;

typedef WindowObject   *HWND;
typedef InstanceObject *HINSTANCE;
typedef CursorObject   *HCURSOR;
typedef IconObject	   *HICON;
typedef BrushObject	   *HBRUSH;
typedef void		   *HMENU;

typedef uint32_t  UINT;
typedef uint32_t  DWORD;
typedef int32_t	  BOOL;
typedef uint16_t  ATOM;
typedef uintptr_t WPARAM;
typedef intptr_t  LPARAM;
typedef intptr_t  LRESULT;

struct POINT {
	int32_t x;
	int32_t y;
};

struct RECT {
	int32_t left;
	int32_t top;
	int32_t right;
	int32_t bottom;
};

struct MSG {
	HWND   hwnd;
	UINT   message;
	WPARAM wParam;
	LPARAM lParam;
	DWORD  time;
	POINT  pt;
};

typedef LRESULT ( *WNDPROC )( HWND window, UINT message, WPARAM wParam, LPARAM lParam );

inline uint16_t LOWORD( uintptr_t v ) { return (uint16_t)( v & 0xFFFF ); }
inline uint16_t HIWORD( uintptr_t v ) { return (uint16_t)( ( v >> 16 ) & 0xFFFF ); }
// The int16_t cast brings the sign back: a low word of 0xFFFB gives -5, not 65531.
inline int32_t	GET_X_LPARAM( LPARAM v ) { return (int16_t)LOWORD( (uintptr_t)v ); }
inline int32_t	GET_Y_LPARAM( LPARAM v ) { return (int16_t)HIWORD( (uintptr_t)v ); }
inline int16_t	GET_WHEEL_DELTA_WPARAM( WPARAM v ) { return (int16_t)HIWORD( v ); }
// Each half is cut to 16 bits first, so a negative lo cannot spill into hi: -5 and 3 give
// 0x0003FFFB.
inline LPARAM	MAKELPARAM( int32_t lo, int32_t hi ) { return (LPARAM)( ( (uint32_t)(uint16_t)lo ) | ( (uint32_t)(uint16_t)hi << 16 ) ); }
inline WPARAM	MAKEWPARAM( uint32_t lo, uint32_t hi ) { return (WPARAM)( ( lo & 0xFFFF ) | ( ( hi & 0xFFFF ) << 16 ) ); }

} // namespace win

#endif
