/*
 * Runs the life of a building in a reusable pool slot: Init makes the slot live, SetState moves it
 * between states, ChangeTypeAndPlayer swaps type and owner in place, and Remove undoes the
 * registrations and ends in Reset. The type's database row, held in typeRecord, supplies most
 * values and may be null, so readers fall back to a default. A building is also known to outside
 * systems (culling grid, proximity index, type chain, bone controller pool, image manager), and
 * much of the code keeps those in step with its fields. Order matters throughout: outside links
 * must be undone before Reset overwrites the pointers that name them.
 */
#include "buildings/Building.h"

#include <cstdlib>
#include <cstring>

#include "app/GameClock.h"
#include "base/Q_Fatal.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "buildings/VisualBuildingManager.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

BuildingRules	 g_BuildingRules;
// A table of optional hooks into other subsystems. Any of them may be null, so each call in this
// code tests the pointer first and goes on without the hook.
BuildingServices g_BuildingServices;

// Init registers buildings of these two type ids with the catapult manager; Remove unregisters
// through the stored controller.
static constexpr int32_t CATAPULT_TYPE_A = 39;
static constexpr int32_t CATAPULT_TYPE_B = 41;

/*
================
FatalBuilding

Never returns: a debugger that resumes the fatal path still ends the program here.
================
*/
void FatalBuilding( const char16_t *message, const char16_t *function ) {
	FatalAssert( message, function, u"Building", 0 );
	std::abort();
}

/*
================
BuildingTypeRow
================
*/
const BuildingTypeRecord *BuildingTypeRow( int32_t type ) {
	// The row lookups below share this pattern: a missing table, a negative id, an id past the end
	// and a row not marked present all give null. With a table length of 50, ids 0 to 49 reach the
	// loader and -1 or 50 do not.
	const int table = 25;
	if ( g_DatabaseTables[table] == nullptr || type < 0 || static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const BuildingTypeRecord *row = DatLoader::GetBuildingType( type );
	return row->IsPresent() ? row : nullptr;
}

/*
================
WeaponRow
================
*/
const WeaponTypeRecord *WeaponRow( int32_t w ) {
	const int table = 29;
	if ( g_DatabaseTables[table] == nullptr || w < 0 || static_cast<uint32_t>( w ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const WeaponTypeRecord *row = DatLoader::GetWeaponType( w );
	return row->IsPresent() ? row : nullptr;
}

/*
================
TechniqueRow
================
*/
const TechniqueTypeRecord *TechniqueRow( int32_t t ) {
	const int table = 28;
	if ( g_DatabaseTables[table] == nullptr || t < 0 || static_cast<uint32_t>( t ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const TechniqueTypeRecord *row = DatLoader::GetTechniqueType( t );
	return row->IsPresent() ? row : nullptr;
}

/*
================
ProducedUnitRow
================
*/
const UnitTypeRecord *ProducedUnitRow( int32_t t ) {
	const int table = 24;
	if ( g_DatabaseTables[table] == nullptr || t < 0 || static_cast<uint32_t>( t ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const UnitTypeRecord *row = DatLoader::GetUnitType( t );
	return row->IsPresent() ? row : nullptr;
}

/*
================
SideRow
================
*/
const SideRecord *SideRow( int32_t s ) {
	const int table = 19;
	if ( g_DatabaseTables[table] == nullptr || s < 0 || static_cast<uint32_t>( s ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const SideRecord *row = DatLoader::GetSideRecord( s );
	return row != nullptr && row->IsPresent() ? row : nullptr;
}

/*
================
Building::Building

Builds the members, resets the record; the footprint proxy carries no owner yet.
================
*/
Building::Building() : model( nullptr ), visualBuilding( nullptr ), typeRecord( nullptr ), linkedObject( nullptr ), catapultController( nullptr ) {
	// The queue must know its building and the lists must be set up before Reset runs at the end,
	// since Reset works on them.
	queue.SetBuilding( this );
	garrison.Init( 16, 16 );
	builders.Init( 4, 4 );
	workersInside.Init( 16, 16 );
	placesOfPower.Init( 5, 5 );
	effects.Init( 16, 16 );
	meleeAttackers.Init( 16, 16 );
	rangedAttackers.Init( 16, 16 );
	techniques.Init( 16, 16 );
	// Nulled before Reset, which hands any non-null entry to the pool as a controller to release.
	for ( BoneController *&c : boneControllers ) {
		c = nullptr;
	}
	obstacle = 0;
	footprintProxy.SetIndex( &g_BuildingObstacleProximityIndex );
	Reset();
}

/*
================
Building::~Building
================
*/
Building::~Building() {
	// Remove returns at once for a slot already released, so the model is let go separately here.
	Remove();
	ReleaseModel();
}

/*
================
Building::Reset

Every field to its default; garrison and places of power are emptied by removal first.
================
*/
void Building::Reset() {
	// The pointers to image, linked object and catapult controller, and the obstacle, are only
	// overwritten here, not released. On a live building Remove has to give them up first, or the
	// other side keeps a link to a slot that no longer answers to it.
	cullingCell = -1;
	proximityEntry = NO_PROXIMITY_ENTRY;
	type = -1;
	state = STATE_NOT_PLACED;
	stateTime = 0;
	lastProgressTime = 0;
	owner = -1;
	startHitPoints = 0.0f;
	hitPoints = 0.0f;
	gatherFlagModel = nullptr;
	visualBuilding = nullptr;
	typeRecord = nullptr;
	lastProductionTime = 0;
	linkedObject = nullptr;
	catapultController = nullptr;
	workSlotCount = 0;
	for ( BuildingWorkSlot &s : workSlots ) {
		s.position = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
		s.occupant = nullptr;
	}
	doorBone = -1;
	isHovered = false;
	isSelected = false;
	highlight = 0.0f;
	gatherPointCount = 0;
	for ( GatherPoint &g : gatherPoints ) {
		g = GatherPoint();
	}
	attachedSoundId = -1;
	attachedSound = 0;
	nextOfType = nullptr;
	prevOfType = nullptr;
	// The same value SetPosition stores when there is no terrain lookup.
	terrainCell = 0xFFFF;
	plannerTag = -1;
	nightAttachmentsOn = false;
	obstacle = 0;
	isInvulnerable = false;
	requestedWorkState = 0;
	workState = 0;
	damageState = -1;
	modelHalfHeight = 0.0f;
	scaledHalfHeight = 0.0f;
	groundBoxAdded = false;
	groundBox.Clear();
	workersInside.RemoveAll();
	meleeAttackers.Clear();
	rangedAttackers.Clear();
	builders.RemoveAll();
	ReleaseModel();
	ResetFire();
	currentAnimation = -1;
	currentAnimationLoops = true;
	animationProgress = 0.0f;
	// The hook runs before the queue is reset, so it can still see what was queued.
	if ( g_BuildingServices.clearQueue != nullptr ) {
		g_BuildingServices.clearQueue( this );
	}
	queue.Reset();
	// Goes through the pool, so the controllers are free for other buildings again.
	ReleaseBoneControllers();
	ResetTechniques();
	ReleaseEffects();
}

/*
================
Building::Init

Makes a pool slot a live building, in the order the other subsystems rely on.
================
*/
void Building::Init( int32_t newType, int32_t newOwner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t startState ) {
	// Starts from defaults whatever the slot held before. The handle is activated early because
	// SetState further down files the building under the handle's slot.
	Reset();
	ActivateHandle();
	// May be null for an unknown type. Init still completes, and the steps below that read the row
	// test it first.
	typeRecord = BuildingTypeRow( newType );
	type = newType;
	owner = newOwner;
	// With a maximum of 1000 and a start fraction of 0.1 a new site begins at 100. startHitPoints
	// keeps that 100 even when the building starts complete and hitPoints is raised to 1000 below.
	startHitPoints = GetMaxHealth() * g_BuildingRules.constructionStartFraction;
	hitPoints = startHitPoints;

	InitModel();
	InitGatherFlagModel();
	// There is no image yet, so the transform calls inside these two do nothing for it;
	// SetImageTransform is called again once the image exists.
	SetPosition( where );
	SetOrientation( rotation );
	EnsureGroundBox();
	CopyModelBounds();
	SetModelOwner();

	if ( startState == STATE_COMPLETE ) {
		hitPoints = GetMaxHealth();
		RefreshDamageState( false );
	}

	// Comes after position and model bounds are set, because it computes the radius from the
	// extents and enters the building into the culling grid and the proximity index.
	SetState( startState );
	LayoutWorkSlots( true );
	CreateFireEmitters();
	FindDoorBone();

	if ( type == CATAPULT_TYPE_A || type == CATAPULT_TYPE_B ) {
		catapultController = g_CatapultManager.Register( this );
	}
	if ( typeRecord != nullptr && BuildingTypeValue::PlaceOfPowerType( *typeRecord ) != -1 &&
		 g_BuildingServices.createPlaceOfPower != nullptr ) {
		const uint32_t record = g_BuildingServices.createPlaceOfPower( BuildingTypeValue::PlaceOfPowerType( *typeRecord ), this );
		// A record of 0 means no place of power was made, so it is not kept.
		if ( record != 0 ) {
			placesOfPower.Append( record );
		}
	}

	// The image is presentation: it may be none, and nothing below depends on it.
	visualBuilding = g_VisualBuildingManager.CreateForBuilding( this );
	SetImageTransform();
	nightAttachmentsOn = g_BuildingServices.isNight != nullptr && g_BuildingServices.isNight();
	ShowNightAttachments();

	if ( owner >= 0 && owner < Player::NUM_SLOTS ) {
		g_FogOfWar.MarkBuildingSightDirty( owner );
	}
	const int32_t targetClass = typeRecord != nullptr ? BuildingTypeValue::TargetClass( *typeRecord ) : -1;
	// A type without a target class (-1) is stored as class 0, so typeClass is not -1 after Init.
	typeClass = targetClass == -1 ? 0 : targetClass;

	AllocateBoneControllers();
	RegisterObstacle();
	if ( typeRecord != nullptr && BuildingTypeValue::LinkedObjectType( *typeRecord ) != -1 ) {
		Object *object = FindLinkedObject( BuildingTypeValue::LinkedObjectType( *typeRecord ) );
		if ( object != nullptr ) {
			if ( g_BuildingServices.setObjectBuilding != nullptr ) {
				g_BuildingServices.setObjectBuilding( object, this );
			}
			// The link is held on both sides: the object is told of its building and the building
			// remembers the object, so that Remove can clear the object's side.
			linkedObject = object;
		}
	}
	// Runs last, when the building is otherwise set up.
	if ( g_BuildingServices.applyTechniques != nullptr ) {
		g_BuildingServices.applyTechniques( this );
	}
}

/*
================
Building::ChangeTypeAndPlayer

Keeps handle, garrison, workers, gather points, queue, obstacle and places of power.
================
*/
void Building::ChangeTypeAndPlayer( int32_t newType, int32_t newOwner, bool keepHitPoints ) {
	// Taken before the type changes, since afterwards the old type's row is no longer at hand. A
	// building at half health that becomes a type with 800 hit points ends at 0.5 * 800 = 400;
	// with keepHitPoints the number itself stays.
	const float fraction = GetHealthFraction();
	// Leaves the grid and the index before scale, model and extents change; SetState below enters
	// it again with the new ones.
	LeaveCullingAndIndex();
	SetScaleModifier( Q_Vector( 1.0f, 1.0f, 1.0f, 1.0f ) );
	ReleaseModel();
	typeRecord = nullptr;
	gatherFlagModel = nullptr;
	// The links are dropped without mending the neighbours, so the building must already be out of
	// its type chain when this is called.
	nextOfType = nullptr;
	prevOfType = nullptr;

	type = newType;
	owner = newOwner;
	typeRecord = BuildingTypeRow( newType );
	if ( !keepHitPoints ) {
		const float typeHitPoints = typeRecord != nullptr ? static_cast<float>( BuildingTypeValue::HitPoints( *typeRecord ) ) : 0.0f;
		hitPoints = typeHitPoints * fraction;
	}

	InitModel();
	InitGatherFlagModel();
	EnsureGroundBox();
	CopyModelBounds();
	SetModelOwner();
	// Passing the member itself is fine: SetPosition reads all four components before it assigns.
	// The call clamps again, recomputes the terrain cell and relays the work slots for the new
	// model.
	SetPosition( position );
	SetOrientation( orientation );

	// The state does not change, but the call restarts stateTime and redoes the radius and the
	// registrations.
	SetState( state );
	LayoutWorkSlots( true );
	CreateFireEmitters();
	FindDoorBone();

	UpdateBaseCentre( owner );
	nightAttachmentsOn = g_BuildingServices.isNight != nullptr && g_BuildingServices.isNight();

	// The existing image is changed in place instead of being made anew, so visualBuilding stays
	// the same pointer.
	g_VisualBuildingManager.Morph( visualBuilding, type, owner );
	SetImageTransform();
	ShowNightAttachments();
	const int32_t targetClass = typeRecord != nullptr ? BuildingTypeValue::TargetClass( *typeRecord ) : -1;
	typeClass = targetClass == -1 ? 0 : targetClass;
	AllocateBoneControllers();
}

/*
================
Building::SetState
================
*/
void Building::SetState( int32_t newState ) {
	state = newState;
	stateTime = g_GameClock.GetGameTime();
	// The old radius is cleared and the building taken out of the grid and the index before the
	// new radius is set, then it is entered again. Entering does not test for an existing entry,
	// so leaving first is what prevents a double one.
	ClearRadius();
	LeaveCullingAndIndex();
	if ( newState == STATE_COMPLETE ) {
		// A complete building uses its sight radius; in any other state the radius is just its
		// scaled extent. With an extent of 4, a scale of 1.5 and a modifier of 1 that is 6.
		SetRadius( GetSightRadius() );
	} else {
		SetRadius( cullingExtents.x * scale.x * scaleModifier.x );
	}
	if ( newState == STATE_UNDER_CONSTRUCTION || newState == STATE_COMPLETE ) {
		CreateFireEmitters();
	}
	EnterCullingAndIndex();
	if ( newState == STATE_NOT_PLACED || newState == STATE_DESTROYED ) {
		ClearSelectionState();
		// The hook is skipped for a released slot; Remove makes the same call itself while the
		// building is still live.
		if ( !IsReleased() && g_BuildingServices.forgetBuilding != nullptr ) {
			g_BuildingServices.forgetBuilding( this );
		}
	}
	if ( newState == STATE_DESTROYED ) {
		fireValue = 0.0f;
		KillFireEffects();
		if ( g_BuildingServices.removeAlertsFor != nullptr ) {
			g_BuildingServices.removeAlertsFor( this );
		}
	}
	// Brings the model to the current game time in the new state instead of waiting for the next
	// step.
	Animate( g_GameClock.GetGameTime() );
}

/*
================
Building::SetPosition

Clamped to the map; the image and the work slots follow.
================
*/
void Building::SetPosition( const Q_Vector &p ) {
	// Works on copies, as p may be the position member. On a map 512 wide, x = -3 becomes 0 and x
	// = 600 becomes 512; without a size hook that axis is not clamped. Height is left alone.
	float x = p.x;
	float y = p.y;
	if ( g_BuildingServices.getWorldWidth != nullptr ) {
		const float w = g_BuildingServices.getWorldWidth();
		x = x < 0.0f ? 0.0f : ( x > w ? w : x );
	}
	if ( g_BuildingServices.getWorldHeight != nullptr ) {
		const float h = g_BuildingServices.getWorldHeight();
		y = y < 0.0f ? 0.0f : ( y > h ? h : y );
	}
	position = Q_Vector( x, y, p.z, p.w );
	// Both positions are made equal, so a relocation leaves no difference between the previous and
	// the current one.
	previousPosition.CopyFrom( position );
	terrainCell = g_BuildingServices.getTerrainCell != nullptr ? g_BuildingServices.getTerrainCell( x, y ) : 0xFFFFu;
	SetImageTransform();
	// These read the new position, so they come after the assignment. They refresh existing
	// entries only; SetState is what adds a building.
	UpdateCullingCell();
	UpdateProximityEntry();
	RefreshWorkSlots();
}

/*
================
Building::SetOrientation
================
*/
void Building::SetOrientation( const Q_Quaternion &q ) {
	StoreOrientation( q );
	SetImageTransform();
	RefreshWorkSlots();
}

/*
================
Building::Remove

Tears the building down; its image may stay as a remembered one.
================
*/
void Building::Remove() {
	// Makes a second call harmless, including the one from the destructor.
	if ( IsReleased() ) {
		return;
	}
	const int32_t o = owner;
	// Out of the complete-building list while owner and type still name it.
	g_BuildingManager.UnlinkTypeList( this );
	StopAttachedSound( 0.0f );
	if ( obstacle != 0 ) {
		UnregisterObstacle();
	} else {
		// Without an obstacle (none given) the footprint proxy is still filed.
		RemoveFootprintProxy();
	}
	UpdateBaseCentre( o );
	ReleaseAllGarrisoned();
	KillFireEffects();
	if ( g_BuildingServices.removeFromCorruption != nullptr ) {
		g_BuildingServices.removeFromCorruption( this );
	}
	if ( linkedObject != nullptr ) {
		if ( g_BuildingServices.setObjectBuilding != nullptr ) {
			g_BuildingServices.setObjectBuilding( linkedObject, nullptr );
		}
		linkedObject = nullptr;
	}
	if ( catapultController != nullptr ) {
		g_CatapultManager.Unregister( catapultController );
		catapultController = nullptr;
	}
	DetachPlacesOfPower();
	// A remembered image must not follow the aim of whatever building takes the controllers next.
	for ( BoneController *c : boneControllers ) {
		if ( c != nullptr ) {
			// Only the callback runs here; the pointers stay until the final Reset returns the
			// controllers to the pool. The pool's Release calls the callback again, so it has to
			// tolerate being run twice.
			c->ReleaseCallback();
		}
	}
	if ( visualBuilding != nullptr ) {
		// A remembered image lives on without the building, so it is detached; any other is
		// released. Either way the pointer is cleared, as the building no longer has a say over
		// the image.
		if ( g_VisualBuildingManager.StaysRemembered( visualBuilding ) ) {
			g_VisualBuildingManager.DetachBuilding( visualBuilding );
		} else {
			g_VisualBuildingManager.Release( visualBuilding );
		}
		visualBuilding = nullptr;
	}
	ClearRadius();
	if ( o >= 0 && o < Player::NUM_SLOTS ) {
		g_FogOfWar.MarkBuildingSightDirty( o );
	}
	ClearSelectionState();
	if ( g_BuildingServices.forgetBuilding != nullptr ) {
		g_BuildingServices.forgetBuilding( this );
	}
	// Must come before Reset, which sets the grid cell and proximity entry to "none" and would
	// leave the stale entries unreachable.
	LeaveCullingAndIndex();
	ResetForReuse();
	Reset();
}

/*
================
Building::IsDead
================
*/
bool Building::IsDead() const {
	// True from the moment of destruction, whereas IsGone waits until the remains have been shown
	// for GONE_DELAY.
	return IsReleased() || state == STATE_DESTROYED || state == STATE_NOT_PLACED;
}

/*
================
Building::IsGone
================
*/
bool Building::IsGone( uint32_t now ) const {
	// Strictly greater: at exactly GONE_DELAY the building is already fully transparent but not
	// yet gone.
	return IsReleased() || ( state == STATE_DESTROYED && GameClock::TimeDifference( stateTime, now ) > GONE_DELAY );
}

/*
================
Building::GetFadeAlpha
================
*/
float Building::GetFadeAlpha( uint32_t now ) const {
	if ( state != STATE_DESTROYED ) {
		return 1.0f;
	}
	const uint32_t elapsed = GameClock::TimeDifference( stateTime, now );
	if ( elapsed <= FADE_DELAY ) {
		return 1.0f;
	}
	if ( elapsed >= GONE_DELAY ) {
		return 0.0f;
	}
	// Opaque up to FADE_DELAY, then a straight ramp whose length is FADE_DELAY too. At 1.5 times
	// FADE_DELAY this gives 1 - 0.5 = 0.5.
	return 1.0f - static_cast<float>( elapsed - FADE_DELAY ) / static_cast<float>( FADE_DELAY );
}

// ---- type row values ----

float Building::GetFireThreshold1() const {
	// Without a row the numeric getters here give 0, the yes-or-no ones give false, and the side
	// is -1.
	return typeRecord != nullptr ? BuildingTypeValue::FireThreshold1( *typeRecord ) : 0.0f;
}

float Building::GetFireThreshold2() const {
	return typeRecord != nullptr ? BuildingTypeValue::FireThreshold2( *typeRecord ) : 0.0f;
}

float Building::GetFireThreshold3() const {
	return typeRecord != nullptr ? BuildingTypeValue::FireThreshold3( *typeRecord ) : 0.0f;
}

float Building::GetFireResistance() const {
	return typeRecord != nullptr ? BuildingTypeValue::FireResistance( *typeRecord ) : 0.0f;
}

float Building::GetFireDecayRate() const {
	return typeRecord != nullptr ? BuildingTypeValue::FireDecayRate( *typeRecord ) : 0.0f;
}

float Building::GetMaxFireValue() const {
	return typeRecord != nullptr ? BuildingTypeValue::MaxFireValue( *typeRecord ) : 0.0f;
}

bool Building::IsAttackable() const {
	return typeRecord != nullptr && BuildingTypeValue::IsAttackable( *typeRecord );
}

bool Building::HasBoneControllers() const {
	if ( typeRecord == nullptr ) {
		return false;
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		// A type has three controller slots and -1 marks an unused one; a single used slot is
		// enough.
		if ( BuildingTypeValue::BoneController( *typeRecord, i ) != -1 ) {
			return true;
		}
	}
	return false;
}

bool Building::IsInvulnerable() const {
	// Either source suffices, so clearing the building's own flag does not make an invulnerable
	// type vulnerable.
	return ( typeRecord != nullptr && BuildingTypeValue::IsInvulnerable( *typeRecord ) ) || isInvulnerable;
}

int32_t Building::GetSide() const {
	return typeRecord != nullptr ? BuildingTypeValue::Side( *typeRecord ) : -1;
}

bool Building::CanHaveGatherPoints() const {
	return typeRecord != nullptr && BuildingTypeValue::KeepsGatherPoints( *typeRecord );
}

/*
================
Building::GetInfoTextId

The text id of the type's interface text entry; -1 when the type names none or the row is absent.
================
*/
int32_t Building::GetInfoTextId() const {
	if ( typeRecord == nullptr ) {
		return -1;
	}
	// Two steps: the type row gives an entry number, and that entry's row in the text table holds
	// the id. Entry 12 with value1 4500 returns 4500, not 12.
	const int32_t entry = BuildingTypeValue::InterfaceTextEntry( *typeRecord );
	const int	  table = 73;
	if ( entry < 0 || g_DatabaseTables[table] == nullptr || static_cast<uint32_t>( entry ) >= g_DatabaseTableLengths[table] ) {
		return -1;
	}
	const OneValueRecord *row = DatLoader::GetInterfaceText( entry );
	return row->IsPresent() ? row->value1 : -1;
}

/*
================
Building::GetSightRadius

The type's sight radius (a whole number) times the sight factor.
================
*/
float Building::GetSightRadius() const {
	const int32_t radius = typeRecord != nullptr ? BuildingTypeValue::SightRadius( *typeRecord ) : 0;
	// A type radius of 10 with a factor of 1.5 gives 15.
	return static_cast<float>( radius ) * sightFactor;
}

// ---- type chain ----

/*
================
Building::LinkIntoTypeList
================
*/
bool Building::LinkIntoTypeList( BuildingChain *chain ) {
	if ( chain == nullptr ) {
		return false;
	}
	// Appends at the tail. There is one pair of links per building and no check for an earlier
	// membership, so the building must not be in a chain when this is called.
	nextOfType = nullptr;
	prevOfType = chain->last;
	if ( chain->last != nullptr ) {
		chain->last->nextOfType = this;
	} else {
		chain->first = this;
	}
	chain->last = this;
	chain->count++;
	return true;
}

/*
================
Building::UnlinkFromTypeList

False for a null chain or a building that is not in it.
================
*/
bool Building::UnlinkFromTypeList( BuildingChain *chain ) {
	if ( chain == nullptr || chain->count == 0 ) {
		return false;
	}
	bool found = false;
	// The links alone cannot prove membership: the only building in a chain has two null links,
	// just like one in no chain. The walk settles it before anything is changed.
	for ( Building *b = chain->first; b != nullptr; b = b->nextOfType ) {
		if ( b == this ) {
			found = true;
			break;
		}
	}
	if ( !found ) {
		return false;
	}
	if ( chain->count == 1 ) {
		chain->first = nullptr;
		chain->last = nullptr;
	} else {
		// Taking B out of A, B, C joins A and C and leaves count 2. Taking out A has no
		// predecessor to mend, so first moves to B; taking out C moves last in the same way.
		if ( prevOfType != nullptr ) {
			prevOfType->nextOfType = nextOfType;
		} else {
			chain->first = nextOfType;
		}
		if ( nextOfType != nullptr ) {
			nextOfType->prevOfType = prevOfType;
		} else {
			chain->last = prevOfType;
		}
	}
	chain->count--;
	nextOfType = nullptr;
	prevOfType = nullptr;
	return true;
}

// ---- bone controllers ----

/*
================
Building::AllocateBoneControllers

Releases the building's controllers, then takes one per controller id of its type.
================
*/
void Building::AllocateBoneControllers() {
	// Released first, so a type change does not strand the old controllers on the used list.
	ReleaseBoneControllers();
	if ( typeRecord == nullptr ) {
		return;
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		const int32_t id = BuildingTypeValue::BoneController( *typeRecord, i );
		if ( id != -1 ) {
			// Entry i of the array matches slot i of the type, so gaps stay null. An exhausted
			// pool also gives null, and the building then simply lacks that controller.
			boneControllers[i] = g_BoneControllerPool.Allocate( id, this );
		}
	}
}

/*
================
Building::ReleaseBoneControllers
================
*/
void Building::ReleaseBoneControllers() {
	// Iterates by reference so that the entry itself is nulled; a second call then finds nothing
	// to release.
	for ( BoneController *&c : boneControllers ) {
		if ( c != nullptr ) {
			g_BoneControllerPool.Release( c );
			c = nullptr;
		}
	}
}

/*
================
Building::IsTargetingUnit
================
*/
bool Building::IsTargetingUnit( const BaseObject *unit ) const {
	// Null is turned away first, or it would match a controller whose current target is null.
	if ( unit == nullptr ) {
		return false;
	}
	for ( const BoneController *c : boneControllers ) {
		if ( c != nullptr && c->GetCurrentTarget() == unit ) {
			return true;
		}
	}
	return false;
}

/*
================
Building::AppendSyncData
================
*/
void Building::AppendSyncData() const {
	if ( g_SyncDataSink == nullptr ) {
		return;
	}
	uint32_t bits;
	// The exact bit pattern is sent, lowest byte first whatever the machine's byte order: 100.0f
	// is 0x42C80000 and goes out as 00 00 C8 42.
	std::memcpy( &bits, &hitPoints, sizeof( bits ) );
	const uint8_t bytes[4] = { static_cast<uint8_t>( bits ), static_cast<uint8_t>( bits >> 8 ), static_cast<uint8_t>( bits >> 16 ),
							   static_cast<uint8_t>( bits >> 24 ) };
	g_SyncDataSink( bytes, sizeof( bytes ) );
}

/*
================
Building::Animate

Advances the model and runs its animation events; the step alone calls it.
================
*/
void Building::Animate( uint32_t now ) {
	if ( model != nullptr ) {
		model->Animate( now );
	}
}

// ---- registrations ----

void Building::UpdateCullingCell() {
	// Removed and added again so the grid files it by the new position. A building not in the grid
	// is left out of it.
	if ( IsInCullingGrid() && g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

void Building::UpdateProximityEntry() {
	if ( HasProximityEntry() && g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.Update( this );
	}
}

// Out of the culling grid and the building index when in them.
void Building::LeaveCullingAndIndex() {
	// The membership tests allow repeated calls, as when ChangeTypeAndPlayer leaves and SetState
	// then leaves again.
	if ( IsInCullingGrid() && g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
	if ( HasProximityEntry() && g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.Remove( this );
	}
}

// Into the culling grid and the building index with the pool slot as id.
void Building::EnterCullingAndIndex() {
	// Unlike leaving, this does not ask whether the building is already entered, so call
	// LeaveCullingAndIndex first.
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
	if ( g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.Insert( this, GetHandle().GetSlot() );
	}
}

// Selection and hover cleared quietly.
void Building::ClearSelectionState() {
	// The hooks are told only when the flag is set, so other buildings' selection or hover is not
	// disturbed.
	if ( isSelected && g_BuildingServices.clearSelectedBuilding != nullptr ) {
		g_BuildingServices.clearSelectedBuilding( this );
	}
	if ( isHovered && g_BuildingServices.clearHoverBuilding != nullptr ) {
		g_BuildingServices.clearHoverBuilding( this );
	}
}

// The base centre of a player slot; nothing for an empty slot.
void Building::UpdateBaseCentre( int32_t slot ) const {
	Player *p = g_PlayerManager.GetPlayer( slot );
	if ( p == nullptr ) {
		return;
	}
	// A missing size hook counts as a size of 0.
	const float w = g_BuildingServices.getWorldWidth != nullptr ? g_BuildingServices.getWorldWidth() : 0.0f;
	const float h = g_BuildingServices.getWorldHeight != nullptr ? g_BuildingServices.getWorldHeight() : 0.0f;
	p->UpdateBaseCentre( w, h );
}

// The image takes the building's transform; nothing without an image.
void Building::SetImageTransform() {
	if ( visualBuilding != nullptr ) {
		g_VisualBuildingManager.SetTransform( visualBuilding, position, orientation );
	}
}

/*
================
Building::ShowNightAttachments

The image's model shows the night or the day attachments as nightAttachmentsOn says (the frame's update switches
them only when the time of day changes).
================
*/
void Building::ShowNightAttachments() {
	if ( g_BuildingServices.setNightAttachments != nullptr ) {
		g_BuildingServices.setNightAttachments( this, nightAttachmentsOn );
	}
}
