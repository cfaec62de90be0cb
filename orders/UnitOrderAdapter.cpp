#include "orders/UnitOrderAdapter.h"

#include <vector>

#include "app/GameClock.h"
#include "app/ObjectHandle.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_StepZones.h"
#include "database/NamedRecords.h"
#include "database/RulesRecords.h"
#include "orders/AttackSupport.h"
#include "orders/WorkerSupport.h"
#include "orders/OrderPool.h"
#include "orders/PatrolRoutes.h"
#include "orders/StateUnitAdapter.h"
#include "orders/SupportServices.h"
#include "orders/UnitHealthAdapter.h"
#include "orders/UnitLinkOrderServices.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "pathing/DetourBuilder.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

UnitOrderAdapter g_UnitOrderAdapter;

namespace {

constexpr int32_t TABLE_UNIT_GENERATORS = 27;
constexpr int32_t TABLE_WEAPON_TYPES = 29;
constexpr int32_t TABLE_GAME_CONSTANTS = 31;
constexpr int32_t TABLE_ANIMATIONS = 57;

// The highest game animation id a unit plays.
constexpr int32_t MAX_GAME_ANIMATION = 99;

// The slot's state when it is bound to this unit; null otherwise.
UnitState *BoundState( const Unit *unit ) {
	// GetUnitState, with this adapter's own slot answer when it is the installed one (no call through the interface)
	UnitState *state = g_OrderUnits == &g_UnitOrderAdapter && unit != nullptr ? GetUnitStateOfSlot( static_cast<int32_t>( unit->GetSlot() ) ) : GetUnitState( unit );
	return state != nullptr && state->unit == unit ? state : nullptr;
}

void ReleaseMark( PositionProxy &mark ) {
	if ( mark.HasProximityEntry() && mark.GetIndex() != nullptr ) {
		mark.GetIndex()->Remove( &mark );
	}
}

// ---- the orders' entries of the unit services ----

bool InitStateService( Unit *unit ) {
	ClearPatrolRoute( unit );
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return true;
	}
	if ( state->unit != nullptr || !state->orders.IsEmpty() || !state->suborders.IsEmpty() ) {
		state->Reset();
	}
	return state->Init( unit );
}

void ReleaseStateService( Unit *unit ) {
	ClearPatrolRoute( unit );
	if ( UnitState *state = GetUnitState( unit ) ) {
		state->Reset();
	}
}

bool WriteBehaviourService( const Unit *unit, Q_ByteWriter &out ) {
	const UnitState *state = GetUnitState( unit );
	return state != nullptr && state->Write( out );
}

bool ReadBehaviourService( Unit *unit, Q_ByteReader &in ) {
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return false;
	}
	ClearPatrolRoute( unit );
	state->Reset();
	return state->Read( in, unit );
}

void ProcessStateService( Unit *unit, uint32_t ) {
	const Q_ScopedStepZone zone( STEP_ZONE_ORDERS );
	if ( UnitState *state = BoundState( unit ) ) {
		state->ProcessState();
	}
}

bool IsDeadService( const Unit *unit ) {
	const UnitState *state = BoundState( unit );
	return state != nullptr && state->IsDead();
}

bool IsIncapacitatedService( const Unit *unit ) {
	const UnitState *state = BoundState( unit );
	return state != nullptr && state->IsIncapacitated();
}

bool IsOrderRunningService( const Unit *unit ) {
	UnitState *state = BoundState( unit );
	return state != nullptr && state->GetCurrentOrder() != nullptr && state->IsRunning();
}

int32_t GetSuborderTypeService( const Unit *unit ) {
	UnitState *state = BoundState( unit );
	return state != nullptr ? state->GetCurrentSuborderType() : -1;
}

int32_t GetStateService( const Unit *unit ) {
	const UnitState *state = BoundState( unit );
	return state != nullptr ? state->state : -1;
}

void SetStateService( Unit *unit, int32_t newState, int32_t newSubstate ) {
	if ( UnitState *state = BoundState( unit ) ) {
		state->EnterState( newState, newSubstate );
	}
}

void AbortSuborderService( Unit *unit, int32_t reason ) {
	if ( UnitState *state = BoundState( unit ) ) {
		state->AbortCurrentSuborder( reason );
	}
}

void IssueIdleService( Unit *unit ) {
	if ( BoundState( unit ) != nullptr ) {
		g_OrderPool.IssueIdle( unit );
	}
}

// The area-clearing move: ignore enemies, walk, replace the queue.
void IssueMoveService( Unit *unit, const Q_Vector &to ) {
	if ( BoundState( unit ) != nullptr ) {
		g_OrderPool.IssueMove( unit, to, true, false, ISSUE_REPLACE, false );
	}
}

// ---- what path following asks of the orders ----

// A one-shot animation holds the state: the lock is held until its animation is over (which clears it).
bool IsWaitingForAnimationService( const Unit *unit ) {
	UnitState *state = BoundState( unit );
	return state != nullptr && state->IsAnimationLockHeld( -1 );
}

// The run flag given when the order after the current one was issued.
bool IsNextOrderChainedService( const Unit *unit ) {
	UnitState *state = BoundState( unit );
	return state != nullptr && state->IsNextOrderRunning();
}

int32_t GetOrderTypeService( const Unit *unit ) {
	UnitState *state = BoundState( unit );
	return state != nullptr && state->GetCurrentOrder() != nullptr ? state->GetCurrentOrderType() : -1;
}

/*
================
SetMoveOrderPointService

The current order and suborder take the point as their x, y, z, each only when its type carries them.
================
*/
void SetMoveOrderPointService( Unit *unit, const Q_Vector &point ) {
	UnitState *state = BoundState( unit );
	if ( state == nullptr ) {
		return;
	}
	if ( UnitOrder *order = state->GetCurrentOrder(); order != nullptr && UnitOrder::GetMemberWord( ORDER_MEMBER_X, order->type, true ) >= 0 &&
													  UnitOrder::GetMemberWord( ORDER_MEMBER_Z, order->type, true ) >= 0 ) {
		order->SetDataX( point.x );
		order->SetDataY( point.y );
		order->SetDataZ( point.z );
	}
	if ( UnitSuborder *sub = state->GetCurrentSuborder(); sub != nullptr && UnitSuborder::GetMemberWord( SUBORDER_MEMBER_X, sub->type ) >= 0 &&
														  UnitSuborder::GetMemberWord( SUBORDER_MEMBER_Z, sub->type ) >= 0 ) {
		sub->SetDataX( point.x );
		sub->SetDataY( point.y );
		sub->SetDataZ( point.z );
	}
}

void AbortOrderService( Unit *unit, int32_t flag ) {
	if ( UnitState *state = BoundState( unit ) ) {
		state->AbortCurrentOrder( flag );
	}
}

// Finishes the current suborder; nothing without one.
void FinishSuborderService( Unit *unit ) {
	UnitState *state = BoundState( unit );
	if ( state != nullptr && state->GetCurrentSuborder() != nullptr ) {
		state->FinishSuborder( state->GetCurrentSuborder() );
	}
}

// The points handed out by GetQueuedOrderService; valid until its next call.
Q_Vector			  g_QueuedOrderPoint;
std::vector<Q_Vector> g_QueuedRoutePoints;

/*
================
GetQueuedOrderService

The order at index (the current one first): its type and, when the type carries x, y, z, that one point; a
patrol answers every position of the unit's route in route order (read from its head: the route's cursor is
simulation state and stays where it is).
================
*/
bool GetQueuedOrderService( const Unit *unit, uint32_t index, int32_t &type, const Q_Vector *&points, uint32_t &count ) {
	type = -1;
	points = nullptr;
	count = 0;
	UnitState *state = BoundState( unit );
	if ( state == nullptr ) {
		return false;
	}
	Q_List<UnitOrder>::Node *node = state->orders.GetHeadNode();
	for ( uint32_t i = 0; node != nullptr && i < index; i++ ) {
		node = node->next;
	}
	if ( node == nullptr || node->data == nullptr ) {
		return false;
	}
	const UnitOrder *order = node->data;
	type = order->type;
	if ( type == UNITORDER_PATROL ) {
		g_QueuedRoutePoints.clear();
		if ( const Q_ValueList<Q_Vector> *route = ::GetPatrolRoute( unit ) ) {
			for ( const Q_ValueList<Q_Vector>::Node *n = route->GetHeadNode(); n != nullptr; n = n->next ) {
				g_QueuedRoutePoints.push_back( n->data );
			}
		}
		points = g_QueuedRoutePoints.empty() ? nullptr : g_QueuedRoutePoints.data();
		count = static_cast<uint32_t>( g_QueuedRoutePoints.size() );
		return true;
	}
	if ( UnitOrder::GetMemberWord( ORDER_MEMBER_X, type, false ) >= 0 && UnitOrder::GetMemberWord( ORDER_MEMBER_Y, type, false ) >= 0 &&
		 UnitOrder::GetMemberWord( ORDER_MEMBER_Z, type, false ) >= 0 ) {
		g_QueuedOrderPoint.Set( order->GetDataX(), order->GetDataY(), order->GetDataZ() );
		points = &g_QueuedOrderPoint;
		count = 1;
	}
	return true;
}

// The nearest fighter or building across the leg to the first waypoint, and a detour around its cluster.
int32_t DetourDynamicObstacleService( Unit *unit ) {
	if ( unit->path == nullptr || unit->path->IsEmpty() ) {
		return 0;
	}
	const uint32_t object = g_DetourBuilder.FindBlockingObject( unit->position, unit->path->GetFirstWaypoint()->position );
	if ( object == DetourBuilder::NO_OBJECT ) {
		return 0;
	}
	return g_DetourBuilder.InsertDetour( unit->position, *unit->path, object ) ? 1 : 2;
}

// The unit's obstacle proxy is filed by the unit: it joins, merges or starts a cluster.
void JoinObstacleClusterService( Unit *unit ) {
	g_DynamicObstacleManager.JoinUnit( unit->GetHandleWord() );
}

void LeaveObstacleClusterService( Unit *unit ) {
	g_DynamicObstacleManager.LeaveUnit( unit->GetHandleWord() );
}

// The formation's common speed; -1 when the handle names none.
float GetFormationSpeedService( uint32_t formationHandle ) {
	const Formation *f = g_GroupMove.IsInitialised() ? g_GroupMove.GetFormation( formationHandle ) : nullptr;
	return f != nullptr ? f->speed : -1.0f;
}

// ---- what the combat code asks of the orders ----

int32_t GetSubstateService( const Unit *unit ) {
	const UnitState *state = BoundState( unit );
	return state != nullptr ? state->substate : -1;
}

bool GetOrderTargetService( const Unit *unit, int32_t &kind, uint32_t &handle ) {
	UnitState		*state = BoundState( unit );
	const UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	if ( order == nullptr ) {
		return false;
	}
	const int32_t t = order->type;
	if ( UnitOrder::GetMemberWord( ORDER_MEMBER_BASE_OBJECT_TYPE, t, false ) >= 0 &&
		 UnitOrder::GetMemberWord( ORDER_MEMBER_BASE_OBJECT_ID, t, false ) >= 0 ) {
		kind = order->GetDataBaseObjectType();
		handle = order->GetDataBaseObjectID();
		return true;
	}
	if ( UnitOrder::GetMemberWord( ORDER_MEMBER_UNIT_ID, t, false ) >= 0 ) {
		kind = 0;
		handle = order->GetDataUnitID();
		return true;
	}
	if ( UnitOrder::GetMemberWord( ORDER_MEMBER_BUILDING_ID, t, false ) >= 0 ) {
		kind = 1;
		handle = order->GetDataBuildingID();
		return true;
	}
	return false;
}

bool GetOrderPointService( const Unit *unit, Q_Vector &out ) {
	UnitState		*state = BoundState( unit );
	const UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	if ( order == nullptr || UnitOrder::GetMemberWord( ORDER_MEMBER_X, order->type, false ) < 0 ||
		 UnitOrder::GetMemberWord( ORDER_MEMBER_Y, order->type, false ) < 0 ||
		 UnitOrder::GetMemberWord( ORDER_MEMBER_Z, order->type, false ) < 0 ) {
		return false;
	}
	out.Set( order->GetDataX(), order->GetDataY(), order->GetDataZ() );
	return true;
}

void SuborderTargets( const UnitSuborder &sub, uint32_t &unitHandle, uint32_t &buildingHandle ) {
	unitHandle = 0xFFFFFFFFu;
	buildingHandle = 0xFFFFFFFFu;
	if ( UnitSuborder::GetMemberWord( SUBORDER_MEMBER_UNIT_ID, sub.type ) >= 0 ) {
		unitHandle = sub.GetDataUnitID();
	}
	if ( UnitSuborder::GetMemberWord( SUBORDER_MEMBER_BUILDING_ID, sub.type ) >= 0 ) {
		buildingHandle = sub.GetDataBuildingID();
	}
}

bool GetSuborderTargetsService( const Unit *unit, uint32_t &unitHandle, uint32_t &buildingHandle ) {
	UnitState		   *state = BoundState( unit );
	const UnitSuborder *sub = state != nullptr ? state->GetCurrentSuborder() : nullptr;
	if ( sub == nullptr ) {
		return false;
	}
	SuborderTargets( *sub, unitHandle, buildingHandle );
	return true;
}

uint32_t CollectSuborderTargetsService( const Unit *unit, int32_t type, uint32_t *out, uint32_t capacity ) {
	UnitState *state = BoundState( unit );
	uint32_t   n = 0;
	if ( state == nullptr ) {
		return 0;
	}
	for ( Q_List<UnitSuborder>::Node *node = state->suborders.GetHeadNode(); node != nullptr && n < capacity; node = node->next ) {
		if ( node->data != nullptr && node->data->type == type ) {
			uint32_t target, building;
			SuborderTargets( *node->data, target, building );
			if ( target != 0xFFFFFFFFu ) {
				out[n++] = target;
			}
		}
	}
	return n;
}

struct RectQuery {
	void ( *callback )( Unit *unit, void *user );
	void *user;
};

bool ReportUnitInRect( uint32_t id, void *data ) {
	const RectQuery *query = static_cast<const RectQuery *>( data );
	if ( id < UnitManagerClass::NUM_UNITS ) {
		Unit *unit = g_UnitManager.GetUnit( id );
		if ( !unit->IsReleased() ) {
			query->callback( unit, query->user );
		}
	}
	return true;
}

} // namespace

// ---- database values ----

float OrderRulesValues::GetGuardRadius() {
	const GameConstantsRecord *rules = DbRowChecked<GameConstantsRecord>( TABLE_GAME_CONSTANTS, 0 );
	return rules != nullptr ? rules->field23 : 0.0f;
}

bool OrderRulesValues::AnimationResetsOrder( int32_t animation ) {
	const NameNineValueRecord *row = DbRowChecked<NameNineValueRecord>( TABLE_ANIMATIONS, animation );
	return row != nullptr && row->value9 != 0;
}

bool OrderRulesValues::GetWeaponChain( int32_t weapon, int32_t &count, float &reach, float &hopRadius ) {
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( TABLE_WEAPON_TYPES, weapon );
	if ( row == nullptr ) {
		return false;
	}
	// field 15 is the power factor and field 22 the height-difference limit of every weapon: the chain's two
	// distances have columns of their own (float bits)
	count = row->field14;
	reach = DbFloat( row->field32 );
	hopRadius = DbFloat( row->field33 );
	return true;
}

// ---- identity ----

uint32_t UnitOrderAdapter::GetHandle( const Unit *unit ) {
	return unit->GetObjectHandle().word;
}

int32_t UnitOrderAdapter::GetSlot( const Unit *unit ) {
	return static_cast<int32_t>( unit->GetSlot() );
}

Unit *UnitOrderAdapter::GetUnitByHandle( uint32_t handle ) {
	return g_UnitManager.GetUnitByHandleWord( handle );
}

int32_t UnitOrderAdapter::GetPlayer( const Unit *unit ) {
	return unit->GetPlayer();
}

void UnitOrderAdapter::GetPosition( const Unit *unit, Q_Vector &out ) {
	out.CopyFrom( unit->position );
}

// ---- type ----

bool UnitOrderAdapter::IsWorkerType( const Unit *unit ) {
	return unit->IsWorkerType();
}

/*
================
UnitOrderAdapter::HasSpawnerKind

The type names a unit-generator kind (table 27) that has a row: the kinds the level's spawners bring.
================
*/
bool UnitOrderAdapter::HasSpawnerKind( const Unit *unit ) {
	const UnitTypeRecord *type = unit->GetTypeRecord();
	return type != nullptr && DbRowChecked<UnitGeneratorTypeRecord>( TABLE_UNIT_GENERATORS, UnitTypeValue::AmbientKind( *type ) ) != nullptr;
}

bool UnitOrderAdapter::CanHeal( const Unit *unit ) {
	return unit->CanHeal();
}

// ---- time gates ----

// The check slot is the variant drawn in [0, 4] at creation.
int32_t UnitOrderAdapter::GetCheckSlot( const Unit *unit ) {
	return unit->orderVariant;
}

int32_t UnitOrderAdapter::GetStepCounter() {
	return static_cast<int32_t>( g_UnitManager.GetStepGroup() );
}

// ---- animation ----

int32_t UnitOrderAdapter::GetCurrentAnimation( const Unit *unit ) {
	return unit->currentAnimation;
}

bool UnitOrderAdapter::AnimationResetsOrder( int32_t animation ) {
	return OrderRulesValues::AnimationResetsOrder( animation );
}

/*
================
UnitOrderAdapter::PlayAnimation

Ids above the game's range are ignored and an animation already playing is not restarted. A raw id is
played as it stands.
================
*/
void UnitOrderAdapter::PlayAnimation( Unit *unit, int32_t animation, int32_t variant, bool raw ) {
	if ( animation > MAX_GAME_ANIMATION ) {
		return;
	}
	if ( unit->currentAnimation == ( raw ? animation : unit->MapAnimationId( animation ) ) ) {
		return;
	}
	unit->PlayAnimation( animation, variant, 0, raw );
}

// A unit without a model has no animation to wait for.
bool UnitOrderAdapter::IsAnimationFinished( const Unit *unit ) {
	const WorldModel *model = unit->GetModel();
	return model == nullptr || model->IsAnimationFinished( g_GameClock.GetGameTime() );
}

// Models report no completed loop passes.
bool UnitOrderAdapter::IsAnimationLoopFinished( const Unit * ) {
	return false;
}

float UnitOrderAdapter::GetAnimationSpeed( const Unit *unit ) {
	return unit->animationSpeedBase;
}

// ---- movement ----

void UnitOrderAdapter::SetMoving( Unit *unit, bool moving ) {
	unit->SetMoving( moving );
}

bool UnitOrderAdapter::HasPath( const Unit *unit ) {
	return unit->path != nullptr;
}

float UnitOrderAdapter::ComputeRemainingPathLength( Unit *unit ) {
	if ( unit->path == nullptr ) {
		return 0.0f;
	}
	unit->path->UpdateLength( unit->position );
	return unit->path->length;
}

float UnitOrderAdapter::GetPathLengthTo( Unit *unit, const Q_Vector &goal ) {
	if ( g_PathManager == nullptr || !g_PathManager->IsInitialised() ) {
		return 0.0f;
	}
	return g_PathManager->GetPathDistance( unit->position, goal, unit->GetPathRequest() );
}

void UnitOrderAdapter::ClearPath( Unit *unit ) {
	unit->ClearPath();
}

// Group moves come with the group movement code; no unit is in one yet.
bool UnitOrderAdapter::IsInMoveGroup( const Unit * ) {
	return false;
}

void UnitOrderAdapter::LeaveMoveGroup( Unit * ) {}

void UnitOrderAdapter::SetSightStationary( Unit *unit, bool stationary ) {
	unit->SetStationary( stationary );
}

float UnitOrderAdapter::GetGroundHeight( float x, float y ) {
	return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f;
}

// The extent units are held to (the level's terrain, else the pathing terrain).
bool UnitOrderAdapter::GetGroundSize( float &width, float &height ) {
	if ( g_LevelTerrain == nullptr && g_PathingTerrain == nullptr ) {
		return false;
	}
	width = UnitMapWidth();
	height = UnitMapHeight();
	return true;
}

// ---- position marks ----

// The attack-spot mark is the approach marker (object mask bit 16), the building-spot mark the engagement
// marker (bit 32, the unit's stand position).
void UnitOrderAdapter::ReleaseAttackSpotMark( Unit *unit ) {
	ReleaseMark( unit->approachMarker );
}

void UnitOrderAdapter::ReleaseBuildingSpotMark( Unit *unit ) {
	ReleaseMark( unit->engagementMarker );
}

void UnitOrderAdapter::ReleaseDestinationMark( Unit *unit ) {
	ReleaseMark( unit->destinationMarker );
}

// ---- links and attacker lists ----

void UnitOrderAdapter::DetachFromBuilding( Unit *unit ) {
	unit->DetachFromBuilding();
}

void UnitOrderAdapter::DetachFromObject( Unit *unit ) {
	unit->DetachFromObject();
}

void UnitOrderAdapter::RemoveMeleeAttacker( Unit *target, uint32_t attacker ) {
	target->RemoveMeleeAttacker( attacker );
}

void UnitOrderAdapter::RemoveRangedAttacker( Unit *target, uint32_t attacker ) {
	target->RemoveRangedAttacker( attacker );
}

void UnitOrderAdapter::ClearForcedRanged( Unit *unit ) {
	unit->forceRanged = 0;
}

// ---- load ----

float UnitOrderAdapter::GetCarriedFood( const Unit *unit ) {
	return unit->carriedFood;
}

float UnitOrderAdapter::GetCarriedOre( const Unit *unit ) {
	return unit->carriedOre;
}

// Food first, else ore: one pile of the unit's side (the unit's own drop).
void UnitOrderAdapter::DropCarriedLoad( Unit *unit ) {
	unit->DropCarriedResources();
}

// ---- worker activity lists ----

void UnitOrderAdapter::RemoveFromTypeList( Unit *unit ) {
	g_UnitManager.RemoveFromTypeList( unit );
}

void UnitOrderAdapter::AddToTypeList( Unit *unit ) {
	g_UnitManager.AddToTypeList( unit );
}

// The activity is the worker's task slot, the list the unit manager files it under.
void UnitOrderAdapter::SetActivity( Unit *unit, int32_t activity ) {
	unit->taskSlot = activity < 0 ? 0u : static_cast<uint32_t>( activity );
}

// ---- target choice: the units' target searches and attack positions ----

bool UnitOrderAdapter::FindNearestThreat( Unit *unit, uint32_t &handle, const Q_Vector &position, float radius ) {
	return unit->FindNearestUnitNear( handle, position, radius );
}

bool UnitOrderAdapter::ChooseTarget( Unit *unit, uint32_t &handle, bool &isBuilding ) {
	return unit->FindTarget( handle, isBuilding );
}

bool UnitOrderAdapter::ChooseTargetNearPosition( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position,
												 float radius ) {
	return unit->FindTargetNear( handle, isBuilding, position, radius );
}

bool UnitOrderAdapter::ChooseTargetNearGuarded( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position,
												float radius ) {
	return unit->FindTargetForGuard( handle, isBuilding, position, radius );
}

// The kind is the base-object kind: 0 a unit, 1 a building.
bool UnitOrderAdapter::ChooseStandGroundTarget( Unit *unit, uint32_t &handle, int32_t &kind ) {
	bool isBuilding = false;
	if ( !unit->FindTargetInRange( handle, isBuilding ) ) {
		return false;
	}
	kind = isBuilding ? 1 : 0;
	return true;
}

bool UnitOrderAdapter::ChooseHealTarget( Unit *unit, uint32_t &handle ) {
	return unit->FindHealTarget( handle );
}

bool UnitOrderAdapter::FindAttackPosition( Unit *unit, Unit *target, Q_Vector &spot ) {
	return target != nullptr && unit->FindAttackPosition( *target, spot );
}

bool UnitOrderAdapter::FindAttackPositionNear( Unit *unit, Unit *target, Q_Vector &spot, const Q_Vector &centre, float radius ) {
	return target != nullptr && unit->FindAttackPositionNear( *target, spot, centre, radius );
}

void UnitOrderAdapter::CallForHelp( Unit *unit, uint32_t target, int32_t depth ) {
	BaseObject *attacker = GetBaseObjectByHandle( ObjectHandle( target ) );
	if ( unit != nullptr && attacker != nullptr && depth >= 0 ) {
		unit->CallForHelp( attacker, static_cast<uint32_t>( depth ) );
	}
}

float UnitOrderAdapter::GetGuardRadius() {
	return OrderRulesValues::GetGuardRadius();
}

// ---- visibility and sides ----

bool UnitOrderAdapter::IsHidden( const Unit *unit ) {
	return unit->IsHidden();
}

bool UnitOrderAdapter::IsDetectedByPlayer( const Unit *unit, int32_t player ) {
	return unit->IsDetectedByPlayer( player );
}

bool UnitOrderAdapter::AreEnemies( int32_t a, int32_t b ) {
	return g_PlayerManager.AreEnemies( a, b );
}

/*
================
UnitOrderAdapter::ForEachUnitInRect

The live units the unit proximity index reports for the rectangle, in its order.
================
*/
void UnitOrderAdapter::ForEachUnitInRect( const float rect[4], void ( *callback )( Unit *unit, void *user ), void *user ) {
	if ( !g_UnitProximityIndex.IsInitialised() || !g_UnitManager.IsInitialised() ) {
		return;
	}
	RectQuery query{ callback, user };
	g_UnitProximityIndex.QueryRect( ReportUnitInRect, &query, rect, false );
}

bool UnitOrderAdapter::GetWeaponChain( int32_t weapon, int32_t &count, float &reach, float &hopRadius ) {
	return OrderRulesValues::GetWeaponChain( weapon, count, reach, hopRadius );
}

// ---- map objects ----

uint32_t UnitOrderAdapter::GetObjectHandle( const Object *object ) {
	return object->GetHandleWord();
}

bool UnitOrderAdapter::IsObjectAlive( uint32_t handle ) {
	const Object *object = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return object != nullptr && !object->IsReleased() && !object->IsDead();
}

// ---- patrol route: kept per unit slot by the orders, the cursor on the list ----

Q_ValueList<Q_Vector> *UnitOrderAdapter::GetPatrolRoute( Unit *unit ) {
	return ::GetPatrolRoute( unit );
}

void UnitOrderAdapter::SetPatrolCursor( Unit *unit, Q_ValueList<Q_Vector>::Node *node ) {
	if ( Q_ValueList<Q_Vector> *route = ::GetPatrolRoute( unit ) ) {
		route->SetCursor( node );
	}
}

/*
================
InstallUnitOrderAdapter
================
*/
void InstallUnitOrderAdapter() {
	g_OrderUnits = &g_UnitOrderAdapter;
	RegisterWalkingHandlers();
	RegisterAttackHandlers();
	RegisterWorkerHandlers();
	RegisterSupportHandlers();
	UnitServices &s = g_UnitServices;
	s.initState = InitStateService;
	s.writeBehaviour = WriteBehaviourService;
	s.readBehaviour = ReadBehaviourService;
	s.releaseState = ReleaseStateService;
	s.processState = ProcessStateService;
	s.isDead = IsDeadService;
	s.isIncapacitated = IsIncapacitatedService;
	s.isOrderRunning = IsOrderRunningService;
	s.getSuborderType = GetSuborderTypeService;
	s.getState = GetStateService;
	s.setState = SetStateService;
	s.abortSuborder = AbortSuborderService;
	s.issueIdle = IssueIdleService;
	s.issueMove = IssueMoveService;
	s.isWaitingForAnimation = IsWaitingForAnimationService;
	s.isNextOrderChained = IsNextOrderChainedService;
	s.getOrderType = GetOrderTypeService;
	s.setMoveOrderPoint = SetMoveOrderPointService;
	s.abortOrder = AbortOrderService;
	s.finishSuborder = FinishSuborderService;
	s.getQueuedOrder = GetQueuedOrderService;
	s.detourDynamicObstacle = DetourDynamicObstacleService;
	s.joinObstacleCluster = JoinObstacleClusterService;
	s.leaveObstacleCluster = LeaveObstacleClusterService;
	s.getFormationSpeed = GetFormationSpeedService;
	InstallStateUnitAdapter();
	InstallUnitHealthAdapter();
	s.getSubstate = GetSubstateService;
	s.getOrderTarget = GetOrderTargetService;
	s.getOrderPoint = GetOrderPointService;
	s.getSuborderTargets = GetSuborderTargetsService;
	s.collectSuborderTargets = CollectSuborderTargetsService;
	InstallUnitLinkOrderServices();
}

/*
================
UninstallUnitOrderAdapter
================
*/
void UninstallUnitOrderAdapter() {
	UnitServices &s = g_UnitServices;
	s.initState = nullptr;
	s.writeBehaviour = nullptr;
	s.readBehaviour = nullptr;
	s.releaseState = nullptr;
	s.processState = nullptr;
	s.isDead = nullptr;
	s.isIncapacitated = nullptr;
	s.isOrderRunning = nullptr;
	s.getSuborderType = nullptr;
	s.getState = nullptr;
	s.setState = nullptr;
	s.abortSuborder = nullptr;
	s.issueIdle = nullptr;
	s.issueMove = nullptr;
	s.isWaitingForAnimation = nullptr;
	s.isNextOrderChained = nullptr;
	s.getOrderType = nullptr;
	s.setMoveOrderPoint = nullptr;
	s.abortOrder = nullptr;
	s.finishSuborder = nullptr;
	s.getQueuedOrder = nullptr;
	s.detourDynamicObstacle = nullptr;
	s.joinObstacleCluster = nullptr;
	s.leaveObstacleCluster = nullptr;
	s.getFormationSpeed = nullptr;
	UninstallStateUnitAdapter();
	UninstallUnitHealthAdapter();
	s.getSubstate = nullptr;
	s.getOrderTarget = nullptr;
	s.getOrderPoint = nullptr;
	s.getSuborderTargets = nullptr;
	s.collectSuborderTargets = nullptr;
	UninstallUnitLinkOrderServices();
	if ( g_OrderUnits == &g_UnitOrderAdapter ) {
		g_OrderUnits = nullptr;
	}
}
