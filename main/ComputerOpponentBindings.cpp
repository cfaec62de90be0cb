/*
 * Puts the computer-opponent manager behind the function pointers of the game's shared service
 * tables, so that set-up, unit, building, map-object, order and session code reach it through
 * those tables. BindComputerOpponents fills the pointers and UnbindComputerOpponents clears them,
 * then unregisters and kills the manager. The game's teardown hook is wrapped rather than
 * replaced: the earlier hook is kept aside and runs first. Attack notices for buildings and map
 * objects carry handles, which are turned into live objects before they are passed on, while the
 * place functions answer by walking the place-of-power manager's list.
 */
#include "main/ComputerOpponentBindings.h"

#include <cstring>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlaces.h"
#include "ai/ComputerProfileList.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "net/SessionServices.h"
#include "orders/OrderServices.h"
#include "powers/PlaceOfPowerManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

namespace {

// The teardown hook found in g_GameInitServices at binding, to be called from the wrapper and put
// back at unbinding. Null means there is no earlier hook to run.
void ( *s_TearDownGame )() = nullptr;

// The live unit, building or map object of a handle word; null when it does not resolve.
BaseObject *ResolveAny( uint32_t word ) {
	const ObjectHandle handle( word );
	if ( word == 0xFFFFFFFFu || handle.IsReleased() ) {
		return nullptr;
	}
	switch ( handle.GetKind() ) {
		case OBJECT_KIND_UNIT: {
			// The slot is held against the pool size before GetUnit sees it, so a word with a slot
			// out of range ends here as null.
			if ( !g_UnitManager.IsInitialised() || handle.GetSlot() >= UnitManagerClass::NUM_UNITS ) {
				return nullptr;
			}
			Unit *u = g_UnitManager.GetUnit( handle.GetSlot() );
			// The slot alone does not prove identity. The unit found there must carry the very
			// same handle word, so a word that differs in its other bits gives null instead of
			// whichever unit holds the slot now.
			return u->GetHandleWord() == word && !u->IsReleased() ? u : nullptr;
		}
		case OBJECT_KIND_BUILDING: return g_BuildingManager.Resolve( handle );
		case OBJECT_KIND_MAP_OBJECT: return g_ObjectManager.IsInitialised() ? g_ObjectManager.Resolve( handle ) : nullptr;
		default: return nullptr;
	}
}

// The earlier hook runs first, while the manager still exists, so anything it touches in the
// computer players is still there. The manager is then unregistered before it is killed.
void TearDownGameWithComputers() {
	if ( s_TearDownGame != nullptr ) {
		s_TearDownGame();
	}
	g_ComputerOpponentManager.Unregister();
	g_ComputerOpponentManager.Kill();
}

bool InitComputerOpponents() {
	// Seeding comes before Init, so that draws made from g_AIRandom during Init would already
	// follow the game's seed.
	g_AIRandom.Seed( g_GameSetup.randomSeed );
	return g_ComputerOpponentManager.Init();
}

bool AddComputerPlayer( int32_t slot ) {
	if ( slot < 0 || slot >= GameSetup::NUM_SLOTS || !g_ComputerOpponentManager.AddAIPlayer( slot ) ) {
		return false;
	}
	// The lookup result is used without a null test because AddAIPlayer has just succeeded for
	// this slot.
	g_ComputerOpponentManager.FindAIPlayer( slot )->SetProfileIndex( g_GameSetup.slots[slot].computerProfile );
	// the building types' own limits until a script sets others
	g_BuildingManager.ResetAIBuildingLimits( slot );
	return true;
}

bool GetComputerProfile( int32_t index, int32_t values[COMPUTER_PROFILE_VALUES], Q_String &name ) {
	const ComputerProfile *p = g_ComputerProfileList.GetProfile( index );
	if ( p == nullptr ) {
		return false;
	}
	for ( int32_t i = 0; i < COMPUTER_PROFILE_VALUES; i++ ) {
		// The cast drops the fraction toward zero: a profile value of 2.75 is handed over as 2.
		values[i] = static_cast<int32_t>( p->values[i] );
	}
	name = p->name;
	return true;
}

// Entries are never removed: a slot's earlier profile stays in the list.
int32_t StoreComputerProfile( int32_t, const int32_t values[COMPUTER_PROFILE_VALUES], const Q_String &name ) {
	float v[NUM_PROFILE_VALUES];
	// The count is the profile list's own, so the received array has to hold at least
	// NUM_PROFILE_VALUES entries.
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		v[i] = static_cast<float>( values[i] );
	}
	return g_ComputerProfileList.AddProfile( name.GetNarrow(), v );
}


// The places of power in the manager's order, for the region map.
uint32_t CountPlaces() {
	return g_PlaceOfPowerManager.IsInitialised() ? g_PlaceOfPowerManager.GetActiveCount() : 0;
}

bool GetPlace( uint32_t index, uint32_t &object, uint32_t &building ) {
	if ( !g_PlaceOfPowerManager.IsInitialised() ) {
		return false;
	}
	const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst();
	// Steps through the list from its head. With three places, index 2 takes two steps and finds
	// the last one; index 3 runs off the end and gives false, with both outputs left as they were.
	for ( uint32_t i = 0; p != nullptr && i < index; i++ ) {
		p = g_PlaceOfPowerManager.GetNext( p );
	}
	if ( p == nullptr ) {
		return false;
	}
	object = p->hostObject;
	building = p->hostBuilding;
	return true;
}

// The index-th place on the object or building of a handle word.
bool GetPlaceRecord( uint32_t handle, uint32_t index, ComputerPlaceRecord &out ) {
	// NO_HOST is refused up front, because a place that carries it in either host field would
	// otherwise match.
	if ( !g_PlaceOfPowerManager.IsInitialised() || handle == PlaceOfPower::NO_HOST ) {
		return false;
	}
	uint32_t seen = 0;
	for ( const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		if ( p->hostObject != handle && p->hostBuilding != handle ) {
			continue;
		}
		// Counts just the places on this host: for index 1 the first match raises seen from 0 to 1
		// and the second match is returned.
		if ( seen++ == index ) {
			out.owner = p->owner;
			out.kind = p->row != nullptr ? p->bonusKind : -1;
			return true;
		}
	}
	return false;
}

} // namespace

void BindComputerOpponents() {
	g_ComputerPlaceServices.countPlaces = CountPlaces;
	g_ComputerPlaceServices.getPlace = GetPlace;
	g_ComputerPlaceServices.getRecord = GetPlaceRecord;
	// replays record the list the computer players take their profiles from, and playback puts it back
	g_ReplayFile.SetProfileList( &g_ComputerProfileList );
	GameInitServices &init = g_GameInitServices;
	init.initComputerOpponents = InitComputerOpponents;
	init.addComputerPlayer = AddComputerPlayer;
	init.startComputerPlayers = [] { g_ComputerOpponentManager.Register(); };
	// The manager is registered on this path as well, after the disabling, so both ways of
	// starting leave it registered.
	init.disableComputerOpponents = [] {
		g_ComputerOpponentManager.DisableComputerOpponents();
		g_ComputerOpponentManager.Register();
	};
	// On a second bind the hook already is the wrapper. Saving it again would make the wrapper
	// call itself without end.
	if ( init.tearDownGame != TearDownGameWithComputers ) {
		s_TearDownGame = init.tearDownGame;
		init.tearDownGame = TearDownGameWithComputers;
	}
	g_GameOptionsServices.applyAIDifficulty = []( int32_t level ) { g_ComputerProfileList.ApplyDifficulty( level ); };
	g_SessionServices.getComputerProfile = GetComputerProfile;
	g_SessionServices.storeComputerProfile = StoreComputerProfile;

	UnitServices &u = g_UnitServices;
	u.startCensus = [] { g_ComputerOpponentManager.BeginTally(); };
	u.censusUnit = []( Unit *unit ) { g_ComputerOpponentManager.TallyUnit( unit ); };
	u.notifyAttacked = []( Unit *unit, BaseObject *attacker ) { g_ComputerOpponentManager.NotifyAttacked( unit, attacker ); };
	u.notifyHelpCall = []( Unit *unit, Unit *caller, BaseObject *attacker ) {
		g_ComputerOpponentManager.NotifyAllyAttacked( unit, caller, attacker );
	};
	u.dropUnitFromAIPlayer = []( int32_t player, Unit *unit ) {
		ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( player );
		// A player number without a computer player is passed over.
		if ( p != nullptr ) {
			p->OnUnitLost( unit );
		}
	};
	g_BuildingServices.rateBuilding = []( Building *building ) { g_ComputerOpponentManager.TallyBuilding( building ); };
	g_BuildingServices.notifyAttacked = []( Building *building, uint32_t attacker ) {
		// An attacker that no longer resolves reaches the manager as null.
		g_ComputerOpponentManager.NotifyAttacked( building, ResolveAny( attacker ) );
	};
	g_ObjectServices.notifyAttacked = []( ObjectHandle object, ObjectHandle attacker ) {
		g_ComputerOpponentManager.NotifyAttacked( ResolveAny( object.word ), ResolveAny( attacker.word ) );
	};
	g_OrderServices.notifyPursuitStarted = []( Unit *unit, uint32_t target ) { g_ComputerOpponentManager.NotifyAttackOrdered( unit, target ); };
	g_OrderServices.notifyMeleeAttackStarted = []( Unit *unit ) { g_ComputerOpponentManager.NotifyFirstMarkArrival( unit ); };
	g_OrderServices.notifyRangedAttackStarted = []( Unit *unit ) { g_ComputerOpponentManager.NotifySecondMarkArrival( unit ); };
}

void UnbindComputerOpponents() {
	g_ComputerPlaceServices = ComputerPlaceServices();
	g_ReplayFile.SetProfileList( nullptr );
	GameInitServices &init = g_GameInitServices;
	init.initComputerOpponents = nullptr;
	init.addComputerPlayer = nullptr;
	init.startComputerPlayers = nullptr;
	init.disableComputerOpponents = nullptr;
	// The saved hook goes back only while the wrapper is still installed; a hook set by other code
	// since then stays. This must happen before s_TearDownGame is cleared below.
	if ( init.tearDownGame == TearDownGameWithComputers ) {
		init.tearDownGame = s_TearDownGame;
	}
	s_TearDownGame = nullptr;
	g_GameOptionsServices.applyAIDifficulty = nullptr;
	g_SessionServices.getComputerProfile = nullptr;
	g_SessionServices.storeComputerProfile = nullptr;
	UnitServices &u = g_UnitServices;
	u.startCensus = nullptr;
	u.censusUnit = nullptr;
	u.notifyAttacked = nullptr;
	u.notifyHelpCall = nullptr;
	u.dropUnitFromAIPlayer = nullptr;
	g_BuildingServices.rateBuilding = nullptr;
	g_BuildingServices.notifyAttacked = nullptr;
	g_ObjectServices.notifyAttacked = nullptr;
	g_OrderServices.notifyPursuitStarted = nullptr;
	g_OrderServices.notifyMeleeAttackStarted = nullptr;
	g_OrderServices.notifyRangedAttackStarted = nullptr;
	// The manager ends last, once the service pointers above no longer lead to it.
	g_ComputerOpponentManager.Unregister();
	g_ComputerOpponentManager.Kill();
}
