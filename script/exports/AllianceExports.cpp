#include "ai/ComputerOpponentManager.h"
#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "world/FogOfWar.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Alliance, player-fate and end-of-game exports

	Simulation throughout: the masks, the saved masks, the dead flags and the
	end of the game change alike on every machine. The saved masks follow the
	four mask setters, so that RestoreAlliances brings back what the script
	last set. Only what the local player sees of the end goes through
	g_ScriptServices.

===============================================================================
*/

namespace {

constexpr uint32_t CINEMATIC_PLAYERS = 9;

// Both players of a mask change in 0..8; null for a slot outside or empty.
Player *MaskPlayer( uint32_t player, uint32_t other ) {
	return other < CINEMATIC_PLAYERS ? ScriptPlayer( player ) : nullptr;
}

bool IsActiveSlot( uint32_t slot ) {
	const Player *p = ScriptPlayer( slot );
	return p != nullptr && p->active;
}

bool IsComputerSlot( uint32_t slot ) {
	return IsActiveSlot( slot ) && g_PlayerManager.IsComputerPlayer( static_cast<int32_t>( slot ) );
}

// The five switches the interface remembers, in its arrays' order.
constexpr ComputerSwitch REMEMBERED_SWITCHES[5] = { SWITCH_BUILDING, SWITCH_FIGHTING, SWITCH_TRAINING, SWITCH_HARVESTING,
													SWITCH_WORKER_FIGHTING };

} // namespace

/*
================
BattleScriptInterface::MakeEveryoneNeutral

Every fight and order dropped, then every active player allied with and neutral towards every other; the
masks before are saved (a second call saves the neutral state).
================
*/
void BattleScriptInterface::MakeEveryoneNeutral() {
	alliancesSaved = 1;
	DisengageAllUnits();
	ClearAllUnitOrders();
	for ( uint32_t i = 0; i < CINEMATIC_PLAYERS; i++ ) {
		savedAlliances[i] = 0;
		savedNeutrals[i] = 0;
		uint8_t *remembered[5] = { &aiBuilding[i], &aiFighting[i], &aiTraining[i], &aiHarvesting[i], &aiWorkerFighting[i] };
		for ( int k = 0; k < 5; k++ ) {
			*remembered[k] = 1;
		}
		if ( IsActiveSlot( i ) ) {
			if ( IsComputerSlot( i ) ) {
				for ( int k = 0; k < 5; k++ ) {
					*remembered[k] =
						g_ComputerOpponentManager.GetSwitch( static_cast<int32_t>( i ), REMEMBERED_SWITCHES[k] ) ? 1 : 0;
				}
			}
			const Player *p = ScriptPlayer( i );
			savedAlliances[i] = p->allianceMask;
			savedNeutrals[i] = p->neutralMask;
		}
	}
	for ( uint32_t i = 0; i < CINEMATIC_PLAYERS; i++ ) {
		if ( !IsActiveSlot( i ) ) {
			continue;
		}
		// A slot without a computer opponent ignores the setter.
		for ( ComputerSwitch s : REMEMBERED_SWITCHES ) {
			g_ComputerOpponentManager.SetSwitch( static_cast<int32_t>( i ), s, false );
		}
		Player *p = ScriptPlayer( i );
		for ( uint32_t j = 0; j < CINEMATIC_PLAYERS; j++ ) {
			if ( j != i && IsActiveSlot( j ) ) {
				p->SetAllianceOn( static_cast<int32_t>( j ) );
				p->SetNeutralOn( static_cast<int32_t>( j ) );
			}
		}
	}
}

// Without a saved state nothing changes; the flag is cleared either way.
void BattleScriptInterface::RestoreAlliances() {
	if ( alliancesSaved != 0 ) {
		for ( uint32_t i = 0; i < CINEMATIC_PLAYERS; i++ ) {
			if ( IsActiveSlot( i ) ) {
				if ( IsComputerSlot( i ) ) {
					const uint8_t remembered[5] = { aiBuilding[i], aiFighting[i], aiTraining[i], aiHarvesting[i],
													aiWorkerFighting[i] };
					for ( int k = 0; k < 5; k++ ) {
						g_ComputerOpponentManager.SetSwitch( static_cast<int32_t>( i ), REMEMBERED_SWITCHES[k],
															 remembered[k] != 0 );
					}
				}
				Player *p = ScriptPlayer( i );
				p->allianceMask = savedAlliances[i];
				p->neutralMask = savedNeutrals[i];
			}
		}
	}
	alliancesSaved = 0;
}

void BattleScriptInterface::SetAllianceOn( unsigned int player, unsigned int otherPlayer ) {
	if ( Player *p = MaskPlayer( player, otherPlayer ) ) {
		p->SetAllianceOn( static_cast<int32_t>( otherPlayer ) );
		savedAlliances[player] |= Player::Bit( static_cast<int32_t>( otherPlayer ) );
	}
}

void BattleScriptInterface::SetAllianceOff( unsigned int player, unsigned int otherPlayer ) {
	if ( Player *p = MaskPlayer( player, otherPlayer ) ) {
		p->SetAllianceOff( static_cast<int32_t>( otherPlayer ) );
		p->SetNeutralOff( static_cast<int32_t>( otherPlayer ) );
		savedAlliances[player] &= ~Player::Bit( static_cast<int32_t>( otherPlayer ) );
	}
}

void BattleScriptInterface::SetPlayerNeutralOn( unsigned int player, unsigned int otherPlayer ) {
	if ( Player *p = MaskPlayer( player, otherPlayer ) ) {
		p->SetNeutralOn( static_cast<int32_t>( otherPlayer ) );
		savedNeutrals[player] |= Player::Bit( static_cast<int32_t>( otherPlayer ) );
	}
}

void BattleScriptInterface::SetPlayerNeutralOff( unsigned int player, unsigned int otherPlayer ) {
	if ( Player *p = MaskPlayer( player, otherPlayer ) ) {
		p->SetNeutralOff( static_cast<int32_t>( otherPlayer ) );
		savedNeutrals[player] &= ~Player::Bit( static_cast<int32_t>( otherPlayer ) );
	}
}

// The live units killed; then every unit not yet released, the dying ones too, goes straight to the corpse's
// removal (no death animation, no corpse time).
void BattleScriptInterface::KillAllUnitsForPlayer( unsigned int player ) {
	if ( ScriptPlayer( player ) == nullptr ) {
		return;
	}
	const int32_t slot = static_cast<int32_t>( player );
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; ) {
		Unit *next = g_UnitManager.GetNextPlayerUnit( slot, &it );
		u->KillUnlessDead( true, true );
		u = next;
	}
}

void BattleScriptInterface::KillPlayer( unsigned int player ) {
	if ( ScriptPlayer( player ) == nullptr ) {
		return;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( static_cast<int32_t>( player ), &it ); b != nullptr; ) {
		Building *next = g_BuildingManager.GetNextBuildingOfPlayer( static_cast<int32_t>( player ), &it );
		if ( !b->IsDead() ) {
			b->AddHitPoints( -b->GetHitPoints(), false );
		}
		b = next;
	}
	KillAllUnitsForPlayer( player );
	SetPlayerDead( player, true );
}

/*
================
BattleScriptInterface::ConvertPlayer

Dead and incapacitated units stay with fromPlayer (the conversion refuses them); buildings keep their types.
================
*/
void BattleScriptInterface::ConvertPlayer( unsigned int fromPlayer, unsigned int toPlayer ) {
	if ( ScriptPlayer( fromPlayer ) == nullptr || ScriptPlayer( toPlayer ) == nullptr || fromPlayer == toPlayer ) {
		return;
	}
	const int32_t from = static_cast<int32_t>( fromPlayer );
	const int32_t to = static_cast<int32_t>( toPlayer );
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( from, &it ); u != nullptr; ) {
		Unit *next = g_UnitManager.GetNextPlayerUnit( from, &it );
		if ( ScriptCanAct( u ) ) {
			g_UnitManager.ConvertUnit( u, u->GetUnitType(), to, -1, false );
		}
		u = next;
	}
	Q_List<Building>::Node *bit = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( from, &bit ); b != nullptr; ) {
		Building *next = g_BuildingManager.GetNextBuildingOfPlayer( from, &bit );
		g_BuildingManager.ChangeBuilding( b, b->GetType(), to, false );
		b = next;
	}
	g_FogOfWar.MarkBuildingSightDirty( from );
	g_FogOfWar.MarkBuildingSightDirty( to );
	g_FogOfWar.MarkUnitSightDirty( from );
	g_FogOfWar.MarkUnitSightDirty( to );
}

// As DeleteAllUnits for one player: no deaths, no events; live units give their population back.
void BattleScriptInterface::DeleteAllUnitsForPlayer( unsigned int player ) {
	if ( ScriptPlayer( player ) == nullptr ) {
		return;
	}
	const int32_t slot = static_cast<int32_t>( player );
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; ) {
		Unit *next = g_UnitManager.GetNextPlayerUnit( slot, &it );
		if ( ScriptCanAct( u ) ) {
			u->ReturnPopulation();
		}
		g_UnitManager.DeleteUnit( u );
		u = next;
	}
}

void BattleScriptInterface::SetPlayerDead( unsigned int player, bool dead ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->eliminated = dead;
	}
}

/*
================
BattleScriptInterface::EndGame

The result is shared (the script decides it alike everywhere); the turn controller's own end checks stop
with the game-over flag. The local player's message, sound and end screens come from the services.
================
*/
void BattleScriptInterface::EndGame( bool won ) {
	if ( g_TurnController.gameOver ) {
		return;
	}
	if ( g_ScriptServices.stopScreenFade != nullptr ) {
		g_ScriptServices.stopScreenFade();
	}
	g_TurnController.gameOver = true;
	g_TurnController.localResult = won ? 0 : 1;
	if ( g_ScriptServices.showEndOfGame != nullptr ) {
		g_ScriptServices.showEndOfGame( won );
	}
}

/*
================
BattleScriptInterface::CinematicEndGame

The shared result as EndGame keeps it, then straight to the end-of-game screens (state 14) behind a clear
fade, without the victory or defeat message.
================
*/
void BattleScriptInterface::CinematicEndGame( bool won ) {
	g_TurnController.gameOver = true;
	g_TurnController.localResult = won ? 0 : 1;
	if ( g_ScriptServices.fadeScreen != nullptr ) {
		g_ScriptServices.fadeScreen( 0.0f, 0.0f, 0.0f, 0.0f, 500 );
	}
	g_GameOverPending = 1;
	g_ApplicationObject.SetState( APP_STATE_GAME_OVER );
}

void BattleScriptInterface::EnableCheckForEndGame( bool on ) {
	g_TurnController.endChecksEnabled = on;
}
