/*
 * Writes the active script unit generators and the free id list to a byte stream and restores them
 * from it. WriteUnitGenerators and ReadGenerator keep the same field order by hand, so a change to
 * one needs the matching change to the other. Loading parses and checks the whole block into
 * SavedGenerator records before copying them into g_UnitGenerators and installing both id lists. A
 * refused block therefore leaves the state made by SetUpUnitGenerators, not the one from before
 * the call.
 */
#include <cstring>

#include "base/Q_ByteReader.h"
#include "units/ScriptUnitGenerators.h"

namespace {

// Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
void PutU32( std::vector<uint8_t> &out, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		out.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
}

// Stores the bit pattern rather than a converted number, so a float comes back exactly as it was.
void PutFloat( std::vector<uint8_t> &out, float f ) {
	uint32_t bits;
	std::memcpy( &bits, &f, sizeof( bits ) );
	PutU32( out, bits );
}

// Accepts 0 and 1 only; any other byte fails the load, which helps to notice a stream that has
// slipped out of step.
bool ReadFlag( Q_ByteReader &r, bool &out ) {
	uint8_t v;
	if ( !r.ReadU8( v ) || v > 1 ) {
		return false;
	}
	out = v != 0;
	return true;
}

// One generator as read, before it is taken.
struct SavedGenerator {
	int32_t						   id = -1;
	float						   transform[16] = {};
	uint32_t					   player = 0, unitType = 0, creationWord = 0, interval = 0, lowCount = 0, highCount = 0;
	bool						   enabled = false, generating = false;
	uint32_t					   nextCreationTime = 0;
	std::vector<uint32_t>		   units;
	int32_t						   mode = -1, targetPlayer = -1;
	float						   defendRadius = 0.0f;
	uint8_t						   optionA = 0, optionB = 0;
	std::vector<GeneratorWaypoint> waypoints;
};

bool ReadGenerator( Q_ByteReader &r, SavedGenerator &g ) {
	// The id is checked here because the caller uses it as an index into its seen table straight
	// afterwards.
	if ( !r.ReadS32( g.id ) || g.id < 0 || g.id >= NUM_UNIT_GENERATORS || !r.ReadFloatArray( g.transform, 16 ) ||
		 !r.ReadU32( g.player ) || !r.ReadU32( g.unitType ) || !r.ReadU32( g.creationWord ) || !r.ReadU32( g.interval ) ||
		 !r.ReadU32( g.lowCount ) || !r.ReadU32( g.highCount ) || !ReadFlag( r, g.enabled ) || !ReadFlag( r, g.generating ) ||
		 !r.ReadU32( g.nextCreationTime ) ) {
		return false;
	}
	uint32_t count;
	// The count is held against the limit and the bytes left before the resize, so a damaged count
	// cannot ask for a huge list. Three units need 12 bytes.
	if ( !r.ReadU32( count ) || count > MAX_SAVED_GENERATOR_UNITS || count * 4u > r.GetRemaining() ) {
		return false;
	}
	g.units.resize( count );
	if ( count != 0 && !r.ReadU32Array( g.units.data(), count ) ) {
		return false;
	}
	// A waypoint takes 14 bytes, three floats of 4 and two option bytes, which is the factor in
	// the size test; it must follow any change to the waypoint layout.
	if ( !r.ReadS32( g.mode ) || g.mode < UnitGenerator::MODE_NONE || g.mode > UnitGenerator::MODE_DEFEND || !r.ReadS32( g.targetPlayer ) ||
		 !r.ReadFloat( g.defendRadius ) || !r.ReadU8( g.optionA ) || !r.ReadU8( g.optionB ) || !r.ReadU32( count ) ||
		 count > MAX_SAVED_GENERATOR_WAYPOINTS || count * 14u > r.GetRemaining() ) {
		return false;
	}
	g.waypoints.resize( count );
	for ( GeneratorWaypoint &w : g.waypoints ) {
		if ( !r.ReadFloat( w.x ) || !r.ReadFloat( w.y ) || !r.ReadFloat( w.z ) || !r.ReadU8( w.optionA ) || !r.ReadU8( w.optionB ) ) {
			return false;
		}
	}
	return true;
}

} // namespace

/*
================
WriteUnitGenerators
================
*/
void WriteUnitGenerators( std::vector<uint8_t> &out ) {
	int32_t		   active[NUM_UNIT_GENERATORS];
	const uint32_t count = GetActiveUnitGenerators( active );
	PutU32( out, count );
	for ( uint32_t i = 0; i < count; i++ ) {
		const UnitGenerator &g = g_UnitGenerators[active[i]];
		PutU32( out, static_cast<uint32_t>( active[i] ) );
		for ( float f : g.transform.m ) {
			PutFloat( out, f );
		}
		for ( uint32_t v : { g.player, g.unitType, g.creationWord, g.interval, g.lowCount, g.highCount } ) {
			PutU32( out, v );
		}
		out.push_back( g.enabled ? 1 : 0 );
		out.push_back( g.generating ? 1 : 0 );
		PutU32( out, g.nextCreationTime );
		PutU32( out, g.units.GetCount() );
		for ( const Q_ValueList<uint32_t>::Node *n = g.units.GetHeadNode(); n != nullptr; n = n->next ) {
			PutU32( out, n->data );
		}
		// Signed values pass through unsigned: -1 is written as 0xFFFFFFFF and ReadS32 turns it
		// back into -1.
		PutU32( out, static_cast<uint32_t>( g.mode ) );
		PutU32( out, static_cast<uint32_t>( g.targetPlayer ) );
		PutFloat( out, g.defendRadius );
		out.push_back( g.optionA );
		out.push_back( g.optionB );
		PutU32( out, g.waypoints.GetCount() );
		for ( const Q_ValueList<GeneratorWaypoint>::Node *n = g.waypoints.GetHeadNode(); n != nullptr; n = n->next ) {
			PutFloat( out, n->data.x );
			PutFloat( out, n->data.y );
			PutFloat( out, n->data.z );
			out.push_back( n->data.optionA );
			out.push_back( n->data.optionB );
		}
	}
	// the free list: after a load the next creation takes the same id as before the save
	std::vector<int32_t> free = GetFreeUnitGeneratorIds();
	// The order of the ids matters as well as their set, so they are written as the list gives
	// them.
	PutU32( out, static_cast<uint32_t>( free.size() ) );
	for ( int32_t id : free ) {
		PutU32( out, static_cast<uint32_t>( id ) );
	}
}

/*
================
ReadUnitGenerators
================
*/
bool ReadUnitGenerators( Q_ByteReader &reader ) {
	SetUpUnitGenerators();
	uint32_t count;
	if ( !reader.ReadU32( count ) || count > static_cast<uint32_t>( NUM_UNIT_GENERATORS ) ) {
		return false;
	}
	std::vector<SavedGenerator> saved( count );
	bool						seen[NUM_UNIT_GENERATORS] = {};
	for ( SavedGenerator &g : saved ) {
		// ReadGenerator runs first and guarantees an id in range; a second record with the same id
		// is refused.
		if ( !ReadGenerator( reader, g ) || seen[g.id] ) {
			return false;
		}
		seen[g.id] = true;
	}
	uint32_t freeCount;
	// Active and free ids together must fill the table: with 100 slots and 3 saved generators
	// exactly 97 free ids have to follow.
	if ( !reader.ReadU32( freeCount ) || freeCount + count != static_cast<uint32_t>( NUM_UNIT_GENERATORS ) ) {
		return false;
	}
	std::vector<int32_t> free( freeCount );
	for ( int32_t &id : free ) {
		// The seen table is shared with the active ids, so an id listed twice or in both lists
		// fails. With the total checked above, each id ends up in exactly one list.
		if ( !reader.ReadS32( id ) || id < 0 || id >= NUM_UNIT_GENERATORS || seen[id] ) {
			return false;
		}
		seen[id] = true;
	}
	std::vector<int32_t> active;
	for ( const SavedGenerator &s : saved ) {
		active.push_back( s.id );
		UnitGenerator &g = g_UnitGenerators[s.id];
		// Clears the slot before the appends below, which would otherwise add to units and
		// waypoints already there.
		g.Reset();
		std::memcpy( g.transform.m, s.transform, sizeof( s.transform ) );
		g.player = s.player;
		g.unitType = s.unitType;
		g.creationWord = s.creationWord;
		g.interval = s.interval;
		g.lowCount = s.lowCount;
		g.highCount = s.highCount;
		g.enabled = s.enabled;
		g.generating = s.generating;
		g.nextCreationTime = s.nextCreationTime;
		for ( uint32_t h : s.units ) {
			g.units.Append( h );
		}
		g.mode = s.mode;
		g.targetPlayer = s.targetPlayer;
		g.defendRadius = s.defendRadius;
		g.optionA = s.optionA;
		g.optionB = s.optionB;
		for ( const GeneratorWaypoint &w : s.waypoints ) {
			g.waypoints.Append( w );
		}
	}
	// Installed last, in saved order, once the slots named as active hold their data.
	SetUnitGeneratorLists( active, free );
	return true;
}
