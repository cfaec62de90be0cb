/*
 * Tracks the units tied to a building: garrison, workers inside, builders, work slot occupants and
 * attackers. Garrisoned units and workers are in limbo, outside the world, so entering limbo goes
 * with joining a list, and leaving undoes both. Unit lists hold plain pointers, while attackers
 * are kept as handles and looked up again when pruned. Most facts about units come through
 * optional function pointers in g_BuildingServices, each with a fallback for null. Work slots and
 * the exit point are derived from the footprint box.
 */
#include <cfloat>

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

static constexpr int32_t  ORDER_HARVEST = 13;
static constexpr int32_t  ORDER_MINE_SUPPLIES = 14;
static constexpr int32_t  SUBORDER_ATTACK_BUILDING = 10;
static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
// The largest whole seconds of work that stay a valid millisecond count.
static constexpr float	  MAX_WORK_SECONDS = 4294967.0f;

// ---- behaviour facts of a unit ----

static int32_t CurrentOrderType( const Unit *unit ) {
	// A bound service answers instead of the unit's own state; the helpers below follow the same
	// pattern. Without a state or an order the result is -1, which matches neither work order.
	if ( g_BuildingServices.getCurrentOrderType != nullptr ) {
		return g_BuildingServices.getCurrentOrderType( unit );
	}
	UnitState *s = GetUnitState( unit );
	UnitOrder *order = s != nullptr ? s->GetCurrentOrder() : nullptr;
	return order != nullptr ? order->type : -1;
}

static bool IsDeadOrIncapacitated( const Unit *unit ) {
	if ( g_BuildingServices.isDeadOrIncapacitated != nullptr ) {
		return g_BuildingServices.isDeadOrIncapacitated( unit );
	}
	UnitState *s = GetUnitState( unit );
	// A unit without a state counts as dead, so PruneList drops it from the attackers.
	return s == nullptr || s->IsDead() || s->IsIncapacitated();
}

static uint32_t AttackedBuilding( const Unit *unit ) {
	if ( g_BuildingServices.getAttackedBuilding != nullptr ) {
		return g_BuildingServices.getAttackedBuilding( unit );
	}
	UnitState	 *s = GetUnitState( unit );
	UnitSuborder *sub = s != nullptr ? s->GetCurrentSuborder() : nullptr;
	// The suborder's building data is read only for this type; other suborders report no building.
	if ( sub == nullptr || sub->type != SUBORDER_ATTACK_BUILDING ) {
		return NO_HANDLE;
	}
	return sub->GetDataBuildingID();
}

static uint32_t LimboTime( const Unit *unit ) {
	// Without the service the start reads as 0, so the time inside is measured from the clock's
	// zero.
	return g_BuildingServices.getLimboTime != nullptr ? g_BuildingServices.getLimboTime( unit ) : 0u;
}

static void LeaveLimbo( Unit *unit ) {
	if ( g_BuildingServices.leaveLimbo != nullptr ) {
		g_BuildingServices.leaveLimbo( unit );
	}
}

static Q_List<Unit>::Node *FindUnitNode( const Q_List<Unit> &list, const Unit *unit ) {
	for ( Q_List<Unit>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data == unit ) {
			return n;
		}
	}
	return nullptr;
}

// ---- garrison ----

/*
================
Building::CanGarrison
================
*/
bool Building::CanGarrison( const Unit *unit ) const {
	if ( unit == nullptr || IsDead() || typeRecord == nullptr || !BuildingTypeValue::TakesGarrison( *typeRecord ) ) {
		return false;
	}
	// Forced entry skips the capacity, owner and unit type tests, but not the checks above for a
	// live building that takes a garrison.
	if ( g_BuildingServices.hasForcedEntry != nullptr && g_BuildingServices.hasForcedEntry( unit ) ) {
		return true;
	}
	const int32_t capacity = BuildingTypeValue::GarrisonCapacity( *typeRecord );
	// A capacity of 0 or less admits no ordinary unit. The count is widened to 64 bits so that it
	// compares correctly with the signed capacity.
	if ( capacity <= 0 || static_cast<int64_t>( garrison.GetCount() ) >= capacity ) {
		return false;
	}
	if ( unit->GetPlayer() != owner ) {
		return false;
	}
	// With no service bound the answer is false, so only forced entry can work then.
	return g_BuildingServices.unitTypeMayGarrison != nullptr && g_BuildingServices.unitTypeMayGarrison( unit );
}

/*
================
Building::GarrisonUnit

Takes the unit out of the world into limbo 1; false when it may not enter.
================
*/
bool Building::GarrisonUnit( Unit *unit ) {
	if ( !CanGarrison( unit ) ) {
		return false;
	}
	if ( g_BuildingServices.removeUnitFromSelection != nullptr ) {
		g_BuildingServices.removeUnitFromSelection( unit );
	}
	if ( g_BuildingServices.enterLimbo != nullptr ) {
		g_BuildingServices.enterLimbo( unit, LIMBO_GARRISON );
	}
	// The unit joins the list after entering limbo and before the notification, so the callback
	// already finds it inside.
	garrison.Append( unit );
	if ( g_BuildingServices.onUnitGarrisoned != nullptr ) {
		g_BuildingServices.onUnitGarrisoned( unit, this );
	}
	return true;
}

/*
================
Building::GetGarrisonedUnit
================
*/
Unit *Building::GetGarrisonedUnit( uint32_t index ) const {
	uint32_t i = 0;
	for ( Q_List<Unit>::Node *n = garrison.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( i == index ) {
			return n->data;
		}
	}
	// Null past the end is what ReleaseGarrisonedUnit relies on to ignore a bad index.
	return nullptr;
}

/*
================
Building::GetGarrisonIndex
================
*/
int32_t Building::GetGarrisonIndex( const Unit *unit ) const {
	int32_t i = 0;
	for ( Q_List<Unit>::Node *n = garrison.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( n->data == unit ) {
			return i;
		}
	}
	return -1;
}

/*
================
Building::ReleaseGarrisonedUnit

The unit leaves limbo and runs to the exit position; nothing past the end.
================
*/
void Building::ReleaseGarrisonedUnit( uint32_t index ) {
	Unit *u = GetGarrisonedUnit( index );
	if ( u == nullptr ) {
		return;
	}
	// The unit leaves limbo and the list before it gets an order, so the move is issued to a unit
	// that is back in the world.
	LeaveLimbo( u );
	garrison.RemoveValue( u );
	Q_Vector p;
	// A radius of 0 adds no extra step beyond the footprint's edge.
	GetExitPosition( p, 0.0f );
	if ( g_BuildingServices.issueExitMove != nullptr ) {
		g_BuildingServices.issueExitMove( u, p );
	} else {
		g_OrderPool.IssueMove( u, p, true, true, ISSUE_REPLACE, false );
	}
}

/*
================
Building::LetOutDyingUnit
================
*/
bool Building::LetOutDyingUnit( Unit *unit ) {
	// Checked first so that a unit in limbo for another reason is not pulled out. Unlike a normal
	// release, no move order follows.
	if ( GetGarrisonIndex( unit ) == -1 ) {
		return false;
	}
	garrison.RemoveValue( unit );
	LeaveLimbo( unit );
	return true;
}

/*
================
Building::ReleaseUnit
================
*/
void Building::ReleaseUnit( Unit *unit ) {
	const int32_t index = GetGarrisonIndex( unit );
	if ( index != -1 ) {
		ReleaseGarrisonedUnit( static_cast<uint32_t>( index ) );
	}
}

// Releases index 0 as many times as the garrison count at the start.
void Building::ReleaseAllGarrisoned() {
	const uint32_t count = garrison.GetCount();
	// Each release shifts the list, so a rising index would skip units: from A, B, C, index 0
	// frees A, index 1 then frees C, and index 2 finds nothing while B stays. The count read up
	// front also bounds the loop.
	for ( uint32_t i = 0; i < count; i++ ) {
		ReleaseGarrisonedUnit( 0 );
	}
}

/*
================
Building::GetGarrisonDetectionRadius
================
*/
float Building::GetGarrisonDetectionRadius() const {
	float radius = 0.0f;
	for ( Q_List<Unit>::Node *n = garrison.GetHeadNode(); n != nullptr; n = n->next ) {
		// Without the service the mode reads as 0, so no unit counts and the radius stays 0.
		const int32_t mode = g_BuildingServices.getLimboMode != nullptr ? g_BuildingServices.getLimboMode( n->data ) : 0;
		if ( mode != LIMBO_GARRISON || g_BuildingServices.canDetectHidden == nullptr || !g_BuildingServices.canDetectHidden( n->data ) ) {
			continue;
		}
		const float r = n->data->GetSightRadius();
		// The farthest-seeing detector decides and radii do not add up: 10 and 14 give 14.
		if ( r > radius ) {
			radius = r;
		}
	}
	return radius;
}

/*
================
Building::GetGarrisonDetectionFlags
================
*/
uint32_t Building::GetGarrisonDetectionFlags() const {
	uint32_t flags = 0;
	for ( Q_List<Unit>::Node *n = garrison.GetHeadNode(); n != nullptr; n = n->next ) {
		const int32_t mode = g_BuildingServices.getLimboMode != nullptr ? g_BuildingServices.getLimboMode( n->data ) : 0;
		if ( mode != LIMBO_GARRISON || g_BuildingServices.canDetectHidden == nullptr || !g_BuildingServices.canDetectHidden( n->data ) ) {
			continue;
		}
		// Uses the same filter as the radius, so both answers describe the same units; their flags
		// are merged.
		flags |= g_BuildingServices.getDetectionFlags != nullptr ? g_BuildingServices.getDetectionFlags( n->data ) : 0u;
	}
	return flags;
}

// The 1000 ms fade of a unit that went in; presentation only.
static void FadeLimboUnit( Unit *unit, uint32_t frameTime ) {
	// The fade falls from 1 to 0 over the period: 250 ms after entry it is 0.75. Once the time is
	// up the unit is no longer drawn from here.
	const uint32_t elapsed = GameClock::TimeDifference( LimboTime( unit ), frameTime );
	if ( elapsed >= Building::LIMBO_FADE ) {
		return;
	}
	if ( g_BuildingServices.setUnitFade != nullptr ) {
		g_BuildingServices.setUnitFade( unit, 1.0f - static_cast<float>( elapsed ) / static_cast<float>( Building::LIMBO_FADE ) );
	}
	if ( g_BuildingServices.drawLimboUnit != nullptr ) {
		g_BuildingServices.drawLimboUnit( unit );
	}
}

/*
================
Building::UpdateGarrisonedUnitsVisual

Per frame; a garrisoned unit outside limbo 1 is a broken invariant.
================
*/
void Building::UpdateGarrisonedUnitsVisual( uint32_t frameTime ) {
	for ( Q_List<Unit>::Node *n = garrison.GetHeadNode(); n != nullptr; n = n->next ) {
		// Here a missing service defaults to the garrison mode, unlike in the detection methods,
		// so that its absence does not raise the fatal error.
		const int32_t mode = g_BuildingServices.getLimboMode != nullptr ? g_BuildingServices.getLimboMode( n->data ) : LIMBO_GARRISON;
		if ( mode != LIMBO_GARRISON ) {
			FatalBuilding( u"UNKNOWN LIMBO UNIT IN BUILDING!", u"Building::UpdateGarrisonedUnitsVisual" );
		}
		FadeLimboUnit( n->data, frameTime );
	}
}

// ---- workers inside ----

/*
================
Building::TakeWorkerInside
================
*/
void Building::TakeWorkerInside( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	if ( g_BuildingServices.enterLimbo != nullptr ) {
		g_BuildingServices.enterLimbo( unit, LIMBO_WORKING );
	}
	workersInside.Append( unit );
}

/*
================
Building::ReleaseWorkerInside
================
*/
void Building::ReleaseWorkerInside( Unit *unit ) {
	// A unit that is not on this list keeps its limbo, so a garrisoned one is not let out by
	// mistake.
	if ( FindUnitNode( workersInside, unit ) == nullptr ) {
		return;
	}
	workersInside.RemoveValue( unit );
	LeaveLimbo( unit );
}

/*
================
Building::IsWorkerInside
================
*/
bool Building::IsWorkerInside( const Unit *unit ) const {
	return FindUnitNode( workersInside, unit ) != nullptr;
}

/*
================
Building::UpdateWorkersInside

Per step: a worker whose whole seconds of work are over takes its load and leaves.
================
*/
void Building::UpdateWorkersInside( uint32_t now ) {
	Q_List<Unit>::Node *next = nullptr;
	for ( Q_List<Unit>::Node *n = workersInside.GetHeadNode(); n != nullptr; n = next ) {
		// Read now because the node may be removed before the loop moves on.
		next = n->next;
		Unit		  *unit = n->data;
		const uint32_t t = GameClock::TimeDifference( LimboTime( unit ), now );
		const int32_t  order = CurrentOrderType( unit );
		// A worker whose order has changed, or whose resource object is gone, is turned out at
		// once, and its carried amounts stay as they were.
		if ( ( order != ORDER_MINE_SUPPLIES && order != ORDER_HARVEST ) || linkedObject == nullptr ) {
			LeaveLimbo( unit );
			workersInside.Remove( n );
			continue;
		}
		const float load = g_BuildingServices.getHarvestLoad != nullptr ? g_BuildingServices.getHarvestLoad( linkedObject ) : 0.0f;
		const float rate = g_BuildingServices.getHarvestRate != nullptr ? g_BuildingServices.getHarvestRate( linkedObject ) : 0.0f;
		// A rate of 0 or less, or a quotient past the millisecond range, would overflow the truncation.
		float		seconds = rate > 0.0f ? load / rate : 0.0f;
		// The negated test sends NaN to 0 along with the other unusable results; with 0 seconds
		// the worker is done as soon as any time has passed.
		if ( !( seconds > 0.0f ) ) {
			seconds = 0.0f;
		} else if ( seconds > MAX_WORK_SECONDS ) {
			seconds = MAX_WORK_SECONDS;
		}
		// The fraction is dropped: a load of 50 at rate 8 is 6.25 seconds, taken as 6, and the
		// worker stays until more than 6000 ms have passed. At the upper limit the product is
		// 4294967000, which still fits 32 bits.
		const uint32_t work = static_cast<uint32_t>( static_cast<int32_t>( seconds ) );
		if ( t <= work * 1000u ) {
			continue;
		}
		const bool			  mining = order == ORDER_MINE_SUPPLIES;
		const UnitTypeRecord *unitType = unit->GetTypeRecord();
		const float			  capacity = unitType != nullptr ? ( mining ? UnitTypeValue::OreCapacity( *unitType ) : UnitTypeValue::FoodCapacity( *unitType ) ) : 0.0f;
		const float			  before = linkedObject->GetContainedResource();
		// The worker takes the smaller of what is left and what it can carry: 30 left with
		// capacity 50 gives 30. A missing type row means capacity 0 and an empty load.
		const float			  amount = before < capacity ? before : capacity;
		if ( mining ) {
			// The load is assigned, not added, so it replaces what the unit carried before.
			unit->carriedOre = amount;
		} else {
			unit->carriedFood = amount;
		}
		// A remainder below 1 is wiped: 50.4 less 50 would leave 0.4 and becomes 0. The exact
		// comparison with 0 below depends on this.
		if ( before - amount < 1.0f ) {
			linkedObject->SetContainedResource( 0.0f );
		} else {
			linkedObject->SetContainedResource( before - amount );
		}
		const float after = linkedObject->GetContainedResource();
		if ( unit->GetPlayer() == g_PlayerManager.GetLocalPlayerSlot() && g_BuildingServices.playResourceNotice != nullptr ) {
			const int32_t side = unitType != nullptr ? unitType->field8 : -1;
			const float	  low = static_cast<float>( mining ? g_BuildingRules.oreLowThreshold : g_BuildingRules.foodLowThreshold );
			// Notices mark a crossing, not a level: with a threshold of 100, going from 120 to 70
			// gives the low notice and 70 to 20 gives none. Exhaustion is tested first, so a fall
			// from above the threshold straight to 0 gives one notice.
			if ( before > 0.0f && after == 0.0f ) {
				g_BuildingServices.playResourceNotice( side, mining, true );
			} else if ( before > low && after <= low ) {
				g_BuildingServices.playResourceNotice( side, mining, false );
			}
		}
		LeaveLimbo( unit );
		workersInside.Remove( n );
	}
}

/*
================
Building::FadeWorkersInside
================
*/
void Building::FadeWorkersInside( uint32_t frameTime ) {
	for ( Q_List<Unit>::Node *n = workersInside.GetHeadNode(); n != nullptr; n = n->next ) {
		FadeLimboUnit( n->data, frameTime );
	}
}

// ---- builders ----

void Building::AddBuilder( Unit *unit ) {
	// A unit is listed once however often it is added.
	if ( unit != nullptr && !HasBuilder( unit ) ) {
		builders.Append( unit );
	}
}

void Building::RemoveBuilder( Unit *unit ) {
	builders.RemoveValue( unit );
}

bool Building::HasBuilder( const Unit *unit ) const {
	return FindUnitNode( builders, unit ) != nullptr;
}

// ---- work slots ----

/*
================
Building::LayoutWorkSlots

Slots at equal angular steps where rays from the origin meet the footprint box; at most 16.
================
*/
void Building::LayoutWorkSlots( bool clearOccupants ) {
	int32_t count = typeRecord != nullptr ? BuildingTypeValue::WorkSlotCount( *typeRecord ) : 0;
	// The slot array has a fixed size, so a larger table value must be cut before the count is
	// used as a loop limit.
	if ( count > MAX_WORK_SLOTS ) {
		count = MAX_WORK_SLOTS;
	} else if ( count < 0 ) {
		count = 0;
	}
	workSlotCount = count;
	if ( count == 0 ) {
		if ( clearOccupants ) {
			// Clears the whole array, because the count is already 0 and could no longer guide the
			// loop.
			for ( BuildingWorkSlot &s : workSlots ) {
				s.occupant = nullptr;
			}
		}
		return;
	}
	const float	  step = Q_TWO_PI / static_cast<float>( count );
	Q_OrientedBox box;
	const bool	  hasBox = GetAttachmentPointTransform( POINT_FOOTPRINT, 0, box );
	for ( int32_t i = 0; i < count; i++ ) {
		BuildingWorkSlot &slot = workSlots[i];
		if ( clearOccupants ) {
			slot.occupant = nullptr;
		}
		Q_Quaternion turn;
		// Slot 0 looks along negative y and the others follow in equal turns about z; with 4 slots
		// each step is a quarter turn.
		turn.SetAxisAngle( 0.0f, 0.0f, 1.0f, static_cast<float>( i ) * step );
		Q_Vector d( 0.0f, -1.0f, 0.0f, 0.0f );
		turn.RotateVector( d );
		// Without a footprint box the slots all lie at the building's origin.
		Q_Vector hit( 0.0f, 0.0f, 0.0f, 1.0f );
		if ( hasBox ) {
			box.IntersectRay( Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), d, hit, false );
		}
		// Stored relative to the building and turned into world coordinates on request, so moving
		// or turning the building needs no new layout.
		slot.position = Q_Vector( hit.x, hit.y, hit.z, 1.0f );
	}
}

/*
================
Building::RefreshWorkSlots

Lays the slots out again keeping their occupants and rebuilds the fire emitters.
================
*/
void Building::RefreshWorkSlots() {
	LayoutWorkSlots( false );
	CreateFireEmitters();
}

Unit *Building::GetWorkSlotOccupant( int32_t n ) const {
	// Tested against the current count rather than the array size, so entries left beyond a
	// smaller count are not reported.
	return n >= 0 && n < workSlotCount ? workSlots[n].occupant : nullptr;
}

void Building::SetWorkSlotOccupant( int32_t n, Unit *unit ) {
	if ( n >= 0 && n < workSlotCount ) {
		workSlots[n].occupant = unit;
	}
}

void Building::ClearWorkSlotOccupant( const Unit *unit ) {
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		if ( workSlots[i].occupant == unit ) {
			workSlots[i].occupant = nullptr;
		}
	}
}

int32_t Building::FindWorkSlotOfUnit( const Unit *unit ) const {
	// Null marks a free slot, so without this test a null unit would be found in the first free
	// one.
	if ( unit == nullptr ) {
		return -1;
	}
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		if ( workSlots[i].occupant == unit ) {
			return i;
		}
	}
	return -1;
}

bool Building::AreAllWorkSlotsOccupied() const {
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		if ( workSlots[i].occupant == nullptr ) {
			return false;
		}
	}
	// A building without slots also counts as fully occupied.
	return true;
}

Q_Vector Building::GetWorkSlotRelativePosition( int32_t n ) const {
	return n >= 0 && n < workSlotCount ? workSlots[n].position : Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
}

/*
================
Building::GetWorkSlotPosition

The slot turned and moved with the building, on the ground.
================
*/
Q_Vector Building::GetWorkSlotPosition( int32_t n ) const {
	Q_Vector p = GetWorkSlotRelativePosition( n );
	// Turned before the building's position is added; the other way round, that position would be
	// turned about the world origin too.
	orientation.RotateVector( p );
	p = Q_Vector( p.x + position.x, p.y + position.y, 0.0f, 1.0f );
	p.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( p.x, p.y ) : 0.0f;
	return p;
}

/*
================
Building::FindNearestWorkSlot

The slot nearest the point in x and y; the first wins ties. Index 16 and the largest float when none.
================
*/
bool Building::FindNearestWorkSlot( const Q_Vector &point, int32_t &outIndex, float &outDistanceSquared, bool freeOnly ) const {
	// One past the largest valid index, so callers must check the result before using it.
	outIndex = MAX_WORK_SLOTS;
	outDistanceSquared = FLT_MAX;
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		if ( freeOnly && workSlots[i].occupant != nullptr ) {
			continue;
		}
		const float d = GetWorkSlotPosition( i ).DistanceSquared2D( point );
		if ( d < outDistanceSquared ) {
			outDistanceSquared = d;
			outIndex = i;
		}
	}
	return outIndex != MAX_WORK_SLOTS;
}

// ---- attackers ----

static void AddOnce( Q_ValueList<int32_t> &list, uint32_t handle ) {
	// A handle of 0 is not stored, and a handle already listed is not added again. The cast to
	// signed keeps the 32 bits, so the value converts back unchanged.
	if ( handle == 0 || list.Find( static_cast<int32_t>( handle ) ) != nullptr ) {
		return;
	}
	list.Append( static_cast<int32_t>( handle ) );
}

static void RemoveEvery( Q_ValueList<int32_t> &list, uint32_t handle ) {
	Q_ValueList<int32_t>::Node *n;
	// The search starts afresh after each removal, so a removed node is not used to find the next.
	while ( ( n = list.Find( static_cast<int32_t>( handle ) ) ) != nullptr ) {
		list.RemoveNode( n );
	}
}

static int32_t CursorValue( const int32_t *value ) {
	// Callers see -1 when the walk is over, or at once for an empty list.
	return value != nullptr ? *value : -1;
}

void Building::AddMeleeAttacker( uint32_t handle ) {
	AddOnce( meleeAttackers, handle );
}

void Building::AddRangedAttacker( uint32_t handle ) {
	AddOnce( rangedAttackers, handle );
}

void Building::RemoveMeleeAttacker( uint32_t handle ) {
	RemoveEvery( meleeAttackers, handle );
}

void Building::RemoveRangedAttacker( uint32_t handle ) {
	RemoveEvery( rangedAttackers, handle );
}

int32_t Building::GetFirstMeleeAttacker() {
	// The walk's position is kept in the list, not by the caller, so start here before asking for
	// the next one, and do not nest two walks over the same list.
	return CursorValue( meleeAttackers.GetFirst() );
}

int32_t Building::GetNextMeleeAttacker() {
	return CursorValue( meleeAttackers.GetNext() );
}

int32_t Building::GetFirstRangedAttacker() {
	return CursorValue( rangedAttackers.GetFirst() );
}

int32_t Building::GetNextRangedAttacker() {
	return CursorValue( rangedAttackers.GetNext() );
}

// Drops every handle whose unit is gone, dead, incapacitated or no longer attacks this building.
static void PruneList( Q_ValueList<int32_t> &list, uint32_t building ) {
	Q_ValueList<int32_t>::Node *next = nullptr;
	for ( Q_ValueList<int32_t>::Node *n = list.GetHeadNode(); n != nullptr; n = next ) {
		next = n->next;
		const Unit *unit = g_UnitManager.GetUnitByHandleWord( static_cast<uint32_t>( n->data ) );
		// The null test must come first, since the other two read the unit. A live unit that has
		// turned to another target is dropped as well.
		if ( unit == nullptr || IsDeadOrIncapacitated( unit ) || AttackedBuilding( unit ) != building ) {
			list.RemoveNode( n );
		}
	}
}

/*
================
Building::PruneAttackers
================
*/
void Building::PruneAttackers() {
	PruneList( meleeAttackers, GetHandleWord() );
	PruneList( rangedAttackers, GetHandleWord() );
}

// ---- door and exit ----

/*
================
Building::GetDoorPosition

The door bone in the world, on the ground; (0, 0, 0) without a door bone.
================
*/
void Building::GetDoorPosition( Q_Vector &out ) const {
	if ( doorBone == -1 || !GetBoneWorldPosition( doorBone, out ) ) {
		out = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		return;
	}
	out.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( out.x, out.y ) : 0.0f;
}

/*
================
Building::GetExitPosition

Out of the door to the footprint's edge, r x 1.2 further; kept 0.01 inside the map.
================
*/
void Building::GetExitPosition( Q_Vector &out, float unitRadius ) const {
	Q_Vector door;
	if ( doorBone == -1 || !GetBoneWorldPosition( doorBone, door ) ) {
		out = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		return;
	}
	// Points from the building's centre out through the door, flattened so that a raised door bone
	// does not tilt the exit path.
	Q_Vector dir( door.x - position.x, door.y - position.y, 0.0f, 0.0f );
	dir.FastNormalize();
	Q_OrientedBox box;
	if ( !GetFootprintWorldBox( box ) ) {
		out = door;
	} else {
		// The box is moved to the door's height, so a door above or below the footprint's centre
		// is still judged by its place in x and y.
		box.center.z = door.z;
		Q_Vector inside;
		if ( box.ContainsPoint( door, inside, false ) ) {
			Q_Vector s = door;
			box.IntersectRay( door, dir, s, false );
			Q_Vector step = dir;
			// The step clears the edge by 1.2 radii: a hit at x = 10 heading along x with radius 2
			// gives 12.4.
			step.SetLength( unitRadius * 1.2f );
			out = Q_Vector( s.x + step.x, s.y + step.y, 0.0f, 1.0f );
			out.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( out.x, out.y ) : 0.0f;
		} else {
			// A door already outside the footprint is brought back towards its centre instead, and
			// unitRadius plays no part.
			out = door;
			box.IntersectRayTowardCenter( door, out );
		}
	}
	if ( g_BuildingServices.getWorldWidth != nullptr ) {
		// Keeps the target strictly inside the map: at width 512 an x of 513 becomes 511.99.
		// Without the service that axis is left unclamped.
		out.x = ClampFloat( out.x, 0.01f, g_BuildingServices.getWorldWidth() - 0.01f );
	}
	if ( g_BuildingServices.getWorldHeight != nullptr ) {
		out.y = ClampFloat( out.y, 0.01f, g_BuildingServices.getWorldHeight() - 0.01f );
	}
}
