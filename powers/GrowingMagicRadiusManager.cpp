/*
 * Runs a fixed pool of bands that grow around a point over time and strike what lies between their
 * inner and outer radius. Create moves a record from the free list to the active list and returns
 * it, so a caller can adjust its flags before the next step. Each step Update walks the active
 * list: UpdateArea sets the current radii, gathers candidates from the proximity indexes, filters
 * them and passes the rest to HitUnit, HitBuilding or HitObject. Bands whose time is up go back
 * through Free. Init must run before Create can succeed, and Register ties the manager to the step
 * and the state hash.
 */
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PoolLinks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

GrowingMagicRadiusManager g_GrowingMagicRadiusManager;

/*
===============================================================================

	GrowingMagicRadius

===============================================================================
*/

GrowingMagicRadius::GrowingMagicRadius() : id( -1 ), listPrevious( -1 ), listNext( -1 ), live( 0 ) {
	// The hit lists are set up before Reset because Reset clears them.
	unitsHit.Init( 15, 15 );
	buildingsHit.Init( 15, 15 );
	objectsHit.Init( 15, 15 );
	Reset();
}

// Leaves id, the list links and live alone, so it can run on a record that is still linked. Free
// relies on this, since it resets the record first and unlinks it afterwards.
void GrowingMagicRadius::Reset() {
	kind = -1;
	player = -1;
	centre.Set( 0.0f, 0.0f, 0.0f );
	innerStart = outerStart = innerEnd = outerEnd = 0.0f;
	innerRadius = outerRadius = 0.0f;
	startTime = 0;
	duration = 0;
	measure3D = 0;
	fade = 0;
	oncePerTarget = 1;
	affectsUnits = 1;
	affectsBuildings = 0;
	affectsObjects = 0;
	affectsEnemies = 1;
	affectsAllies = 0;
	affectsNeutrals = 0;
	unitsHit.Clear();
	buildingsHit.Clear();
	objectsHit.Clear();
	// With every type bit clear a reset band matches no target at all; Create turns the bits on.
	for ( uint32_t &w : unitTypes ) {
		w = 0;
	}
	for ( uint32_t &w : buildingTypes ) {
		w = 0;
	}
	for ( uint32_t &w : objectTypes ) {
		w = 0;
	}
	knockBackAngle = angleSpread = 0.0f;
	knockBackStrength = strengthSpread = 0.0f;
	damage = 0.0f;
	healthFraction = 0.0f;
	keepWhole = 0;
}

// Bits are packed 32 to a word: index 41 is bit 9 of word 1. An index outside 0 to count - 1
// changes nothing and returns false.
bool GrowingMagicRadius::SetBit( uint32_t *words, int32_t count, int32_t i, bool on ) {
	if ( i < 0 || i >= count ) {
		return false;
	}
	if ( on ) {
		words[i >> 5] |= 1u << ( i & 31 );
	} else {
		words[i >> 5] &= ~( 1u << ( i & 31 ) );
	}
	return true;
}

bool GrowingMagicRadius::GetBit( const uint32_t *words, int32_t count, int32_t i ) {
	return i >= 0 && i < count && ( ( words[i >> 5] >> ( i & 31 ) ) & 1u ) != 0;
}

uint32_t GrowingMagicRadius::GetRemainingTime( uint32_t now ) const {
	const uint32_t since = GameClock::TimeDifference( startTime, now );
	// The comparison comes first because the unsigned subtraction would wrap once the time is up.
	// With start 1000 and duration 500, 300 remain at time 1200 and 0 at time 1600.
	return since >= duration ? 0u : duration - since;
}

float GrowingMagicRadius::GetGrowth( uint32_t now ) const {
	// This also keeps the division below from dividing by zero.
	if ( duration == 0 ) {
		return 1.0f;
	}
	const float t = static_cast<float>( GameClock::TimeDifference( startTime, now ) ) / static_cast<float>( duration );
	return t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
}

void GrowingMagicRadius::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( kind );
	hash.AddI32( id );
	hash.AddI32( player );
	hash.AddFloat( centre.x );
	hash.AddFloat( centre.y );
	hash.AddFloat( centre.z );
	hash.AddFloat( innerStart );
	hash.AddFloat( outerStart );
	hash.AddFloat( innerEnd );
	hash.AddFloat( outerEnd );
	hash.AddU32( startTime );
	hash.AddU32( duration );
	hash.AddU8( measure3D );
	hash.AddU8( oncePerTarget );
	hash.AddU8( fade );
	hash.AddFloat( innerRadius );
	hash.AddFloat( outerRadius );
	hash.AddU8( affectsUnits );
	hash.AddU8( affectsBuildings );
	hash.AddU8( affectsObjects );
	for ( const Q_ValueList<uint32_t> *list : { &unitsHit, &buildingsHit, &objectsHit } ) {
		// The count goes in ahead of the handles, so a handle at the end of one list is told apart
		// from the same handle at the start of the next.
		hash.AddU32( list->GetCount() );
		for ( const Q_ValueList<uint32_t>::Node *n = list->GetHeadNode(); n != nullptr; n = n->next ) {
			hash.AddU32( n->data );
		}
	}
	hash.AddU8( affectsEnemies );
	hash.AddU8( affectsAllies );
	hash.AddU8( affectsNeutrals );
	// Whole words are added, including bits past the last type. SetBit refuses those indexes, so
	// they stay 0 after Reset.
	hash.AddBytes( unitTypes, sizeof( unitTypes ) );
	hash.AddBytes( buildingTypes, sizeof( buildingTypes ) );
	hash.AddBytes( objectTypes, sizeof( objectTypes ) );
	hash.AddFloat( knockBackAngle );
	hash.AddFloat( angleSpread );
	hash.AddFloat( knockBackStrength );
	hash.AddFloat( strengthSpread );
	hash.AddFloat( damage );
	hash.AddFloat( healthFraction );
	hash.AddU8( keepWhole );
}

/*
===============================================================================

	GrowingMagicRadiusManager

===============================================================================
*/

GrowingMagicRadiusManager::~GrowingMagicRadiusManager() {
	// Leaves the step and the hash registry first, so neither keeps a pointer to a destroyed
	// manager.
	Unregister();
	delete[] pool;
}

void GrowingMagicRadiusManager::Register() {
	if ( registered ) {
		return;
	}
	g_SimulationStep.Register( SIM_GROWING_MAGIC_RADIUS, this );
	g_StateHashRegistry.Add( STATE_HASH_MAGIC_RADIUS, this );
	registered = true;
}

void GrowingMagicRadiusManager::Unregister() {
	if ( !registered ) {
		return;
	}
	// The slot is cleared only while this manager still holds it, so a client that took it over
	// stays registered.
	if ( g_SimulationStep.GetClient( SIM_GROWING_MAGIC_RADIUS ) == this ) {
		g_SimulationStep.Unregister( SIM_GROWING_MAGIC_RADIUS );
	}
	g_StateHashRegistry.RemoveContributor( this );
	registered = false;
}

// Head and tail come by reference, so this helper and LinkTail serve the active and the free list
// alike.
void GrowingMagicRadiusManager::Unlink( GrowingMagicRadius &a, int32_t &head, int32_t &tail ) {
	UnlinkPoolRecord( pool, a, head, tail );
}

void GrowingMagicRadiusManager::LinkTail( GrowingMagicRadius &a, int32_t &head, int32_t &tail ) {
	LinkPoolRecordAtTail( pool, a, a.id, head, tail );
}

bool GrowingMagicRadiusManager::Init() {
	// Drops an earlier pool, so calling Init again does not leak it.
	Shutdown();
	pool = new ( std::nothrow ) GrowingMagicRadius[POOL_SIZE];
	if ( pool == nullptr ) {
		fprintf( stderr, "Out of memory.\n" );
		std::abort();
	}
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		// The id must be set before LinkTail, which links the record by its id.
		pool[i].id = i;
		LinkTail( pool[i], freeHead, freeTail );
	}
	return true;
}

void GrowingMagicRadiusManager::Shutdown() {
	// Every pointer handed out by Create or GetArea is invalid from here on. Registration is
	// untouched; Update and AddToStateHash cope with a null pool.
	delete[] pool;
	pool = nullptr;
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
}

// The record must be on the active list, because it is unlinked from there and the unsigned
// activeCount drops by one. It joins the tail of the free list, so the other free records are used
// before it.
void GrowingMagicRadiusManager::Free( GrowingMagicRadius &a ) {
	a.Reset();
	Unlink( a, activeHead, activeTail );
	a.live = 0;
	activeCount--;
	LinkTail( a, freeHead, freeTail );
}

/*
================
GrowingMagicRadiusManager::Reset

The free list is rebuilt in id order, so areas are handed out from the lowest id again.
================
*/
void GrowingMagicRadiusManager::Reset() {
	if ( pool == nullptr ) {
		return;
	}
	// Both lists are dropped whole and not unlinked record by record; the loop then relinks every
	// record as free.
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].Reset();
		pool[i].live = 0;
		LinkTail( pool[i], freeHead, freeTail );
	}
}

GrowingMagicRadius *GrowingMagicRadiusManager::Create( int32_t kind, int32_t player, const Q_Vector &centre, float innerStart, float outerStart,
													   float innerEnd, float outerEnd, uint32_t durationMs ) {
	// Null means that the pool is not set up or that all records are in use, so callers must test
	// the result.
	if ( pool == nullptr || freeHead < 0 ) {
		return nullptr;
	}
	GrowingMagicRadius &a = pool[freeHead];
	// 1
	a.Reset();
	// 2
	a.kind = kind;
	a.player = player;
	a.centre.Set( centre.x, centre.y, centre.z );
	a.innerStart = innerStart;
	a.outerStart = outerStart;
	a.innerEnd = innerEnd;
	a.outerEnd = outerEnd;
	// Until the first UpdateArea the band shows its starting radii; after that they are computed
	// anew in each step.
	a.innerRadius = innerStart;
	a.outerRadius = outerStart;
	a.duration = durationMs;
	a.startTime = g_GameClock.GetGameTime();
	// 3
	for ( int32_t i = 0; i < 80; i++ ) {
		// All types are admitted at first, and a caller narrows the band by clearing bits. The
		// loop limits here and below match the counts that the setters check against.
		a.SetUnitType( i, true );
	}
	for ( int32_t i = 0; i < 42; i++ ) {
		a.SetBuildingType( i, true );
	}
	for ( int32_t i = 0; i < 562; i++ ) {
		a.SetObjectType( i, true );
	}
	// 4
	Unlink( a, freeHead, freeTail );
	// Joining at the tail keeps the active list in order of creation, which is also the order in
	// which bands strike and are hashed.
	LinkTail( a, activeHead, activeTail );
	a.live = 1;
	activeCount++;
	return &a;
}

// Takes one particular record, wherever it stands in the free list, and leaves its fields for the
// caller to fill. An id that is out of range or already live gives null.
GrowingMagicRadius *GrowingMagicRadiusManager::TakeFromFreeList( int32_t id ) {
	GrowingMagicRadius *a = GetArea( id );
	if ( a == nullptr || a->live != 0 ) {
		return nullptr;
	}
	Unlink( *a, freeHead, freeTail );
	LinkTail( *a, activeHead, activeTail );
	a->live = 1;
	activeCount++;
	return a;
}

static uint32_t Seconds( float seconds ) {
	const float ms = seconds * 1000.0f;
	// 1.5 seconds gives 1500. Zero, negative and non-finite values give 0, which makes a band that
	// is fully grown at once. Large values stop at 0xFFFFFF00, as converting a float beyond the
	// range of uint32_t is undefined.
	return std::isfinite( ms ) && ms > 0.0f ? ( ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0xFFFFFF00u ) : 0u;
}

GrowingMagicRadius *GrowingMagicRadiusManager::CreateKillUnits( int32_t player, const Q_Vector &centre, float radius, float seconds ) {
	// The inner radius stays 0, so this is a growing disc and not a ring: with radius 200 over 2
	// seconds it reaches 100 after one second.
	return Create( MAGIC_RADIUS_KILL, player, centre, 0.0f, 0.0f, 0.0f, radius, Seconds( seconds ) );
}

GrowingMagicRadius *GrowingMagicRadiusManager::CreateDamageUnits( int32_t player, const Q_Vector &centre, float radius, float seconds, float damage,
																  bool fade ) {
	GrowingMagicRadius *a = Create( MAGIC_RADIUS_DAMAGE, player, centre, 0.0f, 0.0f, 0.0f, radius, Seconds( seconds ) );
	if ( a != nullptr ) {
		a->damage = damage;
		// With fade set, a target reached early takes more than one reached late, because the
		// strength falls as the disc grows.
		a->fade = fade ? 1 : 0;
	}
	return a;
}

GrowingMagicRadius *GrowingMagicRadiusManager::CreateKnockbackUnits( int32_t player, const Q_Vector &centre, float radius, float seconds,
																	 float angle, float strength, bool fade ) {
	GrowingMagicRadius *a = Create( MAGIC_RADIUS_KNOCK_BACK, player, centre, 0.0f, 0.0f, 0.0f, radius, Seconds( seconds ) );
	if ( a != nullptr ) {
		// The angle and strength spreads stay at the 0 that Reset gave them, so these values apply
		// without variation.
		a->knockBackAngle = angle;
		a->knockBackStrength = strength;
		a->fade = fade ? 1 : 0;
	}
	return a;
}

/*
================
The target test
================
*/
namespace {

// One buffer serves the unit, building and object queries in turn, so count must go back to 0
// before each query.
struct Candidates {
	uint32_t slots[ObjectManager::POOL_SIZE];
	uint32_t count = 0;
};

bool Collect( uint32_t id, void *data ) {
	Candidates *c = static_cast<Candidates *>( data );
	// Ids beyond the capacity are dropped, which keeps the write inside the array.
	if ( c->count < ObjectManager::POOL_SIZE ) {
		c->slots[c->count++] = id;
	}
	return true;
}

// Step 2: the relationship flags of the area against the owner of the candidate.
bool SidesAdmit( const GrowingMagicRadius &a, int32_t owner ) {
	// The area's own player counts as an ally here, so with the default flags that player's own
	// units are spared. Owners who are neither allies nor enemies fall through to the neutral
	// flag.
	if ( g_PlayerManager.AreAllies( a.player, owner ) || a.player == owner ) {
		return a.affectsAllies != 0;
	}
	if ( g_PlayerManager.AreEnemies( a.player, owner ) ) {
		return a.affectsEnemies != 0;
	}
	return a.affectsNeutrals != 0;
}

// Steps 4 and 5: not hit yet (with once per target) and inside the band.
bool InBand( const GrowingMagicRadius &a, const Q_ValueList<uint32_t> &hit, uint32_t handle, const Q_Vector &p ) {
	if ( a.oncePerTarget != 0 && hit.Find( handle ) != nullptr ) {
		return false;
	}
	const float dx = p.x - a.centre.x;
	const float dy = p.y - a.centre.y;
	const float dz = a.measure3D != 0 ? p.z - a.centre.z : 0.0f;
	const float d2 = dx * dx + dy * dy + dz * dz;
	// Squares are compared to avoid a root, and both edges belong to the band. With radii 50 and
	// 100, a target at distance 100 is hit and one at 40 is not, as 1600 is below 2500.
	return !( d2 > a.outerRadius * a.outerRadius ) && !( d2 < a.innerRadius * a.innerRadius );
}

Q_Vector DirectionFrom( const Q_Vector &centre, const Q_Vector &p ) {
	Q_Vector	d( p.x - centre.x, p.y - centre.y, p.z - centre.z );
	const float length = std::sqrt( d.x * d.x + d.y * d.y + d.z * d.z );
	// A target exactly at the centre keeps the zero vector, which avoids a division by zero.
	if ( length > 0.0f ) {
		d.Set( d.x / length, d.y / length, d.z / length );
	}
	return d;
}

void HitUnit( const GrowingMagicRadius &a, Unit *u, float strength ) {
	switch ( a.kind ) {
		case MAGIC_RADIUS_KILL:
		// Both kinds treat units alike. They differ in HitBuilding and HitObject, where
		// MAGIC_RADIUS_KILL_UNITS falls to the default and does nothing.
		case MAGIC_RADIUS_KILL_UNITS:
			if ( !u->IsDeadOrIncapacitated() ) {
				u->Kill( a.keepWhole != 0 );
			}
			break;
		case MAGIC_RADIUS_KNOCK_BACK: {
			if ( u->IsKnockbackImmune() ) {
				break;
			}
			// Both random draws are made before the state test below, so their number does not
			// depend on that test. An angle of 80 with a spread of 20 draws from 60 to 100, and
			// results above 90 are cut to 90.
			float angle = a.knockBackAngle + g_EffectRandom.GetFloatInRange( -a.angleSpread, a.angleSpread );
			angle = angle < 0.0f ? 0.0f : ( angle > 90.0f ? 90.0f : angle );
			const float		 power = ( a.knockBackStrength + g_EffectRandom.GetFloatInRange( -a.strengthSpread, a.strengthSpread ) ) * strength;
			const UnitState *state = GetUnitState( u );
			// A unit in another state is not thrown. With once per target its handle is already
			// recorded by now, so a later step does not try it again.
			if ( ( state == nullptr || state->state == 0 || u->IsIncapacitated() ) && g_UnitServices.knockBack != nullptr ) {
				g_UnitServices.knockBack( u, a.centre, power, angle );
			}
			break;
		}
		case MAGIC_RADIUS_DAMAGE:
		case MAGIC_RADIUS_HEALTH_FRACTION: {
			if ( u->IsDeadOrIncapacitated() ) {
				break;
			}
			// The fraction is taken from the maximum and not the current health: 0.25 of 400 at
			// strength 0.5 deals 50.
			const float amount = ( a.kind == MAGIC_RADIUS_DAMAGE ? a.damage : a.healthFraction * u->GetMaxHealth() ) * strength;
			if ( !( amount > 0.0f ) ) {
				break; // a faded hit of strength 0 deals nothing
			}
			u->ApplyDamage( nullptr, amount, 1000, a.centre, DirectionFrom( a.centre, u->position ), -1, true, a.keepWhole != 0 );
			break;
		}
		default:
			break;
	}
}

void HitBuilding( const GrowingMagicRadius &a, Building *b, float strength ) {
	if ( b->IsDead() ) {
		return;
	}
	switch ( a.kind ) {
		case MAGIC_RADIUS_KILL:
			b->Kill();
			break;
		case MAGIC_RADIUS_DAMAGE:
		case MAGIC_RADIUS_HEALTH_FRACTION: {
			const float amount = ( a.kind == MAGIC_RADIUS_DAMAGE ? a.damage : a.healthFraction * b->GetMaxHealth() ) * strength;
			b->ApplyDamage( nullptr, amount, 1000, a.centre, DirectionFrom( a.centre, b->position ), -1 );
			break;
		}
		default:
			break;
	}
}

void HitObject( const GrowingMagicRadius &a, Object *o, float strength ) {
	// Objects that cannot be destroyed are left alone whatever the kind.
	if ( !o->IsDestroyable() ) {
		return;
	}
	switch ( a.kind ) {
		case MAGIC_RADIUS_KILL:
			o->Kill();
			break;
		case MAGIC_RADIUS_DAMAGE:
		case MAGIC_RADIUS_HEALTH_FRACTION: {
			const float amount = ( a.kind == MAGIC_RADIUS_DAMAGE ? a.damage : a.healthFraction * o->GetMaxHealth() ) * strength;
			o->TakeDamage( ObjectAttacker(), amount, 1000, -1 );
			break;
		}
		default:
			break;
	}
}

} // namespace

/*
================
GrowingMagicRadiusManager::Update
================
*/
void GrowingMagicRadiusManager::Update( uint32_t now ) {
	if ( pool == nullptr ) {
		return;
	}
	for ( int32_t i = activeHead; i >= 0; ) {
		// The link is read first because Free moves the record to the free list and so changes its
		// listNext.
		const int32_t next = pool[i].listNext;
		UpdateArea( pool[i], now );
		// 4
		if ( pool[i].live != 0 && pool[i].IsFinished( now ) ) {
			// The test follows the update, so the last step still strikes at full growth. Checking
			// live keeps a record from being freed twice.
			Free( pool[i] );
		}
		i = next;
	}
}

void GrowingMagicRadiusManager::UpdateArea( GrowingMagicRadius &a, uint32_t now ) {
	// 1, 2
	const float t = a.GetGrowth( now );
	// Linear from start to end: from 0 to 200 at a growth of 0.25 the outer radius is 50, and a
	// fading band then has strength 0.75.
	a.innerRadius = a.innerStart + ( a.innerEnd - a.innerStart ) * t;
	a.outerRadius = a.outerStart + ( a.outerEnd - a.outerStart ) * t;
	const float strength = a.fade != 0 ? 1.0f - t : 1.0f;
	// 3
	const float r = a.outerRadius;
	// The square only preselects by x and y; InBand later removes the corners, the inner hole and,
	// if measured, differences in height.
	const float rect[4] = { a.centre.x - r, a.centre.y - r, a.centre.x + r, a.centre.y + r };
	Candidates	c;
	if ( a.affectsUnits != 0 && g_UnitProximityIndex.IsInitialised() ) {
		c.count = 0;
		g_UnitProximityIndex.QueryRect( Collect, &c, rect, false );
		for ( uint32_t k = 0; k < c.count; k++ ) {
			Unit *u = c.slots[k] < UnitManagerClass::NUM_UNITS ? g_UnitManager.GetUnit( c.slots[k] ) : nullptr;
			if ( u == nullptr || u->IsReleased() || !SidesAdmit( a, u->GetPlayer() ) || !a.HasUnitType( u->GetUnitType() ) ||
				 !InBand( a, a.unitsHit, u->GetHandleWord(), u->position ) ) {
				continue;
			}
			if ( a.oncePerTarget != 0 ) {
				// Recorded before the hit, so the handle is kept even if the hit kills the unit or
				// has no effect on it.
				a.unitsHit.Append( u->GetHandleWord() );
			}
			HitUnit( a, u, strength );
		}
	}
	if ( a.affectsBuildings != 0 && g_BuildingProximityIndex.IsInitialised() ) {
		c.count = 0;
		g_BuildingProximityIndex.QueryRect( Collect, &c, rect, false );
		for ( uint32_t k = 0; k < c.count; k++ ) {
			Building *b = g_BuildingManager.GetBuilding( c.slots[k] );
			if ( b == nullptr || b->IsReleased() || !SidesAdmit( a, b->GetOwner() ) || !a.HasBuildingType( b->GetType() ) ||
				 !InBand( a, a.buildingsHit, b->GetHandleWord(), b->position ) ) {
				continue;
			}
			if ( a.oncePerTarget != 0 ) {
				a.buildingsHit.Append( b->GetHandleWord() );
			}
			HitBuilding( a, b, strength );
		}
	}
	if ( a.affectsObjects != 0 ) {
		// Objects are not tested for owner, so the ally, enemy and neutral flags have no bearing
		// on them. All indexes share objectsHit, so with once per target an object found in two of
		// them is struck once.
		for ( ProximityIndex &index : g_ObjectProximityIndexes ) {
			if ( !index.IsInitialised() ) {
				continue;
			}
			c.count = 0;
			index.QueryRect( Collect, &c, rect, false );
			for ( uint32_t k = 0; k < c.count; k++ ) {
				Object *o = g_ObjectManager.GetObjectAt( c.slots[k] );
				if ( o == nullptr || o->IsReleased() || !a.HasObjectType( o->GetType() ) || !InBand( a, a.objectsHit, o->GetHandleWord(), o->position ) ) {
					continue;
				}
				if ( a.oncePerTarget != 0 ) {
					a.objectsHit.Append( o->GetHandleWord() );
				}
				HitObject( a, o, strength );
			}
		}
	}
}

void GrowingMagicRadiusManager::AddToStateHash( StateHash &hash ) const {
	// The count is added even without a pool, where it is 0.
	hash.AddU32( activeCount );
	if ( pool == nullptr ) {
		return;
	}
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		pool[i].AddToStateHash( hash );
	}
}
