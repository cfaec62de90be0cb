/*
 * Derives a unit's working attributes from its type record, the gear, technique, level and
 * place-of-power modifiers and the shared rules, and drives its model, animation, detection and
 * state hash. Most getters compute on demand, starting from the type's value and layering the
 * modifiers in a fixed order, so a changed factor shows at the next call. The sight radius is
 * pushed out through SetRadius or RefreshSightRadius instead, and the health setters rescale
 * health themselves. Optional hooks in g_UnitServices and g_WorldModelServices are tested for null
 * before use, which lets the code run without orders, effects or models. Animation requests pass
 * through MapAnimationId, and the id chosen is stored in currentAnimation, which steers the next
 * mapping. GetSyncBlock and AddStateToHash read the simulation fields out for comparison between
 * machines, so render-only values must stay out of them.
 */
#include <cstdio>
#include <cstring>

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "base/Q_Fatal.h"
#include "base/Q_Math.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "pathing/StaticObstacleManager.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"
#include "world/WorldModelInstance.h"

static constexpr float MAX_FLOAT = 3.4028235e38f;

// Without the hook the answer is 1, which leaves a product unchanged; the kind number picks which
// attribute the factor applies to.
static float PlaceOfPowerFactor( const Unit *unit, int32_t kind ) {
	return g_UnitServices.getPlaceOfPowerFactor != nullptr ? g_UnitServices.getPlaceOfPowerFactor( unit, kind ) : 1.0f;
}

// The additive counterpart of the factor: without the hook it answers 0, which leaves a sum
// unchanged.
static float PlaceOfPowerBonus( const Unit *unit, int32_t kind ) {
	return g_UnitServices.getPlaceOfPowerBonus != nullptr ? g_UnitServices.getPlaceOfPowerBonus( unit, kind ) : 0.0f;
}

// Answers -1 without the hook. That matches neither suborder 0 nor the range 10 to 12 tested
// below, so callers drop to their remaining cases.
static int32_t SuborderType( const Unit *unit ) {
	return g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( unit ) : -1;
}

static bool OrderRunning( const Unit *unit ) {
	return g_UnitServices.isOrderRunning != nullptr && g_UnitServices.isOrderRunning( unit );
}

int32_t Unit::GetDisplayClass() const {
	return typeRecord != nullptr ? UnitTypeValue::DisplayClass( *typeRecord ) : 0;
}

float Unit::GetSizeValue() const {
	return typeRecord != nullptr ? UnitTypeValue::SizeValue( *typeRecord ) : 0.0f;
}

/*
================
Unit::GetSightRadius

Blinded: the rules' radius alone; else clamped into [3, min( map width, height )].
================
*/
float Unit::GetSightRadius() const {
	if ( IsBlinded() ) {
		return g_UnitRules.blindedSightRadius;
	}
	// A unit without a type record starts from 0 and so ends at the lower clamp of 3, unless the
	// map is smaller still.
	float s = typeRecord != nullptr ? UnitTypeValue::SightRadius( *typeRecord ) : 0.0f;
	s = s * sightFactor;
	s = s * PlaceOfPowerFactor( this, 14 );
	// The lower clamp comes first, so the map bound wins when the two disagree: on a map 2 wide a
	// radius of 1 goes up to 3 and then down to 2.
	if ( s < 3.0f ) {
		s = 3.0f;
	}
	const float w = UnitMapWidth();
	const float h = UnitMapHeight();
	const float bound = w < h ? w : h;
	if ( s > bound ) {
		s = bound;
	}
	return s;
}

/*
================
Unit::GetTargetSearchRadius
================
*/
float Unit::GetTargetSearchRadius() const {
	const float	  sight = GetSightRadius();
	const int32_t suborder = SuborderType( this );
	// In suborders 10 to 12 with a proximity entry the search is the running radius capped by
	// sight, and the ranged weapon's reach does not widen it as it does below.
	if ( suborder >= 10 && suborder <= 12 && engagementMarker.HasProximityEntry() ) {
		return sight < g_UnitRules.searchRadiusRunning ? sight : g_UnitRules.searchRadiusRunning;
	}
	float v = g_UnitRules.searchRadiusStanding;
	if ( IsMoving() ) {
		v = OrderRunning( this ) ? g_UnitRules.searchRadiusRunning : g_UnitRules.searchRadiusMoving;
	}
	// Sight caps the radius first, then the ranged reach may lift it past sight again. With a
	// radius of 30, sight 20 and a ranged maximum of 25, nearer is 20 and the answer is 25.
	const float nearer = v < sight ? v : sight;
	const float ranged = GetRangedMaxRange();
	return nearer > ranged ? nearer : ranged;
}

/*
================
Unit::ComputeMaxHealth

Each product rounded to single precision; the result truncated toward zero.
================
*/
int32_t Unit::ComputeMaxHealth() const {
	if ( typeRecord == nullptr ) {
		return 0;
	}
	// volatile forces each step to be stored as a 32-bit float, so no wider intermediate carries
	// over into the next product. Folding these lines into one expression could change the last
	// bits and, after truncation, the whole number.
	volatile float m = static_cast<float>( UnitTypeValue::MaxHealth( *typeRecord ) );
	// The level bonus goes in before the factors and is therefore scaled by them: type 100, bonus
	// 20 and a health factor of 1.5 give 180, not 170.
	m = m + static_cast<float>( levelHealthBonus );
	m = m * healthFactor;
	m = m * PlaceOfPowerFactor( this, 8 );
	m = m * g_GameSetup.GetDifficultyFactor( player );
	m = m * g_GameSetup.GetHandicapFactor( player );
	// The cast drops the fraction: 150.9 becomes 150.
	return static_cast<int32_t>( m );
}

/*
================
Unit::GetRegenerationRate
================
*/
float Unit::GetRegenerationRate() const {
	// With no type record the base rate is 0, yet the place-of-power bonus still counts.
	if ( typeRecord == nullptr ) {
		return AddRegenerationBonus( 0.0f );
	}
	float rate;
	// Stored mode 1 is tested before any order, so a stored unit takes its stored rate whatever
	// suborder it still has.
	if ( storedMode == 1 ) {
		rate = UnitTypeValue::RegenerationStored( *typeRecord );
	} else {
		const int32_t suborder = SuborderType( this );
		if ( suborder == 0 ) {
			rate = UnitTypeValue::RegenerationIdle( *typeRecord );
		} else if ( suborder >= 10 && suborder <= 12 ) {
			rate = UnitTypeValue::RegenerationFighting( *typeRecord );
		} else if ( OrderRunning( this ) ) {
			// Running stops the unit's own regeneration only; the bonus added at the end still
			// heals it.
			rate = 0.0f;
		} else {
			// Also the case for an unknown suborder (-1 without the hook) when no order is
			// running.
			rate = UnitTypeValue::RegenerationMoving( *typeRecord );
		}
	}
	return AddRegenerationBonus( rate );
}

float Unit::AddRegenerationBonus( float value ) const {
	return value + PlaceOfPowerBonus( this, 7 );
}

/*
================
Unit::GetDamageResistance
================
*/
float Unit::GetDamageResistance() const {
	if ( typeRecord == nullptr ) {
		return 0.0f;
	}
	float r = UnitTypeValue::DamageResistance( *typeRecord );
	r = static_cast<float>( UnitTypeValue::LevelResistanceBonus( *typeRecord, level ) ) + r;
	r = r + PlaceOfPowerBonus( this, 6 );
	r = r + ( g_UnitServices.getEffectResistanceBonus != nullptr ? g_UnitServices.getEffectResistanceBonus( this ) : 0.0f );
	r = r + techniqueResistanceBonus;
	r = r + resistanceBonus;
	// Written as a negated test so that NaN, which fails every comparison, also ends at 0 along
	// with negative sums.
	if ( !( r >= 0.0f ) ) {
		return 0.0f;
	}
	// Only infinity is greater than MAX_FLOAT, so this keeps the answer finite.
	return r > MAX_FLOAT ? MAX_FLOAT : r;
}

// Gear wins over techniques, and techniques over the type; -1 means no weapon at each level and
// passes the choice on to the next.
int32_t Unit::GetMeleeWeapon() const {
	if ( gearMeleeWeapon != -1 ) {
		return gearMeleeWeapon;
	}
	if ( techniqueMeleeWeapon != -1 ) {
		return techniqueMeleeWeapon;
	}
	return typeRecord != nullptr ? UnitTypeValue::MeleeWeapon( *typeRecord ) : -1;
}

int32_t Unit::GetRangedWeapon() const {
	// When gear forces the ranged slot its value is final even at -1: the unit then has no ranged
	// weapon, although a technique or its type might supply one.
	if ( gearForcesRanged != 0 || gearRangedWeapon != -1 ) {
		return gearRangedWeapon;
	}
	if ( techniqueRangedWeapon != -1 ) {
		return techniqueRangedWeapon;
	}
	return typeRecord != nullptr ? UnitTypeValue::RangedWeapon( *typeRecord ) : -1;
}

/*
================
Unit::GetWeaponDamage
================
*/
float Unit::GetWeaponDamage( bool melee, bool ranged ) const {
	// An explicit ranged request wins, even if melee is set as well. With neither flag the weapon
	// in use decides, through usingMelee.
	const bool				useRanged = ranged || ( usingMelee == 0 && !melee );
	const int32_t			weapon = useRanged ? GetRangedWeapon() : GetMeleeWeapon();
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( 29, weapon );
	if ( weapon == -1 || row == nullptr ) {
		return 0.0f;
	}
	// The bonuses are added before any factor, so the factors scale them too. A row damage of 10
	// with bonuses 2 and 3, a ranged factor of 1.5 and the others at 1 gives 22.5.
	float d = row->field4;
	d = d + levelDamageBonus;
	d = d + techniqueDamageBonus;
	// Kind 3 applies to ranged and kind 5 to melee damage; kind 15 on the next line applies to
	// both.
	d = d * PlaceOfPowerFactor( this, useRanged ? 3 : 5 );
	d = d * PlaceOfPowerFactor( this, 15 );
	return d * weaponDamageFactor;
}

/*
================
Unit::GetWeaponRanges

Only the current ranged weapon takes the range factors and the minimum clamp.
================
*/
void Unit::GetWeaponRanges( int32_t weapon, float &minimum, float &maximum ) const {
	// Both outputs are set before the lookup, so a caller that passes uninitialised variables gets
	// 0 and 0 for an unknown weapon.
	minimum = 0.0f;
	maximum = 0.0f;
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( 29, weapon );
	if ( row == nullptr ) {
		return;
	}
	// the weapon row's range test: least and greatest distance
	minimum = row->field20;
	maximum = row->field21;
	// The comparison is by weapon id, not by slot: a melee weapon with the same id as the current
	// ranged one takes the factors too.
	if ( weapon == GetRangedWeapon() ) {
		maximum = maximum * PlaceOfPowerFactor( this, 4 );
		maximum = maximum * rangeFactor;
		// Must follow the scaling of the maximum, since a reduced maximum can fall below the row's
		// minimum. A row of 5 to 20 with a factor of 0.2 gives a maximum of 4, and the minimum
		// drops from 5 to 4.
		minimum = minimum < 0.0f ? 0.0f : ( minimum > maximum ? maximum : minimum );
	}
}

float Unit::GetWeaponMinRange( int32_t weapon ) const {
	float mn, mx;
	GetWeaponRanges( weapon, mn, mx );
	return mn;
}

float Unit::GetWeaponMaxRange( int32_t weapon ) const {
	float mn, mx;
	GetWeaponRanges( weapon, mn, mx );
	return mx;
}

// No melee weapon answers 0 and 0, the same as a weapon whose row is not found; callers cannot
// tell the two apart from the ranges.
void Unit::GetMeleeRanges( float &minimum, float &maximum ) const {
	minimum = 0.0f;
	maximum = 0.0f;
	const int32_t weapon = GetMeleeWeapon();
	if ( weapon != -1 ) {
		GetWeaponRanges( weapon, minimum, maximum );
	}
}

float Unit::GetMeleeMinRange() const {
	float mn, mx;
	GetMeleeRanges( mn, mx );
	return mn;
}

float Unit::GetMeleeMaxRange() const {
	float mn, mx;
	GetMeleeRanges( mn, mx );
	return mx;
}

float Unit::GetRangedMinRange() const {
	const int32_t weapon = GetRangedWeapon();
	return weapon == -1 ? 0.0f : GetWeaponMinRange( weapon );
}

// Also feeds GetTargetSearchRadius, where 0 for no ranged weapon leaves the radius as it was.
float Unit::GetRangedMaxRange() const {
	const int32_t weapon = GetRangedWeapon();
	return weapon == -1 ? 0.0f : GetWeaponMaxRange( weapon );
}

bool Unit::CanHeal() const {
	// The switch can only grant healing; clearing it does not take healing from a type that has
	// it.
	return canHealSwitch != 0 || ( typeRecord != nullptr && UnitTypeValue::Heals( *typeRecord ) );
}

float Unit::GetHealInterval() const {
	return typeRecord != nullptr ? UnitTypeValue::HealInterval( *typeRecord ) : 0.0f;
}

float Unit::GetHealSearchRadius() const {
	return typeRecord != nullptr ? UnitTypeValue::HealSearchRadius( *typeRecord ) : 0.0f;
}

float Unit::GetHealRange() const {
	return typeRecord != nullptr ? UnitTypeValue::HealRange( *typeRecord ) : 0.0f;
}

float Unit::GetHealAmount() const {
	return typeRecord != nullptr ? UnitTypeValue::HealAmount( *typeRecord ) : 0.0f;
}

bool Unit::IsPassive() const {
	// As with healing, the unit's own flag adds to the type's: SetPassive( false ) leaves a
	// passive type passive.
	return isPassive != 0 || ( typeRecord != nullptr && UnitTypeValue::IsPassive( *typeRecord ) );
}

bool Unit::IsKnockbackImmune() const {
	return typeRecord != nullptr && UnitTypeValue::IsKnockbackImmune( *typeRecord );
}

float Unit::GetBuildRate() const {
	return typeRecord != nullptr ? UnitTypeValue::BuildRate( *typeRecord ) : 0.0f;
}

// ---- properties ----

void Unit::MultiplySightFactor( float f ) {
	// The factor is a running product, so an effect ends by dividing by the same value it
	// multiplied in. Each change must refresh the stored radius, which does not follow the factor
	// by itself.
	sightFactor *= f;
	RefreshSightRadius();
}

void Unit::DivideSightFactor( float f ) {
	sightFactor /= f;
	RefreshSightRadius();
}

/*
================
Unit::MultiplyHealthFactor

The health fraction survives the change.
================
*/
void Unit::MultiplyHealthFactor( float f ) {
	const float maxBefore = GetMaxHealth();
	// The fraction has to be taken before healthFactor changes. If the maximum goes from 100 to
	// 200, a unit at 50 health has a fraction of 0.5 and ends at 100. A maximum of 0 gives a
	// fraction of 0, which avoids the division and sets health to 0.
	const float fraction = maxBefore > 0.0f ? health / maxBefore : 0.0f;
	healthFactor *= f;
	SetHealth( GetMaxHealth() * fraction );
}

// The inverse of MultiplyHealthFactor, with the same order of steps: fraction first, then factor,
// then health from the new maximum.
void Unit::DivideHealthFactor( float f ) {
	const float maxBefore = GetMaxHealth();
	const float fraction = maxBefore > 0.0f ? health / maxBefore : 0.0f;
	healthFactor /= f;
	SetHealth( GetMaxHealth() * fraction );
}

void Unit::SetVisible( bool v ) {
	if ( v ) {
		hiddenSince = -1;
	} else if ( visible != 0 ) {
		hiddenSince = static_cast<int32_t>( g_GameClock.GetRenderTime() );
	}
	visible = v ? 1 : 0;
}

void Unit::SetPassive( bool v ) {
	isPassive = v ? 1 : 0;
	// The idle order goes out on both switching on and switching off, and after the flag is set,
	// so the order code sees the new state.
	if ( g_UnitServices.issueIdle != nullptr ) {
		g_UnitServices.issueIdle( this );
	}
}

void Unit::SetBlinded( bool v ) {
	isBlinded = v ? 1 : 0;
	// A unit immune to blinding takes the same path as one being cured: it gets its normal radius
	// and is not ordered to idle.
	if ( !v || blindImmune != 0 ) {
		isBlinded = v ? 1 : 0;
		// GetSightRadius answers the blinded radius while the unit counts as blinded, so the flag
		// is held at 0 during the call and put back after it. An immune unit thus keeps isBlinded
		// at 1 together with its normal radius.
		const uint8_t blinded = isBlinded;
		isBlinded = 0;
		SetRadius( GetSightRadius() );
		isBlinded = blinded;
	} else {
		SetRadius( g_UnitRules.blindedSightRadius );
		if ( g_UnitServices.issueIdle != nullptr ) {
			g_UnitServices.issueIdle( this );
		}
	}
	// Both paths change the radius, so the owner's fog must be worked out again; a negative player
	// has no fog to mark.
	if ( player >= 0 ) {
		g_FogOfWar.MarkUnitSightDirty( player );
	}
}

// ---- techniques ----

bool Unit::HasTechnique( int32_t id ) const {
	for ( uint32_t i = 0; i < techniqueCount; i++ ) {
		if ( techniques[i] == id ) {
			return true;
		}
	}
	return false;
}

/*
================
Unit::AddTechnique

Rejects -1, an id outside the technique range and one already applied; the id goes to the head.
================
*/
bool Unit::AddTechnique( int32_t id, bool giveGear ) {
	if ( id < 0 || id >= NUM_TECHNIQUES || HasTechnique( id ) || techniqueCount >= NUM_TECHNIQUES ) {
		return false;
	}
	// The bonuses are added only after every rejection test has passed, so a refused id changes
	// nothing and a technique counts once.
	ApplyTechniqueRow( id, giveGear );
	// Shifts from the tail down so that no entry is overwritten before it has been copied. The
	// count check above leaves room for the extra one.
	for ( uint32_t i = techniqueCount; i > 0; i-- ) {
		techniques[i] = techniques[i - 1];
	}
	techniques[0] = id;
	techniqueCount++;
	// One bit per id in 32-bit words: id 37 sets bit 5 of word 1. The bits and the list must
	// agree, as both go into the state hash.
	appliedTechniques[id >> 5] |= 1u << ( id & 31 );
	return true;
}

void Unit::ApplyTechniqueRow( int32_t id, bool ) {
	// Looked up by unit type as well as id. RemoveTechnique subtracts the same lookups, so the
	// sums only cancel if unitType is unchanged in between.
	techniqueDamageBonus += g_UnitManager.GetTechniqueDamageBonus( unitType, id );
	techniqueResistanceBonus += g_UnitManager.GetTechniqueResistanceBonus( unitType, id );
}

// Undoes AddTechnique in full: list entry, bit and both bonuses. An id that is not in the list
// returns false and changes nothing.
bool Unit::RemoveTechnique( int32_t id ) {
	for ( uint32_t i = 0; i < techniqueCount; i++ ) {
		if ( techniques[i] != id ) {
			continue;
		}
		// Closes the gap while keeping the order of the rest, then resets the freed tail slot to
		// -1.
		for ( uint32_t j = i; j + 1 < techniqueCount; j++ ) {
			techniques[j] = techniques[j + 1];
		}
		techniqueCount--;
		techniques[techniqueCount] = -1;
		appliedTechniques[id >> 5] &= ~( 1u << ( id & 31 ) );
		techniqueDamageBonus -= g_UnitManager.GetTechniqueDamageBonus( unitType, id );
		techniqueResistanceBonus -= g_UnitManager.GetTechniqueResistanceBonus( unitType, id );
		return true;
	}
	return false;
}

// ---- detection ----

bool Unit::IsDetectedByPlayer( int32_t slot ) const {
	// The range test comes first because the shift needs a valid slot; an unknown slot counts as
	// not detecting.
	return slot >= 0 && slot < NUM_PLAYERS && ( ( detectedBy >> slot ) & 1u ) != 0;
}

void Unit::SetDetectedByPlayer( int32_t slot ) {
	if ( slot < 0 || slot >= NUM_PLAYERS ) {
		return;
	}
	// Bits are only ever added here. The slot sets its own bit directly, so it counts even if it
	// is not among the listed players.
	detectedBy = static_cast<uint16_t>( detectedBy | ( 1u << slot ) );
	// every other slot in the game allied with it
	for ( int32_t i = 0; i < g_PlayerManager.GetListedCount(); i++ ) {
		const int32_t p = g_PlayerManager.GetListed( i );
		// Alliance is tested against the detecting slot alone: an ally of an ally gains nothing
		// unless it is allied with that slot too.
		if ( p >= 0 && p < NUM_PLAYERS && g_PlayerManager.AreAllies( slot, p ) ) {
			detectedBy = static_cast<uint16_t>( detectedBy | ( 1u << p ) );
		}
	}
}

void Unit::InitTargetClassMask() {
	targetClassMask = 0;
	if ( typeRecord != nullptr ) {
		const int32_t a = typeRecord->field6;
		const int32_t b = typeRecord->field7;
		// Values outside 0 to 31 are skipped, since a shift by them is undefined on a 32-bit mask.
		// Fields 3 and 5 give 8 + 32 = 40; two equal fields set a single bit.
		if ( a >= 0 && a < 32 ) {
			targetClassMask |= 1u << a;
		}
		if ( b >= 0 && b < 32 ) {
			targetClassMask |= 1u << b;
		}
	}
	targetClassMaskCopy = targetClassMask;
}

// ---- type chain ----

bool Unit::AppendToTypeChain( Chain *chain ) {
	if ( chain == nullptr ) {
		return false;
	}
	// The links live in the unit itself, so it can be on one type chain at a time and must be off
	// any chain before this call.
	nextOfType = nullptr;
	// An empty chain is started afresh, with its count set rather than raised, so stale ends are
	// overwritten.
	if ( chain->count == 0 || chain->last == nullptr ) {
		previousOfType = nullptr;
		chain->first = this;
		chain->last = this;
		chain->count = 1;
		return true;
	}
	previousOfType = chain->last;
	chain->last->nextOfType = this;
	chain->last = this;
	chain->count++;
	return true;
}

/*
================
Unit::RemoveFromTypeChain

A unit neither first nor last of a chain of two is not in it: nothing is done.
================
*/
bool Unit::RemoveFromTypeChain( Chain *chain ) {
	if ( chain == nullptr || chain->count == 0 ) {
		return false;
	}
	// A sole member has no neighbour to relink, so it is handled apart: both ends become null. The
	// cases below dereference a neighbour and need a count of at least 2.
	if ( chain->count == 1 ) {
		if ( chain->first != this ) {
			return false;
		}
		chain->first = nullptr;
		chain->last = nullptr;
	} else if ( chain->first == this ) {
		chain->first = nextOfType;
		chain->first->previousOfType = nullptr;
	} else if ( chain->last == this ) {
		chain->last = previousOfType;
		chain->last->nextOfType = nullptr;
	} else if ( chain->count >= 3 && previousOfType != nullptr && nextOfType != nullptr ) {
		previousOfType->nextOfType = nextOfType;
		nextOfType->previousOfType = previousOfType;
	} else {
		return false;
	}
	// Cleared links make a repeated removal fall through to false instead of unlinking its former
	// neighbours again.
	nextOfType = nullptr;
	previousOfType = nullptr;
	chain->count--;
	return true;
}

// ---- model ----

/*
================
Unit::InitModel

The type's model through the world-model hook; anchor = first bone flagged 32 (else the bone of bounding
box 2, else bone 0), top = first flagged 1. Without a model layer (tools, tests), or when it cannot make the model, the unit has none.
================
*/
void Unit::InitModel() {
	// Releasing the old model and resetting the bones first means that every early return below
	// leaves a consistent unit without a model.
	ReleaseModel();
	anchorBone = -1;
	topBone = -1;
	anchorHeight = 0.0f;
	topHeight = 0.0f;
	if ( typeRecord == nullptr || g_WorldModelServices.createModel == nullptr ) {
		return;
	}
	const int32_t resource = UnitTypeValue::Model( *typeRecord );
	model = g_WorldModelServices.createModel( resource );
	if ( model == nullptr ) {
		// Not every sample unit type has its model data yet: the unit goes on without a model.
		fprintf( stderr, "Unit: model initialization failed: (%d); the unit has no model\n", resource );
		return;
	}
	// The model's animation events reach the unit through the instance's owner.
	if ( WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model ) ) {
		instance->GetInstance().SetOwner( static_cast<BaseObject *>( this ) );
	}
	// the model's shadow-casting meshes cast from the sun, as every drawn model's do
	model->SetCastsShadow( true );
	for ( uint32_t b = 0; b < model->GetBoneCount(); b++ ) {
		const uint32_t flags = model->GetBoneFlags( b );
		Q_Vector	   p;
		// A flagged bone whose position cannot be read is passed over, so a later one with the
		// flag may still be taken. One bone can serve as both anchor and top.
		if ( anchorBone == -1 && ( flags & 32u ) != 0 && model->GetBonePosition( b, p ) ) {
			anchorBone = static_cast<int32_t>( b );
			anchorHeight = p.z;
		}
		if ( topBone == -1 && ( flags & 1u ) != 0 && model->GetBonePosition( b, p ) ) {
			topBone = static_cast<int32_t>( b );
			topHeight = p.z;
		}
	}
	// No flagged bone: the bone bounding box 2 hangs on, else bone 0.
	Q_Vector	  p;
	const int32_t boxBone = model->GetAttachmentPointBone( 2, 0 );
	// These fallbacks are for the anchor only. Without a bone flagged 1 topBone stays -1 and
	// topHeight 0, which GetHitBox allows for.
	if ( anchorBone == -1 && boxBone >= 0 && model->GetBonePosition( static_cast<uint32_t>( boxBone ), p ) ) {
		anchorBone = boxBone;
		anchorHeight = p.z;
	}
	if ( anchorBone == -1 && model->GetBonePosition( 0, p ) ) {
		anchorBone = 0;
		anchorHeight = p.z;
	}
	// The scale comes after the bone search, when anchorHeight and topHeight are known. A model
	// without a record keeps the modifier the unit already has.
	const ModelRecord *record = DbRowChecked<ModelRecord>( 2, resource );
	if ( record != nullptr ) {
		ApplyScaleModifier( Q_Vector( record->value3, record->value4, record->value5, 1.0f ) );
	} else {
		ApplyScaleModifier( scaleModifier );
	}
	g_UnitManager.MeasureMoveAnimations( this );
	const Player *owner = g_PlayerManager.GetPlayer( player );
	if ( owner != nullptr ) {
		model->SetTintColor( owner->color );
	}
}

void Unit::ReleaseModel() {
	// Can be called repeatedly: the pointer is cleared even when there is no release hook, so the
	// second call does nothing.
	if ( model != nullptr ) {
		if ( g_WorldModelServices.releaseModel != nullptr ) {
			g_WorldModelServices.releaseModel( model );
		}
		model = nullptr;
	}
}

// Fallback per game animation id (-1 none): wounded and combat idles fall back to idle, carrying and
// running to walking.
int32_t g_AnimationFallbacks[Unit::NUM_GAME_ANIMATIONS] = {};

static bool InitAnimationFallbacks() {
	for ( int32_t &f : g_AnimationFallbacks ) {
		// The table starts as zeros, and 0 would read as a fallback to animation 0; -1 marks the
		// end of a chain.
		f = -1;
	}
	// Each pair is { id, fallback }, and the pairs link up: 65 goes to 64, then to 35, which has
	// no entry and ends the chain.
	const int32_t pairs[][2] = { { 36, 35 }, { 65, 64 }, { 64, 35 }, { 23, 22 }, { 24, 22 }, { 22, 35 }, { 78, 35 }, { 83, 35 }, { 81, 96 }, { 86, 96 }, { 87, 96 } };
	for ( const auto &pair : pairs ) {
		g_AnimationFallbacks[pair[0]] = pair[1];
	}
	return true;
}
// Fills the table during static initialisation, ahead of normal calls to MapAnimationId.
static const bool s_AnimationFallbacksReady = InitAnimationFallbacks();

/*
================
Unit::MapAnimationId

Overrides, carried loads, the idle stance after combat, the wounded idles, type 31's stances, then the fallback chain to an
animation the model has (-1 when it ends; a chain that loops is cut after every id was tried). The
stance reads nothing of the local selection: the answer is the same on every machine. Without a model
the id is answered as it stands.
================
*/
int32_t Unit::MapAnimationId( int32_t animation ) const {
	(void)s_AnimationFallbacksReady;
	int32_t id = animation;
	int32_t override = -1;
	switch ( id ) {
		case 96: override = walkAnimationOverride; break;
		case 87: override = runAnimationOverride; break;
		case 2: override = animationOverride2; break;
		// idleAnimation takes precedence over the general idle override. The tests further down
		// see the replaced id, so an idle replaced by some other id skips the load, stance and
		// wound steps.
		case 35: override = idleAnimation != -1 ? idleAnimation : idleAnimationOverride; break;
		case 36: override = woundedIdleAnimationOverride; break;
		default: break;
	}
	if ( override != -1 ) {
		id = override;
	}
	const bool carrier = typeRecord != nullptr && UnitTypeValue::IsWorker( *typeRecord );
	// Food is looked at before ore, so a worker with both shows food: idle becomes 78, walking or
	// running 81. With ore alone they become 83 and 86.
	if ( carrier && ( carriedFood > 0.0f || carriedOre > 0.0f ) && ( id == 96 || id == 87 || id == 35 ) ) {
		if ( id == 35 ) {
			id = carriedFood > 0.0f ? 78 : 83;
		} else {
			id = carriedFood > 0.0f ? 81 : 86;
		}
	} else if ( id == 35 ) {
		// currentAnimation is still the one played last. After 22 an idle request gives 24; once
		// 24 is playing, further idle requests keep giving 24 until the model reports it finished,
		// and then 35. Without a model it counts as finished at once.
		const int32_t c = currentAnimation;
		if ( c == 22 || c == 60 ) {
			id = 24;
		} else if ( c == 24 || c == 62 ) {
			const bool finished = model == nullptr || model->IsAnimationFinished( g_GameClock.GetGameTime() );
			id = finished ? 35 : 24;
		}
	}
	// Runs after the load and stance steps, so a loaded worker or a unit held in 24 does not
	// switch to the wounded idle.
	if ( ( id == 35 || id == 64 ) && IsWounded() ) { // the wound test only where it changes the id
		id = id == 35 ? 36 : 65;
	}
	// These answers are returned at once, ahead of the fallback walk.
	if ( unitType == 31 ) {
		if ( id == 22 || id == 23 || id == 24 ) {
			return 35;
		}
		if ( id == 87 ) {
			return 96;
		}
	}
	if ( model == nullptr ) {
		return id;
	}
	// Example: for a model with only 35, a request that arrives here as 65 tries 65 and 64 and
	// returns 35. Ids outside the table have no fallback and end at -1.
	for ( int32_t tries = 0; id != -1 && tries <= NUM_GAME_ANIMATIONS; tries++ ) {
		if ( model->HasAnimation( id ) ) {
			return id;
		}
		id = id >= 0 && id < NUM_GAME_ANIMATIONS ? g_AnimationFallbacks[id] : -1;
	}
	return -1;
}

/*
================
Unit::PlayAnimation

Ids of 100 or more (and -1) play nothing. A variant the model lacks plays as none (the model picks).
The model runs the same update seen or unseen, so the pose the simulation reads never follows the view.
================
*/
bool Unit::PlayAnimation( int32_t animation, int32_t variant, uint32_t flags, bool raw ) {
	if ( animation == -1 ) {
		return false;
	}
	// The mapping must come before currentAnimation is written, because it reads the previous
	// animation to choose the stance. A raw request skips it and plays exactly the id given.
	const int32_t id = raw ? animation : MapAnimationId( animation );
	// The unsigned cast turns a negative id into a huge one, so one comparison rejects both ends
	// of the range.
	if ( static_cast<uint32_t>( id ) >= static_cast<uint32_t>( NUM_GAME_ANIMATIONS ) ) {
		return false;
	}
	// Recorded even without a model, so the simulation's animation state advances; the return
	// value alone tells whether the model played anything.
	currentAnimation = id;
	animationStart = g_GameClock.GetGameTime();
	bool played = false;
	if ( model != nullptr ) {
		if ( variant >= 0 && static_cast<uint32_t>( variant ) < model->GetAnimationVariantCount( id ) ) {
			played = model->PlayAnimationVariant( id, variant, animationStart );
		} else {
			played = model->PlayAnimation( id, animationStart, flags != 0 );
		}
	}
	// A new animation drops the former base speed; the factors are applied again by
	// UpdateAnimationSpeed. This follows the start of the animation so the speed goes to the one
	// now playing.
	SetAnimationSpeedBase( 1.0f );
	UpdateAnimationNaturalSpeed();
	return played;
}

void Unit::RestartAnimation( uint32_t time ) {
	animationStart = time;
	// Replays the stored id without mapping it again, since a second mapping could turn it into
	// another stance.
	if ( model != nullptr && currentAnimation != -1 ) {
		model->PlayAnimation( currentAnimation, time, true );
	}
}

void Unit::SetAnimationSpeedBase( float speed ) {
	animationSpeedBase = speed;
	UpdateAnimationSpeed();
}

/*
================
Unit::UpdateAnimationSpeed

The base times the factors, the slope and the place-of-power factor (kind 16), each product in single
precision; a knocked-back unit plays at the base alone.
================
*/
void Unit::UpdateAnimationSpeed() {
	// Without a model nothing takes the speed.
	if ( animationSpeedFrozen != 0 || model == nullptr ) {
		return;
	}
	float speed = animationSpeedBase;
	// State 4 is the knocked-back case, in which slowing or hastening effects do not touch the
	// animation.
	if ( GetBehaviourState() != 4 ) {
		speed = speed * animationSpeedFactorA;
		speed = speed * animationSpeedFactorB;
		speed = speed * animationSpeedFactorC;
		speed = speed * slopeSpeedFactor;
		speed = speed * PlaceOfPowerFactor( this, 16 );
	}
	model->SetAnimationSpeed( speed );
}

/*
================
Unit::SnapHeightToGround

On the ballistic arc while in flight, else on the terrain; only for a unit that follows the ground.
================
*/
void Unit::SnapHeightToGround() {
	if ( followsGround == 0 ) {
		return;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	position.z = IsInFlight( now ) ? GetArcHeight( now ) : UnitGroundHeight( position.x, position.y );
	// The step start and previous orientation follow the snapped pose, so the current step holds
	// no leftover height difference or turn.
	stepStartPosition.CopyFrom( position );
	previousOrientation = orientation;
}

void Unit::SnapRenderHeightToGround() {
	if ( followsGround == 0 ) {
		return;
	}
	// The presentation twin of SnapHeightToGround: it uses the render clock and writes render
	// fields only. Writing position here would let the frame rate into the hashed state.
	const uint32_t now = g_GameClock.GetRenderTime();
	renderPosition.z = IsInFlight( now ) ? GetArcHeight( now ) : UnitGroundHeight( renderPosition.x, renderPosition.y );
	renderStepStartPosition.CopyFrom( renderPosition );
}

void Unit::SetTeamColor( const Q_Color &colour ) {
	if ( model != nullptr ) {
		model->SetTeamColor( colour );
	}
}

uint32_t Unit::GetHitBoxCount( int32_t kind ) const {
	return model != nullptr ? model->CountAttachmentPoints( kind ) : 0;
}

/*
================
Unit::GetHitBox

Hit box i (kind 4) on the unit's simulation matrix; its centre keeps its model-space offset from the top
bone, unrotated, below the unit's top height.
================
*/
void Unit::GetHitBox( Q_OrientedBox &out, uint32_t index ) const {
	out.Clear();
	WorldModelPoint point;
	if ( model == nullptr || !model->GetAttachmentPoint( 4, static_cast<int32_t>( index ), point ) ) {
		// Without a model or such a box the result is a cleared box centred on the unit, so the
		// caller still has a usable centre.
		out.SetCenter( position );
		return;
	}
	// Stays zero if there is no top bone, and the offset is then measured from the model's origin.
	Q_Vector top( 0.0f, 0.0f, 0.0f );
	if ( topBone >= 0 ) {
		model->GetBonePosition( static_cast<uint32_t>( topBone ), top );
	}
	out.extents = point.halfExtents;
	// The box turns with the unit although its centre offset does not. For the height, position 2
	// + scaled top 3 + box centre 1.5 - top bone 2 gives 4.5.
	out.orientation = orientation;
	out.center.Set( position.x + point.centre.x - top.x, position.y + point.centre.y - top.y,
					position.z + scaledTopHeight + point.centre.z - top.z );
}

/*
================
Unit::IsHitByRay

Any pick box (kind 1) on the simulation matrix whose top is above the ground and that the ray meets.
================
*/
bool Unit::IsHitByRay( const Q_Ray &ray ) const {
	if ( model == nullptr ) {
		return false;
	}
	const uint32_t count = model->CountAttachmentPoints( 1 );
	for ( uint32_t i = 0; i < count; i++ ) {
		WorldModelPoint point;
		if ( !model->GetAttachmentPoint( 1, static_cast<int32_t>( i ), point ) ) {
			continue;
		}
		// Unlike in GetHitBox, the centre is rotated here, so pick boxes swing around the unit as
		// it turns.
		Q_Vector c = point.centre;
		orientation.RotateVector( c );
		Q_OrientedBox box;
		box.SetCenterExtents( Q_Vector( position.x + c.x, position.y + c.y, position.z + c.z ), point.halfExtents );
		box.SetOrientation( orientation );
		// A box wholly below the terrain cannot be picked: centre height 1 with half extent 0.5
		// tops out at 1.5 and is skipped where the ground is at 2. The ray is tested only after
		// this.
		if ( UnitGroundHeight( box.center.x, box.center.y ) <= box.center.z + box.extents.z &&
			 box.TestRay( ray.origin, ray.direction, false ) ) {
			return true;
		}
	}
	return false;
}

bool Unit::GetBonePosition( int32_t bone, Q_Vector &out ) const {
	// The negative test must precede the cast, as -1 stands for no bone and would become a huge
	// index.
	return model != nullptr && bone >= 0 && model->GetBonePosition( static_cast<uint32_t>( bone ), out );
}

/*
================
Unit::UpdateShadowAnchor

The anchor bone's world position, clamped into the map (presentation).
================
*/
void Unit::UpdateShadowAnchor() {
	Q_Vector p;
	if ( !GetBonePosition( anchorBone, p ) ) {
		// With no anchor bone the unit's own position serves, unclamped.
		shadowAnchor.CopyFrom( position );
		return;
	}
	orientation.RotateVector( p );
	shadowAnchor = Q_Vector( position.x + p.x, position.y + p.y, position.z + p.z );
	// Clamping needs the map's size, so without a terrain the rotated bone position stands as it
	// is.
	if ( g_LevelTerrain != nullptr ) {
		const float w = g_LevelTerrain->GetWorldWidth();
		const float h = g_LevelTerrain->GetWorldHeight();
		shadowAnchor.x = shadowAnchor.x < 0.0f ? 0.0f : ( shadowAnchor.x > w ? w : shadowAnchor.x );
		shadowAnchor.y = shadowAnchor.y < 0.0f ? 0.0f : ( shadowAnchor.y > h ? h : shadowAnchor.y );
	}
}

// ---- sync and hash ----

static void PutFloat( uint8_t *out, float v ) {
	// Copies the bit pattern, so the value survives exactly. The shifts then write the low byte
	// first on any host: 1.0f is 0x3F800000 and comes out as 00 00 80 3F.
	uint32_t bits;
	std::memcpy( &bits, &v, 4 );
	out[0] = static_cast<uint8_t>( bits );
	out[1] = static_cast<uint8_t>( bits >> 8 );
	out[2] = static_cast<uint8_t>( bits >> 16 );
	out[3] = static_cast<uint8_t>( bits >> 24 );
}

static void PutI32( uint8_t *out, int32_t v ) {
	// The conversion to unsigned is defined for negative values too: -1 gives four bytes of FF,
	// and 258 gives 02 01 00 00.
	const uint32_t bits = static_cast<uint32_t>( v );
	out[0] = static_cast<uint8_t>( bits );
	out[1] = static_cast<uint8_t>( bits >> 8 );
	out[2] = static_cast<uint8_t>( bits >> 16 );
	out[3] = static_cast<uint8_t>( bits >> 24 );
}

/*
================
Unit::GetSyncBlock

syncPosition, type, player, health, then the root's 48 bytes (position, offset, orientation w x y z).
================
*/
void Unit::GetSyncBlock( uint8_t out[SYNC_BLOCK_SIZE] ) const {
	// Offsets are fixed and without gaps, nineteen values of 4 bytes ending at byte 76. A reader
	// depends on this layout, so a new field must not shift the ones after it.
	PutFloat( out + 0, syncPosition.x );
	PutFloat( out + 4, syncPosition.y );
	PutFloat( out + 8, syncPosition.z );
	PutFloat( out + 12, syncPosition.w );
	PutI32( out + 16, unitType );
	PutI32( out + 20, player );
	PutFloat( out + 24, health );
	PutFloat( out + 28, position.x );
	PutFloat( out + 32, position.y );
	PutFloat( out + 36, position.z );
	PutFloat( out + 40, position.w );
	PutFloat( out + 44, offset.x );
	PutFloat( out + 48, offset.y );
	PutFloat( out + 52, offset.z );
	PutFloat( out + 56, offset.w );
	// The quaternion's w goes first, unlike the vectors, where it comes last.
	PutFloat( out + 60, orientation.w );
	PutFloat( out + 64, orientation.x );
	PutFloat( out + 68, orientation.y );
	PutFloat( out + 72, orientation.z );
}

void Unit::AppendSyncData() const {
	if ( g_SyncDataSink == nullptr ) {
		return;
	}
	// The block lives on the stack, so the sink may use the pointer only during the call.
	uint8_t block[SYNC_BLOCK_SIZE];
	GetSyncBlock( block );
	g_SyncDataSink( block, SYNC_BLOCK_SIZE );
}

static void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
	hash.AddFloat( v.w );
}

/*
================
Unit::AddStateToHash

The simulation fields only: never render copies, alphas, sounds, view or selection bytes.
================
*/
void Unit::AddStateToHash( StateHash &hash ) const {
	// Machines that compare hashes must add the same fields in the same order, so moving, adding
	// or dropping a line changes the result for every unit.
	FootprintObject::AddStateToHash( hash );
	hash.AddU32( handle.word );
	hash.AddI32( unitType );
	hash.AddI32( player );
	hash.AddI32( pathRequest.category );
	hash.AddU32( pathRequest.movementClass );
	hash.AddU32( pathRequest.passMask );
	hash.AddBool( pathRequest.onObstacle );
	// The obstacle goes in by id, because its address differs between machines; all bits set
	// stands for none.
	hash.AddU32( pathRequest.obstacle != nullptr ? static_cast<uint32_t>( pathRequest.obstacle->id ) : 0xFFFFFFFFu );
	AddVector( hash, stepStartPosition );
	hash.AddU32( static_cast<uint32_t>( navNode ) );
	hash.AddU8( climbingUp );
	hash.AddU8( climbingDown );
	hash.AddFloat( ballisticArc.startSpeed );
	hash.AddFloat( ballisticArc.startHeight );
	hash.AddU32( ballisticArc.startTime );
	hash.AddU32( ballisticArc.duration );
	AddVector( hash, slideDisplacement.remaining );
	hash.AddU32( slideDisplacement.duration );
	hash.AddU32( slideDisplacement.lastUpdate );
	hash.AddU32( cryCount );
	hash.AddU8( criedThisRound );
	hash.AddU32( lastCryTime );
	hash.AddI32( selectionGroup );
	AddVector( hash, groundUp );
	hash.AddI32( idleAnimation );
	hash.AddFloat( health );
	hash.AddU8( isMoving );
	hash.AddFloat( previousOrientation.w );
	hash.AddFloat( previousOrientation.x );
	hash.AddFloat( previousOrientation.y );
	hash.AddFloat( previousOrientation.z );
	hash.AddI32( currentAnimation );
	hash.AddU32( animationStart );
	hash.AddFloat( scaledAnchorHeight );
	hash.AddFloat( scaledTopHeight );
	hash.AddU32( actionTime );
	hash.AddU8( invincible );
	hash.AddU8( followsGround );
	hash.AddU8( keepsOnWalkable );
	hash.AddI32( claimedBy );
	hash.AddBytes( appliedTechniques, sizeof( appliedTechniques ) );
	hash.AddU32( nextWanderTime );
	hash.AddFloat( animationSpeedBase );
	hash.AddFloat( animationSpeedFactorA );
	hash.AddFloat( animationSpeedFactorB );
	hash.AddFloat( animationSpeedFactorC );
	hash.AddFloat( slopeSpeedFactor );
	hash.AddU8( animationSpeedFrozen );
	hash.AddI32( pathCheckCountdown );
	AddVector( hash, syncPosition );
	hash.AddU8( usingMelee );
	hash.AddU8( usingRanged );
	hash.AddU8( forceRanged );
	hash.AddFloat( carriedFood );
	hash.AddFloat( carriedOre );
	hash.AddI32( storedMode );
	hash.AddU32( storedTime );
	AddLinkStateToHash( hash );
	hash.AddFloat( experience );
	hash.AddU32( level );
	hash.AddFloat( nextThreshold );
	hash.AddFloat( previousThreshold );
	hash.AddU32( kills );
	hash.AddU32( levelHealthBonus );
	hash.AddFloat( levelDamageBonus );
	hash.AddU32( taskSlot );
	hash.AddI32( warPartyId );
	hash.AddI32( aiTaskId );
	hash.AddI32( orderVariant );
	hash.AddI32( gearMeleeWeapon );
	hash.AddI32( gearRangedWeapon );
	hash.AddU8( gearForcesRanged );
	hash.AddU8( canMove );
	hash.AddU8( visible );
	hash.AddFloat( weaponDamageFactor );
	hash.AddFloat( resistanceBonus );
	hash.AddFloat( healthFactor );
	hash.AddFloat( damageTakenFactor );
	hash.AddFloat( damageDealtFactor );
	hash.AddU8( isPassive );
	hash.AddU8( isBlinded );
	// The count precedes the entries so that lists of different length cannot run into the fields
	// that follow. Order counts as well: the same techniques learned in another order hash
	// differently.
	hash.AddU32( techniqueCount );
	for ( uint32_t i = 0; i < techniqueCount; i++ ) {
		hash.AddI32( techniques[i] );
	}
	hash.AddU8( techniqueVisible );
	hash.AddFloat( sightFactor );
	hash.AddFloat( rangeFactor );
	hash.AddFloat( techniqueDamageBonus );
	hash.AddFloat( techniqueResistanceBonus );
	hash.AddU8( isAmbient );
	hash.AddU8( ambientFlag );
	hash.AddI32( ambientKind );
	hash.AddU32( detectedBy );
	hash.AddU32( seenBy );
	hash.AddU32( targetClassMask );
	hash.AddU32( targetClassMaskCopy );
	// attacker lists in order
	hash.AddU32( meleeAttackers.GetCount() );
	for ( Q_ValueList<uint32_t>::Node *n = meleeAttackers.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
	hash.AddU32( rangedAttackers.GetCount() );
	for ( Q_ValueList<uint32_t>::Node *n = rangedAttackers.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
	// health, damage over time and rally cry
	hash.AddFloat( shieldPoints );
	hash.AddU8( canCry );
	hash.AddU8( cryBoostActive );
	hash.AddU8( cryRevealed );
	hash.AddFloat( cryDamageFactor );
	hash.AddU32( damageOverTime.GetCount() );
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
		// Every field of the entry that is added here affects later damage or its source, so the
		// entries are hashed one by one instead of as raw memory, which could include padding
		// bytes.
		const DamageOverTimeEntry &e = n->data;
		hash.AddFloat( e.rate );
		hash.AddFloat( e.decay );
		hash.AddU32( e.start );
		hash.AddU32( e.duration );
		hash.AddU32( e.lastTick );
		hash.AddU8( e.decays );
		hash.AddI32( e.kind );
		hash.AddU32( e.sourceHandle );
		hash.AddI32( e.sourcePlayer );
		AddVector( hash, e.position );
	}
	// The effect-set attack flags join only once an effect moved them off their defaults.
	if ( usesMeleeSlots != 1 || blindImmune != 0 ) {
		// A fixed marker precedes the two flags to set this optional part apart from the fields
		// that follow. Units at the defaults add nothing here, so their hash is the same as
		// without this block.
		hash.AddU32( 0x45464C47u );
		hash.AddU8( usesMeleeSlots );
		hash.AddU8( blindImmune );
	}
	AddMovementStateToHash( hash );
	// Whether a model exists is itself hashed, so a run without a model layer does not match one
	// that has models.
	hash.AddBool( model != nullptr );
	if ( model != nullptr ) {
		model->AddToStateHash( hash ); // what the simulation reads of the model: animation, clocks, root
	}
}
