/*
 * Serialises computer-player records by nested calls that all append to one public sink. Manager
 * writes each player, a player writes its goal, region map and war parties, and a war party writes
 * its own goal and task, down to orders and path points. The shared versions decide which fields
 * appear, yet are never written themselves, so they must be set before the first call and left
 * alone until the last. Most lists are preceded by their count; those without one must already
 * have the length a reader expects.
 */
#include "tools/ComputerSaveWriter.h"

void ComputerSaveWriter::Point( const ComputerPointFields &p ) {
	sink.F32( p.x );
	sink.F32( p.y );
	sink.F32( p.z );
	sink.F32( 1.0f );
}

void ComputerSaveWriter::ProfileList( const std::vector<std::pair<std::string, std::string>> &profiles, int32_t headerWord ) {
	S32( headerWord );
	S32( static_cast<int32_t>( profiles.size() ) );
	for ( const auto &profile : profiles ) {
		for ( const std::string &text : { profile.first, profile.second } ) {
			// a string's file form: flag, length + 1 (0 when empty), the UTF-16 units and their terminator
			sink.U8( 0 );
			// The length counts the terminator: "abc" gives 4 and then 8 bytes, while an empty
			// string gives 0 and no units at all.
			sink.U32( text.empty() ? 0 : static_cast<uint32_t>( text.size() + 1 ) );
			if ( !text.empty() ) {
				for ( char16_t c : ByteSink::Widen( text ) ) {
					sink.U8( static_cast<uint8_t>( c & 0xFF ) );
					sink.U8( static_cast<uint8_t>( c >> 8 ) );
				}
				sink.U8( 0 );
				sink.U8( 0 );
			}
		}
		for ( int32_t i = 0; i < 11; i++ ) {
			sink.F32( 50.0f );
		}
	}
}

// Below goal version 2 the fifth word is left out. Players and war parties both write their goals
// here, so one version governs both.
void ComputerSaveWriter::Goal( const int32_t words[5] ) {
	for ( int32_t i = 0; i < ( versions.goal >= 2 ? 5 : 4 ); i++ ) {
		S32( words[i] );
	}
}

void ComputerSaveWriter::PathPoint( const ComputerPathPointFields &p ) {
	Point( p.position );
	sink.U8( p.flags[0] );
	sink.U8( p.flags[1] );
}

void ComputerSaveWriter::Order( const ComputerOrderFields &o ) {
	S32( o.owner );
	S32( o.party );
	S32( o.kind );
	sink.U8( o.flags[0] );
	sink.U8( o.flags[1] );
	sink.U8( o.fromScript );
	S32( o.issued );
	sink.U8( o.progress );
	// No count precedes the payload, so its length must suit the order's kind or all that follows
	// shifts.
	for ( uint32_t w : o.payload ) {
		sink.U32( w );
	}
}

void ComputerSaveWriter::Task( const ComputerTaskFields &t ) {
	S32( t.owner );
	S32( t.party );
	S32( t.started );
	S32( t.state );
	for ( const std::vector<ComputerOrderFields> *list : { &t.orders, &t.second } ) {
		S32( static_cast<int32_t>( list->size() ) );
		for ( const ComputerOrderFields &o : *list ) {
			Order( o );
		}
	}
	// An older task ends after its two order lists; the path and the current point are then
	// dropped even if filled in.
	if ( versions.task < 2 ) {
		return;
	}
	S32( static_cast<int32_t>( t.path.size() ) );
	for ( const ComputerPathPointFields &p : t.path ) {
		PathPoint( p );
	}
	// The flag tells a reader whether a path point follows; without it nothing is written in its
	// place.
	sink.U8( t.hasCurrent ? 1 : 0 );
	if ( t.hasCurrent ) {
		PathPoint( t.current );
	}
}

void ComputerSaveWriter::WarParty( const ComputerWarPartyFields &w ) {
	S32( w.owner );
	sink.U8( w.launched );
	sink.U8( w.free );
	S32( w.created );
	if ( versions.warParty >= 2 ) {
		S32( w.deadline );
	}
	sink.F32( w.fill );
	sink.F32( w.required );
	sink.U32( w.leader );
	Goal( w.goal );
	for ( int32_t t : w.tactic ) {
		S32( t );
	}
	S32( static_cast<int32_t>( w.route.size() ) );
	for ( int32_t r : w.route ) {
		S32( r );
	}
	Task( w.task );
	Point( w.launchPosition );
	// These words have no count in the output, so the list's length must match the number of
	// player slots a reader assumes.
	for ( uint32_t word : w.launchWords ) {
		sink.U32( word );
	}
	S32( w.launchWord );
	sink.F32( w.launchHealth );
	sink.U8( w.launchBytes[0] );
	sink.U8( w.launchBytes[1] );
	S32( static_cast<int32_t>( w.members.size() ) );
	// Only the number of members is stored, not the words in each, so every inner list needs the
	// same fixed length. The focus list below works alike.
	for ( const std::vector<uint32_t> &m : w.members ) {
		for ( uint32_t word : m ) {
			sink.U32( word );
		}
	}
	S32( w.parent );
	S32( static_cast<int32_t>( w.children.size() ) );
	for ( int32_t c : w.children ) {
		S32( c );
	}
	S32( static_cast<int32_t>( w.focus.size() ) );
	for ( const std::vector<int32_t> &f : w.focus ) {
		for ( int32_t word : f ) {
			S32( word );
		}
	}
	if ( versions.warParty >= 3 ) {
		S32( static_cast<int32_t>( w.points.size() ) );
		for ( const ComputerWaypointFields &p : w.points ) {
			Point( p.position );
			S32( p.kind );
			S32( p.word );
		}
	}
	if ( versions.warParty >= 4 ) {
		for ( int32_t t : w.tacticWords ) {
			S32( t );
		}
	}
}

void ComputerSaveWriter::RegionMap( const ComputerRegionMapFields &m ) {
	S32( m.owner );
	S32( m.updatePosition );
	sink.U8( m.firstPass );
	S32( 0 ); // no threat clusters
	S32( 0 );
	S32( static_cast<int32_t>( m.sites.size() ) );
	for ( const ComputerSiteFields &s : m.sites ) {
		Point( s.centre );
		// Both counts come ahead of the four amounts, while the handles they describe follow only
		// after those.
		S32( static_cast<int32_t>( s.food.size() ) );
		S32( static_cast<int32_t>( s.ore.size() ) );
		sink.F32( s.initialFood );
		sink.F32( s.initialOre );
		sink.F32( s.remainingFood );
		sink.F32( s.remainingOre );
		for ( uint32_t h : s.food ) {
			sink.U32( h );
		}
		for ( uint32_t h : s.ore ) {
			sink.U32( h );
		}
		S32( s.region );
	}
	if ( versions.regionMap >= 2 ) {
		S32( static_cast<int32_t>( m.places.size() ) );
		for ( const std::vector<int32_t> &p : m.places ) {
			for ( int32_t word : p ) {
				S32( word );
			}
		}
	}
}

void ComputerSaveWriter::Player( const ComputerPlayerFields &p ) {
	const int32_t v = versions.player;
	S32( p.slot );
	S32( p.profile );
	Point( p.home );
	S32( p.state );
	// Later versions extend this run of bytes in place: 6 below version 4, then 7, 8 from version
	// 6 and 10 from version 7. Switches left out are simply lost.
	for ( int32_t s = 0; s < 6; s++ ) {
		sink.U8( p.switches[s] );
	}
	if ( v >= 4 ) {
		sink.U8( p.switches[6] );
	}
	if ( v >= 6 ) {
		sink.U8( p.switches[7] );
	}
	if ( v >= 7 ) {
		sink.U8( p.switches[8] );
		sink.U8( p.switches[9] );
	}
	sink.U8( p.hasThought );
	if ( v >= 2 ) {
		for ( int32_t b : p.budgets ) {
			S32( b );
		}
	}
	if ( v >= 7 ) {
		for ( uint8_t f : p.endGame ) {
			sink.U8( f );
		}
	}
	// The number of set bits is counted from the words, whatever trainableBits says. The default
	// words give 32 + 32 + 16 = 80, equal to the default bit count.
	uint32_t set = 0;
	for ( uint32_t w : p.trainable ) {
		set += static_cast<uint32_t>( __builtin_popcount( w ) );
	}
	sink.U32( set );
	sink.U32( p.trainableBits );
	for ( uint32_t w : p.trainable ) {
		sink.U32( w );
	}
	Goal( p.goal );
	RegionMap( p.regionMap );
	// The player's slot is repeated here and at several later places in the record, taken each
	// time from the one field, so the copies cannot differ.
	for ( int32_t i = 0; i < 3; i++ ) {
		S32( p.slot );
	}
	S32( p.baseOwner );
	for ( const std::vector<uint32_t> *list : { &p.workers, &p.warposts } ) {
		S32( static_cast<int32_t>( list->size() ) );
		for ( uint32_t h : *list ) {
			sink.U32( h );
		}
	}
	// This block depends on the base manager's version, not on the player's, so the two can be
	// varied separately.
	if ( versions.baseManager >= 2 ) {
		for ( int32_t c : p.counters ) {
			S32( c );
		}
	}
	S32( p.slot );
	S32( p.attacks );
	S32( static_cast<int32_t>( p.warParties.size() ) );
	// The number in front of each war party comes from the pair, and nothing ties it to the
	// party's place in the list.
	for ( const auto &w : p.warParties ) {
		S32( w.first );
		WarParty( w.second );
	}
	// Version 4 adds one slot word and version 5 a second, so the two tests stay separate.
	if ( v >= 4 ) {
		S32( p.slot );
	}
	if ( v >= 5 ) {
		S32( p.slot );
	}
	S32( p.homeSite );
	for ( int32_t r : p.regions ) {
		S32( r );
	}
	S32( static_cast<int32_t>( p.requests.size() ) );
	for ( const ComputerRequestFields &r : p.requests ) {
		S32( r.kind );
		S32( r.type );
		Point( r.position );
		sink.F32( r.priority );
		if ( versions.request >= 2 ) {
			S32( r.argument );
		}
	}
	S32( static_cast<int32_t>( p.idle.size() ) );
	for ( uint32_t h : p.idle ) {
		sink.U32( h );
	}
	if ( v >= 3 ) {
		S32( static_cast<int32_t>( p.expansions.size() ) );
		for ( const ComputerExpansionFields &e : p.expansions ) {
			Point( e.position );
			S32( e.region );
			S32( e.site );
		}
		S32( p.slot );
	}
	if ( v >= 8 ) {
		for ( int32_t w : p.attackSelection ) {
			S32( w );
		}
	}
}

void ComputerSaveWriter::Manager( const std::vector<ComputerPlayerFields> &players, int32_t schedulerSlot, int32_t schedulerTime ) {
	S32( static_cast<int32_t>( players.size() ) );
	for ( const ComputerPlayerFields &p : players ) {
		// The slot appears twice in a row, here as the key and again as the first field that
		// Player writes.
		S32( p.slot );
		Player( p );
	}
	S32( schedulerSlot );
	S32( schedulerTime );
}
