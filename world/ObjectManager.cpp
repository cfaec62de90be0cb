/*
 * Owns the fixed pool of map objects and runs their lives from creation through the simulation
 * step to deletion. A slot leaves a ring queue of free slots, has its object initialised, joins a
 * doubly linked list of live objects in AfterCreate, and goes back to the queue through
 * DeleteObject. List order is creation order and drives both the update and the state hash, so the
 * list, the queue and the limit counts have to change in step. Init must run before anything can
 * be created, and Reset empties the pool between levels. Most picking and hover queries walk the
 * main culler's visible set instead and act through g_ObjectServices. BindWorldObjects connects
 * all this to level setup, the simulation step and the service tables.
 */
#include "world/ObjectManager.h"
#include "world/VisualObjectSetUp.h"
#include "world/LevelSetUp.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "world/CorruptionSetUp.h"
#include "world/Level.h"
#include "terrain/Q_Terrain.h"
#include "world/FogOfWar.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

ObjectManager g_ObjectManager;

// Ends the live list in both directions and is also TakeFree's answer for an empty queue. It can't
// collide with a slot, as slots stay below POOL_SIZE.
static constexpr uint32_t NONE = 0xFFFFFFFFu;

ObjectManager::ObjectManager()
	: initialised( false ), pool( nullptr ), handlePool( nullptr ), head( NONE ), tail( NONE ), liveCount( 0 ), freeHead( 0 ), freeCount( 0 ),
	  randomTypeCount( 0 ), resourcesChanged( false ), resourcesChangedLastStep( false ), largestRadius( 0.0f ), registered( false ),
	  highlightStep( 0.0f ), lastFrameTime( 0 ) {
	ClearLimitCounts();
}

ObjectManager::~ObjectManager() {
	Kill();
}

void ObjectManager::ClearLimitCounts() {
	for ( auto &row : typeCounts ) {
		for ( uint16_t &c : row ) {
			c = 0;
		}
	}
	// A pair of -1 marks a slot that counts against no limit. DeleteObject tests it before
	// lowering a count, so the tags and typeCounts have to be cleared together.
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		limitPlayer[i] = limitType[i] = -1;
	}
}

// The random-eligible switch of a place-of-power type row; false without one.
static bool RandomEligible( int32_t popType ) {
	// The database, the table and the index range are all checked before the row is fetched,
	// because the row pointer is used at once below.
	if ( !g_DatabaseLoaded || g_DatabaseTables[109] == nullptr || popType < 0 || static_cast<uint32_t>( popType ) >= g_DatabaseTableLengths[109] ) {
		return false;
	}
	const PlaceOfPowerTypeRecord *row = DatLoader::GetPlaceOfPowerType( popType );
	return row->IsPresent() && row->field8 != 0;
}

/*
================
ObjectManager::Init
================
*/
bool ObjectManager::Init() {
	// Starting with Kill makes a second Init start from nothing instead of leaking the earlier
	// pool.
	Kill();
	LoadObjectTypes();
	pool = new Object[POOL_SIZE];
	handlePool = new ObjectHandlePoolOf<Object>( pool, POOL_SIZE );
	head = tail = NONE;
	liveCount = 0;
	freeHead = 0;
	freeCount = 0;
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		// Each object's handle carries its pool index as its slot. Every array here (next, prev,
		// limitPlayer, drawnNow) is indexed by that slot, so GetHandle().GetSlot() leads from an
		// object to its bookkeeping.
		pool[i].InitHandle( i, OBJECT_KIND_MAP_OBJECT );
		next[i] = prev[i] = NONE;
		// The queue starts as 0, 1, 2 and so on, so the first objects of a fresh pool take the
		// lowest slots in order.
		freeQueue[freeCount++] = i;
		drawnNow[i] = drawnBefore[i] = 0;
	}
	g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_MAP_OBJECT );
	g_ObjectHandlePools.RegisterPool( OBJECT_KIND_MAP_OBJECT, handlePool );
	largestRadius = 0.0f;
	randomTypeCount = 0;
	// Collects the types that a random placement may draw. The list holds 64 at most and later
	// types are dropped; walking the types upward gives the same list for the same tables, which
	// matters because the draw picks by index.
	for ( int32_t t = 0; t < NUM_OBJECT_TYPES && randomTypeCount < 64; t++ ) {
		const ObjectTypeValues *v = GetObjectTypeValues( t );
		if ( v == nullptr ) {
			continue;
		}
		bool eligible = false;
		for ( int32_t p : v->placesOfPower ) {
			if ( p != -1 ) {
				eligible = RandomEligible( p );
			}
		}
		if ( eligible ) {
			randomTypes[randomTypeCount++] = t;
		}
	}
	ClearLimitCounts();
	highlightStep = 0.0f;
	lastFrameTime = 0;
	registered = g_StateHashRegistry.Add( STATE_HASH_OBJECTS, this );
	initialised = true;
	return true;
}

void ObjectManager::Kill() {
	if ( registered ) {
		g_StateHashRegistry.Remove( STATE_HASH_OBJECTS );
		registered = false;
	}
	if ( pool != nullptr ) {
		// The handle pool is unregistered before the memory goes, so no lookup through the
		// registry reaches freed objects. The culler cells hold pointers to the objects, which is
		// why the loop has to finish before the delete below.
		g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_MAP_OBJECT );
		// a level still loaded (a start that failed half-way) leaves objects linked into the cullers' cells
		for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
			ObjectVisibilityCuller *culler = pool[i].GetCuller();
			if ( pool[i].IsInCullingGrid() && culler != nullptr ) {
				culler->RemoveObject( &pool[i] );
			}
		}
	}
	delete[] pool;
	delete handlePool;
	pool = nullptr;
	handlePool = nullptr;
	head = tail = NONE;
	liveCount = freeCount = freeHead = 0;
	randomTypeCount = 0;
	largestRadius = 0.0f;
	resourcesChanged = resourcesChangedLastStep = false;
	initialised = false;
}

void ObjectManager::Reset() {
	if ( !initialised ) {
		return;
	}
	// DeleteObject unlinks the head each time, so the loop ends when the list is empty. It runs
	// before the queue is rebuilt because each deletion also appends its slot to the queue.
	while ( head != NONE ) {
		DeleteObject( &pool[head] );
	}
	// The queue is refilled in ascending order whatever order the deletions left. Each level
	// therefore hands out slots in the same sequence, independent of what was played before.
	freeHead = 0;
	freeCount = 0;
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].ResetForPool();
		pool[i].InitHandle( i, OBJECT_KIND_MAP_OBJECT );
		freeQueue[freeCount++] = i;
		drawnNow[i] = drawnBefore[i] = 0;
	}
	largestRadius = 0.0f;
	resourcesChanged = resourcesChangedLastStep = false;
	ClearLimitCounts();
}

//===============================================================================
// Lists
//===============================================================================

void ObjectManager::Link( uint32_t slot ) {
	prev[slot] = tail;
	next[slot] = NONE;
	if ( tail != NONE ) {
		next[tail] = slot;
	} else {
		head = slot;
	}
	tail = slot;
	liveCount++;
	// Rises here and in Unlink, so a reader that remembers the value can tell that the list has
	// changed.
	listGeneration++;
}

// A missing neighbour means the slot was the head or the tail, and that end moves instead; for a
// lone object both become NONE. The slot must be linked: calling this for an unlinked one would
// take its NONE links for a one-element list and wipe both ends.
void ObjectManager::Unlink( uint32_t slot ) {
	if ( prev[slot] != NONE ) {
		next[prev[slot]] = next[slot];
	} else {
		head = next[slot];
	}
	if ( next[slot] != NONE ) {
		prev[next[slot]] = prev[slot];
	} else {
		tail = prev[slot];
	}
	next[slot] = prev[slot] = NONE;
	liveCount--;
	listGeneration++;
}

// Takes from the front of the ring while ReturnFree appends at the back, so a freed slot is reused
// only after all slots that were already waiting. That puts the longest gap between two objects
// sharing a slot.
uint32_t ObjectManager::TakeFree() {
	if ( freeCount == 0 ) {
		return NONE;
	}
	const uint32_t slot = freeQueue[freeHead];
	freeHead = ( freeHead + 1 ) % POOL_SIZE;
	freeCount--;
	return slot;
}

void ObjectManager::ReturnFree( uint32_t slot ) {
	// The write position is the front plus the number waiting, wrapped. With 2500 slots, after ten
	// were taken from a fresh queue, freeHead is 10 and freeCount 2490, so the returned slot lands
	// at index 0, the first place that was emptied.
	freeQueue[( freeHead + freeCount ) % POOL_SIZE] = slot;
	freeCount++;
}

Object *ObjectManager::GetFirst() const {
	return head != NONE ? &pool[head] : nullptr;
}

Object *ObjectManager::GetNext( const Object *o ) const {
	const uint32_t n = next[o->GetHandle().GetSlot()];
	return n != NONE ? &pool[n] : nullptr;
}

/*
================
ObjectManager::ProbeCollisionObjects

A vertical probe upward through the collision meshes of the live map objects: the lowest surface met (the first
object of the manager's order on equal heights) gives the height, its object the up axis. The meshes keep no hit
100 or more from a segment's start, so each object is probed from 50 below its origin to 50 above it rather than
from one far start that could never meet a surface.
================
*/
bool ObjectManager::ProbeCollisionObjects( float x, float y, float &height, Q_Vector &up ) const {
	constexpr float PROBE_REACH = 50.0f;
	const Object   *best = nullptr;
	float			bestHeight = 0.0f;
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		if ( o->IsReleased() || o->GetCollisionMeshCount() == 0 ) {
			continue;
		}
		// An object at z 20 is probed from -30 to 70. The start is the low end, so the nearest hit
		// that TestSegmentMeshes reports is that object's lowest surface on this vertical.
		const Q_Vector start( x, y, o->position.z - PROBE_REACH );
		const Q_Vector end( x, y, o->position.z + PROBE_REACH );
		Q_Vector	   point;
		Q_Vector	   normal;
		int32_t		   surface = 0;
		// The strict comparison keeps the earlier object in the list when two heights are equal,
		// so the result doesn't waver between them.
		if ( o->TestSegmentMeshes( start, end, point, normal, surface ) && ( best == nullptr || point.z < bestHeight ) ) {
			best = o;
			bestHeight = point.z;
		}
	}
	if ( best == nullptr ) {
		return false;
	}
	Q_Vector ax;
	Q_Vector ay;
	Q_Vector az;
	// The up axis is the object's own z axis, not the normal of the face that was hit. On a miss
	// neither height nor up is written, so callers must look at the return value first.
	best->orientation.GetAxes( ax, ay, az );
	height = bestHeight;
	up.Set( az.x, az.y, az.z );
	return true;
}

Object *ObjectManager::Resolve( ObjectHandle handle ) const {
	// Kind and range are checked before the slot is used as an index, since a handle may belong to
	// a unit or a building.
	if ( pool == nullptr || handle.IsNone() || handle.GetKind() != OBJECT_KIND_MAP_OBJECT || handle.GetSlot() >= POOL_SIZE ) {
		return nullptr;
	}
	Object *o = &pool[handle.GetSlot()];
	// The whole handle is compared, not just its slot. A slot is reused over time, and a handle
	// that differs from the one the object carries now gives null rather than the wrong object.
	return !o->IsReleased() && o->GetHandle() == handle ? o : nullptr;
}

//===============================================================================
// Creation and deletion
//===============================================================================

void ObjectManager::AfterCreate( Object *o ) {
	Link( o->GetHandle().GetSlot() );
	if ( o->ContainsResource() ) {
		resourcesChanged = true;
	}
	const float r = o->GetTypeValues()->radiusValue;
	// Only ever grows until Reset or Kill; deleting the largest object doesn't lower it. It is
	// thus an upper bound for the live objects, not their exact maximum.
	largestRadius = r > largestRadius ? r : largestRadius;
	const int32_t player = o->GetOwner();
	const int32_t type = o->GetType();
	if ( player >= 0 && player < 10 && GetTypeLimit( player, type ) != NO_LIMIT ) {
		const uint32_t slot = o->GetHandle().GetSlot();
		typeCounts[player][type]++;
		// The player and type are remembered per slot so that DeleteObject lowers exactly the
		// count raised here, without asking the object again.
		limitPlayer[slot] = static_cast<int16_t>( player );
		limitType[slot] = static_cast<int16_t>( type );
	}
}

/*
================
ObjectManager::CreateObject

Null when the player is at the type's limit without replacement, no slot is free or the type has no values.
With replacement the player's oldest object of the type dies first.
================
*/
Object *ObjectManager::CreateObject( int32_t type, int32_t player, const Q_Vector &where, const Q_Quaternion &rotation ) {
	const ObjectTypeValues *values = GetObjectTypeValues( type );
	if ( !initialised || values == nullptr ) {
		return nullptr;
	}
	// Replacement doesn't free a place by itself: the count falls in DeleteObject, not here. With
	// a limit of 3 and three objects, the fourth is created after the oldest is killed, and the
	// count reads 4 until the killed one is deleted.
	if ( IsAtTypeLimit( player, type ) ) {
		if ( !values->limitReplacement ) {
			return nullptr;
		}
		Object *oldest = FindOldestOfType( player, type );
		if ( oldest != nullptr && !oldest->IsDead() ) {
			oldest->Kill();
		}
	}
	const uint32_t slot = TakeFree();
	if ( slot == NONE ) {
		return nullptr;
	}
	Object *o = &pool[slot];
	if ( !o->Init( type, player, where, rotation, -1, g_GameClock.GetGameTime() ) ) {
		// A failed Init still moves the slot from the front of the queue to its back. The queue
		// order is part of the state hash, so even refused creations have to happen alike in every
		// run of the same simulation.
		ReturnFree( slot );
		return nullptr;
	}
	// The height above ground is 0, so the object stands on the terrain and the z of where isn't
	// kept.
	o->SetGroundPosition( where.x, where.y, 0.0f );
	AfterCreate( o );
	return o;
}

/*
================
ObjectManager::CreatePlacedObject

Type 544 draws a random type; game mode 2 places no resource objects; owned types take the record's player.
================
*/
Object *ObjectManager::CreatePlacedObject( const LevelObjectRecord &record ) {
	Q_Quaternion q, qy, qz;
	// The factor turns degrees into radians, 90 becoming about 1.5708. The three turns are
	// multiplied in the order x, y, z; quaternion products don't commute, so another order would
	// turn objects with more than one angle differently.
	q.SetAxisAngle( 1.0f, 0.0f, 0.0f, record.anglesDegrees.x * 0.017453292f );
	qy.SetAxisAngle( 0.0f, 1.0f, 0.0f, record.anglesDegrees.y * 0.017453292f );
	qz.SetAxisAngle( 0.0f, 0.0f, 1.0f, record.anglesDegrees.z * 0.017453292f );
	q *= qy;
	q *= qz;
	q.Normalize();
	Q_Vector where( record.position.x, record.position.y, record.position.z );
	if ( g_LevelTerrain != nullptr ) {
		// Positions are held 0.01 inside the terrain's edges. On a terrain 512 wide, x = 512
		// becomes 511.99 and x = -3 becomes 0.01. GetWorldHeight is the extent along y here, not
		// an elevation.
		const float w = g_LevelTerrain->GetWorldWidth() - 0.01f;
		const float d = g_LevelTerrain->GetWorldHeight() - 0.01f;
		where.x = where.x < 0.01f ? 0.01f : ( where.x > w ? w : where.x );
		where.y = where.y < 0.01f ? 0.01f : ( where.y > d ? d : where.y );
	}
	if ( record.type == RANDOM_OBJECT_TYPE ) {
		if ( randomTypeCount == 0 ) {
			return nullptr;
		}
		// The range includes both ends, hence the minus 1: five types give 0 to 4. From the record
		// a random object takes just position and angles; scale, variant, resource and player are
		// not used, and CreateObject applies the type limit.
		const int32_t r = g_ObjectRandom.GetIntInRange( 0, static_cast<int32_t>( randomTypeCount ) - 1 );
		return CreateObject( randomTypes[r], NATURE_SLOT, where, q );
	}
	const ObjectTypeValues *values = GetObjectTypeValues( record.type );
	if ( !initialised || values == nullptr ) {
		return nullptr;
	}
	if ( g_GameSetup.matchType == 2 && values->resourceKind != -1 ) {
		return nullptr;
	}
	// This path doesn't ask for the type limit, so a level may place more than the limit allows.
	// AfterCreate still counts the objects, and later calls to CreateObject see them.
	const uint32_t slot = TakeFree();
	if ( slot == NONE ) {
		return nullptr;
	}
	Object		 *o = &pool[slot];
	const int32_t owner = values->owned ? record.player : NATURE_SLOT;
	if ( !o->Init( record.type, owner, where, q, record.modelVariant, g_GameClock.GetGameTime() ) ) {
		ReturnFree( slot );
		return nullptr;
	}
	// The record holds an absolute height while SetGroundPosition wants the height above ground. A
	// record at z 12 over terrain at 10 passes 2.
	o->SetGroundPosition( where.x, where.y, where.z - ( g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( where.x, where.y ) : 0.0f ) );
	o->SetScale( Q_Vector( record.scale.x, record.scale.y, record.scale.z ) );
	if ( o->GetCompanion() != nullptr ) {
		o->GetCompanion()->SetScale( Q_Vector( record.scale.x, record.scale.y, record.scale.z ) );
	}
	o->SetContainedResource( static_cast<float>( record.resource ) );
	AfterCreate( o );
	return o;
}

uint32_t ObjectManager::CreateLevelObjects( const LevelObjectRecord *records, uint32_t count ) {
	uint32_t made = 0;
	for ( uint32_t i = 0; records != nullptr && i < count; i++ ) {
		// Refused records are skipped and don't stop the rest, so the result can be lower than
		// count.
		made += CreatePlacedObject( records[i] ) != nullptr ? 1u : 0u;
	}
	return made;
}

void ObjectManager::DeleteObject( Object *o ) {
	if ( o == nullptr || pool == nullptr ) {
		return;
	}
	const uint32_t slot = o->GetHandle().GetSlot();
	// Rejects an object that isn't from this pool, such as a copy elsewhere, and one already
	// released. A second call for the same object thus does nothing, which keeps its slot from
	// entering the queue twice.
	if ( slot >= POOL_SIZE || &pool[slot] != o || o->IsReleased() ) {
		return;
	}
	// The slot leaves the list before Release and enters the queue after it, so it is never both
	// listed and free.
	Unlink( slot );
	if ( limitPlayer[slot] != -1 ) {
		typeCounts[limitPlayer[slot]][limitType[slot]]--;
		limitPlayer[slot] = limitType[slot] = -1;
	}
	o->Release();
	ReturnFree( slot );
}

/*
================
ObjectManager::Update

Every live object once, in list order. The next object is taken before each update, so an object deleted
by its own update does not end the pass.
================
*/
void ObjectManager::SetModelDetail( uint32_t level, uint32_t time ) {
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		if ( WorldModel *m = o->GetModelInstance() ) {
			m->SetDetail( static_cast<int32_t>( level ), time );
		}
	}
}

void ObjectManager::Update( uint32_t gameTime ) {
	// The flag is handed on once per step. A resource object created after this line in step 5
	// shows in resourcesChangedLastStep from the start of step 6 until step 7 begins, so readers
	// see it for a full step whatever their place in the order.
	resourcesChangedLastStep = resourcesChanged;
	resourcesChanged = false;
	uint32_t slot = head;
	while ( slot != NONE ) {
		// Objects created during the pass go to the tail and are still updated in it, except those
		// created while the last object updates, as its successor was already read as NONE.
		const uint32_t following = next[slot];
		Object		  &o = pool[slot];
		if ( !o.Update( gameTime ) ) {
			DeleteObject( &o );
		}
		slot = following;
	}
}

//===============================================================================
// Limits, random types, drawn sets, queries
//===============================================================================

uint32_t ObjectManager::GetTypeLimit( int32_t, int32_t type ) const {
	const ObjectTypeValues *v = GetObjectTypeValues( type );
	// The limit is the same for every player, which is why the first parameter has no name. A
	// value of 0 or less means no limit.
	return v != nullptr && v->limitPerPlayer > 0 ? static_cast<uint32_t>( v->limitPerPlayer ) : NO_LIMIT;
}

uint32_t ObjectManager::CountOfType( int32_t player, int32_t type ) const {
	if ( player < 0 || player >= 10 || type < 0 || type >= NUM_OBJECT_TYPES || GetTypeLimit( player, type ) == NO_LIMIT ) {
		return 0;
	}
	return typeCounts[player][type];
}

bool ObjectManager::IsAtTypeLimit( int32_t player, int32_t type ) const {
	// At a limit of 3 a count of 3 is already full. For an unlimited type CountOfType gives 0, so
	// the comparison fails; it also gives 0 for a player outside 0 to 9, who therefore never
	// reaches a limit above 0.
	return GetTypeLimit( player, type ) <= CountOfType( player, type );
}

Object *ObjectManager::FindOldestOfType( int32_t player, int32_t type ) const {
	Object	*oldest = nullptr;
	uint32_t age = 0;
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		const uint32_t slot = o->GetHandle().GetSlot();
		// Matches by the tags set in AfterCreate, so objects that were not counted against a limit
		// are never chosen.
		if ( limitPlayer[slot] != player || limitType[slot] != type ) {
			continue;
		}
		const uint32_t since = g_GameClock.GetTimeSince( o->GetCreationTime() );
		// On equal ages the first in the list stays, which is the one created first. This settles
		// ties between objects created in the same step.
		if ( oldest == nullptr || since > age ) {
			oldest = o;
			age = since;
		}
	}
	return oldest;
}

void ObjectManager::SetRandomObjectTypes( const int32_t *types, uint32_t count ) {
	randomTypeCount = 0;
	for ( uint32_t i = 0; i < count && randomTypeCount < 64; i++ ) {
		randomTypes[randomTypeCount++] = types[i];
	}
}

// Must run before the frame's MarkDrawn calls, since it clears the current marks. WasDrawn reads
// those same marks, so between this call and MarkDrawn it answers false.
void ObjectManager::BeginDrawnFrame() {
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		drawnBefore[i] = drawnNow[i];
		drawnNow[i] = 0;
	}
}

void ObjectManager::MarkDrawn( const Object *o ) {
	const uint32_t slot = o->GetHandle().GetSlot();
	if ( slot < POOL_SIZE ) {
		drawnNow[slot] = 1;
	}
}

bool ObjectManager::WasDrawn( const Object *o ) const {
	const uint32_t slot = o->GetHandle().GetSlot();
	return slot < POOL_SIZE && drawnNow[slot] != 0;
}

namespace {

struct PointQuery {
	const ObjectManager *manager;
	Object				*found;
};

bool TakeFirstAtPoint( uint32_t id, void *data ) {
	PointQuery *q = static_cast<PointQuery *>( data );
	Object	   *o = q->manager->GetObjectAt( id );
	// Dead objects and those with a building on them are passed over and the query goes on, so
	// another object at the same point can still be found.
	if ( o != nullptr && !o->IsReleased() && !o->IsDead() && !o->HasHostBuilding() ) {
		q->found = o;
		return false;
	}
	return true;
}

} // namespace

Object *ObjectManager::FindObjectAt( float x, float y ) const {
	PointQuery query = { this, nullptr };
	// The category indexes are asked in array order and the secondary one last. The first match is
	// returned, so when objects overlap the index order decides and not the distance.
	for ( ProximityIndex &index : g_ObjectProximityIndexes ) {
		if ( index.IsInitialised() ) {
			index.QueryPoint( TakeFirstAtPoint, &query, x, y, true );
		}
		if ( query.found != nullptr ) {
			return query.found;
		}
	}
	if ( g_SecondaryObjectProximityIndex.IsInitialised() ) {
		g_SecondaryObjectProximityIndex.QueryPoint( TakeFirstAtPoint, &query, x, y, true );
	}
	return query.found;
}

//===============================================================================
// Frame and interface queries (presentation)
//===============================================================================

// The map objects of the main culler's last visible set, in its order.
#define FOR_VISIBLE_OBJECTS( o )                                                                                                       \
	Q_List<void>	   &visibleList_ = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_MAP_OBJECT );                              \
	Q_List<void>::Node *node_ = nullptr;                                                                                               \
	for ( void *data_ = visibleList_.GetFirst( &node_ ); data_ != nullptr; data_ = visibleList_.GetNextFromIterator( &node_, node_ ) ) \
		if ( Object *o = static_cast<Object *>( static_cast<BaseObject *>( data_ ) ); o != nullptr )

void ObjectManager::UpdateFrame( uint32_t t ) {
	// Time in units of 250 ms, so a frame of 50 ms gives a step of 0.2 and a highlight change
	// takes the same time at any frame rate.
	highlightStep = static_cast<float>( GameClock::TimeDifference( lastFrameTime, t ) ) / 250.0f;
	lastFrameTime = t;
	// The macro declares two locals ahead of its loop, so it fits once per scope and can't be the
	// body of an unbraced if. Inside it, continue and break act on the list walk.
	FOR_VISIBLE_OBJECTS( o ) {
		o->UpdateFrame( g_GameClock.GetRenderTime(), highlightStep );
	}
}

bool ObjectManager::IsFogVisible( const Object *o ) {
	return g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), o->position.x, o->position.y );
}

Object *ObjectManager::PickObject( const Q_Ray &ray, bool precise, bool skipExcluded ) {
	FOR_VISIBLE_OBJECTS( o ) {
		if ( o->IsReleased() || o->HasHostBuilding() || ( skipExcluded && o->GetTypeValues()->selectionExclusion ) ) {
			continue;
		}
		const ObjectCompanion *c = o->GetCompanion();
		// The && binds tighter than the ?:, so the companion decides alone when it answers hit
		// tests, and otherwise the object's own boxes do. The first hit in the visible set's order
		// wins, which need not be the nearest.
		if ( c != nullptr && c->AnswersHitTests() ? c->HitTest( ray, precise ) : o->TestRay( ray, precise ) ) {
			return o;
		}
	}
	return nullptr;
}

Object *ObjectManager::FindObjectHitByRay( const Q_Ray &ray, bool precise, bool skipExcluded, bool occludersOnly, float distance ) {
	FOR_VISIBLE_OBJECTS( o ) {
		if ( o->IsReleased() || o->HasHostBuilding() || ( skipExcluded && o->GetTypeValues()->selectionExclusion ) ||
			 ( occludersOnly && ( o->GetTypeValues() == nullptr || !o->GetTypeValues()->occluder ) ) ) {
			continue;
		}
		// Projects the object's origin onto the ray, with distance measured in lengths of the
		// direction vector. For a direction of (1, 0, 0) an object 30 ahead and 5 aside gives 30,
		// so a distance of 30 skips it and 31 lets it through to the hit test.
		const Q_Vector d = o->position - ray.origin;
		if ( !( d.x * ray.direction.x + d.y * ray.direction.y + d.z * ray.direction.z < distance ) ) {
			continue;
		}
		const ObjectCompanion *c = o->GetCompanion();
		if ( c != nullptr && c->AnswersHitTests() ? c->HitTest( ray, precise ) : o->TestRay( ray, precise ) ) {
			return o;
		}
	}
	return nullptr;
}

void ObjectManager::UpdateHover( const Q_Ray &ray ) {
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	FOR_VISIBLE_OBJECTS( o ) {
		if ( o->IsDead() || o->IsReleased() ) {
			continue;
		}
		if ( o->IsHiddenUntilSeen() && !o->IsSeenByPlayer( local ) ) {
			continue;
		}
		const bool units = g_ObjectServices.selectionHasUnits != nullptr && g_ObjectServices.selectionHasUnits();
		// While units are selected no object gets the hover, and one that has it loses it in the
		// branch below.
		if ( o->TestRay( ray, false ) && !units ) {
			if ( g_ObjectServices.setHoverObject != nullptr ) {
				g_ObjectServices.setHoverObject( o->GetHandle() );
			}
		} else if ( o->IsHovered() && g_ObjectServices.clearHover != nullptr ) {
			g_ObjectServices.clearHover( o->GetHandle() );
		}
	}
}

// With Shift held and an object selected nothing changes (false); otherwise the hover and the selection
// of every visible object are cleared.
bool ObjectManager::ClearForSelection() {
	const bool shift = g_ObjectServices.isShiftDown != nullptr && g_ObjectServices.isShiftDown();
	if ( shift && g_ObjectServices.hasSelectedObject != nullptr && g_ObjectServices.hasSelectedObject() ) {
		return false;
	}
	// The walk takes the whole live list, not the visible set, so a selected object that has gone
	// out of view is cleared as well.
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		if ( o->IsHovered() && g_ObjectServices.clearHover != nullptr ) {
			g_ObjectServices.clearHover( o->GetHandle() );
		}
		if ( o->IsSelected() && g_ObjectServices.clearSelection != nullptr ) {
			g_ObjectServices.clearSelection( o->GetHandle(), true );
		}
	}
	return true;
}

void ObjectManager::ClickSelect( const Q_Ray &ray ) {
	if ( !ClearForSelection() ) {
		return;
	}
	FOR_VISIBLE_OBJECTS( o ) {
		// The selection was already cleared above, so a click that hits nothing leaves no object
		// selected, unless Shift stopped the call. Objects under the local player's fog can't be
		// clicked.
		if ( !o->IsDead() && !o->IsReleased() && IsFogVisible( o ) && o->TestRay( ray, false ) ) {
			if ( g_ObjectServices.selectObject != nullptr ) {
				g_ObjectServices.selectObject( o->GetHandle() );
			}
			return;
		}
	}
}

void ObjectManager::RectSelect( const float rect[4] ) {
	if ( !ClearForSelection() ) {
		return;
	}
	Object *last = nullptr;
	FOR_VISIBLE_OBJECTS( o ) {
		if ( !o->IsDead() && !o->IsReleased() && IsFogVisible( o ) && o->TestSelectionRect( rect ) ) {
			// Later matches overwrite earlier ones, so a rectangle over several objects selects
			// one, the last in the visible set's order.
			last = o;
		}
	}
	if ( last != nullptr && g_ObjectServices.selectObject != nullptr ) {
		g_ObjectServices.selectObject( last->GetHandle() );
	}
}

void ObjectManager::RectHover( const float rect[4] ) {
	// Sorts the corners so that the smaller values come first, whichever way the rectangle was
	// dragged: {300, 40, 100, 200} becomes {100, 40, 300, 200}.
	const float ordered[4] = { rect[0] < rect[2] ? rect[0] : rect[2], rect[1] < rect[3] ? rect[1] : rect[3],
							   rect[0] < rect[2] ? rect[2] : rect[0], rect[1] < rect[3] ? rect[3] : rect[1] };
	FOR_VISIBLE_OBJECTS( o ) {
		if ( o->IsDead() || o->IsReleased() ) {
			continue;
		}
		const bool units = g_ObjectServices.selectionHasUnits != nullptr && g_ObjectServices.selectionHasUnits();
		if ( IsFogVisible( o ) && o->TestSelectionRect( ordered ) && !units ) {
			if ( g_ObjectServices.setHoverObject != nullptr ) {
				g_ObjectServices.setHoverObject( o->GetHandle() );
			}
		} else if ( o->IsHovered() && g_ObjectServices.clearHover != nullptr ) {
			g_ObjectServices.clearHover( o->GetHandle() );
		}
	}
}

#undef FOR_VISIBLE_OBJECTS

void ObjectManager::TintObjects( float x, float y, float radius, bool on ) {
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		if ( o->IsDead() ) {
			continue;
		}
		const float dx = o->position.x - x;
		const float dy = o->position.y - y;
		// Compares squares, which saves the root and includes objects exactly on the edge. Height
		// plays no part, so the area is an upright cylinder.
		if ( dx * dx + dy * dy <= radius * radius ) {
			o->SetCorrupted( on );
		}
	}
}

// The order of the calls is part of the result, so a field added here changes every hash.
void ObjectManager::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( liveCount );
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		o->AddToStateHash( hash );
	}
	hash.AddU32( freeCount );
	// Walks the queue from its front rather than by array index. The order decides which slots,
	// and so which handles, coming objects get, and a difference shows here before any object is
	// created from it.
	for ( uint32_t i = 0; i < freeCount; i++ ) {
		hash.AddU32( freeQueue[( freeHead + i ) % POOL_SIZE] );
	}
	hash.AddBool( resourcesChanged );
	hash.AddBool( resourcesChangedLastStep );
	for ( Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		const uint32_t slot = o->GetHandle().GetSlot();
		if ( limitPlayer[slot] != -1 ) {
			hash.AddU32( o->GetHandle().word );
			hash.AddI32( limitPlayer[slot] );
		}
	}
}

//===============================================================================
// Bindings
//===============================================================================

namespace {

class ObjectsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_ObjectManager.Update( t ); }
};

ObjectsStep s_ObjectsStep;

} // namespace

void BindWorldObjects() {
	// These lambdas capture nothing, which lets them convert to the plain function pointers of the
	// service tables; they reach the manager through its global.
	g_FlammableResolvers.resolveMapObject = []( ObjectHandle h ) -> FlammableObject * { return g_ObjectManager.Resolve( h ); };
	g_FlammableResolvers.tintObjects = []( float x, float y, float r, bool on ) { g_ObjectManager.TintObjects( x, y, r, on ); };
	g_GameInitServices.setUpLevelObjects = []( bool newGame ) {
		// a saved game's objects were read just before: they stay
		if ( newGame ) {
			g_ObjectManager.Reset();
		}
		// Unregistering first keeps a repeated level setup from registering the step twice.
		g_SimulationStep.Unregister( SIM_MAP_OBJECTS );
		g_SimulationStep.Register( SIM_MAP_OBJECTS, &s_ObjectsStep );
		if ( newGame ) {
			// Map objects come first, then obstacles, buildings, units and last the visual
			// objects. For a saved game only the obstacles and the visual objects are set up here.
			CreateLevelMapObjects();
		}
		if ( g_GameInitServices.setUpLevelObstacles != nullptr ) {
			g_GameInitServices.setUpLevelObstacles();
		}
		if ( newGame && g_GameInitServices.placeLevelBuildings != nullptr ) {
			g_GameInitServices.placeLevelBuildings();
		}
		if ( newGame && g_GameInitServices.placeLevelUnits != nullptr ) {
			g_GameInitServices.placeLevelUnits();
		}
		SetUpLevelVisualObjects();
	};
	g_ObjectServices.getTerrainHeight = []( float x, float y ) { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; };
	// Without a terrain the extent is so large that clamping a position to it has no practical
	// effect.
	g_ObjectServices.getWorldWidth = []() { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() : 1.0e9f; };
	g_ObjectServices.getWorldDepth = []() { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() : 1.0e9f; };
	g_ObjectServices.wasDrawn = []( const Object *o ) { return g_ObjectManager.WasDrawn( o ); };
	g_ObjectServices.getCameraEye = []( Q_Vector &eye ) {
		if ( g_AppServices.getCameraEye == nullptr ) {
			return false;
		}
		const bool script = g_AppServices.isScriptCameraActive != nullptr && g_AppServices.isScriptCameraActive();
		// The flag is the negation: false while the script camera is active, true otherwise.
		g_AppServices.getCameraEye( !script, eye );
		return true;
	};
}

// Takes back what BindWorldObjects set and leaves the simulation step, so no later step or service
// call reaches the manager through these entries.
void UnbindWorldObjects() {
	g_FlammableResolvers.resolveMapObject = nullptr;
	g_FlammableResolvers.tintObjects = nullptr;
	g_GameInitServices.setUpLevelObjects = nullptr;
	g_ObjectServices.getTerrainHeight = nullptr;
	g_ObjectServices.getWorldWidth = nullptr;
	g_ObjectServices.getWorldDepth = nullptr;
	g_ObjectServices.wasDrawn = nullptr;
	g_ObjectServices.getCameraEye = nullptr;
	g_SimulationStep.Unregister( SIM_MAP_OBJECTS );
}
