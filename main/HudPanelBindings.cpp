#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "base/Q_TextTable.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/ProductionRequirements.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "database/MapTypeRecords.h"
#include "powers/BattleGearManager.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GlobalSpellManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "ui/Q_ImageControl.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "hud/InfoPanel.h"
#include "hud/PlayerScorePanel.h"
#include "main/GameMouseBindings.h"
#include "platform/win/Clock.h"
#include "world/PlayerManager.h"

#include <cstdio>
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
// A unit's costs: food, ore and population.
constexpr int32_t COST_ICONS_UNIT[2][3] = { { 412, 414, 939 }, { 447, 449, 939 } };

// A part of a help line, ", " after the parts before it.
void AddPart( std::string &line, const std::string &part ) {
	if ( !part.empty() ) {
		line += line.empty() ? part : ", " + part;
	}
}

// The stock the player is short of, as the help's "N more food", "N more ore" and "N more power" parts.
void AddShortCosts( const TrainShortfall &lack, std::string &line ) {
	if ( lack.food != 0 ) {
		AddPart( line, Filled( TEXT_MORE_FOOD, lack.food ) );
	}
	if ( lack.ore != 0 ) {
		AddPart( line, Filled( TEXT_MORE_ORE, lack.ore ) );
	}
	if ( lack.power != 0 ) {
		AddPart( line, Filled( TEXT_MORE_POWER, lack.power ) );
	}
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
	d.costIcons[0] = COST_ICONS_UNIT[p.side == 2 ? 1 : 0][0];
	d.costIcons[1] = COST_ICONS_UNIT[p.side == 2 ? 1 : 0][1];
	d.costIcons[2] = COST_ICONS_UNIT[p.side == 2 ? 1 : 0][2];
	d.populationUsed = static_cast<int32_t>( p.populationUsed );
	d.populationCapacity = static_cast<int32_t>( p.populationCapacity );
	d.description.AssignNarrow( Filled( TEXT_TRAINS_IN, ( ProducedUnitValue::TrainingTime( *t ) + 999 ) / 1000 ).c_str() );
	TrainShortfall lack;
	if ( !GetTrainShortfall( type, g_PlayerManager.GetLocalPlayerSlot(), lack ) || !lack.Any() ) {
		return true;
	}
	std::string line;
	AddShortCosts( lack, line );
	if ( lack.atLimit ) {
		AddPart( line, Filled( TEXT_AT_LIMIT, ProducedUnitValue::MaxPerPlayer( *t ) ) );
	}
	if ( lack.noRoom ) {
		AddPart( line, Filled( TEXT_NO_ROOM, 0 ) );
	}
	if ( const BuildingTypeRecord *b = lack.building != -1 ? BuildingTypeRow( lack.building ) : nullptr ) {
		AddPart( line, b->field3.GetNarrow() );
	}
	d.requirement.AssignNarrow( line.c_str() );
	return true;
}

// The text of an interface text entry (a row of table 73 naming a text of the interface table); false: none.
bool EntryText( int32_t entry, Q_String &out ) {
	const OneValueRecord *row = entry >= 0 ? DatLoader::GetInterfaceText( entry ) : nullptr;
	return row != nullptr && row->present != 0 && Text( row->value1, out );
}

// A type's name: its interface text entry, else the name its row carries.
Q_String NameOf( int32_t entry, const Q_String &fallback ) {
	Q_String text;
	return EntryText( entry, text ) ? text : fallback;
}

constexpr int32_t TEXT_LEVEL = 228;
constexpr int32_t TEXT_SECONDS = 262;
constexpr int32_t TEXT_NO_DURATION = 1150;
constexpr int32_t TEXT_BUILDS_IN = 7426;
constexpr int32_t TEXT_RESEARCHED_IN = 7427;
constexpr int32_t TEXT_LASTS = 7428;

// Resource icons of the command card's box by side: food, ore, power (side 2 in the second row).
constexpr int32_t COST_ICONS[2][3] = { { 412, 414, 411 }, { 447, 449, 446 } };
constexpr int32_t HERO_COST_ICONS[2][3] = { { 422, 424, 421 }, { 457, 459, 456 } };
constexpr int32_t POPULATION_ICON = 939;

int32_t SideRowOf( const Player &p ) {
	return p.side == 2 ? 1 : 0;
}

void SetStock( const Player &p, InfoDescription &d ) {
	d.stock[0] = static_cast<int32_t>( p.food );
	d.stock[1] = static_cast<int32_t>( p.ore );
	d.stock[2] = static_cast<int32_t>( p.powerLevels );
}

void SetIcons( const int32_t ( &icons )[3], InfoDescription &d ) {
	for ( int32_t i = 0; i < 3; i++ ) {
		d.costIcons[i] = icons[i];
	}
}

// What the local player lacks: the stock it is short of, then the names of the listed building types (-1 none)
// that it owns none of, ", " apart.
void Requirement( const TrainShortfall &lack, const int32_t *types, int32_t count, InfoDescription &d ) {
	std::string line;
	AddShortCosts( lack, line );
	for ( int32_t i = 0; i < count; i++ ) {
		const BuildingTypeRecord *b = types[i] >= 0 ? BuildingTypeRow( types[i] ) : nullptr;
		if ( b == nullptr || g_BuildingManager.PlayerHasBuildingOfType( g_PlayerManager.GetLocalPlayerSlot(), types[i] ) ) {
			continue;
		}
		AddPart( line, NameOf( BuildingTypeValue::InterfaceTextEntry( *b ), b->field3 ).GetNarrow() );
	}
	d.requirement.AssignNarrow( line.c_str() );
}

bool DescribeBuilding( const Player &p, int32_t id, InfoDescription &d ) {
	const BuildingTypeRecord *t = BuildingTypeRow( id );
	if ( t == nullptr ) {
		return false;
	}
	d.title = NameOf( BuildingTypeValue::InterfaceTextEntry( *t ), t->field3 );
	d.hasCosts = true;
	d.costs[0] = WorkerValues::FoodCost( *t );
	d.costs[1] = WorkerValues::OreCost( *t );
	d.costs[2] = WorkerValues::PowerCost( *t );
	SetStock( p, d );
	SetIcons( COST_ICONS[SideRowOf( p )], d );
	const int32_t  needs[3] = { t->field53, t->field54, t->field55 };
	TrainShortfall lack;
	GetBuildShortfall( id, g_PlayerManager.GetLocalPlayerSlot(), lack );
	Requirement( lack, needs, 3, d );
	d.description.AssignNarrow( Filled( TEXT_BUILDS_IN, ( t->field18 + 999 ) / 1000 ).c_str() );
	return true;
}

// A hero: its food, ore and power costs, and the level the player's records keep for its type (1 without one).
bool DescribeHero( const Player &p, int32_t id, InfoDescription &d ) {
	if ( !DescribeUnit( p, id, d ) ) {
		return false;
	}
	const UnitTypeRecord *t = ProducedUnitRow( id );
	d.population = false;
	d.costs[2] = ProducedUnitValue::PowerCost( *t );
	SetStock( p, d );
	SetIcons( HERO_COST_ICONS[SideRowOf( p )], d );
	StoredTypeRecord record;
	const uint32_t	 level = g_UnitManager.FindStoredTypeRecord( g_PlayerManager.GetLocalPlayerSlot(), id, record ) ? record.level : 1u;
	Q_String		 label;
	Text( TEXT_LEVEL, label );
	d.extra.AssignNarrow( ( std::string( label.GetNarrow() ) + " " + std::to_string( level ) ).c_str() );
	return true;
}

bool DescribeTechnique( const Player &p, int32_t id, int32_t flags, InfoDescription &d ) {
	const TechniqueTypeRecord *t = TechniqueRow( id );
	if ( t == nullptr ) {
		return false;
	}
	Q_String text;
	d.title = Text( TechniqueValue::NameText( *t ), text ) ? text : Q_String( "" );
	if ( ( flags & 1 ) != 0 ) {
		uint32_t food = 0, ore = 0, power = 0;
		if ( g_BuildingServices.getTechniqueCost != nullptr ) {
			g_BuildingServices.getTechniqueCost( id, g_PlayerManager.GetLocalPlayerSlot(), food, ore, power );
		}
		d.hasCosts = true;
		d.costs[0] = static_cast<int32_t>( food );
		d.costs[1] = static_cast<int32_t>( ore );
		d.costs[2] = static_cast<int32_t>( power );
		SetStock( p, d );
		SetIcons( COST_ICONS[SideRowOf( p )], d );
		const int32_t  needs[1] = { TechniqueValue::RequiredBuilding( *t ) };
		TrainShortfall lack;
		GetResearchShortfall( id, g_PlayerManager.GetLocalPlayerSlot(), lack );
		Requirement( lack, needs, 1, d );
	}
	if ( Text( TechniqueValue::DescriptionText( *t ), text ) ) {
		d.description = text;
	} else {
		d.description.AssignNarrow( Filled( TEXT_RESEARCHED_IN, ( TechniqueValue::ResearchTime( *t ) + 999 ) / 1000 ).c_str() );
	}
	return true;
}

// The gear's name and effect; purchase costs before it is bought, use costs after when they apply; once bought,
// how long its effect lasts.
bool DescribeGear( const Player &p, int32_t id, int32_t flags, InfoDescription &d ) {
	const BattleGearTypeRecord *g = GetBattleGearRow( id );
	if ( g == nullptr ) {
		return false;
	}
	const NameTwentyValueRecord *effect = GetEffectTypeRow( BattleGearFields::EffectType( *g ) );
	d.title = g->field3;
	Q_String text;
	if ( effect != nullptr && EntryText( effect->field7, text ) ) {
		d.description = text;
	}
	const bool purchased = ( flags & 1 ) != 0, purchase = ( flags & 2 ) != 0, use = ( flags & 4 ) != 0;
	if ( purchase || use ) {
		d.hasCosts = true;
		d.costs[0] = purchase ? BattleGearFields::PurchaseFood( *g ) : BattleGearFields::UseFood( *g );
		d.costs[1] = purchase ? BattleGearFields::PurchaseOre( *g ) : BattleGearFields::UseOre( *g );
		d.costs[2] = purchase ? BattleGearFields::PurchasePower( *g ) : BattleGearFields::UsePower( *g );
		SetStock( p, d );
		SetIcons( COST_ICONS[SideRowOf( p )], d );
	}
	if ( purchased ) {
		const float seconds = effect != nullptr ? EffectTypeFields::RechargeSeconds( *effect ) : 0.0f;
		if ( seconds != 0.0f ) {
			char number[32];
			std::snprintf( number, sizeof( number ), "%0.1f ", static_cast<double>( seconds ) );
			Text( TEXT_SECONDS, text );
			d.requirement.AssignNarrow( ( std::string( number ) + text.GetNarrow() ).c_str() );
		} else if ( Text( TEXT_NO_DURATION, text ) ) {
			d.requirement = text;
		}
	}
	return true;
}

bool DescribeSpell( const Player &p, int32_t id, InfoDescription &d ) {
	const NameTwentyValueRecord *s = id >= 0 && id < NUM_GLOBAL_SPELL_TYPES ? DatLoader::GetGlobalSpellType( id ) : nullptr;
	if ( s == nullptr || s->present == 0 ) {
		return false;
	}
	d.title = s->field3;
	d.hasCosts = true;
	d.costs[2] = GlobalSpellFields::Cost( *s );
	SetStock( p, d );
	SetIcons( COST_ICONS[SideRowOf( p )], d );
	// the type's description, then how long a cast lasts
	std::string line;
	Q_String	text;
	if ( EntryText( GlobalSpellFields::DescriptionEntry( *s ), text ) ) {
		line = text.GetNarrow();
	}
	if ( GlobalSpellFields::DurationSeconds( *s ) > 0 ) {
		line += ( line.empty() ? "" : " " ) + Filled( TEXT_LASTS, GlobalSpellFields::DurationSeconds( *s ) );
	}
	d.description.AssignNarrow( line.c_str() );
	return true;
}

bool DescribeEffect( int32_t id, InfoDescription &d ) {
	const NameTwentyValueRecord *e = GetEffectTypeRow( id );
	if ( e == nullptr ) {
		return false;
	}
	d.title = NameOf( e->field6, e->field3 );
	Q_String text;
	if ( EntryText( e->field7, text ) ) {
		d.description = text;
	}
	return true;
}

// A map object type: its name and description texts (the name its row carries without a text).
bool DescribeObjectType( int32_t type, InfoDescription &d ) {
	const ObjectTypeRecord *row = type >= 0 ? DatLoader::GetObjectType( type ) : nullptr;
	const ObjectTypeValues *values = GetObjectTypeValues( type );
	if ( row == nullptr || row->present == 0 || values == nullptr ) {
		return false;
	}
	Q_String text;
	d.title = Text( values->nameText, text ) ? text : row->field3;
	if ( Text( values->descriptionText, text ) ) {
		d.description = text;
	}
	return true;
}

// A place of power: the name of the map object it stands on, the description of its type.
bool DescribePlace( int32_t id, InfoDescription &d ) {
	const PlaceOfPower *place = g_PlaceOfPowerManager.FindById( id );
	if ( place == nullptr ) {
		return false;
	}
	const Object *host = place->hostObject != PlaceOfPower::NO_HOST ? g_ObjectManager.Resolve( ObjectHandle( place->hostObject ) ) : nullptr;
	if ( host != nullptr ) {
		DescribeObjectType( host->GetType(), d );
	}
	const PlaceOfPowerTypeRecord *t = DatLoader::GetPlaceOfPowerType( place->type );
	if ( t != nullptr && t->present != 0 ) {
		d.description = t->field3;
	}
	return true;
}

bool Describe( int32_t content, int32_t id, int32_t flags, InfoDescription &d ) {
	const Player *p = Local();
	if ( p == nullptr ) {
		return false;
	}
	switch ( content ) {
		case InfoSubPanel::CONTENT_BUILDING: return DescribeBuilding( *p, id, d );
		case InfoSubPanel::CONTENT_UNIT: return DescribeUnit( *p, id, d );
		case InfoSubPanel::CONTENT_HERO: return DescribeHero( *p, id, d );
		case InfoSubPanel::CONTENT_TECHNIQUE: return DescribeTechnique( *p, id, flags, d );
		// flag 8: a gameplay effect of the unit card, not a gear
		case InfoSubPanel::CONTENT_GEAR: return ( flags & 8 ) != 0 ? DescribeEffect( id, d ) : DescribeGear( *p, id, flags, d );
		case InfoSubPanel::CONTENT_SPELL: return DescribeSpell( *p, id, d );
		case InfoSubPanel::CONTENT_OBJECT: return DescribeObjectType( id, d );
		case InfoSubPanel::CONTENT_PLACE_OF_POWER: return DescribePlace( id, d );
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
	// the skin and cost icons are interface animations of the image controls
	i.setImage = []( Q_Control *control, int32_t animation ) {
		if ( control != nullptr && control->GetControlType() == 0 ) {
			static_cast<Q_ImageControl *>( control )->SetImage( animation );
		}
	};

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
