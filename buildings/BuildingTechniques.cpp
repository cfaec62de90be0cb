/*
 * Keeps the techniques applied to a building, folds their effects into a weapon override, a sight
 * factor and a health factor, and feeds the building's simulation state into a hash.
 * ApplyTechnique and RemoveTechnique change the list together with the effects: what one
 * multiplies in, the other divides out, so the list must not be edited without them. The hash
 * takes in the list and all three values, and its result depends on the order in which fields are
 * added.
 */
#include "app/StateHash.h"
#include "world/WorldModelInstance.h"
#include "buildings/Building.h"
#include "buildings/BuildingTypeFields.h"
#include "units/Unit.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

// ---- techniques ----

/*
================
Building::ResetTechniques
================
*/
void Building::ResetTechniques() {
	// The factors go straight back to neutral. Hit points and the footprint radius are not
	// recomputed here, unlike in RemoveTechnique.
	techniques.Clear();
	weaponOverride = -1;
	healthFactor = 1.0f;
	sightFactor = 1.0f;
}

/*
================
Building::HasTechnique
================
*/
bool Building::HasTechnique( int32_t t ) const {
	return techniques.Find( t ) != nullptr;
}

/*
================
Building::ApplyTechnique

False for -1 or one already applied; the technique it replaces is removed first.
================
*/
bool Building::ApplyTechnique( int32_t t ) {
	if ( t == -1 || HasTechnique( t ) ) {
		return false;
	}
	const TechniqueTypeRecord *row = TechniqueRow( t );
	if ( row != nullptr ) {
		const int32_t replaced = TechniqueValue::Replaces( *row );
		// The old technique must go before the new one comes. Health factors of 1.2 and then 1.5
		// leave 1.5, not 1.8, and the revert's -1 for the weapon override would otherwise wipe the
		// new technique's weapon.
		if ( replaced != -1 && HasTechnique( replaced ) ) {
			RemoveTechnique( replaced );
		}
	}
	ApplyTechniqueEffects( t );
	// A technique without a row is still recorded; it just has no effects.
	techniques.Append( t );
	return true;
}

/*
================
Building::RemoveTechnique
================
*/
bool Building::RemoveTechnique( int32_t t ) {
	Q_ValueList<int32_t>::Node *node = techniques.Find( t );
	if ( node == nullptr ) {
		return false;
	}
	techniques.RemoveNode( node );
	RevertTechniqueEffects( t );
	return true;
}

/*
================
Building::HasSupersedingTechnique

Whether an applied technique replaces t along its chain; a technique that t follows ends the search.
================
*/
bool Building::HasSupersedingTechnique( int32_t t ) const {
	for ( Q_ValueList<int32_t>::Node *n = techniques.GetHeadNode(); n != nullptr; n = n->next ) {
		const int32_t			   a = n->data;
		// The replaced chain from a; bounded by the table so that a looped chain ends.
		const TechniqueTypeRecord *row = TechniqueRow( a );
		// With C applied, C replacing B and B replacing A, a query for A looks at B, then at A,
		// and answers true.
		for ( int32_t steps = 0; row != nullptr && steps < NUM_BUILDING_TECHNIQUES; steps++ ) {
			const int32_t replaced = TechniqueValue::Replaces( *row );
			if ( replaced == -1 ) {
				break;
			}
			if ( replaced == t ) {
				return true;
			}
			row = TechniqueRow( replaced );
		}
		row = TechniqueRow( a );
		// The other direction: with A applied, followed by B and then C, a query for C stops here
		// with false, and techniques later in the list are not looked at.
		for ( int32_t steps = 0; row != nullptr && steps < NUM_BUILDING_TECHNIQUES; steps++ ) {
			const int32_t follower = TechniqueValue::Follower( *row );
			if ( follower == -1 ) {
				break;
			}
			if ( follower == t ) {
				return false;
			}
			row = TechniqueRow( follower );
		}
	}
	return false;
}

// The position of the walk is held by the list, not the caller: start here, continue with
// GetNextTechnique until -1, and do not nest two walks over one building.
int32_t Building::GetFirstTechnique() {
	const int32_t *t = techniques.GetFirst();
	return t != nullptr ? *t : -1;
}

int32_t Building::GetNextTechnique() {
	const int32_t *t = techniques.GetNext();
	return t != nullptr ? *t : -1;
}

/*
================
Building::RefreshSightRadius

The footprint radius becomes the sight radius in any state.
================
*/
void Building::RefreshSightRadius() {
	SetRadius( GetSightRadius() );
	// The owner is checked because it is used as a player slot; outside the slots there is no
	// sight to mark.
	if ( owner >= 0 && owner < Player::NUM_SLOTS ) {
		g_FogOfWar.MarkBuildingSightDirty( owner );
	}
}

/*
================
Building::ApplyTechniqueEffects

Weapon override, sight factor, and the gain of the maximum added as hit points.
================
*/
void Building::ApplyTechniqueEffects( int32_t t ) {
	const TechniqueTypeRecord *row = TechniqueRow( t );
	if ( row == nullptr ) {
		return;
	}
	weaponOverride = TechniqueValue::WeaponOverride( *row );
	sightFactor *= TechniqueValue::SightFactor( *row );
	RefreshSightRadius();
	// The maximum is read before and after the factor changes. With a maximum of 1000 and a factor
	// of 1.2 the gain is 200, so a building at 500 goes to 700 of 1200.
	const float old = GetMaxHealth();
	healthFactor *= TechniqueValue::HealthFactor( *row );
	AddHitPoints( GetMaxHealth() - old, false );
}

/*
================
Building::RevertTechniqueEffects

Undoes the factors keeping the health fraction.
================
*/
void Building::RevertTechniqueEffects( int32_t t ) {
	const TechniqueTypeRecord *row = TechniqueRow( t );
	if ( row == nullptr ) {
		return;
	}
	weaponOverride = -1;
	sightFactor /= TechniqueValue::SightFactor( *row );
	RefreshSightRadius();
	// The fraction must be taken while the old maximum still holds: 700 of 1200 becomes about 583
	// of 1000.
	const float fraction = GetHealthFraction();
	healthFactor /= TechniqueValue::HealthFactor( *row );
	SetHitPoints( GetMaxHealth() * fraction );
}

// ---- state hash ----

static void AddUnitHandles( StateHash &hash, const Q_List<Unit> &list ) {
	// The count goes in first so that neighbouring lists cannot blend: without it, {1} {2, 3} and
	// {1, 2} {3} would add the same values.
	hash.AddU32( list.GetCount() );
	for ( Q_List<Unit>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data != nullptr ? n->data->GetHandleWord() : 0xFFFFFFFFu );
	}
}

static void AddValues( StateHash &hash, const Q_ValueList<int32_t> &list ) {
	hash.AddU32( list.GetCount() );
	for ( Q_ValueList<int32_t>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddI32( n->data );
	}
}

/*
================
Building::AddStateToHash

The simulation fields in a fixed order; never the image, the sound, selection or highlight.
================
*/
void Building::AddStateToHash( StateHash &hash ) const {
	hash.AddU32( GetHandleWord() );
	// A released building adds its handle and nothing else.
	if ( IsReleased() ) {
		return;
	}
	hash.AddI32( type );
	hash.AddI32( state );
	hash.AddU32( stateTime );
	hash.AddU32( lastProgressTime );
	hash.AddI32( owner );
	hash.AddFloat( hitPoints );
	hash.AddFloat( startHitPoints );
	FootprintObject::AddStateToHash( hash );
	AddFireStateToHash( hash );
	AddUnitHandles( hash, garrison );
	AddUnitHandles( hash, workersInside );
	AddUnitHandles( hash, builders );
	hash.AddI32( workSlotCount );
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		hash.AddFloat( workSlots[i].position.x );
		hash.AddFloat( workSlots[i].position.y );
		hash.AddFloat( workSlots[i].position.z );
		hash.AddU32( workSlots[i].occupant != nullptr ? workSlots[i].occupant->GetHandleWord() : 0xFFFFFFFFu );
	}
	AddValues( hash, meleeAttackers );
	AddValues( hash, rangedAttackers );
	AddValues( hash, techniques );
	hash.AddI32( weaponOverride );
	hash.AddFloat( sightFactor );
	hash.AddFloat( healthFactor );
	hash.AddI32( requestedWorkState );
	hash.AddI32( workState );
	hash.AddI32( damageState );
	hash.AddI32( doorBone );
	hash.AddU8( isInvulnerable ? 1 : 0 );
	hash.AddI32( typeClass );
	hash.AddU32( lastProductionTime );
	hash.AddI32( gatherPointCount );
	for ( int32_t i = 0; i < gatherPointCount; i++ ) {
		hash.AddFloat( gatherPoints[i].position.x );
		hash.AddFloat( gatherPoints[i].position.y );
		hash.AddFloat( gatherPoints[i].position.z );
		hash.AddU32( gatherPoints[i].target );
		hash.AddBool( gatherPoints[i].ignoreEnemies );
		hash.AddBool( gatherPoints[i].isRunning );
	}
	// Playback matters to the simulation: ApplyWorkState holds a new work state back until a
	// one-shot animation has finished.
	hash.AddI32( currentAnimation );
	queue.AddToStateHash( hash );
	// The cast of a null model gives null, so the other branch covers both no model (0) and a
	// model of another class (1).
	if ( WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model ) ) {
		instance->GetInstance().AddToStateHash( hash );
	} else {
		hash.AddU8( model != nullptr ? 1 : 0 );
	}
}
