// The console's service tables in the running game: the entries still null are listed by name (read from the
// header in declaration order) and those whose owners are in the tree must be bound; and what the bound entries do,
// through the console's own frame and presses.

#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SampleGameFixture.h"

#include "app/AppStartup.h"
#include "app/GameOptions.h"
#include "buildings/BuildingServices.h"
#include "base/Q_BitArray.h"
#include "database/RulesRecords.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyActions.h"
#include "hud/IconSpritePool.h"
#include "hud/InfoPanel.h"
#include "hud/MinimapView.h"
#include "hud/Objectives.h"
#include "render/device/Q_Rasterizer.h"
#include "hud/SelectionManager.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "qz/SourceDir.h"
#include "script/ScriptManager.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "world/PlayerManager.h"

namespace {

struct ConsoleTable {
	const char *global;
	const char *type;
	const void *table;
	size_t		size;
};

const ConsoleTable TABLES[] = {
	{ "g_GameConsoleServices", "GameConsoleServices", &g_GameConsoleServices, sizeof( GameConsoleServices ) },
	{ "g_ConsoleTargeting", "ConsoleTargeting", &g_ConsoleTargeting, sizeof( ConsoleTargeting ) },
};

// Entries whose owners are in the tree; none may stay null in the game build.
const std::set<std::string> BOUND = {
	"g_GameConsoleServices.getLocalSlot",
	"g_GameConsoleServices.getPlayer",
	"g_GameConsoleServices.hasLeftGame",
	"g_GameConsoleServices.getGameType",
	"g_GameConsoleServices.isNetworkGame",
	"g_GameConsoleServices.isPaused",
	"g_GameConsoleServices.isReplay",
	"g_GameConsoleServices.getGameTime",
	"g_GameConsoleServices.getScriptTimer",
	"g_GameConsoleServices.areCostsEnabled",
	"g_GameConsoleServices.getRelation",
	"g_GameConsoleServices.getHealthThresholds",
	"g_GameConsoleServices.getSelectedUnitCount",
	"g_GameConsoleServices.getSelectedUnit",
	"g_GameConsoleServices.getFocusType",
	"g_GameConsoleServices.getSelectedBuilding",
	"g_GameConsoleServices.getSelectedObject",
	"g_GameConsoleServices.setFocusType",
	"g_GameConsoleServices.selectOnlyUnit",
	"g_GameConsoleServices.deselectUnit",
	"g_GameConsoleServices.clearSelections",
	"g_GameConsoleServices.clearBuildingSelection",
	"g_GameConsoleServices.getFocusUnitSet",
	"g_GameConsoleServices.hasIdleWorker",
	"g_GameConsoleServices.hasBurningBuilding",
	"g_GameConsoleServices.selectNextIdleWorker",
	"g_GameConsoleServices.selectNextBurningBuilding",
	"g_GameConsoleServices.getUnitType",
	"g_GameConsoleServices.getBuildingType",
	"g_GameConsoleServices.getTechnique",
	"g_GameConsoleServices.getTechLevel",
	"g_GameConsoleServices.getRequiredTechLevel",
	"g_GameConsoleServices.isUnitTypeOffered",
	"g_GameConsoleServices.isUnitTypeHeld",
	"g_GameConsoleServices.hasResearched",
	"g_GameConsoleServices.isResearching",
	"g_GameConsoleServices.isUpgradeQueued",
	"g_GameConsoleServices.canTrainUnit",
	"g_GameConsoleServices.canResearchTechnique",
	"g_GameConsoleServices.canBuildBuilding",
	"g_GameConsoleServices.canUpgradeBuilding",
	"g_GameConsoleServices.openInGameMenu",
	"g_GameConsoleServices.openObjectives",
	"g_GameConsoleServices.togglePlayerPanel",
	"g_GameConsoleServices.setCursorSide",
	"g_GameConsoleServices.followUnit",
	"g_GameConsoleServices.playVoice",
	"g_GameConsoleServices.setClockPaused",
	"g_GameConsoleServices.getDragScroll",
	"g_GameConsoleServices.getMousePosition",
	"g_GameConsoleServices.getTickCount",
	"g_GameConsoleServices.getInputContext",
	"g_GameConsoleServices.pushInputContext",
	"g_GameConsoleServices.popInputContext",
	"g_GameConsoleServices.getText",
	"g_GameConsoleServices.canCastSpell",
	"g_GameConsoleServices.getSpellCost",
	"g_GameConsoleServices.canPurchaseGear",
	"g_GameConsoleServices.setGearRangePreview",
	"g_GameConsoleServices.getCommandKey",
	"g_GameConsoleServices.getUnitGear",
	"g_GameConsoleServices.getObjectGear",
	"g_GameConsoleServices.forgetGearIcon",
	"g_GameConsoleServices.getUnitTechnique",
	"g_GameConsoleServices.setStepFactor",
	"g_ConsoleTargeting.startMode",
	"g_ConsoleTargeting.clearMode",
	"g_ConsoleTargeting.showCursor",
	"g_ConsoleTargeting.placeBuilding",
	"g_ConsoleTargeting.cancelPlacement",
	"g_ConsoleTargeting.aimSpell",
	"g_ConsoleTargeting.aimGear",
};

std::string HeaderText() {
	std::ifstream	  in( std::string( QZ_SOURCE_DIR ) + "/hud/GameConsole.h" );
	std::stringstream text;
	text << in.rdbuf();
	// comments out: "//" to the line's end and "/* */" blocks
	const std::string source = text.str();
	std::string		  out;
	for ( size_t i = 0; i < source.size(); i++ ) {
		if ( source.compare( i, 2, "//" ) == 0 ) {
			i = source.find( '\n', i );
			if ( i == std::string::npos ) {
				break;
			}
		} else if ( source.compare( i, 2, "/*" ) == 0 ) {
			i = source.find( "*/", i + 2 );
			if ( i == std::string::npos ) {
				break;
			}
			i++;
			continue;
		}
		out += source[i];
	}
	return out;
}

// The entry names of a struct in declaration order: the name of each member's first "( *name )".
std::vector<std::string> EntryNames( const std::string &text, const std::string &type ) {
	const size_t at = text.find( "struct " + type + " {" );
	if ( at == std::string::npos ) {
		return {};
	}
	std::vector<std::string> names;
	std::string				 declaration;
	int						 parens = 0;
	for ( size_t i = text.find( '{', at ) + 1; i < text.size() && text[i] != '}'; i++ ) {
		const char c = text[i];
		parens += c == '(' ? 1 : c == ')' ? -1 :
											0;
		if ( c != ';' || parens != 0 ) {
			declaration += c;
			continue;
		}
		std::string	 name;
		const size_t star = declaration.find( "( *" );
		if ( star != std::string::npos ) {
			for ( size_t k = star + 3; k < declaration.size() && ( std::isalnum( (unsigned char)declaration[k] ) || declaration[k] == '_' ); k++ ) {
				name += declaration[k];
			}
		}
		names.push_back( name );
		declaration.clear();
	}
	return names;
}

class GameConsoleServicesTest : public SampleGameTest {
protected:
	void Start() {
		ASSERT_NO_FATAL_FAILURE( StartGame() );
		console = static_cast<GameConsole *>( g_GameInterface.console );
		ASSERT_NE( console, nullptr );
		local = g_PlayerManager.GetLocalPlayerSlot();
		player = g_PlayerManager.GetPlayer( local );
		ASSERT_NE( player, nullptr );
	}
	Unit *FirstUnit( bool worker ) const {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
			if ( !u->IsDead() && u->IsWorkerType() == worker ) {
				return u;
			}
		}
		return nullptr;
	}
	std::string Text( int32_t id ) const {
		const std::u16string &t = static_cast<Q_TextControl *>( console->Control( id ) )->GetText();
		return std::string( t.begin(), t.end() );
	}
	void Press( int32_t code, int32_t id ) { console->OnCommand( code, console->Control( id ), 0 ); }

	GameConsole *console = nullptr;
	int32_t		 local = -1;
	Player		*player = nullptr;
};

TEST_F( GameConsoleServicesTest, TheGameBuildBindsEveryConsoleEntryWhoseOwnerIsInTheTree ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const std::string	  text = HeaderText();
	std::set<std::string> seen;
	std::string			  nulls;
	for ( const ConsoleTable &t : TABLES ) {
		const std::vector<std::string> names = EntryNames( text, t.type );
		ASSERT_EQ( names.size() * sizeof( void ( * )() ), t.size ) << t.type << ": the entries read do not fill the struct";
		for ( size_t i = 0; i < names.size(); i++ ) {
			void ( *entry )() = nullptr;
			std::memcpy( &entry, static_cast<const unsigned char *>( t.table ) + i * sizeof( entry ), sizeof( entry ) );
			const std::string full = std::string( t.global ) + "." + names[i];
			seen.insert( full );
			if ( entry == nullptr ) {
				nulls += "  " + full + "\n";
				EXPECT_EQ( BOUND.count( full ), 0u ) << full << " is null although its owner is in the tree";
			}
		}
	}
	for ( const std::string &name : BOUND ) {
		EXPECT_EQ( seen.count( name ), 1u ) << name << " names no entry";
	}
	std::printf( "null console entries of the game build:\n%s", nulls.c_str() );
}

TEST_F( GameConsoleServicesTest, SessionEntriesFollowTheGame ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const GameConsoleServices &s = g_GameConsoleServices;

	// a skirmish is game type 2 as a playback is: only the replay file's playback is a replay
	const int32_t type = g_GameOptions.gameType;
	g_GameOptions.gameType = 2;
	EXPECT_FALSE( s.isReplay() );
	console->Refresh();
	EXPECT_NE( console->GetCardKind(), -1 ) << "no replay panel in a skirmish";
	g_GameOptions.gameType = type;

	// the replay panel's speeds are the turn controller's step-length factor; one not above 0 is refused
	s.setStepFactor( 0.5f );
	EXPECT_EQ( g_TurnController.timeScale, 0.5f );
	for ( float bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() } ) {
		s.setStepFactor( bad );
		EXPECT_EQ( g_TurnController.timeScale, 0.5f ) << bad;
	}
	s.setStepFactor( 1.0f );

	// the rules' two health thresholds, low then middle
	ASSERT_NE( g_GameConstants, nullptr );
	float low = -1.0f, middle = -1.0f;
	s.getHealthThresholds( low, middle );
	EXPECT_EQ( low, static_cast<float>( g_GameConstants->field20 ) );
	EXPECT_EQ( middle, static_cast<float>( g_GameConstants->field21 ) );

	// the scripts' countdown is the console's timer
	uint32_t left = 0;
	EXPECT_FALSE( s.getScriptTimer( left ) );
	Q_String caption;
	g_ScriptManager.StartCountdown( 65000, caption );
	ASSERT_TRUE( s.getScriptTimer( left ) );
	EXPECT_LE( left, 65000u );
	EXPECT_GT( left, 60000u );
	console->UpdateScriptTimer();
	EXPECT_FALSE( console->Control( 1881 )->IsHidden() );
	EXPECT_EQ( Text( 1881 ).substr( 0, 3 ), "01:" ) << Text( 1881 );
	g_ScriptManager.KillCountdown();
	EXPECT_FALSE( s.getScriptTimer( left ) );
	console->UpdateScriptTimer();
	EXPECT_TRUE( console->Control( 1881 )->IsHidden() );

	// no camera drag at rest
	int32_t x = 0, y = 0;
	EXPECT_FALSE( s.getDragScroll( x, y ) );
}

TEST_F( GameConsoleServicesTest, TheSpellPanelDimsWhatTheLocalPlayerCannotCastAndPreviewsTheCost ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const GameConsoleServices &s = g_GameConsoleServices;
	int32_t					   slot = -1, spell = -1;
	for ( int32_t k = 0; k < 5 && slot < 0; k++ ) {
		if ( s.getSpellCost( GameConsole::SpellOfSlot( console->GetSide(), k ) ) > 0 ) {
			slot = k;
			spell = GameConsole::SpellOfSlot( console->GetSide(), k );
		}
	}
	ASSERT_GE( slot, 0 ) << "the sample has a spell of the side with a cost";
	const int32_t cost = s.getSpellCost( spell );
	EXPECT_EQ( s.getSpellCost( -1 ), -1 );
	EXPECT_EQ( s.getSpellCost( 10 ), -1 );

	g_PlayerManager.SetCostsEnabled( true );
	g_GlobalSpellManager.SetMayCast( local, true );
	g_GlobalSpellManager.SetTypeAvailable( local, spell, true );
	s.clearSelections();
	console->SetSpellPanelOpen( true );
	Q_Control *button = console->Control( 35 + slot );

	struct Case {
		uint32_t levels;
		bool	 castable;
	} cases[] = { { 0, false }, { static_cast<uint32_t>( cost ), true } };
	for ( const Case &c : cases ) {
		player->SetPowerLevels( c.levels, true );
		EXPECT_EQ( s.canCastSpell( spell, local ), c.castable ) << c.levels;
		console->Refresh();
		ASSERT_EQ( console->GetCardKind(), GameConsole::KIND_SPELLS );
		EXPECT_FALSE( button->IsHidden() );
		EXPECT_EQ( button->IsDisabled(), !c.castable ) << c.levels << " levels";
	}
	// the same spell for another player who may not cast: the test reads that player only
	const int32_t other = local == 0 ? 1 : 0;
	g_GlobalSpellManager.SetMayCast( other, false );
	EXPECT_FALSE( s.canCastSpell( spell, other ) );

	// hovering previews: with no levels the first cost icons turn red and show
	player->SetPowerLevels( 0, true );
	console->RefreshPowerIcons( true );
	EXPECT_TRUE( console->PowerIcon( 0 )->IsHidden() );
	Press( NOTIFY_BUTTON_MOUSE_ENTER, 35 + slot );
	EXPECT_FALSE( console->PowerIcon( 0 )->IsHidden() );
	Q_Color red;
	console->PowerIcon( 0 )->GetColor( red );
	EXPECT_EQ( red.GetRed(), 255u );
	EXPECT_EQ( red.GetBlue(), 0u );
	Press( NOTIFY_BUTTON_MOUSE_LEAVE, 35 + slot );
	EXPECT_TRUE( console->PowerIcon( 0 )->IsHidden() );

	// a press on a spell that cannot be cast aims nothing; a castable one starts the spell targeting
	Press( NOTIFY_BUTTON_DOWN, 35 + slot );
	EXPECT_NE( g_GameMouse.GetMode(), GameMouse::MODE_GLOBAL_SPELL );
	player->SetPowerLevels( static_cast<uint32_t>( cost ), true );
	Press( NOTIFY_BUTTON_DOWN, 35 + slot );
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_GLOBAL_SPELL );
	EXPECT_EQ( g_GameMouse.GetTargetedSpell(), spell );
}

TEST_F( GameConsoleServicesTest, QuickButtonsSelectTheNextIdleWorkerAndFollowTheUnit ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const GameConsoleServices &s = g_GameConsoleServices;
	Unit					  *soldier = FirstUnit( false );
	ASSERT_NE( soldier, nullptr );
	// the starting workers are idle once the first steps have run (the sample map is so small that the camera's
	// bounds hold it at the middle, so where it centres cannot be seen here)
	ASSERT_TRUE( RunSteps( 5 ) );
	ASSERT_TRUE( s.hasIdleWorker( local ) );
	// the quick button and the idle-worker key each select the next idle worker alone
	for ( int32_t viaKey = 0; viaKey < 2; viaKey++ ) {
		s.clearSelections();
		g_SelectionManager.AddUnit( soldier, true );
		if ( viaKey != 0 ) {
			hotkeys::Run( 166, true, 0 );
		} else {
			Press( NOTIFY_BUTTON_CLICKED, 28 );
		}
		ASSERT_EQ( g_SelectionManager.GetUnitCount(), 1u ) << viaKey;
		const Unit *worker = g_SelectionManager.GetUnit( 0 );
		EXPECT_TRUE( worker->IsWorkerType() && worker->IsIdle() ) << viaKey;
		EXPECT_EQ( worker->GetPlayer(), local );
	}
	const Unit *worker = g_SelectionManager.GetUnit( 0 );

	// the worker's portrait cell: down follows it, up stops
	console->Refresh();
	Press( NOTIFY_BUTTON_DOWN, 103 );
	EXPECT_TRUE( g_GameCamera.IsFollowing() );
	Press( NOTIFY_BUTTON_UP, 103 );
	EXPECT_FALSE( g_GameCamera.IsFollowing() );

	// next alert: enabled while an attack ping lives
	console->UpdateQuickButtons();
	EXPECT_TRUE( console->Control( 32 )->IsDisabled() );
	g_ConsoleAlerts.AddAttackPing( worker->position, 0 );
	console->UpdateQuickButtons();
	EXPECT_FALSE( console->Control( 32 )->IsDisabled() );
}

TEST_F( GameConsoleServicesTest, SelectionAndTypeEntriesReadTheGame ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const GameConsoleServices &s = g_GameConsoleServices;
	Unit					  *unit = FirstUnit( true );
	ASSERT_NE( unit, nullptr );

	// the focus unit set: the synchronised selection's bits, once the selection commands have run
	s.clearSelections();
	g_SelectionManager.AddUnit( unit, true );
	ASSERT_TRUE( RunSteps( 10 ) );
	Q_BitArray bits;
	ASSERT_TRUE( s.getFocusUnitSet( local, unit->GetUnitType(), bits ) );
	EXPECT_EQ( bits.GetSetCount(), 1u );
	EXPECT_FALSE( s.getFocusUnitSet( -1, unit->GetUnitType(), bits ) );

	// a type switched off is not offered
	const int32_t type = unit->GetUnitType();
	EXPECT_TRUE( s.isUnitTypeOffered( type, local ) );
	g_UnitManager.SetTypeEnabled( type, false );
	EXPECT_FALSE( s.isUnitTypeOffered( type, local ) );
	g_UnitManager.SetTypeEnabled( type, true );
	EXPECT_FALSE( s.isUnitTypeOffered( type, -1 ) );

	// nothing is researched at the start
	for ( int32_t t = 0; t < 69; t++ ) {
		EXPECT_FALSE( s.isResearching( local, t ) ) << t;
	}
}

// The pointer on a pixel of the control (false when none of its pixels is free of the other console buttons
// before it in the help order).
bool PointAt( const Q_Control *c ) {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	for ( uint32_t py = 0; py < h; py += 2 ) {
		for ( uint32_t px = 0; px < w; px += 2 ) {
			float x = 0.0f, y = 0.0f;
			GameInterface::PixelToRelative( x, y, static_cast<int32_t>( px ), static_cast<int32_t>( py ) );
			if ( c->HitTest( x, y ) ) {
				g_GameInterface.mouseX = static_cast<int32_t>( px );
				g_GameInterface.mouseY = static_cast<int32_t>( py );
				return true;
			}
		}
	}
	return false;
}

// The help box of the button under the pointer, by selection kind: a panel button's command text in the console
// box, a spell's description and a train entry's unit type in the card box.
TEST_F( GameConsoleServicesTest, TheHelpOfTheButtonUnderThePointerShowsAfterTheHover ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	InfoPanel *info = g_GameInterface.GetInfoPanel();
	ASSERT_NE( info, nullptr );
	Building *keep = FirstBuildingOf( local, player->side == 2 ? 12 : 13 );
	ASSERT_NE( keep, nullptr );
	struct Case {
		const char *what;
		int32_t		control;
		int32_t		box;
		int32_t		content;
	} cases[] = {
		{ "idle worker", 28, 0, InfoSubPanel::CONTENT_COMMAND },
		{ "spell", -1, 1, InfoSubPanel::CONTENT_SPELL },
		{ "train", 35, 1, InfoSubPanel::CONTENT_UNIT },
	};
	uint32_t t = 1000;
	for ( const Case &c : cases ) {
		g_GameConsoleServices.clearSelections();
		int32_t control = c.control;
		if ( c.content == InfoSubPanel::CONTENT_SPELL ) {
			console->SetSpellPanelOpen( true );
			control = 35;
			while ( control < 40 && g_GameConsoleServices.getSpellCost( GameConsole::SpellOfSlot( console->GetSide(), control - 35 ) ) < 0 ) {
				control++;
			}
		} else if ( c.content == InfoSubPanel::CONTENT_UNIT ) {
			g_BuildingServices.setSelectedBuilding( keep );
		}
		console->Refresh();
		console->UpdateQuickButtons();
		ASSERT_FALSE( console->Control( control )->IsHidden() ) << c.what;
		ASSERT_TRUE( PointAt( console->Control( control ) ) ) << c.what;
		for ( int i = 0; i < 3; i++, t += 1000 ) {
			info->UpdateAt( t );
			console->ShowHelp();
		}
		EXPECT_TRUE( info->IsDescriptionVisible() ) << c.what;
		const int32_t content = info->GetSubPanel( c.box ).GetContent();
		EXPECT_TRUE( content == c.content || ( c.content == InfoSubPanel::CONTENT_UNIT && content == InfoSubPanel::CONTENT_HERO ) )
			<< c.what << ": " << content;
		console->SetSpellPanelOpen( false );
	}
}

} // namespace

namespace {

// A hero's four gear take the card slots of its type's four gear fields; the gear keys use the slot they name.
TEST_F( GameConsoleServicesTest, AHerosGearTakesItsTypesCardSlotsAndTheGearKeysUseThem ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const GameConsoleServices &s = g_GameConsoleServices;
	const Unit				  *first = FirstUnit( false ) != nullptr ? FirstUnit( false ) : FirstUnit( true );
	ASSERT_NE( first, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( first->position.x, first->position.y, first->position.z );
	Unit *hero = g_UnitManager.CreateUnit( 3, local, at, 1.0f, -1, false );
	ASSERT_NE( hero, nullptr );
	const uint32_t handle = static_cast<uint32_t>( hero->GetHandle() );

	// the sample hero type carries gear 1, 3, 42 and 13 in that order; gear 3 must be bought first
	std::map<int32_t, ConsoleGearView> byType;
	ConsoleGearView					   view;
	for ( uint32_t k = 0; k < 8 && s.getUnitGear( handle, k, view ); k++ ) {
		byType[view.type] = view;
	}
	const int32_t order[4] = { 1, 3, 42, 13 };
	ASSERT_EQ( byType.size(), 4u );
	for ( int32_t slot = 0; slot < 4; slot++ ) {
		ASSERT_EQ( byType.count( order[slot] ), 1u ) << "gear " << order[slot];
		const ConsoleGearView &g = byType[order[slot]];
		EXPECT_EQ( g.cardSlot, slot ) << "gear " << g.type;
		EXPECT_EQ( g.id, g_BattleGearManager.FindUnitGear( hero, g.type )->id );
	}
	EXPECT_TRUE( byType[1].purchased );
	EXPECT_FALSE( byType[3].purchased ) << "the Blessed Blade is for sale";
	EXPECT_EQ( byType[42].activation, 1 ) << "Healing Touch is aimed";
	EXPECT_FALSE( s.getUnitGear( handle, 4, view ) );
	EXPECT_FALSE( s.getUnitGear( 0xFFFFFFFFu, 0, view ) ) << "no unit, no gear";

	// gear given by a script that the type does not carry takes its gear type's own card slot (Healing Touch's 2)
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( const_cast<Unit *>( first ), 42, false ) );
	const uint32_t firstHandle = static_cast<uint32_t>( first->GetHandle() );
	bool		   found = false;
	for ( uint32_t k = 0; k < 8 && s.getUnitGear( firstHandle, k, view ); k++ ) {
		if ( view.type == 42 ) {
			found = true;
			EXPECT_EQ( view.cardSlot, 2 );
		}
	}
	EXPECT_TRUE( found );

	// the hero alone selected: the key of card slot 2 aims its Healing Touch
	g_SelectionManager.ClearSelection();
	g_SelectionManager.AddUnit( hero, false );
	ASSERT_TRUE( byType[42].ready );
	hotkeys::Run( 89, true, 0 );
	EXPECT_EQ( g_GameMouse.GetMode(), 9 ) << "the gear targeting";
	g_GameMouse.SetMode( 0 );
	g_SelectionManager.ClearSelection();
}

// The battle-gear service's recharge hook: a recharging gear of the selected hero gets a timed icon over its card
// slot, drawn by the card while the icon lives and forgotten by the gear when it ends; technique 1 applied to the
// hero marks slot 4 with its unit-card icon.
TEST_F( GameConsoleServicesTest, ARechargingGearGetsItsTimedIconAndATechniqueMarksTheUnitCard ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	const Unit *first = FirstUnit( false ) != nullptr ? FirstUnit( false ) : FirstUnit( true );
	ASSERT_NE( first, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( first->position.x, first->position.y, first->position.z );
	Unit *hero = g_UnitManager.CreateUnit( 3, local, at, 1.0f, -1, false );
	ASSERT_NE( hero, nullptr );
	g_SelectionManager.ClearSelection();
	g_SelectionManager.AddUnit( hero, false );
	BattleGear *touch = g_BattleGearManager.FindUnitGear( hero, 42 );
	ASSERT_NE( touch, nullptr );

	BattleGear::OnRechargeStarted( 60000, touch );
	ASSERT_NE( touch->rechargeIcon, 0u ) << "the hook gave the gear an icon";
	const HICONSPRITE icon = g_IconSpritePool.FindLive( touch->rechargeIcon );
	ASSERT_NE( ResolvePoolHandle( icon ), nullptr );
	float x = 0.0f, y = 0.0f;
	console->Control( 37 )->GetPosition( x, y );
	EXPECT_EQ( ResolvePoolHandle( icon )->x, x ) << "over card slot 2, the Healing Touch's";
	EXPECT_EQ( ResolvePoolHandle( icon )->duration, 60000u );
	console->Refresh();
	EXPECT_GE( g_IconSpritePool.GetDrawCount(), 1u ) << "the card draws it";
	g_IconSpritePool.Release( icon );
	EXPECT_EQ( touch->rechargeIcon, 0u ) << "the gear forgets an icon that ended";

	ASSERT_TRUE( hero->AddTechnique( 1, false ) );
	console->Refresh();
	Q_Control *mark = console->Control( 39 );
	EXPECT_FALSE( mark->IsHidden() );
	EXPECT_TRUE( mark->IsDisabled() ) << "a read-only mark";
	EXPECT_EQ( static_cast<Q_ButtonControl *>( mark )->GetBackgroundImage(), 1151 );
	g_SelectionManager.ClearSelection();
}

} // namespace

TEST_F( GameConsoleServicesTest, AHintShowsOnTheConsoleAndFadesOutAfterItsTime ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	Q_String expected;
	ASSERT_TRUE( g_ObjectiveServices.getText != nullptr && g_ObjectiveServices.getText( 31, expected ) );
	Q_TextControl *hint = dynamic_cast<Q_TextControl *>( console->Control( 1879 ) );
	ASSERT_NE( hint, nullptr );
	const uint32_t start = 1000;
	g_Objectives.AddHintText( 31, start );
	g_Objectives.UpdateHints( start );
	EXPECT_EQ( hint->GetText(), std::u16string( expected.GetBuffer(), expected.GetLength() ) );
	EXPECT_GT( expected.GetLength(), 0u );
	EXPECT_FALSE( hint->IsHidden() );
	EXPECT_NEAR( hint->GetTextColor().GetAlpha(), 0.1f, 0.01f ) << "it fades in";
	for ( int32_t i = 0; i < 12; i++ ) {
		g_Objectives.UpdateHints( start + 100 );
	}
	EXPECT_NEAR( hint->GetTextColor().GetAlpha(), 1.0f, 0.01f );
	// after 25 seconds it fades out over ten updates and is hidden
	for ( int32_t i = 0; i < 9; i++ ) {
		g_Objectives.UpdateHints( start + 25001 );
	}
	EXPECT_FALSE( hint->IsHidden() ) << "still fading";
	g_Objectives.UpdateHints( start + 25001 );
	g_Objectives.UpdateHints( start + 25001 );
	EXPECT_TRUE( hint->IsHidden() );
}

// An attack on the local player's forces pings the console and says so in red (the interface text of its kind); a
// console that is off the window stack, as the menu scene's game has one behind the menus, takes no ping and says
// nothing, and its minimap is not drawn.
TEST_F( GameConsoleServicesTest, AttackPingsSpeakOnlyWhileTheConsoleIsShown ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	Unit *soldier = FirstUnit( false );
	ASSERT_NE( soldier, nullptr );
	GameInterface &gi = g_GameInterface;
	ASSERT_NE( gi.console, nullptr );
	auto pings = [] {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < ConsoleAlerts::PINGS; i++ ) {
			n += g_ConsoleAlerts.GetPing( i ).active ? 1u : 0u;
		}
		return n;
	};
	auto saysUnderAttack = [] {
		for ( uint32_t i = 0; const OverlayTextLine *l = g_MessageOverlay.GetLine( i ); i++ ) {
			if ( l->line.GetText() == u"Your forces are under attack!" ) {
				return true;
			}
		}
		return false;
	};

	WindowManager::RemoveWindow( gi.console );
	g_ConsoleAlerts.AddAttackPing( soldier->position, 0 );
	EXPECT_EQ( pings(), 0u ) << "a console off the stack took a ping";
	EXPECT_FALSE( saysUnderAttack() );
	EXPECT_TRUE( g_MinimapViewServices.isConsoleHidden() ) << "the minimap of a console off the stack is drawn";

	gi.PushScreen( gi.console, false );
	EXPECT_FALSE( g_MinimapViewServices.isConsoleHidden() );
	g_ConsoleAlerts.AddAttackPing( soldier->position, 0 );
	EXPECT_EQ( pings(), 1u );
	EXPECT_TRUE( saysUnderAttack() ) << "the ping's message is not the text of its kind";
}
