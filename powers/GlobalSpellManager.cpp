/*
 * Runs casts out of a fixed pool whose records move between a free list and an active list.
 * CastSpell takes a record, attaches the row's effect, lets Start do the work particular to the
 * type and charges the player last, so a refusal can still be undone. Update then walks the active
 * list each simulation step. A cast that stops is only marked there, and the following step passes
 * it to End and then FreeCast. UpdateDrawn moves a second, drawn copy of the orbits by frame time
 * and leaves the simulated one alone. Init has to run before casts can be taken, and Register
 * joins the manager to the step and the state hash separately.
 */
#include "powers/GlobalSpellManager.h"
#include "powers/PoolLinks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_Matrix.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/UnitState.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PowersServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

GlobalSpellManager g_GlobalSpellManager;

namespace {

constexpr float	  DEG = 0.017453292519943295f;
// Indexed directly by spell type, so type 0 summons unit type 31 and type 1 unit type 78.
constexpr int32_t SUMMONED_UNIT_TYPES[2] = { 31, 78 };
constexpr int32_t DECAY_EFFECT_TYPE = 51;

// Turns the stored index back into an effect, or null. A matching index is not enough, because the
// slot may have been released (typeId -1) or given to another effect since; the generation saved
// by KeepEffect tells the two apart.
GameplayEffect *EffectOf( const GlobalSpellCast &c ) {
	if ( c.effect < 0 ) {
		return nullptr;
	}
	GameplayEffect *e = g_GameplayEffectManager.GetEffect( static_cast<uint32_t>( c.effect ) );
	return e != nullptr && e->typeId != -1 && e->poolGeneration == c.effectGeneration ? e : nullptr;
}

// Index and generation have to be written together, since EffectOf rejects a pair that does not
// match. Passing null forgets the effect without releasing it.
void KeepEffect( GlobalSpellCast &c, GameplayEffect *e ) {
	c.effect = e != nullptr ? static_cast<int32_t>( e->poolIndex ) : -1;
	c.effectGeneration = e != nullptr ? e->poolGeneration : 0;
}

float GroundHeight( float x, float y ) {
	return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f;
}

// x and y kept inside the terrain (0 to the size less 1e-8; 0 without a terrain).
void ClampToMap( Q_Vector &p ) {
	const float w = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() - 1e-8f : 0.0f;
	const float h = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() - 1e-8f : 0.0f;
	p.x = p.x < 0.0f ? 0.0f : ( p.x > w ? w : p.x );
	p.y = p.y < 0.0f ? 0.0f : ( p.y > h ? h : p.y );
}

Q_Quaternion Yaw( float degrees ) {
	Q_Quaternion q;
	q.RotateAboutWorldAxis( 0.0f, 0.0f, 1.0f, degrees * DEG );
	return q;
}

// Rotates the x axis by the heading and steps radius along it: heading 0 and radius 10 give
// centre.x + 10. The z is just the centre's, and each caller overwrites it with its own height.
Q_Vector AroundCentre( const Q_Vector &centre, const Q_Quaternion &heading, float radius ) {
	Q_Vector d( 1.0f, 0.0f, 0.0f );
	heading.RotateVector( d );
	return Q_Vector( centre.x + d.x * radius, centre.y + d.y * radius, centre.z );
}

// The position is written straight into the object, so the proximity entry and culling cell must
// be refreshed afterwards or they would still describe the old place.
void PlaceObject( Object *o, const Q_Vector &p, const Q_Quaternion &q ) {
	o->position.Set( p.x, p.y, p.z );
	o->StoreOrientation( q );
	o->UpdateProximityEntry();
	o->UpdateCullingCell();
}

} // namespace

// The range is tested before the table is asked, so callers may pass an unchecked type and need
// only test for null.
const NameTwentyValueRecord *GetGlobalSpellRow( int32_t type ) {
	return type >= 0 && type < NUM_GLOBAL_SPELL_TYPES ? DbRowChecked<NameTwentyValueRecord>( DB_TABLE_GLOBAL_SPELLS, type ) : nullptr;
}

/*
===============================================================================

	GlobalSpellCast

===============================================================================
*/

GlobalSpellCast::GlobalSpellCast() : id( -1 ) {
	// The list must be set up before Reset, which clears it.
	objects.Init( 1, 16 );
	Reset();
}

// Leaves id, the list links and inActiveList alone. FreeCast depends on that, because it resets a
// record while it is still linked in the active list.
void GlobalSpellCast::Reset() {
	spellType = -1;
	player = -1;
	effect = -1;
	effectGeneration = 0;
	target = NO_HANDLE;
	createdObject = NO_HANDLE;
	startTime = lastUpdate = lastDrawn = NONE;
	decal = 0;
	alive = 0;
	typeKeptAvailable = 0;
	hasDuration = 0;
	remaining = 0;
	bobbing = 0;
	acting = 1;
	lowestHeight = highestHeight = 0.0f;
	position.Set( 0.0f, 0.0f, 0.0f );
	objects.Clear();
}

// The order of the adds is part of the result. The decal, lastDrawn and the drawn fields of each
// orbit stay out because they follow frame time and presentation, not the simulation;
// effectGeneration is not added either.
void GlobalSpellCast::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( id );
	hash.AddU32( startTime );
	hash.AddI32( spellType );
	hash.AddI32( player );
	hash.AddU8( alive );
	hash.AddU8( typeKeptAvailable );
	hash.AddI32( effect );
	hash.AddFloat( position.x );
	hash.AddFloat( position.y );
	hash.AddFloat( position.z );
	hash.AddU32( target );
	hash.AddU8( hasDuration );
	hash.AddU32( remaining );
	hash.AddU32( lastUpdate );
	hash.AddU8( acting );
	hash.AddU32( createdObject );
	hash.AddFloat( lowestHeight );
	hash.AddFloat( highestHeight );
	hash.AddU8( bobbing );
	// The count goes in ahead of the entries, so lists of different length differ even before
	// their contents are compared.
	hash.AddU32( objects.GetCount() );
	for ( const Q_ValueList<OrbitEntry>::Node *n = objects.GetHeadNode(); n != nullptr; n = n->next ) {
		const OrbitEntry &o = n->data;
		hash.AddU32( o.object );
		hash.AddFloat( o.height );
		hash.AddU8( o.rising );
		hash.AddFloat( o.heading.x );
		hash.AddFloat( o.heading.y );
		hash.AddFloat( o.heading.z );
		hash.AddFloat( o.heading.w );
		hash.AddFloat( o.speed );
	}
}

/*
===============================================================================

	GlobalSpellManager

===============================================================================
*/

GlobalSpellManager::~GlobalSpellManager() {
	// Must come before the object goes away, since the step and the hash registry both hold a
	// pointer to it.
	Unregister();
	delete[] pool;
}

void GlobalSpellManager::Register() {
	if ( registered ) {
		return;
	}
	g_SimulationStep.Register( SIM_GLOBAL_SPELLS, this );
	g_StateHashRegistry.Add( STATE_HASH_GLOBAL_SPELLS, this );
	registered = true;
}

void GlobalSpellManager::Unregister() {
	if ( !registered ) {
		return;
	}
	// The step slot is cleared only while it still belongs to this manager, so a client that has
	// taken it over stays registered.
	if ( g_SimulationStep.GetClient( SIM_GLOBAL_SPELLS ) == this ) {
		g_SimulationStep.Unregister( SIM_GLOBAL_SPELLS );
	}
	g_StateHashRegistry.RemoveContributor( this );
	registered = false;
}

void GlobalSpellManager::Unlink( GlobalSpellCast &c, int32_t &head, int32_t &tail ) {
	UnlinkPoolRecord( pool, c, head, tail );
}

// The record's id is handed over as its pool index, so id has to equal the position in the pool,
// as Init sets it.
void GlobalSpellManager::LinkTail( GlobalSpellCast &c, int32_t &head, int32_t &tail ) {
	LinkPoolRecordAtTail( pool, c, c.id, head, tail );
}

bool GlobalSpellManager::Init() {
	// Frees an earlier pool first, so Init can be called again without leaking it. Casts that were
	// running are dropped with it.
	Shutdown();
	pool = new ( std::nothrow ) GlobalSpellCast[POOL_SIZE];
	if ( pool == nullptr ) {
		fprintf( stderr, "Out of memory.\n" );
		std::abort();
	}
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		// Records are linked in index order, so the first cast after Init gets record 0, the next
		// record 1 and so on.
		pool[i].id = i;
		LinkTail( pool[i], freeHead, freeTail );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		// One bit per spell type: ( 1 << 10 ) - 1 is 1023, which sets bits 0 to 9.
		available[p] = ( 1u << NUM_GLOBAL_SPELL_TYPES ) - 1u;
		mayCast[p] = 1;
	}
	initialised = true;
	return true;
}

// Leaves the registration and the per-player flags as they are. Update, UpdateDrawn and
// AddToStateHash test for a null pool, so a manager that is still registered can be stepped after
// this.
void GlobalSpellManager::Shutdown() {
	delete[] pool;
	pool = nullptr;
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	initialised = false;
}

void GlobalSpellManager::ResetForGame() {
	if ( pool == nullptr ) {
		return;
	}
	// FreeCast unlinks the head each time round, which is what ends the loop. Freed records join
	// the tail of the free list, so the order in which ids are handed out afterwards need not be 0
	// to 63 again.
	while ( activeHead >= 0 ) {
		FreeCast( &pool[activeHead] );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		available[p] = ( 1u << NUM_GLOBAL_SPELL_TYPES ) - 1u;
		mayCast[p] = 1;
	}
}

// Takes the head of the free list and appends it to the active list, which therefore runs from
// oldest cast to newest. The record comes back with alive 0, and Update ends and frees such a
// record, so the caller has to set alive before the next step.
GlobalSpellCast *GlobalSpellManager::TakeFreeCast() {
	if ( pool == nullptr || freeHead < 0 ) {
		return nullptr;
	}
	GlobalSpellCast &c = pool[freeHead];
	Unlink( c, freeHead, freeTail );
	LinkTail( c, activeHead, activeTail );
	c.inActiveList = 1;
	activeCount++;
	return &c;
}

void GlobalSpellManager::FreeCast( GlobalSpellCast *c ) {
	// A record already in the free list is ignored, so freeing twice neither corrupts the lists
	// nor lowers the count twice.
	if ( c == nullptr || c->inActiveList == 0 ) {
		return;
	}
	c->Reset();
	Unlink( *c, activeHead, activeTail );
	c->inActiveList = 0;
	activeCount--;
	LinkTail( *c, freeHead, freeTail );
}

void GlobalSpellManager::SetTypeAvailable( int32_t player, int32_t type, bool on ) {
	if ( player < 0 || player >= NUM_PLAYERS || type < 0 || type >= NUM_GLOBAL_SPELL_TYPES ) {
		return;
	}
	// Sets or clears one bit and leaves the others: clearing type 3 in 1023 takes away 8 and
	// leaves 1015. The cast narrows the promoted result back to 16 bits.
	available[player] = static_cast<uint16_t>( on ? available[player] | ( 1u << type ) : available[player] & ~( 1u << type ) );
}

bool GlobalSpellManager::IsTypeAvailable( int32_t player, int32_t type ) const {
	// The bounds come first, so the array read and the shift only happen with valid numbers.
	return player >= 0 && player < NUM_PLAYERS && type >= 0 && type < NUM_GLOBAL_SPELL_TYPES && ( ( available[player] >> type ) & 1u ) != 0;
}

void GlobalSpellManager::SetMayCast( int32_t player, bool value ) {
	if ( player >= 0 && player < NUM_PLAYERS ) {
		mayCast[player] = value ? 1 : 0;
	}
}

bool GlobalSpellManager::MayCast( int32_t player ) const {
	return player >= 0 && player < NUM_PLAYERS && mayCast[player] != 0;
}

// With costs switched off every test is skipped, including the one for a valid type. CastSpell
// does not call this itself, so power, may-cast and availability have to be asked for beforehand.
bool GlobalSpellManager::CanCast( int32_t type, int32_t player ) const {
	if ( !g_PlayerManager.AreCostsEnabled() ) {
		return true;
	}
	const NameTwentyValueRecord *row = GetGlobalSpellRow( type );
	const Player				*p = g_PlayerManager.GetPlayer( player );
	return row != nullptr && p != nullptr && p->powerLevels >= static_cast<uint32_t>( GlobalSpellFields::Cost( *row ) ) && MayCast( player ) &&
		   IsTypeAvailable( player, type );
}

bool GlobalSpellManager::IsLocationVisible( int32_t player, const Q_Vector &position ) const {
	return g_FogOfWar.IsPointVisible( player, position.x, position.y );
}

/*
================
GlobalSpellManager::CastSpell

No free cast, no free effect, a failed start or an effect that cannot be attached: null, nothing paid,
the cast and the effect given back.
================
*/
GlobalSpellCast *GlobalSpellManager::CastSpell( int32_t type, int32_t player, const Q_Vector &position, uint32_t target ) {
	// 1
	const NameTwentyValueRecord *row = GetGlobalSpellRow( type );
	if ( row == nullptr || player < 0 || player >= NUM_PLAYERS ) {
		return nullptr;
	}
	GlobalSpellCast *c = TakeFreeCast();
	if ( c == nullptr ) {
		return nullptr;
	}
	c->spellType = type;
	c->player = player;
	const int32_t seconds = GlobalSpellFields::DurationSeconds( *row );
	// Seconds become milliseconds, so 5 gives 5000. Zero or a negative value leaves hasDuration 0,
	// and the cast then lives only as long as its effect is active.
	c->remaining = seconds > 0 ? static_cast<uint32_t>( seconds ) * 1000u : 0u;
	c->hasDuration = c->remaining != 0 ? 1 : 0;
	c->position.Set( position.x, position.y, position.z );
	c->target = target;
	// 2
	const int32_t	effectType = GlobalSpellFields::EffectType( *row );
	GameplayEffect *e = nullptr;
	bool			attached = false;
	// An effect type of -1 means the row has none, and the cast goes on without one. Otherwise the
	// effect must be attached before Start is tried.
	if ( effectType != -1 ) {
		e = g_GameplayEffectManager.CreateEffect( effectType );
		if ( e != nullptr ) {
			e->owningPlayer = player;
			if ( !GlobalSpellFields::AimedAtUnit( *row ) ) {
				e->AttachToPosition( position, player );
				attached = true;
			} else {
				const ObjectHandle h( target );
				// The handle is looked up only if it names a unit; another kind of object, or no
				// target at all, leaves the effect unattached and the cast refused.
				Unit			  *u = target != GlobalSpellCast::NO_HANDLE && h.GetKind() == OBJECT_KIND_UNIT ? g_UnitManager.GetUnitByHandle( h ) : nullptr;
				if ( u != nullptr && !u->IsDeadOrIncapacitated() && e->CanTargetUnit( u, true ) ) {
					e->AttachToUnit( u );
					attached = true;
				}
			}
		}
	}
	// 3, 4
	const uint32_t now = g_GameClock.GetGameTime();
	// The order of the tests matters: Start is not reached when a needed effect could not be
	// attached, so no unit, building or player flag is touched in that case.
	if ( ( effectType != -1 && !attached ) || !Start( *c, *row, now ) ) {
		if ( e != nullptr ) {
			g_GameplayEffectManager.ReleaseEffect( e );
		}
		if ( GameplayEffect *own = EffectOf( *c ) ) {
			g_GameplayEffectManager.ReleaseEffect( own );
		}
		// Start sets alive right after it changes the player's flags, so alive tells whether there
		// is anything to give back. It must be read before FreeCast resets the record.
		if ( c->alive != 0 ) {
			mayCast[player] = 1;
			SetTypeAvailable( player, type, true );
		}
		FreeCast( c );
		return nullptr;
	}
	// 5
	if ( attached ) {
		// the row's own effect takes the place of a type 9 decay effect, which stays with its building
		e->Activate();
		// Activate can leave the effect with type -1, and then none is kept. A cast without a
		// duration is marked as stopped by the next step in that case.
		KeepEffect( *c, e->typeId != -1 ? e : nullptr );
	}
	// 6
	if ( Player *p = g_PlayerManager.GetPlayer( player ) ) {
		// Reached only once nothing can fail any more, which is what keeps a refused cast free of
		// charge.
		p->SpendPower( static_cast<uint32_t>( GlobalSpellFields::Cost( *row ) ), player == g_PlayerManager.GetLocalPlayerSlot() );
		p->statistics.CountSpellCast();
	}
	return c;
}

bool GlobalSpellManager::Start( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t now ) {
	// 1 to 4
	mayCast[c.player] = GlobalSpellFields::Exclusive( row ) ? 0 : 1;
	c.alive = 1;
	c.typeKeptAvailable = GlobalSpellFields::CastableWhileRunning( row ) ? 1 : 0;
	// Unless the row allows recasting, the type's own bit is cleared while the cast runs, and End
	// sets it again.
	SetTypeAvailable( c.player, c.spellType, c.typeKeptAvailable != 0 );
	// All three start at the moment of the cast, so the first Update and the first UpdateDrawn
	// measure only the time since then.
	c.startTime = c.lastUpdate = c.lastDrawn = now;
	// 5
	switch ( c.spellType ) {
		case 0:
		case 1: {
			Q_Matrix transform;
			transform.SetRotationTranslation( Yaw( 180.0f ), c.position );
			Unit *u = g_UnitManager.CreateUnit( SUMMONED_UNIT_TYPES[c.spellType], c.player, transform, 1.0f, -1, false );
			if ( u == nullptr ) {
				return false;
			}
			if ( UnitState *s = GetUnitState( u ) ) {
				s->SetSummoning();
			}
			// A handle is kept, not the pointer, because the unit may be gone by the time Update
			// or End looks for it.
			c.createdObject = u->GetHandleWord();
			return true;
		}
		// Presentation only: the start succeeds even if the row has no visual effect or the
		// service is not set.
		case 3:
			if ( GlobalSpellFields::VisualEffect( row ) != -1 && g_PowersServices.playVisualEffect != nullptr ) {
				g_PowersServices.playVisualEffect( GlobalSpellFields::VisualEffect( row ), Q_Vector( c.position.x - 15.0f, c.position.y, c.position.z ),
												   Q_Quaternion() );
			}
			return true;
		case 5: {
			const ObjectHandle h( c.target );
			Unit			  *u = c.target != GlobalSpellCast::NO_HANDLE && h.GetKind() == OBJECT_KIND_UNIT ? g_UnitManager.GetUnitByHandle( h ) : nullptr;
			// The type is looked up for the caster, not for the unit's owner. A type already
			// forbidden to the caster fails here, so the player does not pay for a ban that would
			// change nothing.
			if ( u == nullptr || u->IsDeadOrIncapacitated() || !g_UnitManager.IsTypeAvailableForPlayer( c.player, u->GetUnitType() ) ) {
				return false;
			}
			g_UnitManager.SetTypeAvailable( c.player, u->GetUnitType(), false );
			return true;
		}
		case 6:
			// the scatter measures its type on a free map object: none free, no cast
			return g_ObjectManager.GetLiveCount() < ObjectManager::POOL_SIZE;
		case 8:
			CreateOrbits( c, row, now );
			return true;
		case 9:
			return SummonBuilding( c, row, now );
		// Types 2, 4 and 7 need nothing beyond the effect that CastSpell attaches.
		default:
			return true;
	}
}

/*
================
GlobalSpellManager::Update
================
*/
void GlobalSpellManager::Update( uint32_t now ) {
	if ( pool == nullptr ) {
		return;
	}
	for ( int32_t i = activeHead; i >= 0; ) {
		GlobalSpellCast &c = pool[i];
		// Read before anything else, because FreeCast relinks the record into the free list and
		// its listNext then no longer leads through the active casts.
		const int32_t	 next = c.listNext;
		// The cast stopped in an earlier step. End needs the player, type and handles, so it has
		// to run before FreeCast wipes them.
		if ( c.alive == 0 ) {
			End( c );
			FreeCast( &c );
			i = next;
			continue;
		}
		const NameTwentyValueRecord *row = GetGlobalSpellRow( c.spellType );
		// 1, 2
		const uint32_t				 elapsed = GameClock::TimeDifference( c.lastUpdate, now );
		if ( c.hasDuration != 0 ) {
			// A 5 second cast stepped every 100 ms has 100 left after 49 steps; the 50th finds 100
			// >= 100 and stops it, and the 51st ends and frees it.
			if ( elapsed >= c.remaining ) {
				c.hasDuration = 0;
				c.alive = 0;
				i = next;
				continue;
			}
			c.remaining -= elapsed;
		} else {
			const GameplayEffect *e = EffectOf( c );
			// Without a duration the effect decides. A cast that has neither stops at its first
			// step.
			if ( e == nullptr || !e->IsActive() ) {
				c.alive = 0;
				i = next;
				continue;
			}
		}
		// 3
		if ( c.acting != 0 && row != nullptr ) {
			switch ( c.spellType ) {
				case 0:
				case 1: {
					const Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( c.createdObject ) );
					// The unit's death stops the cast. If the duration runs out first, it is the
					// other way round and End kills the unit.
					if ( u == nullptr || u->IsDeadOrIncapacitated() ) {
						c.alive = 0;
						c.createdObject = GlobalSpellCast::NO_HANDLE;
					}
					break;
				}
				case 6:
					// The scatter happens once, on the first step more than 100 ms after the
					// start; clearing acting keeps later steps from repeating it. The cast has to
					// last that long through its duration or effect.
					if ( GameClock::TimeDifference( c.startTime, now ) > 100 ) {
						Scatter( c, *row );
						c.acting = 0;
					}
					break;
				case 8:
					MoveOrbits( c );
					break;
				case 9: {
					Building *b = g_BuildingManager.Resolve( ObjectHandle( c.createdObject ) );
					if ( b == nullptr || b->IsDead() ) {
						c.alive = 0;
						break;
					}
					// The percentage is per second of maximum health, scaled by the step: 1000
					// health, 2 percent and 100 ms give 1000 * ( 0.1 * 2 / 100 ), a loss of 2.
					const float loss = b->GetMaxHealth() * ( static_cast<float>( elapsed ) / 1000.0f * GlobalSpellFields::DecayPercent( *row ) / 100.0f );
					b->AddHitPoints( -loss, false );
					break;
				}
				default:
					break;
			}
		}
		// 4
		c.lastUpdate = now;
		i = next;
	}
}

// Gives back what a stopped cast holds. It leaves the record in the active list, so FreeCast has
// to follow.
void GlobalSpellManager::End( GlobalSpellCast &c ) {
	// 1
	if ( GameplayEffect *e = EffectOf( c ) ) {
		g_GameplayEffectManager.ReleaseEffect( e );
	}
	c.effect = -1;
	// 2
	if ( c.player >= 0 && c.player < NUM_PLAYERS ) {
		mayCast[c.player] = 1;
		SetTypeAvailable( c.player, c.spellType, true );
	}
	c.alive = 0;
	c.typeKeptAvailable = 1;
	// 3
	if ( c.spellType == 0 || c.spellType == 1 ) {
		Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( c.createdObject ) );
		if ( u != nullptr && !u->IsDeadOrIncapacitated() ) {
			u->Kill( false );
		}
	} else if ( c.spellType == 8 ) {
		c.objects.Clear();
	} else if ( c.spellType == 9 ) {
		if ( c.decal != 0 && g_PowersServices.fadeSpellDecal != nullptr ) {
			g_PowersServices.fadeSpellDecal( c.decal );
		}
		// Cleared even without a fade service, so the handle cannot be used a second time.
		c.decal = 0;
	}
}

/*
================
GlobalSpellManager::Scatter

Draws per object: direction, heading, scale, distance.
================
*/
void GlobalSpellManager::Scatter( GlobalSpellCast &c, const NameTwentyValueRecord &row ) {
	const int32_t type = GlobalSpellFields::ObjectType( row );
	const float	  r = GlobalSpellFields::ScatterRadius( row );
	// 2
	Object		 *probe = g_ObjectManager.CreateObject( type, c.player, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Quaternion() );
	if ( probe == nullptr ) {
		return;
	}
	const float height = probe->GetScaledExtents().z;
	g_ObjectManager.DeleteObject( probe );
	for ( int32_t i = 0; i < SCATTER_OBJECTS; i++ ) {
		// 1, 3
		const float direction = g_EffectRandom.GetFloatInRange( 0.0f, 360.0f );
		// All four draws are made before the object is created, so one that fails does not shift
		// the random sequence for those after it.
		const float headingAngle = g_EffectRandom.GetFloatInRange( 0.0f, 360.0f );
		const float scale = g_EffectRandom.GetFloatInRange( 0.7f, 1.0f );
		// Objects 0 to 16, 17 of them, land in the inner half of the radius and the other 47 in
		// the outer half. With a radius of 20 that is 0 to 10 and 10 to 20.
		const float distance = i <= SCATTER_OBJECTS - 48 ? g_EffectRandom.GetFloatInRange( 0.0f, r * 0.5f ) : g_EffectRandom.GetFloatInRange( r * 0.5f, r );
		// 4
		Q_Vector	p = AroundCentre( c.position, Yaw( direction ), distance );
		// Clamping has to come before the height and normal are read, so both belong to the place
		// where the object really ends up.
		ClampToMap( p );
		// The measured height shrinks with the object: 2 at scale 0.8 lifts it 1.6 above the
		// ground.
		p.z = GroundHeight( p.x, p.y ) + height * scale;
		// 5
		const Q_Quaternion heading = Yaw( headingAngle );
		Q_Vector		   f( 1.0f, 0.0f, 0.0f ), s( 0.0f, 1.0f, 0.0f );
		heading.RotateVector( f );
		heading.RotateVector( s );
		Q_Vector n( 0.0f, 0.0f, 1.0f );
		if ( g_LevelTerrain != nullptr ) {
			g_LevelTerrain->GetNormalAt( p.x, p.y, n );
		}
		Q_Vector	h( s.x, s.y, 0.0f );
		// How far the ground normal leans towards the object's side. Only this share is used, so
		// the object rolls sideways with the slope but does not pitch forwards or back.
		const float k = n.x * h.x + n.y * h.y + n.z * h.z;
		const float hl = std::sqrt( h.x * h.x + h.y * h.y );
		if ( hl > 0.0f ) {
			h.Set( h.x / hl * k, h.y / hl * k, 0.0f );
		}
		const float rest = 1.0f - h.x * h.x - h.y * h.y;
		// Heading 0 on a normal of ( 0, 0.6, 0.8 ) gives k = 0.6 and up = ( 0, 0.6, 0.8 ). A
		// normal of ( 0.6, 0, 0.8 ) gives k = 0, and up stays vertical. The test on rest keeps
		// rounding from passing a negative number to the root.
		Q_Vector	up( h.x, h.y, std::sqrt( rest > 0.0f ? rest : 0.0f ) );
		up.SetLength( 1.0f );
		// Two cross products, up with f and then side with up, rebuild the axes at right angles to
		// the tilted up. In the example above side becomes ( 0, 0.8, -0.6 ) and forward stays ( 1,
		// 0, 0 ).
		Q_Vector side( up.y * f.z - up.z * f.y, up.z * f.x - up.x * f.z, up.x * f.y - up.y * f.x );
		side.SetLength( 1.0f );
		Q_Vector forward( side.y * up.z - side.z * up.y, side.z * up.x - side.x * up.z, side.x * up.y - side.y * up.x );
		forward.SetLength( 1.0f );
		Q_Quaternion orientation;
		orientation.SetFromAxes( forward, side, up );
		// 6
		if ( Object *o = g_ObjectManager.CreateObject( type, c.player, p, orientation ) ) {
			o->SetScale( Q_Vector( scale, scale, scale ) );
		}
	}
}

/*
================
GlobalSpellManager::CreateOrbits

Draws per object: radius, scale, height offset, speed, angle, then one integer.
================
*/
void GlobalSpellManager::CreateOrbits( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t ) {
	const int32_t type = GlobalSpellFields::ObjectType( row );
	const float	  g = GroundHeight( c.position.x, c.position.y );
	// The bobbing band is measured from the ground at the centre and shared by all objects,
	// whatever the ground below them: ground at 10 gives 12 to 16.
	c.lowestHeight = g + 2.0f;
	c.highestHeight = g + 6.0f;
	c.bobbing = 1;
	for ( int32_t i = 0; i < SCATTER_OBJECTS; i++ ) {
		// The first 17 objects circle at 2 to 6 from the centre, the other 47 at 6 to 10.
		const float		   radius = i <= SCATTER_OBJECTS - 48 ? g_EffectRandom.GetFloatInRange( 2.0f, 6.0f ) : g_EffectRandom.GetFloatInRange( 6.0f, 10.0f );
		const float		   scale = g_EffectRandom.GetFloatInRange( 1.0f, 2.0f );
		const float		   offset = g_EffectRandom.GetFloatInRange( 2.0f, 6.0f );
		const float		   speed = g_EffectRandom.GetFloatInRange( 36.0f, 96.0f );
		const float		   angle = g_EffectRandom.GetFloatInRange( 0.0f, 360.0f );
		const Q_Quaternion heading = Yaw( angle );
		Q_Vector		   p = AroundCentre( c.position, heading, radius );
		ClampToMap( p );
		// the starting height: the offset above the ground at the centre, within the bobbing band
		p.z = g + offset;
		Object *o = g_ObjectManager.CreateObject( type, c.player, p, heading );
		// Skipping here also skips the integer draw further down, so a failed object uses five
		// draws and a created one six.
		if ( o == nullptr ) {
			continue;
		}
		OrbitEntry entry;
		entry.object = o->GetHandleWord();
		// The drawn copy starts equal to the simulated one; from here MoveOrbits advances the
		// first and UpdateDrawn the second.
		entry.height = entry.drawnHeight = p.z;
		entry.heading = entry.drawnHeading = heading;
		entry.speed = speed;
		// The result is not used, but the draw moves the generator on. Without it every later draw
		// from g_EffectRandom would change.
		g_EffectRandom.GetInt( 1 );
		entry.rising = entry.drawnRising = 1;
		o->SetScale( Q_Vector( scale, scale, scale ) );
		c.objects.Append( entry );
	}
}

void GlobalSpellManager::MoveOrbits( GlobalSpellCast &c ) {
	for ( Q_ValueList<OrbitEntry>::Node *n = c.objects.GetHeadNode(); n != nullptr; n = n->next ) {
		OrbitEntry &e = n->data;
		Object	   *o = g_ObjectManager.Resolve( ObjectHandle( e.object ) );
		// An object that no longer exists is passed over; its entry stays in the list and in the
		// state hash.
		if ( o == nullptr ) {
			continue;
		}
		// 1, 2
		const float dx = o->position.x - c.position.x;
		const float dy = o->position.y - c.position.y;
		// The radius is not stored but taken from where the object stands now. One moved inwards
		// by the map edge at creation therefore keeps circling at that shorter distance.
		const float radius = std::sqrt( dx * dx + dy * dy );
		e.heading.PreMultiply( Yaw( e.speed ) );
		Q_Vector p = AroundCentre( c.position, e.heading, radius );
		// 3
		if ( c.bobbing != 0 ) {
			if ( e.rising != 0 ) {
				// Each step moves 0.1, so crossing the band of 4 takes about 40 steps. At either
				// end the height is set to the limit and the direction turns.
				e.height += 0.1f;
				if ( e.height >= c.highestHeight ) {
					e.height = c.highestHeight;
					e.rising = 0;
				}
			} else {
				e.height -= 0.1f;
				if ( e.height <= c.lowestHeight ) {
					e.height = c.lowestHeight;
					e.rising = 1;
				}
			}
		}
		// 4
		p.z = e.height;
		PlaceObject( o, p, e.heading );
	}
}

// Reads the simulated object for its radius but writes only drawn fields and lastDrawn, so the
// frame rate cannot affect the state hash.
void GlobalSpellManager::UpdateDrawn( uint32_t frameTime ) {
	if ( pool == nullptr ) {
		return;
	}
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		GlobalSpellCast &c = pool[i];
		if ( c.alive == 0 ) {
			continue;
		}
		if ( c.acting != 0 && c.spellType == 8 ) {
			const float dt = static_cast<float>( GameClock::TimeDifference( c.lastDrawn, frameTime ) );
			for ( Q_ValueList<OrbitEntry>::Node *n = c.objects.GetHeadNode(); n != nullptr; n = n->next ) {
				OrbitEntry	 &e = n->data;
				const Object *o = g_ObjectManager.Resolve( ObjectHandle( e.object ) );
				if ( o == nullptr ) {
					continue;
				}
				const float dx = o->position.x - c.position.x;
				const float dy = o->position.y - c.position.y;
				const float radius = std::sqrt( dx * dx + dy * dy );
				// Speed counts as degrees per second here: 36 over a 50 ms frame turns the object
				// 1.8 degrees.
				e.drawnHeading.PreMultiply( Yaw( e.speed * dt / 1000.0f ) );
				if ( c.bobbing != 0 ) {
					// Gives 0.1 per 100 ms whatever the frame rate, so a 50 ms frame moves the
					// height by 0.05.
					const float step = dt / 100.0f * 0.1f;
					e.drawnHeight += e.drawnRising != 0 ? step : -step;
					if ( e.drawnHeight >= c.highestHeight ) {
						e.drawnHeight = c.highestHeight;
						e.drawnRising = 0;
					} else if ( e.drawnHeight <= c.lowestHeight ) {
						e.drawnHeight = c.lowestHeight;
						e.drawnRising = 1;
					}
				}
				Q_Vector p = AroundCentre( c.position, e.drawnHeading, radius );
				p.z = e.drawnHeight;
				if ( g_PowersServices.placeDrawnObject != nullptr ) {
					// Visibility is judged at the drawn point and for the local player only, which
					// is why it goes to the drawing service and not into the simulation.
					g_PowersServices.placeDrawnObject( e.object, p, e.drawnHeading, g_FogOfWar.IsPointVisible( local, p.x, p.y ) );
				}
			}
		}
		// Set for each live cast, orbiting or not, so the next frame measures from this one.
		c.lastDrawn = frameTime;
	}
}

/*
================
GlobalSpellManager::SummonBuilding

Fails without a building type or a free building; the decay effect (type 51) is the cast's until the
row's own replaces it.
================
*/
bool GlobalSpellManager::SummonBuilding( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t ) {
	const int32_t type = GlobalSpellFields::BuildingType( row );
	if ( type == -1 ) {
		return false;
	}
	// The building is created already complete. It comes before the visual effect and decal, so a
	// failed creation leaves nothing to take back.
	Building *b = g_BuildingManager.CreateBuilding( type, c.player, c.position, Q_Quaternion(), Building::STATE_COMPLETE );
	if ( b == nullptr ) {
		return false;
	}
	// 1, 2 (presentation)
	if ( GlobalSpellFields::VisualEffect( row ) != -1 && g_PowersServices.playVisualEffect != nullptr ) {
		g_PowersServices.playVisualEffect( GlobalSpellFields::VisualEffect( row ), c.position, Q_Quaternion() );
	}
	if ( GlobalSpellFields::DecalType( row ) != -1 && g_PowersServices.createSpellDecal != nullptr ) {
		// The handle is kept so that End can fade the decal when the cast is over.
		c.decal = g_PowersServices.createSpellDecal( GlobalSpellFields::DecalType( row ), c.position );
	}
	// 4
	c.createdObject = b->GetHandleWord();
	// A missing decay effect does not fail the cast, because the health loss itself is worked out
	// in Update from the row. Without a duration, though, the cast then needs the row's own effect
	// to stay alive.
	if ( GameplayEffect *e = g_GameplayEffectManager.CreateEffect( DECAY_EFFECT_TYPE ) ) {
		e->owningPlayer = c.player;
		e->AttachToBuilding( b );
		e->Activate();
		KeepEffect( c, e->typeId != -1 ? e : nullptr );
	}
	return true;
}

// Casts are added in active list order, so the same casts linked in another order give another
// hash. The player flags are added even when there is no pool.
void GlobalSpellManager::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( activeCount );
	if ( pool != nullptr ) {
		for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
			pool[i].AddToStateHash( hash );
		}
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		hash.AddU8( mayCast[p] );
		hash.AddU32( available[p] );
	}
}
