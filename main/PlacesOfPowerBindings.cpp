/*
 * Connects the place-of-power and technique managers to the service tables through which units,
 * buildings, map objects, players and the frame reach them. Binding registers both managers and
 * then fills the entries; unbinding clears those entries and then unregisters the managers. A
 * created place leaves here as a record number, and later calls turn that number back into a place
 * by a fresh lookup, so hosts need no pointer to it. Two free functions use the same places
 * directly: one walks a player's places for a sight visitor, the other tells whether an object's
 * place is closed to a player.
 */
#include "main/PlacesOfPowerBindings.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "units/Unit.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Places of power and techniques in the game

	Hosts keep their places of power as record numbers (the place's id + 1,
	0 none); the unit formulas, the players' power gain and production read
	the bonuses and technique costs through the service tables; units and
	buildings take the grants in force when they are set up.

===============================================================================
*/

namespace {

// The shift by one keeps id 0 apart from "none": id 0 gives record 1, id 4 gives record 5. A null
// place, as from a creation that failed, gives 0.
uint32_t RecordOf( const PlaceOfPower *p ) {
	return p != nullptr ? static_cast<uint32_t>( p->id ) + 1u : 0u;
}

// Record 5 looks up id 4. Zero has to be caught first, because the unsigned subtraction would wrap
// and search for id -1.
PlaceOfPower *PlaceOf( uint32_t record ) {
	return record != 0 ? g_PlaceOfPowerManager.FindById( static_cast<int32_t>( record - 1u ) ) : nullptr;
}

// A record whose place can't be found counts as radius 0, the same as no place.
float PlaceRadius( uint32_t record ) {
	const PlaceOfPower *p = PlaceOf( record );
	return p != nullptr ? p->radius : 0.0f;
}

// Makes the same query as UnitBonus; only the answer for a null unit differs. Here it is 1, which
// leaves a product unchanged.
float UnitFactor( const Unit *unit, int32_t kind ) {
	return unit != nullptr ? g_PlaceOfPowerManager.GetBonus( kind, unit->player, unit ) : 1.0f;
}

// A null unit gets 0, which leaves a sum unchanged.
float UnitBonus( const Unit *unit, int32_t kind ) {
	return unit != nullptr ? g_PlaceOfPowerManager.GetBonus( kind, unit->player, unit ) : 0.0f;
}

void TechniqueCost( int32_t technique, int32_t player, uint32_t &food, uint32_t &ore, uint32_t &power ) {
	food = g_TechniqueManager.GetFoodCost( technique, player );
	ore = g_TechniqueManager.GetOreCost( technique, player );
	power = g_TechniqueManager.GetPowerCost( technique, player );
}

} // namespace

/*
================
ForEachOwnedPlaceOfPower

The host building (else map object) of every place of power the slot owns, in list order.
================
*/
void ForEachOwnedPlaceOfPower( int32_t slot, FogSightVisitor &visitor ) {
	// The step to the next place reads p after the visit, so a visitor must not release the place
	// it is being shown.
	for ( const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		// An unowned place has a negative owner, so without the second test a slot of -1 could
		// match it.
		if ( p->owner != slot || slot < 0 ) {
			continue;
		}
		// A building that resolves ends the work for this place, so its object isn't visited as
		// well. If the handle no longer resolves, the object gets its turn; with neither, the
		// place is skipped.
		if ( p->hostBuilding != PlaceOfPower::NO_HOST ) {
			if ( const Building *b = g_BuildingManager.Resolve( ObjectHandle( p->hostBuilding ) ) ) {
				visitor.Visit( *b );
				continue;
			}
		}
		if ( p->hostObject != PlaceOfPower::NO_HOST ) {
			if ( const Object *o = g_ObjectManager.Resolve( ObjectHandle( p->hostObject ) ) ) {
				visitor.Visit( *o );
			}
		}
	}
}

// Only the object's first place decides. An unowned place denies every slot, and a place owned by
// 2 denies slot 1 unless the two are allies. An object without a place, or whose record finds
// none, denies nobody. The sign tests come first so that AreAllies isn't asked about a negative
// slot.
bool PlaceOfPowerDeniesObject( const Object &object, int32_t slot ) {
	if ( object.GetPlaceOfPowerCount() == 0 ) {
		return false;
	}
	const PlaceOfPower *p = PlaceOf( object.GetPlaceOfPower( 0 ) );
	return p != nullptr && ( p->owner < 0 || slot < 0 || !g_PlayerManager.AreAllies( slot, p->owner ) );
}

void BindPlacesOfPowerGame() {
	g_PlaceOfPowerManager.Register();
	g_TechniqueManager.Register();

	UnitServices &u = g_UnitServices;
	u.getPlaceOfPowerFactor = UnitFactor;
	u.getPlaceOfPowerBonus = UnitBonus;
	u.getDamageFactorAgainst = []( int32_t attacker, const Unit *target ) {
		return g_PlaceOfPowerManager.GetDamageAgainstTypeFactor( attacker, target );
	};
	u.applyTechniques = []( Unit *unit, bool reAdd ) { g_TechniqueManager.ApplyToNewUnit( unit, reAdd ); };

	g_PlayerServices.holdsPlaceOfPower = []( int32_t slot ) { return g_PlaceOfPowerManager.HoldsPlaceOfPower( slot ); };
	// The gain is asked for the player as a whole, so no unit is passed.
	g_PlayerServices.getPlaceOfPowerFactor = []( int32_t slot ) { return g_PlaceOfPowerManager.GetPowerGainFactor( slot, nullptr ); };

	BuildingServices &b = g_BuildingServices;
	b.applyTechniques = []( Building *building ) { g_TechniqueManager.ApplyToNewBuilding( building ); };
	// The place is tied to the building's handle word, the same key that removePlacesOfPower
	// releases by.
	b.createPlaceOfPower = []( int32_t type, Building *building ) {
		return building != nullptr ? RecordOf( g_PlaceOfPowerManager.CreateAtBuilding( type, building->GetHandleWord() ) ) : 0u;
	};
	b.removePlacesOfPower = []( Building *building ) {
		if ( building != nullptr ) {
			g_PlaceOfPowerManager.ReleaseForBuilding( building->GetHandleWord() );
		}
	};
	b.getPlaceOfPowerRadius = PlaceRadius;
	b.getTechniqueCost = TechniqueCost;
	b.onTechniqueResearched = []( int32_t technique, int32_t player ) { g_TechniqueManager.OnResearched( technique, player ); };

	ObjectServices &o = g_ObjectServices;
	o.createPlaceOfPower = []( ObjectHandle object, int32_t type ) { return RecordOf( g_PlaceOfPowerManager.CreateAtObject( type, object.word ) ); };
	// Record 0, or one whose place is already gone, reaches Release as null.
	o.releasePlaceOfPower = []( uint32_t record ) { g_PlaceOfPowerManager.Release( PlaceOf( record ) ); };
	o.isPlaceOfPowerLive = []( uint32_t record ) { return PlaceOf( record ) != nullptr; };
	o.getPlaceOfPowerRadius = PlaceRadius;

	g_GameInitServices.resetTechniques = [] { g_TechniqueManager.ResetForGame(); };
	g_AppServices.updateMagicRadius = []( uint32_t ) { g_PlaceOfPowerManager.RefreshAllColours(); };
}

void UnbindPlacesOfPowerGame() {
	UnitServices &u = g_UnitServices;
	u.getPlaceOfPowerFactor = nullptr;
	u.getPlaceOfPowerBonus = nullptr;
	u.getDamageFactorAgainst = nullptr;
	u.applyTechniques = nullptr;
	g_PlayerServices.holdsPlaceOfPower = nullptr;
	g_PlayerServices.getPlaceOfPowerFactor = nullptr;
	BuildingServices &b = g_BuildingServices;
	b.applyTechniques = nullptr;
	b.createPlaceOfPower = nullptr;
	b.removePlacesOfPower = nullptr;
	b.getPlaceOfPowerRadius = nullptr;
	b.getTechniqueCost = nullptr;
	b.onTechniqueResearched = nullptr;
	g_ObjectServices.createPlaceOfPower = nullptr;
	g_ObjectServices.releasePlaceOfPower = nullptr;
	g_ObjectServices.isPlaceOfPowerLive = nullptr;
	g_ObjectServices.getPlaceOfPowerRadius = nullptr;
	g_GameInitServices.resetTechniques = nullptr;
	g_AppServices.updateMagicRadius = nullptr;
	// The managers go last, once no entry above leads to them.
	g_PlaceOfPowerManager.Unregister();
	g_TechniqueManager.Unregister();
}
