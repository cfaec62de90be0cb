/*
 * Carries out numbered hotkey actions: Run takes the action number, handles single actions in its
 * switch and resolves the rest through number ranges and lookup tables. The handlers check pause
 * state, ownership and the console before acting, mostly through small wrappers that turn an unset
 * service into a harmless default. Selection, camera and mouse changes are made directly, while
 * production, kills, alerts and script input are written to g_GameCommandQueue. ProductionOf
 * exposes the per-context tables that RunProduction also searches, so registration and execution
 * can work from the same data. State kept between key presses here is limited to the hero portrait
 * slots and lastGroupSelectTime.
 */
#include "hud/HotkeyActions.h"

#include "base/Q_String.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "hud/KeyBindingTable.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

#include <algorithm>
#include <vector>

HotkeyServices g_HotkeyServices;

namespace hotkeys {

uint32_t lastGroupSelectTime = 0;

namespace {
// The initializers are written out one by one because entries left out would become 0, which reads
// as unit type 0 and not as an empty slot. Raising HERO_PORTRAITS therefore needs more -1 values
// here.
int32_t s_HeroPortraits[HERO_PORTRAITS] = { -1, -1, -1, -1, -1 };
}

// Fills the slots from the front. Slots are only emptied all together, so no gap can precede a
// used slot, and one pass can look for a duplicate and for the first empty slot at once. With { 7,
// 12, -1, -1, -1 }, adding 12 returns false at the second slot and adding 9 lands in the third.
bool AddHeroPortrait( int32_t unitType ) {
	// Negative types are refused because -1 marks an empty slot; storing one would break both the
	// duplicate test and the search for space.
	if ( unitType < 0 ) {
		return false;
	}
	for ( int32_t &slot : s_HeroPortraits ) {
		if ( slot == unitType ) {
			return false;
		}
		if ( slot == -1 ) {
			slot = unitType;
			return true;
		}
	}
	return false;
}

int32_t GetHeroPortrait( int32_t slot ) { return slot >= 0 && slot < HERO_PORTRAITS ? s_HeroPortraits[slot] : -1; }

void ClearHeroPortraits() {
	for ( int32_t &slot : s_HeroPortraits ) {
		slot = -1;
	}
}

namespace {

constexpr int32_t TEXT_PAUSED = 5101;
constexpr float	  MUSIC_STEP = 0.1f;


bool		 Paused() { return g_HotkeyServices.isPaused != nullptr && g_HotkeyServices.isPaused(); }
bool		 Network() { return g_HotkeyServices.isNetworkGame != nullptr && g_HotkeyServices.isNetworkGame(); }
bool		 GameRunning() { return g_HotkeyServices.isGameRunning != nullptr && g_HotkeyServices.isGameRunning(); }
// The fallback is -1 and not 0, so that a missing service isn't mistaken for the player in slot 0.
// ForEachOwnUnit and OwnBuildingView test for a negative slot explicitly.
int32_t		 LocalSlot() { return g_HotkeyServices.getLocalSlot != nullptr ? g_HotkeyServices.getLocalSlot() : -1; }
uint32_t	 Ticks() { return g_HotkeyServices.getTickCount != nullptr ? g_HotkeyServices.getTickCount() : 0; }
// The console may be null, so callers either test it or go through a helper such as
// OwnBuildingView, which has already done so.
GameConsole *Console() { return static_cast<GameConsole *>( g_GameInterface.console ); }
int32_t		 ConsoleSide() { return Console() != nullptr ? Console()->GetSide() : 0; }

// Judges the whole selection by its first unit. A true result also proves that GetFirstSelected
// isn't null, which OrderMode relies on.
bool OwnSelection() {
	const Unit *first = g_SelectionManager.GetFirstSelected();
	return first != nullptr && first->GetPlayer() == LocalSlot();
}

Building *OwnBuilding() {
	Building *b = g_SelectionManager.GetSelectedBuilding();
	return b != nullptr && !b->IsReleased() && b->GetOwner() == LocalSlot() ? b : nullptr;
}

void CloseSpellPanel() {
	if ( Console() != nullptr ) {
		Console()->SetSpellPanelOpen( false );
	}
}

// ---- the local selection ----

void DeselectBuilding() {
	g_SelectionManager.DeselectBuilding( false );
}

void SelectBuilding( Building *b ) {
	g_SelectionManager.SelectBuilding( b );
}

// Buildings, units and the map object cleared; the unit selection announces its clearing.
void ClearWholeSelection() {
	DeselectBuilding();
	if ( !g_SelectionManager.GetSelectedObject().IsNone() ) {
		g_SelectionManager.ClearSelectedObject();
		// Written only when an object was really selected, so that clearing an empty selection
		// sends no needless command.
		g_GameCommandQueue.WriteClearObjectSelection();
	}
	g_SelectionManager.ClearSelection();
}

template <class F>
void ForEachOwnUnit( F f ) {
	const int32_t slot = LocalSlot();
	if ( slot < 0 ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		f( u );
	}
}

template <class F>
void ForEachOwnBuilding( F f ) {
	const int32_t slot = LocalSlot();
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && b->GetOwner() == slot && !f( b ) ) {
			return;
		}
	}
}

bool Usable( const Unit *u ) { return !u->IsReleased() && !u->IsDeadOrIncapacitated(); }

int32_t SelectedGroup() {
	return g_SelectionManager.GetSelectedGroup( LocalSlot() );
}

void SelectGroupNow( int32_t group ) {
	g_SelectionManager.RecallGroup( group, LocalSlot() );
}

// Recalls a group, and centers the camera on it when the same group is pressed again within
// GROUP_DOUBLE_PRESS_MS. The pause test comes after the object is cleared and the spell panel
// closed, so those two happen even in a paused game.
void SelectControlGroup( int32_t group ) {
	if ( !g_SelectionManager.GetSelectedObject().IsNone() ) {
		g_SelectionManager.ClearSelectedObject();
	}
	CloseSpellPanel();
	if ( Paused() ) {
		return;
	}
	const uint32_t now = Ticks();
	// Unsigned subtraction stays right across a wrap: with the last press at 0xFFFFFFF0 and now at
	// 5, elapsed is 21.
	const uint32_t elapsed = now - lastGroupSelectTime; // wraps with the tick count
	// Has to be worked out before SelectGroupNow, because after the recall the selected group
	// would match on a first press too. The limit is inclusive, so exactly 1000 ms still counts as
	// a second press.
	const bool	   again = SelectedGroup() == group && elapsed <= GROUP_DOUBLE_PRESS_MS;
	SelectGroupNow( group );
	if ( again ) {
		g_GameCamera.CenterOnGroup( group );
	}
	// Stored after every recall, including one that centered the camera, so a third quick press
	// centers again.
	lastGroupSelectTime = Ticks();
}

void GroupSelection( int32_t group, bool clearFirst ) {
	if ( Paused() ) {
		return;
	}
	clearFirst ? g_SelectionManager.AssignGroup( group, LocalSlot() ) : g_SelectionManager.AddToGroup( group, LocalSlot() );
}

void SelectNonBuilders() {
	if ( Paused() ) {
		return;
	}
	// The old selection goes first, because the walk below only adds units and would otherwise
	// extend it.
	ClearWholeSelection();
	CloseSpellPanel();
	ForEachOwnUnit( []( Unit *u ) {
		if ( Usable( u ) && !u->IsWorkerType() && u->GetLimboMode() == 0 ) {
			g_SelectionManager.AddUnit( u, true );
		}
	} );
}

// Selects the first usable unit of the type held in the portrait slot. The search runs before
// anything is cleared, so an empty slot, or a hero that is dead or absent, leaves the current
// selection as it was.
void SelectHeroPortrait( int32_t slot ) {
	const int32_t type = GetHeroPortrait( slot );
	if ( type < 0 ) {
		return;
	}
	Unit *hero = nullptr;
	ForEachOwnUnit( [&]( Unit *u ) {
		// The walk can't be ended early, so the null test keeps the first match from being
		// replaced by later units of the same type.
		if ( hero == nullptr && u->GetUnitType() == type && Usable( u ) ) {
			hero = u;
		}
	} );
	if ( hero == nullptr ) {
		return;
	}
	DeselectBuilding();
	g_SelectionManager.ClearSelectedObject();
	g_SelectionManager.ClearSelection();
	CloseSpellPanel();
	g_SelectionManager.AddUnit( hero, true );
}

// Steps through the player's living buildings in pool order and wraps at the end. With A, B and C
// alive and B selected, passed turns true at B and C is chosen; with C selected, next stays null
// and first, which is A, is taken.
void SelectNextBuilding() {
	Building *current = OwnBuilding();
	Building *first = nullptr, *next = nullptr;
	// With no own building selected, passed starts true and the first living building is chosen
	// straight away.
	bool	  passed = current == nullptr;
	ForEachOwnBuilding( [&]( Building *b ) {
		// Dead buildings are skipped before the comparison with current. If the selected building
		// is itself dead, passed never turns true and the choice falls back to first.
		if ( b->IsDead() ) {
			return true;
		}
		if ( first == nullptr ) {
			first = b;
		}
		if ( passed ) {
			next = b;
			return false;
		}
		passed = b == current;
		return true;
	} );
	Building *chosen = next != nullptr ? next : first;
	// A player's only building would be chosen again, and returning here avoids clearing and
	// rebuilding the same selection.
	if ( chosen == nullptr || chosen == current ) {
		return;
	}
	ClearWholeSelection();
	SelectBuilding( chosen );
}

// The next (forward) or previous unit type among the selected units becomes the active one.
void CycleType( bool forward ) {
	// Collects the distinct types in the order in which they first appear in the selection, so the
	// cycle follows selection order and not type numbers.
	std::vector<int32_t> types;
	const uint32_t		 n = g_SelectionManager.GetUnitCount();
	for ( uint32_t i = 0; i < n; i++ ) {
		const int32_t t = g_SelectionManager.GetUnit( i )->GetUnitType();
		if ( std::find( types.begin(), types.end(), t ) == types.end() ) {
			types.push_back( t );
		}
	}
	if ( types.empty() ) {
		return;
	}
	const auto	  at = std::find( types.begin(), types.end(), g_SelectionManager.GetCurrentType() );
	const size_t  count = types.size();
	// When the current type isn't among the selected units, index is set so that the step below
	// lands on an end of the list: forward from count - 1 gives entry 0, backward from 0 gives the
	// last entry.
	const size_t  index = at == types.end() ? ( forward ? count - 1 : 0 ) : size_t( at - types.begin() );
	// Adding count before subtracting 1 keeps the unsigned value from dropping below zero. With
	// types { 4, 9, 2 }, going back from index 0 gives (0 + 3 - 1) % 3 = 2, which is type 2.
	const int32_t type = types[forward ? ( index + 1 ) % count : ( index + count - 1 ) % count];
	g_SelectionManager.SetCurrentType( type );
	// Counts the units that stand before the first one of the new type, so that the console can
	// turn to the page showing it. If 20 units come first, the page is 20 / 16 = 1.
	uint32_t ahead = 0;
	while ( ahead < n && g_SelectionManager.GetUnit( ahead )->GetUnitType() != type ) {
		ahead++;
	}
	if ( Console() != nullptr ) {
		Console()->SetPortraitPage( PortraitPageFor( ahead ) );
	}
}

// Writes one kill command for each selected unit of the local player. The selection isn't altered
// here, so the indices stay valid throughout the loop.
void KillSelected() {
	const int32_t slot = LocalSlot();
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		const Unit *u = g_SelectionManager.GetUnit( i );
		if ( u->GetPlayer() == slot && u->isSelected != 0 ) {
			g_GameCommandQueue.WriteKillUnit( u->GetObjectHandle().word );
		}
	}
}

// ---- pause, menus, sound ----

void Pause() {
	if ( !GameRunning() ) {
		return;
	}
	if ( Network() ) {
		// A network game isn't paused from here: the request goes out as a command, and only while
		// the player has pauses left. An unset getPausesLeft counts as none left. Pressing the key
		// while already paused does nothing.
		if ( !Paused() && g_HotkeyServices.getPausesLeft != nullptr && g_HotkeyServices.getPausesLeft() > 0 ) {
			g_GameCommandQueue.WritePauseRequest( static_cast<uint16_t>( LocalSlot() ) );
		}
		return;
	}
	if ( Paused() ) {
		// Removes the screen on top, which is expected to be the message shown when the pause
		// began, before the game is resumed.
		g_GameInterface.PopScreen();
		if ( g_GameInterfaceServices.resumeGame != nullptr ) {
			g_GameInterfaceServices.resumeGame();
		}
		return;
	}
	g_GameInterface.ShowMessage( TEXT_PAUSED, MessageDialog::PauseContinuation, true, false );
	if ( g_GameInterfaceServices.pauseGame != nullptr ) {
		g_GameInterfaceServices.pauseGame();
	}
}

void StepMusic( float step ) {
	if ( g_GameInterfaceServices.getMusicVolume == nullptr || g_GameInterfaceServices.setMusicVolume == nullptr ) {
		return;
	}
	// The sum is clamped to 0 to 1, so a step up from 0.95 ends at 1.0 and a step down from 0.05
	// ends at 0.
	const float v = g_GameInterfaceServices.getMusicVolume() + step;
	g_GameInterfaceServices.setMusicVolume( v < 0.0f ? 0.0f : v > 1.0f ? 1.0f :
																		 v );
}

void OpenChat() {
	// hudActive is set to 0 once the chat is open, so pressing the key again before it is restored
	// stops here and can't push the entry a second time.
	if ( !Network() || g_GameInterface.hudActive == 0 || g_GameInterface.chatEntry == nullptr ) {
		return;
	}
	UiWindow *chat = g_GameInterface.chatEntry;
	chat->SetFocus( nullptr );
	g_GameInterface.PushScreen( chat, true );
	g_GameInterface.hudActive = 0;
}

void QuickSaveOrLoad( bool save ) {
	if ( Network() || g_HotkeyServices.getBaseDirectory == nullptr || g_HotkeyServices.getProfileName == nullptr ) {
		return;
	}
	Q_String base, profile, path;
	// The order matters, because base and profile must be filled before QuickSavePath joins them.
	// Failure of any of the three ends the attempt before a save or load is called.
	if ( !g_HotkeyServices.getBaseDirectory( base ) || !g_HotkeyServices.getProfileName( profile ) || !QuickSavePath( base, profile, path ) ) {
		return;
	}
	if ( save ) {
		if ( g_HotkeyServices.saveGame != nullptr ) {
			g_HotkeyServices.saveGame( path, QUICK_SAVE_VERSION );
		}
	} else if ( g_HotkeyServices.loadGame != nullptr ) {
		g_HotkeyServices.loadGame( path );
	}
}

// ---- camera and orders ----

void ScrollKey( uint32_t action, bool pressed ) {
	GameCamera::KeyFlags &k = g_GameCamera.Keys();
	switch ( action ) {
		case 152: k.up = pressed; break;
		case 153: k.down = pressed; break;
		case 154: k.left = pressed; break;
		// Stands for action 155, the only other number that Run passes on to here.
		default: k.right = pressed; break;
	}
	g_KeyBindingTable.keyboardScrolled = 1;
	g_GameCommandQueue.WriteScriptInput( SCRIPT_KEYBOARD_SCROLL, 1, 0.0f, 0.0f, 0.0f );
}

void Follow( uint32_t modifiers ) {
	// The Ctrl bit must be among the held modifiers, whatever key the table assigns to the action.
	if ( Paused() || ( modifiers & Q_Input::MOD_CONTROL ) == 0 ) {
		return;
	}
	if ( g_GameCamera.IsFollowing() ) {
		g_GameCamera.StopFollowing();
		return;
	}
	if ( Unit *u = g_SelectionManager.GetFirstSelected() ) {
		g_GameCamera.StartFollowing( u );
	}
}

void OrderMode( int32_t mode ) {
	if ( Paused() || !OwnSelection() ) {
		return;
	}
	// Mode 1 also needs the permission of the first unit's type, and an unset service counts as a
	// refusal. GetFirstSelected can be dereferenced because OwnSelection has just succeeded.
	if ( mode == 1 && ( g_HotkeyServices.allowsOrderMode1 == nullptr ||
						!g_HotkeyServices.allowsOrderMode1( g_SelectionManager.GetFirstSelected()->GetUnitType() ) ) ) {
		return;
	}
	g_GameMouse.BeginTargetingMode( mode );
}

// ---- building placement, the selected building, production ----

bool BuildersOnly() {
	const Unit *first = g_SelectionManager.GetFirstSelected();
	return first != nullptr && first->GetPlayer() == LocalSlot() && g_SelectionManager.GetSelectionKind( false ) == 2;
}

// Begins placement only if the console shows the side that the table belongs to and the selection
// is the player's own and of kind 2. Nothing is built yet; the mouse mode takes over from here.
void BuildBuildingType( int32_t type, int32_t side ) {
	GameConsole *c = Console();
	if ( c == nullptr || c->GetSide() != side || !BuildersOnly() || !c->CanBuildBuilding( type, LocalSlot() ) ) {
		return;
	}
	g_GameMouse.BeginPlacement( type );
}

void BuildFromUnitPage() {
	GameConsole *c = Console();
	if ( c == nullptr || c->GetSide() != 2 || !OwnSelection() ) {
		return;
	}
	// Looks for the first selected unit of the active type. A negative active type accepts the
	// very first unit. Placement of building type 1 begins only if the unit found is of type 50.
	const int32_t active = g_SelectionManager.GetCurrentType();
	const Unit	 *first = nullptr;
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount() && first == nullptr; i++ ) {
		const Unit *u = g_SelectionManager.GetUnit( i );
		if ( active < 0 || u->GetUnitType() == active ) {
			first = u;
		}
	}
	if ( first != nullptr && first->GetUnitType() == 50 && c->CanBuildBuilding( 1, LocalSlot() ) ) {
		g_GameMouse.BeginPlacement( 1 );
	}
}

// The console's view of the selected building when it is the local player's.
bool OwnBuildingView( ConsoleBuildingView &view ) {
	// The test for view.owner >= 0 is needed because LocalSlot gives -1 without its service, and
	// an unowned building with owner -1 would then count as the player's.
	return Console() != nullptr && g_GameConsoleServices.getSelectedBuilding != nullptr &&
		   g_GameConsoleServices.getSelectedBuilding( view ) && view.owner == LocalSlot() && view.owner >= 0;
}

void Upgrade() {
	ConsoleBuildingView b;
	if ( !OwnBuildingView( b ) || g_HotkeyServices.getUpgradeTarget == nullptr ) {
		return;
	}
	const int32_t target = g_HotkeyServices.getUpgradeTarget( b.type );
	if ( target >= 0 && Console()->CanBuildBuilding( target, LocalSlot() ) ) {
		// The third production kind, beside 1 for training and 2 for research. The target type is
		// what gets queued, not the present type of the building.
		g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( target ), 3, b.handle );
	}
}

void Demolish() {
	ConsoleBuildingView b;
	if ( Paused() || !OwnBuildingView( b ) ) {
		return;
	}
	GameConsole *c = Console();
	// Takes two presses: the first only marks the demolition as pending, and a press while it is
	// pending confirms it for the building viewed at that moment.
	c->IsDemolishPending() ? c->ConfirmDemolish( b ) : c->SetDemolishPending( true );
}

bool ReadyBuilding( ConsoleBuildingView &b ) { return OwnBuildingView( b ) && !b.underConstruction && !b.upgrading; }

void Train( int32_t type ) {
	ConsoleBuildingView b;
	if ( !ReadyBuilding( b ) ) {
		return;
	}
	GameConsole	 *c = Console();
	const int32_t slot = LocalSlot();
	// A held type blocks training only when its technology is available. In other cases the
	// decision is left to CanTrainUnit alone.
	const bool	  blocked = c->IsUnitTechAvailable( type ) && g_GameConsoleServices.isUnitTypeHeld != nullptr &&
						 g_GameConsoleServices.isUnitTypeHeld( type, slot );
	if ( !blocked && c->CanTrainUnit( type, slot ) ) {
		g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( type ), 1, b.handle );
	}
}

bool Offered( int32_t type ) {
	return g_GameConsoleServices.isUnitTypeOffered != nullptr && g_GameConsoleServices.isUnitTypeOffered( type, LocalSlot() );
}

// Action 210: side 1 the first of 37, 38, 39 offered to the player; side 2 unit 40.
void TrainSideUnit() {
	const int32_t side = ConsoleSide();
	if ( side == 2 ) {
		Train( 40 );
		return;
	}
	if ( side == 1 ) {
		for ( int32_t type : { 37, 38, 39 } ) {
			if ( Offered( type ) ) {
				Train( type );
				return;
			}
		}
	}
}

int32_t RequiredLevel( int32_t technique ) {
	return g_GameConsoleServices.getRequiredTechLevel != nullptr ? g_GameConsoleServices.getRequiredTechLevel( 2, technique ) : 0;
}

// Queues the technique, or the first one along its successor chain that the player doesn't own
// yet. If A and its successor B are both researched and B leads to C, the key that stands for A
// queues C, provided the tech level reaches C.
void Research( int32_t technique ) {
	ConsoleBuildingView		   b;
	const GameConsoleServices &s = g_GameConsoleServices;
	if ( !ReadyBuilding( b ) || s.getTechnique == nullptr || s.hasResearched == nullptr ) {
		return;
	}
	// only at a building of the type the technique is enabled for
	if ( g_HotkeyServices.getResearchBuilding == nullptr || g_HotkeyServices.getResearchBuilding( technique ) != b.type || b.type < 0 ) {
		return;
	}
	const int32_t  slot = LocalSlot();
	const int32_t  level = s.getTechLevel != nullptr ? s.getTechLevel( slot ) : 0;
	ConsoleTypeRow row;
	if ( level < RequiredLevel( technique ) || !s.getTechnique( technique, row ) ) {
		return;
	}
	int32_t t = technique;
	// row must describe t on every turn, so it is reloaded whenever t advances. The limit of 64
	// steps ends the walk even if the successor data forms a loop.
	for ( int32_t steps = 0; steps < 64 && s.hasResearched( slot, t ); steps++ ) {
		if ( row.successor < 0 || level < RequiredLevel( row.successor ) ) {
			return; // owned, and nothing further within reach
		}
		t = row.successor;
		if ( !s.getTechnique( t, row ) ) {
			return;
		}
	}
	const bool busy = s.isResearching != nullptr && s.isResearching( slot, t );
	// hasResearched is asked again because the loop may have ended on its step limit with t still
	// an owned technique.
	if ( !s.hasResearched( slot, t ) && !busy && Console()->CanResearchTechnique( t, slot ) ) {
		g_GameCommandQueue.WriteQueueProduction( static_cast<uint16_t>( t ), 2, b.handle );
	}
}

// The production entry of the action in the current context.
bool RunProduction( uint32_t action ) {
	uint32_t			   count = 0;
	const ProductionEntry *entries = ProductionOf( g_HotkeyBinder.GetCurrentContext(), count );
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( entries[i].action != action ) {
			continue;
		}
		// Must be tested before kind: the entry for action 210 has kind 1, and Train would
		// otherwise be called with type -1.
		if ( entries[i].id < 0 ) {
			TrainSideUnit();
		} else if ( entries[i].kind == 1 ) {
			Train( entries[i].id );
		} else {
			Research( entries[i].id );
		}
		return true;
	}
	return false;
}

void CastGlobalSpell( int32_t spell ) {
	if ( g_HotkeyServices.canCastGlobalSpell != nullptr && g_HotkeyServices.canCastGlobalSpell( spell, LocalSlot() ) ) {
		g_GameMouse.BeginSpellTargeting( spell );
	}
}

void QuickMessage( int32_t value ) {
	if ( Network() ) {
		g_GameCommandQueue.WriteTeamAlert( static_cast<uint16_t>( value ) );
	}
}

// ---- tables ----

struct Pair {
	uint16_t action;
	int16_t	 value;
};

const Pair SIDE1_BUILDINGS[] = { { 187, 20 }, { 177, 16 }, { 180, 14 }, { 179, 22 }, { 186, 19 }, { 183, 24 }, { 178, 18 }, { 120, 15 }, { 185, 17 }, { 182, 34 }, { 184, 21 }, { 108, 13 }, { 181, 23 } };
const Pair SIDE2_BUILDINGS[] = { { 196, 10 }, { 190, 3 }, { 192, 6 }, { 197, 7 }, { 201, 8 }, { 193, 5 }, { 200, 11 }, { 199, 33 }, { 198, 9 }, { 188, 2 }, { 189, 2 }, { 191, 4 } };
const Pair SPELLS[] = { { 59, 1 }, { 71, 4 }, { 82, 6 }, { 86, 5 }, { 103, 3 }, { 161, 0 }, { 160, 7 }, { 162, 8 }, { 163, 2 }, { 164, 9 } };
const Pair MESSAGES[] = { { 224, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 73, 6 }, { 74, 7 }, { 77, 8 }, { 81, 9 } };

template <size_t N>
int32_t Lookup( const Pair ( &table )[N], uint32_t action ) {
	for ( const Pair &p : table ) {
		if ( p.action == action ) {
			return p.value;
		}
	}
	return -1;
}

using P = ProductionEntry;
// The number in each name is the context the table serves, and each row holds action, id and kind.
// An action added here is registered for that context through RegisterProduction, but it still
// needs an entry in the key-binding table.
const P C4[] = { { 202, 48, 1 }, { 195, 7, 1 } };
const P C5[] = { { 97, 40, 1 }, { 99, 50, 1 }, { 98, 49, 1 } };
const P C6[] = { { 115, 21, 1 }, { 116, 22, 1 }, { 117, 34, 1 } };
const P C7[] = { { 122, 27, 1 }, { 121, 51, 1 } };
const P C8[] = { { 240, 52, 1 }, { 241, 25, 1 } };
const P C9[] = { { 124, 28, 1 }, { 123, 29, 1 } };
const P C10[] = { { 125, 30, 1 }, { 130, 35, 1 }, { 128, 32, 1 }, { 129, 1, 1 }, { 131, 36, 1 } };
const P C11[] = { { 132, 33, 2 }, { 133, 36, 2 }, { 137, 42, 2 }, { 135, 40, 2 }, { 138, 43, 2 }, { 139, 39, 2 }, { 136, 41, 2 }, { 134, 24, 2 } };
const P C12[] = { { 141, 60, 2 }, { 140, 57, 2 }, { 145, 66, 2 }, { 142, 64, 2 }, { 148, 68, 2 }, { 143, 23, 2 }, { 144, 19, 2 } };
const P C13[] = { { 149, 45, 2 }, { 150, 48, 2 }, { 151, 51, 2 }, { 156, 25, 2 }, { 194, 65, 2 }, { 157, 54, 2 }, { 159, 63, 2 } };
const P C14[] = { { 203, 9, 1 }, { 204, 8, 1 } };
const P C15[] = { { 205, 47, 1 } };
const P C16[] = { { 206, 2, 1 }, { 207, 4, 1 } };
const P C17[] = { { 208, 20, 1 }, { 209, 53, 1 } };
const P C18[] = { { 213, 16, 1 }, { 211, 12, 1 }, { 215, 11, 1 }, { 212, 15, 1 }, { 214, 14, 1 }, { 210, -1, 1 } };
const P C19[] = { { 225, 11, 2 }, { 220, 13, 2 }, { 217, 1, 2 }, { 218, 7, 2 }, { 226, 10, 2 }, { 219, 12, 2 }, { 221, 32, 2 } };
const P C20[] = { { 229, 21, 2 }, { 230, 20, 2 }, { 232, 18, 2 }, { 231, 22, 2 }, { 227, 4, 2 }, { 228, 15, 2 } };
const P C21[] = { { 235, 67, 2 }, { 237, 0, 2 }, { 238, 14, 2 }, { 234, 29, 2 }, { 233, 26, 2 }, { 236, 44, 2 }, { 239, 52, 2 } };

struct Span {
	const P *entries;
	uint32_t count;
};
#define SPAN( t ) \
	{ t, uint32_t( sizeof( t ) / sizeof( t[0] ) ) }
// Order is significant: ProductionOf indexes this with context - 4, so context 18 reads entry 14,
// which is C18. A table that is left out or moved would shift the production of every context
// after it.
const Span PRODUCTION[] = { SPAN( C4 ), SPAN( C5 ), SPAN( C6 ), SPAN( C7 ), SPAN( C8 ), SPAN( C9 ),
							SPAN( C10 ), SPAN( C11 ), SPAN( C12 ), SPAN( C13 ), SPAN( C14 ), SPAN( C15 ),
							SPAN( C16 ), SPAN( C17 ), SPAN( C18 ), SPAN( C19 ), SPAN( C20 ), SPAN( C21 ) };
#undef SPAN

} // namespace

const ProductionEntry *ProductionOf( int32_t context, uint32_t &count ) {
	if ( context < 4 || context > 21 ) {
		count = 0;
		return nullptr;
	}
	count = PRODUCTION[context - 4].count;
	return PRODUCTION[context - 4].entries;
}

// Builds the path only after the name has passed every check, which is why out is assigned last.
bool QuickSavePath( const Q_String &base, const Q_String &profile, Q_String &out ) {
	const uint32_t n = profile.GetLength();
	bool		   dots = true;
	for ( uint32_t i = 0; i < n; i++ ) {
		const char16_t c = profile[i];
		if ( c == u'\\' || c == u'/' || c == u':' ) {
			return false;
		}
		// Stays true only while every character so far is a dot, so a name such as ".a" isn't
		// mistaken for a directory reference.
		dots = dots && c == u'.';
	}
	if ( n == 0 || ( dots && n <= 2 ) ) {
		return false;
	}
	out = base;
	out.Append( u"\\Saves\\" );
	out.Append( profile );
	out.Append( u"\\QuickSave.sav" );
	return true;
}

void Skip( uint32_t key ) {
	if ( key == 1 ) {
		g_GameCommandQueue.WriteScriptInput( SCRIPT_SKIP, 0, 0.0f, 0.0f, 0.0f );
	}
}

void ScriptKey( bool next ) {
	g_GameCommandQueue.WriteScriptInput( next ? SCRIPT_NEXT_KEY : SCRIPT_PREVIOUS_KEY, 1, 0.0f, 0.0f, 0.0f );
}

// Actions without a case of their own fall out of the switch to the ranges and tables below.
// pressed matters only to the few handlers that follow a held key; the others act on whichever
// edge was registered.
void Run( uint32_t action, bool pressed, uint32_t modifiers ) {
	switch ( action ) {
		case 0: Pause(); return;
		case 1:
			if ( g_HotkeyServices.openGameMenu == nullptr || !g_HotkeyServices.openGameMenu() ) {
				g_GameInterface.OnKey( 1, pressed, modifiers ); // a dialog or screen over the HUD takes it
			}
			return;
		case 6: OpenChat(); return;
		case 25:
			if ( g_HotkeyServices.requestScreenshot != nullptr ) {
				g_HotkeyServices.requestScreenshot();
			}
			return;
		case 29:
		case 30: g_GameMouse.SetPlacementSpin( action == 29, pressed ); return;
		case 32: Follow( modifiers ); return;
		case 56:
			if ( Console() != nullptr ) {
				Console()->SetSpellPanelOpen( !Console()->IsSpellPanelOpen() );
			}
			return;
		case 57: g_GameCamera.ResetView(); return;
		// Group 9 has separate numbers for select, add and assign (72, 69 and 70), because the
		// ranges below cover only groups 0 to 8.
		case 72: SelectControlGroup( 9 ); return;
		case 69: GroupSelection( 9, false ); return;
		case 70: GroupSelection( 9, true ); return;
		case 75: g_GameCamera.Keys().rotateMinus = pressed; return;
		case 76: g_GameCamera.Keys().rotatePlus = pressed; return;
		case 78:
			if ( !Paused() && g_HotkeyServices.selectUnitsOnScreen != nullptr ) {
				g_HotkeyServices.selectUnitsOnScreen();
			}
			return;
		case 83: StepMusic( MUSIC_STEP ); return;
		case 84: StepMusic( -MUSIC_STEP ); return;
		case 87:
		case 88:
		case 89:
		case 90:
			// the gear of card slots 0 to 3, whatever keys are held
			if ( !Paused() && Console() != nullptr ) {
				Console()->UseGearSlot( static_cast<int32_t>( action - 87 ), 0 );
			}
			return;
		case 91:
			if ( !Paused() && OwnSelection() ) {
				g_GameCommandQueue.WriteIssueOrderType1( ComputeModifierWord( modifiers ) );
			}
			return;
		case 95: OrderMode( 1 ); return;
		case 92: OrderMode( 2 ); return;
		case 93: OrderMode( 3 ); return;
		case 167:
			g_GameMouse.SetMode( 5 );
			g_GameMouse.SetCursor( 31 );
			return;
		case 168:
			g_GameMouse.SetMode( 6 );
			g_GameMouse.SetCursor( 30 );
			return;
		case 94: SelectHeroPortrait( 0 ); return;
		case 96: SelectNonBuilders(); return;
		case 100:
			if ( !Paused() ) {
				g_GameMouse.EndPlacement();
			}
			return;
		// The braces give b a scope of its own, so the case labels that follow don't jump past its
		// declaration.
		case 101: {
			ConsoleBuildingView b;
			if ( !Paused() && OwnBuildingView( b ) ) {
				g_GameCommandQueue.WriteCancelProduction( 0, b.handle );
			}
			return;
		}
		case 102: Demolish(); return;
		case 104: SelectNextBuilding(); return;
		case 105: g_KeyBindingTable.altLatch = 1; return;
		case 106:
			if ( !Paused() ) {
				g_KeyBindingTable.ctrlLatch = 1;
			}
			return;
		case 111:
		case 112:
		case 113:
		// Actions 111 to 114 select portrait slots 1 to 4; slot 0 has the separate action 94.
		case 114: SelectHeroPortrait( int32_t( action ) - 110 ); return;
		case 126: CycleType( false ); return;
		case 127: CycleType( true ); return;
		case 146: QuickSaveOrLoad( true ); return;
		case 147: QuickSaveOrLoad( false ); return;
		case 152:
		case 153:
		case 154:
		case 155: ScrollKey( action, pressed ); return;
		case 166: g_ConsoleAlerts.SelectNextIdleWorker(); return;
		case 169:
			if ( g_HotkeyServices.openMissionEndScreen != nullptr ) {
				g_HotkeyServices.openMissionEndScreen();
			}
			return;
		case 172: KillSelected(); return;
		case 176:
			if ( !Paused() ) {
				g_ConsoleAlerts.JumpToNextEvent();
			}
			return;
		case 216: Upgrade(); return;
		case 55: BuildFromUnitPage(); return;
		default: break;
	}
	// Each range becomes a group from 0 to 8 by subtracting its first number: 64 selects group 4,
	// 46 assigns it and 37 adds to it.
	if ( action >= 60 && action <= 68 ) {
		SelectControlGroup( int32_t( action ) - 60 );
	} else if ( action >= 42 && action <= 50 ) {
		GroupSelection( int32_t( action ) - 42, true );
	} else if ( action >= 33 && action <= 41 ) {
		GroupSelection( int32_t( action ) - 33, false );
	} else if ( int32_t t = Lookup( SIDE1_BUILDINGS, action ); t >= 0 ) {
		BuildBuildingType( t, 1 );
	} else if ( int32_t t2 = Lookup( SIDE2_BUILDINGS, action ); t2 >= 0 ) {
		BuildBuildingType( t2, 2 );
	} else if ( int32_t s = Lookup( SPELLS, action ); s >= 0 ) {
		CastGlobalSpell( s );
	} else if ( int32_t m = Lookup( MESSAGES, action ); m >= 0 ) {
		QuickMessage( m );
	} else {
		// Production comes last because its result depends on the current context; an action found
		// nowhere ends here without effect.
		RunProduction( action );
	}
}

} // namespace hotkeys
