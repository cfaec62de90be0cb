/*
 * Keeps what each player sees as bit planes with one bit per terrain vertex, and turns the local
 * player's plane into brightness on the terrain. Init needs the level terrain and the active slots
 * to be in place. UpdateSight then takes slots in turn: cached building and resting-unit planes
 * are rebuilt when marked dirty, combined with moving sources into the slot's own plane, and own
 * planes are merged into shared ones. Visibility queries read the shared planes. UpdateDisplay
 * fades the drawn vertices toward the local shared plane, and the fog intensity and factor methods
 * sample the result for a point.
 */
#include "world/FogOfWar.h"

#include <cstring>

#include "app/GameSetup.h"
#include "terrain/Q_Terrain.h"
#include "world/BaseObject.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"

FogOfWar g_FogOfWar;

// The small discs stamped around exposed players' units and buildings: radius 3, squared for the
// distance test, and at most three bands of the offset table.
static constexpr float	 SMALL_RADIUS_SQUARED = 9.0f;
static constexpr int32_t SMALL_BANDS = 3;
static constexpr float	 DEFAULT_DENSITY = 0.3f;
// Display values run from 0 to 254, so that value + 1 fits a uint8_t and 0 in a display plane can
// mean that the vertex was not processed.
static constexpr float	 INVERSE_254 = 1.0f / 254.0f;
static constexpr float	 CIRCLE_MATCH = 1e-8f;
static constexpr float	 OBJECT_EDGE = 0.01f;
static const Q_Color	 BLACK( 0.0f, 0.0f, 0.0f, 1.0f );
static constexpr int32_t STATE_HASH_FOG = STATE_HASH_FOG_OF_WAR;

FogOfWar::FogOfWar()
	: initialised( false ), fogEnabled( false ), shroudEnabled( false ), keepLineOfSight( false ), terrainAveraging( false ), objectAveraging( false ),
	  nextPlayer( 0 ), width( 0 ), height( 0 ), vertexCount( 0 ), planeWords( 0 ), cellSize( 1.0f ), worldWidth( 0.0f ), worldHeight( 0.0f ),
	  fogDensity( DEFAULT_DENSITY ), densityComplement( 1.0f - DEFAULT_DENSITY ), lastDisplay( nullptr ), scratchDisplay( nullptr ), explored( nullptr ),
	  brightness( nullptr ), fogColour(), shroudColour( 0.0f, 0.0f, 0.0f, 1.0f ), table( nullptr ), source( nullptr ), globalUnitCount( 0 ),
	  globalBuildingCount( 0 ), globalObjectCount( 0 ), framesPerSecond( 30.0f ), playerUpdates( 0 ), registered( false ) {
	// Free deletes these pointers, so they have to be null before it runs. It also fills in the
	// share matrix, dirty flags and counts that the initialiser list leaves out.
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		buildingPlanes[s] = restingPlanes[s] = ownPlanes[s] = sharedPlanes[s] = nullptr;
	}
	Free();
}

FogOfWar::~FogOfWar() {
	Free();
}

/*
================
FogOfWar::Free
================
*/
void FogOfWar::Free() {
	// Also forgets the lists, reveal circles and ShareLOS choices. Init calls Free first, so those
	// must be set after Init. The sight source, fog colour, density and averaging switches are
	// kept.
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		delete[] buildingPlanes[s];
		delete[] restingPlanes[s];
		delete[] ownPlanes[s];
		delete[] sharedPlanes[s];
		buildingPlanes[s] = restingPlanes[s] = ownPlanes[s] = sharedPlanes[s] = nullptr;
		buildingDirty[s] = unitDirty[s] = false;
		playerUnitCount[s] = playerObjectCount[s] = playerBuildingCount[s] = circleCount[s] = 0;
		for ( int32_t t = 0; t < NUM_SLOTS; t++ ) {
			share[s][t] = SHARE_WHEN_ALLIED;
		}
	}
	delete[] lastDisplay;
	delete[] scratchDisplay;
	delete[] explored;
	delete[] brightness;
	lastDisplay = scratchDisplay = nullptr;
	explored = nullptr;
	brightness = nullptr;
	globalUnitCount = globalBuildingCount = globalObjectCount = 0;
	initialised = fogEnabled = shroudEnabled = keepLineOfSight = false;
	nextPlayer = 0;
	width = height = vertexCount = planeWords = 0;
	worldWidth = worldHeight = 0.0f;
	table = nullptr;
	playerUpdates = 0;
	// The entry is removed only when this object's own registration succeeded, as Init stores the
	// result of Add in the flag.
	if ( registered ) {
		g_StateHashRegistry.Remove( STATE_HASH_FOG );
		registered = false;
	}
}

// The density is the brightness left to an unseen vertex: 0.3 shows unseen ground at 0.3, and the
// complement 0.7 is what full sight adds. Nothing is redrawn here; the next UpdateDisplay uses the
// new values.
void FogOfWar::SetLevelFog( const Q_Color &colour, float density ) {
	fogColour = colour;
	fogDensity = density;
	densityComplement = 1.0f - density;
}

void FogOfWar::SetAveraging( bool terrain, bool object ) {
	terrainAveraging = terrain;
	objectAveraging = object;
}

/*
================
FogOfWar::Init

Planes for the active slots only; the explored and display planes for the local view.
================
*/
bool FogOfWar::Init( SightOffsetTable &sightTable ) {
	const Q_Color colour = fogColour;
	const float	  density = fogDensity;
	Free();
	fogColour = colour;
	fogDensity = density;
	densityComplement = 1.0f - density;
	const Q_Terrain *terrain = g_LevelTerrain;
	// At least one whole cell is needed, because the cell lookups use width - 2 and height - 2 in
	// unsigned arithmetic, which would wrap for a single row or column. On failure everything
	// stays freed.
	if ( terrain == nullptr || terrain->GetVerticesAcross() < 2 || terrain->GetVerticesDown() < 2 ) {
		return false;
	}
	width = terrain->GetVerticesAcross();
	height = terrain->GetVerticesDown();
	cellSize = terrain->GetCellSize();
	worldWidth = terrain->GetWorldWidth();
	worldHeight = terrain->GetWorldHeight();
	vertexCount = width * height;
	// Rounded up to whole words: 33 x 33 vertices are 1089 bits, and ( 1089 + 31 ) / 32 gives 35
	// words.
	planeWords = ( vertexCount + 31 ) / 32;
	// The four planes of a slot are created together, so testing one of them for null tells
	// whether the slot has any. A slot that turns active later has none and is passed over by
	// UpdateSight.
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		if ( g_PlayerManager.IsPlayerActive( s ) ) {
			buildingPlanes[s] = new uint32_t[planeWords]();
			restingPlanes[s] = new uint32_t[planeWords]();
			ownPlanes[s] = new uint32_t[planeWords]();
			sharedPlanes[s] = new uint32_t[planeWords]();
		}
	}
	lastDisplay = new uint8_t[vertexCount]();
	scratchDisplay = new uint8_t[vertexCount]();
	explored = new uint32_t[planeWords]();
	brightness = new float[vertexCount];
	for ( uint32_t k = 0; k < vertexCount; k++ ) {
		brightness[k] = 1.0f;
	}
	// Only the pointer is kept, so the caller's table has to live as long as sight is stamped.
	table = &sightTable;
	if ( !table->IsBuilt() ) {
		table->Build( terrain, static_cast<int32_t>( width ), static_cast<int32_t>( height ) );
	}
	nextPlayer = 0;
	shroudColour = Q_Color( 0.0f, 0.0f, 0.0f, 1.0f );
	registered = g_StateHashRegistry.Add( STATE_HASH_FOG, this );
	initialised = true;
	// Comes last because it runs a sight update, which needs the planes, the table and the
	// initialised flag.
	EnableFog( true );
	return true;
}

/*
================
FogOfWar::EnableFog

Off lights every vertex fully; on clears the last display values and runs a full sight and display update.
================
*/
void FogOfWar::EnableFog( bool on ) {
	fogEnabled = on;
	if ( !initialised ) {
		return;
	}
	if ( !on ) {
		for ( uint32_t j = 0; j < height; j++ ) {
			for ( uint32_t i = 0; i < width; i++ ) {
				ShadeVertex( i + j * width, i, j, BLACK, 1.0f );
			}
		}
	} else {
		// A stored 0 means no earlier value, so the display update below takes its targets at once
		// instead of fading from values left over from before the switch.
		memset( lastDisplay, 0, vertexCount );
		// Enough updates to reach each active slot at least once, wherever the cursor stands.
		UpdateSight( NUM_SLOTS );
		UpdateDisplay();
	}
}

// Sharing has a direction: from gives its sight to to, and the way back is a separate entry.
// Either choice overrides the alliance test and shows after the next MergeSharedSight.
void FogOfWar::ShareLOS( int32_t from, int32_t to, bool on ) {
	if ( from >= 0 && from < NUM_SLOTS && to >= 0 && to < NUM_SLOTS ) {
		share[from][to] = on ? SHARE_ALWAYS : SHARE_NEVER;
	}
}

// Only sets the flag; the plane is rebuilt when the slot's turn comes in UpdateSight. Flags are
// clear after Init, so buildings give no sight through the cached plane until their slot has been
// marked.
void FogOfWar::MarkBuildingSightDirty( int32_t slot ) {
	if ( slot >= 0 && slot < NUM_SLOTS ) {
		buildingDirty[slot] = true;
	}
}

// Needed when a unit comes to rest or leaves its place. Otherwise the cached plane keeps the disc
// at the old spot while the moving pass stamps the unit at the new one.
void FogOfWar::MarkUnitSightDirty( int32_t slot ) {
	if ( slot >= 0 && slot < NUM_SLOTS ) {
		unitDirty[slot] = true;
	}
}

void FogOfWar::MarkAllBuildingSightDirty() {
	for ( bool &d : buildingDirty ) {
		d = true;
	}
}

void FogOfWar::MarkAllUnitSightDirty() {
	for ( bool &d : unitDirty ) {
		d = true;
	}
}

// A handle already listed counts as success and is not entered twice, so a single removal ends its
// sight. False means that the list is full.
bool FogOfWar::AddHandle( ObjectHandle *list, uint32_t &count, ObjectHandle h ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( list[i] == h ) {
			return true;
		}
	}
	if ( count >= MAX_LIST ) {
		return false;
	}
	list[count++] = h;
	return true;
}

// Closes the gap and keeps the order, which the state hash depends on. The handle is passed by
// value, so a caller may name the very entry that is being overwritten. An unlisted handle changes
// nothing.
void FogOfWar::RemoveHandle( ObjectHandle *list, uint32_t &count, ObjectHandle h ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( list[i] == h ) {
			for ( uint32_t k = i + 1; k < count; k++ ) {
				list[k - 1] = list[k];
			}
			count--;
			return;
		}
	}
}

static bool ValidSlot( int32_t slot ) {
	return slot >= 0 && slot < FogOfWar::NUM_SLOTS;
}

void FogOfWar::AddPlayerUnitLOS( int32_t slot, ObjectHandle h ) {
	if ( ValidSlot( slot ) ) {
		AddHandle( playerUnits[slot], playerUnitCount[slot], h );
	}
}

void FogOfWar::RemovePlayerUnitLOS( int32_t slot, ObjectHandle h ) {
	if ( ValidSlot( slot ) ) {
		RemoveHandle( playerUnits[slot], playerUnitCount[slot], h );
	}
}

void FogOfWar::AddPlayerObjectLOS( int32_t slot, ObjectHandle h ) {
	if ( ValidSlot( slot ) ) {
		AddHandle( playerObjects[slot], playerObjectCount[slot], h );
	}
}

void FogOfWar::RemovePlayerObjectLOS( int32_t slot, ObjectHandle h ) {
	if ( ValidSlot( slot ) ) {
		RemoveHandle( playerObjects[slot], playerObjectCount[slot], h );
	}
}

void FogOfWar::RemovePlayerBuildingLOS( int32_t slot, ObjectHandle h ) {
	if ( ValidSlot( slot ) ) {
		RemoveHandle( playerBuildings[slot], playerBuildingCount[slot], h );
	}
}

// Equal circles are not merged, unlike handles: a circle added twice has to be removed twice.
bool FogOfWar::AddRevealCircle( int32_t slot, float x, float y, uint16_t radius ) {
	if ( !ValidSlot( slot ) || circleCount[slot] >= MAX_CIRCLES ) {
		return false;
	}
	circles[slot][circleCount[slot]++] = { x, y, radius };
	return true;
}

void FogOfWar::RemoveRevealCircle( int32_t slot, float x, float y, uint16_t radius ) {
	if ( !ValidSlot( slot ) ) {
		return;
	}
	for ( uint32_t i = 0; i < circleCount[slot]; i++ ) {
		const RevealCircle &c = circles[slot][i];
		const float			dx = c.x - x;
		const float			dy = c.y - y;
		// The radius must match exactly and only the first match goes. From coordinate 1.0 upward
		// neighbouring floats lie further apart than the tolerance, so in practice the caller
		// passes the same numbers it added.
		if ( c.radius == radius && dx < CIRCLE_MATCH && dx > -CIRCLE_MATCH && dy < CIRCLE_MATCH && dy > -CIRCLE_MATCH ) {
			for ( uint32_t k = i + 1; k < circleCount[slot]; k++ ) {
				circles[slot][k - 1] = circles[slot][k];
			}
			circleCount[slot]--;
			return;
		}
	}
}

/*
================
FogOfWar::StampAt

A disc of r2 around ( x, y ), clipped to the map and to the given bands of the nearest vertex.
================
*/
void FogOfWar::StampAt( float x, float y, float r2, int32_t bands, uint32_t *plane, bool local ) {
	const float inv = 1.0f / cellSize;
	// Rounds to the nearest vertex: with cell size 4, x = 9 gives 2.25 + 0.5, truncated to 2, so
	// cx is 8. Positions off the map are pulled to the edge vertex.
	int32_t		i0 = x > 0.0f ? Q_TruncateIndex( x * inv + 0.5f ) : 0;
	int32_t		j0 = y > 0.0f ? Q_TruncateIndex( y * inv + 0.5f ) : 0;
	i0 = i0 < static_cast<int32_t>( width ) ? i0 : static_cast<int32_t>( width ) - 1;
	j0 = j0 < static_cast<int32_t>( height ) ? j0 : static_cast<int32_t>( height ) - 1;
	const float	  cx = static_cast<float>( i0 ) * cellSize;
	const float	  cy = static_cast<float>( j0 ) * cellSize;
	const int32_t k0 = i0 + j0 * static_cast<int32_t>( width );
	// The nearest vertex is set before the band and distance tests, so even a source of no radius
	// sees its own spot. Bit addressing: vertex 70 is bit 6 of word 2.
	plane[k0 >> 5] |= 1u << ( k0 & 31 );
	if ( local ) {
		// Explored bits are only added, by the local player's stamps, and last until Free.
		explored[k0 >> 5] |= 1u << ( k0 & 31 );
	}
	const int32_t largest = static_cast<int32_t>( table->GetLargestBand() );
	// Limited to the bands the table holds, so that the end index asked for below belongs to an
	// existing band.
	bands = bands < largest ? bands : largest;
	if ( bands <= 0 ) {
		return;
	}
	const SightOffsetEntry *entries = table->GetEntries();
	const int32_t			end = table->GetBandEnd( bands );
	for ( int32_t e = 0; e < end; e++ ) {
		const SightOffsetEntry &entry = entries[e];
		const float				px = cx + entry.dx;
		const float				py = cy + entry.dy;
		// Has to be tested on the position, not on the index: in a grid 33 wide, an offset of -1
		// from vertex 66 in column 0 would give 65, the far end of the row before.
		if ( px < 0.0f || px > worldWidth || py < 0.0f || py > worldHeight ) {
			continue;
		}
		// Distance is taken from the exact source position, although the table is walked from the
		// snapped vertex. The disc therefore shifts smoothly within a cell.
		const float dx = px - x;
		const float dy = py - y;
		if ( dx * dx + dy * dy <= r2 ) {
			const int32_t k = k0 + entry.gridOffset;
			if ( k < 0 || static_cast<uint32_t>( k ) >= vertexCount ) {
				continue;
			}
			plane[k >> 5] |= 1u << ( k & 31 );
			if ( local ) {
				explored[k >> 5] |= 1u << ( k & 31 );
			}
		}
	}
}

// Uses previousPosition rather than the current position, and cellExtent as the number of bands
// that bounds the search. The radius decides which vertices within them are set.
void FogOfWar::StampObjectSight( const FootprintObject &object, uint32_t *plane, bool local, bool small ) {
	const float r2 = small ? SMALL_RADIUS_SQUARED : object.radius * object.radius;
	StampAt( object.previousPosition.x, object.previousPosition.y, r2, small ? SMALL_BANDS : object.cellExtent, plane, local );
}

void FogOfWar::StampRevealCircle( const RevealCircle &circle, uint32_t *plane, bool local, bool small ) {
	const float r = static_cast<float>( circle.radius );
	const float r2 = small ? SMALL_RADIUS_SQUARED : r * r;
	// The radius in cells, rounded to the nearest: with cell size 4, radius 10 gives 12 / 4 = 3
	// bands and radius 9 gives 2.75, cut to 2.
	StampAt( circle.x, circle.y, r2, small ? SMALL_BANDS : static_cast<int32_t>( ( r + cellSize * 0.5f ) / cellSize ), plane, local );
}

namespace {

// Stamps what a source lists into one plane, optionally only resting (or only moving) units.
class StampVisitor : public FogSightVisitor {
public:
	enum Filter {
		ALL,
		RESTING,
		MOVING
	};
	StampVisitor( FogOfWar &f, void ( FogOfWar::*fn )( const FootprintObject &, uint32_t *, bool, bool ), uint32_t *p, bool l, bool s, Filter which )
		: fog( f ), stamp( fn ), plane( p ), local( l ), small( s ), filter( which ) {}
	void Visit( const FootprintObject &object ) override {
		// RESTING and MOVING are exact opposites, so a unit's sight goes either into the cached
		// plane or into the per-update pass.
		if ( ( filter == RESTING && !object.sightResting ) || ( filter == MOVING && object.sightResting ) ) {
			return;
		}
		( fog.*stamp )( object, plane, local, small );
	}

private:
	FogOfWar &fog;
	void ( FogOfWar::*stamp )( const FootprintObject &, uint32_t *, bool, bool );
	uint32_t *plane;
	bool	  local;
	bool	  small;
	Filter	  filter;
};

} // namespace

// Discs overlap, so one building's bits cannot be taken out singly; the plane is cleared and
// stamped anew. Expects the slot's planes to exist, which UpdateSight has checked. Without a
// source the plane stays empty.
void FogOfWar::RebuildBuildingSight( int32_t slot ) {
	if ( !buildingDirty[slot] ) {
		return;
	}
	buildingDirty[slot] = false;
	memset( buildingPlanes[slot], 0, planeWords * sizeof( uint32_t ) );
	if ( source != nullptr ) {
		StampVisitor v( *this, &FogOfWar::StampObjectSight, buildingPlanes[slot], slot == g_PlayerManager.GetLocalPlayerSlot(), false, StampVisitor::ALL );
		source->ForEachBuilding( slot, v );
	}
}

// Same scheme as for buildings, but only for units at rest. This saves stamping them again on each
// update while nothing about them changes.
void FogOfWar::RebuildRestingUnitSight( int32_t slot ) {
	if ( !unitDirty[slot] ) {
		return;
	}
	unitDirty[slot] = false;
	memset( restingPlanes[slot], 0, planeWords * sizeof( uint32_t ) );
	if ( source != nullptr ) {
		StampVisitor v( *this, &FogOfWar::StampObjectSight, restingPlanes[slot], slot == g_PlayerManager.GetLocalPlayerSlot(), false, StampVisitor::RESTING );
		source->ForEachUnit( slot, v );
	}
}

/*
================
FogOfWar::UpdatePlayer

One player's own plane: cached building and resting sight, moving units, line-of-sight lists, places of
power, reveal circles and the small discs of exposed players.
================
*/
void FogOfWar::UpdatePlayer( int32_t slot ) {
	uint32_t  *own = ownPlanes[slot];
	const bool local = slot == g_PlayerManager.GetLocalPlayerSlot();
	for ( uint32_t w = 0; w < planeWords; w++ ) {
		// Assigned, not ORed, so that sight from the last update's moving units disappears. The
		// later stamps only add bits, and their order does not change the plane.
		own[w] = buildingPlanes[slot][w] | restingPlanes[slot][w];
	}
	if ( source != nullptr ) {
		StampVisitor moving( *this, &FogOfWar::StampObjectSight, own, local, false, StampVisitor::MOVING );
		source->ForEachUnit( slot, moving );
		struct ListRef {
			ObjectHandle *list;
			uint32_t	 *count;
			int32_t		  kind; // 0 units, 1 buildings, 2 objects
		};
		// The entry of kind -1 stands for the places of power. It has no list and is handled
		// before the null pointers could be read. The global lists serve all slots, so a stale
		// handle is dropped by whichever slot is updated first.
		const ListRef lists[6] = { { globalUnits, &globalUnitCount, 0 }, { playerUnits[slot], &playerUnitCount[slot], 0 }, { nullptr, nullptr, -1 }, { globalBuildings, &globalBuildingCount, 1 }, { playerBuildings[slot], &playerBuildingCount[slot], 1 }, { globalObjects, &globalObjectCount, 2 } };
		for ( const ListRef &ref : lists ) {
			if ( ref.kind < 0 ) {
				StampVisitor all( *this, &FogOfWar::StampObjectSight, own, local, false, StampVisitor::ALL );
				source->ForEachPlaceOfPower( slot, all );
				continue;
			}
			for ( uint32_t i = 0; i < *ref.count; ) {
				const FootprintObject *o = ref.kind == 0 ? source->ResolveUnit( ref.list[i] ) : ref.kind == 1 ? source->ResolveBuilding( ref.list[i] ) :
																												source->ResolveObject( ref.list[i] );
				// A handle that no longer resolves is dropped here, and i stays put because the
				// next entry has moved into its place. With A, B, C and B gone, index 1 now holds
				// C.
				if ( o == nullptr ) {
					RemoveHandle( ref.list, *ref.count, ref.list[i] );
					continue;
				}
				StampObjectSight( *o, own, local, false );
				i++;
			}
		}
		for ( uint32_t i = 0; i < playerObjectCount[slot]; ) {
			const FootprintObject *o = source->ResolveObject( playerObjects[slot][i] );
			if ( o == nullptr ) {
				RemoveHandle( playerObjects[slot], playerObjectCount[slot], playerObjects[slot][i] );
				continue;
			}
			StampObjectSight( *o, own, local, false );
			i++;
		}
	}
	// Circles carry their own position and radius, so they count even when no sight source is set.
	for ( uint32_t c = 0; c < circleCount[slot]; c++ ) {
		StampRevealCircle( circles[slot][c], own, local, false );
	}
	if ( source != nullptr ) {
		// An exposed player's units and buildings show to the slot being updated whatever the
		// alliances, but only as small discs around them.
		for ( int32_t q = 0; q < NUM_SLOTS; q++ ) {
			if ( g_PlayerManager.IsExposed( q ) ) {
				StampVisitor small( *this, &FogOfWar::StampObjectSight, own, local, true, StampVisitor::ALL );
				source->ForEachUnit( q, small );
				source->ForEachBuilding( q, small );
			}
		}
	}
}

/*
================
FogOfWar::UpdateSight

Round robin from the cursor over the active slots, count player updates; a round without one ends it.
================
*/
void FogOfWar::UpdateSight( uint32_t count ) {
	if ( !initialised || !SightOn() ) {
		return;
	}
	uint32_t done = 0;
	uint32_t cur = nextPlayer;
	uint32_t idle = 0; // slots skipped in a row; a whole round of them ends the update
	// With fewer active slots than count, slots come round again: two active slots and a count of
	// 4 give two updates each. Only a full round of skipped slots ends the loop early.
	while ( done < count && idle < NUM_SLOTS ) {
		if ( cur >= NUM_SLOTS ) {
			cur = 0;
		}
		const int32_t slot = static_cast<int32_t>( cur );
		if ( ownPlanes[slot] == nullptr || !g_PlayerManager.IsPlayerActive( slot ) ) {
			cur++;
			idle++;
			continue;
		}
		idle = 0;
		done++;
		playerUpdates++;
		RebuildBuildingSight( slot );
		RebuildRestingUnitSight( slot );
		// A spectator sees the whole map unless the source reports selected owners for the slot.
		// The fill also sets the spare bits of the last word, which the vertex queries exclude by
		// their range test.
		if ( g_GameSetup.slots[slot].team == SPECTATOR_TEAM && ( source == nullptr || !source->HasSelectedOwners( slot ) ) ) {
			memset( ownPlanes[slot], 0xFF, planeWords * sizeof( uint32_t ) );
		} else {
			UpdatePlayer( slot );
		}
		cur++;
	}
	// The cursor is kept between calls, so a small count spreads the slots over several calls. It
	// may equal NUM_SLOTS here; the next loop wraps it.
	nextPlayer = cur;
	MergeSharedSight();
}

// Starts from a copy of the own plane, so withdrawn sharing vanishes at the next merge. Only own
// planes are read: if A shares with B and B with C, C does not get A's sight through B.
void FogOfWar::MergeSharedSight() {
	for ( int32_t p = 0; p < NUM_SLOTS; p++ ) {
		if ( sharedPlanes[p] == nullptr ) {
			continue;
		}
		memcpy( sharedPlanes[p], ownPlanes[p], planeWords * sizeof( uint32_t ) );
		for ( int32_t q = 0; q < NUM_SLOTS; q++ ) {
			if ( q == p || ownPlanes[q] == nullptr || share[q][p] == SHARE_NEVER ) {
				continue;
			}
			// The remaining setting, SHARE_WHEN_ALLIED, follows the alliance as it stands at this
			// merge.
			if ( share[q][p] == SHARE_ALWAYS || g_PlayerManager.AreAllied( q, p ) ) {
				const uint32_t *from = ownPlanes[q];
				uint32_t	   *to = sharedPlanes[p];
				for ( uint32_t w = 0; w < planeWords; w++ ) {
					to[w] |= from[w];
				}
			}
		}
	}
}

// Null for an invalid slot or one without planes. The pointer is good only until Free.
const uint32_t *FogOfWar::GetSharedSightPlane( int32_t slot ) const {
	return ValidSlot( slot ) ? sharedPlanes[slot] : nullptr;
}

const uint32_t *FogOfWar::GetOwnSightPlane( int32_t slot ) const {
	return ValidSlot( slot ) ? ownPlanes[slot] : nullptr;
}

bool FogOfWar::IsVertexSet( int32_t slot, uint32_t vertex ) const {
	return ValidSlot( slot ) && sharedPlanes[slot] != nullptr && vertex < vertexCount && TestBit( sharedPlanes[slot], vertex );
}

/*
================
FogOfWar::IsPointVisible

A slot without planes (inactive, e.g. a replay's observer) sees nothing while sight is on.
================
*/
bool FogOfWar::IsPointVisible( int32_t slot, float x, float y ) const {
	if ( !SightOn() ) {
		return true;
	}
	// Written as negated comparisons so that a NaN coordinate is refused too. The far edge itself
	// already counts as outside.
	if ( !( x >= 0.0f ) || x >= worldWidth || !( y >= 0.0f ) || y >= worldHeight ) {
		return false;
	}
	return IsCellVisible( slot, static_cast<int32_t>( x / cellSize ), static_cast<int32_t>( y / cellSize ) );
}

/*
================
FogOfWar::IsCellVisible

Any corner of the cell; the cell is limited to the last one so that its corners stay on the grid.
================
*/
bool FogOfWar::IsCellVisible( int32_t slot, int32_t column, int32_t row ) const {
	if ( !SightOn() ) {
		return true;
	}
	if ( !ValidSlot( slot ) || sharedPlanes[slot] == nullptr || column < 0 || row < 0 ) {
		return false;
	}
	// The last cell starts at width - 2. In a grid 33 wide, column 40 becomes 31, whose corners
	// are columns 31 and 32.
	const uint32_t	i = static_cast<uint32_t>( column ) < width - 1 ? static_cast<uint32_t>( column ) : width - 2;
	const uint32_t	j = static_cast<uint32_t>( row ) < height - 1 ? static_cast<uint32_t>( row ) : height - 2;
	const uint32_t	k = i + j * width;
	const uint32_t *plane = sharedPlanes[slot];
	return TestBit( plane, k ) || TestBit( plane, k + 1 ) || TestBit( plane, k + width ) || TestBit( plane, k + width + 1 );
}

bool FogOfWar::IsExplored( uint32_t vertex ) const {
	return explored != nullptr && vertex < vertexCount && TestBit( explored, vertex );
}

// With the shroud off nothing is shrouded, whatever the explored plane holds. That plane records
// the local player's stamps, so the answer is not per slot.
bool FogOfWar::IsVertexShrouded( uint32_t vertex ) const {
	return shroudEnabled && !IsExplored( vertex );
}

bool FogOfWar::IsPointShrouded( float x, float y ) const {
	if ( !shroudEnabled || vertexCount == 0 ) {
		return false;
	}
	// Rounds to the nearest vertex as StampAt does, so a point is judged by the vertex that a
	// source standing there would mark.
	const float inv = 1.0f / cellSize;
	uint32_t	i = x > 0.0f ? static_cast<uint32_t>( Q_TruncateIndex( x * inv + 0.5f ) ) : 0;
	uint32_t	j = y > 0.0f ? static_cast<uint32_t>( Q_TruncateIndex( y * inv + 0.5f ) ) : 0;
	i = i < width ? i : width - 1;
	j = j < height ? j : height - 1;
	return IsVertexShrouded( i + j * width );
}

/*
================
FogOfWar::AverageNeighbourhood

Vertices off the grid count as set.
================
*/
int32_t FogOfWar::AverageNeighbourhood( uint32_t k, const uint32_t *plane ) const {
	const int32_t i = static_cast<int32_t>( k % width );
	const int32_t j = static_cast<int32_t>( k / width );
	int32_t		  unseen = 0;
	for ( int32_t dj = -1; dj <= 1; dj++ ) {
		for ( int32_t di = -1; di <= 1; di++ ) {
			const int32_t x = i + di;
			const int32_t y = j + dj;
			if ( x < 0 || y < 0 || x >= static_cast<int32_t>( width ) || y >= static_cast<int32_t>( height ) ) {
				continue;
			}
			// Without a plane the vertices on the grid count as unseen, so a vertex away from the
			// border averages to 0.
			if ( plane == nullptr || !TestBit( plane, static_cast<uint32_t>( x ) + static_cast<uint32_t>( y ) * width ) ) {
				unseen++;
			}
		}
	}
	// 2286 is 9 x 254, so nothing unseen gives 254 and nine unseen give 0. Three unseen give (
	// 2286 - 762 ) / 9 = 169.
	return ( 2286 - 254 * unseen ) / 9;
}

/*
================
FogOfWar::FadeDisplayValue

Moves toward the neighbourhood average by about 4 x difference / rate, at least 1, and snaps within 4.
================
*/
int32_t FogOfWar::FadeDisplayValue( uint32_t k, int32_t slot, int32_t rate ) const {
	const int32_t target = AverageNeighbourhood( k, ValidSlot( slot ) ? sharedPlanes[slot] : nullptr );
	const int32_t stored = lastDisplay[k];
	// The vertex was not processed in the last update, so there is nothing to fade from.
	if ( stored == 0 ) {
		return target;
	}
	const int32_t prev = stored - 1;
	const int32_t d = target - prev;
	int32_t		  step;
	// With rate 30, a drop from 254 to 0 has d = -254 and a step of -8 x 4 = -32, giving 222. Once
	// the gap is 30 or less it closes by 1 at a time. The limit to d matters for rates below 4,
	// where the step could overshoot.
	if ( d < -4 ) {
		step = d < -rate ? ( d / rate ) * 4 : -1;
		step = step < d ? d : step;
	} else if ( d > 4 ) {
		step = d > rate ? ( d / rate ) * 4 : 1;
		step = step > d ? d : step;
	} else {
		return target;
	}
	return prev + step;
}

// The frame rate divides the fade step, so more frames per second mean smaller steps and a similar
// speed in time. The lower limit of 1 also prevents a division by zero.
int32_t FogOfWar::GetRate() const {
	const int32_t rate = static_cast<int32_t>( framesPerSecond );
	return rate < 1 ? 1 : ( rate > 254 ? 254 : rate );
}

void FogOfWar::ProcessVertex( uint32_t k, uint32_t i, uint32_t j, int32_t local, int32_t rate ) {
	int32_t value;
	if ( terrainAveraging ) {
		value = FadeDisplayValue( k, local, rate );
	} else {
		value = IsVertexSet( local, k ) ? 254 : 0;
	}
	// Writes go to the scratch plane while fading reads only lastDisplay. A vertex processed
	// twice, such as one on the border of two patches, therefore gets the same result both times.
	scratchDisplay[k] = static_cast<uint8_t>( value + 1 );
	const float f = static_cast<float>( value ) * INVERSE_254;
	// Shrouded vertices take the value itself as alpha and can go fully dark, while fogged ones
	// keep at least the density: 0.3 with f = 0.5 gives 0.65. The map's border vertices are at
	// full brightness unless shrouded.
	if ( shroudEnabled && IsVertexShrouded( k ) ) {
		ShadeVertex( k, i, j, shroudColour, f );
	} else if ( i == 0 || j == 0 || i == width - 1 || j == height - 1 ) {
		ShadeVertex( k, i, j, BLACK, 1.0f );
	} else {
		ShadeVertex( k, i, j, BLACK, fogDensity + f * densityComplement );
	}
}

/*
================
FogOfWar::ShadeVertex

The vertex's brightness is the alpha of the level terrain's secondary colour there.
================
*/
void FogOfWar::ShadeVertex( uint32_t k, uint32_t i, uint32_t j, const Q_Color &colour, float alpha ) {
	brightness[k] = alpha;
	Q_Terrain *terrain = g_LevelTerrain;
	// The size test keeps the indices valid if the level terrain is no longer the size that Init
	// measured. The brightness array is updated in either case.
	if ( terrain != nullptr && terrain->GetVertices() != nullptr && terrain->GetVerticesAcross() == width &&
		 terrain->GetVerticesDown() == height ) {
		Q_Color c = colour;
		c.SetAlpha( alpha );
		terrain->SetVertexSecondaryColor( i, j, c );
	}
}

// The upper corner is inclusive and limited to the grid, so callers may pass one past the last
// cell.
void FogOfWar::ProcessVertices( uint32_t i0, uint32_t j0, uint32_t i1, uint32_t j1, int32_t local, int32_t rate ) {
	i1 = i1 < width ? i1 : width - 1;
	j1 = j1 < height ? j1 : height - 1;
	for ( uint32_t j = j0; j <= j1; j++ ) {
		for ( uint32_t i = i0; i <= i1; i++ ) {
			ProcessVertex( i + j * width, i, j, local, rate );
		}
	}
}

/*
================
FogOfWar::UpdateDisplay

Only what is drawn this frame: the vertices of the terrain's visible patches and those under the map objects
in view of the second culler. The terrain keeps the colours of the others; a vertex that comes back into view
takes its value at once.
================
*/
void FogOfWar::UpdateDisplay() {
	if ( !initialised || !fogEnabled || keepLineOfSight || width == 0 || height == 0 ) {
		return;
	}
	// Vertices that nothing below touches stay 0, which is how the next update knows that they
	// have no value to fade from.
	memset( scratchDisplay, 0, vertexCount );
	const int32_t rate = GetRate();
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Q_Terrain	 *terrain = g_LevelTerrain;
	if ( terrain != nullptr ) {
		const uint32_t patchWidth = terrain->GetPatchWidth();
		const uint32_t patchHeight = terrain->GetPatchHeight();
		for ( Q_List<Q_TerrainPatch>::Node *n = terrain->GetVisiblePatches().GetHeadNode(); n != nullptr; n = n->next ) {
			const uint32_t i0 = n->data->GetOriginColumn();
			const uint32_t j0 = n->data->GetOriginRow();
			// Adding the patch size to an inclusive range covers the far edge too: a patch 16
			// cells wide updates 17 columns.
			ProcessVertices( i0, j0, i0 + patchWidth, j0 + patchHeight, local, rate );
		}
		Q_List<void> &objects = g_SecondaryObjectCuller.GetVisibleList( OBJECT_KIND_MAP_OBJECT );
		for ( Q_List<void>::Node *n = objects.GetHeadNode(); n != nullptr; n = n->next ) {
			Q_OrientedBox box;
			static_cast<const BaseObject *>( n->data )->GetCullingBounds( box );
			uint32_t i0, j0, i1, j1;
			terrain->GetCellAt( box.center.x - box.extents.x, box.center.y - box.extents.y, i0, j0 );
			terrain->GetCellAt( box.center.x + box.extents.x, box.center.y + box.extents.y, i1, j1 );
			// GetCellAt gives cells, so 1 is added to take in the far corners of the last one.
			ProcessVertices( i0, j0, i1 + 1, j1 + 1, local, rate );
		}
	}
	// Exchanging the pointers makes the new values the reference for the next fade without
	// copying; the old plane is cleared before it is used again.
	uint8_t *swap = lastDisplay;
	lastDisplay = scratchDisplay;
	scratchDisplay = swap;
}

float FogOfWar::GetDisplayBrightness( uint32_t vertex ) const {
	return brightness != nullptr && vertex < vertexCount ? brightness[vertex] : 1.0f;
}

/*
================
FogOfWar::GetTerrainFogIntensity
================
*/
float FogOfWar::GetTerrainFogIntensity( float x, float y ) const {
	if ( !SightOn() || vertexCount == 0 ) {
		return 1.0f;
	}
	x = x < 0.0f ? 0.0f : ( x > worldWidth ? worldWidth : x );
	y = y < 0.0f ? 0.0f : ( y > worldHeight ? worldHeight : y );
	const float cx = x / cellSize;
	const float cy = y / cellSize;
	uint32_t	i = static_cast<uint32_t>( cx );
	uint32_t	j = static_cast<uint32_t>( cy );
	// Keeps the cell's far corners on the grid. At x = worldWidth the cell is the last one and fx
	// becomes 1, so the edge vertex is read exactly.
	i = i <= width - 2 ? i : width - 2;
	j = j <= height - 2 ? j : height - 2;
	const float	   fx = cx - static_cast<float>( i );
	const float	   fy = cy - static_cast<float>( j );
	const uint32_t k = i + j * width;
	// Takes off the 1 added when storing. A vertex without a value counts as 0, so ground outside
	// the last display update reads as unseen.
	auto		   stored = [this]( uint32_t v ) { return static_cast<float>( lastDisplay[v] != 0 ? lastDisplay[v] - 1 : 0 ); };
	const float	   a = stored( k );
	const float	   b = stored( k + 1 );
	const float	   e = stored( k + width );
	const float	   g = stored( k + width + 1 );
	const float	   left = a + ( e - a ) * fy;
	const float	   right = b + ( g - b ) * fy;
	// Blends down both sides of the cell, then across. With 0 on the left, 254 on the right and fx
	// = 0.25 the result is 63.5 / 254 = 0.25.
	return ( left + ( right - left ) * fx ) * INVERSE_254;
}

float FogOfWar::GetTerrainFogFactor( float x, float y ) const {
	const float t = GetTerrainFogIntensity( x, y );
	// Where the point is shrouded, intensity 0 stays 0 instead of being lifted to the fog density,
	// matching how ProcessVertex shades the ground.
	if ( shroudEnabled && IsPointShrouded( x, y ) ) {
		return t;
	}
	return fogDensity + t * densityComplement;
}

/*
================
FogOfWar::GetObjectFogIntensity
================
*/
float FogOfWar::GetObjectFogIntensity( float x, float y ) const {
	if ( !SightOn() || vertexCount == 0 ) {
		return 1.0f;
	}
	// Moved slightly inside the map, so that an object standing on or beyond the edge still falls
	// into a cell.
	x = x < OBJECT_EDGE ? OBJECT_EDGE : ( x > worldWidth - OBJECT_EDGE ? worldWidth - OBJECT_EDGE : x );
	y = y < OBJECT_EDGE ? OBJECT_EDGE : ( y > worldHeight - OBJECT_EDGE ? worldHeight - OBJECT_EDGE : y );
	const float cx = x / cellSize;
	const float cy = y / cellSize;
	uint32_t	i = cx > 0.0f ? static_cast<uint32_t>( cx ) : 0;
	uint32_t	j = cy > 0.0f ? static_cast<uint32_t>( cy ) : 0;
	i = i <= width - 2 ? i : width - 2;
	j = j <= height - 2 ? j : height - 2;
	const float	   fx = cx - static_cast<float>( i );
	const float	   fy = cy - static_cast<float>( j );
	const uint32_t k = i + j * width;
	const int32_t  local = g_PlayerManager.GetLocalPlayerSlot();
	// The faded values are computed but not stored, so asking for many objects in a frame does not
	// advance the fade. These corners come from the sight plane and need not have been processed
	// by UpdateDisplay.
	if ( objectAveraging ) {
		const int32_t rate = GetRate();
		const float	  a = static_cast<float>( FadeDisplayValue( k, local, rate ) );
		const float	  b = static_cast<float>( FadeDisplayValue( k + 1, local, rate ) );
		const float	  e = static_cast<float>( FadeDisplayValue( k + width, local, rate ) );
		const float	  g = static_cast<float>( FadeDisplayValue( k + width + 1, local, rate ) );
		const float	  left = a + ( e - a ) * fy;
		const float	  right = b + ( g - b ) * fy;
		return ( left + ( right - left ) * fx ) * INVERSE_254;
	}
	// Without averaging the nearest corner decides and the result is 1 or 0, with no fade in
	// between. An exact half goes to the higher vertex.
	const uint32_t vi = fx < 0.5f ? i : i + 1;
	const uint32_t vj = fy < 0.5f ? j : j + 1;
	return IsVertexSet( local, vi + vj * width ) ? 1.0f : 0.0f;
}

// The same mapping as GetTerrainFogFactor, fed with the object intensity.
float FogOfWar::GetObjectFogFactor( float x, float y ) const {
	const float t = GetObjectFogIntensity( x, y );
	if ( shroudEnabled && IsPointShrouded( x, y ) ) {
		return t;
	}
	return fogDensity + t * densityComplement;
}

/*
================
FogOfWar::AddToStateHash

Switches, cursor, dirty flags, the four simulation planes of each slot, share matrix, lists and circles.
================
*/
void FogOfWar::AddToStateHash( StateHash &hash ) const {
	// The display planes, brightness and explored plane are left out: they depend on the local
	// player, the frame rate and what is drawn, so they can differ where the simulation agrees.
	hash.AddBool( initialised );
	hash.AddBool( fogEnabled );
	hash.AddBool( shroudEnabled );
	hash.AddBool( keepLineOfSight );
	hash.AddU32( nextPlayer );
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		hash.AddBool( buildingDirty[s] );
		hash.AddBool( unitDirty[s] );
		const uint32_t *planes[4] = { ownPlanes[s], sharedPlanes[s], buildingPlanes[s], restingPlanes[s] };
		for ( const uint32_t *plane : planes ) {
			// The presence flag goes in before the contents, so a slot without a plane differs
			// from one whose plane is empty.
			hash.AddBool( plane != nullptr );
			if ( plane != nullptr ) {
				hash.AddBytes( plane, planeWords * sizeof( uint32_t ) );
			}
		}
		for ( int32_t t = 0; t < NUM_SLOTS; t++ ) {
			hash.AddI32( share[s][t] );
		}
	}
	const ObjectHandle *globals[3] = { globalUnits, globalBuildings, globalObjects };
	const uint32_t		globalCounts[3] = { globalUnitCount, globalBuildingCount, globalObjectCount };
	for ( int32_t l = 0; l < 3; l++ ) {
		// The count comes before the handles so that the same handles divided differently among
		// the lists give a different sequence. Handles are added in list order.
		hash.AddU32( globalCounts[l] );
		for ( uint32_t i = 0; i < globalCounts[l]; i++ ) {
			hash.AddU32( globals[l][i].word );
		}
	}
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		const ObjectHandle *lists[3] = { playerUnits[s], playerObjects[s], playerBuildings[s] };
		const uint32_t		counts[3] = { playerUnitCount[s], playerObjectCount[s], playerBuildingCount[s] };
		for ( int32_t l = 0; l < 3; l++ ) {
			hash.AddU32( counts[l] );
			for ( uint32_t i = 0; i < counts[l]; i++ ) {
				hash.AddU32( lists[l][i].word );
			}
		}
		hash.AddU32( circleCount[s] );
		for ( uint32_t c = 0; c < circleCount[s]; c++ ) {
			hash.AddFloat( circles[s][c].x );
			hash.AddFloat( circles[s][c].y );
			hash.AddU32( circles[s][c].radius );
		}
	}
}
