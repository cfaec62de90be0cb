/*
 * Holds the life of a unit slot: Init turns a free slot into a live unit, ChangeTypeAndPlayer
 * rebuilds it in place, and Release gives back what it holds. The setters for position and scale
 * also keep the culling grid, the proximity index and the three markers in step with the unit.
 * Behaviour, sounds, gear and techniques are reached through the function pointers in
 * g_UnitServices, which are tested for null before a call. The order within Init,
 * ChangeTypeAndPlayer and Release matters, because later steps read what earlier ones set or still
 * need what later ones clear.
 */
#include "units/Unit.h"

#include <cstring>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "pathing/PathPool.h"
#include "pathing/StaticObstacleManager.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

// Starts with all pointers null, so a service that is not installed simply does not take part.
UnitServices g_UnitServices = {};
UnitRules	 g_UnitRules;

static constexpr float MAX_FLOAT = 3.4028235e38f;

/*
================
Unit::Unit
================
*/
Unit::Unit() : typeRecord( nullptr ), model( nullptr ) {
	// The markers are tied to their own proximity indexes once here; Reset changes their positions
	// but leaves this link alone.
	destinationMarker.SetIndex( &g_UnitProxyProximityIndexes[0] );
	approachMarker.SetIndex( &g_UnitProxyProximityIndexes[1] );
	engagementMarker.SetIndex( &g_UnitProxyProximityIndexes[2] );
	handle = ObjectHandle::None();
	// Has to run before Reset, which calls ClearDamageOverTime.
	damageOverTime.Init( 2, 8 );
	Reset();
	// Set here because Reset clears isAmbient and ambientFlag but not ambientKind.
	ambientKind = -1;
}

/*
================
Unit::~Unit
================
*/
Unit::~Unit() {
	// A slot that holds a unit goes through the full Release, which detaches it from the other
	// systems; the model is released in either case.
	if ( !handle.IsNone() ) {
		Release();
	}
	ReleaseModel();
}

/*
================
Unit::Reset

Every field to its reset value.
================
*/
void Unit::Reset() {
	// Relies on model being null or valid, which is why the constructor sets it in its initialiser
	// list before calling Reset.
	ReleaseModel();
	typeRecord = nullptr;
	pathRequest = PathRequest();
	stepStartPosition = Q_Vector();
	renderStepStartPosition = Q_Vector();
	currentTriangle = nullptr;
	path = nullptr;
	obstacleCluster = nullptr;
	obstacleProxy.ownerHandle = NO_HANDLE;
	// the markers keep no place of the slot's last unit: it differs with each program's history (the menus' scene)
	for ( PositionProxy *marker : { static_cast<PositionProxy *>( &destinationMarker ), static_cast<PositionProxy *>( &approachMarker ),
									static_cast<PositionProxy *>( &engagementMarker ), static_cast<PositionProxy *>( &obstacleProxy ) } ) {
		marker->position = Q_Vector();
	}
	navNode = NO_NAV_NODE;
	engagedUnit = nullptr;
	climbingUp = 0;
	climbingDown = 0;
	radius = 0.0f;
	ballisticArc = UnitBallisticArc();
	slideDisplacement = UnitSlideDisplacement();
	deathTilt = UnitDeathTilt();
	unitType = -1;
	player = -1;
	controlGroup = -1;
	selectionGroup = -1;
	surfaceSoundId = -1;
	surfaceSound = 0;
	ambientSoundOn = 1;
	ambientSound = 0;
	isSelected = 0;
	isHighlighted = 0;
	inViewThisStep = 0;
	inViewLastStep = 0;
	selectionAlpha = 0.0f;
	lastRenderTime = 0;
	renderGroundUp = Q_Vector( 0.0f, 0.0f, 1.0f );
	groundUp = Q_Vector( 0.0f, 0.0f, 1.0f );
	modelAlpha = 0.0f;
	fadeLimit = 1.0f;
	idleAnimation = -1;
	shadowDecal = NO_HANDLE;
	flashColor = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	flashIntensity = 1.0f;
	flashPeriod = 0;
	flashStart = 0;
	flashCount = 0;
	flashMinimum = 0.1f;
	health = 0.0f;
	isMoving = 0;
	renderPosition = Q_Vector( 0.0f, 0.0f, 0.0f );
	renderOrientation = Q_Quaternion();
	previousOrientation = Q_Quaternion();
	shadowAnchor = Q_Vector( 0.0f, 0.0f, 0.0f );
	anchorBone = -1;
	topBone = -1;
	anchorHeight = 0.0f;
	scaledAnchorHeight = 0.0f;
	topHeight = 0.0f;
	scaledTopHeight = 0.0f;
	currentAnimation = -1;
	animationStart = 0;
	actionTime = 0;
	summonFadeStart = -1;
	corpseFadeStart = 0;
	invincible = 0;
	followsGround = 1;
	keepsOnWalkable = 1;
	claimedBy = -1;
	ClearDamageOverTime();
	// Takes entries off until RemoveFirst reports that none was left, so the slot's next unit
	// inherits no attackers.
	while ( meleeAttackers.RemoveFirst() ) {
	}
	while ( rangedAttackers.RemoveFirst() ) {
	}
	buildingSlot = 0;
	objectSlot = 0;
	linkedBuilding = nullptr;
	linkedObject = nullptr;
	linkedBuildingHandle = ObjectHandle::None();
	linkedObjectHandle = ObjectHandle::None();
	partner = nullptr;
	reservedBy = nullptr;
	std::memset( appliedTechniques, 0, sizeof( appliedTechniques ) );
	terrainEffect = NO_HANDLE;
	nextWanderTime = 0;
	wanderArea = nullptr;
	animationSpeedBase = 0.0f;
	animationSpeedFactorA = 0.0f;
	animationSpeedFactorB = 0.0f;
	animationSpeedFactorC = 0.0f;
	slopeSpeedFactor = 0.0f;
	slopeGroundFactor = 0.0f;
	slopeGroundX = 0.0f;
	slopeGroundY = 0.0f;
	slopeGroundTerrain = nullptr;
	slopeGroundKnown = 0;
	animationSpeedFrozen = 0;
	pathCheckCountdown = 0;
	syncPosition = Q_Vector();
	usingMelee = 0;
	usingRanged = 0;
	forceRanged = 0;
	lastCryTime = 0;
	cryCount = 0;
	canCry = 1;
	cryBoostActive = 0;
	cryEffectFading = 0;
	criedThisRound = 0;
	cryRevealed = 0;
	cryEffect = NO_HANDLE;
	cryEffectFadeStart = 0;
	cryDamageFactor = 1.0f;
	carriedFood = 0.0f;
	carriedOre = 0.0f;
	storedMode = 0;
	// Lies 1000 behind the current game time, so the time since the stored mode starts at 1000
	// instead of 0.
	storedTime = g_GameClock.GetGameTime() - 1000u;
	experience = 0.0f;
	level = 0;
	nextThreshold = 0.0f;
	previousThreshold = 0.0f;
	kills = 0;
	levelHealthBonus = 0;
	levelDamageBonus = 0.0f;
	nextOfType = nullptr;
	previousOfType = nullptr;
	taskSlot = 0;
	warPartyId = -1;
	aiTaskId = -1;
	orderVariant = 0;
	listPrevious = nullptr;
	listNext = nullptr;
	listId = -1;
	playerPrevious = nullptr;
	playerNext = nullptr;
	inPlayerList = 0;
	isAmbient = 0;
	ambientFlag = 0;
	detectedBy = 0;
	seenBy = 0;
	targetClassMask = 0;
	targetClassMaskCopy = 0;
	revealFadeStart = -1;
	concealFadeStart = -1;
	startWaiting = 0;
	// These four reset groups of fields; ResetMovement is also called by Release on its own.
	ResetModifiers();
	ResetTechniques();
	ResetMovement();
	ResetPresentation();
}

/*
================
Unit::ResetModifiers
================
*/
void Unit::ResetModifiers() {
	// Neutral values: factors are 1, bonuses 0, and weapons, animations and effects -1 for no
	// override.
	gearForcesRanged = 0;
	gearMeleeWeapon = -1;
	gearRangedWeapon = -1;
	canMove = 1;
	canHealSwitch = 0;
	visible = 1;
	hiddenSince = -1;
	weaponDamageFactor = 1.0f;
	resistanceBonus = 0.0f;
	buildingDamageFactor = 1.0f;
	gearEffectFactor = 1.0f;
	isPassive = 0;
	isBlinded = 0;
	usesMeleeSlots = 1;
	shieldPoints = 0.0f;
	launchEffect = -1;
	knockbackOnHit = 0;
	knockbackDistance = 0.0f;
	knockbackDistanceVariance = 0.0f;
	knockbackAngle = 0.0f;
	knockbackAngleVariance = 0.0f;
	healthFactor = 1.0f;
	canBeHealed = 1;
	walkAnimationOverride = -1;
	runAnimationOverride = -1;
	animationOverride2 = -1;
	idleAnimationOverride = -1;
	woundedIdleAnimationOverride = -1;
	stunImmune = 0;
	effectImmune = 0;
	blindImmune = 0;
	customLink = nullptr;
	slowImmune = 0;
	garrisonExempt = 0;
	damageDealtFactor = 1.0f;
	meleeDamageTakenFactor = 1.0f;
	hitEffect = -1;
	fullStrikePending = 0;
	detectsHiddenByEffect = 0;
	keepsAnimationOnIdle = 0;
	damageTakenFactor = 1.0f;
	damageShareFactor = 0.0f;
	damageShareTarget = NO_HANDLE;
}

/*
================
Unit::ResetTechniques
================
*/
void Unit::ResetTechniques() {
	// -1 marks an empty entry; techniqueCount must go back to 0 together with them.
	for ( int32_t &t : techniques ) {
		t = -1;
	}
	techniqueCount = 0;
	techniqueVisible = 1;
	techniqueStunImmune = 0;
	techniqueEffectImmune = 0;
	techniqueBlindImmune = 0;
	sightFactor = 1.0f;
	rangeFactor = 1.0f;
	techniqueMeleeWeapon = -1;
	techniqueRangedWeapon = -1;
	techniqueDamageBonus = 0.0f;
	techniqueResistanceBonus = 0.0f;
	detectsHiddenByTechnique = 0;
}

/*
================
Unit::SetType
================
*/
const UnitTypeRecord *Unit::SetType( int32_t type ) {
	// The result is kept as it comes, and the code below tests typeRecord for null before reading
	// it.
	typeRecord = DbRowChecked<UnitTypeRecord>( 24, type );
	return typeRecord;
}

/*
================
Unit::SetAmbientState
================
*/
void Unit::SetAmbientState() {
	// The kind comes from the type record, -1 meaning not ambient. Just ambient units look up a
	// row in table 27, whose field5 decides ambientFlag.
	ambientKind = typeRecord != nullptr ? UnitTypeValue::AmbientKind( *typeRecord ) : -1;
	isAmbient = ambientKind != -1 ? 1 : 0;
	const UnitGeneratorTypeRecord *ambient = isAmbient ? DbRowChecked<UnitGeneratorTypeRecord>( 27, ambientKind ) : nullptr;
	ambientFlag = ( ambient != nullptr && ambient->field5 != 0 ) ? 1 : 0;
	nextWanderTime = 0;
}

/*
================
Unit::Init

Makes a free slot a live unit; the random draws are the countdown, then the variant. False when the
unit cannot be given its behaviour (the order pool is empty): the caller releases it.
================
*/
bool Unit::Init( int32_t type, int32_t newPlayer, const Q_Matrix &transform, float uniformScale ) {
	// 1
	Reset();
	// Both resets come before any value is stored, as they would wipe the type, the player and the
	// position.
	ResetState();
	unitType = type;
	player = newPlayer;
	SetType( type );
	ActivateHandle();
	// 2
	Q_Quaternion q( transform );
	// The rotation is taken from the transform and normalised before it is stored, so a matrix
	// that is not exactly orthonormal still gives a unit quaternion.
	q.Normalize();
	StoreOrientation( q );
	transform.GetTranslation( position );
	position.w = 1.0f;
	// The earlier, drawn and step start positions all begin at the same point, so the new unit
	// shows no movement from wherever the slot's last unit stood.
	previousPosition.CopyFrom( position );
	syncPosition.CopyFrom( position );
	renderPosition.CopyFrom( position );
	stepStartPosition.CopyFrom( position );
	renderStepStartPosition.CopyFrom( position );
	shadowAnchor.CopyFrom( position );
	// 3
	InitMovement();
	animationSpeedFactorA = 1.0f;
	animationSpeedFactorB = 1.0f;
	animationSpeedFactorC = 1.0f;
	animationSpeedBase = 1.0f;
	slopeSpeedFactor = 1.0f;
	slopeGroundKnown = 0;
	// 4
	std::memset( appliedTechniques, 0, sizeof( appliedTechniques ) );
	// 5
	InitModel();
	CreateShadowDecal();
	// 6
	SetRadius( GetSightRadius() );
	// 7
	SetAmbientState();
	// 8
	if ( g_UnitServices.initState != nullptr && !g_UnitServices.initState( this ) ) {
		// At this point the unit has a handle and perhaps a model but is in neither the culling
		// grid nor the proximity index. Release copes with that, as it tests for membership before
		// removing.
		return false;
	}
	// 9
	isMoving = 0;
	usingMelee = 0;
	usingRanged = 0;
	nextOfType = nullptr;
	previousOfType = nullptr;
	taskSlot = 0;
	warPartyId = -1;
	aiTaskId = -1;
	controlGroup = -1;
	selectionGroup = -1;
	// 10: the navigation graphs answer through the movement code; none until then
	navNode = NO_NAV_NODE;
	// 11
	pathCheckCountdown = g_GameRandom.GetIntInRange( 0, 5 );
	// Both draws come from the shared g_GameRandom, so adding, dropping or swapping one shifts the
	// results of all draws that follow.
	orderVariant = g_GameRandom.GetIntInRange( 0, 4 );
	// 12
	experience = 0.0f;
	// Experience starts at 0 with the first step as next threshold. Step 18 may replace these
	// values for a hero.
	nextThreshold = typeRecord != nullptr ? UnitTypeValue::FirstExperienceStep( *typeRecord ) : 0.0f;
	previousThreshold = 0.0f;
	level = 1;
	kills = 0;
	// 13
	const Q_Vector s( uniformScale, uniformScale, uniformScale, 1.0f );
	// Scale and bounds are settled before the unit joins the culling grid and the proximity index,
	// so its entries are made with the final size.
	ApplyScale( s );
	UpdateBoundsFromModel();
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
	g_UnitProximityIndex.Insert( this, handle.word );
	// 14
	UpdateRadius();
	previousOrientation = orientation;
	// 15
	if ( typeRecord != nullptr && g_UnitServices.giveBattleGear != nullptr ) {
		// A type has up to four default pieces of gear; -1 marks an empty place, and a later place
		// may still be filled.
		for ( int32_t i = 0; i < 4; i++ ) {
			const int32_t gear = UnitTypeValue::DefaultGear( *typeRecord, i );
			if ( gear != -1 ) {
				g_UnitServices.giveBattleGear( this, gear, false );
			}
		}
	}
	// 16
	if ( model != nullptr ) {
		model->Animate( g_GameClock.GetGameTime() );
	}
	UpdateShadowAnchor();
	// 17
	const int32_t targetClass = typeRecord != nullptr ? UnitTypeValue::TargetClass( *typeRecord ) : -1;
	// A type without a target class, and a unit without a type record, count as class 1.
	typeClass = targetClass == -1 ? 1 : targetClass;
	// 18
	if ( IsHeroType() ) {
		const StoredTypeRecord *stored = g_UnitManager.FindStoredTypeRecord( player, unitType );
		// A hero whose progress was stored for this player and type takes it up again; the values
		// from step 12 are overwritten. Without a stored record it keeps the fresh start.
		if ( stored != nullptr ) {
			experience = stored->experience;
			level = stored->level;
			nextThreshold = stored->nextThreshold;
			previousThreshold = stored->previousThreshold;
			kills = stored->kills;
			levelHealthBonus = stored->levelHealthBonus;
			levelDamageBonus = stored->levelDamageBonus;
		}
	}
	// 19
	health = GetMaxHealth() * GetSightFactor();
	// 20
	PlayAnimation( ANIMATION_IDLE, -1, 0 );
	// 21
	InitTargetClassMask();
	if ( g_UnitServices.applyTechniques != nullptr ) {
		g_UnitServices.applyTechniques( this, false );
	}
	// 22
	if ( g_LevelTerrain != nullptr ) {
		// Without terrain groundUp keeps the straight up vector (0, 0, 1) that Reset gave it.
		g_LevelTerrain->GetNormalAt( position.x, position.y, groundUp );
	}
	renderGroundUp.CopyFrom( groundUp );
	// 23
	if ( ( startWaiting != 0 || ( typeRecord != nullptr && UnitTypeValue::StartsWaiting( *typeRecord ) ) ) &&
		 g_UnitServices.getState != nullptr && g_UnitServices.setState != nullptr && g_UnitServices.getState( this ) == 0 ) {
		// The waiting state 7 is set only while the behaviour state is still 0, so a state chosen
		// earlier in Init is not replaced.
		g_UnitServices.setState( this, 7, 0 );
	}
	return true;
}

/*
================
Unit::ChangeTypeAndPlayer

Keeps the slot, handle and behaviour state; the health fraction survives.
================
*/
void Unit::ChangeTypeAndPlayer( int32_t type, int32_t newPlayer, int32_t animation, bool reAdd ) {
	// 1
	if ( g_UnitServices.stopUnitSounds != nullptr ) {
		g_UnitServices.stopUnitSounds( this );
	}
	// 2
	const float	  maxBefore = GetMaxHealth();
	// Must be taken before the type changes, since the maximum depends on the unit as it was. 150
	// of 200 gives 0.75, and with a new maximum of 80 step 8 sets 60. A maximum of 0 gives the
	// fraction 0.
	const float	  fraction = maxBefore > 0.0f ? health / maxBefore : 0.0f;
	const int32_t oldPlayer = player;
	// 3
	if ( IsInCullingGrid() ) {
		// The unit leaves the grid and the index while its model, bounds and player change, and
		// joins them again in step 9 with the new extents.
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
	if ( HasProximityEntry() ) {
		g_UnitProximityIndex.Remove( this );
	}
	// 4
	if ( newPlayer != oldPlayer && g_UnitServices.dropUnitFromAIPlayer != nullptr ) {
		// Called while the unit still carries its old player and type.
		g_UnitServices.dropUnitFromAIPlayer( oldPlayer, this );
	}
	// 5
	g_UnitManager.RemoveFromTypeList( this );
	ReleaseModel();
	ClearRadius();
	player = newPlayer;
	unitType = type;
	taskSlot = 0;
	SetType( type );
	// The removal above ran under the old type and player; the unit is added again only after
	// player, unitType and typeRecord all hold the new values.
	g_UnitManager.AddToTypeList( this );
	// 6
	InitModel();
	CreateShadowDecal();
	PlayAnimation( ANIMATION_IDLE, -1, 0 );
	SetRadius( GetSightRadius() );
	// 7
	const uint8_t wasAmbient = isAmbient;
	SetAmbientState();
	// Behaviour is rebuilt only when the unit turns ambient or stops being so; otherwise the state
	// survives the change. Kill has to come before initState, which sets up the new one.
	if ( wasAmbient != isAmbient ) {
		Kill( true );
		if ( g_UnitServices.initState != nullptr ) {
			g_UnitServices.initState( this );
		}
	}
	// 8
	health = GetMaxHealth() * fraction;
	// 9
	const Q_Vector s( scale );
	// The scale itself is unchanged, but applying it again passes it to the markers and recomputes
	// the scaled heights for the new model. A copy is passed, because ApplyScale stores a new
	// scale while its argument is still in use.
	ApplyScale( s );
	UpdateBoundsFromModel();
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
	g_UnitProximityIndex.Insert( this, handle.word );
	// 10
	UpdateShadowAnchor();
	// 11
	if ( oldPlayer >= 0 ) {
		// The old player loses this unit's sight and the new one gains it, so the fog of both is
		// marked. A negative player has no fog to mark.
		g_FogOfWar.MarkUnitSightDirty( oldPlayer );
	}
	if ( player >= 0 ) {
		g_FogOfWar.MarkUnitSightDirty( player );
	}
	// 12
	UpdateRadius();
	if ( g_UnitServices.leaveObstacleCluster != nullptr ) {
		g_UnitServices.leaveObstacleCluster( this );
	}
	// The old type's gear is taken off first, so the new defaults are not added on top of it.
	if ( g_UnitServices.removeAllBattleGear != nullptr ) {
		g_UnitServices.removeAllBattleGear( this );
	}
	if ( typeRecord != nullptr && g_UnitServices.giveBattleGear != nullptr ) {
		for ( int32_t i = 0; i < 4; i++ ) {
			const int32_t gear = UnitTypeValue::DefaultGear( *typeRecord, i );
			if ( gear != -1 ) {
				g_UnitServices.giveBattleGear( this, gear, reAdd );
			}
		}
	}
	if ( g_UnitServices.applyTechniques != nullptr ) {
		g_UnitServices.applyTechniques( this, reAdd );
	}
	// 13
	if ( animation != -1 ) {
		// Forgets the chosen idle animation before the requested one is played once; -1 as
		// animation skips both.
		idleAnimation = -1;
		if ( g_UnitServices.playAnimationOnce != nullptr ) {
			g_UnitServices.playAnimationOnce( this, animation, -1 );
		}
	}
	// 14
	InitTargetClassMask();
	if ( g_UnitServices.issueIdle != nullptr ) {
		g_UnitServices.issueIdle( this );
	}
}

/*
================
Unit::Release
================
*/
void Unit::Release() {
	// 1
	if ( handle.IsNone() || IsReleased() ) {
		// Makes a second call harmless, for example when the destructor runs for a unit that has
		// already been released.
		return;
	}
	// 2
	DetachAll();
	// 3 (the flag goes with the unit: the next unit of the slot starts moving)
	if ( sightResting && player != -1 ) {
		// Has to happen before player is set to -1 below. A unit that was not resting marks
		// nothing here.
		g_FogOfWar.MarkUnitSightDirty( player );
	}
	sightResting = false;
	// 4
	ReleasePresentation();
	if ( g_UnitServices.stopUnitSounds != nullptr ) {
		g_UnitServices.stopUnitSounds( this );
	}
	surfaceSound = 0;
	ambientSound = 0;
	ambientSoundOn = 1;
	// 5
	if ( g_UnitServices.stopFollowing != nullptr ) {
		g_UnitServices.stopFollowing( this );
	}
	// 6
	if ( g_UnitServices.killUnitEffects != nullptr ) {
		g_UnitServices.killUnitEffects( this );
	}
	DestroyCryEffect();
	ReleaseModel();
	ClearRadius();
	// 7
	unitType = -1;
	// Player and type are cleared only after the fog, sounds, followers, effects and model above
	// have been dealt with, since those calls are given the unit and may still read them.
	player = -1;
	typeRecord = nullptr;
	isSelected = 0;
	isHighlighted = 0;
	inViewThisStep = 0;
	inViewLastStep = 0;
	ReleaseShadowDecal();
	// 8
	if ( IsInCullingGrid() ) {
		// Membership is tested because a unit whose Init failed early was not yet added to either
		// structure.
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
	if ( HasProximityEntry() ) {
		g_UnitProximityIndex.Remove( this );
	}
	ResetForReuse();
	// 9
	isMoving = 0;
	usingMelee = 0;
	usingRanged = 0;
	corpseFadeStart = 0;
	carriedFood = 0.0f;
	carriedOre = 0.0f;
	// 10
	FreePath();
	if ( g_UnitServices.releaseState != nullptr ) {
		// The behaviour state goes after the path has been freed.
		g_UnitServices.releaseState( this );
	}
	detectedBy = 0;
	ResetMovement();
}

/*
================
Unit::SetPosition

x and y clamped into the map; z kept.
================
*/
void Unit::SetPosition( const Q_Vector &p ) {
	// Works on a copy, so the caller's vector stays as it is even when clamped. On a map 512 wide,
	// x = 600 becomes 512 and x = -3 becomes 0.
	Q_Vector	c( p );
	const float width = UnitMapWidth();
	const float height = UnitMapHeight();
	if ( c.x < 0.0f ) {
		c.x = 0.0f;
	} else if ( c.x > width ) {
		c.x = width;
	}
	if ( c.y < 0.0f ) {
		c.y = 0.0f;
	} else if ( c.y > height ) {
		c.y = height;
	}
	// These four are moved together. Unlike in SetPositionOnGround, stepStartPosition and
	// renderStepStartPosition keep their values.
	position.CopyFrom( c );
	renderPosition.CopyFrom( c );
	previousPosition.CopyFrom( c );
	syncPosition.CopyFrom( c );
	const int32_t state = g_UnitServices.getState != nullptr ? g_UnitServices.getState( this ) : -1;
	// A unit standing on an obstacle has to be matched to the triangle under its new place, as the
	// old one belongs to the old position. Dead or incapacitated units and those in state 4 keep
	// theirs.
	if ( pathRequest.onObstacle && pathRequest.obstacle != nullptr && !IsDeadOrIncapacitated() && state != 4 ) {
		pathRequest.surfaceTriangle = pathRequest.obstacle->FindTriangleUnder( c, pathRequest.passMask, false );
		currentTriangle = pathRequest.surfaceTriangle;
	}
	// The grid and the index read the new position, so they are updated after it has been stored.
	UpdateCullingCell();
	UpdateProximityEntry();
	RememberPosition();
}

/*
================
Unit::SetPositionOnGround
================
*/
void Unit::SetPositionOnGround( const Q_Vector &p ) {
	Q_Vector	c( p );
	const float width = UnitMapWidth();
	const float height = UnitMapHeight();
	c.x = c.x < 0.0f ? 0.0f : ( c.x > width ? width : c.x );
	c.y = c.y < 0.0f ? 0.0f : ( c.y > height ? height : c.y );
	// p.z is then a height above the ground: ground at 4 and p.z of 1.5 give 5.5. In ballistic
	// flight, or without any terrain, p.z is used as the height itself.
	if ( ballisticArc.duration == 0 && ( g_LevelTerrain != nullptr || g_PathingTerrain != nullptr ) ) {
		c.z = UnitGroundHeight( c.x, c.y ) + p.z;
	}
	position.CopyFrom( c );
	renderPosition.CopyFrom( c );
	// The step start positions are moved too, so the placement does not count as movement within
	// the current step.
	stepStartPosition.CopyFrom( c );
	renderStepStartPosition.CopyFrom( c );
	previousPosition.CopyFrom( c );
	syncPosition.CopyFrom( c );
	UpdateCullingCell();
	UpdateProximityEntry();
	RememberPosition();
}

/*
================
Unit::SetScale
================
*/
void Unit::SetScale( const Q_Vector &newScale ) {
	// Applying a scale updates the grid, the index and the markers, so an unchanged one is
	// skipped. The w component does not count as a change.
	if ( newScale.x != scale.x || newScale.y != scale.y || newScale.z != scale.z ) {
		ApplyScale( newScale );
	}
}

/*
================
Unit::SetScaleModifier
================
*/
void Unit::SetScaleModifier( const Q_Vector &modifier ) {
	if ( modifier.x != scaleModifier.x || modifier.y != scaleModifier.y || modifier.z != scaleModifier.z ) {
		ApplyScaleModifier( modifier );
	}
}

/*
================
Unit::ApplyScale
================
*/
void Unit::ApplyScale( const Q_Vector &s ) {
	// Stored first, because the updates below and GetScale work from the unit's stored scale, not
	// from the argument.
	StoreScale( s );
	destinationMarker.SetScale( s );
	approachMarker.SetScale( s );
	engagementMarker.SetScale( s );
	UpdateCullingCell();
	UpdateProximityEntry();
	UpdateRadius();
	// The heights use the overall scale from GetScale instead of s. They have to be recomputed
	// whenever the scale or the modifier changes.
	const Q_Vector overall = GetScale();
	scaledAnchorHeight = overall.z * anchorHeight;
	scaledTopHeight = overall.z * topHeight;
}

/*
================
Unit::ApplyScaleModifier
================
*/
void Unit::ApplyScaleModifier( const Q_Vector &m ) {
	// Mirrors ApplyScale for the modifier; a step added to one is likely needed in the other.
	StoreScaleModifier( m );
	destinationMarker.SetScaleModifier( m );
	approachMarker.SetScaleModifier( m );
	engagementMarker.SetScaleModifier( m );
	UpdateCullingCell();
	UpdateProximityEntry();
	UpdateRadius();
	const Q_Vector overall = GetScale();
	scaledAnchorHeight = overall.z * anchorHeight;
	scaledTopHeight = overall.z * topHeight;
}

// The half extents ( L, L, L ) with L the ground length of box.
static Q_Vector GroundLengthExtents( const Q_Vector &box ) {
	// A box of (3, 4, 2) gives L = 5 and so (5, 5, 5). The length reaches the box's corners on the
	// ground, so the extents cover it however the unit is turned about the vertical.
	const float l = Q_Vector( box.x, box.y, 0.0f ).GetLength();
	return Q_Vector( l, l, l, 1.0f );
}

/*
================
Unit::UpdateBoundsFromModel

Box 0: proximity extents and the destination marker; box 2: culling; box 3: approach and engagement.
================
*/
void Unit::UpdateBoundsFromModel() {
	// The points are read only where the matching flag is true. Without a model or without box 0
	// the unit counts as (0.5, 0.5, 1).
	WorldModelPoint box0, box2;
	const bool		has0 = model != nullptr && model->GetAttachmentPoint( 0, 0, box0 );
	const bool		has2 = model != nullptr && model->GetAttachmentPoint( 2, 0, box2 );
	const Q_Vector	unitBox = has0 ? box0.halfExtents : Q_Vector( 0.5f, 0.5f, 1.0f, 1.0f );
	extents.CopyFrom( unitBox );
	UpdateMarkerExtentsFromModel();
	// Has to follow UpdateMarkerExtentsFromModel, which sets the extents this entry is built from.
	destinationMarker.UpdateProximityEntry();
	// A model without box 2 is culled by its unit box.
	cullingExtents.CopyFrom( has2 ? box2.halfExtents : unitBox );
}

void Unit::UpdateMarkerExtentsFromModel() {
	WorldModelPoint box0, box3;
	const bool		has0 = model != nullptr && model->GetAttachmentPoint( 0, 0, box0 );
	const bool		has3 = model != nullptr && model->GetAttachmentPoint( 3, 0, box3 );
	const Q_Vector	unitBox = has0 ? box0.halfExtents : Q_Vector( 0.5f, 0.5f, 1.0f, 1.0f );
	destinationMarker.extents.CopyFrom( GroundLengthExtents( unitBox ) );
	// Without box 3 the approach marker falls back to the unit box, which makes it the same size
	// as the destination marker.
	const Q_Vector approach = has3 ? box3.halfExtents : unitBox;
	approachMarker.extents.CopyFrom( GroundLengthExtents( approach ) );
	// Half the approach box: with (3, 4) on the ground the approach marker gets 5 and the
	// engagement marker 2.5.
	engagementMarker.extents.CopyFrom(
		GroundLengthExtents( Q_Vector( approach.x * 0.5f, approach.y * 0.5f, approach.z * 0.5f, 1.0f ) ) );
}

/*
================
Unit::UpdateCullingCell
================
*/
void Unit::UpdateCullingCell() {
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
Unit::UpdateProximityEntry
================
*/
void Unit::UpdateProximityEntry() {
	// The test lets this be called before the unit is in the index, as Init does through
	// ApplyScale. The markers are updated in either case.
	if ( HasProximityEntry() ) {
		g_UnitProximityIndex.Update( this );
	}
	destinationMarker.UpdateProximityEntry();
	approachMarker.UpdateProximityEntry();
	engagementMarker.UpdateProximityEntry();
}

/*
================
Unit::GetTargetPoint
================
*/
void Unit::GetTargetPoint( Q_Vector &out ) const {
	out.CopyFrom( position );
	// Raises the point by the scaled top height, which ApplyScale and ApplyScaleModifier keep up
	// to date.
	out.z += scaledTopHeight;
}

/*
================
Unit::SetStationary
================
*/
void Unit::SetStationary( bool value ) {
	// Marks the fog only when the value really changes, so repeated calls cost nothing. The flag
	// itself is stored even for a unit without a player.
	if ( sightResting != value ) {
		sightResting = value;
		if ( player >= 0 ) {
			g_FogOfWar.MarkUnitSightDirty( player );
		}
	}
}

bool Unit::IsIdle() const {
	// Suborder type 0 means idle. Without the service a unit is not reported as idle.
	return g_UnitServices.getSuborderType != nullptr && g_UnitServices.getSuborderType( this ) == 0;
}

bool Unit::IsDead() const {
	// Without the service a unit counts as alive.
	return g_UnitServices.isDead != nullptr && g_UnitServices.isDead( this );
}

bool Unit::IsIncapacitated() const {
	return g_UnitServices.isIncapacitated != nullptr && g_UnitServices.isIncapacitated( this );
}

float Unit::GetScaledSizeValue() const {
	// Uses the x scale alone, and without the scale modifier.
	return GetSizeValue() * scale.x;
}

/*
================
Unit::RefreshSightRadius
================
*/
void Unit::RefreshSightRadius() {
	// For use after something that GetSightRadius depends on has changed; the player's fog is
	// marked so that the new radius takes effect there.
	SetRadius( GetSightRadius() );
	if ( player >= 0 ) {
		g_FogOfWar.MarkUnitSightDirty( player );
	}
}

float Unit::GetHelpRadius() const {
	return typeRecord != nullptr ? UnitTypeValue::HelpRadius( *typeRecord ) : 0.0f;
}

bool Unit::IsWorkerType() const {
	return typeRecord != nullptr && UnitTypeValue::IsWorker( *typeRecord );
}

bool Unit::IsHeroType() const {
	return typeRecord != nullptr && UnitTypeValue::IsHero( *typeRecord );
}

bool Unit::IsHeroTypeRecord() const {
	return IsHeroType();
}

/*
================
Unit::IsSameRank
================
*/
bool Unit::IsSameRank( const Unit &other ) const {
	// Health is compared for exact equality, so the slightest damage to one of two otherwise equal
	// units makes this false.
	return IsSameClass( other ) && level == other.level && health == other.health;
}

/*
================
Unit::RanksAbove
================
*/
bool Unit::RanksAbove( const Unit &other ) const {
	// Across classes the higher display class decides. Within one, level and health must both be
	// higher: level 3 with 80 health ranks above level 2 with 50, but not above level 2 with 90.
	if ( !IsSameClass( other ) ) {
		return other.GetDisplayClass() < GetDisplayClass();
	}
	if ( level <= other.level ) {
		return false;
	}
	return other.health < health;
}

/*
================
Unit::RanksBelow
================
*/
bool Unit::RanksBelow( const Unit &other ) const {
	// RanksAbove with the two units swapped; a change to one has to be made in the other as well.
	if ( !IsSameClass( other ) ) {
		return GetDisplayClass() < other.GetDisplayClass();
	}
	if ( level >= other.level ) {
		return false;
	}
	return other.health > health;
}
