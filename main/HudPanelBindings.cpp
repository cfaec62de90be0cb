#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "base/Q_TextTable.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionRequirements.h"
#include "hud/InfoPanel.h"
#include "hud/PlayerScorePanel.h"
#include "main/GameMouseBindings.h"
#include "platform/win/Clock.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "world/PlayerManager.h"

#include <algorithm>
#include <string>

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

// The interface text with each "%d" in it replaced by the number (the text is data: never a format string).
std::string Filled( int32_t id, int64_t number ) {
	Q_String text;
	if ( !Text( id, text ) ) {
		return std::string();
	}
	std::string		  out = text.GetNarrow();
	const std::string value = std::to_string( number );
	for ( size_t at = out.find( "%d" ); at != std::string::npos; at = out.find( "%d", at + value.size() ) ) {
		out.replace( at, 2, value );
	}
	return out;
}

constexpr int32_t TEXT_MORE_FOOD = 7420;
constexpr int32_t TEXT_MORE_ORE = 7421;
constexpr int32_t TEXT_MORE_POWER = 7422;
constexpr int32_t TEXT_NO_ROOM = 7423;
constexpr int32_t TEXT_AT_LIMIT = 7424;
constexpr int32_t TEXT_TRAINS_IN = 7425;
constexpr int32_t TEXT_RESEARCHED_IN = 7426;
constexpr int32_t TEXT_SPELL_USE = 7427;
constexpr int32_t TEXT_GEAR_BUY = 7428;
constexpr int32_t TEXT_GEAR_USE = 7429;
// A technique's name is the interface text of this row plus its type (the technique rows carry no name), else
// the numbered one.
constexpr int32_t TEXT_TECHNIQUE_NAMES = 7430;
constexpr int32_t TEXT_TECHNIQUE_NUMBERED = 7499;

/*
================
LackLine

What the player lacks, in the lockstep test's order, as one line of the interface's texts ("" for nothing).
================
*/
std::string LackLine( const TrainShortfall &lack, int32_t limit ) {
	std::string line;
	const auto	add = [&line]( const std::string &part ) {
		 if ( !part.empty() ) {
			 line += line.empty() ? part : ", " + part;
		 }
	};
	if ( lack.food != 0 ) {
		add( Filled( TEXT_MORE_FOOD, lack.food ) );
	}
	if ( lack.ore != 0 ) {
		add( Filled( TEXT_MORE_ORE, lack.ore ) );
	}
	if ( lack.power != 0 ) {
		add( Filled( TEXT_MORE_POWER, lack.power ) );
	}
	if ( lack.atLimit ) {
		add( Filled( TEXT_AT_LIMIT, limit ) );
	}
	if ( lack.noRoom ) {
		add( Filled( TEXT_NO_ROOM, 0 ) );
	}
	if ( const BuildingTypeRecord *b = lack.building != -1 ? BuildingTypeRow( lack.building ) : nullptr ) {
		add( b->field3.GetNarrow() );
	}
	return line;
}

void Stock( const Player &p, InfoDescription &d ) {
	d.stock[0] = static_cast<int32_t>( p.food );
	d.stock[1] = static_cast<int32_t>( p.ore );
	d.stock[2] = static_cast<int32_t>( p.powerLevels );
}

/*
================
DescribeUnit

A unit type on the card: its name, its food, ore and population costs against the player's stock and room, how
long it trains, and what the player lacks to train one now (the lockstep training test's reasons, in its order).
================
*/
bool DescribeUnit( const Player &p, int32_t type, InfoDescription &d ) {
	const UnitTypeRecord *t = ProducedUnitRow( type );
	if ( t == nullptr ) {
		return false;
	}
	d.title = t->field4;
	d.hasCosts = true;
	d.costs[0] = ProducedUnitValue::FoodCost( *t );
	d.costs[1] = ProducedUnitValue::OreCost( *t );
	d.costs[2] = ProducedUnitValue::PopulationCost( *t );
	d.stock[0] = static_cast<int32_t>( p.food );
	d.stock[1] = static_cast<int32_t>( p.ore );
	d.population = true;
	d.populationUsed = static_cast<int32_t>( p.populationUsed );
	d.populationCapacity = static_cast<int32_t>( p.populationCapacity );
	d.description.AssignNarrow( Filled( TEXT_TRAINS_IN, ( ProducedUnitValue::TrainingTime( *t ) + 999 ) / 1000 ).c_str() );
	TrainShortfall lack;
	if ( GetTrainShortfall( type, g_PlayerManager.GetLocalPlayerSlot(), lack ) && lack.Any() ) {
		d.requirement.AssignNarrow( LackLine( lack, ProducedUnitValue::MaxPerPlayer( *t ) ).c_str() );
	}
	return true;
}

/*
================
DescribeTechnique

Its name, its costs after the player's cost factor, how long it takes and what the player lacks to start it.
================
*/
bool DescribeTechnique( const Player &p, int32_t type, bool showCosts, InfoDescription &d ) {
	const TechniqueTypeRecord *t = TechniqueRow( type );
	if ( t == nullptr ) {
		return false;
	}
	if ( !Text( TEXT_TECHNIQUE_NAMES + type, d.title ) ) {
		d.title.AssignNarrow( Filled( TEXT_TECHNIQUE_NUMBERED, type ).c_str() );
	}
	d.description.AssignNarrow( Filled( TEXT_RESEARCHED_IN, ( TechniqueValue::ResearchTime( *t ) + 999 ) / 1000 ).c_str() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	if ( showCosts ) {
		uint32_t food = static_cast<uint32_t>( std::max( 0, TechniqueValue::FoodCost( *t ) ) );
		uint32_t ore = static_cast<uint32_t>( std::max( 0, TechniqueValue::OreCost( *t ) ) );
		uint32_t power = static_cast<uint32_t>( std::max( 0, TechniqueValue::PowerCost( *t ) ) );
		if ( g_BuildingServices.getTechniqueCost != nullptr ) {
			g_BuildingServices.getTechniqueCost( type, local, food, ore, power );
		}
		d.hasCosts = true;
		d.costs[0] = static_cast<int32_t>( food );
		d.costs[1] = static_cast<int32_t>( ore );
		d.costs[2] = static_cast<int32_t>( power );
		Stock( p, d );
	}
	TrainShortfall lack;
	if ( GetResearchShortfall( type, local, lack ) && lack.Any() ) {
		d.requirement.AssignNarrow( LackLine( lack, 0 ).c_str() );
	}
	return true;
}

/*
================
DescribeGear

flags: 1 purchased, 2 the purchase costs, 4 the use costs (where the type has them). The costs' shortfall is
what the player lacks.
================
*/
bool DescribeGear( const Player &p, int32_t type, int32_t flags, InfoDescription &d ) {
	const BattleGearTypeRecord *g = ( flags & 8 ) == 0 ? GetBattleGearRow( type ) : nullptr;
	if ( g == nullptr ) {
		return false;
	}
	d.title = g->field3;
	Q_String how;
	Text( ( flags & 1 ) != 0 ? TEXT_GEAR_USE : TEXT_GEAR_BUY, how );
	d.description = how;
	const bool purchase = ( flags & 2 ) != 0, use = ( flags & 4 ) != 0 && BattleGearFields::UseCostsApply( *g );
	if ( purchase || use ) {
		d.hasCosts = true;
		d.costs[0] = purchase ? BattleGearFields::PurchaseFood( *g ) : BattleGearFields::UseFood( *g );
		d.costs[1] = purchase ? BattleGearFields::PurchaseOre( *g ) : BattleGearFields::UseOre( *g );
		d.costs[2] = purchase ? BattleGearFields::PurchasePower( *g ) : BattleGearFields::UsePower( *g );
		Stock( p, d );
		if ( g_PlayerManager.AreCostsEnabled() ) {
			TrainShortfall lack;
			const auto	   shortOf = []( int32_t cost, int32_t stock ) { return cost > stock ? static_cast<uint32_t>( cost - stock ) : 0u; };
			lack.food = shortOf( d.costs[0], d.stock[0] );
			lack.ore = shortOf( d.costs[1], d.stock[1] );
			lack.power = shortOf( d.costs[2], d.stock[2] );
			d.requirement.AssignNarrow( LackLine( lack, 0 ).c_str() );
		}
	}
	return true;
}

// A global spell: its name, its power cost against the power held, how it is cast.
bool DescribeSpell( const Player &p, int32_t type, InfoDescription &d ) {
	const NameTwentyValueRecord *s = GetGlobalSpellRow( type );
	if ( s == nullptr ) {
		return false;
	}
	d.title = s->field3;
	Text( TEXT_SPELL_USE, d.description );
	d.hasCosts = true;
	d.costs[2] = GlobalSpellFields::Cost( *s );
	Stock( p, d );
	return true;
}

bool Describe( int32_t content, int32_t id, int32_t flags, InfoDescription &d ) {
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
		Stock( *p, d );
		TrainShortfall lack;
		if ( GetBuildShortfall( id, g_PlayerManager.GetLocalPlayerSlot(), lack ) && lack.Any() ) {
			d.requirement.AssignNarrow( LackLine( lack, 0 ).c_str() );
		}
		return true;
	}
	switch ( content ) {
		case InfoSubPanel::CONTENT_UNIT:
		case InfoSubPanel::CONTENT_HERO: return DescribeUnit( *p, id, d );
		case InfoSubPanel::CONTENT_TECHNIQUE: return DescribeTechnique( *p, id, ( flags & 1 ) != 0, d );
		case InfoSubPanel::CONTENT_GEAR: return DescribeGear( *p, id, flags, d );
		case InfoSubPanel::CONTENT_SPELL: return DescribeSpell( *p, id, d );
		default: return false;
	}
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
