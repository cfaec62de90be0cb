/*
 * Feeds one process-wide message queue from two sources, SDL events and posted messages, and hands
 * it out in order. PeekMessage first drains SDL through PumpHostEvents, then TakeQueued scans the
 * queue for the oldest match; GetMessage repeats that with short sleeps until something fits. A
 * read loop passes each message to TranslateMessage, which may put a character at the front, and
 * then to DispatchMessage, which sends it to its window. s_lock guards the queue and the
 * registered names.
 */
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "platform/win/HostWindowLoss.h"

#include <SDL2/SDL.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace win {

namespace {

// A queued message and its extra information (the host text event that made a character)
struct QueuedMessage {
	MSG	   msg;
	LPARAM extra;
};

std::mutex				  s_lock; // guards the queue and the names
std::deque<QueuedMessage> s_queue;
// Kept per thread, so a thread reads the value of the message it removed itself.
thread_local LPARAM		  s_extraInfo;	// of the last message taken off the queue
LPARAM					  s_textEvents; // host text events read so far
std::vector<std::string>  s_names;
uint32_t				  s_wakeEvent; // SDL user event that wakes a waiting GetMessage

const UINT FIRST_REGISTERED = 0xC000;
const UINT LAST_REGISTERED = 0xFFFF;

// Takes s_lock itself, so a caller must not hold it: the mutex is not recursive. The time is that
// of queuing, not of the host event.
void Push( HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false, LPARAM extra = 0 ) {
	MSG msg = {};
	msg.hwnd = window;
	msg.message = message;
	msg.wParam = wParam;
	msg.lParam = lParam;
	msg.time = SDL_GetTicks();
	std::lock_guard<std::mutex> guard( s_lock );
	if ( front ) {
		s_queue.push_front( { msg, extra } );
	} else {
		s_queue.push_back( { msg, extra } );
	}
}

// The virtual key of a host key; 0 for keys the game has no code for.
UINT VirtualKey( SDL_Keycode key ) {
	if ( key >= SDLK_a && key <= SDLK_z ) {
		return 'A' + (UINT)( key - SDLK_a );
	}
	if ( key >= SDLK_0 && key <= SDLK_9 ) {
		return '0' + (UINT)( key - SDLK_0 );
	}
	if ( key >= SDLK_F1 && key <= SDLK_F12 ) {
		return VK_F1 + (UINT)( key - SDLK_F1 );
	}
	// SDL numbers keypad 1 to 9 in a row with 0 after them, so 0 has its own case below. Keypad 5
	// gives 0x60 + 1 + 4 = 0x65.
	if ( key >= SDLK_KP_1 && key <= SDLK_KP_9 ) {
		return VK_NUMPAD0 + 1 + (UINT)( key - SDLK_KP_1 );
	}
	// clang-format off
	switch ( key ) {
		case SDLK_BACKSPACE:	return VK_BACK;
		case SDLK_TAB:			return VK_TAB;
		case SDLK_RETURN:		return VK_RETURN;
		case SDLK_KP_ENTER:		return VK_RETURN;
		case SDLK_LSHIFT:
		case SDLK_RSHIFT:		return VK_SHIFT;
		case SDLK_LCTRL:
		case SDLK_RCTRL:		return VK_CONTROL;
		case SDLK_LALT:
		case SDLK_RALT:			return VK_MENU;
		case SDLK_PAUSE:		return VK_PAUSE;
		case SDLK_CAPSLOCK:		return VK_CAPITAL;
		case SDLK_ESCAPE:		return VK_ESCAPE;
		case SDLK_SPACE:		return VK_SPACE;
		case SDLK_PAGEUP:		return VK_PRIOR;
		case SDLK_PAGEDOWN:		return VK_NEXT;
		case SDLK_END:			return VK_END;
		case SDLK_HOME:			return VK_HOME;
		case SDLK_LEFT:			return VK_LEFT;
		case SDLK_UP:			return VK_UP;
		case SDLK_RIGHT:		return VK_RIGHT;
		case SDLK_DOWN:			return VK_DOWN;
		case SDLK_PRINTSCREEN:	return VK_SNAPSHOT;
		case SDLK_INSERT:		return VK_INSERT;
		case SDLK_DELETE:		return VK_DELETE;
		case SDLK_KP_0:			return VK_NUMPAD0;
		case SDLK_KP_MULTIPLY:	return VK_MULTIPLY;
		case SDLK_KP_PLUS:		return VK_ADD;
		case SDLK_KP_MINUS:		return VK_SUBTRACT;
		case SDLK_KP_PERIOD:	return VK_DECIMAL;
		case SDLK_KP_DIVIDE:	return VK_DIVIDE;
		case SDLK_NUMLOCKCLEAR:	return VK_NUMLOCK;
		case SDLK_SCROLLLOCK:	return VK_SCROLL;
		default:				return 0;
	}
	// clang-format on
}

WPARAM MouseKeyState() {
	const Uint32	 buttons = SDL_GetMouseState( nullptr, nullptr );
	const SDL_Keymod mods = SDL_GetModState();
	WPARAM			 state = 0;
	if ( buttons & SDL_BUTTON_LMASK ) state |= MK_LBUTTON;
	if ( buttons & SDL_BUTTON_RMASK ) state |= MK_RBUTTON;
	if ( buttons & SDL_BUTTON_MMASK ) state |= MK_MBUTTON;
	if ( mods & KMOD_SHIFT ) state |= MK_SHIFT;
	if ( mods & KMOD_CTRL ) state |= MK_CONTROL;
	return state;
}

// Appends the UTF-16 units of UTF-8 text as WM_CHAR messages, each with the text event that made it.
void PushText( HWND window, const char *text, LPARAM textEvent ) {
	const unsigned char *s = reinterpret_cast<const unsigned char *>( text );
	while ( *s ) {
		uint32_t c = *s++;
		int		 extra = 0;
		if ( c >= 0xF0 ) {
			c &= 0x07;
			extra = 3;
		} else if ( c >= 0xE0 ) {
			c &= 0x0F;
			extra = 2;
		} else if ( c >= 0xC0 ) {
			c &= 0x1F;
			extra = 1;
		} else if ( c >= 0x80 ) {
			// A continuation byte with no lead byte before it is skipped.
			continue;
		}
		// Stops at the first byte that is not a continuation, the terminating zero included, so a
		// cut-off sequence is not read past the end of the text. It is dropped below, and the byte
		// that ended it starts the next character.
		for ( ; extra > 0 && ( *s & 0xC0 ) == 0x80; extra-- ) {
			c = ( c << 6 ) | ( *s++ & 0x3F );
		}
		if ( extra != 0 ) {
			continue;
		}
		// Above 0xFFFF a character needs a surrogate pair, sent as two messages. 0x1F600 less
		// 0x10000 is 0xF600: the high part 0x3D gives 0xD83D, the low part 0x200 gives 0xDE00.
		if ( c >= 0x10000 ) {
			c -= 0x10000;
			Push( window, WM_CHAR, 0xD800 + ( c >> 10 ), 1, false, textEvent );
			Push( window, WM_CHAR, 0xDC00 + ( c & 0x3FF ), 1, false, textEvent );
		} else {
			Push( window, WM_CHAR, c, 1, false, textEvent );
		}
	}
}

// Relies on the message numbers running down, up, double-click for each button: 0x0201, 0x0202,
// 0x0203 for the left one. SDL counts clicks in a row, so presses 2 and 4 are double-clicks and
// press 3 is a plain one. A double-click replaces the down message. Other buttons send nothing.
void PushButton( HWND window, const SDL_MouseButtonEvent &e ) {
	UINT base;
	// clang-format off
	switch ( e.button ) {
		case SDL_BUTTON_LEFT:	base = WM_LBUTTONDOWN; break;
		case SDL_BUTTON_RIGHT:	base = WM_RBUTTONDOWN; break;
		case SDL_BUTTON_MIDDLE:	base = WM_MBUTTONDOWN; break;
		default:				return;
	}
	// clang-format on
	UINT message = base;
	if ( e.type == SDL_MOUSEBUTTONUP ) {
		message = base + 1;
	} else if ( e.clicks >= 2 && ( e.clicks % 2 ) == 0 && ( GetWindowClassStyle( window ) & CS_DBLCLKS ) ) {
		message = base + 2;
	}
	int x = e.x, y = e.y;
	HostToClient( window, x, y );
	Push( window, message, MouseKeyState(), MAKELPARAM( x, y ) );
}

// Turns the pending host events into queued messages.
void PumpHostEvents() {
	SDL_Event e;
	while ( SDL_PollEvent( &e ) ) {
		HWND window = nullptr;
		switch ( e.type ) {
			case SDL_WINDOWEVENT:
				window = WindowFromSdlId( e.window.windowID );
				if ( window == nullptr ) {
					break;
				}
				if ( e.window.event == SDL_WINDOWEVENT_CLOSE ) {
					Push( window, WM_CLOSE, 0, 0 );
				} else if ( e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ) {
					OnHostFocus( window, true );
				} else if ( e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ) {
					OnHostFocus( window, false );
				} else if ( e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ) {
					Push( window, WM_SIZE, 0, MAKELPARAM( e.window.data1, e.window.data2 ) );
				}
				break;
			case SDL_SYSWMEVENT: ReadHostSystemEvent( e.syswm.msg ); break;
			case SDL_QUIT:
				// an interrupt from the host: ask the first window to close
				if ( HWND first = FindWindow( nullptr, nullptr ) ) {
					Push( first, WM_CLOSE, 0, 0 );
				}
				break;
			case SDL_KEYDOWN:
			case SDL_KEYUP: {
				window = WindowFromSdlId( e.key.windowID );
				// A disabled window gets no keyboard, text or mouse messages; close, focus and
				// size events are still handled for it.
				if ( window == nullptr || !IsWindowEnabled( window ) ) {
					break;
				}
				const UINT vk = VirtualKey( e.key.keysym.sym );
				const bool down = e.type == SDL_KEYDOWN;
				const bool alt = ( e.key.keysym.mod & KMOD_ALT ) != 0;
				// Low word: repeat count 1. Bits 16 to 23: the low byte of SDL's scancode. Bit 30:
				// the key was down before, which holds for repeats and releases. Bit 31: release.
				// Releasing A, SDL scancode 4, gives 0xC0040001 in the low 32 bits.
				LPARAM	   lParam = 1 | ( (LPARAM)( e.key.keysym.scancode & 0xFF ) << 16 );
				if ( e.key.repeat || !down ) {
					lParam |= (LPARAM)1 << 30;
				}
				if ( !down ) {
					lParam |= (LPARAM)1 << 31;
				}
				UINT message = down ? ( alt ? WM_SYSKEYDOWN : WM_KEYDOWN ) : ( alt ? WM_SYSKEYUP : WM_KEYUP );
				// When Alt itself is released the modifier state may no longer include it, so its
				// messages are made system keys here whatever alt says.
				if ( vk == VK_MENU ) {
					message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
				}
				if ( vk != 0 ) {
					Push( window, message, vk, lParam );
				}
				break;
			}
			case SDL_TEXTINPUT:
				// counted like the keyboard devices count them, so characters and keys keep their order
				s_textEvents++;
				window = WindowFromSdlId( e.text.windowID );
				if ( window != nullptr && IsWindowEnabled( window ) ) {
					PushText( window, e.text.text, s_textEvents );
				}
				break;
			case SDL_MOUSEMOTION:
				window = WindowFromSdlId( e.motion.windowID );
				if ( window != nullptr && IsWindowEnabled( window ) ) {
					int x = e.motion.x, y = e.motion.y;
					HostToClient( window, x, y );
					Push( window, WM_MOUSEMOVE, MouseKeyState(), MAKELPARAM( x, y ) );
				}
				break;
			case SDL_MOUSEBUTTONDOWN:
			case SDL_MOUSEBUTTONUP:
				window = WindowFromSdlId( e.button.windowID );
				if ( window != nullptr && IsWindowEnabled( window ) ) {
					PushButton( window, e.button );
				}
				break;
			case SDL_MOUSEWHEEL: {
				window = WindowFromSdlId( e.wheel.windowID );
				if ( window == nullptr || !IsWindowEnabled( window ) ) {
					break;
				}
				int y = e.wheel.y;
				if ( e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ) {
					y = -y;
				}
				// screen coordinates: the frame's point taken back through the window's mapping
				int px = e.wheel.mouseX, py = e.wheel.mouseY;
				HostToClient( window, px, py );
				POINT p = { px, py };
				ClientToScreen( window, &p );
				// The wheel step goes in the high word as a signed 16-bit value: one notch of -1
				// is -120, stored as 0xFF88.
				Push( window, WM_MOUSEWHEEL, MAKEWPARAM( (uint32_t)MouseKeyState(), (uint32_t)( y * WHEEL_DELTA ) ),
					  MAKELPARAM( p.x, p.y ) );
				break;
			}
			default:
				break;
		}
	}
	// a window another program destroyed is closed, as its close button would close it
	uint32_t lost;
	while ( TakeLostHostWindow( lost ) ) {
		if ( HWND window = WindowFromSdlId( lost ) ) {
			Push( window, WM_CLOSE, 0, 0 );
		}
	}
}

bool Matches( const MSG &msg, HWND window, UINT filterMin, UINT filterMax ) {
	if ( window != nullptr && msg.hwnd != window ) {
		return false;
	}
	// Only 0 and 0 together mean no filter; a minimum of 0 with a larger maximum is an ordinary
	// range.
	if ( filterMin == 0 && filterMax == 0 ) {
		return true;
	}
	return msg.message >= filterMin && msg.message <= filterMax;
}

// Scans from the front, so messages passed over keep their place and order. A look without removal
// leaves the extra information as it was.
bool TakeQueued( MSG *msg, HWND window, UINT filterMin, UINT filterMax, bool remove ) {
	std::lock_guard<std::mutex> guard( s_lock );
	for ( auto it = s_queue.begin(); it != s_queue.end(); ++it ) {
		// WM_QUIT is returned whatever the filter says
		if ( it->msg.message == WM_QUIT || Matches( it->msg, window, filterMin, filterMax ) ) {
			*msg = it->msg;
			if ( remove ) {
				s_extraInfo = it->extra;
				s_queue.erase( it );
			}
			return true;
		}
	}
	return false;
}

} // namespace

/*
================
PeekMessage
================
*/
BOOL PeekMessage( MSG *msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags ) {
	if ( msg == nullptr ) {
		return 0;
	}
	// Without SDL video the queue still works, holding posted messages only.
	if ( SDL_WasInit( SDL_INIT_VIDEO ) ) {
		PumpHostEvents();
	}
	return TakeQueued( msg, window, filterMin, filterMax, ( removeFlags & PM_REMOVE ) != 0 ) ? 1 : 0;
}

/*
================
GetMessage
================
*/
int GetMessage( MSG *msg, HWND window, UINT filterMin, UINT filterMax ) {
	if ( msg == nullptr || ( window != nullptr && !IsWindow( window ) ) ) {
		return -1;
	}
	for ( ;; ) {
		if ( PeekMessage( msg, window, filterMin, filterMax, PM_REMOVE ) ) {
			return msg->message == WM_QUIT ? 0 : 1;
		}
		if ( SDL_WasInit( SDL_INIT_VIDEO ) ) {
			// The null event pointer leaves the event in SDL's queue for the next PeekMessage to
			// read. The 10 ms limit also bounds the delay for messages queued without a wake
			// event, as PostQuitMessage does.
			SDL_WaitEventTimeout( nullptr, 10 );
		} else {
			SDL_Delay( 1 );
		}
	}
}

/*
================
TranslateMessage
================
*/
BOOL TranslateMessage( const MSG *msg ) {
	if ( msg == nullptr ) {
		return 0;
	}
	if ( msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_SYSKEYDOWN &&
		 msg->message != WM_SYSKEYUP ) {
		return 0;
	}
	// Other characters come from SDL_TEXTINPUT. System key messages make none, so Alt+Enter yields
	// no character.
	if ( msg->message == WM_KEYDOWN &&
		 ( msg->wParam == VK_BACK || msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE ) ) {
		// the character is the next message read, before any later input
		Push( msg->hwnd, WM_CHAR, msg->wParam, msg->lParam, true );
	}
	return 1;
}

/*
================
DispatchMessage
================
*/
LRESULT DispatchMessage( const MSG *msg ) {
	if ( msg == nullptr || msg->hwnd == nullptr ) {
		return 0;
	}
	return SendMessage( msg->hwnd, msg->message, msg->wParam, msg->lParam );
}

LPARAM GetMessageExtraInfo() { return s_extraInfo; }

/*
================
PostMessage
================
*/
BOOL PostMessage( HWND window, UINT message, WPARAM wParam, LPARAM lParam ) {
	// Queued before the wake event is sent, so the woken reader finds the message already there.
	Push( window, message, wParam, lParam );
	if ( SDL_WasInit( SDL_INIT_VIDEO ) ) {
		// wake a GetMessage that waits on host events
		uint32_t wake;
		{
			// The lock keeps two threads from each registering an event type. The number is copied
			// so that the push to SDL runs without the lock.
			std::lock_guard<std::mutex> guard( s_lock );
			if ( s_wakeEvent == 0 ) {
				s_wakeEvent = SDL_RegisterEvents( 1 );
			}
			wake = s_wakeEvent;
		}
		// SDL returns -1 when it has no event types left. The message is queued all the same, and
		// GetMessage finds it when its short wait runs out.
		if ( wake != (uint32_t)-1 ) {
			SDL_Event e = {};
			e.type = wake;
			SDL_PushEvent( &e );
		}
	}
	return 1;
}

void PostQuitMessage( int exitCode ) {
	Push( nullptr, WM_QUIT, (WPARAM)exitCode, 0 );
}

/*
================
RegisterWindowMessage
================
*/
UINT RegisterWindowMessage( const char *name ) {
	if ( name == nullptr || name[0] == '\0' ) {
		return 0;
	}
	std::lock_guard<std::mutex> guard( s_lock );
	for ( size_t i = 0; i < s_names.size(); i++ ) {
		if ( s_names[i] == name ) {
			return FIRST_REGISTERED + (UINT)i;
		}
	}
	// The range holds 0x4000 names; the last gets 0xC000 + 0x3FFF = 0xFFFF.
	if ( s_names.size() > LAST_REGISTERED - FIRST_REGISTERED ) {
		return 0;
	}
	s_names.push_back( name );
	return FIRST_REGISTERED + (UINT)( s_names.size() - 1 );
}

// Identifiers handed out earlier lose their meaning: the next name registered gets 0xC000 again.
// The text event count and the wake event type are kept.
void ResetMessageQueue() {
	std::lock_guard<std::mutex> guard( s_lock );
	s_queue.clear();
	s_names.clear();
}

} // namespace win
