/*
 * Draws the command card for whatever is selected and turns presses on it into queue commands,
 * targeting modes or local interface changes. UpdateCommandCard fades every slot out and lets the
 * card of the current selection kind bring its own buttons back; OnCommand works the kind out
 * again and passes the press to the matching handler. The two halves share slot numbers and
 * helpers such as ShownTechnique and SpellOfSlot, so a change to what a slot shows needs the same
 * change in its press. Game state is read through service hooks, which may be null.
 */
#include "hud/GameConsole.h"
#include "hud/ConsoleLayout.h"

#include "base/Q_BitArray.h"
#include "buildings/BuildingCommandSlots.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameInterface.h"
#include "net/GameCommandQueue.h"
#include "ui/Q_ButtonControl.h"
#include "units/BuildButtonSlots.h"

/*
===============================================================================

	The command card: twelve buttons (ids 35 to 46) rebuilt every frame for
	the selection, and their presses. Game effects leave as commands of the
	queue; the executors test again on every machine.

===============================================================================
*/

namespace {

const ConsoleTargeting &Aim() { return g_ConsoleTargeting; }

// The queue counts as full only above this number, so with six items the buttons are still lit and
// with seven they are dimmed.
constexpr int32_t MAX_QUEUED = 6;
// The highest technique number CanResearchTechnique lets through, and the bound on the successor
// walk in ShownTechnique.
constexpr int32_t TECHNIQUE_LIMIT = 68;

using namespace ConsoleLayout;

// A missing hook means that costs are on, unlike most hooks here, whose absence reads as no or 0.
bool CostsOn() { return g_GameConsoleServices.areCostsEnabled == nullptr || g_GameConsoleServices.areCostsEnabled(); }

// A negative type stands for no type and never reaches the hook. On false the row must not be
// used.
bool Row( bool ( *get )( int32_t, ConsoleTypeRow & ), int32_t type, ConsoleTypeRow &out ) {
	return type >= 0 && get != nullptr && get( type, out );
}

// Without hooks both the level and the required level are 0, so the comparison passes and the tech
// level holds nothing back.
int32_t TechLevel( int32_t slot ) { return g_GameConsoleServices.getTechLevel != nullptr ? g_GameConsoleServices.getTechLevel( slot ) : 0; }

// The callers pass kind 1 for units, 2 for techniques and 3 for buildings.
int32_t RequiredLevel( int32_t kind, int32_t type ) {
	return g_GameConsoleServices.getRequiredTechLevel != nullptr ? g_GameConsoleServices.getRequiredTechLevel( kind, type ) : 0;
}

bool Researched( int32_t slot, int32_t t ) { return g_GameConsoleServices.hasResearched != nullptr && g_GameConsoleServices.hasResearched( slot, t ); }

// Side 2 is the evil side; every other value is treated as good, here and throughout the card.
BuildButtonSlots::Slot WorkerSlot( int32_t side, int32_t k ) {
	return side == 2 ? g_BuildButtonSlots.GetEvil( k ) : g_BuildButtonSlots.GetGood( k );
}

void StartMode( int32_t mode, int32_t cursor ) {
	if ( Aim().startMode != nullptr ) {
		Aim().startMode( mode, cursor );
	}
}

void ClearMode() {
	if ( Aim().clearMode != nullptr ) {
		Aim().clearMode();
	}
}

} // namespace

/*
================
GameConsole::GetSelectionKind
================
*/
int32_t GameConsole::GetSelectionKind() const {
	// Units come before a building, a building before an object, and the spell panel shows only
	// when none of these is selected. One worker alone is already KIND_WORKERS, while a single
	// other unit among workers makes the whole group KIND_UNITS.
	const uint32_t n = g_GameConsoleServices.getSelectedUnitCount != nullptr ? g_GameConsoleServices.getSelectedUnitCount() : 0;
	if ( n != 0 ) {
		bool allWorkers = true;
		for ( uint32_t i = 0; i < n && allWorkers; i++ ) {
			ConsoleUnitView u;
			// A unit that cannot be read counts as no worker, which also ends the loop.
			allWorkers = g_GameConsoleServices.getSelectedUnit != nullptr && g_GameConsoleServices.getSelectedUnit( i, u ) && u.worker;
		}
		if ( allWorkers ) {
			return KIND_WORKERS;
		}
		return n > 1 ? KIND_UNITS : KIND_ONE_UNIT;
	}
	ConsoleBuildingView b;
	if ( g_GameConsoleServices.getSelectedBuilding != nullptr && g_GameConsoleServices.getSelectedBuilding( b ) ) {
		return KIND_BUILDING;
	}
	ConsoleObjectView o;
	if ( g_GameConsoleServices.getSelectedObject != nullptr && g_GameConsoleServices.getSelectedObject( o ) ) {
		return KIND_OBJECT;
	}
	return spellPanelOpen ? KIND_SPELLS : KIND_NOTHING;
}

/*
================
The requirement tests

The tech-level tests read the local player; the other four are the lockstep rules of the buildings, which read
only the given player's state.
================
*/
bool GameConsole::IsBuildingTechAvailable( int32_t type ) const {
	ConsoleTypeRow row;
	// The row has to exist as well as the level being reached, so an unknown type is never
	// available.
	return Row( g_GameConsoleServices.getBuildingType, type, row ) && TechLevel( LocalSlot() ) >= RequiredLevel( 3, type );
}

bool GameConsole::IsUnitTechAvailable( int32_t type ) const {
	ConsoleTypeRow row;
	return Row( g_GameConsoleServices.getUnitType, type, row ) && TechLevel( LocalSlot() ) >= RequiredLevel( 1, type );
}

bool GameConsole::CanBuildBuilding( int32_t type, int32_t slot ) const {
	return g_GameConsoleServices.canBuildBuilding != nullptr && g_GameConsoleServices.canBuildBuilding( type, slot );
}

bool GameConsole::CanTrainUnit( int32_t type, int32_t slot ) const {
	return g_GameConsoleServices.canTrainUnit != nullptr && g_GameConsoleServices.canTrainUnit( type, slot );
}

bool GameConsole::CanResearchTechnique( int32_t technique, int32_t slot ) const {
	// The limit is tested first, so a higher number is refused without asking the hook.
	return technique <= TECHNIQUE_LIMIT && g_GameConsoleServices.canResearchTechnique != nullptr && g_GameConsoleServices.canResearchTechnique( technique, slot );
}

bool GameConsole::CanUpgradeBuilding( int32_t type, int32_t slot ) const {
	return g_GameConsoleServices.canUpgradeBuilding != nullptr && g_GameConsoleServices.canUpgradeBuilding( type, slot );
}

/*
================
GameConsole::ShownTechnique

While the technique has a successor that the player has researched, the successor is shown instead (on the
good side only up to the player's tech level). The shared command table is left as it is: it is lockstep state
and the local player's research must not change it.
================
*/
int32_t GameConsole::ShownTechnique( int32_t technique, int32_t slot ) const {
	int32_t t = technique;
	// The guard ends the walk even if the successors form a ring. Example: with A researched and
	// its successor B not, the walk moves to B and stops there, so B is shown. A researched
	// technique without a successor is returned itself, and ShowBuildingCard then leaves it out.
	for ( int32_t guard = 0; guard <= TECHNIQUE_LIMIT; guard++ ) {
		ConsoleTypeRow row;
		if ( !Row( g_GameConsoleServices.getTechnique, t, row ) || row.successor < 0 || !Researched( slot, t ) ) {
			break;
		}
		// On side 2 the walk goes on regardless of level; ShowBuildingCard tests the level of the
		// result for both sides and shows no button when it is too low.
		if ( side != 2 && TechLevel( slot ) < RequiredLevel( 2, row.successor ) ) {
			break;
		}
		t = row.successor;
	}
	return t;
}

void GameConsole::FadeOutCard() {
	// Everything starts the frame faded out, so a slot that the current card does not ask for
	// disappears without having to be named.
	for ( int32_t i = 0; i < CARD_SLOTS; i++ ) {
		FadeImageControl( Control( FIRST_SLOT + i ), false, false );
	}
	for ( int32_t i = 0; i < 4; i++ ) {
		FadeImageControl( Control( FIRST_OVERLAY + i ), false, false );
	}
}

void GameConsole::ShowCardButton( int32_t slot, int32_t image, bool dimmed ) {
	// Slots count from 0 and controls from FIRST_SLOT, so slot 7 is the button with id 42 that the
	// press handlers receive.
	Q_Control *c = Control( FIRST_SLOT + slot );
	SetImage( c, image, true );
	FadeImageControl( c, true, dimmed );
}

/*
================
GameConsole::UpdateCommandCard
================
*/
void GameConsole::UpdateCommandCard() {
	// Must come before any card is shown, since it would fade the new buttons out again.
	FadeOutCard();
	if ( g_GameConsoleServices.isReplay != nullptr && g_GameConsoleServices.isReplay() ) {
		// No selection kind applies during playback, so none is left over from before.
		cardKind = -1;
		ShowReplayPanel();
		return;
	}
	cardKind = GetSelectionKind();
	switch ( cardKind ) {
		case KIND_BUILDING: {
			ConsoleBuildingView b;
			if ( g_GameConsoleServices.getSelectedBuilding != nullptr && g_GameConsoleServices.getSelectedBuilding( b ) ) {
				ShowBuildingCard( b );
			}
			break;
		}
		case KIND_WORKERS: ShowWorkerOrders(); break;
		case KIND_ONE_UNIT:
		case KIND_UNITS: ShowUnitCard(); break;
		case KIND_SPELLS: ShowSpellPanel(); break;
		case KIND_OBJECT: ShowObjectCard(); break;
		default: break;
	}
}

/*
================
GameConsole::ShowBuildingCard

Only for the local player's building; train, research, upgrade and the garrison, catapult and mode entries only
while it is complete and not upgrading. More than six queued items dim every train, research and upgrade.
================
*/
void GameConsole::ShowBuildingCard( const ConsoleBuildingView &b ) {
	const int32_t local = LocalSlot();
	// The test for a negative slot matters when there is no local player: a building whose owner
	// is also negative would otherwise pass as the player's own.
	if ( b.owner != local || local < 0 ) {
		return;
	}
	const bool good = side != 2;
	const bool ready = b.complete && !b.upgrading;
	const bool full = static_cast<int32_t>( b.queueCount ) > MAX_QUEUED;
	// An unavailable entry is handled in two ways. Where the type is unknown, not offered or
	// beyond the tech level, the case breaks and the slot stays empty; where the player merely
	// cannot order it now, the button is shown dimmed.
	for ( int32_t s = 0; s < CARD_SLOTS; s++ ) {
		const CommandSlot e = g_BuildingCommandSlots.GetSlot( b.type, s );
		switch ( e.kind ) {
			case ENTRY_TRAIN: {
				ConsoleTypeRow row;
				if ( !ready || !Row( g_GameConsoleServices.getUnitType, e.id, row ) ) {
					break;
				}
				// A missing hook means that every unit type is offered.
				const bool offered = g_GameConsoleServices.isUnitTypeOffered == nullptr || g_GameConsoleServices.isUnitTypeOffered( e.id, local );
				if ( !offered || !IsUnitTechAvailable( e.id ) ) {
					break;
				}
				// Held types matter only while costs are on; with costs off the hook is not asked.
				const bool held = CostsOn() && g_GameConsoleServices.isUnitTypeHeld != nullptr && g_GameConsoleServices.isUnitTypeHeld( e.id, local );
				ShowCardButton( s, row.icon, full || !CanTrainUnit( e.id, local ) || held );
				break;
			}
			case ENTRY_RESEARCH: {
				if ( !ready ) {
					break;
				}
				// The table names the first technique of a chain, and the button stands for the
				// one the player has got to. OnBuildingPress makes the same call, so the press
				// queues what is shown.
				const int32_t  t = ShownTechnique( e.id, local );
				ConsoleTypeRow row;
				// A technique already researched has no button at all, while one being researched
				// keeps a dimmed one.
				if ( !Row( g_GameConsoleServices.getTechnique, t, row ) || Researched( local, t ) || TechLevel( local ) < RequiredLevel( 2, t ) ) {
					break;
				}
				const bool busy = g_GameConsoleServices.isResearching != nullptr && g_GameConsoleServices.isResearching( local, t );
				ShowCardButton( s, row.icon, busy || !CanResearchTechnique( t, local ) || full );
				break;
			}
			case ENTRY_UPGRADE: {
				ConsoleTypeRow row;
				if ( !ready || !Row( g_GameConsoleServices.getBuildingType, e.id, row ) || !IsBuildingTechAvailable( e.id ) ) {
					break;
				}
				// Asked for this building's handle, so the same upgrade queued in another building
				// is not what is being tested.
				const bool queued = g_GameConsoleServices.isUpgradeQueued != nullptr && g_GameConsoleServices.isUpgradeQueued( b.handle, e.id );
				ShowCardButton( s, row.icon, queued || !CanUpgradeBuilding( e.id, local ) || full );
				break;
			}
			case ENTRY_CURSOR:
				// The good side has this button on every building with the entry; the evil side
				// only where resourceKind is 0 or somebody is inside.
				if ( good ) {
					ShowCardButton( s, 316, false );
				} else if ( b.resourceKind == 0 || b.garrisonCount != 0 ) {
					ShowCardButton( s, 301, false );
				}
				break;
			// Not tied to ready, so a building can be given up while it is still under
			// construction or upgrading.
			case ENTRY_DEMOLISH: ShowCardButton( s, good ? 307 : 292, false ); break;
			case ENTRY_EJECT:
				if ( ready ) {
					// Only the good side dims this for an empty building; on the evil side it
					// stays lit.
					ShowCardButton( s, good ? 308 : 293, good && b.garrisonCount == 0 );
				}
				break;
			case ENTRY_CATAPULT:
				if ( ready && b.hasCatapult ) {
					ShowCardButton( s, 1260, !b.catapultReady );
				}
				break;
			case ENTRY_MODE_8:
				if ( ready ) {
					ShowCardButton( s, good ? 310 : 295, false );
				}
				break;
			default: break;
		}
	}
}

/*
================
GameConsole::ShowWorkerOrders

The five worker orders, only for the local player's workers.
================
*/
void GameConsole::ShowWorkerOrders() {
	ConsoleUnitView u;
	// The first unit stands for the whole selection in the ownership test.
	if ( g_GameConsoleServices.getSelectedUnit == nullptr || !g_GameConsoleServices.getSelectedUnit( 0, u ) || u.owner != LocalSlot() ) {
		return;
	}
	const bool	  good = side != 2;
	// Each row is the slot, the good image and the evil image. Slots 7 to 11 are ids 42 to 46,
	// which OnWorkerPress handles by number, so moving a row means changing that switch too.
	const int32_t slots[5][3] = { { 7, 313, 298 }, { 8, 310, 295 }, { 9, 317, 302 }, { 10, 312, 297 }, { 11, 314, 299 } };
	for ( const auto &s : slots ) {
		ShowCardButton( s[0], good ? s[1] : s[2], false );
	}
}

/*
================
GameConsole::ShowUnitCard

Only when the first selected unit and the first of the focus type are the local player's.
================
*/
void GameConsole::ShowUnitCard() {
	const int32_t	local = LocalSlot();
	ConsoleUnitView first, focus;
	if ( g_GameConsoleServices.getSelectedUnit == nullptr || !g_GameConsoleServices.getSelectedUnit( 0, first ) || first.owner != local ) {
		return;
	}
	const int32_t  focusType = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : first.type;
	const uint32_t n = g_GameConsoleServices.getSelectedUnitCount != nullptr ? g_GameConsoleServices.getSelectedUnitCount() : 1;
	// The first unit stands in when none of the selected units has the focus type.
	focus = first;
	// The earliest match wins, so the choice is steady while the selection keeps its order.
	for ( uint32_t i = 0; i < n; i++ ) {
		ConsoleUnitView u;
		if ( g_GameConsoleServices.getSelectedUnit( i, u ) && u.type == focusType ) {
			focus = u;
			break;
		}
	}
	if ( focus.owner != local ) {
		return;
	}
	const bool	  good = side != 2;
	// The same orders as the workers have in slots 8 to 11; slot 7 is left out, and OnUnitPress
	// has no case for its id 42.
	const int32_t orders[4][3] = { { 8, 310, 295 }, { 9, 317, 302 }, { 10, 312, 297 }, { 11, 314, 299 } };
	for ( const auto &s : orders ) {
		ShowCardButton( s[0], good ? s[1] : s[2], false );
	}
	ConsoleTypeRow hall;
	// For this unit type slot 0 places the hall, and OnUnitPress makes the same exception for id
	// 35. The tech level decides whether the button appears, CanBuildBuilding whether it is
	// dimmed.
	if ( focus.type == UNIT_TYPE_BUILDS_HALL && IsBuildingTechAvailable( HALL_TYPE ) && Row( g_GameConsoleServices.getBuildingType, HALL_TYPE, hall ) ) {
		ShowCardButton( 0, hall.icon, !CanBuildBuilding( HALL_TYPE, local ) );
	}
	ShowGearSlots( focus );
	ShowTechniqueMarks( focus );
}

/*
================
GameConsole::SpellOfSlot
================
*/
int32_t GameConsole::SpellOfSlot( int32_t side, int32_t slot ) {
	// Spells are not numbered in slot order: slot 4 is spell 6 on the good side and spell 2 on the
	// evil one. The -1 tells OnSpellPress that the button is no spell.
	const int32_t good[5] = { 1, 3, 4, 5, 6 }, evil[5] = { 0, 7, 8, 9, 2 };
	if ( slot < 0 || slot >= 5 ) {
		return -1;
	}
	return side == 2 ? evil[slot] : good[slot];
}

/*
================
GameConsole::ShowSpellPanel

Each slot dimmed unless the local player may cast its spell.
================
*/
void GameConsole::ShowSpellPanel() {
	// Listed by slot and not by spell number, so reordering SpellOfSlot means reordering these as
	// well.
	const int32_t goodImages[5] = { 1251, 1242, 1245, 1254, 1248 };
	const int32_t evilImages[5] = { 1227, 1233, 1230, 1236, 1239 };
	const int32_t local = LocalSlot();
	for ( int32_t s = 0; s < 5; s++ ) {
		// Without the hook or a local player the panel still appears, with every spell dimmed.
		const bool castable = g_GameConsoleServices.canCastSpell != nullptr && local >= 0 && g_GameConsoleServices.canCastSpell( SpellOfSlot( side, s ), local );
		ShowCardButton( s, side == 2 ? evilImages[s] : goodImages[s], !castable );
	}
}

/*
================
GameConsole::PreviewPowerCost
================
*/
void GameConsole::PreviewPowerCost( int32_t cost ) {
	ConsolePlayerView p;
	// Capped while still unsigned, so a huge value cannot turn negative in the cast. With no
	// player to show, the level is 0.
	const int32_t	  levels = GetShownPlayer( p ) ? static_cast<int32_t>( p.powerLevels > 21u ? 21u : p.powerLevels ) : 0;
	const int32_t	  c = cost < 0 ? 0 : cost > POWER_ICONS ? POWER_ICONS :
															  cost;
	// With 5 levels and a cost of 7, icons 0 to 4 get the first colour and icons 5 and 6 the
	// second, marking the shortfall. Icons from the cost upward are left alone. Nothing is
	// restored here; the handlers call RefreshPowerIcons when the pointer leaves.
	for ( int32_t i = 0; i < POWER_ICONS; i++ ) {
		Q_Control *icon = powerIcons[i];
		if ( icon == nullptr ) {
			continue;
		}
		if ( i < c && i < levels ) {
			icon->SetColor( Q_Color( 0.0f, 0.0f, 1.0f ) );
		} else if ( i >= levels && i < c ) {
			// The shortfall lies beyond the levels the player has, so these icons are switched on
			// as well as coloured.
			icon->Show();
			icon->Enable();
			icon->SetColor( Q_Color( 1.0f, 0.0f, 0.0f ) );
		}
	}
}

/*
================
GameConsole::ShowObjectCard

A type with the object button shows its image in slot 0. Otherwise the object's gear, unless a place of power
it carries belongs to no ally: the on image (white) while switched on and not recharging, else the normal image
(white for passive gear), the type's button image where the gear has none; dimmed without an activation kind, for passive gear, when the local player cannot pay
the use or while the gear is held off.
================
*/
void GameConsole::ShowObjectCard() {
	ConsoleObjectView o;
	if ( g_GameConsoleServices.getSelectedObject == nullptr || !g_GameConsoleServices.getSelectedObject( o ) ) {
		return;
	}
	// The object's own button takes slot 0 outright, so gear on such an object is neither shown
	// here nor reached in OnObjectPress.
	if ( o.hasButton ) {
		ShowCardButton( 0, o.buttonImage, false );
		return;
	}
	ConsoleGearView g;
	if ( !ObjectGear( o, g ) ) {
		return;
	}
	Q_Control	 *button = Control( FIRST_SLOT );
	// Gear that is switched on but recharging counts as unlit and falls back to its normal image.
	const bool	  lit = g.on && !g.recharging;
	const int32_t image = lit ? g.onImage : g.image;
	SetImage( button, image >= 0 ? image : o.buttonImage, true );
	if ( button != nullptr && ( lit || g.activation == 0 ) ) {
		button->SetSecondaryColor( Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) );
	}
	// Of the activation kinds only those above 0 can be lit: aimed gear (1) that is affordable and
	// not suppressed is bright, passive gear (0) is dimmed whatever it costs.
	FadeImageControl( button, true, g.activation < 0 || g.activation == 0 || !g.affordable || g.suppressed );
	ShowRechargeIcon( g );
}

void GameConsole::ShowReplayPanel() {
	// The order matches the speed factors in OnReplayPress, slot for slot.
	const int32_t images[4] = { 22, 19, 18, 17 };
	for ( int32_t s = 0; s < 4; s++ ) {
		ShowCardButton( s, images[s], false );
	}
}

void GameConsole::ConfirmDemolish( const ConsoleBuildingView &b ) {
	// Does nothing unless ENTRY_DEMOLISH has armed it first. The owner is compared again at the
	// moment the command is written.
	if ( !demolishPending || b.owner != LocalSlot() ) {
		return;
	}
	// Written before the selection is cleared; b is the caller's copy, so its handle does not
	// depend on the selection.
	g_GameCommandQueue.WriteDismantleBuilding( b.handle, b.underConstruction );
	if ( g_GameConsoleServices.clearBuildingSelection != nullptr ) {
		g_GameConsoleServices.clearBuildingSelection();
	}
	demolishPending = false;
}

void GameConsole::SendStop( uint32_t modifiers ) {
	// A targeting mode still open would otherwise outlast the order to stop.
	ClearMode();
	g_GameCommandQueue.WriteIssueOrderType1( ComputeModifierWord( modifiers ) );
	ConsoleUnitView u;
	// One unit answers for the group: the first selected, and only when the voice hook is there.
	if ( g_GameConsoleServices.playVoice != nullptr && g_GameConsoleServices.getSelectedUnit != nullptr && g_GameConsoleServices.getSelectedUnit( 0, u ) ) {
		g_GameConsoleServices.playVoice( u.handle, 1 );
	}
}

/*
================
GameConsole::OnPanelButton

The panel's own buttons, on a click; true when the press was theirs.
================
*/
bool GameConsole::OnPanelButton( int32_t id ) {
	switch ( id ) {
		case 0:
			if ( g_GameConsoleServices.openInGameMenu != nullptr ) {
				g_GameConsoleServices.openInGameMenu();
			}
			// Input is switched off even if there is no hook to open a menu.
			g_GameInterface.inputEnabled = 0;
			return true;
		case 1:
			if ( g_GameConsoleServices.openObjectives != nullptr ) {
				g_GameConsoleServices.openObjectives();
			}
			return true;
		case 2:
			if ( g_GameConsoleServices.togglePlayerPanel != nullptr ) {
				g_GameConsoleServices.togglePlayerPanel();
			}
			return true;
		case 6:
			// A second press closes the panel. Opening it clears the selections first, because
			// GetSelectionKind reports the spells only when nothing is selected.
			if ( spellPanelOpen ) {
				spellPanelOpen = false;
			} else {
				if ( g_GameConsoleServices.clearSelections != nullptr ) {
					g_GameConsoleServices.clearSelections();
				}
				spellPanelOpen = true;
			}
			return true;
		case 28:
			if ( g_GameConsoleServices.selectNextIdleWorker != nullptr ) {
				g_GameConsoleServices.selectNextIdleWorker();
			}
			return true;
		case 31:
			if ( g_GameConsoleServices.selectNextBurningBuilding != nullptr ) {
				g_GameConsoleServices.selectNextBurningBuilding();
			}
			return true;
		case 32: g_ConsoleAlerts.JumpToNextPing(); return true;
		// These two start a mode on the map and send no command themselves; the numbers are the
		// mode and its cursor.
		case 33: StartMode( 6, 30 ); return true;
		case 34: StartMode( 5, 31 ); return true;
		default: return false;
	}
}

/*
================
GameConsole::OnCommand

Panel buttons first (clicks); during playback only the replay panel; else the card of the selection kind.
================
*/
void GameConsole::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	// Nothing is handled until the console is bound.
	if ( control == nullptr || !bound ) {
		return;
	}
	const int32_t id = control->GetId();
	// Tested before the replay, so the panel's buttons go on working during playback. Other
	// notifications from the same buttons fall through to the handlers below.
	if ( code == NOTIFY_BUTTON_CLICKED && OnPanelButton( id ) ) {
		return;
	}
	if ( g_GameConsoleServices.isReplay != nullptr && g_GameConsoleServices.isReplay() ) {
		OnReplayPress( code, id );
		return;
	}
	// Worked out afresh instead of taken from cardKind, which may be older than the current
	// selection.
	const int32_t kind = GetSelectionKind();
	if ( kind == KIND_BUILDING || kind == KIND_WORKERS || kind == KIND_ONE_UNIT || kind == KIND_UNITS || kind == KIND_OBJECT ) {
		// Any real selection closes the spell panel for good, so it does not come back once the
		// selection is dropped.
		spellPanelOpen = false;
	}
	switch ( kind ) {
		case KIND_BUILDING: OnBuildingPress( code, id ); break;
		case KIND_WORKERS: OnWorkerPress( code, id, value ); break;
		case KIND_ONE_UNIT:
		case KIND_UNITS: OnUnitPress( code, id, value ); break;
		case KIND_SPELLS: OnSpellPress( code, id ); break;
		case KIND_OBJECT: OnObjectPress( code, id ); break;
		default: break;
	}
}

/*
================
GameConsole::OnObjectPress

The object button sends command 60 (not for a dead object). An aimed gear starts the gear targeting; hovering
gear used at once or passive shows its range.
================
*/
void GameConsole::OnObjectPress( int32_t code, int32_t id ) {
	ConsoleObjectView o;
	// An object has a single button, so every id but that of slot 0 is ignored.
	if ( id != FIRST_SLOT || g_GameConsoleServices.getSelectedObject == nullptr || !g_GameConsoleServices.getSelectedObject( o ) ) {
		return;
	}
	if ( o.hasButton ) {
		if ( code == NOTIFY_BUTTON_CLICKED ) {
			g_GameCommandQueue.WriteTriggerObject( o.handle, !o.dead );
		}
		return;
	}
	ConsoleGearView g;
	if ( !ObjectGear( o, g ) ) {
		return;
	}
	// Kind 2 is gear used at once and 0 is passive; aimed gear (1) gets no range on hover and is
	// handled by the click.
	const bool ranged = g.activation == 2 || g.activation == 0;
	if ( code == NOTIFY_BUTTON_CLICKED && g.activation == 1 ) {
		ClearMode();
		if ( Aim().aimGear != nullptr ) {
			Aim().aimGear( g.type );
		}
	} else if ( code == NOTIFY_BUTTON_MOUSE_ENTER && ranged && g_GameConsoleServices.setGearRangePreview != nullptr ) {
		g_GameConsoleServices.setGearRangePreview( g.id, true );
	} else if ( code == NOTIFY_BUTTON_MOUSE_LEAVE ) {
		// Leaving is handled for every kind of gear, whether or not entering showed a range, so no
		// preview is left standing if the gear has changed meanwhile.
		RefreshPowerIcons( true );
		if ( g_GameConsoleServices.setGearRangePreview != nullptr ) {
			g_GameConsoleServices.setGearRangePreview( g.id, false );
		}
	}
}

/*
================
GameConsole::OnSpellPress

Down on a castable spell aims it; hovering previews its cost on the power bar until the pointer leaves.
================
*/
void GameConsole::OnSpellPress( int32_t code, int32_t id ) {
	// An id outside the five spell slots gives -1 and ends here, below FIRST_SLOT as well as above
	// the last slot.
	const int32_t spell = SpellOfSlot( side, id - FIRST_SLOT );
	if ( spell < 0 ) {
		return;
	}
	// Aiming begins when the button goes down and does not wait for the click. The right to cast
	// is asked again, since the dimming on the card dates from the last update.
	if ( code == NOTIFY_BUTTON_DOWN ) {
		const int32_t local = LocalSlot();
		if ( g_GameConsoleServices.canCastSpell != nullptr && local >= 0 && g_GameConsoleServices.canCastSpell( spell, local ) && Aim().aimSpell != nullptr ) {
			Aim().aimSpell( spell );
		}
	} else if ( code == NOTIFY_BUTTON_MOUSE_ENTER ) {
		// An unknown cost is previewed as 0, which recolours no icon.
		PreviewPowerCost( g_GameConsoleServices.getSpellCost != nullptr ? g_GameConsoleServices.getSpellCost( spell ) : 0 );
	} else if ( code == NOTIFY_BUTTON_MOUSE_LEAVE ) {
		RefreshPowerIcons( true );
	}
}

/*
================
GameConsole::OnBuildingPress
================
*/
void GameConsole::OnBuildingPress( int32_t code, int32_t id ) {
	ConsoleBuildingView b;
	if ( g_GameConsoleServices.getSelectedBuilding == nullptr || !g_GameConsoleServices.getSelectedBuilding( b ) || b.owner != LocalSlot() ) {
		return;
	}
	// While the question is open it takes every notification, so confirm and cancel are the only
	// ways on and no other order can slip in.
	if ( demolishPending ) {
		if ( code == NOTIFY_BUTTON_CLICKED && id == ID_CONFIRM ) {
			ConfirmDemolish( b );
		} else if ( code == NOTIFY_BUTTON_CLICKED && id == ID_CANCEL ) {
			demolishPending = false;
		}
		return;
	}
	if ( code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	// Id 50 is queue position 0 and ids 52 to 57 are positions 1 to 6, so 52 gives 52 - 51 = 1. Id
	// 51 lies between them and cancels nothing.
	if ( b.queueCount != 0 && ( id == 50 || ( id >= 52 && id <= 57 ) ) ) {
		g_GameCommandQueue.WriteCancelProduction( static_cast<uint16_t>( id == 50 ? 0 : id - 51 ), b.handle );
		return;
	}
	if ( b.takesGarrison && id >= 64 && id <= 67 ) {
		const uint32_t i = static_cast<uint32_t>( id - 64 );
		// Two limits are needed: the count of units inside may be larger than the array of handles
		// the view carries.
		if ( i < b.garrisonCount && i < ConsoleBuildingView::GARRISON ) {
			g_GameCommandQueue.WriteUnloadBuilding( false, b.handle, b.garrisonHandle[i] );
		}
		return;
	}
	if ( id < FIRST_SLOT || id >= FIRST_SLOT + CARD_SLOTS ) {
		return;
	}
	// Read from the same table and slot as ShowBuildingCard, so the press means what the button
	// shows. The tests that dim a button are not repeated; the executors decide when the command
	// runs.
	const CommandSlot e = g_BuildingCommandSlots.GetSlot( b.type, id - FIRST_SLOT );
	switch ( e.kind ) {
		case ENTRY_TRAIN: g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( e.id ), 1, b.handle ); break;
		case ENTRY_RESEARCH:
			// Kinds 1, 2 and 3 in these commands are unit, technique and upgrade, the same numbers
			// that RequiredLevel takes.
			g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( ShownTechnique( e.id, LocalSlot() ) ), 2, b.handle );
			break;
		case ENTRY_UPGRADE: g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( e.id ), 3, b.handle ); break;
		// True with an all-ones handle empties the building, whereas the garrison buttons above
		// send false and the handle of one unit.
		case ENTRY_EJECT: g_GameCommandQueue.WriteUnloadBuilding( true, b.handle, 0xFFFFFFFFu ); break;
		// Only raises the question; the command is written by ConfirmDemolish.
		case ENTRY_DEMOLISH: demolishPending = true; break;
		case ENTRY_CURSOR:
			if ( Aim().showCursor != nullptr ) {
				Aim().showCursor( 12 );
			}
			break;
		case ENTRY_CATAPULT: StartMode( 7, -1 ); break;
		case ENTRY_MODE_8: StartMode( 8, -1 ); break;
		default: break;
	}
}

/*
================
GameConsole::OnWorkerPress
================
*/
void GameConsole::OnWorkerPress( int32_t code, int32_t id, uint32_t modifiers ) {
	ConsoleUnitView u;
	if ( g_GameConsoleServices.getSelectedUnit == nullptr || !g_GameConsoleServices.getSelectedUnit( 0, u ) || u.owner != LocalSlot() ) {
		return;
	}
	// Follows the unit while the button is held: true on down, false on up. This has to stand
	// before the test that drops everything but clicks.
	if ( id == FIRST_CELL && ( code == NOTIFY_BUTTON_DOWN || code == NOTIFY_BUTTON_UP ) ) {
		if ( g_GameConsoleServices.followUnit != nullptr ) {
			g_GameConsoleServices.followUnit( u.handle, code == NOTIFY_BUTTON_DOWN );
		}
		return;
	}
	if ( code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	// Every click ends a placement in progress, whatever button it lands on, so the new order does
	// not compete with it.
	if ( Aim().cancelPlacement != nullptr ) {
		Aim().cancelPlacement();
	}
	switch ( id ) {
		case 42: StartMode( 10, 13 ); return;
		case 43: StartMode( 4, 23 ); return;
		case 44: SendStop( modifiers ); return;
		case 45: StartMode( 2, 24 ); return;
		case 46: StartMode( 3, 26 ); return;
		default: break;
	}
	// Starts one past FIRST_CELL, since that cell is the follow button above; the first building
	// slot asked for is therefore 1.
	if ( id > FIRST_CELL && id < FIRST_CELL + GRID_CELLS ) {
		const BuildButtonSlots::Slot s = WorkerSlot( side, id - FIRST_CELL );
		// Kind 3 marks a building, as in the other tables. The right to build is tested here too,
		// so a press on a button the player cannot use starts no placement.
		if ( s.kind == 3 && CanBuildBuilding( s.id, LocalSlot() ) && Aim().placeBuilding != nullptr ) {
			Aim().placeBuilding( s.id );
		}
	}
}

/*
================
GameConsole::OnUnitPress
================
*/
void GameConsole::OnUnitPress( int32_t code, int32_t id, uint32_t modifiers ) {
	ConsoleUnitView u;
	if ( g_GameConsoleServices.getSelectedUnit == nullptr || !g_GameConsoleServices.getSelectedUnit( 0, u ) || u.owner != LocalSlot() ) {
		return;
	}
	const bool	  several = GetSelectionKind() == KIND_UNITS;
	// Without the hook the first unit's type is taken, as in ShowUnitCard, so card and press agree
	// on who has the focus.
	const int32_t focusType = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : u.type;
	if ( code == NOTIFY_BUTTON_CLICKED ) {
		switch ( id ) {
			case 35:
				ClearMode();
				// Slot 0 carries the hall for this type and gear for all others. Both start with
				// any targeting mode cleared.
				if ( focusType == UNIT_TYPE_BUILDS_HALL ) {
					if ( Aim().placeBuilding != nullptr ) {
						Aim().placeBuilding( HALL_TYPE );
					}
				} else {
					UseGearSlot( 0, modifiers );
				}
				return;
			case 36:
			case 37:
			case 38:
				ClearMode();
				UseGearSlot( id - FIRST_SLOT, modifiers );
				return;
			case 43: StartMode( 4, 23 ); return;
			case 44: SendStop( modifiers ); return;
			case 45: StartMode( 2, 24 ); return;
			case 46: StartMode( 3, 26 ); return;
			default: break;
		}
		// What follows concerns the portraits, which matter only when several units are selected.
		if ( !several ) {
			return;
		}
		// The test on the page keeps it from going below 0; on the first page the press does
		// nothing.
		if ( id == 93 && portraitPage > 0 ) {
			portraitPage--;
		} else if ( id == 94 ) {
			portraitPage++;
		} else if ( id >= 95 && id <= 102 ) {
			// Ids 95 to 102 become portraits 0 to 7, and the grid cells below lead to the same
			// handler with their own index.
			OnPortraitClick( id - 95, modifiers );
		} else if ( id >= FIRST_CELL && id < FIRST_CELL + GRID_CELLS ) {
			OnPortraitClick( id - FIRST_CELL, modifiers );
		}
		return;
	}
	// The hover preview leaves out slot 0 when it shows the hall, for there is no gear behind it.
	const bool gearSlot = id >= FIRST_SLOT && id < FIRST_SLOT + 4 && !( id == FIRST_SLOT && focusType == UNIT_TYPE_BUILDS_HALL );
	if ( gearSlot && code == NOTIFY_BUTTON_MOUSE_ENTER ) {
		PreviewGearSlot( id - FIRST_SLOT );
		return;
	}
	if ( gearSlot && code == NOTIFY_BUTTON_MOUSE_LEAVE ) {
		EndGearPreview( id - FIRST_SLOT );
		return;
	}
	// Holding the first cell follows the unit only when it is alone; in a group that cell is a
	// portrait and acts on the click.
	if ( !several && id == FIRST_CELL && ( code == NOTIFY_BUTTON_DOWN || code == NOTIFY_BUTTON_UP ) && g_GameConsoleServices.followUnit != nullptr ) {
		g_GameConsoleServices.followUnit( u.handle, code == NOTIFY_BUTTON_DOWN );
	}
}

/*
================
GameConsole::OnReplayPress

Button down: play, pause, two thirds and half speed.
================
*/
void GameConsole::OnReplayPress( int32_t code, int32_t id ) {
	if ( code != NOTIFY_BUTTON_DOWN || id < FIRST_SLOT || id > FIRST_SLOT + 3 ) {
		return;
	}
	const float	  factors[4] = { 1.0f, 0.0f, 0.6666667f, 0.5f };
	const int32_t s = id - FIRST_SLOT;
	if ( g_GameConsoleServices.setClockPaused != nullptr ) {
		// Slot 1 pauses and the other three release the pause, so choosing a speed also resumes
		// playback.
		g_GameConsoleServices.setClockPaused( s == 1 );
	}
	// The pause slot's 0 is never sent, so the earlier step factor stays in force while paused. Id
	// 37 is slot 2: it releases the pause and sets 0.6666667.
	if ( s != 1 && g_GameConsoleServices.setStepFactor != nullptr ) {
		g_GameConsoleServices.setStepFactor( factors[s] );
	}
}
