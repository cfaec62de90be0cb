#include "hud/GameConsole.h"
#include "hud/ConsoleLayout.h"

#include "buildings/BuildingCommandSlots.h"
#include "hud/GameInterface.h"
#include "hud/InfoPanel.h"
#include "units/BuildButtonSlots.h"

/*
===============================================================================

	The console's help texts: the information panel's box for the button
	under the pointer, asked every frame (the panel shows it once the
	pointer has rested long enough). Panel buttons first, then the card of
	the selection kind.

===============================================================================
*/

namespace {


using namespace ConsoleLayout;

} // namespace

/*
================
GameConsole::HelpControlAt

The id of the first shown control of the given ids under the pointer, -1 none.
================
*/
int32_t GameConsole::HelpControlAt( float x, float y, int32_t first, int32_t last ) const {
	for ( int32_t id = first; id <= last; id++ ) {
		const Q_Control *c = Control( id );
		if ( c != nullptr && !c->IsHidden() && c->HitTest( x, y ) ) {
			return id;
		}
	}
	return -1;
}

/*
================
GameConsole::ShowHelp
================
*/
void GameConsole::ShowHelp() {
	InfoPanel *info = g_GameInterface.GetInfoPanel();
	float	   x = 0.0f, y = 0.0f;
	if ( info == nullptr || !bound || ( g_GameConsoleServices.isPaused != nullptr && g_GameConsoleServices.isPaused() ) || g_GameConsoleServices.getMousePosition == nullptr ||
		 !g_GameConsoleServices.getMousePosition( x, y ) ) {
		return;
	}
	// idle worker, next alert, burning building, players, signal A, objectives, menu, signal B
	const int32_t panel[8][2] = { { 28, 17 }, { 32, 18 }, { 31, 19 }, { 2, 12 }, { 34, 22 }, { 1, 14 }, { 0, 13 }, { 33, 21 } };
	for ( const auto &p : panel ) {
		if ( HelpControlAt( x, y, p[0], p[0] ) >= 0 ) {
			info->ShowCommand( p[1] );
			return;
		}
	}
	const int32_t slotId = HelpControlAt( x, y, FIRST_SLOT, FIRST_SLOT + CARD_SLOTS - 1 );
	const int32_t slot = slotId >= 0 ? slotId - FIRST_SLOT : -1;
	switch ( GetSelectionKind() ) {
		case KIND_BUILDING: {
			ConsoleBuildingView b;
			if ( slot < 0 || g_GameConsoleServices.getSelectedBuilding == nullptr || !g_GameConsoleServices.getSelectedBuilding( b ) ) {
				return;
			}
			ShowBuildingHelp( *info, b, slot );
			return;
		}
		case KIND_WORKERS: {
			const int32_t commands[5][2] = { { 8, 0 }, { 9, 1 }, { 10, 2 }, { 11, 4 }, { 7, 7 } };
			for ( const auto &c : commands ) {
				if ( slot == c[0] ) {
					info->ShowCommand( c[1] );
					return;
				}
			}
			const int32_t cell = HelpControlAt( x, y, FIRST_CELL, FIRST_CELL + GRID_CELLS - 1 );
			if ( cell >= 0 ) {
				const BuildButtonSlots::Slot s = side == 2 ? g_BuildButtonSlots.GetEvil( cell - FIRST_CELL ) : g_BuildButtonSlots.GetGood( cell - FIRST_CELL );
				if ( s.kind == 3 ) {
					info->ShowBuilding( s.id, false );
				}
			}
			return;
		}
		case KIND_ONE_UNIT:
		case KIND_UNITS: {
			const int32_t commands[4][2] = { { 8, 0 }, { 9, 1 }, { 10, 2 }, { 11, 4 } };
			for ( const auto &c : commands ) {
				if ( slot == c[0] ) {
					info->ShowCommand( c[1] );
					return;
				}
			}
			const int32_t focus = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : -1;
			if ( slot == 0 && focus == UNIT_TYPE_BUILDS_HALL ) {
				info->ShowBuilding( HALL_TYPE, false );
				return;
			}
			ConsoleUnitView user;
			ConsoleGearView gear;
			if ( slot >= 0 && slot < 4 && FocusGearOfSlot( slot, user, gear ) ) {
				// the use costs when bought: the game's description shows them where the type has them
				info->ShowBattleGear( gear.type, gear.purchased, !gear.purchased, gear.purchased );
				return;
			}
			const int32_t icon = GetSelectionKind() == KIND_ONE_UNIT ? HelpControlAt( x, y, FIRST_EFFECT_ICON, FIRST_EFFECT_ICON + 13 ) : -1;
			if ( icon >= 0 ) {
				const uint32_t i = static_cast<uint32_t>( icon - FIRST_EFFECT_ICON );
				if ( effectKind[i] == ConsoleUnitView::EFFECT_PLACE_OF_POWER ) {
					info->ShowPlaceOfPower( effectId[i] );
				} else if ( effectKind[i] == ConsoleUnitView::EFFECT_GAMEPLAY ) {
					info->ShowGameplayEffect( effectId[i] );
				}
			}
			return;
		}
		case KIND_SPELLS:
			if ( slot >= 0 && slot < 5 ) {
				info->ShowGlobalSpell( SpellOfSlot( side, slot ) );
			}
			return;
		case KIND_OBJECT: {
			ConsoleObjectView o;
			if ( HelpControlAt( x, y, FIRST_CELL, FIRST_CELL ) >= 0 && g_GameConsoleServices.getSelectedObject != nullptr && g_GameConsoleServices.getSelectedObject( o ) ) {
				info->ShowMapObject( o.type );
			}
			return;
		}
		default: return;
	}
}

/*
================
GameConsole::ShowBuildingHelp

The entry of the slot: the command texts of the building's own entries (garrison, catapult and the second mode
only while it is complete and not upgrading), the unit, technique or target type of the others.
================
*/
void GameConsole::ShowBuildingHelp( InfoPanel &info, const ConsoleBuildingView &b, int32_t slot ) {
	const CommandSlot e = g_BuildingCommandSlots.GetSlot( b.type, slot );
	const bool		  ready = b.complete && !b.upgrading;
	const int32_t	  local = LocalSlot();
	switch ( e.kind ) {
		case ENTRY_CURSOR:
			if ( b.resourceKind == 0 || b.takesGarrison ) {
				info.ShowCommand( 9 );
			}
			return;
		case ENTRY_DEMOLISH: info.ShowCommand( 10 ); return;
		case ENTRY_EJECT:
			if ( ready ) {
				info.ShowCommand( 8 );
			}
			return;
		case ENTRY_CATAPULT:
			if ( ready ) {
				info.ShowCommand( 24 );
			}
			return;
		case ENTRY_MODE_8:
			if ( ready ) {
				info.ShowCommand( 23 );
			}
			return;
		case ENTRY_TRAIN: {
			const bool offered = g_GameConsoleServices.isUnitTypeOffered == nullptr || g_GameConsoleServices.isUnitTypeOffered( e.id, local );
			if ( !offered || !IsUnitTechAvailable( e.id ) ) {
				return;
			}
			ConsoleTypeRow row;
			const bool	   levelled = g_GameConsoleServices.getUnitType != nullptr && g_GameConsoleServices.getUnitType( e.id, row ) && row.levelled;
			levelled ? info.ShowHeroUnit( e.id ) : info.ShowUnit( e.id );
			return;
		}
		case ENTRY_RESEARCH: {
			const int32_t t = ShownTechnique( e.id, local );
			if ( g_GameConsoleServices.hasResearched == nullptr || !g_GameConsoleServices.hasResearched( local, t ) ) {
				info.ShowTechnique( t, true );
			}
			return;
		}
		case ENTRY_UPGRADE: info.ShowBuilding( e.id, false ); return;
		default: return;
	}
}
