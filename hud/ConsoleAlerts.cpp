/*
 * Raises, stores and expires the player's on-screen alerts, reaching the rest of the game through
 * the callbacks in g_ConsoleAlertServices. The Add and Show methods stamp new entries with `now`,
 * so SetNow has to keep that clock in step with the times passed to UpdateAlerts and
 * UpdateMinimapFlashes. Fires, pings and signals all feed the same jump list and minimap flash
 * slots. UpdateAlerts retires pings, signals and burnt-out objects, while flashes age separately
 * in UpdateMinimapFlashes. Storage is fixed arrays throughout, with a free entry marked by a zero
 * count, a cleared flag or kind -1.
 */
#include "hud/ConsoleAlerts.h"

ConsoleAlertServices g_ConsoleAlertServices;
ConsoleAlerts		 g_ConsoleAlerts;

namespace {


bool Hidden() { return g_ConsoleAlertServices.isConsoleHidden != nullptr && g_ConsoleAlertServices.isConsoleHidden(); }

bool OutsideView( const Q_Vector &p ) { return g_ConsoleAlertServices.isOutsideView != nullptr && g_ConsoleAlertServices.isOutsideView( p ); }

// Without the callback the side is 1, which picks the good sounds, since callers test only for
// side 2.
int32_t Side() { return g_ConsoleAlertServices.getLocalSide != nullptr ? g_ConsoleAlertServices.getLocalSide() : 1; }

void Sound( int32_t id ) {
	if ( g_ConsoleAlertServices.playSound != nullptr ) {
		g_ConsoleAlertServices.playSound( id );
	}
}

void Notice( int32_t which ) {
	const int32_t id = g_ConsoleAlertServices.getSideNotice != nullptr ? g_ConsoleAlertServices.getSideNotice( which ) : -1;
	if ( id != -1 && g_ConsoleAlertServices.playNotice != nullptr ) {
		g_ConsoleAlertServices.playNotice( id );
	}
}

void Message( int32_t text, const Q_Color &colour ) {
	if ( g_ConsoleAlertServices.addMessage != nullptr ) {
		g_ConsoleAlertServices.addMessage( text, colour );
	}
}

// Height is ignored and no root is taken, so limits must be squared: points 6 and 8 apart on the
// axes give 100, which still merges as a fire.
float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Elapsed from a to b reaches ms (wrap-safe).
bool Reached( uint32_t from, uint32_t to, uint32_t ms ) { return static_cast<int32_t>( to - from ) >= static_cast<int32_t>( ms ); }

// Side-record notice (-1 none) and text id of each attack-ping kind.
constexpr int32_t PING_NOTICE[6] = { 0, 1, 0, 2, 3, -1 };
// Both tables are indexed by the same kind. Kinds 3 and 4 share text 15 but use notices 2 and 3;
// kind 5 writes text 13 and plays no notice.
constexpr int32_t PING_TEXT[6] = { 11, 12, 10, 15, 15, 13 };
constexpr int32_t NOTICE_SIGNAL_A = 4, NOTICE_SIGNAL_B = 5;

} // namespace

ConsoleAlerts::ConsoleAlerts() { Reset(); }

// Stored objects and jump places are left as they are, because the zeroed counts already keep them
// from being read.
void ConsoleAlerts::Reset() {
	for ( FireGroup &g : fires ) {
		g.position = Q_Vector();
		g.count = 0;
	}
	for ( Ping &p : pings ) {
		p = Ping{ false, Q_Vector(), 0, 0 };
	}
	signalA = signalB = Signal{ false, Q_Vector(), 0 };
	jumpCount = 0;
	jumpIndex = 0;
	pingIndex = 0;
	for ( Flash &f : flashes ) {
		f = Flash{ -1, 0, Q_Vector(), 0.0f };
	}
	now = 0;
}

/*
================
ConsoleAlerts::AddFireAlert

A fire near a group joins it silently; a new place sounds when it lies outside the view, and is kept only
while a group is free.
================
*/
void ConsoleAlerts::AddFireAlert( uint32_t object ) {
	Q_Vector position;
	bool	 isBuilding = false;
	if ( Hidden() || g_ConsoleAlertServices.getObject == nullptr || !g_ConsoleAlertServices.getObject( object, position, isBuilding ) ) {
		return;
	}
	for ( FireGroup &g : fires ) {
		// The first group in range takes the object, even if a later one is closer. The group's
		// position stays that of the fire that opened it, so merging never makes it drift.
		if ( g.count != 0 && Distance2( g.position, position ) <= FIRE_MERGE_SQUARED ) {
			for ( uint32_t i = 0; i < g.count; i++ ) {
				if ( g.objects[i] == object ) {
					return;
				}
			}
			// A full group of 32 drops further objects, still without a sound.
			if ( g.count < FIRE_GROUP_OBJECTS ) {
				g.objects[g.count++] = object;
			}
			return;
		}
	}
	if ( OutsideView( position ) ) {
		Sound( Side() == 2 ? SOUND_FIRE_EVIL : SOUND_FIRE_GOOD );
	}
	for ( FireGroup &g : fires ) {
		if ( g.count == 0 ) {
			g.position = position;
			g.objects[0] = object;
			g.count = 1;
			RememberEventPosition( position );
			AddMinimapFlash( FLASH_FIRE, position );
			Message( isBuilding ? TEXT_FIRE_BUILDING : TEXT_FIRE_OBJECT, Q_Color( 1.0f, 0.5f, 0.0f, 1.0f ) );
			return;
		}
	}
}

void ConsoleAlerts::RemoveFireAlert( uint32_t object ) {
	for ( FireGroup &g : fires ) {
		for ( uint32_t i = 0; i < g.count; i++ ) {
			if ( g.objects[i] == object ) {
				// The last object fills the gap, so order is not kept. When the count reaches 0
				// the group is free for a new place.
				g.objects[i] = g.objects[--g.count];
				return;
			}
		}
	}
}

/*
================
ConsoleAlerts::AddAttackPing
================
*/
void ConsoleAlerts::AddAttackPing( const Q_Vector &position, int32_t kind ) {
	// The kind indexes the six-entry tables below, so the range check has to come first.
	if ( Hidden() || kind < 0 || kind > 5 ) {
		return;
	}
	for ( Ping &p : pings ) {
		if ( p.active && Distance2( p.position, position ) <= PING_MERGE_SQUARED ) {
			// A repeated hit only restarts the lifetime; the ping keeps its first position and
			// kind, and nothing sounds or is written again.
			p.time = now;
			return;
		}
	}
	if ( OutsideView( position ) ) {
		Sound( Side() == 2 ? SOUND_PING_EVIL : SOUND_PING_GOOD );
	}
	if ( PING_NOTICE[kind] != -1 ) {
		Notice( PING_NOTICE[kind] );
	}
	for ( Ping &p : pings ) {
		if ( !p.active ) {
			p = Ping{ true, position, now, kind };
			RememberEventPosition( position );
			AddMinimapFlash( FLASH_PING, position );
			Message( PING_TEXT[kind], Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ) );
			return;
		}
	}
}

void ConsoleAlerts::PlaceSignal( int32_t which, float x, float y, bool send ) {
	// One UNDER_POINTER coordinate is enough to have both looked up. The exact float comparison
	// works because callers pass that very constant.
	if ( x == UNDER_POINTER || y == UNDER_POINTER ) {
		if ( g_ConsoleAlertServices.getPointerGround == nullptr || !g_ConsoleAlertServices.getPointerGround( x, y ) ) {
			return;
		}
	}
	// Sending does not depend on the console being visible; only the local display in ShowSignal
	// does.
	if ( send && g_ConsoleAlertServices.sendSignal != nullptr ) {
		g_ConsoleAlertServices.sendSignal( which, x, y );
	}
	const Q_Vector p( x, y, 0.0f, 1.0f );
	if ( which == 0 ) {
		ShowSignalA( p );
	} else {
		ShowSignalB( p );
	}
}

void ConsoleAlerts::PlaceSignalA( float x, float y, bool send ) { PlaceSignal( 0, x, y, send ); }

void ConsoleAlerts::PlaceSignalB( float x, float y, bool send ) { PlaceSignal( 1, x, y, send ); }

void ConsoleAlerts::ShowSignal( Signal &s, const Q_Vector &position, int32_t flash, int32_t notice ) {
	if ( Hidden() ) {
		return;
	}
	// There is one record per signal, so placing it again moves the mark and restarts its
	// lifetime.
	s = Signal{ true, position, now };
	AddMinimapFlash( flash, position );
	RememberEventPosition( position );
	Notice( notice );
}

void ConsoleAlerts::ShowSignalA( const Q_Vector &p ) { ShowSignal( signalA, p, FLASH_SIGNAL_A, NOTICE_SIGNAL_A ); }

void ConsoleAlerts::ShowSignalB( const Q_Vector &p ) { ShowSignal( signalB, p, FLASH_SIGNAL_B, NOTICE_SIGNAL_B ); }

void ConsoleAlerts::RememberEventPosition( const Q_Vector &position ) {
	// Newest goes first. With 2 places kept both shift down and the count becomes 3; with 5, kept
	// is 4, the oldest falls off and the count stays 5.
	const uint32_t kept = jumpCount < JUMPS ? jumpCount : JUMPS - 1;
	for ( uint32_t i = kept; i > 0; i-- ) {
		jumps[i] = jumps[i - 1];
	}
	jumps[0] = position;
	jumpCount = kept + 1;
	// The next jump starts at the newest event, even in the middle of cycling.
	jumpIndex = 0;
}

void ConsoleAlerts::CentreOn( const Q_Vector &p ) {
	if ( g_ConsoleAlertServices.stopFollowing != nullptr ) {
		g_ConsoleAlertServices.stopFollowing();
	}
	if ( g_ConsoleAlertServices.centreCamera != nullptr ) {
		g_ConsoleAlertServices.centreCamera( p.x, p.y );
	}
}

void ConsoleAlerts::JumpToNextEvent() {
	if ( jumpCount == 0 ) {
		return;
	}
	// The index may rest one past the end after the last place; wrapping is left to the next call.
	if ( jumpIndex >= static_cast<int32_t>( jumpCount ) ) {
		jumpIndex = 0;
	}
	CentreOn( jumps[jumpIndex] );
	jumpIndex++;
}

/*
================
ConsoleAlerts::JumpToNextPing

The first active ping at or above the advanced index, else (unless the index just wrapped) below it.
================
*/
void ConsoleAlerts::JumpToNextPing() {
	pingIndex++;
	bool wrapped = false;
	if ( pingIndex >= static_cast<int32_t>( PINGS ) ) {
		pingIndex = 0;
		wrapped = true;
	}
	int32_t chosen = -1;
	for ( int32_t i = pingIndex; i < static_cast<int32_t>( PINGS ) && chosen < 0; i++ ) {
		if ( pings[i].active ) {
			chosen = i;
		}
	}
	// With pings 0 and 3 active and the index at 3, the first scan covers 4 to 7 and finds none,
	// then this one returns to 0. It includes the previous ping, so a lone ping is found again.
	// After a wrap the first scan has covered all slots.
	if ( chosen < 0 && !wrapped ) {
		for ( int32_t i = 0; i < pingIndex && chosen < 0; i++ ) {
			if ( pings[i].active ) {
				chosen = i;
			}
		}
	}
	if ( chosen < 0 ) {
		return;
	}
	CentreOn( pings[chosen].position );
	pingIndex = chosen;
}

void ConsoleAlerts::SelectNextIdleWorker() {
	Q_Vector p;
	if ( g_ConsoleAlertServices.selectNextIdleWorker != nullptr && g_ConsoleAlertServices.selectNextIdleWorker( p ) ) {
		CentreOn( p );
	}
}

void ConsoleAlerts::SelectNextBurningBuilding() {
	Q_Vector p;
	if ( g_ConsoleAlertServices.selectNextBurningBuilding != nullptr && g_ConsoleAlertServices.selectNextBurningBuilding( p ) ) {
		CentreOn( p );
	}
}

/*
================
ConsoleAlerts::UpdateAlerts
================
*/
void ConsoleAlerts::UpdateAlerts( uint32_t time ) {
	// Nothing expires or is pruned while the console is hidden or the clock is paused.
	if ( Hidden() || ( g_ConsoleAlertServices.isPausedClock != nullptr && g_ConsoleAlertServices.isPausedClock() ) ) {
		return;
	}
	for ( Ping &p : pings ) {
		if ( p.active && Reached( p.time, time, PING_LIFE_MS ) ) {
			p.active = false;
		}
	}
	if ( g_ConsoleAlertServices.isFireOut != nullptr ) {
		for ( FireGroup &g : fires ) {
			for ( uint32_t i = 0; i < g.count; ) {
				if ( g_ConsoleAlertServices.isFireOut( g.objects[i] ) ) {
					// `i` stays put here because the object moved into this place has not been
					// tested yet.
					g.objects[i] = g.objects[--g.count];
				} else {
					i++;
				}
			}
		}
	}
	if ( signalB.on && Reached( signalB.time, time, SIGNAL_LIFE_MS ) ) {
		signalB.on = false;
	}
	if ( signalA.on && Reached( signalA.time, time, SIGNAL_LIFE_MS ) ) {
		signalA.on = false;
	}
}

// With all four slots taken the flash is dropped; running ones are not cut short.
void ConsoleAlerts::AddMinimapFlash( int32_t kind, const Q_Vector &position ) {
	for ( Flash &f : flashes ) {
		if ( f.kind == -1 ) {
			f = Flash{ kind, now, position, 0.0f };
			return;
		}
	}
}

void ConsoleAlerts::UpdateMinimapFlashes( uint32_t time ) {
	for ( Flash &f : flashes ) {
		if ( f.kind == -1 ) {
			continue;
		}
		// Tested before the new progress is computed, so a finished flash keeps its value above 1
		// until the following update frees the slot.
		if ( f.progress > 1.0f ) {
			f.kind = -1;
			f.start = 0;
			continue;
		}
		const float elapsed = static_cast<float>( static_cast<int32_t>( time - f.start ) );
		// This equals elapsed / 750: 375 ms gives 0.5, and exactly 750 ms gives 1.0, which does
		// not yet end the flash.
		f.progress = 1.0f - ( static_cast<float>( FLASH_MS ) - elapsed ) / static_cast<float>( FLASH_MS );
	}
}
