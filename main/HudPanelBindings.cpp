#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "base/Q_TextTable.h"
#include "buildings/BuildingTypeFields.h"
#include "hud/InfoPanel.h"
#include "hud/PlayerScorePanel.h"
#include "main/GameMouseBindings.h"
#include "platform/win/Clock.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	The information and score panels' view of the game

	Texts from the interface table, building rows from the rules database,
	stock and scores from the players, names and teams from the game setup.

===============================================================================
*/

namespace {

constexpr uint32_t TEXT_TABLE_INTERFACE = 29; // the interface texts
Q_TextTableHandle  s_Texts = nullptr;

bool Text( int32_t id, Q_String &out ) {
	if ( s_Texts == nullptr ) {
		s_Texts = Q_TextTable::Acquire( TEXT_TABLE_INTERFACE );
	}
	return s_Texts != nullptr && id >= 0 && s_Texts->data->GetText( static_cast<uint32_t>( id ), out );
}

const Player *Local() {
	return g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
}

bool Describe( int32_t content, int32_t id, int32_t, InfoDescription &d ) {
	const Player *p = Local();
	if ( p == nullptr ) {
		return false;
	}
	if ( content == InfoSubPanel::CONTENT_BUILDING ) {
		const BuildingTypeRecord *t = BuildingTypeRow( id );
		if ( t == nullptr ) {
			return false;
		}
		d.title = t->field3;
		d.hasCosts = true;
		d.costs[0] = WorkerValues::FoodCost( *t );
		d.costs[1] = WorkerValues::OreCost( *t );
		d.costs[2] = WorkerValues::PowerCost( *t );
		d.stock[0] = static_cast<int32_t>( p->food );
		d.stock[1] = static_cast<int32_t>( p->ore );
		d.stock[2] = static_cast<int32_t>( p->powerLevels );
		return true;
	}
	return false;
}

} // namespace

void BindHudPanels() {
	InfoPanelServices &i = g_InfoPanelServices;
	i.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	i.getLocalPlayer = [] { return g_PlayerManager.GetLocalPlayerSlot(); };
	i.describe = Describe;
	i.getText = Text;

	PlayerScoreServices &s = g_PlayerScoreServices;
	s.getLocalPlayer = [] { return g_PlayerManager.GetLocalPlayerSlot(); };
	s.getSlot = []( int32_t slot, int32_t &type, int32_t &team, Q_String &name ) {
		if ( slot < 0 || slot >= GameSetup::NUM_SLOTS ) {
			return false;
		}
		const GameSetupSlot &g = g_GameSetup.slots[slot];
		type = g.playerType;
		team = g.team;
		name = g.playerName;
		return true;
	};
	s.getScore = []( int32_t slot ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->score : 0u;
	};
	s.holdsPlaceOfPower = []( int32_t slot ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr && p->holdsPlaceOfPower;
	};
	s.getColour = []( int32_t slot ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	};
	s.getGameTime = [] { return g_GameClock.GetGameTime(); };
}

void UnbindHudPanels() {
	g_InfoPanelServices = InfoPanelServices();
	g_PlayerScoreServices = PlayerScoreServices();
	if ( s_Texts != nullptr ) {
		Q_TextTable::Release( s_Texts );
		s_Texts = nullptr;
	}
}
