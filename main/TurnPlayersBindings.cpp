#include "main/TurnPlayersBindings.h"

#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingManager.h"
#include "buildings/PlayerHooks.h"
#include "buildings/ProductionQueue.h"
#include "buildings/ProductionRequirements.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	The end-of-game rules over the running game

	A unit keeps its player in the game while it can act, is no ambient
	creature and stands in the world, not inside a building or a map object
	(limbo modes 1 and 2; a unit a script hid still counts). A building
	keeps it while it trains a unit or offers, among the 12 command slots of
	its type, a unit type the command card would let the player train: the
	type enabled and available to the player and its requirements met (the
	stock, the type's limit, the population and the required buildings).
	Every test reads only simulation state, so that every machine decides
	alike.

===============================================================================
*/

namespace {

constexpr int32_t BASE_BUILDING_TYPE = 1;
constexpr int32_t VICTORY_ANIMATION = 99;
constexpr int32_t IDLE_STATE = 0;
constexpr int32_t LIMBO_IN_BUILDING = 1;
constexpr int32_t LIMBO_IN_OBJECT = 2;

bool IsStanding( const Building &b ) {
	return !b.IsReleased() && !b.IsDead();
}

bool KeepsPlayerIn( const Unit &u ) {
	const int32_t limbo = u.GetLimboMode();
	return !u.IsReleased() && !u.IsDeadOrIncapacitated() && u.isAmbient == 0 && limbo != LIMBO_IN_BUILDING && limbo != LIMBO_IN_OBJECT;
}

bool OffersUnit( const Building &b, int32_t slot ) {
	for ( int32_t i = 0; i < BuildingCommandSlots::NUM_SLOTS; i++ ) {
		const CommandSlot e = g_BuildingCommandSlots.GetSlot( b.GetType(), i );
		if ( e.kind == BuildingCommandSlots::KIND_TRAIN && g_UnitManager.IsTypeEnabled( e.id ) &&
			 g_UnitManager.IsTypeAvailable( slot, e.id ) && CanTrainUnit( e.id, slot ) ) {
			return true;
		}
	}
	return false;
}

class GameTurnPlayers : public TurnPlayers {
public:
	bool HasPlayer( int32_t slot ) override { return g_PlayerManager.GetPlayer( slot ) != nullptr; }
	bool IsDefeated( int32_t slot ) override {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr && p->eliminated;
	}
	bool IsActive( int32_t slot ) override { return g_PlayerManager.IsPlayerActive( slot ); }
	void DestroyRemnants( int32_t slot ) override { EliminatePlayerObjects( slot ); }
	bool SurvivesStandardRule( int32_t slot ) override {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( KeepsPlayerIn( *u ) ) {
				return true;
			}
		}
		Q_List<Building>::Node *n = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( slot, &n ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( slot, &n ) ) {
			if ( !IsStanding( *b ) ) {
				continue;
			}
			if ( ( b->IsProducing() && b->GetQueueItemKind( 0 ) == ProductionQueue::KIND_UNIT ) || OffersUnit( *b, slot ) ) {
				return true;
			}
		}
		return false;
	}
	bool SurvivesBuildingsRule( int32_t slot ) override {
		Q_List<Building>::Node *n = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( slot, &n ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( slot, &n ) ) {
			if ( IsStanding( *b ) && b->GetType() != BASE_BUILDING_TYPE ) {
				return true;
			}
		}
		return false;
	}
	void	 DefeatPlayer( int32_t slot ) override { g_PlayerManager.EliminatePlayer( slot ); }
	bool	 AreAllies( int32_t a, int32_t b ) override { return g_PlayerManager.AreAllies( a, b ); }
	uint32_t GetScore( int32_t slot ) override {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->score : 0u;
	}
	uint32_t GetScoreMargin( uint32_t seconds ) override { return g_PlayerManager.GetScoreTargetAt( seconds ); }
	void	 ComputeScoreLimit() override { g_PlayerManager.ComputeScoreTarget(); }
	int32_t	 GetLocalPlayerSlot() override { return g_PlayerManager.GetLocalPlayerSlot(); }
	void	 PlayVictoryAnimations( int32_t slot ) override {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
				UnitState *s = GetUnitState( u );
				if ( s != nullptr && !u->IsReleased() && !u->IsDeadOrIncapacitated() && u->GetBehaviourState() == IDLE_STATE ) {
					s->PlayAnimationOnce( VICTORY_ANIMATION, -1 );
			}
		}
	}
};

GameTurnPlayers s_TurnPlayers;

} // namespace

void BindTurnPlayers() {
	g_TurnController.SetPlayers( &s_TurnPlayers );
}

void UnbindTurnPlayers() {
	g_TurnController.SetPlayers( nullptr );
}
