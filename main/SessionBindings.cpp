/*
 * Connects the network session to the rest of the program through tables of function pointers.
 * BindNetworkSession fills the entries for pumping the network, the peer id, the port and the
 * session's own needs. UnbindNetworkSession empties them and resets the command line's room.
 */
#include "main/SessionBindings.h"

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "app/GameOptions.h"
#include "audio/AudioManager.h"
#include "hud/CinematicTextOverlay.h"
#include "net/CommandLineRoom.h"
#include "net/NetworkSession.h"
#include "net/SessionServices.h"
#include "world/Level.h"

namespace {

constexpr int32_t CHAT_SOUND = 283;

// The player count of a level's header, read into a level record of its own.
bool ReadLevelPlayerCount( const Q_String &levelFile, int32_t &count ) {
	// Static, so the record is reused by each call and the level being played is not overwritten.
	// On failure count keeps the caller's value.
	static Level header;
	if ( !header.LoadHeader( levelFile, LEVEL_NAME_REMOTE ) ) {
		return false;
	}
	count = header.GetMaxPlayers();
	return true;
}

void GetProfileSlot( SessionProfileSlot &out ) {
	static Q_String name;
	if ( g_AppServices.getProfileName != nullptr ) {
		g_AppServices.getProfileName( name );
		// With no hook or an empty name, out.name stays as the caller set it. The static string
		// keeps its buffer alive after the return.
		if ( !name.IsEmpty() ) {
			out.name = name.GetBuffer();
		}
	}
}

} // namespace

int32_t RunCommandLineRoom() {
	// The first call both begins the room and takes its first step; later calls only step it while
	// its state is not ROOM_NONE.
	if ( g_CommandLineRoom.GetState() == ROOM_NONE ) {
		g_CommandLineRoom.Begin();
	}
	return static_cast<int32_t>( g_CommandLineRoom.Step() );
}

/*
================
BindNetworkSession
================
*/
void BindNetworkSession() {
	g_AppServices.pumpNetwork = [] {
		g_NetworkSession.Pump();
		g_NetworkSession.SendGreetingStep();
	};
	g_GameOptionsServices.getLocalPeerId = [] { return g_NetworkSession.GetLocalPeerId(); };
	g_CommandLineServices.setSessionPort = []( uint16_t port ) { return g_NetworkSession.SetPort( port ); };
	g_SessionServices.readLevelPlayerCount = ReadLevelPlayerCount;
	g_SessionServices.getProfileSlot = GetProfileSlot;
	// the session's lines (a player left, a stall) join the console's messages; chat goes to the notices
	g_SessionServices.addConsoleLine = []( const Q_String &text ) { g_MessageOverlay.AddLine( text ); };
	g_SessionServices.addChatLine = []( const Q_String &text ) { g_NoticeOverlay.AddLine( text ); };
	g_SessionServices.playChatSound = [] { g_AudioManager.PlaySound( CHAT_SOUND, -1.0f, 0.0f ); };
}

/*
================
UnbindNetworkSession
================
*/
void UnbindNetworkSession() {
	g_AppServices.pumpNetwork = nullptr;
	// BindNetworkSession does not set this entry, but it goes too, so nobody steps the room after
	// its reset.
	g_CommandLineServices.runRoom = nullptr;
	g_CommandLineRoom.Reset();
	g_GameOptionsServices.getLocalPeerId = nullptr;
	g_CommandLineServices.setSessionPort = nullptr;
	g_SessionServices = SessionServices();
}
