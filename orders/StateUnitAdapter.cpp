/*
 * Gives the special-state handlers their view of a unit: each question or change is passed on to
 * the unit record, its model, the level, the obstacle and path managers or the database rows.
 * Calls arrive through g_StateUnits, which InstallStateUnitAdapter points at the one global
 * adapter, and through an animation hook placed in g_UnitServices. Nearly everything lives in the
 * unit itself; the exception is s_Flags, a table by unit slot that the airborne and throw setters
 * write, the getters near the end read and an install resets. An absent model, database row or
 * manager gives a neutral answer instead of an error, but the unit pointer itself must not be
 * null.
 */
#include "orders/StateUnitAdapter.h"

#include <cmath>

#include "app/GameClock.h"
#include "base/Q_OrientedBox.h"
#include "database/RulesRecords.h"
#include "orders/UnitState.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/CollisionMesh.h"
#include "pathing/data/PathingTerrain.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

StateUnitAdapter g_StateUnitAdapter;

namespace {

// Table numbers for DbRowChecked. The row within the table is the side, the unit type or, for the
// game constants, always 0.
constexpr int32_t TABLE_SIDES = 19;
constexpr int32_t TABLE_UNIT_TYPES = 24;
constexpr int32_t TABLE_GAME_CONSTANTS = 31;

// The defaults match what the getters answer for a unit without an entry: not airborne, no throw
// animation, speed factor 1.
struct SlotFlags {
	bool  airborne = false;
	bool  throwAnimation = false;
	float throwSpeed = 1.0f;
};

// Indexed by unit slot and not tied to a particular unit, so a value stays until a setter
// overwrites it or ResetFlags runs.
SlotFlags s_Flags[MAX_ORDER_UNITS];

// Null for a slot outside the table, so callers must test the result: the setters then do nothing
// and the getters fall back to the defaults.
SlotFlags *Flags( const Unit *unit ) {
	const uint32_t slot = unit->GetSlot();
	return slot < static_cast<uint32_t>( MAX_ORDER_UNITS ) ? &s_Flags[slot] : nullptr;
}

// May return null, so each reader below supplies its own fallback value.
const GameConstantsRecord *Rules() {
	return DbRowChecked<GameConstantsRecord>( TABLE_GAME_CONSTANTS, 0 );
}

// Plain function, because the hook in g_UnitServices is called without an adapter object. The
// state must exist and name this same unit; otherwise the request is dropped, so an animation
// can't start on a state bound to another unit.
void PlayAnimationOnceEntry( Unit *unit, int32_t animation, int32_t variant ) {
	UnitState *state = GetUnitState( unit );
	if ( state != nullptr && state->unit == unit ) {
		state->PlayAnimationOnce( animation, variant );
	}
}

} // namespace

// ---- database values ----

int32_t StateRulesValues::GetCorpseTimeSeconds() {
	const GameConstantsRecord *r = Rules();
	return r != nullptr ? r->field52 : 0;
}

float StateRulesValues::GetAmbushRadius() {
	const GameConstantsRecord *r = Rules();
	return r != nullptr ? r->field56 : 0.0f;
}

float StateRulesValues::GetFallFactor() {
	const GameConstantsRecord *r = Rules();
	return r != nullptr ? r->field58 : 0.0f;
}

void StateRulesValues::GetCheerRules( CheerRules &out ) {
	// Reset first, so that without the rules row the caller gets the CheerRules defaults and not
	// leftovers from an earlier call.
	out = CheerRules();
	const GameConstantsRecord *r = Rules();
	if ( r == nullptr ) {
		return;
	}
	out.groupRadius = r->field62;
	out.minimumGroupSize = r->field53;
	out.maximumCheerCount = r->field54;
	out.bigGroupThreshold = r->field55;
	out.groupSizeThresholds[0] = r->field59;
	out.groupSizeThresholds[1] = r->field60;
	out.groupSizeThresholds[2] = r->field61;
	out.voiceVolumeFloor = r->field63;
	out.soundVolumeFloor = r->field65;
}

bool StateRulesValues::GetSideCheer( int32_t side, SideCheer &out ) {
	out = SideCheer();
	const SideRecord *row = DbRowChecked<SideRecord>( TABLE_SIDES, side );
	if ( row == nullptr ) {
		return false;
	}
	// Negative delays are raised to 0: a base of -200 gives 0, while 1500 is kept as it is.
	out.delayBase = row->field52 > 0 ? row->field52 : 0;
	out.delaySpread = row->field53 > 0 ? row->field53 : 0;
	out.sound = row->field54;
	return true;
}

int32_t StateRulesValues::GetDeathEffect( int32_t unitType ) {
	const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( TABLE_UNIT_TYPES, unitType );
	// A missing row reads the same as a type without an effect, -1.
	return row != nullptr ? row->field81 : -1;
}

// Fills all four entries in every case, so the caller needn't initialise the array; without the
// row each one is -1.
void StateRulesValues::GetGroupSounds( int32_t unitType, int32_t out[4] ) {
	const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( TABLE_UNIT_TYPES, unitType );
	out[0] = row != nullptr ? row->field82 : -1;
	out[1] = row != nullptr ? row->field83 : -1;
	out[2] = row != nullptr ? row->field84 : -1;
	out[3] = row != nullptr ? row->field85 : -1;
}

// ---- animation ----

int32_t StateUnitAdapter::MapAnimation( const Unit *unit, int32_t animation ) {
	return unit->MapAnimationId( animation );
}

void StateUnitAdapter::SetAnimationProgress( Unit *unit, float fraction ) {
	if ( WorldModel *model = unit->GetModel() ) {
		model->SetAnimationProgress( fraction );
	}
}

void StateUnitAdapter::PauseAnimation( Unit *unit, bool paused ) {
	WorldModel *model = unit->GetModel();
	// Only a pause reaches the model. With paused false the call leaves the animation as it is.
	if ( model != nullptr && paused ) {
		model->PauseAnimation();
	}
}

void StateUnitAdapter::RestartAnimationAt( Unit *unit, uint32_t time ) {
	unit->RestartAnimation( time );
}

float StateUnitAdapter::GetAnimationLength( const Unit *unit ) {
	const WorldModel *model = unit->GetModel();
	return model != nullptr ? model->GetAnimationLength() : 0.0f;
}

bool StateUnitAdapter::GetAnimationEventValue( const Unit *unit, int32_t kind, float &out ) {
	const WorldModel *model = unit->GetModel();
	return model != nullptr && model->GetAnimationValue( kind, out );
}

void StateUnitAdapter::GetAnimationRootDisplacement( const Unit *unit, Q_Vector &out ) {
	// Zeroed before the model is asked, so a unit without a model reports no movement.
	out.Set( 0.0f, 0.0f, 0.0f );
	if ( const WorldModel *model = unit->GetModel() ) {
		model->GetAnimationRootDisplacement( out );
	}
}

void StateUnitAdapter::SetAnimationSpeed( Unit *unit, float speed ) {
	// Kept on the unit as well as passed to the model, so the base speed is recorded even while
	// the unit has no model.
	unit->animationSpeedBase = speed;
	if ( WorldModel *model = unit->GetModel() ) {
		model->SetAnimationSpeed( speed );
	}
}

// The mesh pose is the drawing's; the simulation reads bones only.
void StateUnitAdapter::UpdateMeshPose( Unit * ) {}

void StateUnitAdapter::SetTintAlpha( Unit *unit, float alpha ) {
	if ( WorldModel *model = unit->GetModel() ) {
		model->SetTintAlpha( alpha );
	}
}

// The first bone that shares at least one bit with mask decides: with mask 6, a bone with flags 2
// matches. If the position of that bone can't be read the answer is false, and later bones aren't
// tried.
bool StateUnitAdapter::GetFlaggedBoneOffset( const Unit *unit, uint32_t mask, Q_Vector &out ) {
	const WorldModel *model = unit->GetModel();
	if ( model == nullptr ) {
		return false;
	}
	for ( uint32_t bone = 0; bone < model->GetBoneCount(); bone++ ) {
		if ( ( model->GetBoneFlags( bone ) & mask ) != 0 ) {
			return model->GetBonePosition( bone, out );
		}
	}
	return false;
}

// ---- body ----

void StateUnitAdapter::GetOrientation( const Unit *unit, Q_Quaternion &out ) {
	out = unit->orientation;
}

void StateUnitAdapter::TurnTowardPoint( Unit *unit, const Q_Vector &point ) {
	unit->TurnTowardPoint( point.x, point.y, point.z, true );
}

// Moves the unit at once. The previous, step-start and render positions are all set to the new
// place, so nothing that works between an old and a current position sees the jump as travel. They
// are copied from unit->position and not from point, so they agree with what the unit actually
// stored.
void StateUnitAdapter::SetPosition( Unit *unit, const Q_Vector &point ) {
	unit->SetPosition( point );
	unit->previousPosition = unit->position;
	unit->stepStartPosition = unit->position;
	unit->renderStepStartPosition = unit->position;
	unit->renderPosition = unit->position;
}

void StateUnitAdapter::SetScale( Unit *unit, float uniform ) {
	unit->SetScale( Q_Vector( uniform, uniform, uniform ) );
}

float StateUnitAdapter::GetHealth( const Unit *unit ) {
	return unit->health;
}

float StateUnitAdapter::GetMaxHealth( const Unit *unit ) {
	return unit->GetMaxHealth();
}

// Lethal damage without a second death: the behaviour state is already dying.
void StateUnitAdapter::Kill( Unit *unit ) {
	unit->SetHealth( 0.0f );
}

void StateUnitAdapter::OnDeath( Unit *unit ) {
	unit->OnDeath();
}

void StateUnitAdapter::DeleteUnit( Unit *unit ) {
	g_UnitManager.DeleteUnit( unit );
}

bool StateUnitAdapter::IsReleased( const Unit *unit ) {
	return unit->IsReleased();
}

bool StateUnitAdapter::IsPassive( const Unit *unit ) {
	return unit->IsPassive();
}

// Set by gameplay effects, which do not exist yet.
bool StateUnitAdapter::IsHoldingPose( const Unit * ) {
	return false;
}

int32_t StateUnitAdapter::GetUnitType( const Unit *unit ) {
	return unit->GetUnitType();
}

int32_t StateUnitAdapter::GetDeathEffect( const Unit *unit ) {
	return StateRulesValues::GetDeathEffect( unit->GetUnitType() );
}

void StateUnitAdapter::MarkSummonTime( Unit *unit ) {
	// Taken from the game clock, as is the corpse time below, so both fades are measured in game
	// time.
	unit->summonFadeStart = static_cast<int32_t>( g_GameClock.GetGameTime() );
}

void StateUnitAdapter::MarkRemovalTime( Unit *unit ) {
	unit->corpseFadeStart = g_GameClock.GetGameTime();
}

uint32_t StateUnitAdapter::RestartActionTimer( Unit *unit ) {
	return unit->RestartActionTimer();
}

// ---- links: attacker lists come with the attack code ----

void StateUnitAdapter::ClearMeleeAttackers( Unit * ) {}

void StateUnitAdapter::ClearRangedAttackers( Unit * ) {}

// Drops the engaged unit and gives up the unit's approach together, so neither link outlives the
// other.
void StateUnitAdapter::ClearCombatLinks( Unit *unit ) {
	unit->engagedUnit = nullptr;
	unit->ReleaseApproach();
}

void StateUnitAdapter::MarkUnitSightDirty( int32_t player ) {
	g_FogOfWar.MarkUnitSightDirty( player );
}

// ---- flight ----

void StateUnitAdapter::SetAirborne( Unit *unit, bool airborne ) {
	if ( SlotFlags *f = Flags( unit ) ) {
		f->airborne = airborne;
	}
}

void StateUnitAdapter::SetGrounded( Unit *unit, bool grounded ) {
	unit->followsGround = grounded ? 1 : 0;
}

void StateUnitAdapter::SetThrowAnimation( Unit *unit, bool on ) {
	if ( SlotFlags *f = Flags( unit ) ) {
		f->throwAnimation = on;
	}
}

void StateUnitAdapter::SetThrowAnimationSpeed( Unit *unit, float factor ) {
	if ( SlotFlags *f = Flags( unit ) ) {
		f->throwSpeed = factor;
	}
}

void StateUnitAdapter::StartThrow( Unit *unit, const Q_Vector &velocity, uint32_t durationMs, uint32_t start ) {
	unit->StartThrow( velocity, durationMs, start );
}

void StateUnitAdapter::StartFall( Unit *unit, const Q_Vector &velocity, uint32_t start ) {
	unit->StartFall( velocity, start );
}

float StateUnitAdapter::GetFlightDuration( const Unit *unit ) {
	return unit->ballisticArc.GetDuration();
}

uint32_t StateUnitAdapter::GetFlightTimeLeft( const Unit *unit ) {
	return unit->GetFlightTimeLeft();
}

void StateUnitAdapter::UpdateHeightFromArc( Unit *unit ) {
	unit->UpdateHeightFromArc();
}

void StateUnitAdapter::ResetArc( Unit *unit ) {
	unit->ballisticArc.Reset();
}

void StateUnitAdapter::ClearDisplacement( Unit *unit ) {
	unit->slideDisplacement.Clear();
}

void StateUnitAdapter::StartDisplacement( Unit *unit, const Q_Vector &displacement, uint32_t start, uint32_t durationMs ) {
	unit->slideDisplacement.Start( displacement, start, durationMs );
}

void StateUnitAdapter::ClearRotationBlend( Unit *unit ) {
	// Assigning a fresh UnitDeathTilt clears every field at once, including the start time and
	// duration of an earlier tilt.
	unit->deathTilt = UnitDeathTilt();
}

void StateUnitAdapter::StartRotationBlend( Unit *unit, const Q_Vector &axis, float angle, uint32_t start, uint32_t durationMs ) {
	unit->deathTilt.axis = axis;
	unit->deathTilt.finalAngle = angle;
	unit->deathTilt.startTime = start;
	unit->deathTilt.duration = durationMs;
}

// ---- ground and obstacles ----

void StateUnitAdapter::GetMapSize( float &width, float &depth ) {
	width = UnitMapWidth();
	depth = UnitMapHeight();
}

// Two results for the same spot: the normal goes out through the parameter and the height is the
// return value.
float StateUnitAdapter::GetTerrainHeightAndNormal( float x, float y, Q_Vector &normal ) {
	UnitGroundNormal( x, y, normal );
	return UnitGroundHeight( x, y );
}

float StateUnitAdapter::GetSurfaceHeight( const Unit *unit, const Q_Vector &point ) {
	// The leading :: is needed to reach the free function; inside the class the plain name finds
	// this member first. The unit's passMask decides which surfaces count.
	return ::GetSurfaceHeight( point, unit->pathRequest.passMask );
}

bool StateUnitAdapter::IsUnderWater( float x, float y ) {
	return g_Level.IsUnderWater( x, y );
}

float StateUnitAdapter::GetWaterDepth( float x, float y ) {
	return g_Level.GetWaterDepth( x, y );
}

bool StateUnitAdapter::IsPointWalkable( const Unit *unit, const Q_Vector &point ) {
	return IsGroundFree( point, unit->pathRequest.passMask );
}

// Tests the grid cell that contains the point, where a set bit means walkable. This is coarser
// than IsPointWalkable, which asks about the point itself.
bool StateUnitAdapter::IsCellWalkable( const Unit *unit, const Q_Vector &point ) {
	const BitGrid *grid = unit->GetPathingGrid();
	// Without a grid or terrain there is nothing to forbid the cell, so it counts as walkable.
	if ( grid == nullptr || g_PathingTerrain == nullptr ) {
		return true;
	}
	uint32_t column = 0;
	uint32_t row = 0;
	g_PathingTerrain->GetCellAt( point.x, point.y, column, row );
	return grid->TestBit( column, row );
}

bool StateUnitAdapter::CanFindPath( Unit *unit, const Q_Vector &from, const Q_Vector &to ) {
	// With no path manager ready the answer is yes, so a state isn't held back by a search that
	// can't be made.
	if ( g_PathManager == nullptr || !g_PathManager->IsInitialised() ) {
		return true;
	}
	return g_PathManager->IsReachable( from, to, unit->GetPathRequest() );
}

namespace {

// Passed through the index query as its user data. The category changes for each index, because a
// collision box is looked up by category and id together; body stays the same, and blocked carries
// the answer back.
struct ArcObjectQuery {
	int32_t		  category;
	Q_OrientedBox body;
	bool		  blocked;
};

// Called for each object the query finds. True means carry on, also for an object without a
// collision box; false is returned once a blocker is found.
bool ReportArcObject( uint32_t id, void *data ) {
	ArcObjectQuery *q = static_cast<ArcObjectQuery *>( data );
	Q_OrientedBox	box;
	float			z = 0.0f;
	if ( g_PlacementServices.getObjectCollision == nullptr || !g_PlacementServices.getObjectCollision( q->category, id, box, z ) ) {
		return true;
	}
	const float bottom = q->body.center.z - q->body.extents.z;
	const float top = q->body.center.z + q->body.extents.z;
	// Heights are compared before the 2D overlap, and touching counts. A body centred at z 10 with
	// half height 1 spans 9 to 11, so a box centred at 7 with half height 2 reaches 9 and passes
	// the height test, while one with half height 1.5 ends at 8.5 and doesn't block.
	if ( box.center.z + box.extents.z >= bottom && box.center.z - box.extents.z <= top && box.Overlaps2D( q->body, false ) ) {
		q->blocked = true;
		return false;
	}
	return true;
}

} // namespace

/*
================
StateUnitAdapter::IsBlockedByObject

The unit's bounding box (its model's first kind-0 point, else its radius) placed at point against the
collision boxes of the map objects filed around it in the three object indexes.
================
*/
bool StateUnitAdapter::IsBlockedByObject( Unit *unit, const Q_Vector &point ) {
	ArcObjectQuery q;
	q.blocked = false;
	const float r = unit->GetRadius();
	// A cube from the radius is the fallback, kept when there is no model or the model lacks the
	// attachment point.
	Q_Vector	half( r, r, r );
	if ( const WorldModel *model = unit->GetModel() ) {
		WorldModelPoint p;
		if ( model->GetAttachmentPoint( 0, 0, p ) ) {
			half = p.halfExtents;
		}
	}
	q.body = Q_OrientedBox( point, half );
	// The body is turned with the unit, so a long unit is tested the way it faces.
	q.body.orientation = unit->orientation;
	const Q_Vector size = unit->GetScaledExtents();
	// The search area only picks candidates; the box test in ReportArcObject decides. With point
	// (100, 50) and extents 2 by 3 it runs from (98, 47) to (102, 53).
	const float	   rect[4] = { point.x - size.x, point.y - size.y, point.x + size.x, point.y + size.y };
	// Ends at the first index that reports a blocker, since one is enough. An index that isn't
	// initialised is skipped.
	for ( int32_t c = 0; c < NUM_OBJECT_PROXIMITY_CATEGORIES && !q.blocked; c++ ) {
		if ( g_ObjectProximityIndexes[c].IsInitialised() ) {
			q.category = c;
			g_ObjectProximityIndexes[c].QueryRect( ReportArcObject, &q, rect, true );
		}
	}
	return q.blocked;
}

// Needs both the onObstacle mark and a surface triangle, such as SetObstacleLinks stores. On
// false, height and up are left untouched, so the caller must not read them.
bool StateUnitAdapter::GetStandingSurface( const Unit *unit, float x, float y, float &height, Q_Vector &up ) {
	const CollisionTriangle *t = unit->pathRequest.surfaceTriangle;
	if ( !unit->pathRequest.onObstacle || t == nullptr ) {
		return false;
	}
	// The z passed in is only a filler: the height is worked out from x and y on the triangle.
	height = t->GetHeightAt( Q_Vector( x, y, 0.0f ) );
	up.Set( t->plane.normal.x, t->plane.normal.y, t->plane.normal.z );
	return true;
}

// Returns the obstacle's id, or -1 when there is none close enough in height; surface is written
// only on success.
int32_t StateUnitAdapter::FindObstacleUnder( const Unit *unit, const Q_Vector &point, float tolerance, float &surface ) {
	if ( !g_StaticObstacleManager.IsInitialised() ) {
		return -1;
	}
	CollisionTriangle *t = nullptr;
	StaticObstacle	  *o = g_StaticObstacleManager.FindObstacleAt( point, &t, unit->pathRequest.passMask );
	if ( o == nullptr || t == nullptr ) {
		return -1;
	}
	const float h = t->GetHeightAt( point );
	// Written as a negated <= so that a NaN height is rejected too. With tolerance 0.5 and point z
	// 10, a surface at 10.4 is accepted and one at 10.6 gives -1.
	if ( !( fabsf( h - point.z ) <= tolerance ) ) {
		return -1;
	}
	surface = h;
	return o->id;
}

// A negative or unknown id clears all the links, so -1 from FindObstacleUnder can be passed
// straight in. The onObstacle mark isn't touched here; SetOnObstacle handles that.
void StateUnitAdapter::SetObstacleLinks( Unit *unit, int32_t obstacle ) {
	StaticObstacle *o = obstacle >= 0 && g_StaticObstacleManager.IsInitialised() ? g_StaticObstacleManager.FindObstacle( obstacle ) : nullptr;
	if ( o == nullptr ) {
		unit->pathRequest.obstacle = nullptr;
		unit->pathRequest.surfaceTriangle = nullptr;
		unit->currentTriangle = nullptr;
		return;
	}
	// Looked up at the unit's current position, so move the unit before linking it. Both triangle
	// pointers get the same result, which keeps the path request and the unit in agreement.
	CollisionTriangle *t = g_StaticObstacleManager.FindSurfaceTriangle( obstacle, unit->position, unit->pathRequest.passMask );
	unit->pathRequest.obstacle = o;
	unit->pathRequest.surfaceTriangle = t;
	unit->currentTriangle = t;
}

void StateUnitAdapter::SetOnObstacle( Unit *unit, bool on ) {
	unit->SetOnObstacle( on );
}

// ---- rules ----

int32_t StateUnitAdapter::GetCorpseTimeSeconds() {
	return StateRulesValues::GetCorpseTimeSeconds();
}

float StateUnitAdapter::GetAmbushRadius() {
	return StateRulesValues::GetAmbushRadius();
}

float StateUnitAdapter::GetFallFactor() {
	return StateRulesValues::GetFallFactor();
}

void StateUnitAdapter::GetCheerRules( CheerRules &out ) {
	StateRulesValues::GetCheerRules( out );
}

// Takes a player where the rules function takes a side, so the player is resolved first. An
// unknown player gets the same result as a missing side row: defaults in out, and false.
bool StateUnitAdapter::GetSideCheer( int32_t player, SideCheer &out ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr ) {
		out = SideCheer();
		return false;
	}
	return StateRulesValues::GetSideCheer( p->side, out );
}

void StateUnitAdapter::GetGroupSounds( int32_t unitType, int32_t out[4] ) {
	StateRulesValues::GetGroupSounds( unitType, out );
}

// ---- cheer ----

bool StateUnitAdapter::TryCheer( Unit *unit ) {
	return unit->TryCheer();
}

bool StateUnitAdapter::IsCheerPending( const Unit *unit ) {
	return unit->criedThisRound != 0;
}

// Clears only the pending mark; the count that GetCheerCount reads is kept.
void StateUnitAdapter::ClearCheerPending( Unit *unit ) {
	unit->criedThisRound = 0;
}

uint32_t StateUnitAdapter::GetCheerCount( const Unit *unit ) {
	return unit->cryCount;
}

// ---- flags ----

bool StateUnitAdapter::IsAirborne( const Unit *unit ) const {
	const SlotFlags *f = Flags( unit );
	return f != nullptr && f->airborne;
}

bool StateUnitAdapter::IsThrowAnimationOn( const Unit *unit ) const {
	const SlotFlags *f = Flags( unit );
	return f != nullptr && f->throwAnimation;
}

// Falls back to 1, not 0, so a unit without an entry plays at normal speed.
float StateUnitAdapter::GetThrowAnimationSpeed( const Unit *unit ) const {
	const SlotFlags *f = Flags( unit );
	return f != nullptr ? f->throwSpeed : 1.0f;
}

void StateUnitAdapter::ResetFlags() {
	for ( SlotFlags &f : s_Flags ) {
		f = SlotFlags();
	}
}

/*
================
InstallStateUnitAdapter
================
*/
void InstallStateUnitAdapter() {
	// The interface pointer is set before the handlers are registered, so no handler is in place
	// without an adapter to ask. The flags are reset so that nothing from an earlier install
	// carries over.
	g_StateUnits = &g_StateUnitAdapter;
	g_StateUnitAdapter.ResetFlags();
	UnitState::RegisterSpecialStateHandlers();
	g_UnitServices.playAnimationOnce = PlayAnimationOnceEntry;
}

void UninstallStateUnitAdapter() {
	// The hook and the interface pointer are cleared only while they still point here, so a
	// replacement installed in the meantime survives. The state handlers are cleared regardless,
	// and before the pointer they depend on goes away.
	if ( g_UnitServices.playAnimationOnce == PlayAnimationOnceEntry ) {
		g_UnitServices.playAnimationOnce = nullptr;
	}
	UnitState::ClearStateHandlers();
	if ( g_StateUnits == &g_StateUnitAdapter ) {
		g_StateUnits = nullptr;
	}
}
