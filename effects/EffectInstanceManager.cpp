/*
 * Runs the game's playing effects out of two fixed pools, main and overlay, that share one
 * instance array. Start takes a slot from a pool's free ring, pairs it with an engine effect and
 * links it into the live list; Release undoes this, and callers hold handle words that Resolve
 * checks. The updates apply the culler's visibility marks, move followers, release finished
 * instances and then advance the engine groups. Level effects and script tokens are layers over
 * the main pool, and the engine's collision and surface queries are answered here too. Init must
 * run first, as Start and the updates refuse without it.
 */
#include "effects/EffectInstanceManager.h"

#include <cmath>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/ObjectHandlePools.h"
#include "app/PoolLimits.h"
#include "app/StateHash.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_WaterList.h"
#include "terrain/WeatherSystem.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"

EffectInstanceManager g_EffectInstanceManager;

namespace {

constexpr uint32_t EFFECT_TYPE_TABLE = 6;

ObjectHandlePoolOf<EffectInstance> *s_Pool = nullptr;

// The culler's mark of a visible effect instance.
void *MarkEffectVisible( BaseObject *object ) {
	EffectInstance *instance = static_cast<EffectInstance *>( object );
	// The mark is kept by slot and takes effect when ApplyShown reads it in the next update of the
	// instance's pool.
	g_EffectInstanceManager.MarkVisible( *instance );
	return instance;
}

uint32_t Now() {
	return g_GameClock.GetRenderTime();
}

bool Flag( int32_t value ) {
	return value != 0;
}

// Surface codes written into a collision answer for water and for visual objects; a ground hit
// reports the terrain's own surface type instead.
constexpr int32_t WATER_SURFACE = 8;
constexpr int32_t OBJECT_SURFACE = 0;

// The vector at unit length; straight up for a zero vector.
Q_Vector UnitOrUp( const Q_Vector &v ) {
	const float length = std::sqrt( v.x * v.x + v.y * v.y + v.z * v.z );
	// Written as a negated test so that a NaN length also gives the up vector. A normal case: (0,
	// 3, 4) has length 5 and becomes (0, 0.6, 0.8).
	if ( !( length > 0.0f ) ) {
		return Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
	}
	return Q_Vector( v.x / length, v.y / length, v.z / length, 0.0f );
}

// Where the point lies along from .. to, by the first axis (z, y, x) on which the ends differ.
float FractionAlong( const Q_Vector &from, const Q_Vector &to, const Q_Vector &at ) {
	// A fall from z 10 to z 4 that hits at z 7 gives (7 - 10) / (4 - 10) = 0.5. One axis is enough
	// because the point is taken to lie on the segment, and testing for a difference first avoids
	// dividing by zero.
	if ( to.z != from.z ) {
		return ( at.z - from.z ) / ( to.z - from.z );
	}
	if ( to.y != from.y ) {
		return ( at.y - from.y ) / ( to.y - from.y );
	}
	return to.x != from.x ? ( at.x - from.x ) / ( to.x - from.x ) : 1.0f;
}

// The script token counter: the one part of the manager that is simulation state.
class ScriptEffectsHash : public StateHashContributor {
public:
	// Only the counter is hashed. The handles in scriptSlots depend on the local pools and
	// options, so they may differ between machines that are in step.
	void AddToStateHash( StateHash &hash ) const override { g_EffectInstanceManager.AddScriptStateToHash( hash ); }
};

ScriptEffectsHash s_ScriptHash;

} // namespace

EffectInstanceManager::EffectInstanceManager()
	: definitions(), initialised( false ), poolRegistered( false ), modelSystem( modelGroup ), instances( nullptr ), liveHead(),
	  liveTail(), liveCount(), liveNext(), livePrevious(), live(), freeQueue(), freeStart(), freeCount(), visible(), night( false ),
	  scriptCounter( 0 ), scriptSlots() {
	for ( uint32_t &slot : scriptSlots ) {
		slot = NONE;
	}
}

EffectInstanceManager::~EffectInstanceManager() {
	delete[] instances;
	instances = nullptr;
}

/*
================
EffectInstanceManager::Init

Sets the effect system up with the application's pool sizes, reads the weather's wind, keeps one reference
to every definition of the effects archive for the whole run, and makes the two instance pools.
================
*/
bool EffectInstanceManager::Init() {
	EffectPoolSizes sizes;
	sizes.definitions = g_PoolLimits.effectDefinitions;
	sizes.uvAnimations = g_PoolLimits.uvAnimations;
	sizes.textureAnimations = g_PoolLimits.textureAnimations;
	sizes.effects = g_PoolLimits.effects;
	sizes.pathEmitters = g_PoolLimits.effectPathEmitters;
	sizes.movingEmitters = g_PoolLimits.effectMovingEmitters;
	sizes.particles = g_PoolLimits.effectParticles;
	sizes.trailSegments = g_PoolLimits.effectTrailSegments;
	sizes.trails = g_PoolLimits.effectTrails;
	sizes.lights = g_PoolLimits.effectLights;
	sizes.batches = g_PoolLimits.effectBatches;
	sizes.vertices = g_PoolLimits.effectVertices;
	sizes.indices = g_PoolLimits.effectIndices;
	EffectSystem::Init( sizes );
	for ( int i = 0; i < 3; i++ ) {
		Q_EffectRenderQueue::Reinit();
	}
	EffectSystem::SetWindSource( &g_WindVector );
	// Effects that models start go through modelSystem into modelGroup, apart from the instances,
	// but are updated and drawn by this manager.
	g_ModelManagerWorld.SetEffectSystem( &modelSystem );
	g_ModelManagerWorld2.SetEffectSystem( &modelSystem );
	for ( uint32_t i = 0; i < DEFINITIONS; i++ ) {
		// A definition that could not be acquired stays null, and MayStart then refuses its type.
		definitions[i] = Q_EffectDefinition::Acquire( i );
	}
	// The array outlives Kill and is freed by the destructor, so a second Init reuses it and does
	// not set the slot handles up again.
	if ( instances == nullptr ) {
		instances = new EffectInstance[INSTANCES];
		for ( uint32_t i = 0; i < INSTANCES; i++ ) {
			instances[i].InitHandle( i, OBJECT_KIND_EFFECT_INSTANCE );
		}
	}
	ResetPools();
	delete s_Pool;
	s_Pool = new ObjectHandlePoolOf<EffectInstance>( instances, INSTANCES );
	poolRegistered = g_ObjectHandlePools.RegisterPool( OBJECT_KIND_EFFECT_INSTANCE, s_Pool );
	g_CullerVisibleHooks[OBJECT_KIND_EFFECT_INSTANCE] = MarkEffectVisible;
	g_EffectCollisionTest = TestCollision;
	g_EffectSurfaceHeight = SurfaceHeight;
	g_EffectSurfaceNormal = SurfaceNormal;
	initialised = true;
	return true;
}

/*
================
EffectInstanceManager::Kill
================
*/
void EffectInstanceManager::Kill() {
	g_StateHashRegistry.RemoveContributor( &s_ScriptHash );
	if ( initialised ) {
		// The order matters from here on: instances give their effects back while the groups still
		// hold them, the groups are emptied before the definitions are released, and the effect
		// system goes last.
		StopLevelEffects();
		levelEffects.clear();
		for ( uint32_t i = 0; i < INSTANCES; i++ ) {
			if ( live[i] ) {
				Release( i );
			}
		}
		for ( Q_ModelManager *manager : { &g_ModelManagerWorld, &g_ModelManagerWorld2 } ) {
			// Detached only where this manager's system is still the one installed, so another
			// owner's system is left in place.
			if ( manager->GetEffectSystem() == &modelSystem ) {
				manager->SetEffectSystem( nullptr );
			}
		}
		for ( Q_EffectGroup *group : { &mainGroup, &groundGroup, &overlayGroup, &modelGroup } ) {
			group->ReleaseAll();
		}
		for ( HQEFFECTDEFINITION &definition : definitions ) {
			Q_EffectDefinition::Release( definition );
			// Cleared so that no released definition can be used again; the next Init fills the
			// table anew.
			definition = nullptr;
		}
		if ( poolRegistered ) {
			g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_EFFECT_INSTANCE );
			poolRegistered = false;
		}
		if ( g_CullerVisibleHooks[OBJECT_KIND_EFFECT_INSTANCE] == MarkEffectVisible ) {
			g_CullerVisibleHooks[OBJECT_KIND_EFFECT_INSTANCE] = nullptr;
		}
		// Init sets the three engine hooks together, so the test of the first one stands for all
		// of them.
		if ( g_EffectCollisionTest == TestCollision ) {
			g_EffectCollisionTest = nullptr;
			g_EffectSurfaceHeight = nullptr;
			g_EffectSurfaceNormal = nullptr;
		}
		EffectSystem::Kill();
		EffectSystem::SetWindSource( nullptr );
	}
	initialised = false;
}

/*
================
EffectInstanceManager::ResetPools

Both live lists empty, both free queues in slot order, every visible bit clear.
================
*/
void EffectInstanceManager::ResetPools() {
	// Only the bookkeeping is rewritten here and no effect is released, so live instances have to
	// go through Release beforehand, as Reset does.
	for ( uint32_t pool = 0; pool < 2; pool++ ) {
		liveHead[pool] = liveTail[pool] = -1;
		liveCount[pool] = 0;
	}
	freeStart[0] = 0;
	freeCount[0] = MAIN_INSTANCES;
	freeStart[1] = 0;
	freeCount[1] = OVERLAY_INSTANCES;
	for ( uint32_t i = 0; i < INSTANCES; i++ ) {
		live[i] = 0;
		visible[i] = 0;
		liveNext[i] = livePrevious[i] = -1;
		// Entries are slots in the whole array, not positions within a pool. If the main pool had
		// 100 slots, entry 100 would be the overlay ring's first and would hold slot 100.
		freeQueue[i] = i;
	}
}

const EffectTypeRecord *EffectInstanceManager::GetTypeRow( int32_t type ) {
	// A type must fit both the definition table and the loaded database table, since the two
	// lengths are independent. Callers may therefore index definitions with any type that yields a
	// row.
	if ( type < 0 || static_cast<uint32_t>( type ) >= DEFINITIONS || g_DatabaseTables[EFFECT_TYPE_TABLE] == nullptr ||
		 static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[EFFECT_TYPE_TABLE] ) {
		return nullptr;
	}
	const EffectTypeRecord *row = DatLoader::GetEffectType( type );
	return row != nullptr && row->IsPresent() ? row : nullptr;
}

bool EffectInstanceManager::MayStart( int32_t type ) const {
	const EffectTypeRecord *row = GetTypeRow( type );
	// The row test comes before definitions[type] because it also proves that the index is in
	// range.
	if ( !initialised || row == nullptr || definitions[type] == nullptr ) {
		return false;
	}
	// A row with value2 set starts only when the maturity option is on. This is a local setting,
	// so the same call can succeed on one machine and fail on another.
	return !Flag( row->value2 ) || g_GameOptions.GetMaturity();
}

/*
================
EffectInstanceManager::Start

Takes the free queue's first instance of the pool, creates the engine effect in its group and starts it;
null when the type may not start, the pool is full or the group has no effect left.
================
*/
EffectInstance *EffectInstanceManager::Start( uint32_t pool, int32_t type, bool selfReleasing ) {
	if ( !MayStart( type ) || freeCount[pool] == 0 ) {
		return nullptr;
	}
	const EffectTypeRecord *row = GetTypeRow( type );
	// Only the main pool is split between ground and main groups; the flag is stored in the
	// instance so that Release can pick the same group.
	const bool				ground = pool == 0 && Flag( row->value9 );
	Q_EffectGroup		   &group = pool == 1 ? overlayGroup : ( ground ? groundGroup : mainGroup );
	// Created before a slot is taken, so a failure here leaves the free ring and the live list
	// unchanged.
	HQEFFECT				effect = group.CreateEffect( definitions[type], false );
	if ( effect == nullptr ) {
		return nullptr;
	}
	const uint32_t base = pool == 0 ? 0u : MAIN_INSTANCES;
	const uint32_t capacity = pool == 0 ? MAIN_INSTANCES : OVERLAY_INSTANCES;
	// The free slots form a ring, taken at freeStart and returned at its end. With a capacity of
	// 4, freeStart 3 and freeCount 2, the free entries are 3 and 0; taking one moves freeStart to
	// 0 and leaves a count of 1.
	const uint32_t slot = freeQueue[base + freeStart[pool]];
	freeStart[pool] = ( freeStart[pool] + 1 ) % capacity;
	freeCount[pool]--;

	EffectInstance &instance = instances[slot];
	instance.Init( type, effect, selfReleasing, ground );
	instance.Start( Now() );
	live[slot] = 1;
	// A reused slot must not inherit the mark of its last effect; the new one stays unmarked until
	// the culler sees it.
	visible[slot] = 0;
	liveNext[slot] = -1;
	// Appended at the tail, so the live list runs from the oldest start to the newest and the
	// updates visit it in that order.
	livePrevious[slot] = liveTail[pool];
	if ( liveTail[pool] >= 0 ) {
		liveNext[liveTail[pool]] = static_cast<int32_t>( slot );
	} else {
		liveHead[pool] = static_cast<int32_t>( slot );
	}
	liveTail[pool] = static_cast<int32_t>( slot );
	liveCount[pool]++;
	return &instance;
}

/*
================
EffectInstanceManager::Release

The engine effect back to its group, the instance reset and appended to its pool's free queue.
================
*/
void EffectInstanceManager::Release( uint32_t slot ) {
	// A slot that is not live is ignored, which keeps a second release from putting the same slot
	// into the free ring twice.
	if ( slot >= INSTANCES || !live[slot] ) {
		return;
	}
	const uint32_t	pool = PoolOf( slot );
	EffectInstance &instance = instances[slot];
	// The engine effect goes back first, because Reset clears the handle needed to return it.
	if ( instance.GetEffectHandle() != nullptr ) {
		Q_EffectGroup &group = pool == 1 ? overlayGroup : ( instance.IsInGroundGroup() ? groundGroup : mainGroup );
		group.ReleaseEffect( instance.GetEffectHandle() );
	}
	instance.Reset();
	// Unlinks the slot from both neighbours; a missing neighbour means the slot was the head or
	// the tail, so the pool's end pointer moves instead.
	if ( livePrevious[slot] >= 0 ) {
		liveNext[livePrevious[slot]] = liveNext[slot];
	} else {
		liveHead[pool] = liveNext[slot];
	}
	if ( liveNext[slot] >= 0 ) {
		livePrevious[liveNext[slot]] = livePrevious[slot];
	} else {
		liveTail[pool] = livePrevious[slot];
	}
	liveNext[slot] = livePrevious[slot] = -1;
	live[slot] = 0;
	visible[slot] = 0;
	liveCount[pool]--;
	const uint32_t base = pool == 0 ? 0u : MAIN_INSTANCES;
	const uint32_t capacity = pool == 0 ? MAIN_INSTANCES : OVERLAY_INSTANCES;
	// The slot joins the end of the ring, so the other free slots are used before it. With
	// capacity 4, freeStart 3 and freeCount 2 it lands at entry (3 + 2) % 4 = 1.
	freeQueue[base + ( freeStart[pool] + freeCount[pool] ) % capacity] = slot;
	freeCount[pool]++;
}

EffectInstance *EffectInstanceManager::Resolve( uint32_t pool, uint32_t handle ) const {
	if ( instances == nullptr || handle == NONE ) {
		return nullptr;
	}
	ObjectHandle h;
	h.word = handle;
	if ( h.IsReleased() || h.GetKind() != OBJECT_KIND_EFFECT_INSTANCE ) {
		return nullptr;
	}
	const uint32_t slot = h.GetSlot();
	// The slot may be live again for a different effect, so the handle must also equal the one the
	// slot has now. The pool test keeps main handles out of the overlay calls and the reverse.
	if ( slot >= INSTANCES || PoolOf( slot ) != pool || !live[slot] || instances[slot].GetHandle() != h ) {
		return nullptr;
	}
	return &instances[slot];
}

// The caller owns the result: the instance stays live after its effect has finished, until it is
// released, killed or loses a follow target.
uint32_t EffectInstanceManager::CreateEffect( int32_t type ) {
	EffectInstance *instance = Start( 0, type, false );
	return instance != nullptr ? instance->GetHandleWord() : NONE;
}

void EffectInstanceManager::PlayEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
	if ( EffectInstance *instance = Start( 0, type, true ) ) {
		instance->SetPosition( position );
		instance->SetRotation( orientation );
	}
}

void EffectInstanceManager::PlayEffectAt( int32_t type, const Q_Vector &position ) {
	PlayEffect( type, position, Q_Quaternion() );
}

uint32_t EffectInstanceManager::PlayAttachedEffect( int32_t type, const BaseObject *object, const Q_Vector &offset,
													const Q_Quaternion &rotation, bool groundSnap ) {
	EffectInstance *instance = Start( 0, type, true );
	if ( instance == nullptr ) {
		return NONE;
	}
	// Each of the next three calls moves the effect at once, while the ground snap set after them
	// first applies at the next follow. With a null object the target counts as lost, and the next
	// Update releases the instance.
	instance->AttachToObject( object );
	instance->SetFollowOffset( offset );
	instance->SetFollowRotation( rotation );
	instance->SetGroundSnap( groundSnap );
	return instance->GetHandleWord();
}

void EffectInstanceManager::PlayOverlayEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
	if ( EffectInstance *instance = Start( 1, type, true ) ) {
		instance->SetPosition( position );
		instance->SetRotation( orientation );
	}
}

void EffectInstanceManager::PlayOverlayEffectAt( int32_t type, const Q_Vector &position ) {
	PlayOverlayEffect( type, position, Q_Quaternion() );
}

void EffectInstanceManager::ReleaseEffect( uint32_t handle ) {
	if ( EffectInstance *instance = Resolve( 0, handle ) ) {
		Release( instance->GetHandle().GetSlot() );
	}
}

void EffectInstanceManager::ReleaseOverlayEffect( uint32_t handle ) {
	if ( EffectInstance *instance = Resolve( 1, handle ) ) {
		Release( instance->GetHandle().GetSlot() );
	}
}

void EffectInstanceManager::KillEffect( uint32_t handle ) {
	if ( EffectInstance *instance = Resolve( 0, handle ) ) {
		// Nothing is released yet: the emitters stop, live elements play out, and Update frees the
		// slot once the effect is finished. Until then the handle still resolves.
		instance->Kill( Now() );
		instance->SetSelfReleasing( true );
	}
}

EffectInstance *EffectInstanceManager::GetEffect( uint32_t handle ) const {
	return Resolve( 0, handle );
}

EffectInstance *EffectInstanceManager::GetInstance( uint32_t slot ) const {
	// Slots beyond the main pool give null, so overlay instances cannot be reached this way.
	return instances != nullptr && slot < MAIN_INSTANCES && live[slot] ? &instances[slot] : nullptr;
}

/*
================
EffectInstanceManager::CreateScriptEffect

The token names entry counter % 1000 and carries the counter's generation above it, so a reused entry's old
token no longer resolves. Only calls from steps advance the counter, the same on every machine, whether or
not the local pools had room.
================
*/
uint32_t EffectInstanceManager::CreateScriptEffect( int32_t type ) {
	if ( static_cast<uint32_t>( type ) == NONE ) {
		return NONE;
	}
	const uint32_t token = scriptCounter;
	// Masked to 31 bits, so a token never has its top bit set and KillScriptEffect can reject
	// larger values outright.
	scriptCounter = ( scriptCounter + 1 ) & 0x7FFFFFFFu;
	// When no effect could start, the entry holds NONE and the token is still valid; killing it
	// later does nothing.
	scriptSlots[token % SCRIPT_TOKENS] = CreateEffect( type );
	return token;
}

uint32_t EffectInstanceManager::CreateScriptEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
	const uint32_t token = CreateScriptEffect( type );
	if ( token != NONE ) {
		if ( EffectInstance *instance = GetEffect( scriptSlots[token % SCRIPT_TOKENS] ) ) {
			instance->SetPosition( position );
			instance->SetRotation( orientation );
		}
	}
	return token;
}

void EffectInstanceManager::KillScriptEffect( uint32_t token ) {
	// An entry serves only the newest token that maps to it. With the counter at 1000, token 0 is
	// 1000 behind and still accepted; at 1001, token 1000 has taken entry 0 over and token 0 is
	// refused.
	if ( token > 0x7FFFFFFFu || token >= scriptCounter || scriptCounter - token > SCRIPT_TOKENS ) {
		return;
	}
	uint32_t &entry = scriptSlots[token % SCRIPT_TOKENS];
	KillEffect( entry );
	entry = NONE;
}

void EffectInstanceManager::AddScriptStateToHash( StateHash &hash ) const {
	hash.AddU32( scriptCounter );
}

void EffectInstanceManager::ClearVisible() {
	// Marks only accumulate through MarkVisible, so without this clearing an effect once seen
	// would count as visible from then on.
	for ( uint8_t &bit : visible ) {
		bit = 0;
	}
}

void EffectInstanceManager::MarkVisible( const EffectInstance &instance ) {
	const uint32_t slot = instance.GetHandle().GetSlot();
	if ( slot < INSTANCES ) {
		visible[slot] = 1;
	}
}

bool EffectInstanceManager::IsVisible( const EffectInstance &instance ) const {
	const uint32_t slot = instance.GetHandle().GetSlot();
	return slot < INSTANCES && visible[slot] != 0;
}

void EffectInstanceManager::ApplyShown( EffectInstance &instance ) const {
	// The result is used unchecked, so callers must already know that the instance has an effect.
	// A row with value4 set is shown whether or not the culler marked it.
	Q_Effect			   *effect = instance.GetEffect();
	const EffectTypeRecord *row = GetTypeRow( instance.GetType() );
	effect->SetShown( ( row != nullptr && Flag( row->value4 ) ) || IsVisible( instance ) );
}

/*
================
EffectInstanceManager::FadeByFog
================
*/
void EffectInstanceManager::FadeByFog( Q_EffectGroup &group ) const {
	for ( Q_ListNode<Q_Effect *> *node = group.GetRunningHead(); node != nullptr; node = node->next ) {
		Q_Effect *effect = Q_EffectGroup::Get( node );
		// Hidden effects are skipped, so the shown state has to be settled before this runs. The
		// cache index serves as the effect type, and a negative one has no row to read.
		if ( effect == nullptr || !effect->IsShown() || effect->GetCacheIndex() < 0 ) {
			continue;
		}
		const EffectTypeRecord *row = GetTypeRow( effect->GetCacheIndex() );
		if ( row == nullptr ) {
			continue;
		}
		const Q_Vector &at = effect->GetPosition();
		// value1 wins when both flags are set: such a row gets the fog shade as its tint, while
		// value3 alone fades the whole effect.
		if ( Flag( row->value1 ) ) {
			effect->SetTintAlpha( g_FogOfWar.GetShadeAt( at.x, at.y ) );
		} else if ( Flag( row->value3 ) ) {
			const float v = g_FogOfWar.GetObjectFogIntensity( at.x, at.y );
			effect->SetAlpha( v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v ) );
		}
	}
}

/*
================
EffectInstanceManager::Update
================
*/
void EffectInstanceManager::Update( uint32_t now ) {
	if ( !initialised ) {
		return;
	}
	for ( int32_t slot = liveHead[0]; slot >= 0; ) {
		// Read before anything else, because Release resets the slot's links to -1 and the walk
		// would end there.
		const int32_t	next = liveNext[slot];
		EffectInstance &instance = instances[slot];
		if ( instance.IsSelfReleasing() && instance.GetEffect() != nullptr && instance.GetEffect()->IsFinished() ) {
			Release( static_cast<uint32_t>( slot ) );
		} else if ( instance.GetEffect() != nullptr ) {
			ApplyShown( instance );
			// The effect exists at this point, so false means a lost target. The instance goes
			// even if a caller still owns it, and its handle stops resolving.
			if ( !instance.UpdateFollow() ) {
				Release( static_cast<uint32_t>( slot ) );
			}
		}
		slot = next;
	}
	// The groups advance after the followers have moved, so engine effects are updated at this
	// frame's positions.
	mainGroup.Update( now );
	groundGroup.Update( now );
	modelGroup.Update( now );
	g_ModelManagerWorld.ReleaseFinishedEffects();
	g_ModelManagerWorld2.ReleaseFinishedEffects();
	// Model effects are left out of the fog pass; only the two groups fed by the main pool are
	// faded.
	FadeByFog( mainGroup );
	FadeByFog( groundGroup );
}

void EffectInstanceManager::RenderMain( uint32_t now ) {
	if ( initialised ) {
		mainGroup.Render( now );
		modelGroup.Render( now );
	}
}

void EffectInstanceManager::RenderGround( uint32_t now ) {
	if ( initialised ) {
		groundGroup.Render( now );
	}
}

/*
================
EffectInstanceManager::UpdateOverlay

A lost follow target keeps an overlay instance where it was.
================
*/
void EffectInstanceManager::UpdateOverlay( uint32_t now ) {
	if ( !initialised ) {
		return;
	}
	for ( int32_t slot = liveHead[1]; slot >= 0; ) {
		const int32_t	next = liveNext[slot];
		EffectInstance &instance = instances[slot];
		if ( instance.IsSelfReleasing() && instance.GetEffect() != nullptr && instance.GetEffect()->IsFinished() ) {
			Release( static_cast<uint32_t>( slot ) );
		} else if ( instance.GetEffect() != nullptr ) {
			ApplyShown( instance );
			instance.UpdateFollow();
			if ( const EffectTypeRecord *row = GetTypeRow( instance.GetType() ) ) {
				if ( Flag( row->value1 ) ) {
					// Done through the instance here rather than by FadeByFog, so the values are
					// clamped to 0..1 by its setters and the fog is read at the instance's stored
					// position.
					instance.SetTintAlpha( g_FogOfWar.GetShadeAt( instance.position.x, instance.position.y ) );
				} else if ( Flag( row->value3 ) ) {
					instance.SetAlpha( g_FogOfWar.GetObjectFogIntensity( instance.position.x, instance.position.y ) );
				}
			}
		}
		slot = next;
	}
	overlayGroup.Update( now );
}

void EffectInstanceManager::RenderOverlay( uint32_t now ) {
	if ( initialised ) {
		overlayGroup.Render( now );
	}
}

/*
================
EffectInstanceManager::Reset
================
*/
void EffectInstanceManager::Reset() {
	StopLevelEffects();
	levelEffects.clear();
	ClearVisible();
	// Back to zero so that each reset starts the tokens from the same value; the entries are
	// emptied with it, since old tokens would otherwise match new numbers.
	scriptCounter = 0;
	for ( uint32_t &slot : scriptSlots ) {
		slot = NONE;
	}
	// Removed before it is added, so that repeated resets keep a single registration.
	g_StateHashRegistry.Remove( STATE_HASH_SCRIPT_EFFECTS );
	g_StateHashRegistry.Add( STATE_HASH_SCRIPT_EFFECTS, &s_ScriptHash );
	if ( instances == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < INSTANCES; i++ ) {
		if ( live[i] ) {
			Release( i );
		}
	}
	// The releases have already emptied the lists, but they left the free rings in release order;
	// this puts them back into slot order.
	ResetPools();
	for ( Q_EffectGroup *group : { &mainGroup, &groundGroup, &overlayGroup } ) {
		group->GetRenderList().ClearNodes();
		// After the releases above, whatever is still running in these groups has no live instance
		// here, so it is told to stop emitting.
		for ( Q_ListNode<Q_Effect *> *node = group->GetRunningHead(); node != nullptr; node = node->next ) {
			if ( Q_Effect *effect = Q_EffectGroup::Get( node ) ) {
				effect->StopEmitting();
			}
		}
	}
}

/*
================
EffectInstanceManager::CreateLevelEffects
================
*/
void EffectInstanceManager::CreateLevelEffects() {
	StopLevelEffects();
	levelEffects.clear();
	for ( const LevelEffectRecord &record : g_Level.GetEffects() ) {
		LevelEffect entry;
		entry.name = g_Level.GetName( record.nameIndex );
		entry.firstType = record.dayType;
		entry.secondType = record.nightType;
		entry.position = record.position;
		entry.position.w = 1.0f;
		// Only the x size is used, as one uniform scale; zero or less falls back to 1. A size of
		// (2, 5, 5) gives a scale of 2.
		entry.scale = record.size.x > 0.0f ? record.size.x : 1.0f;
		Q_Quaternion x, y, z;
		x.SetAxisAngleDegrees( Q_Vector( 1.0f, 0.0f, 0.0f ), record.rotation[0] );
		y.SetAxisAngleDegrees( Q_Vector( 0.0f, 1.0f, 0.0f ), record.rotation[1] );
		z.SetAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), record.rotation[2] );
		// Three turns in degrees are combined in x, y, z order. Rotations do not commute, so
		// swapping these calls would turn the level's effects differently.
		x.Multiply( y );
		x.Multiply( z );
		x.Normalize();
		entry.orientation = x;
		levelEffects.push_back( entry );
	}
	// Started in the phase last set. Reset does not touch night, so the phase carries over until
	// SetLevelEffectPhase changes it.
	for ( LevelEffect &entry : levelEffects ) {
		StartLevelEffect( entry, night );
	}
}

void EffectInstanceManager::StartLevelEffect( LevelEffect &entry, bool atNight ) {
	const int32_t type = atNight ? entry.secondType : entry.firstType;
	// The handle may be NONE if the type cannot start; the entry is kept, and a later
	// SetLevelEffectPhase call tries again.
	entry.running = CreateEffect( type );
	entry.firstRunning = atNight ? 0 : 1;
	if ( EffectInstance *instance = GetEffect( entry.running ) ) {
		instance->SetPosition( entry.position );
		instance->SetRotation( entry.orientation );
		instance->SetEffectScale( entry.scale );
	}
}

void EffectInstanceManager::SetLevelEffectPhase( bool atNight ) {
	const bool changed = atNight != night;
	night = atNight;
	for ( LevelEffect &entry : levelEffects ) {
		// An entry whose effect is gone is restarted even when the phase has not changed.
		if ( GetEffect( entry.running ) == nullptr ) {
			StartLevelEffect( entry, night );
		} else if ( changed && entry.firstType != entry.secondType ) {
			// The old effect is stopped, not cut off, so it plays out while its replacement
			// begins. Entries with the same type for both phases keep running without a break.
			KillEffect( entry.running );
			StartLevelEffect( entry, night );
		}
	}
}

void EffectInstanceManager::StopLevelEffects() {
	for ( LevelEffect &entry : levelEffects ) {
		// Entries that hold NONE or an outdated handle pass through harmlessly, because KillEffect
		// does nothing when the handle does not resolve.
		KillEffect( entry.running );
		entry.running = NONE;
	}
}

/*
================
EffectInstanceManager::TestCollision

The visual objects the culler saw this frame, then the unculled ones; then the ground and the water: first
whether the end point lies within the radius of their surfaces, else the segment against both. Of a ground
and a water answer the one farther from the start goes, the ground's at equal distances. Only a segment
answer moves the hit fraction off 1.
================
*/
bool EffectInstanceManager::TestCollision( Q_EffectCollisionQuery &query ) {
	const Q_Vector from = query.from;
	const Q_Vector to = query.to;
	// A segment of no length has no direction to test along, so it counts as no hit.
	if ( from.x == to.x && from.y == to.y && from.z == to.z ) {
		return false;
	}
	// An object hit is final: ground and water are not compared with it, even if one of them lies
	// nearer to the start.
	if ( TestVisualObjects( query ) ) {
		return true;
	}
	query.hitFraction = 1.0f;
	Q_Vector   groundPoint, groundNormal( 0.0f, 0.0f, 1.0f, 0.0f ), waterPoint;
	Q_Plane	   waterPlane;
	const bool terrain = g_LevelTerrain != nullptr;
	bool	   groundHit = terrain && g_LevelTerrain->IntersectSphere( to, query.radius, groundPoint, &groundNormal );
	bool	   waterHit = g_WaterList.IntersectSphere( to, query.radius, waterPoint, &waterPlane );
	bool	   segment = false;
	if ( !groundHit && !waterHit ) {
		groundHit = terrain && g_LevelTerrain->IntersectSegment( Q_LineSegment( from, to ), groundPoint, &groundNormal );
		waterHit = g_WaterList.IntersectSegment( from, to, waterPoint, &waterPlane );
		if ( !groundHit && !waterHit ) {
			return false;
		}
		segment = true;
	}
	if ( groundHit && waterHit ) {
		// For a fall from z 10 with water at z 5 and the bed at z 2, the squared distances are 64
		// for the ground and 25 for the water, so the ground answer is dropped and the water is
		// hit.
		if ( groundPoint.DistanceSquared( from ) >= waterPoint.DistanceSquared( from ) ) {
			groundHit = false;
		} else {
			waterHit = false;
		}
	}
	Q_Vector normal;
	if ( groundHit ) {
		query.surface = g_LevelTerrain->GetSurfaceTypeAt( groundPoint.x, groundPoint.y );
		query.hitPoint = groundPoint;
		normal = groundNormal;
	} else {
		query.surface = WATER_SURFACE;
		query.hitPoint = waterPoint;
		normal = waterPlane.normal;
	}
	query.hitPoint.w = 1.0f;
	if ( segment ) {
		// Measured on the surface point itself, so it must come before the shift by the radius
		// below.
		query.hitFraction = FractionAlong( from, to, query.hitPoint );
	}
	query.normal = UnitOrUp( normal );
	// Moves the answer from the surface to the centre of a sphere resting on it: radius 0.5 and an
	// upward normal turn a contact at z 3 into z 3.5.
	query.hitPoint.x += query.normal.x * query.radius;
	query.hitPoint.y += query.normal.y * query.radius;
	query.hitPoint.z += query.normal.z * query.radius;
	return true;
}

/*
================
EffectInstanceManager::TestVisualObjects

The first visual object whose own segment test hits; its normal points from the object's centre to the hit.
================
*/
bool EffectInstanceManager::TestVisualObjects( Q_EffectCollisionQuery &query ) {
	const auto test = [&query]( const VisualObject *v ) {
		Q_Vector hit;
		float	 fraction = 1.0f;
		// The query is written only after a hit, so a miss leaves it intact for the next object
		// and for the ground test.
		if ( v == nullptr || v->IsReleased() || !v->IntersectSegment( query.radius, query.from, query.to, hit, fraction ) ) {
			return false;
		}
		query.hitPoint = hit;
		query.hitFraction = fraction;
		query.normal = UnitOrUp( Q_Vector( hit.x - v->position.x, hit.y - v->position.y, hit.z - v->position.z, 0.0f ) );
		query.surface = OBJECT_SURFACE;
		return true;
	};
	Q_List<void> &listed = g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT );
	for ( Q_List<void>::Node *n = listed.GetHeadNode(); n != nullptr; n = n->next ) {
		// A void pointer must be cast back to the type it was stored as, so the entry is read as a
		// BaseObject before it becomes a VisualObject.
		if ( test( static_cast<const VisualObject *>( static_cast<BaseObject *>( n->data ) ) ) ) {
			return true;
		}
	}
	// These objects bypass the culler and would be missed by the visible list alone.
	for ( Q_List<VisualObject>::Node *n = g_VisualObjectManager.GetUnculledList().GetHeadNode(); n != nullptr; n = n->next ) {
		if ( test( n->data ) ) {
			return true;
		}
	}
	return false;
}

float EffectInstanceManager::SurfaceHeight( const Q_Vector &point, float radius ) {
	if ( g_LevelTerrain == nullptr ) {
		// The result is the gap between the sphere's underside and the surface, not a height;
		// negative means it has sunk in. Without a terrain, the plane z = 0 is the ground.
		return point.z - radius;
	}
	float x = point.x < 0.0f ? 0.0f : point.x, y = point.y < 0.0f ? 0.0f : point.y;
	x = x > g_LevelTerrain->GetWorldWidth() - 0.01f ? g_LevelTerrain->GetWorldWidth() - 0.01f : x;
	y = y > g_LevelTerrain->GetWorldHeight() - 0.01f ? g_LevelTerrain->GetWorldHeight() - 0.01f : y;
	// Water raises the surface by its depth. With z 5, radius 0.5, ground 3 and depth 1, the gap
	// is 5 - 0.5 - 3 - 0.01 - 1 = 0.49.
	return point.z - radius - g_LevelTerrain->GetHeightAt( x, y ) - 0.01f - g_Level.GetWaterDepth( x, y );
}

void EffectInstanceManager::SurfaceNormal( const Q_Vector &point, Q_Vector &normal ) {
	normal = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
	if ( g_LevelTerrain == nullptr ) {
		return;
	}
	float x = point.x < 0.0f ? 0.0f : point.x, y = point.y < 0.0f ? 0.0f : point.y;
	x = x > g_LevelTerrain->GetWorldWidth() - 0.01f ? g_LevelTerrain->GetWorldWidth() - 0.01f : x;
	y = y > g_LevelTerrain->GetWorldHeight() - 0.01f ? g_LevelTerrain->GetWorldHeight() - 0.01f : y;
	// Over water the normal stays straight up, whatever the slope of the bed; only dry ground
	// gives the terrain's normal.
	if ( g_Level.GetWaterDepth( x, y ) <= 0.0f ) {
		g_LevelTerrain->GetNormalAt( x, y, normal );
	}
}
