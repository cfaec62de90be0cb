/*
 * Keeps a fixed pool of shot slots and pairs each shot in flight with a projectile flown by the
 * installed engine. A slot sits on one of two index-linked lists, used or free, and its used flag
 * must change together with the list. A launch borrows the free head, lets the engine build the
 * projectile, and moves the slot to the used list only once that has worked. Each simulation step
 * runs the engine, takes back finished slots, then launches the chain jumps waiting in a ring
 * buffer. List and queue order feed the state hash, so they are part of the simulation.
 */
#include "units/ProjectileManager.h"

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "app/ObjectHandlePools.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_OrientedBox.h"
#include "terrain/Q_Terrain.h"
#include "units/ProjectileBehaviors.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

ProjectileManager  g_ProjectileManager;
ProjectileEngine  *g_ProjectileEngine = nullptr;
ProjectileServices g_ProjectileServices;

/* ==== ProjectileHandleList ==== */

bool ProjectileHandleList::Append( uint32_t h ) {
	// Duplicates are not looked for: the same handle appended twice takes two of the 16 places.
	if ( count >= CAPACITY ) {
		return false;
	}
	handles[count++] = h;
	return true;
}

bool ProjectileHandleList::Contains( uint32_t h ) const {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( handles[i] == h ) {
			return true;
		}
	}
	return false;
}

void ProjectileHandleList::RemoveHead() {
	if ( count == 0 ) {
		return;
	}
	// Shifting down keeps the order of the rest: 7, 8, 9 becomes 8, 9. The old last entry stays in
	// the array beyond count, where Contains does not look.
	for ( uint32_t i = 1; i < count; i++ ) {
		handles[i - 1] = handles[i];
	}
	count--;
}

/* ==== Projectile ==== */

void Projectile::Reset() {
	// Clears the shot's data only. The index, the used flag and the links are left as they are, so
	// a slot can be reset while it is still on a list.
	engine = NO_ENGINE_PROJECTILE;
	weapon = -1;
	player = -1;
	owner = 0xFFFFFFFFu;
	ownerKind = 0;
	damage = 0.0f;
	elapsed = 0;
	finished = 0;
	ignoredObject = 0xFFFFFFFFu;
}

/* ==== ProjectileManager ==== */

namespace {

class ProjectileStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_ProjectileManager.Update( t ); }
};

ProjectileStep s_ProjectileStep;

} // namespace

ProjectileManager::ProjectileManager()
	: slots( nullptr ), currentSlot( nullptr ), usedHead( -1 ), usedTail( -1 ), usedCount( 0 ), freeHead( -1 ), freeTail( -1 ),
	  pending( nullptr ), pendingFirst( 0 ), pendingCount( 0 ), stepRegistered( false ) {}

// Frees only the arrays; unregistering the step and shutting the engine down are done by Kill.
ProjectileManager::~ProjectileManager() {
	delete[] slots;
	delete[] pending;
}

/*
================
ProjectileManager::Init

The engine, the behaviours in hook order 0, 1, 6, 4, 5, 9, 10, 2, then the slots on the free list in index order.
================
*/
bool ProjectileManager::Init() {
	// Makes a second Init start afresh; before the first one there are no slots and this returns
	// at once.
	Kill();
	if ( g_ProjectileEngine != nullptr ) {
		// Failing here leaves slots null, which the other entry points take as "not set up" and
		// answer by doing nothing.
		if ( !g_ProjectileEngine->Init( &g_GameRandom ) ) {
			return false;
		}
		RegisterProjectileBehaviors( *g_ProjectileEngine );
	}
	slots = new Projectile[NUM_SLOTS];
	pending = new PendingChainShot[NUM_SLOTS];
	usedHead = usedTail = freeHead = freeTail = -1;
	usedCount = 0;
	for ( uint32_t i = 0; i < NUM_SLOTS; i++ ) {
		// The index must be set before AppendFree, which links slots by it.
		slots[i].index = i;
		slots[i].Reset();
		AppendFree( &slots[i] );
	}
	ClearLaunchContext();
	ClearPending();
	currentSlot = nullptr;
	// The result is kept so that Kill unregisters only a step that was really registered.
	stepRegistered = g_SimulationStep.Register( SIM_PROJECTILES, &s_ProjectileStep );
	return true;
}

/*
================
ProjectileManager::Kill
================
*/
void ProjectileManager::Kill() {
	if ( slots == nullptr ) {
		return;
	}
	if ( stepRegistered ) {
		g_SimulationStep.Unregister( SIM_PROJECTILES );
		stepRegistered = false;
	}
	// The engine's records point into the slot array through gameSlot, so they must end before the
	// array is deleted.
	if ( g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->Reset();
		g_ProjectileEngine->Shutdown();
	}
	delete[] slots;
	delete[] pending;
	slots = nullptr;
	pending = nullptr;
	usedHead = usedTail = freeHead = freeTail = -1;
	usedCount = 0;
	ClearPending();
	ClearLaunchContext();
	currentSlot = nullptr;
}

/*
================
ProjectileManager::Reset
================
*/
void ProjectileManager::Reset() {
	if ( slots == nullptr ) {
		return;
	}
	if ( g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->Reset();
	}
	while ( usedHead >= 0 ) {
		Projectile *s = &slots[usedHead];
		// Unlink reads the used flag to choose the list, so it has to come before AppendFree
		// clears that flag.
		Unlink( s );
		s->Reset();
		AppendFree( s );
	}
	// the free list sorted by index: rebuilt in index order
	freeHead = freeTail = -1;
	// The free order decides which slot the next shot takes. Rebuilding it by index gives the same
	// order as after Init, whatever was launched before.
	for ( uint32_t i = 0; i < NUM_SLOTS; i++ ) {
		slots[i].used = 0;
		slots[i].previous = slots[i].next = -1;
		AppendFree( &slots[i] );
	}
	ClearPending();
	ClearLaunchContext();
	currentSlot = nullptr;
}

void ProjectileManager::Unlink( Projectile *s ) {
	// The used flag picks the list whose ends are patched, so it must still describe the list the
	// slot is on. Unlink leaves the flag alone; the caller must then append the slot to a list, or
	// it is lost to the pool.
	int32_t &head = s->used ? usedHead : freeHead;
	int32_t &tail = s->used ? usedTail : freeTail;
	if ( s->previous >= 0 ) {
		slots[s->previous].next = s->next;
	} else {
		head = s->next;
	}
	if ( s->next >= 0 ) {
		slots[s->next].previous = s->previous;
	} else {
		tail = s->previous;
	}
	if ( s->used ) {
		usedCount--;
	}
	s->previous = s->next = -1;
}

void ProjectileManager::AppendUsed( Projectile *s ) {
	s->used = 1;
	s->previous = usedTail;
	s->next = -1;
	if ( usedTail >= 0 ) {
		slots[usedTail].next = static_cast<int32_t>( s->index );
	} else {
		usedHead = static_cast<int32_t>( s->index );
	}
	usedTail = static_cast<int32_t>( s->index );
	usedCount++;
}

void ProjectileManager::AppendFree( Projectile *s ) {
	s->used = 0;
	s->previous = freeTail;
	s->next = -1;
	if ( freeTail >= 0 ) {
		slots[freeTail].next = static_cast<int32_t>( s->index );
	} else {
		freeHead = static_cast<int32_t>( s->index );
	}
	freeTail = static_cast<int32_t>( s->index );
}

// Puts the slot where the next launch looks first. If slots 3 and then 5 finish in one step, the
// free list begins 5, 3 and the next shot takes 5.
void ProjectileManager::PushFreeFront( Projectile *s ) {
	s->used = 0;
	s->previous = -1;
	s->next = freeHead;
	if ( freeHead >= 0 ) {
		slots[freeHead].previous = static_cast<int32_t>( s->index );
	} else {
		freeTail = static_cast<int32_t>( s->index );
	}
	freeHead = static_cast<int32_t>( s->index );
}

void ProjectileManager::ClearPending() {
	// Only the counters are cleared; old entries are overwritten when AddPendingChainShot hands
	// them out again.
	pendingFirst = 0;
	pendingCount = 0;
}

void ProjectileManager::ClearLaunchContext() {
	launchContext = ProjectileLaunchContext();
}

/*
================
ProjectileManager::Update

The engine's step (which marks ended slots finished), then the finished slots to the head of the free list,
then the pending chain jumps.
================
*/
void ProjectileManager::Update( uint32_t time ) {
	if ( slots == nullptr ) {
		return;
	}
	if ( g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->Update( time );
	}
	for ( int32_t i = usedHead; i >= 0; ) {
		Projectile *s = &slots[i];
		// The next index is read first because Unlink clears the link and PushFreeFront points it
		// into the free list, which would lead the walk astray.
		i = s->next;
		if ( s->finished == 0 ) {
			continue;
		}
		if ( g_ProjectileEngine != nullptr && s->engine != NO_ENGINE_PROJECTILE ) {
			const int32_t engine = s->engine;
			// Cleared before Destroy, so the slot no longer names the projectile while the release
			// hook runs.
			s->engine = NO_ENGINE_PROJECTILE;
			g_ProjectileEngine->Destroy( engine );
		}
		// The slot is not reset here. It keeps its old values, finished included, while free;
		// LaunchProjectile or ClaimSlotForLoad resets it when it is used again.
		Unlink( s );
		PushFreeFront( s );
	}
	// Comes last so that chain jumps can use the slots just freed. The new shots are not moved by
	// this step's engine update, which has already run.
	LaunchPendingChains();
}

void ProjectileManager::Interpolate( uint32_t renderTime ) {
	if ( slots != nullptr && g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->Interpolate( renderTime );
	}
}

void ProjectileManager::Render() {
	if ( slots != nullptr && g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->Render();
	}
}

/*
================
ProjectileManager::LaunchProjectile

The head of the free list takes the shot; the engine links it to the slot while it builds the projectile.
================
*/
Projectile *ProjectileManager::LaunchProjectile( int32_t weapon, const Q_Vector &target, const Q_Vector &start, int32_t player,
												 BaseObject *owner, float damage, uint32_t elapsed, bool alternative ) {
	if ( slots == nullptr || g_ProjectileEngine == nullptr || !ProjectileWeapon::Exists( weapon ) ) {
		return nullptr;
	}
	// 1
	const int32_t definition = alternative ? ProjectileWeapon::AlternativeDefinition( weapon ) : ProjectileWeapon::Definition( weapon );
	// 2
	if ( freeHead < 0 ) {
		return nullptr;
	}
	// Set only while Create runs, because the creation hooks are called inside it and need to find
	// the slot. The slot is still on the free list at this point.
	currentSlot = &slots[freeHead];
	// 3
	const uint32_t now = g_GameClock.GetGameTime();
	const int32_t  id = g_ProjectileEngine->Create( definition, start, target, now );
	Projectile	  *s = currentSlot;
	currentSlot = nullptr;
	EngineProjectile *p = id != NO_ENGINE_PROJECTILE ? g_ProjectileEngine->Find( id ) : nullptr;
	// Nothing has to be undone on failure: the slot was not unlinked and remains available.
	if ( p == nullptr ) {
		return nullptr;
	}
	// 4
	s->Reset();
	s->engine = id;
	s->weapon = weapon;
	s->player = player;
	if ( owner != nullptr ) {
		s->owner = owner->GetHandleWord();
		s->ownerKind = static_cast<uint16_t>( owner->GetHandleKind() );
	}
	s->damage = damage;
	s->elapsed = elapsed;
	p->gameSlot = s;
	p->alternative = alternative ? 1 : 0;
	// 5
	Unlink( s );
	// 6
	const Player *pl = player >= 0 && player < Player::NUM_SLOTS ? g_PlayerManager.GetPlayer( player ) : nullptr;
	// A player number out of range, such as -1, leaves the projectile untinted but still launches
	// it.
	if ( pl != nullptr ) {
		p->tinted = 1;
		p->tint = pl->color;
	}
	// 7
	AppendUsed( s );
	return s;
}

/*
================
ProjectileManager::LaunchProjectileAtTarget
================
*/
Projectile *ProjectileManager::LaunchProjectileAtTarget( int32_t weapon, BaseObject *target, const Q_Vector &start, int32_t player,
														 BaseObject *owner, float damage, uint32_t elapsed, bool alternative ) {
	if ( target == nullptr ) {
		return nullptr;
	}
	Q_Vector point;
	GetAimPoint( *target, start, point );
	// The context must be filled before LaunchProjectile, since the launch hook runs during
	// creation. It is cleared afterwards on success and failure alike, so a later shot at a bare
	// point does not inherit this target.
	launchContext.target = target;
	launchContext.weapon = weapon;
	// A unit supplies its own ranges for the weapon; for another owner, or none, the weapon row's
	// values are used.
	if ( owner != nullptr && owner->IsUnit() ) {
		const Unit *u = static_cast<const Unit *>( owner );
		launchContext.minimumRange = u->GetWeaponMinRange( weapon );
		launchContext.maximumRange = u->GetWeaponMaxRange( weapon );
	} else {
		launchContext.minimumRange = ProjectileWeapon::MinimumRange( weapon );
		launchContext.maximumRange = ProjectileWeapon::MaximumRange( weapon );
	}
	Projectile *s = LaunchProjectile( weapon, point, start, player, owner, damage, elapsed, alternative );
	ClearLaunchContext();
	return s;
}

/*
================
ProjectileManager::RemoveProjectile
================
*/
void ProjectileManager::RemoveProjectile( Projectile *s ) {
	// Null, a pointer outside the pool and a slot already free are turned away here, so removing a
	// shot twice does nothing the second time.
	if ( FindUsedNode( s ) == nullptr ) {
		return;
	}
	if ( g_ProjectileEngine != nullptr && s->engine != NO_ENGINE_PROJECTILE ) {
		const int32_t engine = s->engine;
		s->engine = NO_ENGINE_PROJECTILE;
		g_ProjectileEngine->Destroy( engine );
	}
	s->Reset();
	Unlink( s );
	// Goes to the tail of the free list, unlike the finished slots in Update, which go to the
	// head.
	AppendFree( s );
}

Projectile *ProjectileManager::FindUsedNode( Projectile *s ) const {
	// The range test comes first, so a foreign pointer is not dereferenced.
	if ( slots == nullptr || s < slots || s >= slots + NUM_SLOTS ) {
		return nullptr;
	}
	return s->used ? s : nullptr;
}

Projectile *ProjectileManager::FindSlotByIndex( int32_t index ) const {
	if ( slots == nullptr || index < 0 || index >= static_cast<int32_t>( NUM_SLOTS ) ) {
		return nullptr;
	}
	return slots[index].used ? &slots[index] : nullptr;
}

// Takes one particular slot from wherever it stands in the free list, and fails if it is already
// used. Claimed slots join the used list in call order, which the state hash sees, so a loader
// must claim them in the order it wants restored.
Projectile *ProjectileManager::ClaimSlotForLoad( int32_t index ) {
	if ( slots == nullptr || index < 0 || index >= static_cast<int32_t>( NUM_SLOTS ) || slots[index].used ) {
		return nullptr;
	}
	Projectile *s = &slots[index];
	Unlink( s );
	s->Reset();
	AppendUsed( s );
	return s;
}

/*
================
ProjectileManager::GetAimPoint

A unit's target point; the collision box of a building or map object nearest the shooter, else its position
raised by 1; anything else the ground under it raised by 1.
================
*/
void ProjectileManager::GetAimPoint( const BaseObject &target, const Q_Vector &from, Q_Vector &out ) {
	const uint32_t kind = target.GetHandleKind();
	if ( kind == OBJECT_KIND_UNIT ) {
		static_cast<const Unit &>( target ).GetTargetPoint( out );
		return;
	}
	if ( kind == OBJECT_KIND_BUILDING || kind == OBJECT_KIND_MAP_OBJECT ) {
		bool  found = false;
		float best = 0.0f;
		if ( kind == OBJECT_KIND_BUILDING ) {
			const uint32_t slot = target.GetHandle().GetSlot();
			// Without the service the count is 0, and the building falls through to its raised
			// position below.
			const uint32_t n = g_UnitServices.getCollisionBoxCount != nullptr ? g_UnitServices.getCollisionBoxCount( slot ) : 0u;
			for ( uint32_t i = 0; i < n; i++ ) {
				Q_OrientedBox box;
				if ( g_UnitServices.getCollisionBox == nullptr || !g_UnitServices.getCollisionBox( slot, i, box ) ) {
					continue;
				}
				const float d = from.DistanceSquared( box.center );
				// Squared distances are enough for comparing. The test is strict, so the earlier
				// box wins a tie: with 9, 4, 4 the second box is chosen.
				if ( !found || d < best ) {
					found = true;
					best = d;
					out = box.center;
				}
			}
		} else {
			const Object  &o = static_cast<const Object &>( target );
			const uint32_t n = o.GetHitBoxCount();
			for ( uint32_t i = 0; i < n; i++ ) {
				Q_OrientedBox box;
				if ( !o.GetAttachmentBox( 4, i, box ) ) {
					continue;
				}
				const float d = from.DistanceSquared( box.center );
				if ( !found || d < best ) {
					found = true;
					best = d;
					out = box.center;
				}
			}
		}
		if ( !found ) {
			target.GetPosition( out );
			out.z += 1.0f;
		}
		out.w = 1.0f;
		return;
	}
	// The height comes from the ground, not from the object's own z.
	Q_Vector p;
	target.GetPosition( p );
	out.Set( p.x, p.y, UnitGroundHeight( p.x, p.y ) + 1.0f );
	out.w = 1.0f;
}

/*
================
ProjectileManager::AddPendingChainShot
================
*/
PendingChainShot *ProjectileManager::AddPendingChainShot() {
	if ( pending == nullptr || pendingCount >= NUM_SLOTS ) {
		return nullptr;
	}
	// The ring wraps: with pendingFirst at NUM_SLOTS - 1 and one shot waiting, the new one goes to
	// index 0. The shot counts as queued at once, so the caller must fill it in before the queue
	// is next drained.
	PendingChainShot *shot = &pending[( pendingFirst + pendingCount ) % NUM_SLOTS];
	*shot = PendingChainShot();
	pendingCount++;
	return shot;
}

/*
================
ProjectileManager::LaunchPendingChains

A shot whose target or owner no longer resolves is dropped; every shot is freed.
================
*/
void ProjectileManager::LaunchPendingChains() {
	while ( pendingCount > 0 ) {
		// Copied out and dequeued before launching, so a shot queued during the launch may reuse
		// the entry without disturbing this one. The loop would launch that shot in the same pass.
		const PendingChainShot shot = pending[pendingFirst];
		pendingFirst = ( pendingFirst + 1 ) % NUM_SLOTS;
		pendingCount--;
		BaseObject *target = GetBaseObjectByHandle( ObjectHandle( shot.target ) );
		BaseObject *owner = GetBaseObjectByHandle( ObjectHandle( shot.owner ) );
		if ( target == nullptr || owner == nullptr ) {
			continue;
		}
		Projectile *s =
			LaunchProjectileAtTarget( shot.weapon, target, shot.start, shot.player, owner, shot.damage, shot.elapsed, shot.alternative != 0 );
		if ( s == nullptr ) {
			continue;
		}
		// Has to follow the launch, which resets this field to no object.
		s->ignoredObject = shot.previousTarget;
		EngineProjectile *p = g_ProjectileEngine->Find( s->engine );
		if ( p == nullptr ) {
			continue;
		}
		p->furtherTargets.Clear();
		// Targets that are gone or released are left out; the others keep their order, as the head
		// of the list is the one RemoveHead drops.
		for ( uint32_t i = 0; i < shot.furtherTargets.count; i++ ) {
			const BaseObject *o = GetBaseObjectByHandle( ObjectHandle( shot.furtherTargets.handles[i] ) );
			if ( o != nullptr && !o->IsReleased() ) {
				p->furtherTargets.Append( shot.furtherTargets.handles[i] );
			}
		}
		// Counts the jump just made: a shot queued with 0 flies on with 1.
		p->chainCount = shot.chainCount + 1;
	}
}

/*
================
ProjectileManager::AddToStateHash

The used slots in list order, the free-list order, the pending shots, then the engine's simulation records.
================
*/
void ProjectileManager::AddToStateHash( StateHash &hash ) const {
	// The leading flag keeps a manager without slots distinct from one whose lists are empty.
	hash.AddU32( slots != nullptr ? 1u : 0u );
	if ( slots == nullptr ) {
		return;
	}
	hash.AddU32( usedCount );
	for ( int32_t i = usedHead; i >= 0; i = slots[i].next ) {
		const Projectile &s = slots[i];
		// The engine id is not hashed; the flight itself is covered by the engine's own records at
		// the end.
		hash.AddU32( s.index );
		hash.AddI32( s.weapon );
		hash.AddI32( s.player );
		hash.AddU32( s.owner );
		hash.AddU32( s.ownerKind );
		hash.AddFloat( s.damage );
		hash.AddU32( s.elapsed );
		hash.AddU8( s.finished );
		hash.AddU32( s.ignoredObject );
	}
	// A difference in free order shows up here at once, before it sends later shots to different
	// slots.
	for ( int32_t i = freeHead; i >= 0; i = slots[i].next ) {
		hash.AddU32( slots[i].index );
	}
	hash.AddU32( pendingCount );
	for ( uint32_t k = 0; k < pendingCount; k++ ) {
		// Read from the oldest shot on, so two queues with the same shots hash alike even when
		// they start at different places in the ring.
		const PendingChainShot &shot = pending[( pendingFirst + k ) % NUM_SLOTS];
		hash.AddI32( shot.weapon );
		hash.AddU32( shot.target );
		hash.AddFloat( shot.start.x );
		hash.AddFloat( shot.start.y );
		hash.AddFloat( shot.start.z );
		hash.AddI32( shot.player );
		hash.AddU32( shot.owner );
		hash.AddFloat( shot.damage );
		hash.AddU32( shot.elapsed );
		hash.AddU32( shot.chainCount );
		hash.AddU32( shot.previousTarget );
		hash.AddU32( shot.furtherTargets.count );
		for ( uint32_t i = 0; i < shot.furtherTargets.count; i++ ) {
			hash.AddU32( shot.furtherTargets.handles[i] );
		}
		hash.AddU8( shot.alternative );
	}
	if ( g_ProjectileEngine != nullptr ) {
		g_ProjectileEngine->AddToStateHash( hash );
	}
}
