/*
 * Runs a placed world object from the moment a free pool slot takes on a type until it is released
 * again. Init copies the type's values into the object, makes its model, files it in a visibility
 * culler and a proximity index and links it to fog, companion, gear and fire; Update then advances
 * it once per game step and returns false when it is to be removed, and Release undoes the links
 * while the type row and handle still stand. Damage, ageing and falling all end in the destroyed
 * state, after which GetRemovalProgress times the removal. Opacity, tint and highlight are
 * presentation values kept beside the game state and left out of the state hash. Sound, effects,
 * terrain height and selection are reached through the hooks of g_ObjectServices.
 */
#include "world/Object.h"

#include <cstdio>

#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "base/Q_Fatal.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "pathing/MeshSource.h"
#include "pathing/data/CollisionMesh.h"
#include "world/FogOfWar.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"
#include "world/WorldModelInstance.h"

// All hooks start null, and the code below tests a hook before calling it, so an object can run
// with none of them bound.
ObjectServices g_ObjectServices = {};

namespace {

// Regrow adds this fixed share of a second per Update, whatever time has really passed, so
// regrowth depends on the number of steps alone.
constexpr float	   STEP_SECONDS = 0.1f;
// The ceiling of a running opacity fade. Exactly 1.0 is kept apart from it to mean that no fade is
// running, which Update tests with opacity != 1.0f.
constexpr float	   MAX_OPACITY = 0.99f;
constexpr uint32_t FADE_MS = 1200;
constexpr float	   TWO_PI = 6.2831855f;

// Milliseconds from a to b. A b below a is taken as a clock that has wrapped, not as a negative
// span: a = 10, b = 9 gives 0xFFFFFFFE, so callers must pass the earlier time first.
uint32_t TimeDifference( uint32_t a, uint32_t b ) {
	return b >= a ? b - a : 0xFFFFFFFFu - a + b;
}

float Clamp( float v, float lo, float hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

float Absolute( float v ) {
	return v < 0.0f ? -v : v;
}

} // namespace

// Both pointers are nulled before the reset because ResetObject releases a non-null model and
// detaches a non-null companion.
Object::Object() : model( nullptr ), companion( nullptr ) {
	ResetForPool();
}

Object::~Object() {
	FreeCollisionMeshes();
	if ( model != nullptr && g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( model );
	}
	model = nullptr;
	// A companion outliving the pool (the visual objects are killed after the map objects) lets go.
	if ( companion != nullptr ) {
		companion->Detach();
		companion = nullptr;
	}
}

// The new value is stored before the culler and the index are told, because both are handed the
// object itself. An unchanged scale costs no update.
void Object::SetScale( const Q_Vector &v ) {
	if ( v.x != scale.x || v.y != scale.y || v.z != scale.z ) {
		StoreScale( v );
		UpdateCullingCell();
		UpdateProximityEntry();
	}
}

void Object::SetScaleModifier( const Q_Vector &v ) {
	if ( v.x != scaleModifier.x || v.y != scaleModifier.y || v.z != scaleModifier.z ) {
		StoreScaleModifier( v );
		UpdateCullingCell();
		UpdateProximityEntry();
	}
}

// Derived from the type row on every call and not stored. Null without a type, so removal from the
// culler has to happen before typeValues is cleared.
ObjectVisibilityCuller *Object::GetCuller() const {
	if ( typeValues == nullptr ) {
		return nullptr;
	}
	return typeValues->secondaryCuller ? &g_SecondaryObjectCuller : &g_ObjectVisibilityCuller;
}

// Types of the secondary culler share one index whatever their category. For the others the
// category picks the index, and one outside 0..NUM_OBJECT_PROXIMITY_CATEGORIES - 1 means the
// object is in no index at all.
ProximityIndex *Object::GetProximityIndex() const {
	if ( typeValues == nullptr ) {
		return nullptr;
	}
	if ( typeValues->secondaryCuller ) {
		return &g_SecondaryObjectProximityIndex;
	}
	const int32_t c = typeValues->proximityCategory;
	return c >= 0 && c < NUM_OBJECT_PROXIMITY_CATEGORIES ? &g_ObjectProximityIndexes[c] : nullptr;
}

// Moves an entry that exists and never adds one, so the setters can be used on an object that has
// not been registered.
void Object::UpdateCullingCell() {
	ObjectVisibilityCuller *culler = GetCuller();
	if ( IsInCullingGrid() && culler != nullptr ) {
		culler->MoveObject( this );
	}
}

void Object::UpdateProximityEntry() {
	ProximityIndex *index = GetProximityIndex();
	if ( HasProximityEntry() && index != nullptr ) {
		index->Update( this );
	}
}

// Only the object's own x, y point is tested; its extents play no part.
bool Object::IsFoggedForPlayer( int32_t player ) const {
	return !g_FogOfWar.IsPointVisible( player, position.x, position.y );
}

// Files the object in the culler and the proximity index of its type, under its slot.
void Object::Register() {
	// Init calls this once position, extents, type row and handle are set, since the lookups here
	// need the type row and the index entry takes the handle's slot.
	ObjectVisibilityCuller *culler = GetCuller();
	if ( culler != nullptr ) {
		culler->AddObject( this );
	}
	ProximityIndex *index = GetProximityIndex();
	if ( index != nullptr ) {
		index->Insert( this, GetHandle().GetSlot() );
	}
}

// The membership tests make this harmless for an object that was never filed or has already been
// taken out.
void Object::Unregister() {
	ObjectVisibilityCuller *culler = GetCuller();
	if ( IsInCullingGrid() && culler != nullptr ) {
		culler->RemoveObject( this );
	}
	ProximityIndex *index = GetProximityIndex();
	if ( HasProximityEntry() && index != nullptr ) {
		index->Remove( this );
	}
}

// Start values of every field of the object's own; the model is released.
void Object::ResetObject() {
	// Neither the culler, the index, the fog nor the gear manager is told here; the counts are
	// simply zeroed. A live object must go through Release, which ends those links first.
	ResetFire();
	type = -1;
	owner = -1;
	creationTime = lastUpdateTime = 0;
	typeValues = nullptr;
	health = 0.0f;
	// -1 stands for no level yet. UpdateDamageState reads it as a first setting and plays no
	// animation, effect or sound.
	damageLevel = -1;
	destroyed = false;
	destroyable = false;
	invincible = false;
	activated = false;
	corrupted = false;
	modelReady = false;
	modelResource = -1;
	FreeCollisionMeshes();
	if ( model != nullptr && g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( model );
	}
	model = nullptr;
	tintColor = Q_Color( 0.99f, 0.99f, 0.99f, 1.0f );
	if ( companion != nullptr ) {
		companion->Detach();
	}
	companion = nullptr;
	crossFadeStart = crossFadeDuration = 0;
	crossFadeFrom = crossFadeTo = tintStrength = 0.0f;
	fadeInStart = fadeOutStart = creationFadeStart = NOT_RUNNING;
	placeOfPowerCount = 0;
	battleGearCount = 0;
	activeBattleGear = 0;
	activationTarget = ObjectHandle::None();
	destroyingUnitTypeCount = 0;
	attachedSoundId = -1;
	attachedSound = 0;
	previousOrientation = Q_Quaternion();
	// The largest value marks that no update has been recorded yet.
	previousUpdateTime = 0xFFFFFFFFu;
	edgeDistance = 0.0f;
	falling = fadeRecovery = fading = fadedThisStep = false;
	deathAnimationEnd = 0;
	fadeTime = 0;
	opacity = 1.0f;
	hovered = selected = false;
	highlight = 0.0f;
	containedResource = 0.0f;
	harvested = false;
	hostBuilding = ObjectHandle::None();
	walkableMesh = nullptr;
	claimed = false;
	claimingUnit = ObjectHandle::None();
	gatherSlotCount = 0;
	for ( uint32_t i = 0; i < MAX_GATHER_SLOTS; i++ ) {
		slotPositions[i] = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		slotOccupants[i] = ObjectHandle::None();
	}
	seenBy = seenBefore = 0;
	categoryMask = defaultCategoryMask = 0;
	gameTimeNow = 0;
}

// A pooled object counts as destroyed, so SetHealth, RemoveHealth and TakeDamage turn it away. The
// flag is set after ResetObject, which clears it.
void Object::ResetForPool() {
	ResetObject();
	destroyed = true;
	ResetState();
}

/*
================
Object::Init

A free object becomes an object of the type: model, health, extents, resource, slots, fire emitters and
radius. False, and nothing changed, for a type without values.
================
*/
bool Object::Init( int32_t objectType, int32_t objectOwner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t variant,
				   uint32_t gameTime ) {
	// The row is looked up before anything is touched, which is what lets a failed Init leave the
	// object as it was.
	const ObjectTypeValues *values = GetObjectTypeValues( objectType );
	if ( values == nullptr ) {
		return false;
	}
	ResetObject();
	ResetState();
	// Set ahead of InitModel, which starts the idle animation at this time.
	gameTimeNow = gameTime;
	type = objectType;
	owner = objectOwner;
	Q_Quaternion q = rotation;
	q.Normalize();
	StoreOrientation( q );
	position.Set( where.x, where.y, where.z );
	// The handle is activated before the steps below that give it out: the proximity index, places
	// of power, fog, effects and battle gear.
	ActivateHandle();
	typeValues = values;
	ChooseModelVariant( variant );
	InitModel();
	ApplyTint();
	// Needs typeValues and the model in place, because it works out the damage level from
	// maxHealth. Full health gives level 3 from -1, so nothing is played.
	SetHealth( static_cast<float>( values->maxHealth ) );
	destroyable = values->destroyable;
	WorldModelPoint point;
	// Entry 0 of kind 0 gives the object's extents, and its x half extent doubles as the edge
	// distance. Kind 2 below gives the culling extents. A model without the entry leaves the
	// earlier values.
	if ( model != nullptr && model->GetAttachmentPoint( 0, 0, point ) ) {
		extents.Set( point.halfExtents.x, point.halfExtents.y, point.halfExtents.z );
		edgeDistance = point.halfExtents.x;
	}
	if ( model != nullptr && model->GetAttachmentPoint( 2, 0, point ) ) {
		cullingExtents.Set( point.halfExtents.x, point.halfExtents.y, point.halfExtents.z );
	}
	SetContainedResource( values->initialResource );
	// Comes after position and both extents, so that the culler and the index are given an object
	// with its final place and size.
	Register();
	BuildCollisionMeshes();
	previousOrientation = orientation;
	// A class value of -1 in the type row is stored as class 2.
	typeClass = values->classValue == -1 ? 2 : values->classValue;
	creationTime = gameTime;
	CreatePlacesOfPower();
	if ( g_ObjectServices.createCompanion != nullptr ) {
		companion = g_ObjectServices.createCompanion( this );
	}
	BuildGatherSlots( true );
	CreateFireEmitters();
	SetRadius( values->radius );
	RememberPosition();
	// Release repeats this test with the owner and type of that moment to take the line of sight
	// back, so the two conditions have to stay alike.
	if ( values->fogReveal && owner >= 0 && owner < 10 ) {
		g_FogOfWar.AddPlayerObjectLOS( owner, GetHandle() );
	}
	if ( values->startEffect != -1 && g_ObjectServices.startGameplayEffect != nullptr ) {
		g_ObjectServices.startGameplayEffect( values->startEffect, GetHandle(), owner );
	}
	if ( values->fall && model != nullptr ) {
		model->ResetAttachmentMasks();
	}
	categoryMask = 0;
	for ( int32_t c : values->categories ) {
		if ( c != -1 ) {
			// The category number is folded into 32 bits: 3 sets bit 3, and 35 sets the same bit.
			// -1 is an empty entry.
			categoryMask |= 1u << ( static_cast<uint32_t>( c ) % 32u );
		}
	}
	defaultCategoryMask = categoryMask;
	if ( values->hiddenUntilSeen ) {
		creationFadeStart = gameTime;
	}
	// A type without start gear holds -1 here, which GiveBattleGear refuses.
	GiveBattleGear( values->startBattleGear );
	return true;
}

/*
================
Object::ChooseModelVariant

1..10: that entry of the type's model set; -1: weighted random from g_ObjectRandom; anything else: none.
================
*/
void Object::ChooseModelVariant( int32_t variant ) {
	// Stays -1, meaning no model, on each path that picks nothing: no model set, a variant outside
	// the known values, or a set whose weights are all zero.
	modelResource = -1;
	const ObjectModelSet *set = typeValues != nullptr ? GetObjectModelSet( typeValues->modelSet ) : nullptr;
	if ( set == nullptr ) {
		return;
	}
	if ( variant >= 1 && variant <= 10 ) {
		// The variant counts from 1 and the array from 0, so variant 1 takes models[0]. An empty
		// entry yields -1 and thus no model.
		modelResource = set->models[variant - 1];
		return;
	}
	if ( variant != -1 ) {
		return;
	}
	// The total covers the entries that have a model, with a negative weight counted by its size.
	// Weights 3 and -1 give 4.
	int32_t total = 0;
	for ( int32_t i = 0; i < 10; i++ ) {
		if ( set->models[i] != -1 ) {
			total += set->weights[i] < 0 ? -set->weights[i] : set->weights[i];
		}
	}
	// The only path that draws from g_ObjectRandom. Another draw, or one fewer, would shift the
	// results for every later user of that generator.
	const uint32_t r = static_cast<uint32_t>( g_ObjectRandom.GetIntInRange( 0, total ) );
	uint32_t	   sum = 0;
	for ( int32_t i = 0; i < 10; i++ ) {
		// A zero weight has to be skipped: with a draw of 0, a leading entry of weight 0 would
		// otherwise satisfy sum >= r and be chosen.
		if ( set->models[i] == -1 || set->weights[i] == 0 ) {
			continue;
		}
		sum += static_cast<uint32_t>( set->weights[i] < 0 ? -set->weights[i] : set->weights[i] );
		// The first entry whose running sum reaches the draw wins. With weights 3 and 1, draws 0
		// to 3 take the first entry and a draw of 4 takes the second.
		if ( sum >= r ) {
			modelResource = set->models[i];
			return;
		}
	}
}

// The model of the chosen resource; a model layer that cannot make it is a data error.
void Object::InitModel() {
	// Without a resource or a model layer the object lives on with no model; modelReady stays
	// false and keeps the attachment and hit tests off.
	if ( modelResource == -1 || g_WorldModelServices.createModel == nullptr ) {
		return;
	}
	model = g_WorldModelServices.createModel( modelResource );
	if ( model == nullptr ) {
		char	 narrow[64];
		char16_t wide[64];
		snprintf( narrow, sizeof( narrow ), "Model Initialization Failed, Resource ID: %d", modelResource );
		uint32_t i = 0;
		// The message is plain ASCII, so widening it character by character is enough. With the
		// longest number it has 53 characters, which fits both buffers with the closing zero.
		for ( ; narrow[i] != 0 && i < 63; i++ ) {
			wide[i] = static_cast<char16_t>( narrow[i] );
		}
		wide[i] = 0;
		FatalAssert( wide, u"Object::InitModel", u"Object", 1011 );
		return;
	}
	// The model's animation events reach the object through the instance's owner.
	if ( WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model ) ) {
		instance->GetInstance().SetOwner( static_cast<BaseObject *>( this ) );
	}
	model->PlayAnimation( ANIM_IDLE, gameTimeNow, false );
	// Set last, so modelReady implies a non-null model. Update, the attachment queries and the ray
	// test rely on that and do not check the pointer again.
	modelReady = true;
}

// Clamps the point into the world before asking for the terrain height there, then places the
// object heightAboveGround over it. Culler and index follow, and the position is remembered as at
// the end of a step.
void Object::SetGroundPosition( float x, float y, float heightAboveGround ) {
	if ( g_ObjectServices.getWorldWidth != nullptr ) {
		const float w = g_ObjectServices.getWorldWidth();
		// The upper edge itself is outside, so the point is put just within it: with a width of
		// 512, x = 600 becomes 511.999.
		x = x < 0.0f ? 0.0f : ( x >= w ? w - 0.001f : x );
	}
	if ( g_ObjectServices.getWorldDepth != nullptr ) {
		const float d = g_ObjectServices.getWorldDepth();
		y = y < 0.0f ? 0.0f : ( y >= d ? d - 0.001f : y );
	}
	const float ground = g_ObjectServices.getTerrainHeight != nullptr ? g_ObjectServices.getTerrainHeight( x, y ) : 0.0f;
	position.Set( x, y, ground + heightAboveGround );
	UpdateCullingCell();
	UpdateProximityEntry();
	RememberPosition();
}

/*
================
Object::Update

One step, in order: model, attached sound, fade recovery, fall, fire, death and removal, lifetime, fade
recovery start, regrowth, previous transform. False when the object is to be deleted now.
================
*/
bool Object::Update( uint32_t t ) {
	// Needs an object that Init has given a type, as typeValues is read below without a test. The
	// time is stored first because Kill, the cross fade and the removal progress read gameTimeNow.
	gameTimeNow = t;
	// Runs ahead of UpdateFadeRecovery and clears fadeRecovery while the object is near the eye,
	// so the opacity is not raised again in the same step.
	UpdateCameraFade( t );
	if ( modelReady ) {
		model->Animate( t );
	}
	if ( attachedSound != 0 && g_ObjectServices.isSoundPlaying != nullptr && !g_ObjectServices.isSoundPlaying( attachedSound ) ) {
		attachedSound = 0;
		attachedSoundId = -1;
	}
	UpdateFadeRecovery( t );
	// A fall that lands here sets destroyed, and the removal test further down sees it in the same
	// step.
	if ( falling ) {
		UpdateFalling();
	}
	if ( typeValues->unseenAnimation && modelReady && g_ObjectServices.wasDrawn != nullptr ) {
		model->AnimateUnseen( t, !g_ObjectServices.wasDrawn( this ) );
	}
	UpdateFireOf( *this );
	UpdateCrossFade( t );
	fading = opacity != 1.0f;
	if ( destroyed ) {
		ClearSelectionAndHover( false );
		// The removal clock starts when the death animation is over, or at once without a model. A
		// type with remains never gets its clock started here, so it stays in the world after
		// Kill.
		if ( deathAnimationEnd == 0 && !typeValues->remains && ( model == nullptr || model->IsAnimationFinished( t ) ) ) {
			deathAnimationEnd = t;
		}
		if ( GetRemovalProgress() >= 1.0f ) {
			// Returns before the transform is remembered; the object is finished and the caller is
			// to delete it.
			return false;
		}
	}
	// Strictly longer than the lifetime: a type with 5 seconds is killed in the first step more
	// than 5000 ms after creation. Kill sets destroyed, so this happens once. Harvested objects do
	// not age.
	if ( typeValues->lifetimeSeconds > 0 && !destroyed && !harvested &&
		 TimeDifference( creationTime, t ) > static_cast<uint32_t>( typeValues->lifetimeSeconds ) * 1000u ) {
		if ( typeValues->expiryEffect != -1 && g_ObjectServices.startGameplayEffect != nullptr ) {
			g_ObjectServices.startGameplayEffect( typeValues->expiryEffect, GetHandle(), owner );
		}
		Kill();
	}
	// Recovery starts only when no fade step ran since the last Update. An occlusion fade made
	// between two steps counts too, because fadedThisStep is cleared just after this test.
	if ( !fadedThisStep && opacity < 1.0f && !fadeRecovery ) {
		fadeRecovery = true;
		fadeTime = t;
	}
	fadedThisStep = false;
	Regrow();
	lastUpdateTime = t;
	RememberPosition();
	previousOrientation = orientation;
	previousUpdateTime = t;
	return true;
}

// The order matters: fog, sounds, places, index, effects and gear are let go while owner,
// typeValues and handle are still valid, and ResetObject wipes them last.
void Object::Release() {
	if ( owner >= 0 && owner < 10 && typeValues != nullptr && typeValues->fogReveal ) {
		g_FogOfWar.RemovePlayerObjectLOS( owner, GetHandle() );
	}
	StopAttachedSound( 0.0f );
	// Done before the companion is detached, so that it can still refresh its selection decal.
	ClearPlacesOfPower();
	ClearSelectionAndHover( true );
	if ( companion != nullptr ) {
		companion->Detach();
		companion = nullptr;
	}
	Unregister();
	if ( g_ObjectServices.releaseGameplayEffects != nullptr ) {
		g_ObjectServices.releaseGameplayEffects( GetHandle() );
	}
	ReleaseAllBattleGear();
	KillFireEffects();
	if ( !IsReleased() ) {
		ResetForReuse();
	}
	ResetObject();
	// ResetObject has just cleared the flag; a released object must count as destroyed, like one
	// fresh in the pool.
	destroyed = true;
}

//===============================================================================
// Health and death
//===============================================================================

float Object::GetHealthFraction() const {
	// Zero for an object without a type or with a maximum of 0, which avoids the division. The
	// result is not limited to 0..1.
	const float top = typeValues != nullptr ? static_cast<float>( typeValues->maxHealth ) : 0.0f;
	return top > 0.0f ? health / top : 0.0f;
}

// Sets the value even on an invincible object and does not kill at zero; the damage level follows,
// but destroyed stays as it is.
void Object::SetHealth( float h ) {
	if ( destroyed ) {
		return;
	}
	health = h;
	UpdateDamageState();
}

// Only lowers the number. The caller decides about death, as TakeDamage does by testing health
// afterwards.
void Object::RemoveHealth( float a ) {
	if ( destroyed || invincible ) {
		return;
	}
	health -= a;
	UpdateDamageState();
}

void Object::AddHitPoints( float amount, bool ) {
	if ( destroyed ) {
		ClearSelectionAndHover( false );
	}
	// Invincible freezes the health in both directions: it can be neither lowered by RemoveHealth
	// nor raised here.
	if ( invincible ) {
		return;
	}
	health += amount;
	UpdateDamageState();
}

// Level by thirds of the maximum. With a maximum of 300, health 250 is level 3, 150 is level 2, 60
// is level 1 and 0 or less is level 0.
void Object::ComputeDamageLevel() {
	const float f = GetHealthFraction();
	damageLevel = f > 0.666f ? 3 : ( f > 0.333f ? 2 : ( f > 0.0f ? 1 : 0 ) );
}

/*
================
Object::UpdateDamageState

On a change of level: its animation, effect and sound, and fire thrown about (2, 3 or 4 throws).
================
*/
void Object::UpdateDamageState() {
	// Works on a change in either direction, so healing from level 1 to level 2 also throws fire
	// and plays the damage animation.
	const int32_t before = damageLevel;
	ComputeDamageLevel();
	if ( damageLevel == before ) {
		return;
	}
	int32_t animation = -1;
	bool	withEffects = false;
	switch ( damageLevel ) {
		case 3:
			animation = model != nullptr && model->HasAnimation( ANIM_IDLE ) ? ANIM_IDLE : -1;
			break;
		case 2:
			// Effect and sound are tied to the animation: a model that lacks it changes level with
			// no effect, though fire is still thrown.
			withEffects = model != nullptr && model->HasAnimation( ANIM_DAMAGE );
			animation = withEffects ? ANIM_DAMAGE : -1;
			SpreadFire( 2 );
			break;
		case 1:
			withEffects = model != nullptr && model->HasAnimation( ANIM_HEAVY_DAMAGE );
			animation = withEffects ? ANIM_HEAVY_DAMAGE : -1;
			SpreadFire( 3 );
			break;
		default:
			SpreadFire( 4 );
			break;
	}
	// The first level after a reset, with before at -1, is not a change the player should see, so
	// Init starts the object silently.
	if ( animation != -1 && before != -1 ) {
		model->PlayAnimation( animation, gameTimeNow, false );
		model->ResetAttachmentMasks();
		CreateFireEmitters();
		if ( withEffects ) {
			StartEffectAndSound( typeValues->damageEffect, typeValues->damageSound, position );
		}
	}
}

/*
================
Object::TakeDamage

Damage over ms milliseconds, less the armour; an amount below the armour does nothing (it never heals).
================
*/
void Object::TakeDamage( const ObjectAttacker &attacker, float amount, uint32_t ms, int32_t weaponType ) {
	if ( typeValues == nullptr || destroyed ) {
		return;
	}
	const bool unit = attacker.unitPlayer != -1;
	// The type has to be destroyable or burnable, unless a unit may attack this object in
	// particular. An attacker without a unit player, such as a building, has only the first two
	// ways in.
	if ( !typeValues->destroyable && !typeValues->burnable && !( unit && CanBeAttackedBy( attacker.unitPlayer, attacker.unitType ) ) ) {
		return;
	}
	// Sent before the armour is applied, so an attack that does no damage is still reported.
	if ( g_ObjectServices.notifyAttacked != nullptr ) {
		g_ObjectServices.notifyAttacked( GetHandle(), attacker.handle );
	}
	if ( unit ) {
		// The player's difficulty and handicap factors scale the raw amount, ahead of the armour,
		// and only for units.
		amount *= g_GameSetup.GetDifficultyFactor( attacker.unitPlayer ) * g_GameSetup.GetHandicapFactor( attacker.unitPlayer );
	}
	float net = amount - typeValues->armour;
	net = net > 0.0f ? net : 0.0f;
	// The net amount is per second. Amount 10 against armour 4 over 500 ms takes 500 x 6 x 0.001 =
	// 3 health.
	RemoveHealth( static_cast<float>( ms ) * net * 0.001f );
	if ( health <= 0.0f ) {
		Kill();
	}
	const int32_t source = unit ? attacker.unitPlayer : attacker.buildingOwner;
	// Fire does not depend on the net damage: a burning weapon whose blow the armour stops still
	// adds its fire value.
	if ( weaponType != -1 && g_ObjectServices.getWeaponFireAmount != nullptr ) {
		const float fire = g_ObjectServices.getWeaponFireAmount( weaponType );
		if ( fire > 0.0f ) {
			AddFireValue( fire, ms, true, source );
		}
	}
}

// An object hidden until seen cannot be attacked by a player who is neither allied to its owner
// nor sees it. Otherwise the object's own destroyable flag decides, and after it the list of unit
// types that may destroy it.
bool Object::CanBeAttackedBy( int32_t unitPlayer, int32_t unitType ) const {
	if ( !g_PlayerManager.AreAllies( unitPlayer, owner ) && IsHiddenUntilSeen() && !IsSeenByPlayer( unitPlayer ) ) {
		return false;
	}
	if ( destroyable && !destroyed ) {
		return true;
	}
	for ( uint32_t i = 0; i < destroyingUnitTypeCount; i++ ) {
		if ( destroyingUnitTypes[i] == unitType ) {
			return true;
		}
	}
	return false;
}

// A type already listed is not added twice, and when the list is full the new one is dropped
// without notice.
void Object::AddDestroyingUnitType( int32_t unitType ) {
	for ( uint32_t i = 0; i < destroyingUnitTypeCount; i++ ) {
		if ( destroyingUnitTypes[i] == unitType ) {
			return;
		}
	}
	if ( destroyingUnitTypeCount < MAX_DESTROYING_TYPES ) {
		destroyingUnitTypes[destroyingUnitTypeCount++] = unitType;
	}
}

// Starts dying; the object itself remains until Update returns false. A second call would restart
// the animation and effects, so the callers here test destroyed first.
void Object::Kill() {
	destroyed = true;
	health = 0.0f;
	// Zero means the death animation has not ended yet; Update fills in the time.
	deathAnimationEnd = 0;
	if ( model != nullptr && model->HasAnimation( ANIM_DEATH ) ) {
		model->PlayAnimation( ANIM_DEATH, gameTimeNow, false );
		model->ResetAttachmentMasks();
	}
	if ( typeValues != nullptr ) {
		StartEffectAndSound( typeValues->deathEffect, typeValues->deathSound, position );
	}
	if ( g_ObjectServices.releaseGameplayEffects != nullptr ) {
		g_ObjectServices.releaseGameplayEffects( GetHandle() );
	}
	StartCrossFade( 5000, 1.0f );
}

// Only types that can fall do so, and a fall under way is not started again. Update then watches
// for the impact through UpdateFalling.
void Object::StartFalling() {
	if ( typeValues == nullptr || !typeValues->fall || falling ) {
		return;
	}
	if ( model != nullptr ) {
		model->RestartAnimation( gameTimeNow );
	}
	falling = true;
	StartEffectAndSound( typeValues->fallEffect, typeValues->fallSound, position );
}

// The first bone reaching the ground is the impact: effects, area damage, then removed as if the death
// animation had ended at 1 ms.
void Object::UpdateFalling() {
	Q_Vector bone( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( model == nullptr || !model->GetBonePosition( 0, bone ) ) {
		// Set again because the failed call may have written to it. With a zero offset, the
		// object's own position is what has to reach the ground.
		bone.Set( 0.0f, 0.0f, 0.0f );
	}
	// The bone position is in model space, so it is turned by the orientation first and moved by
	// the position after.
	orientation.RotateVector( bone );
	Q_Vector	world( bone.x + position.x, bone.y + position.y, bone.z + position.z );
	const float ground = g_ObjectServices.getTerrainHeight != nullptr ? g_ObjectServices.getTerrainHeight( world.x, world.y ) : 0.0f;
	if ( world.z > ground ) {
		return;
	}
	// Effects and damage are placed on the surface, not at the depth the bone reached within the
	// step.
	world.z = ground;
	StartEffectAndSound( typeValues->deathEffect, typeValues->deathSound, world );
	if ( g_ObjectServices.applyAreaDamage != nullptr ) {
		g_ObjectServices.applyAreaDamage( world, typeValues->fallWeapon, GetHandle(), 1000 );
	}
	falling = false;
	destroyed = true;
	health = 0.0f;
	// Kill is not used, so no death animation plays. At a game time of 60000 ms with a removal
	// time of 5000 ms the progress is far above 1, and the object goes in this very step.
	deathAnimationEnd = 1;
}

// 0 until the removal clock has started, 1 or more when the time is up. With a removal time of
// 4000 ms, an end at 10000 and now at 13000 it gives 0.75.
float Object::GetRemovalProgress() const {
	if ( !destroyed || deathAnimationEnd == 0 || typeValues == nullptr ) {
		return 0.0f;
	}
	const uint32_t since = TimeDifference( deathAnimationEnd, gameTimeNow );
	// A type without a removal time goes at once, and the division below never sees zero.
	if ( typeValues->removalTimeMs <= 0 ) {
		return 1.0f;
	}
	return static_cast<float>( since ) / static_cast<float>( typeValues->removalTimeMs );
}

// The flags are read by the three tests and must be cleared last. sendCommand is handed to the
// selection hook; Release passes true, the dying paths false.
void Object::ClearSelectionAndHover( bool sendCommand ) {
	if ( selected && g_ObjectServices.clearSelection != nullptr ) {
		g_ObjectServices.clearSelection( GetHandle(), sendCommand );
	}
	if ( hovered && g_ObjectServices.clearHover != nullptr ) {
		g_ObjectServices.clearHover( GetHandle() );
	}
	if ( ( selected || hovered ) && companion != nullptr ) {
		companion->SetHighlighted( false );
	}
	selected = hovered = false;
}

void Object::StartEffectAndSound( int32_t effect, int32_t sound, const Q_Vector &at ) const {
	if ( effect != -1 && g_ObjectServices.startEffect != nullptr ) {
		g_ObjectServices.startEffect( effect, at );
	}
	if ( sound != -1 && g_ObjectServices.playSound3D != nullptr ) {
		g_ObjectServices.playSound3D( sound, at );
	}
}

//===============================================================================
// Sound
//===============================================================================

void Object::PlayAttachedSound( int32_t sound, float fade ) {
	// Asking for the sound that is already playing only moves it to the object, so this can be
	// called repeatedly without restarting the loop.
	if ( sound == attachedSoundId && attachedSound != 0 ) {
		if ( g_ObjectServices.moveLoopingSound != nullptr ) {
			g_ObjectServices.moveLoopingSound( attachedSound, position );
		}
		return;
	}
	StopAttachedSound( fade );
	if ( g_ObjectServices.startLoopingSound != nullptr ) {
		attachedSound = g_ObjectServices.startLoopingSound( sound, position, fade );
		// A handle of 0 means the sound did not start. The id is then -1, keeping the pair in step
		// so that a later call tries again.
		attachedSoundId = attachedSound != 0 ? sound : -1;
	}
}

void Object::StopAttachedSound( float fade ) {
	if ( attachedSound != 0 && g_ObjectServices.stopLoopingSound != nullptr ) {
		g_ObjectServices.stopLoopingSound( attachedSound, fade );
	}
	attachedSound = 0;
	attachedSoundId = -1;
}

//===============================================================================
// Resources and gather slots
//===============================================================================

void Object::SetContainedResource( float a ) {
	// Only an object that contains a resource is capped at its type's maximum.
	if ( ContainsResource() && a > typeValues->maximumResource ) {
		a = typeValues->maximumResource;
	}
	containedResource = a;
}

// Taking more than is left empties the object; the caller is not told how much was really there.
void Object::RemoveResource( float a ) {
	containedResource -= a;
	containedResource = containedResource < 0.0f ? 0.0f : containedResource;
}

// Called once per Update: a rate of 5 per second adds 0.5 each step until the type's maximum is
// reached.
void Object::Regrow() {
	if ( !ContainsResource() ) {
		return;
	}
	containedResource += GetRegrowthRate() * STEP_SECONDS;
	if ( containedResource > typeValues->maximumResource ) {
		containedResource = typeValues->maximumResource;
	}
}

/*
================
Object::BuildGatherSlots

Slot i on the edge of the interaction box, in the direction ( 0, -1, 0 ) turned by i x 2 pi / count.
================
*/
void Object::BuildGatherSlots( bool clearOccupants ) {
	// Positions are kept in the object's own space, so they stay valid when it moves or turns;
	// GetSlotPosition carries them into the world.
	int32_t count = typeValues != nullptr ? typeValues->gatherSlotCount : 0;
	count = count < 0 ? 0 : ( count > static_cast<int32_t>( MAX_GATHER_SLOTS ) ? static_cast<int32_t>( MAX_GATHER_SLOTS ) : count );
	gatherSlotCount = static_cast<uint32_t>( count );
	WorldModelPoint box;
	const bool		hasBox = model != nullptr && model->GetAttachmentPoint( 6, 0, box );
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		Q_Quaternion turn;
		turn.SetYawPitch( static_cast<float>( i ) * TWO_PI / static_cast<float>( gatherSlotCount ), 0.0f );
		Q_Vector d( 0.0f, -1.0f, 0.0f, 0.0f );
		turn.RotateVector( d );
		float t = 0.0f;
		if ( hasBox ) {
			t = 3.4028235e38f;
			const float h[3] = { box.halfExtents.x, box.halfExtents.y, box.halfExtents.z };
			const float v[3] = { d.x, d.y, d.z };
			for ( int32_t a = 0; a < 3; a++ ) {
				if ( Absolute( v[a] ) > 1e-6f ) {
					// The distance along d to each pair of faces is half extent over direction,
					// and the smallest one is where the line leaves the box. Half extents 4 and 2
					// with d = ( 0, -1, 0 ) give t = 2. Directions near zero are skipped because
					// they never reach those faces.
					const float s = h[a] / Absolute( v[a] );
					t = s < t ? s : t;
				}
			}
			slotPositions[i].Set( box.centre.x + d.x * t, box.centre.y + d.y * t, box.centre.z + d.z * t );
		} else {
			// Without an interaction box all slots lie at the object's origin.
			slotPositions[i].Set( 0.0f, 0.0f, 0.0f );
		}
		// Passing false recomputes the positions while units keep the slots they hold.
		if ( clearOccupants ) {
			slotOccupants[i] = ObjectHandle::None();
		}
	}
}

void Object::SetSlotOccupant( uint32_t slot, ObjectHandle unit ) {
	if ( slot < gatherSlotCount ) {
		slotOccupants[slot] = unit;
	}
}

ObjectHandle Object::GetSlotOccupant( uint32_t slot ) const {
	return slot < gatherSlotCount ? slotOccupants[slot] : ObjectHandle::None();
}

void Object::ClearOccupant( ObjectHandle unit ) {
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		if ( slotOccupants[i] == unit ) {
			slotOccupants[i] = ObjectHandle::None();
		}
	}
}

// None has to be refused, because an empty slot holds None and would otherwise match.
int32_t Object::FindSlotOfUnit( ObjectHandle unit ) const {
	if ( unit.IsNone() ) {
		return -1;
	}
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		if ( slotOccupants[i] == unit ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

// True for an object with no slots, since there is no free one to be found.
bool Object::AreAllSlotsOccupied() const {
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		if ( slotOccupants[i].IsNone() ) {
			return false;
		}
	}
	return true;
}

// A slot out of range yields the object's own position. Types with ground snap take the terrain
// height at the slot in place of the computed z.
void Object::GetSlotPosition( uint32_t slot, Q_Vector &out ) const {
	Q_Vector p = slot < gatherSlotCount ? slotPositions[slot] : Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	orientation.RotateVector( p );
	out.Set( p.x + position.x, p.y + position.y, p.z + position.z );
	if ( typeValues != nullptr && typeValues->slotGroundSnap && g_ObjectServices.getTerrainHeight != nullptr ) {
		out.z = g_ObjectServices.getTerrainHeight( out.x, out.y );
	}
}

// Compares squared distance in the ground plane, so height does not count; on a tie the lower slot
// wins. With nothing found, slot is MAX_GATHER_SLOTS, which is not a valid index, and the result
// is false.
bool Object::FindNearestSlot( const Q_Vector &point, uint32_t &slot, float &squaredDistance, bool freeOnly ) const {
	slot = MAX_GATHER_SLOTS;
	squaredDistance = 3.4028235e38f;
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		if ( freeOnly && !slotOccupants[i].IsNone() ) {
			continue;
		}
		Q_Vector p;
		GetSlotPosition( i, p );
		const float dx = p.x - point.x;
		const float dy = p.y - point.y;
		const float d = dx * dx + dy * dy;
		if ( d < squaredDistance ) {
			squaredDistance = d;
			slot = i;
		}
	}
	return slot != MAX_GATHER_SLOTS;
}

// Dropping the claim clears the unit, whichever handle is passed.
void Object::SetClaim( bool on, ObjectHandle unit ) {
	claimed = on;
	claimingUnit = on ? unit : ObjectHandle::None();
}

// Sets the player's bit and those of its active allies, so sight is shared. Player 2 with ally 5
// adds 4 + 32 = 36.
void Object::MarkSeenBy( int32_t p ) {
	if ( p < 0 || p >= 10 ) {
		return;
	}
	seenBy |= static_cast<uint16_t>( 1u << p );
	for ( int32_t q = 0; q < 10; q++ ) {
		if ( q != p && g_PlayerManager.IsPlayerActive( q ) && g_PlayerManager.AreAllies( p, q ) ) {
			seenBy |= static_cast<uint16_t>( 1u << q );
		}
	}
}

// 0 hides the portrait from a player who neither sees a hidden object nor is allied to its owner.
// A player of -1 skips that test.
int32_t Object::GetPortrait( int32_t player ) const {
	if ( typeValues == nullptr ) {
		return 0;
	}
	if ( player != -1 && IsHiddenUntilSeen() && !IsSeenByPlayer( player ) &&
		 !( owner >= 0 && owner < 10 && g_PlayerManager.AreAllies( player, owner ) ) ) {
		return 0;
	}
	return typeValues->portrait;
}

//===============================================================================
// Places of power and battle gear
//===============================================================================

void Object::CreatePlacesOfPower() {
	// Clearing first lets this be called again without piling up places. In Init the companion
	// does not exist yet, so no decal is refreshed there.
	ClearPlacesOfPower();
	if ( typeValues == nullptr || g_ObjectServices.createPlaceOfPower == nullptr ) {
		return;
	}
	for ( int32_t p : typeValues->placesOfPower ) {
		if ( p != -1 ) {
			AddPlaceOfPower( g_ObjectServices.createPlaceOfPower( GetHandle(), p ) );
		}
	}
	if ( companion != nullptr ) {
		companion->UpdateSelectionDecal();
	}
}

// Appended unless present or full; false when not added.
bool Object::AddPlaceOfPower( uint32_t place ) {
	if ( place == 0 || placeOfPowerCount >= MAX_PLACES_OF_POWER ) {
		return false;
	}
	for ( uint32_t i = 0; i < placeOfPowerCount; i++ ) {
		if ( placesOfPower[i] == place ) {
			return false;
		}
	}
	placesOfPower[placeOfPowerCount++] = place;
	// The companion's selection decal is refreshed on every change of the list, as in
	// ClearPlacesOfPower.
	if ( companion != nullptr ) {
		companion->UpdateSelectionDecal();
	}
	return true;
}

void Object::ClearPlacesOfPower() {
	for ( uint32_t i = 0; i < placeOfPowerCount; i++ ) {
		if ( g_ObjectServices.releasePlaceOfPower != nullptr ) {
			g_ObjectServices.releasePlaceOfPower( placesOfPower[i] );
		}
	}
	// The count goes to zero before the companion is told, so that it finds the list already
	// empty; without a change it is not told at all.
	const bool had = placeOfPowerCount != 0;
	placeOfPowerCount = 0;
	if ( had && companion != nullptr ) {
		companion->UpdateSelectionDecal();
	}
}

// The largest radius among the places, 0 when there are none or no hook to ask.
float Object::GetPlaceOfPowerRange() const {
	float range = 0.0f;
	for ( uint32_t i = 0; i < placeOfPowerCount && g_ObjectServices.getPlaceOfPowerRadius != nullptr; i++ ) {
		const float r = g_ObjectServices.getPlaceOfPowerRadius( placesOfPower[i] );
		range = r > range ? r : range;
	}
	return range;
}

// Returns the item's handle; 0 means the type is not held.
uint32_t Object::FindBattleGear( int32_t gearType ) const {
	for ( uint32_t i = 0; i < battleGearCount; i++ ) {
		if ( battleGearTypes[i] == gearType ) {
			return battleGear[i];
		}
	}
	return 0;
}

// False for -1, a type already held, no type row, a full list or no item from the manager.
bool Object::GiveBattleGear( int32_t gearType ) {
	if ( gearType == -1 || typeValues == nullptr || HasBattleGear( gearType ) || battleGearCount >= MAX_BATTLE_GEAR ||
		 g_ObjectServices.createBattleGear == nullptr ) {
		return false;
	}
	const uint32_t item = g_ObjectServices.createBattleGear( GetHandle(), gearType, owner );
	if ( item == 0 ) {
		return false;
	}
	// Types and items are parallel arrays, so both are written at the same index before the count
	// moves on.
	battleGearTypes[battleGearCount] = gearType;
	battleGear[battleGearCount++] = item;
	return true;
}

bool Object::RemoveBattleGear( int32_t gearType ) {
	for ( uint32_t i = 0; i < battleGearCount; i++ ) {
		if ( battleGearTypes[i] != gearType ) {
			continue;
		}
		// The active item is forgotten before it is released, so that activeBattleGear never names
		// an item that is gone.
		if ( activeBattleGear == battleGear[i] ) {
			activeBattleGear = 0;
		}
		if ( g_ObjectServices.releaseBattleGear != nullptr ) {
			g_ObjectServices.releaseBattleGear( battleGear[i] );
		}
		// The later entries close up in both arrays and keep their order: types 7, 9, 4 without 9
		// become 7, 4.
		for ( uint32_t j = i + 1; j < battleGearCount; j++ ) {
			battleGearTypes[j - 1] = battleGearTypes[j];
			battleGear[j - 1] = battleGear[j];
		}
		battleGearCount--;
		return true;
	}
	return false;
}

// A type that is not held leaves no gear active, as the lookup then gives 0.
void Object::SetActiveBattleGear( int32_t gearType ) {
	activeBattleGear = FindBattleGear( gearType );
}

void Object::ReleaseAllBattleGear() {
	for ( uint32_t i = 0; i < battleGearCount; i++ ) {
		if ( g_ObjectServices.releaseBattleGear != nullptr ) {
			g_ObjectServices.releaseBattleGear( battleGear[i] );
		}
	}
	battleGearCount = 0;
	activeBattleGear = 0;
}

//===============================================================================
// Opacity (presentation)
//===============================================================================

/*
================
Object::UpdateCameraFade

Near the eye the object fades toward its minimum, at once when its companion was not drawn, and never
stays above the distance target ( d2 / R2 ) x ( 0.99 - m ) + m.
================
*/
void Object::UpdateCameraFade( uint32_t s ) {
	if ( companion == nullptr || typeValues == nullptr || !typeValues->cameraFade || g_ObjectServices.getCameraEye == nullptr ) {
		return;
	}
	Q_Vector eye;
	if ( !g_ObjectServices.getCameraEye( eye ) ) {
		return;
	}
	const float dx = eye.x - position.x;
	const float dy = eye.y - position.y;
	const float d2 = dx * dx + dy * dy;
	const float r = static_cast<float>( typeValues->cameraFadeRadius );
	// Beyond the radius nothing is changed here; Update then sees no fade step and starts the
	// recovery.
	if ( d2 > r * r ) {
		return;
	}
	const float m = typeValues->minimumOpacity;
	// An object that was not on screen can take its minimum at once, since nobody sees the jump.
	if ( !companion->WasDrawn() ) {
		fading = true;
		fadeTime = s;
		opacity = m;
	} else {
		FadeTowardMinimum( s );
	}
	// The target rises with the squared distance. With m = 0.2, radius 10 and distance 5 it is
	// 0.25 x 0.79 + 0.2 = 0.3975. A radius of 0 gives m and avoids the division.
	const float target = r > 0.0f ? d2 / ( r * r ) * ( MAX_OPACITY - m ) + m : m;
	opacity = opacity < target ? opacity : target;
	fadeRecovery = false;
}

// The same fade as UpdateCameraFade without its distance target, so the opacity goes down to the
// type's minimum however far the eye is.
void Object::UpdateOcclusionFade( uint32_t s ) {
	if ( companion == nullptr || typeValues == nullptr || !typeValues->occlusionFade ) {
		return;
	}
	if ( !companion->WasDrawn() ) {
		fading = true;
		fadeTime = s;
		opacity = typeValues->minimumOpacity;
	} else {
		FadeTowardMinimum( s );
	}
	fadeRecovery = false;
}

// One fade step toward the type's minimum opacity at (0.99 - m) per 1200 ms.
void Object::FadeTowardMinimum( uint32_t s ) {
	const float m = typeValues != nullptr ? typeValues->minimumOpacity : 0.0f;
	// A fade that is just starting measures from now, so its first step has no elapsed time and
	// merely brings 1.0 down to the 0.99 ceiling.
	if ( !fading ) {
		fadeTime = s;
	}
	fading = true;
	fadedThisStep = true;
	if ( opacity > m ) {
		// With m = 0.2, 100 ms take off 0.79 x 100 / 1200, about 0.066.
		opacity -= ( MAX_OPACITY - m ) * static_cast<float>( TimeDifference( fadeTime, s ) ) / static_cast<float>( FADE_MS );
		opacity = Clamp( opacity, m, MAX_OPACITY );
		fadeTime = s;
	}
	fadeRecovery = false;
}

// Climbs back at the rate of the fade. It stops at 0.99, and the next call sets the exact 1.0 and
// ends the fade.
void Object::UpdateFadeRecovery( uint32_t s ) {
	const float m = typeValues != nullptr ? typeValues->minimumOpacity : 0.0f;
	if ( fading && fadeRecovery ) {
		if ( opacity < MAX_OPACITY ) {
			opacity += ( MAX_OPACITY - m ) * static_cast<float>( TimeDifference( fadeTime, s ) ) / static_cast<float>( FADE_MS );
			opacity = Clamp( opacity, m, MAX_OPACITY );
		} else {
			fading = fadeRecovery = false;
			opacity = 1.0f;
		}
	}
	// Stamped even when no recovery runs, so that the next difference covers one step and not the
	// whole time since the last fade.
	fadeTime = s;
}

// The seconds since start while under one second; false (start cleared) once the second is over.
static bool FadeSeconds( uint32_t &start, uint32_t now, float &t ) {
	if ( start == Object::NOT_RUNNING ) {
		return false;
	}
	// A start at 5000 gives t = 0.25 at 5250; at 6000 the start is cleared, and later calls return
	// at the first test.
	const uint32_t e = TimeDifference( start, now );
	if ( e >= 1000u ) {
		start = Object::NOT_RUNNING;
		return false;
	}
	t = static_cast<float>( e ) / 1000.0f;
	return true;
}

/*
================
Object::UpdateHiddenFade

Hidden-until-seen objects: half shown to their own side and to a player that sees them, else gone, with
one-second fades at creation, on being seen and on being lost from sight.
================
*/
void Object::UpdateHiddenFade( uint32_t s ) {
	// Overwrites whatever the camera or occlusion fade left in opacity, for objects hidden until
	// seen only. The result depends on the local player, so it must not feed game state.
	if ( companion == nullptr || !IsHiddenUntilSeen() ) {
		return;
	}
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	float		  t = 0.0f;
	float		  value;
	if ( g_PlayerManager.AreAllies( owner, local ) ) {
		// From full to half: 0.75 after 500 ms. A player without sight of the object gets the same
		// creation fade below, but down to nothing.
		value = FadeSeconds( creationFadeStart, s, t ) ? 1.0f - t * 0.5f : 0.5f;
	} else if ( IsSeenByPlayer( local ) ) {
		// From nothing up to half after being seen; the fade on losing sight runs the other way.
		value = FadeSeconds( fadeInStart, s, t ) ? t * 0.5f : 0.5f;
	} else if ( FadeSeconds( creationFadeStart, s, t ) ) {
		value = 1.0f - t;
	} else if ( FadeSeconds( fadeOutStart, s, t ) ) {
		value = 0.5f - t * 0.5f;
	} else {
		value = 0.0f;
	}
	opacity = value;
	fading = true;
}

// Compares the present sight bits with the earlier ones and stamps only the change, giving
// UpdateHiddenFade its start times.
void Object::StampSeenFades( int32_t localPlayer, uint32_t t ) {
	const bool now = IsSeenByPlayer( localPlayer );
	const bool before = WasSeenByPlayer( localPlayer );
	if ( now && !before ) {
		fadeInStart = t;
	} else if ( !now && before ) {
		fadeOutStart = t;
	}
}

//===============================================================================
// Tint and highlight (presentation)
//===============================================================================

void Object::ApplyTint() {
	if ( model != nullptr ) {
		model->SetTintAlpha( tintStrength );
	}
}

// A duration of 0 runs no fade.
void Object::StartCrossFade( uint32_t durationMs, float target ) {
	// The fade begins at the tint the model shows now, so a new one can cut into a running one
	// without a jump. Without a model, or when it reports no tint, it begins at 1.
	crossFadeStart = gameTimeNow;
	crossFadeDuration = durationMs;
	float from = 1.0f;
	if ( model == nullptr || !model->GetTintAlpha( from ) ) {
		from = 1.0f;
	}
	crossFadeFrom = from;
	crossFadeTo = target;
}

// From 0 to 1 over 5000 ms the strength is 0.25 after 1250 ms. Past the end the target is stored
// exactly and the zero duration stops the fade.
void Object::UpdateCrossFade( uint32_t t ) {
	if ( crossFadeDuration == 0 ) {
		return;
	}
	const uint32_t e = t - crossFadeStart;
	if ( e > crossFadeDuration ) {
		tintStrength = crossFadeTo;
		crossFadeDuration = 0;
	} else {
		tintStrength = crossFadeFrom + ( crossFadeTo - crossFadeFrom ) * static_cast<float>( e ) / static_cast<float>( crossFadeDuration );
	}
	ApplyTint();
}

// A dead object is left alone, so that the cross fade started by Kill is not overwritten.
void Object::InitMeshes( float alpha, bool alsoCompanion ) {
	if ( IsDead() ) {
		return;
	}
	tintStrength = alpha;
	ApplyTint();
	if ( alsoCompanion && companion != nullptr ) {
		companion->SetTintStrength( alpha );
	}
}

void Object::SetCorrupted( bool on ) {
	if ( on == corrupted ) {
		return;
	}
	corrupted = on;
	if ( on ) {
		// Corruption and Kill fade toward the same full strength. Only a living object fades back
		// when corruption ends, so a dead one keeps its tint.
		StartCrossFade( 5000, 1.0f );
	} else if ( !IsDead() ) {
		StartCrossFade( 5000, 0.0f );
	}
}

void Object::SetHovered() {
	hovered = true;
	if ( companion != nullptr ) {
		companion->SetHighlighted( true );
	}
}

void Object::ClearHovered() {
	hovered = false;
	// A selected object keeps its highlight when the pointer leaves it.
	if ( companion != nullptr && !selected ) {
		companion->SetHighlighted( false );
	}
}

void Object::SetSelected() {
	selected = true;
	if ( companion != nullptr ) {
		companion->SetHighlighted( true );
	}
}

void Object::ClearSelected() {
	selected = false;
	if ( companion != nullptr ) {
		companion->SetHighlighted( false );
	}
}

// Moves by step toward 1 while hovered or selected and toward 0 otherwise. The clamp catches the
// overshoot: 0.05 less a step of 0.1 ends at 0.
void Object::UpdateHighlight( float step ) {
	if ( hovered || selected ) {
		highlight += step;
	} else if ( highlight != 0.0f ) {
		highlight -= step;
	}
	highlight = Clamp( highlight, 0.0f, 1.0f );
}

// Presentation per drawn frame, with the frame's time; the game step in Update does not call it.
void Object::UpdateFrame( uint32_t frameTime, float highlightStep ) {
	UpdateHighlight( highlightStep );
	UpdateHiddenFade( frameTime );
}

//===============================================================================
// Hit tests
//===============================================================================

uint32_t Object::GetAttachmentCount( int32_t kind ) const {
	return modelReady ? model->CountAttachmentPoints( kind ) : 0u;
}

// Entry index of kind, moved by the object's rotation and position.
bool Object::GetAttachmentBox( int32_t kind, uint32_t index, Q_OrientedBox &out ) const {
	WorldModelPoint point;
	if ( !modelReady || !model->GetAttachmentPoint( kind, static_cast<int32_t>( index ), point ) ) {
		return false;
	}
	Q_Vector c( point.centre.x, point.centre.y, point.centre.z, 0.0f );
	orientation.RotateVector( c );
	out.SetCenterExtents( Q_Vector( c.x + position.x, c.y + position.y, c.z + position.z ),
						  Q_Vector( point.halfExtents.x, point.halfExtents.y, point.halfExtents.z ) );
	out.SetOrientation( orientation );
	return true;
}

// A box whose top lies under the terrain at its centre takes no part.
static bool IsAboveGround( const Q_OrientedBox &box ) {
	// Without a height hook the ground is the lowest float, so every box passes. A box centred at
	// z 2 with extent 3 is out once the ground is above 5.
	const float ground = g_ObjectServices.getTerrainHeight != nullptr ? g_ObjectServices.getTerrainHeight( box.center.x, box.center.y ) : -3.4028235e38f;
	return !( ground > box.center.z + box.extents.z );
}

/*
================
Object::TestRay

A selection box above the ground that the ray hits; precise also asks for one hit box above the ground.
================
*/
bool Object::TestRay( const Q_Ray &ray, bool precise ) const {
	if ( !modelReady ) {
		return false;
	}
	// Kind 1 holds the selection boxes and kind 4 the finer hit boxes.
	const uint32_t boxes = GetAttachmentCount( 1 );
	for ( uint32_t i = 0; i < boxes; i++ ) {
		Q_OrientedBox box;
		if ( !GetAttachmentBox( 1, i, box ) || !IsAboveGround( box ) || !box.TestRay( ray.origin, ray.direction, false ) ) {
			continue;
		}
		if ( !precise ) {
			return true;
		}
		const uint32_t hits = GetAttachmentCount( 4 );
		for ( uint32_t j = 0; j < hits; j++ ) {
			Q_OrientedBox hit;
			if ( GetAttachmentBox( 4, j, hit ) && IsAboveGround( hit ) && hit.TestRay( ray.origin, ray.direction, false ) ) {
				return true;
			}
		}
		// No other selection box is tried: the hit boxes belong to the whole object, so another
		// round would test the same ones again.
		return false;
	}
	return false;
}

// One selection box inside the rectangle is enough. The terrain is not considered, unlike in
// TestRay.
bool Object::TestSelectionRect( const float rect[4] ) const {
	if ( g_ObjectServices.isBoxInSelectionRect == nullptr ) {
		return false;
	}
	const uint32_t boxes = GetAttachmentCount( 1 );
	for ( uint32_t i = 0; i < boxes; i++ ) {
		Q_OrientedBox box;
		if ( GetAttachmentBox( 1, i, box ) && g_ObjectServices.isBoxInSelectionRect( box, rect ) ) {
			return true;
		}
	}
	return false;
}

void Object::Activate() {
	activated = true;
	if ( typeValues != nullptr && typeValues->activationEffect != -1 && g_ObjectServices.startGameplayEffect != nullptr ) {
		g_ObjectServices.startGameplayEffect( typeValues->activationEffect, GetHandle(), owner );
	}
}

/*
================
Object::AddToStateHash
================
*/
void Object::AddToStateHash( StateHash &hash ) const {
	// The order of the calls is part of the result, so peers that compare hashes need the same
	// sequence. Opacity, tint, highlight and selection stay out, because they depend on the local
	// player's view.
	hash.AddU32( GetHandle().word );
	hash.AddI32( type );
	hash.AddI32( owner );
	FootprintObject::AddStateToHash( hash );
	hash.AddFloat( health );
	hash.AddI32( damageLevel );
	hash.AddBool( destroyed );
	hash.AddBool( destroyable );
	hash.AddBool( invincible );
	hash.AddBool( activated );
	hash.AddBool( harvested );
	hash.AddU32( hostBuilding.word );
	hash.AddBool( falling );
	hash.AddBool( claimed );
	hash.AddU32( claimingUnit.word );
	hash.AddU32( gatherSlotCount );
	// Only the slots in use are added; entries beyond the count may hold old occupants.
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		hash.AddU32( slotOccupants[i].word );
	}
	hash.AddU32( creationTime );
	hash.AddU32( deathAnimationEnd );
	hash.AddFloat( containedResource );
	AddFireStateToHash( hash );
	hash.AddU32( seenBy );
	hash.AddU32( seenBefore );
	// The presence of a model is hashed by itself, so an object without one differs from an object
	// with one.
	hash.AddBool( model != nullptr );
	if ( model != nullptr ) {
		model->AddToStateHash( hash );
	}
}

//===============================================================================
// Collision meshes
//===============================================================================

// A mesh's triangles and the grid over them; the grid reads the source's positions, so both live together.
struct ObjectCollisionMesh {
	// Declared before the grid on purpose: members are destroyed in reverse order, so the
	// positions outlive the grid that reads them.
	CollisionMeshSource source;
	CollisionMesh		mesh;
};

static constexpr uint32_t COLLISION_CELL_SIZE = 8;

void Object::BuildCollisionMeshes() {
	if ( typeValues == nullptr || !typeValues->collisionMesh || !modelReady || model == nullptr ) {
		return;
	}
	FreeCollisionMeshes();
	const uint32_t count = model->GetMeshCount();
	if ( count == 0 ) {
		return;
	}
	collisionMeshes = new ObjectCollisionMesh *[count];
	collisionMeshCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		// The array keeps the model's mesh numbering, with null for a mesh that gives no usable
		// triangles. TestSegmentMeshes depends on it when it asks the model whether mesh i is
		// enabled.
		collisionMeshes[i] = nullptr;
		const Q_Mesh *mesh = model->GetMesh( i );
		if ( mesh == nullptr ) {
			continue;
		}
		// Allocated one by one, so that source and grid keep their addresses for as long as they
		// live.
		ObjectCollisionMesh *entry = new ObjectCollisionMesh;
		if ( !CollisionMeshSourceFromMesh( *mesh, entry->source ) ||
			 !entry->mesh.BuildFromMesh( entry->source, CollisionMesh::GRID_3D, COLLISION_CELL_SIZE ) ||
			 entry->mesh.GetTriangleCount() == 0 ) {
			delete entry;
			continue;
		}
		entry->mesh.SetTransform( position, orientation );
		collisionMeshes[i] = entry;
	}
}

// Deleting null entries is harmless, and pointer and count are cleared, so it can be called again
// at any time.
void Object::FreeCollisionMeshes() {
	for ( uint32_t i = 0; i < collisionMeshCount; i++ ) {
		delete collisionMeshes[i];
	}
	delete[] collisionMeshes;
	collisionMeshes = nullptr;
	collisionMeshCount = 0;
}

bool Object::HasCollisionMesh( uint32_t mesh ) const {
	return mesh < collisionMeshCount && collisionMeshes[mesh] != nullptr;
}

// Finds the hit nearest to a over all enabled meshes, comparing squared distances. On a miss
// point, normal and surface are left untouched.
bool Object::TestSegmentMeshes( const Q_Vector &a, const Q_Vector &b, Q_Vector &point, Q_Vector &normal, int32_t &surface ) const {
	if ( collisionMeshes == nullptr || model == nullptr ) {
		return false;
	}
	const Q_LineSegment		 segment( a, b );
	const CollisionTriangle *best = nullptr;
	float					 bestDistance = 0.0f;
	Q_Vector				 bestPoint;
	for ( uint32_t i = 0; i < collisionMeshCount; i++ ) {
		if ( collisionMeshes[i] == nullptr || !model->IsMeshEnabled( i ) ) {
			continue;
		}
		Q_Vector				 hit;
		// The present position and orientation are passed in, so the test follows an object that
		// has moved since its meshes were built.
		const CollisionTriangle *t = collisionMeshes[i]->mesh.FindNearestSegmentHit( segment, position, orientation, hit );
		if ( t == nullptr ) {
			continue;
		}
		const float d = hit.DistanceSquared( a );
		if ( best == nullptr || d < bestDistance ) {
			best = t;
			bestDistance = d;
			bestPoint = hit;
		}
	}
	if ( best == nullptr ) {
		return false;
	}
	point = bestPoint;
	normal = best->plane.normal;
	surface = GetSurfaceTypeFromFlags( best->faceFlags );
	return true;
}

// The ray is treated as a segment whose length is that of its direction: ( 0, 0, -50 ) reaches 50
// units down, a unit vector only one.
bool Object::TestPointMeshes( const Q_Ray &ray, Q_Vector &point, Q_Vector &normal, int32_t &surface ) const {
	return TestSegmentMeshes( ray.origin, ray.origin + ray.direction, point, normal, surface );
}
