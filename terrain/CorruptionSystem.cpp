/*
 * Spreads corruption over the terrain's vertices from epicentres and clears it again through
 * cleanse patches. One packed word per vertex holds its owning epicentre, its patch, a strength
 * and two flags; epicentres and patches sit in fixed arrays whose numbers move between a free and
 * an active list. Init must succeed first. Update, on the simulation clock, grows or fades the
 * epicentres and writes the words, and a finished fade leaves a patch behind. UpdateFrame, on the
 * frame clock, moves the terrain's alpha toward the stored strengths, runs the effects and retires
 * finished patches. When loading, LoadState comes before LoadFreeOrders.
 */
#include "terrain/CorruptionSystem.h"

#include "base/Q_Random.h"
#include <initializer_list>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_SinTable.h"
#include "terrain/Q_Terrain.h"

// The links to the rest of the game, all null at the start. The code tests each pointer before it
// uses it: with no isVertexSeen every vertex counts as seen, and with no getSource nothing can be
// bound.
CorruptionServices g_CorruptionServices = {};
CorruptionSystem   g_CorruptionSystem;

namespace {

constexpr uint32_t NO_EFFECT = 0xFFFFFFFFu;
constexpr float	   AREA_RADIUS = 16.0f;
constexpr float	   INNER_STRENGTH = 0.8f;
constexpr float	   OUTER_STRENGTH = 0.4f;
constexpr uint32_t GROW_MS = 10000;
constexpr uint32_t FADE_MS = 2000;
constexpr float	   PI = 3.1415927f;
// 64 steps of this angle make a full circle (64 x 0.09817477 = 6.2832), one for each effect slot
// of the front. The jitter is a quarter of a step, so neighbouring effects cannot swap places.
constexpr float	   FRONT_STEP = 0.09817477f;
constexpr float	   FRONT_JITTER = 0.024543693f;
constexpr float	   CLEANSE_RATE = 1.0f / ( 5000.0f * 0.001f );
constexpr float	   MIN_CLEANSE_STEP = 0.003921569f;

// Layout of a grid word: the owner's number in bits 2 to 11, the strength byte in bits 12 to 19,
// the patch number in bits 20 to 29. Ten bits hold up to 1023, enough for numbers 1 to 1000, and 0
// means none. Pools of more than 1023 would need wider fields.
constexpr uint32_t OWNER_SHIFT = 2;
constexpr uint32_t OWNER_MASK = 0x3FFu << OWNER_SHIFT;
constexpr uint32_t STRENGTH_SHIFT = 12;
constexpr uint32_t STRENGTH_MASK = 0xFFu << STRENGTH_SHIFT;
constexpr uint32_t PATCH_SHIFT = 20;
constexpr uint32_t PATCH_MASK = 0x3FFu << PATCH_SHIFT;

// Counted through 0xFFFFFFFF when b < a, as the game clock does.
uint32_t TimeDifference( uint32_t a, uint32_t b ) {
	// With a = 0xFFFFFFF0 and b = 0x10 this gives 15 + 16 = 31. A b just before a therefore counts
	// as a huge span, which is why the painting code compares the two times first.
	return b >= a ? b - a : 0xFFFFFFFFu - a + b;
}

float Clamp( float v, float lo, float hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

float Absolute( float v ) {
	return v < 0.0f ? -v : v;
}

} // namespace

//===============================================================================
// Number lists
//===============================================================================

void CorruptionSystem::NumberLists::Clear() {
	// Numbers run from 1 and have their links at index n - 1, so that 0 can stand for no number in
	// links, heads and tails.
	freeHead = freeTail = activeHead = activeTail = 0;
	for ( uint32_t i = 0; i < MAX_EPICENTERS; i++ ) {
		next[i] = prev[i] = 0;
	}
}

void CorruptionSystem::NumberLists::Fill( uint32_t count ) {
	Clear();
	// Links 1 to count in ascending order: with count 3, next is 2, 3, 0 and prev is 0, 1, 2. A
	// count of 0 leaves the list empty.
	for ( uint32_t n = 1; n <= count; n++ ) {
		next[n - 1] = n < count ? n + 1 : 0;
		prev[n - 1] = n - 1;
	}
	freeHead = count > 0 ? 1 : 0;
	freeTail = count;
}

// Takes the head of the free list, while ReleaseActive puts numbers back at the tail: a number
// just released is handed out after all others that were free. The number taken is on neither list
// until AppendActive is called. Returns 0 when none is free.
uint32_t CorruptionSystem::NumberLists::TakeFree() {
	const uint32_t n = freeHead;
	if ( n == 0 ) {
		return 0;
	}
	freeHead = next[n - 1];
	if ( freeHead != 0 ) {
		prev[freeHead - 1] = 0;
	} else {
		freeTail = 0;
	}
	next[n - 1] = prev[n - 1] = 0;
	return n;
}

void CorruptionSystem::NumberLists::AppendActive( uint32_t n ) {
	prev[n - 1] = activeTail;
	next[n - 1] = 0;
	if ( activeTail != 0 ) {
		next[activeTail - 1] = n;
	} else {
		activeHead = n;
	}
	activeTail = n;
}

// n must be active. Its links are reused for the free list once it is out of the active one, so a
// loop over the active list has to read next before it calls this.
void CorruptionSystem::NumberLists::ReleaseActive( uint32_t n ) {
	const uint32_t p = prev[n - 1];
	const uint32_t q = next[n - 1];
	if ( p != 0 ) {
		next[p - 1] = q;
	} else {
		activeHead = q;
	}
	if ( q != 0 ) {
		prev[q - 1] = p;
	} else {
		activeTail = p;
	}
	prev[n - 1] = freeTail;
	next[n - 1] = 0;
	if ( freeTail != 0 ) {
		next[freeTail - 1] = n;
	} else {
		freeHead = n;
	}
	freeTail = n;
}

//===============================================================================
// CorruptionSystem
//===============================================================================

CorruptionSystem::CorruptionSystem()
	: terrain( nullptr ), initialised( false ), grid( nullptr ), vertexCount( 0 ), epicenters( nullptr ), patches( nullptr ),
	  lastFrameTime( 0 ) {
	epicenterLists.Clear();
	patchLists.Clear();
}

CorruptionSystem::~CorruptionSystem() {
	Clear();
}

/*
================
CorruptionSystem::Init

A zeroed grid of the terrain's vertices, 1000 free epicentres and 1000 free patches, numbered from 1.
================
*/
bool CorruptionSystem::Init( Q_Terrain *levelTerrain ) {
	// Clear comes before the checks, so a failed Init leaves the system empty and not as it was.
	Clear();
	if ( levelTerrain == nullptr || levelTerrain->GetVerticesAcross() == 0 || levelTerrain->GetVerticesDown() == 0 ) {
		return false;
	}
	terrain = levelTerrain;
	vertexCount = terrain->GetVerticesAcross() * terrain->GetVerticesDown();
	grid = new uint32_t[vertexCount]();
	epicenters = new CorruptionEpicenter[MAX_EPICENTERS];
	patches = new CleansePatch[MAX_PATCHES];
	for ( int32_t i = 0; i < MAX_EPICENTERS; i++ ) {
		CorruptionEpicenter &e = epicenters[i];
		e.number = static_cast<uint32_t>( i + 1 );
		// ResetEpicenter would release vertices for a terrain that is set, and ResetSlot would
		// release a handle that is set, so both are emptied before the first reset.
		e.terrain = nullptr;
		for ( CorruptionEffectSlot &slot : e.slots ) {
			slot.effect = NO_EFFECT;
			ResetSlot( slot );
		}
		ResetEpicenter( e );
	}
	for ( int32_t i = 0; i < MAX_PATCHES; i++ ) {
		patches[i].number = static_cast<uint32_t>( i + 1 );
		ResetPatch( patches[i] );
	}
	epicenterLists.Fill( MAX_EPICENTERS );
	patchLists.Fill( MAX_PATCHES );
	lastFrameTime = 0;
	initialised = true;
	return true;
}

/*
================
CorruptionSystem::Clear
================
*/
void CorruptionSystem::Clear() {
	if ( epicenters != nullptr ) {
		for ( int32_t i = 0; i < MAX_EPICENTERS; i++ ) {
			for ( CorruptionEffectSlot &slot : epicenters[i].slots ) {
				ResetSlot( slot );
			}
		}
	}
	delete[] grid;
	delete[] epicenters;
	delete[] patches;
	grid = nullptr;
	epicenters = nullptr;
	patches = nullptr;
	vertexCount = 0;
	terrain = nullptr;
	epicenterLists.Clear();
	patchLists.Clear();
	lastFrameTime = 0;
	initialised = false;
}

/*
================
CorruptionSystem::ResetForGame
================
*/
void CorruptionSystem::ResetForGame() {
	if ( !initialised ) {
		return;
	}
	// ReleaseEpicenter takes the head off the active list, so the loop ends. Released numbers join
	// the tail of the free list: if epicentres 1 and 2 were active, the next one added gets 3, not
	// 1. The arrays and the terrain stay.
	while ( epicenterLists.activeHead != 0 ) {
		ReleaseEpicenter( epicenters[epicenterLists.activeHead - 1] );
	}
	while ( patchLists.activeHead != 0 ) {
		const uint32_t n = patchLists.activeHead;
		ResetPatch( patches[n - 1] );
		patchLists.ReleaseActive( n );
	}
	// Releasing the epicentres leaves strengths and painted bits behind, which a patch would
	// normally clear; the whole grid is zeroed instead. The terrain's alpha is not touched here.
	for ( uint32_t v = 0; v < vertexCount; v++ ) {
		grid[v] = 0;
	}
}

/*
================
CorruptionSystem::VertexRange

The vertices of the square of half size half around the centre, clamped to the terrain.
================
*/
CorruptionSystem::Range CorruptionSystem::VertexRange( float cx, float cy, float half ) const {
	// The result is inclusive at both ends and covers a square, so callers that need the disc test
	// the distance themselves. Clamping the positions first keeps a centre near the edge from
	// asking for a place off the map.
	const float w = terrain->GetWorldWidth();
	const float h = terrain->GetWorldHeight();
	Range		range;
	terrain->GetVertexAt( Clamp( cx - half, 0.0f, w ), Clamp( cy - half, 0.0f, h ), range.c0, range.r0 );
	terrain->GetVertexAt( Clamp( cx + half, 0.0f, w ), Clamp( cy + half, 0.0f, h ), range.c1, range.r1 );
	const uint32_t lastColumn = terrain->GetVerticesAcross() - 1;
	const uint32_t lastRow = terrain->GetVerticesDown() - 1;
	range.c1 = range.c1 + 1 > lastColumn ? lastColumn : range.c1 + 1;
	range.r1 = range.r1 + 1 > lastRow ? lastRow : range.r1 + 1;
	range.c0 = range.c0 > lastColumn ? lastColumn : range.c0;
	range.r0 = range.r0 > lastRow ? lastRow : range.r0;
	return range;
}

float CorruptionSystem::SquaredDistance( uint32_t c, uint32_t r, float cx, float cy ) const {
	const float dx = static_cast<float>( c ) * terrain->GetCellSize() - cx;
	const float dy = static_cast<float>( r ) * terrain->GetCellSize() - cy;
	return dx * dx + dy * dy;
}

bool CorruptionSystem::Seen( uint32_t c, uint32_t r ) const {
	return g_CorruptionServices.isVertexSeen == nullptr || g_CorruptionServices.isVertexSeen( c, r );
}

// The alpha byte of a vertex.
static int32_t AlphaByte( const Q_Terrain *terrain, uint32_t vertex ) {
	return static_cast<int32_t>( terrain->GetVertexAlpha( vertex ) * 255.0f + 0.5f );
}

/*
================
CorruptionSystem::MoveAlpha

Moves the vertex alpha toward 1 - strength by at most step. The terrain keeps alpha as a byte, so the
result is rounded to the nearest byte and moves at least one byte while it is off target: a step below
one byte would otherwise never move it.
================
*/
void CorruptionSystem::MoveAlpha( uint32_t vertex, float step ) {
	const float target = 1.0f - GetVertexStrength( vertex );
	const float current = terrain->GetVertexAlpha( vertex );
	float		value;
	if ( Absolute( target - current ) < step ) {
		value = target;
	} else if ( target < current ) {
		value = current - step;
	} else {
		value = current + step;
	}
	const int32_t from = AlphaByte( terrain, vertex );
	const int32_t goal = static_cast<int32_t>( Clamp( target, 0.0f, 1.0f ) * 255.0f + 0.5f );
	int32_t		  to = static_cast<int32_t>( Clamp( value, 0.0f, 1.0f ) * 255.0f + 0.5f );
	// Example: strength 0.8 sets the goal at byte 51. From byte 255 a step of 0.001 gives 254.7,
	// which rounds back to 255, so the byte is pushed to 254.
	if ( to == from && goal != from ) {
		to = goal > from ? from + 1 : from - 1;
	}
	// The half puts the value in the middle of its byte, so that a conversion that cuts off the
	// fraction returns the same byte: 254 goes out as 254.5 / 255.
	terrain->SetVertexAlpha( vertex, ( static_cast<float>( to ) + 0.5f ) / 255.0f );
}

//===============================================================================
// Vertex words
//===============================================================================

uint32_t CorruptionSystem::GetVertexOwner( uint32_t vertex ) const {
	// A vertex outside the grid reads as having no owner; the setters ignore one. Each setter
	// changes its own bits and leaves the rest of the word alone.
	return vertex < vertexCount ? ( grid[vertex] & OWNER_MASK ) >> OWNER_SHIFT : 0u;
}

void CorruptionSystem::SetVertexOwner( uint32_t vertex, uint32_t number ) {
	if ( vertex < vertexCount ) {
		grid[vertex] = ( grid[vertex] & ~OWNER_MASK ) | ( ( number << OWNER_SHIFT ) & OWNER_MASK );
	}
}

uint32_t CorruptionSystem::GetVertexPatch( uint32_t vertex ) const {
	return vertex < vertexCount ? ( grid[vertex] & PATCH_MASK ) >> PATCH_SHIFT : 0u;
}

void CorruptionSystem::SetVertexPatch( uint32_t vertex, uint32_t number ) {
	if ( vertex < vertexCount ) {
		grid[vertex] = ( grid[vertex] & ~PATCH_MASK ) | ( ( number << PATCH_SHIFT ) & PATCH_MASK );
	}
}

float CorruptionSystem::GetVertexStrength( uint32_t vertex ) const {
	return vertex < vertexCount ? static_cast<float>( ( grid[vertex] & STRENGTH_MASK ) >> STRENGTH_SHIFT ) / 255.0f : 0.0f;
}

void CorruptionSystem::SetVertexStrength( uint32_t vertex, float strength ) {
	if ( vertex < vertexCount ) {
		// The byte is cut off, not rounded: 0.8 is stored as 204 and read back as 204 / 255 = 0.8,
		// while a strength below 1/255 becomes 0.
		const uint32_t byte = static_cast<uint32_t>( Clamp( strength, 0.0f, 1.0f ) * 255.0f );
		grid[vertex] = ( grid[vertex] & ~STRENGTH_MASK ) | ( byte << STRENGTH_SHIFT );
	}
}

void CorruptionSystem::SetPainted( uint32_t vertex, bool on ) {
	if ( vertex < vertexCount ) {
		grid[vertex] = on ? grid[vertex] | PAINTED_BIT : grid[vertex] & ~PAINTED_BIT;
	}
}

void CorruptionSystem::SetInCorruptionArea( uint32_t vertex, bool on ) {
	if ( vertex < vertexCount ) {
		grid[vertex] = on ? grid[vertex] | AREA_BIT : grid[vertex] & ~AREA_BIT;
	}
}

//===============================================================================
// Queries
//===============================================================================

bool CorruptionSystem::IsInCorruptionArea( uint32_t vertex ) const {
	return vertex < vertexCount && ( grid[vertex] & AREA_BIT ) != 0;
}

bool CorruptionSystem::IsInCorruptionAreaAt( uint32_t column, uint32_t row ) const {
	// A column past the edge has to be caught here, because it would run on into the next row:
	// with 10 vertices across, column 12 of row 0 is index 12, column 2 of row 1. A row too large
	// is caught by the vertex count.
	if ( terrain == nullptr || column >= terrain->GetVerticesAcross() ) {
		return false;
	}
	return IsInCorruptionArea( column + row * terrain->GetVerticesAcross() );
}

bool CorruptionSystem::IsCorruptedAt( float x, float y ) const {
	if ( terrain == nullptr ) {
		return false;
	}
	uint32_t c, r;
	terrain->GetVertexAt( x, y, c, r );
	const uint32_t v = c + r * terrain->GetVerticesAcross();
	// Reads the painted bit, which ClaimVertices, FadeVertices and PaintPatch change only where
	// the local player sees. The answer thus depends on that player's sight and can differ from
	// the area flag, which is written regardless of it.
	return v < vertexCount && ( grid[v] & PAINTED_BIT ) != 0;
}

/*
================
CorruptionSystem::GetCorruptedVertexCount

The claimed counts of the active, unfaded epicentres whose source the player owns.
================
*/
uint32_t CorruptionSystem::GetCorruptedVertexCount( int32_t player ) const {
	uint32_t total = 0;
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		const CorruptionEpicenter &e = epicenters[n - 1];
		if ( e.state == CorruptionEpicenter::FADED ) {
			continue;
		}
		// A building comes before an object. An epicentre with no source, or with one that no
		// longer resolves, counts for player -1. A fading one adds nothing once FadeVertices has
		// set its claimed count to 0.
		const uint32_t source = e.sourceBuilding != CorruptionEpicenter::NO_SOURCE ? e.sourceBuilding : e.sourceObject;
		float		   sx, sy;
		int32_t		   owner = -1;
		if ( source == CorruptionEpicenter::NO_SOURCE || g_CorruptionServices.getSource == nullptr ||
			 !g_CorruptionServices.getSource( source, sx, sy, owner ) ) {
			owner = -1;
		}
		if ( owner == player && e.claimedCount > 0 ) {
			total += static_cast<uint32_t>( e.claimedCount );
		}
	}
	return total;
}

//===============================================================================
// Adding and removing
//===============================================================================

/*
================
CorruptionSystem::AddEpicenter
================
*/
uint32_t CorruptionSystem::AddEpicenter( float x, float y, bool instant, uint32_t stepTime ) {
	if ( !initialised ) {
		return 0;
	}
	const uint32_t n = epicenterLists.TakeFree();
	if ( n == 0 ) {
		return 0;
	}
	ActivateEpicenter( epicenters[n - 1], x, y, instant, stepTime );
	epicenterLists.AppendActive( n );
	return n;
}

// Activates an epicentre at the source's position and binds it; 0 when the source does not resolve.
uint32_t CorruptionSystem::Bind( uint32_t handle, bool building, bool instant, uint32_t stepTime ) {
	float	sx, sy;
	int32_t owner;
	if ( g_CorruptionServices.getSource == nullptr || !g_CorruptionServices.getSource( handle, sx, sy, owner ) ) {
		return 0;
	}
	const uint32_t n = AddEpicenter( sx, sy, instant, stepTime );
	if ( n == 0 ) {
		return 0;
	}
	CorruptionEpicenter &e = epicenters[n - 1];
	ReleaseVertices( e );
	e.sourceBuilding = building ? handle : CorruptionEpicenter::NO_SOURCE;
	e.sourceObject = building ? CorruptionEpicenter::NO_SOURCE : handle;
	e.x = sx;
	e.y = sy;
	e.state = instant ? CorruptionEpicenter::FULL : CorruptionEpicenter::GROWING;
	return n;
}

uint32_t CorruptionSystem::AddBuildingCorruption( uint32_t building, bool instant, uint32_t stepTime ) {
	return Bind( building, true, instant, stepTime );
}

uint32_t CorruptionSystem::AddObjectCorruption( uint32_t object, bool instant, uint32_t stepTime ) {
	return Bind( object, false, instant, stepTime );
}

// Only starts the fade; Update finishes it and frees the number. The walk goes on after a match,
// so several epicentres of one building all fade.
void CorruptionSystem::RemoveBuildingCorruption( uint32_t building, uint32_t stepTime ) {
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		CorruptionEpicenter &e = epicenters[n - 1];
		// Epicentres with no building carry NO_SOURCE here. Without the second test, a call with
		// that value would fade each of them.
		if ( e.sourceBuilding == building && building != CorruptionEpicenter::NO_SOURCE ) {
			StartFading( e, stepTime );
		}
	}
}

void CorruptionSystem::RemoveObjectCorruption( uint32_t object, uint32_t stepTime ) {
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		CorruptionEpicenter &e = epicenters[n - 1];
		if ( e.sourceObject == object && object != CorruptionEpicenter::NO_SOURCE ) {
			StartFading( e, stepTime );
		}
	}
}

/*
================
CorruptionSystem::AddCleansePatch
================
*/
uint32_t CorruptionSystem::AddCleansePatch( float x, float y ) {
	if ( !initialised ) {
		return 0;
	}
	const uint32_t n = patchLists.TakeFree();
	if ( n == 0 ) {
		return 0;
	}
	CleansePatch &p = patches[n - 1];
	ResetPatch( p );
	p.terrain = terrain;
	p.x = x;
	p.y = y;
	p.active = true;
	p.done = false;
	// Patches run on the frame clock, so the time comes from the last UpdateFrame and not from a
	// simulation step.
	p.startTime = p.lastPaintTime = lastFrameTime;
	p.radius = AREA_RADIUS;
	patchLists.AppendActive( n );
	return n;
}

//===============================================================================
// Epicentres
//===============================================================================

void CorruptionSystem::ActivateEpicenter( CorruptionEpicenter &e, float px, float py, bool instant, uint32_t stepTime ) {
	ResetEpicenter( e );
	e.terrain = terrain;
	e.x = px;
	e.y = py;
	e.startTime = stepTime;
	e.fadeStartTime = 0;
	e.coverage = 0.0f;
	e.claimedCount = 0;
	e.innerStrength = INNER_STRENGTH;
	e.areaRadius = AREA_RADIUS;
	e.outerStrength = OUTER_STRENGTH;
	e.storedStrength = INNER_STRENGTH;
	if ( instant ) {
		e.radius = AREA_RADIUS;
		e.state = CorruptionEpicenter::FULL;
		StopEffects( e );
	} else {
		e.radius = 0.0f;
		e.state = CorruptionEpicenter::GROWING;
		StartFrontEffects( e );
	}
	e.lastPaintTime = e.lastUpdateTime = stepTime;
}

void CorruptionSystem::ResetEpicenter( CorruptionEpicenter &e ) {
	// The vertices are released first because the search for them uses the position and area
	// radius that are cleared below. A free epicentre has a null terrain and skips this.
	if ( e.terrain != nullptr ) {
		ReleaseVertices( e );
	}
	for ( CorruptionEffectSlot &slot : e.slots ) {
		ResetSlot( slot );
	}
	e.x = e.y = 0.0f;
	e.lastPaintTime = e.lastUpdateTime = 0;
	e.terrain = nullptr;
	e.startTime = e.fadeStartTime = 0;
	e.radius = 0.0f;
	e.storedStrength = e.innerStrength = e.outerStrength = 0.0f;
	e.areaRadius = AREA_RADIUS;
	e.coverage = 0.0f;
	e.claimedCount = 0;
	e.sourceBuilding = e.sourceObject = CorruptionEpicenter::NO_SOURCE;
	e.state = CorruptionEpicenter::FREE;
}

void CorruptionSystem::ReleaseEpicenter( CorruptionEpicenter &e ) {
	ResetEpicenter( e );
	epicenterLists.ReleaseActive( e.number );
}

// Gives back the vertices owned by this epicentre. Strength and painted bit stay as they are, so
// the ground keeps its look until a cleanse patch, which takes only vertices without an owner,
// works it off.
void CorruptionSystem::ReleaseVertices( CorruptionEpicenter &e ) {
	const Range	   range = VertexRange( e.x, e.y, e.areaRadius );
	const uint32_t across = terrain->GetVerticesAcross();
	for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
		for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
			const uint32_t v = c + r * across;
			if ( GetVertexOwner( v ) == e.number ) {
				SetInCorruptionArea( v, false );
				SetVertexOwner( v, 0 );
				SetVertexPatch( v, 0 );
			}
		}
	}
	e.coverage = 0.0f;
	e.claimedCount = 0;
}

void CorruptionSystem::StartFading( CorruptionEpicenter &e, uint32_t stepTime ) {
	// A second removal must not restart the fade, so fadeStartTime is set only once.
	if ( e.state == CorruptionEpicenter::FADING || e.state == CorruptionEpicenter::FADED ) {
		return;
	}
	e.state = CorruptionEpicenter::FADING;
	e.fadeStartTime = stepTime;
	StopEffects( e );
}

/*
================
CorruptionSystem::Update

Every active epicentre in list order; a faded one goes back to the free list.
================
*/
void CorruptionSystem::Update( uint32_t stepTime ) {
	if ( !initialised ) {
		return;
	}
	uint32_t n = epicenterLists.activeHead;
	while ( n != 0 ) {
		// Read before the update: releasing a faded epicentre rewrites its links for the free
		// list, and the walk would end there.
		const uint32_t		 following = epicenterLists.next[n - 1];
		CorruptionEpicenter &e = epicenters[n - 1];
		UpdateEpicenter( e, stepTime );
		if ( e.state == CorruptionEpicenter::FADED ) {
			ReleaseEpicenter( e );
		}
		n = following;
	}
}

// One simulation step: check the source, move the state and radius on, then write the vertices to
// match. A source that no longer resolves starts the fade on its own, with no Remove call; an
// epicentre added without a source passes the check.
void CorruptionSystem::UpdateEpicenter( CorruptionEpicenter &e, uint32_t stepTime ) {
	if ( e.state != CorruptionEpicenter::FADING && e.state != CorruptionEpicenter::FADED ) {
		const uint32_t source = e.sourceBuilding != CorruptionEpicenter::NO_SOURCE ? e.sourceBuilding : e.sourceObject;
		float		   sx, sy;
		int32_t		   owner;
		if ( source != CorruptionEpicenter::NO_SOURCE &&
			 ( g_CorruptionServices.getSource == nullptr || !g_CorruptionServices.getSource( source, sx, sy, owner ) ) ) {
			e.sourceBuilding = e.sourceObject = CorruptionEpicenter::NO_SOURCE;
			StartFading( e, stepTime );
		}
	}
	if ( UpdateRadius( e, stepTime ) ) {
		if ( e.state == CorruptionEpicenter::GROWING || e.state == CorruptionEpicenter::FULL ) {
			ClaimVertices( e );
		} else {
			FadeVertices( e );
		}
	}
	e.lastUpdateTime = stepTime;
}

/*
================
CorruptionSystem::UpdateRadius

False when the step ends here (the fade has just finished, or the epicentre is faded).
================
*/
bool CorruptionSystem::UpdateRadius( CorruptionEpicenter &e, uint32_t stepTime ) {
	switch ( e.state ) {
		case CorruptionEpicenter::GROWING: {
			const uint32_t a = TimeDifference( e.startTime, stepTime );
			if ( a <= GROW_MS ) {
				// Growth slows toward the end: after 2500 ms the radius is already 7, after 5000
				// ms u is 0.5 and the radius (1 - 0.25) x 16 = 12.
				const float u = Clamp( static_cast<float>( a ) / static_cast<float>( GROW_MS ), 0.0f, 1.0f );
				e.radius = ( 1.0f - ( 1.0f - u ) * ( 1.0f - u ) ) * AREA_RADIUS;
			} else {
				e.state = CorruptionEpicenter::FULL;
				e.radius = AREA_RADIUS;
				StopEffects( e );
			}
			break;
		}
		case CorruptionEpicenter::FULL:
			e.radius = AREA_RADIUS;
			break;
		case CorruptionEpicenter::FADING:
			// For 2000 ms the epicentre holds its vertices and its inner strength, so the ground
			// keeps its look; the step still goes on to FadeVertices, which drops the area flags.
			if ( TimeDifference( e.fadeStartTime, stepTime ) <= FADE_MS ) {
				e.radius = AREA_RADIUS;
				e.outerStrength = 0.0f;
				return true;
			}
			// The patch is added while the vertices are still owned. It takes only free ones, and
			// gets its chance in the next frame, after Update has released this epicentre.
			AddCleansePatch( e.x, e.y );
			if ( g_CorruptionServices.tintObjects != nullptr ) {
				g_CorruptionServices.tintObjects( e.x, e.y, e.radius, false );
			}
			e.radius = 0.0f;
			e.innerStrength = e.outerStrength = 0.0f;
			e.state = CorruptionEpicenter::FADED;
			return false;
		default:
			e.radius = 0.0f;
			e.innerStrength = e.outerStrength = 0.0f;
			return false;
	}
	if ( g_CorruptionServices.tintObjects != nullptr ) {
		g_CorruptionServices.tintObjects( e.x, e.y, e.radius, true );
	}
	return true;
}

/*
================
CorruptionSystem::ClaimVertices

Free vertices within the area radius become this epicentre's; vertices of another are skipped. Strength
and the painted bit are written only where the local player sees.
================
*/
void CorruptionSystem::ClaimVertices( CorruptionEpicenter &e ) {
	e.coverage = 0.0f;
	e.claimedCount = 0;
	const Range	   range = VertexRange( e.x, e.y, e.areaRadius );
	const uint32_t across = terrain->GetVerticesAcross();
	const float	   area = e.areaRadius * e.areaRadius;
	const float	   inner = e.radius * e.radius;
	for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
		for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
			const uint32_t v = c + r * across;
			const uint32_t owner = GetVertexOwner( v );
			const float	   d = SquaredDistance( c, r, e.x, e.y );
			if ( owner != 0 && owner != e.number ) {
				continue;
			}
			if ( owner == 0 ) {
				// The whole area is claimed from the first step, not just the part within the
				// current radius. Growth only moves the border between inner strength 0.8 and
				// outer strength 0.4.
				if ( d > area ) {
					continue;
				}
				SetVertexOwner( v, e.number );
				// Taking the patch number off makes a cleanse patch leave the vertex alone.
				SetVertexPatch( v, 0 );
			}
			e.claimedCount++;
			SetInCorruptionArea( v, true );
			if ( Seen( c, r ) ) {
				SetVertexStrength( v, d <= inner ? e.innerStrength : e.outerStrength );
				SetPainted( v, true );
			}
		}
	}
	// Coverage compares the claimed vertices with a full disc as wide as the range. Columns 10 to
	// 42 give half = 16 and n = 804, so 402 claimed vertices give 0.5. Vertices held by a
	// neighbour lower it. A range one column wide gives n = 0, and the division is skipped.
	const float	  half = static_cast<float>( range.c1 - range.c0 ) * 0.5f;
	const int32_t n = static_cast<int32_t>( PI * half * half );
	if ( n != 0 ) {
		e.coverage = static_cast<float>( e.claimedCount ) / static_cast<float>( n );
	}
}

// Clears the area flag at once but keeps the owner, so no other epicentre can claim the vertices
// until the release. The claimed count drops to 0, which takes the epicentre out of
// GetCorruptedVertexCount.
void CorruptionSystem::FadeVertices( CorruptionEpicenter &e ) {
	e.coverage = 0.0f;
	e.claimedCount = 0;
	const Range	   range = VertexRange( e.x, e.y, e.areaRadius );
	const uint32_t across = terrain->GetVerticesAcross();
	const float	   area = e.areaRadius * e.areaRadius;
	const float	   inner = e.radius * e.radius;
	for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
		for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
			const uint32_t v = c + r * across;
			uint32_t	   owner = GetVertexOwner( v );
			const float	   d = SquaredDistance( c, r, e.x, e.y );
			if ( owner == e.number && e.state == CorruptionEpicenter::FADED ) {
				SetVertexOwner( v, 0 );
				owner = 0;
			}
			if ( ( owner != 0 && owner != e.number ) || ( owner == 0 && d > area ) ) {
				continue;
			}
			SetInCorruptionArea( v, false );
			if ( Seen( c, r ) ) {
				SetVertexStrength( v, d <= inner ? e.innerStrength : e.outerStrength );
				SetPainted( v, false );
			}
		}
	}
}

//===============================================================================
// Frame: painting and effects
//===============================================================================

/*
================
CorruptionSystem::UpdateFrame
================
*/
void CorruptionSystem::UpdateFrame( uint32_t frameTime ) {
	if ( !initialised ) {
		return;
	}
	lastFrameTime = frameTime;
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		PaintEpicenter( epicenters[n - 1], frameTime );
	}
	uint32_t n = patchLists.activeHead;
	while ( n != 0 ) {
		const uint32_t following = patchLists.next[n - 1];
		CleansePatch  &p = patches[n - 1];
		PaintPatch( p, frameTime );
		if ( p.done ) {
			ResetPatch( p );
			patchLists.ReleaseActive( n );
		}
		n = following;
	}
}

// Moves the alpha of the owned vertices toward 1 - strength at 1.0 per second: a frame of 16 ms
// steps 0.016, about 4 bytes, and the way from 1 to 0.2 takes about 0.8 s. Without a vertex array
// only the effects are updated.
void CorruptionSystem::PaintEpicenter( CorruptionEpicenter &e, uint32_t frameTime ) {
	// lastPaintTime starts as a step time, which can lie ahead of the frame time; the step is then
	// 0.
	const uint32_t dt = frameTime > e.lastPaintTime ? TimeDifference( e.lastPaintTime, frameTime ) : 0u;
	const float	   step = static_cast<float>( dt ) * 0.001f * 1.0f;
	if ( terrain->GetVertices() != nullptr ) {
		const Range	   range = VertexRange( e.x, e.y, AREA_RADIUS );
		const uint32_t across = terrain->GetVerticesAcross();
		for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
			for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
				const uint32_t v = c + r * across;
				if ( GetVertexOwner( v ) == e.number ) {
					MoveAlpha( v, step );
				}
			}
		}
	}
	UpdateEffects( e );
	e.lastPaintTime = frameTime;
}

void CorruptionSystem::StartFrontEffects( CorruptionEpicenter &e ) {
	StopEffects( e );
	for ( uint32_t i = 0; i < CorruptionEpicenter::NUM_EFFECT_SLOTS; i++ ) {
		// The number is drawn for each slot even when no effect can be made, so the simulation's
		// random sequence advances by the same 64 draws for each growing epicentre. The frame code
		// draws from presentationRandom instead; using this generator there would tie the
		// simulation to the frame rate.
		const float jitter = g_CorruptionServices.simulationRandom != nullptr ? g_CorruptionServices.simulationRandom->GetFloatInRange( -FRONT_JITTER, FRONT_JITTER ) : 0.0f;
		StartSlot( e.slots[i], FRONT_EFFECT_TYPE, e.x, e.y, jitter + static_cast<float>( i ) * FRONT_STEP, e.radius, true );
	}
}

void CorruptionSystem::StopEffects( CorruptionEpicenter &e ) {
	for ( CorruptionEffectSlot &slot : e.slots ) {
		StopSlot( slot );
	}
}

void CorruptionSystem::UpdateEffects( CorruptionEpicenter &e ) {
	if ( e.state == CorruptionEpicenter::GROWING ) {
		for ( CorruptionEffectSlot &slot : e.slots ) {
			// A slot whose effect could not be made stays empty while the front grows; one whose
			// effect has ended is started again at its old angle.
			if ( slot.effect == NO_EFFECT ) {
				continue;
			}
			if ( slot.orbiting ) {
				slot.radius = e.radius;
			}
			UpdateSlotPosition( slot );
			if ( !SlotRunning( slot ) ) {
				// The angle goes in by value: StartSlot resets the slot, which would zero it
				// otherwise.
				StartSlot( slot, FRONT_EFFECT_TYPE, e.x, e.y, slot.angle, e.radius, true );
			}
		}
	} else if ( e.state == CorruptionEpicenter::FULL ) {
		// One effect per eighth of coverage, rounded: 0.5 gives 4.5, cut to 4. Where the map's
		// edge halves the width of the range, n is a quarter but the claimed count a half, so
		// coverage can reach 2; k is capped at 8. Slots from k on are not started again.
		int32_t k = static_cast<int32_t>( 8.0f * e.coverage + 0.5f );
		k = k < 0 ? 0 : ( k > 8 ? 8 : k );
		for ( int32_t i = 0; i < k; i++ ) {
			CorruptionEffectSlot &slot = e.slots[i];
			if ( slot.effect == NO_EFFECT || !SlotRunning( slot ) ) {
				PlaceScatterEffect( e, slot );
			} else {
				UpdateSlotPosition( slot );
			}
		}
	}
}

// Up to four tries at a point inside this epicentre's area.
void CorruptionSystem::PlaceScatterEffect( CorruptionEpicenter &e, CorruptionEffectSlot &slot ) {
	Q_Random *random = g_CorruptionServices.presentationRandom;
	if ( random == nullptr ) {
		return;
	}
	// A point can fall on ground owned by a neighbour, so each try is checked. After four misses
	// the slot is left as it is, and the next frame tries again.
	for ( int32_t attempt = 0; attempt < 4; attempt++ ) {
		const float a = random->GetFloatInRange( 0.0f, 6.2831855f );
		const float d = random->GetFloatInRange( 0.0f, e.areaRadius );
		const float px = Clamp( TableCos( a ) * d + e.x, 0.0f, terrain->GetWorldWidth() );
		const float py = Clamp( TableSin( a ) * d + e.y, 0.0f, terrain->GetWorldHeight() );
		uint32_t	c, r;
		terrain->GetVertexAt( px, py, c, r );
		const uint32_t v = c + r * terrain->GetVerticesAcross();
		if ( IsInCorruptionArea( v ) && GetVertexOwner( v ) == e.number ) {
			StartSlot( slot, FRONT_EFFECT_TYPE, px, py, 0.0f, 0.0f, false );
			return;
		}
	}
}

//===============================================================================
// Effect slots
//===============================================================================

void CorruptionSystem::ResetSlot( CorruptionEffectSlot &slot ) {
	if ( slot.effect != NO_EFFECT && g_CorruptionServices.releaseEffect != nullptr ) {
		g_CorruptionServices.releaseEffect( slot.effect );
	}
	slot.effect = NO_EFFECT;
	slot.type = -1;
	slot.x = slot.y = slot.centreX = slot.centreY = slot.angle = slot.radius = 0.0f;
	slot.orbiting = false;
}

void CorruptionSystem::StopSlot( CorruptionEffectSlot &slot ) {
	if ( slot.effect != NO_EFFECT && g_CorruptionServices.stopEffect != nullptr ) {
		g_CorruptionServices.stopEffect( slot.effect );
	}
	slot.effect = NO_EFFECT;
}

// Starts an orbiting effect around ( px, py ) or one fixed there; an effect that cannot be made leaves the slot empty.
bool CorruptionSystem::StartSlot( CorruptionEffectSlot &slot, int32_t type, float px, float py, float angle, float r, bool orbit ) {
	// StopSlot clears the handle, so the reset after it finds none to release: the old effect is
	// stopped, not released.
	StopSlot( slot );
	ResetSlot( slot );
	if ( g_CorruptionServices.createEffect == nullptr ) {
		return false;
	}
	const float z = terrain->GetVertices() != nullptr ? terrain->GetHeightAt( px, py ) : 0.0f;
	slot.effect = g_CorruptionServices.createEffect( type, px, py, z );
	if ( slot.effect == NO_EFFECT ) {
		return false;
	}
	slot.type = type;
	slot.orbiting = orbit;
	if ( orbit ) {
		slot.centreX = px;
		slot.centreY = py;
		slot.angle = angle;
		slot.radius = r;
	}
	slot.x = px;
	slot.y = py;
	return true;
}

// Puts an orbiting slot on its circle, held to the map at its edges, and hands the position with
// the ground height to the effect. With no handle only the position is worked out, which
// RestartEffects relies on.
void CorruptionSystem::UpdateSlotPosition( CorruptionEffectSlot &slot ) {
	if ( slot.orbiting ) {
		slot.x = Clamp( TableCos( slot.angle ) * slot.radius + slot.centreX, 0.0f, terrain->GetWorldWidth() );
		slot.y = Clamp( TableSin( slot.angle ) * slot.radius + slot.centreY, 0.0f, terrain->GetWorldHeight() );
	}
	if ( slot.effect != NO_EFFECT && g_CorruptionServices.moveEffect != nullptr ) {
		const float z = terrain->GetVertices() != nullptr ? terrain->GetHeightAt( slot.x, slot.y ) : 0.0f;
		g_CorruptionServices.moveEffect( slot.effect, slot.x, slot.y, z );
	}
}

bool CorruptionSystem::SlotRunning( const CorruptionEffectSlot &slot ) const {
	return slot.effect != NO_EFFECT && g_CorruptionServices.isEffectRunning != nullptr && g_CorruptionServices.isEffectRunning( slot.effect );
}

//===============================================================================
// Cleanse patches
//===============================================================================

void CorruptionSystem::ResetPatch( CleansePatch &p ) {
	p.x = p.y = 0.0f;
	p.active = false;
	p.done = false;
	p.startTime = p.lastPaintTime = 0;
	p.terrain = nullptr;
	p.radius = AREA_RADIUS;
}

/*
================
CorruptionSystem::PaintPatch

Takes the free vertices of its disc, clears what the local player sees, and moves the alpha back toward 1
at 0.2 per second (at least one step of 1/255 per frame); done when every vertex it paints is at 1.
================
*/
void CorruptionSystem::PaintPatch( CleansePatch &p, uint32_t frameTime ) {
	if ( !p.active ) {
		return;
	}
	const uint32_t dt = frameTime > p.lastPaintTime ? TimeDifference( p.lastPaintTime, frameTime ) : 0u;
	float		   step = static_cast<float>( dt ) * 0.001f * CLEANSE_RATE;
	// At 0.2 per second a frame shorter than about 19.6 ms would step less than one byte, so at 60
	// frames per second the least step of 1/255 sets the pace.
	step = step < MIN_CLEANSE_STEP ? MIN_CLEANSE_STEP : step;
	const Range	   range = VertexRange( p.x, p.y, p.radius );
	const uint32_t across = terrain->GetVerticesAcross();
	const bool	   painting = terrain->GetVertices() != nullptr;
	const float	   area = p.radius * p.radius;
	uint32_t	   unclean = 0;
	for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
		for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
			const uint32_t v = c + r * across;
			// Vertices that a new epicentre has claimed are no longer this patch's concern and do
			// not hold up its end.
			if ( GetVertexOwner( v ) != 0 ) {
				continue;
			}
			const uint32_t patch = GetVertexPatch( v );
			// Where two patches overlap, the one that took the vertex first keeps it until it
			// finishes.
			if ( patch != 0 && patch != p.number ) {
				continue;
			}
			if ( patch == 0 ) {
				if ( SquaredDistance( c, r, p.x, p.y ) > area ) {
					continue;
				}
				SetVertexPatch( v, p.number );
			}
			// An unseen vertex keeps its strength, and with it an alpha target below 1. It
			// therefore counts as unclean, and the patch stays active until the local player sees
			// the place.
			if ( Seen( c, r ) ) {
				SetPainted( v, false );
				SetVertexStrength( v, 0.0f );
			}
			if ( painting ) {
				MoveAlpha( v, step );
				if ( AlphaByte( terrain, v ) != 255 ) {
					unclean++;
				}
			} else if ( GetVertexStrength( v ) != 0.0f ) {
				unclean++;
			}
		}
	}
	p.lastPaintTime = frameTime;
	if ( unclean == 0 ) {
		FinishPatch( p );
		p.done = true;
	}
}

// Only vertices that still carry the patch's number are finished; ClaimVertices clears the number
// on those it takes. Clearing it here lets a later patch use them.
void CorruptionSystem::FinishPatch( CleansePatch &p ) {
	const Range	   range = VertexRange( p.x, p.y, p.radius );
	const uint32_t across = terrain->GetVerticesAcross();
	for ( uint32_t r = range.r0; r <= range.r1; r++ ) {
		for ( uint32_t c = range.c0; c <= range.c1; c++ ) {
			const uint32_t v = c + r * across;
			if ( GetVertexOwner( v ) == 0 && GetVertexPatch( v ) == p.number ) {
				SetVertexPatch( v, 0 );
				SetPainted( v, false );
				SetVertexStrength( v, 0.0f );
				if ( terrain->GetVertices() != nullptr ) {
					terrain->SetVertexAlpha( v, 1.0f );
				}
			}
		}
	}
}

//===============================================================================
// Saved record
//===============================================================================

namespace {

// 16 fields of 4 bytes. An effect is a type, six floats and a bool: 7 x 4 + 1 = 29. A patch is six
// values of 4 bytes and two bools: 26. These change together with SaveState and LoadRecords.
constexpr uint32_t EPICENTER_FIELDS_BYTES = 64; // id to the object handle
constexpr uint32_t EFFECT_RECORD_BYTES = 29;
constexpr uint32_t PATCH_RECORD_BYTES = 26;

bool Finite( float v ) {
	// The first test rejects NaN; infinity minus itself is NaN, so the second rejects both
	// infinities.
	return v == v && v - v == 0.0f;
}

} // namespace

// Moves number n from anywhere in the free list to the tail of the active one. The free list is
// searched because the links alone cannot tell which list a number is on; a number read twice is
// no longer free and fails. Reading the records in saved order thus restores the active order.
bool CorruptionSystem::NumberLists::TakeNumber( uint32_t n, uint32_t count ) {
	if ( n < 1 || n > count ) {
		return false;
	}
	bool onFree = false;
	for ( uint32_t f = freeHead; f != 0; f = next[f - 1] ) {
		if ( f == n ) {
			onFree = true;
			break;
		}
	}
	if ( !onFree ) {
		return false;
	}
	const uint32_t p = prev[n - 1];
	const uint32_t q = next[n - 1];
	if ( p != 0 ) {
		next[p - 1] = q;
	} else {
		freeHead = q;
	}
	if ( q != 0 ) {
		prev[q - 1] = p;
	} else {
		freeTail = p;
	}
	next[n - 1] = prev[n - 1] = 0;
	AppendActive( n );
	return true;
}

/*
================
CorruptionSystem::NumberLists::SetFreeOrder

The free list in the given order; false unless the numbers are exactly those now free.
================
*/
bool CorruptionSystem::NumberLists::SetFreeOrder( const uint32_t *order, uint32_t orderCount, uint32_t count ) {
	bool	 seen[MAX_EPICENTERS] = {};
	uint32_t freeCount = 0;
	for ( uint32_t f = freeHead; f != 0; f = next[f - 1] ) {
		seen[f - 1] = true;
		freeCount++;
	}
	if ( orderCount != freeCount ) {
		return false;
	}
	for ( uint32_t i = 0; i < orderCount; i++ ) {
		if ( order[i] < 1 || order[i] > count || !seen[order[i] - 1] ) {
			return false;
		}
		// The mark is cleared once used, so a repeated number fails: with 2 and 5 free, the order
		// 5, 2 passes and 5, 5 does not. The checks come before the first change, so a false
		// result leaves the list as it was.
		seen[order[i] - 1] = false;
	}
	freeHead = freeTail = 0;
	for ( uint32_t i = 0; i < orderCount; i++ ) {
		const uint32_t n = order[i];
		prev[n - 1] = freeTail;
		next[n - 1] = 0;
		if ( freeTail != 0 ) {
			next[freeTail - 1] = n;
		} else {
			freeHead = n;
		}
		freeTail = n;
	}
	return true;
}

/*
================
CorruptionSystem::SaveState

The cells, then the active epicentres and patches in list order, each with its number.
================
*/
bool CorruptionSystem::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( vertexCount );
	if ( vertexCount > 0 ) {
		out.WriteU32Array( grid, vertexCount );
	}
	uint32_t count = 0;
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		count++;
	}
	out.WriteU32( count );
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		const CorruptionEpicenter &e = epicenters[n - 1];
		out.WriteS32( static_cast<int32_t>( e.number ) );
		out.WriteFloat( e.x );
		out.WriteFloat( e.y );
		out.WriteU32( e.lastPaintTime );
		out.WriteU32( e.lastUpdateTime );
		out.WriteU32( e.startTime );
		out.WriteU32( e.fadeStartTime );
		out.WriteFloat( e.radius );
		out.WriteFloat( e.storedStrength );
		out.WriteFloat( e.innerStrength );
		out.WriteFloat( e.areaRadius );
		out.WriteFloat( e.outerStrength );
		out.WriteFloat( e.coverage );
		out.WriteS32( e.claimedCount );
		out.WriteU32( e.sourceBuilding );
		out.WriteU32( e.sourceObject );
		// The effect handle is left out: it belongs to the running game, and RestartEffects makes
		// a new one from the type and position.
		for ( const CorruptionEffectSlot &slot : e.slots ) {
			out.WriteS32( slot.type );
			out.WriteFloat( slot.x );
			out.WriteFloat( slot.y );
			out.WriteFloat( slot.centreX );
			out.WriteFloat( slot.centreY );
			out.WriteFloat( slot.angle );
			out.WriteFloat( slot.radius );
			out.WriteBool( slot.orbiting );
		}
		out.WriteS32( e.state );
	}
	count = 0;
	for ( uint32_t n = patchLists.activeHead; n != 0; n = patchLists.next[n - 1] ) {
		count++;
	}
	out.WriteU32( count );
	for ( uint32_t n = patchLists.activeHead; n != 0; n = patchLists.next[n - 1] ) {
		const CleansePatch &p = patches[n - 1];
		out.WriteS32( static_cast<int32_t>( p.number ) );
		out.WriteFloat( p.x );
		out.WriteFloat( p.y );
		out.WriteBool( p.active );
		out.WriteBool( p.done );
		out.WriteU32( p.startTime );
		out.WriteU32( p.lastPaintTime );
		out.WriteFloat( p.radius );
	}
	return out.Flush();
}

/*
================
CorruptionSystem::LoadState

Starts again from empty for the terrain it was set up for. Each epicentre and patch goes back to the number
it was saved with, taken out of the free list; a number outside 1 to 1000 or read twice fails. The file's
effect count per epicentre is the array counts' third: the first 64 are kept, the rest skipped, missing
ones are empty. Running effects are made again (presentation).
================
*/
bool CorruptionSystem::LoadState( Q_File &file ) {
	Q_Terrain *level = terrain;
	if ( level == nullptr || !Init( level ) ) {
		return false;
	}
	if ( !LoadRecords( file ) ) {
		Init( level ); // nothing half read stays
		return false;
	}
	RestartEffects();
	return true;
}

bool CorruptionSystem::LoadRecords( Q_File &file ) {
	const int32_t  savedEffects = g_SavedArrayCounts.corruptionEffects;
	const uint32_t fileEffects = savedEffects > 0 ? static_cast<uint32_t>( savedEffects ) : 0u;
	const uint32_t keptEffects = fileEffects < CorruptionEpicenter::NUM_EFFECT_SLOTS ? fileEffects : CorruptionEpicenter::NUM_EFFECT_SLOTS;
	Q_ByteReader   in( file );
	uint32_t	   cells;
	if ( !in.ReadU32( cells ) || cells != vertexCount || !in.ReadU32Array( grid, vertexCount ) ) {
		return false;
	}
	uint32_t count;
	// With 64 effects a record is 64 + 64 x 29 + 4 = 1924 bytes, the last 4 for the state.
	if ( !in.ReadCount( count, EPICENTER_FIELDS_BYTES + fileEffects * EFFECT_RECORD_BYTES + 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t number;
		if ( !in.ReadS32( number ) || number < 1 || number > MAX_EPICENTERS ||
			 !epicenterLists.TakeNumber( static_cast<uint32_t>( number ), MAX_EPICENTERS ) ) {
			return false;
		}
		CorruptionEpicenter &e = epicenters[number - 1];
		in.ReadFloat( e.x );
		in.ReadFloat( e.y );
		in.ReadU32( e.lastPaintTime );
		in.ReadU32( e.lastUpdateTime );
		in.ReadU32( e.startTime );
		in.ReadU32( e.fadeStartTime );
		in.ReadFloat( e.radius );
		in.ReadFloat( e.storedStrength );
		in.ReadFloat( e.innerStrength );
		in.ReadFloat( e.areaRadius );
		in.ReadFloat( e.outerStrength );
		in.ReadFloat( e.coverage );
		in.ReadS32( e.claimedCount );
		in.ReadU32( e.sourceBuilding );
		in.ReadU32( e.sourceObject );
		for ( uint32_t s = 0; s < fileEffects; s++ ) {
			CorruptionEffectSlot  scratch;
			// Effects past the kept ones are read into scratch, so that the reader still arrives
			// at the state field.
			CorruptionEffectSlot &slot = s < keptEffects ? e.slots[s] : scratch;
			in.ReadS32( slot.type );
			in.ReadFloat( slot.x );
			in.ReadFloat( slot.y );
			in.ReadFloat( slot.centreX );
			in.ReadFloat( slot.centreY );
			in.ReadFloat( slot.angle );
			in.ReadFloat( slot.radius );
			in.ReadBool( slot.orbiting );
			slot.effect = NO_EFFECT;
			if ( !Finite( slot.x ) || !Finite( slot.y ) || !Finite( slot.centreX ) || !Finite( slot.centreY ) || !Finite( slot.angle ) ||
				 !Finite( slot.radius ) ) {
				return false;
			}
		}
		for ( uint32_t s = keptEffects; s < CorruptionEpicenter::NUM_EFFECT_SLOTS; s++ ) {
			ResetSlot( e.slots[s] );
		}
		in.ReadS32( e.state );
		// The reads of the plain fields are not checked one by one; IsOk answers for them here.
		// Position and radii must be finite because VertexRange works out grid indices from them.
		if ( !in.IsOk() || e.state < CorruptionEpicenter::GROWING || e.state > CorruptionEpicenter::FADED || !Finite( e.x ) ||
			 !Finite( e.y ) || !Finite( e.radius ) || !Finite( e.areaRadius ) ) {
			return false;
		}
		e.terrain = terrain;
	}
	if ( !in.ReadCount( count, PATCH_RECORD_BYTES ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t number;
		if ( !in.ReadS32( number ) || number < 1 || number > MAX_PATCHES ||
			 !patchLists.TakeNumber( static_cast<uint32_t>( number ), MAX_PATCHES ) ) {
			return false;
		}
		CleansePatch &p = patches[number - 1];
		in.ReadFloat( p.x );
		in.ReadFloat( p.y );
		in.ReadBool( p.active );
		in.ReadBool( p.done );
		in.ReadU32( p.startTime );
		in.ReadU32( p.lastPaintTime );
		in.ReadFloat( p.radius );
		if ( !in.IsOk() || !Finite( p.x ) || !Finite( p.y ) || !Finite( p.radius ) ) {
			return false;
		}
		p.terrain = terrain;
	}
	return true;
}

// The effects of every active epicentre, made again from their slots.
void CorruptionSystem::RestartEffects() {
	for ( uint32_t n = epicenterLists.activeHead; n != 0; n = epicenterLists.next[n - 1] ) {
		for ( CorruptionEffectSlot &slot : epicenters[n - 1].slots ) {
			if ( slot.type < 0 ) {
				slot.type = -1;
				continue;
			}
			if ( g_CorruptionServices.createEffect == nullptr ) {
				continue;
			}
			// The slot has no handle yet, so this only works out the point on the circle.
			if ( slot.orbiting ) {
				UpdateSlotPosition( slot );
			}
			const float z = terrain->GetVertices() != nullptr ? terrain->GetHeightAt( slot.x, slot.y ) : 0.0f;
			slot.effect = g_CorruptionServices.createEffect( slot.type, slot.x, slot.y, z );
		}
	}
}

// The free lists' orders: each list's length, then its numbers.
bool CorruptionSystem::SaveFreeOrders( Q_File &file ) const {
	// The order decides which number the next epicentre or patch gets. After 1, 2 and 3 are added
	// and 2 is released, the free list is 4 to 1000, then 2; LoadState alone would leave 2, then 4
	// to 1000, and hand out 2 instead of 4.
	Q_ByteWriter out( file );
	for ( const NumberLists *lists : { &epicenterLists, &patchLists } ) {
		uint32_t count = 0;
		for ( uint32_t f = lists->freeHead; f != 0; f = lists->next[f - 1] ) {
			count++;
		}
		out.WriteU32( count );
		for ( uint32_t f = lists->freeHead; f != 0; f = lists->next[f - 1] ) {
			out.WriteU32( f );
		}
	}
	return out.Flush();
}

// Must follow LoadState: the order is accepted only if it holds exactly the numbers that are free
// then. If the second list fails, the first already has its new order.
bool CorruptionSystem::LoadFreeOrders( Q_File &file ) {
	if ( !initialised ) {
		return false;
	}
	Q_ByteReader				 in( file );
	static thread_local uint32_t order[MAX_EPICENTERS];
	for ( NumberLists *lists : { &epicenterLists, &patchLists } ) {
		uint32_t count;
		if ( !in.ReadCountMax( count, MAX_EPICENTERS, 4 ) || !in.ReadU32Array( order, count ) ||
			 !lists->SetFreeOrder( order, count, MAX_EPICENTERS ) ) {
			return false;
		}
	}
	return true;
}
