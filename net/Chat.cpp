/*
 * Sorts a typed chat line by its prefix and queues it as a team, public or private message.
 * TakePrefix tests and strips one prefix at a time, and the first match ends the parse. A line
 * without an accepted prefix follows g_GameOptions.chatMode.
 */
#include "net/Chat.h"

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

namespace {

constexpr int32_t TEAM_OUT_OF_PLAY = 10;

// The rest of the line when it starts with the prefix, ignoring case.
bool TakePrefix( const Q_String &line, const char16_t *prefix, Q_String &rest ) {
	// The prefixes end in a blank, so "/Thanks" does not match "/T " and is treated as ordinary
	// text. rest is written only on a match.
	const unsigned int n = WideLength( prefix );
	if ( line.GetLength() < n || !Q_String::IsPrefixOf( prefix, line.GetBuffer(), false ) ) {
		return false;
	}
	rest = line;
	rest.Delete( 0, n );
	return true;
}

} // namespace

/*
================
ParseChatLine
================
*/
void ParseChatLine( const Q_String &line ) {
	if ( line.IsEmpty() ) {
		return;
	}
	g_InSimulationStep = 0;
	const int32_t local = g_NetworkSession.GetLocalPeerId();
	// The range test comes first because the peer id is used as a slot index.
	const bool	  outOfPlay = local >= 0 && local < GameSetup::NUM_SLOTS && g_GameSetup.slots[local].team == TEAM_OUT_OF_PLAY;
	Q_String	  rest;
	if ( TakePrefix( line, u"/TEAM ", rest ) || TakePrefix( line, u"/T ", rest ) ) {
		g_GameCommandQueue.SendChatToTeam( rest );
		return;
	}
	if ( TakePrefix( line, u"/SAY ", rest ) ) {
		if ( outOfPlay ) {
			g_GameCommandQueue.SendChatToTeam( rest );
		} else {
			g_GameCommandQueue.SendChatToAll( rest );
		}
		return;
	}
	if ( !outOfPlay && TakePrefix( line, u"/MSG ", rest ) ) {
		// Splits at the first blank: "Ann hi there" gives target "Ann" and text "hi there".
		// Without a blank both stay empty and are still passed on.
		const int blank = rest.FindChar( u' ' );
		Q_String  target, text;
		if ( blank >= 0 ) {
			target = rest;
			target.Mid( 0, static_cast<unsigned int>( blank ) );
			text = rest;
			text.Delete( 0, static_cast<unsigned int>( blank + 1 ) );
		}
		g_GameCommandQueue.SendChatToPlayer( text, target );
		return;
	}
	// Mode 0 sends to the team, mode 1 to all unless the player is out of play; with another mode
	// nothing is sent.
	if ( g_GameOptions.chatMode == 0 || ( g_GameOptions.chatMode == 1 && outOfPlay ) ) {
		g_GameCommandQueue.SendChatToTeam( line );
	} else if ( g_GameOptions.chatMode == 1 ) {
		g_GameCommandQueue.SendChatToAll( line );
	}
}
