/*
 * Feeds the in-game console with data and carries out its requests, so that the console itself
 * need not know the managers. BindGameConsole fills three sets of function pointers: the console's
 * services, its targeting calls and the game interface's hooks that create, refresh and restyle
 * it. The getters copy game state into plain view structs and mostly report false when the thing
 * asked for does not exist. Selection changes go through the selection manager, and clearing a
 * building or object also queues a game command. When a trace is asked for, the camera hook is
 * wrapped as well, so that screen places are measured after the view is set and can be printed by
 * ConsoleTraceFields.
 */
#include "main/ConsoleBindings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionRequirements.h"
#include "audio/AudioManager.h"
#include "database/RulesRecords.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/IconSpritePool.h"
#include "hud/SelectionManager.h"
#include "main/PlacesOfPowerBindings.h"
#include "net/GameCommandQueue.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "script/ScriptManager.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"

namespace {

// A set-up slot with this team number counts as having left the game in the hasLeftGame service.
constexpr int32_t OBSERVER_TEAM = 10;
// One image serves for each place of power on the unit card; the entries are told apart by
// effectId.
constexpr int32_t PLACE_OF_POWER_ICON = 1275;

// The cast holds because the createConsole hook below makes a GameConsole. The result is null
// while the interface has no console, so callers test it.
GameConsole *Console() { return static_cast<GameConsole *>( g_GameInterface.console ); }

// The side record's drag-box colours: red, green and blue bytes of the outer corners, then of the inner ones.
bool DragBoxColours( int32_t side, Q_Color &outer, Q_Color &inner ) {
	const SideRecord *r = SideRow( side );
	if ( r == nullptr ) {
		return false;
	}
	// Clamps to 0 to 255 before the value becomes unsigned: -5 gives 0 and 300 gives 255, where a
	// plain conversion would turn -5 into a huge number.
	auto byte = []( int32_t v ) { return static_cast<uint32_t>( v < 0 ? 0 : v > 255 ? 255 :
																					  v ); };
	outer.SetBytes( byte( r->field16 ), byte( r->field17 ), byte( r->field18 ) );
	inner.SetBytes( byte( r->field19 ), byte( r->field20 ), byte( r->field21 ) );
	return true;
}

// Can be negative, so code that looks up units or buildings by this slot tests it first.
int32_t LocalSlot() { return g_PlayerManager.GetLocalPlayerSlot(); }

// The interface's text table, held and released with the game interface's.
bool Text( int32_t row, Q_String &out ) {
	return g_GameInterfaceServices.getMessageText != nullptr && g_GameInterfaceServices.getMessageText( row, out );
}

bool PlayerView( int32_t slot, ConsolePlayerView &out ) {
	// Without a player in the slot the view is left untouched, so the caller must heed the false.
	const Player *p = g_PlayerManager.GetPlayer( slot );
	if ( p == nullptr ) {
		return false;
	}
	out.slot = slot;
	out.side = p->side;
	out.food = p->food;
	out.ore = p->ore;
	out.powerLevels = p->powerLevels;
	out.populationUsed = p->populationUsed;
	out.populationCapacity = p->populationCapacity;
	return true;
}

void UnitView( const Unit &u, ConsoleUnitView &out ) {
	out.handle = u.GetObjectHandle().word;
	out.type = u.GetUnitType();
	out.owner = u.GetPlayer();
	out.worker = u.IsWorkerType();
	out.dead = u.IsDead();
	// The test used here also covers dead units, so they are taken out again. The two flags are
	// therefore not set together.
	out.incapacitated = u.IsDeadOrIncapacitated() && !out.dead;
	out.health = u.GetHealth();
	out.maxHealth = u.GetMaxHealth();
	out.portrait = u.GetPortraitImage();
	out.nameText = u.GetNameTextId();
	out.titleText = -1;
	const UnitTypeRecord *row = u.GetTypeRecord();
	out.hasLevels = row != nullptr && ProducedUnitValue::GainsLevels( *row );
	out.level = u.GetDisplayLevel();
	out.levelStart = 0.0f;
	out.experience = u.GetLevelProgressAmount();
	out.nextLevel = u.GetLevelSpan();
	// Type and level armour go into one number, the bonuses from places of power and the unit's
	// own resistance bonus into armourChange. With 0.2 from the type, 0.1 from the level and 0.05
	// from a place, armour is 0.3 and armourChange 0.05.
	out.armour = ( row != nullptr ? UnitTypeValue::DamageResistance( *row ) : 0.0f ) + u.GetLevelArmourBonus();
	out.armourChange = g_PlaceOfPowerManager.GetDamageResistanceBonus( u.GetPlayer(), &u ) + u.resistanceBonus;
	out.effectCount = 0;
	// The effect arrays have EFFECT_ICONS entries, so the walk ends when they are full; further
	// places that affect the unit are not listed.
	for ( const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr && out.effectCount < ConsoleUnitView::EFFECT_ICONS;
		  p = g_PlaceOfPowerManager.GetNext( p ) ) {
		if ( p->AffectsUnit( &u ) ) {
			out.effectKind[out.effectCount] = ConsoleUnitView::EFFECT_PLACE_OF_POWER;
			out.effectId[out.effectCount] = p->id;
			out.effectIcon[out.effectCount] = PLACE_OF_POWER_ICON;
			out.effectCount++;
		}
	}
}

bool SelectedUnit( uint32_t index, ConsoleUnitView &out ) {
	const Unit *u = g_SelectionManager.GetUnit( index );
	if ( u == nullptr ) {
		return false;
	}
	UnitView( *u, out );
	return true;
}

bool SelectedBuilding( ConsoleBuildingView &out ) {
	const Building *b = g_SelectionManager.GetSelectedBuilding();
	// A destroyed building can still be the selected one, and is reported as no selection.
	if ( b == nullptr || b->IsDestroyed() ) {
		return false;
	}
	const BuildingTypeRecord *row = b->GetTypeRecord();
	// Starts from a fresh view, because upgradeTarget and the queue and garrison entries are
	// written only in some cases and would otherwise keep the values of the building shown before.
	out = ConsoleBuildingView();
	out.handle = b->GetHandleWord();
	out.type = b->GetType();
	out.owner = b->GetOwner();
	out.side = b->GetSide();
	out.complete = b->IsComplete();
	out.underConstruction = b->IsUnderConstruction();
	out.upgrading = b->IsUpgrading();
	out.hitPoints = b->GetHitPoints();
	out.maxHitPoints = b->GetMaxHealth();
	if ( out.upgrading ) {
		// During an upgrade, entry 0 of the queue names the building type being upgraded to. The
		// maximum hit points are then taken from that type's row; if it has no row, the present
		// building's maximum stays.
		out.upgradeTarget = b->GetQueueItemType( 0 );
		if ( const BuildingTypeRecord *target = BuildingTypeRow( out.upgradeTarget ) ) {
			out.maxHitPoints = static_cast<float>( BuildingTypeValue::HitPoints( *target ) );
		}
	}
	out.icon = row != nullptr ? row->field91 : -1;
	out.nameText = b->GetInfoTextId();
	out.armour = row != nullptr ? BuildingTypeValue::Armour( *row ) : 0.0f;
	out.queueCount = b->GetQueueLength();
	// queueCount keeps the true length even when it exceeds the QUEUE entries copied, so a reader
	// has to bound its loop by both. The garrison below follows the same rule.
	for ( uint32_t k = 0; k < out.queueCount && k < ConsoleBuildingView::QUEUE; k++ ) {
		const uint32_t kind = b->GetQueueItemKind( k );
		// The console has its own number for an upgrade, 3; the other kinds pass through
		// unchanged.
		out.queue[k].kind = kind == ProductionQueue::KIND_UPGRADE ? 3 : static_cast<int32_t>( kind );
		out.queue[k].value = b->GetQueueItemType( k );
	}
	out.progress = b->GetQueue().GetProgress();
	out.takesGarrison = row != nullptr && BuildingTypeValue::TakesGarrison( *row );
	out.garrisonCount = b->GetGarrisonCount();
	for ( uint32_t i = 0; i < out.garrisonCount && i < ConsoleBuildingView::GARRISON; i++ ) {
		if ( const Unit *u = b->GetGarrisonedUnit( i ) ) {
			out.garrisonHandle[i] = u->GetObjectHandle().word;
			out.garrisonPortrait[i] = u->GetPortraitImage();
			// Health as a fraction of the maximum, 30 of 120 giving 0.25. The test keeps a maximum
			// of zero out of the division.
			out.garrisonHealth[i] = u->GetMaxHealth() > 0.0f ? u->GetHealth() / u->GetMaxHealth() : 0.0f;
		}
	}
	// 2 is a harvest building, 1 a mine, 0 neither or no type row. Harvest is tested first and so
	// wins if a row were both.
	out.resourceKind = row == nullptr ? 0 : BuildingTypeValue::IsHarvestBuilding( *row ) ? 2 :
										BuildingTypeValue::IsMineBuilding( *row )		 ? 1 :
																						   0;
	return true;
}

bool SelectedObject( ConsoleObjectView &out ) {
	// The selection holds a handle, not a pointer, so it is resolved anew on each call and an
	// object that no longer resolves gives false.
	const Object *o = g_ObjectManager.Resolve( g_SelectionManager.GetSelectedObject() );
	if ( o == nullptr ) {
		return false;
	}
	out = ConsoleObjectView();
	out.handle = g_SelectionManager.GetSelectedObject().word;
	out.type = o->GetType();
	out.readable = true;
	out.dead = o->IsDead();
	out.health = o->GetHealth();
	out.foodSource = o->IsFoodSource();
	// For a type without values, the button, icon, text and health-maximum fields keep the
	// defaults of the fresh view.
	if ( const ObjectTypeValues *values = GetObjectTypeValues( out.type ) ) {
		out.hasButton = values->objectButton;
		out.buttonImage = values->buttonImage;
		out.gearType = values->startBattleGear;
		out.icon = values->portrait;
		out.nameText = values->nameText;
		out.descriptionText = values->descriptionText;
		// objects that can be destroyed show their health against the type's maximum
		out.hasHealth = values->destroyable && values->maxHealth > 0;
		out.maxHealth = static_cast<float>( values->maxHealth );
	}
	// Judged for the local player, so the same object can give different answers on different
	// machines.
	out.placeDenied = PlaceOfPowerDeniesObject( *o, LocalSlot() );
	return true;
}

bool UnitTypeRow( int32_t type, ConsoleTypeRow &out ) {
	const UnitTypeRecord *row = ProducedUnitRow( type );
	if ( row == nullptr ) {
		return false;
	}
	out.icon = UnitHealthValue::PortraitImage( *row );
	out.levelled = ProducedUnitValue::GainsLevels( *row );
	return true;
}

bool BuildingRow( int32_t type, ConsoleTypeRow &out ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	if ( row == nullptr ) {
		return false;
	}
	out.icon = row->field91;
	return true;
}

// Kind 1 unit, 2 technique, 3 building; a type without a row needs none.
int32_t RequiredTechLevel( int32_t kind, int32_t type ) {
	if ( kind == 1 ) {
		const UnitTypeRecord *row = ProducedUnitRow( type );
		return row != nullptr ? ProducedUnitValue::RequiredTechLevel( *row ) : 0;
	}
	if ( kind == 2 ) {
		const TechniqueTypeRecord *row = TechniqueRow( type );
		return row != nullptr ? TechniqueValue::RequiredTechLevel( *row ) : 0;
	}
	// A kind outside 1 to 3 ends with a null row and so with level 0.
	const BuildingTypeRecord *row = kind == 3 ? BuildingTypeRow( type ) : nullptr;
	return row != nullptr ? BuildingTypeValue::RequiredTechLevel( *row ) : 0;
}

bool TechniqueRowView( int32_t technique, ConsoleTypeRow &out ) {
	const TechniqueTypeRecord *row = TechniqueRow( technique );
	if ( row == nullptr ) {
		return false;
	}
	out.icon = row->field45;
	out.successor = TechniqueValue::Follower( *row );
	out.slot = TechniqueValue::CommandSlot( *row );
	return true;
}

// Every building of the player queues the technique.
bool IsResearching( int32_t slot, int32_t technique ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		// A null entry ends the scan, whereas released, dead and foreign buildings are merely
		// passed over.
		if ( b == nullptr ) {
			break;
		}
		if ( b->IsReleased() || b->IsDead() || b->GetOwner() != slot ) {
			continue;
		}
		// The whole queue is searched, not just its front, and one match in one building is enough
		// for true.
		for ( uint32_t k = 0; k < b->GetQueueLength(); k++ ) {
			if ( b->GetQueueItemKind( k ) == ProductionQueue::KIND_TECHNIQUE && b->GetQueueItemType( k ) == technique ) {
				return true;
			}
		}
	}
	return false;
}

Unit *SelectedUnitByHandle( uint32_t handle ) {
	// Looks among the selected units only: a handle whose unit has left the selection gives null,
	// even if the unit still lives.
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		Unit *u = g_SelectionManager.GetUnit( i );
		if ( u->GetObjectHandle().word == handle ) {
			return u;
		}
	}
	return nullptr;
}

// A gear's place on the unit card: its type's card slot (0 to 3), so that gear a script gives has its place too;
// a type row without one takes where the gear stands among the unit type's four battle-gear fields (-1 none).
int32_t GearCardSlot( const Unit &unit, int32_t gearType ) {
	if ( const BattleGearTypeRecord *row = GetBattleGearRow( gearType ) ) {
		const int32_t slot = BattleGearFields::CardSlot( *row );
		// A card slot outside 0 to 3 is treated like a missing one, and the search goes on in the
		// unit type.
		if ( slot >= 0 && slot < 4 ) {
			return slot;
		}
	}
	const UnitTypeRecord *t = unit.GetTypeRecord();
	// The test on gearType keeps a negative type from matching a gear field that itself holds a
	// negative number. With fields 7, 12, 9 and 3, gear type 9 gets place 2.
	for ( int32_t i = 0; t != nullptr && gearType >= 0 && i < 4; i++ ) {
		if ( UnitTypeValue::DefaultGear( *t, i ) == gearType ) {
			return i;
		}
	}
	return -1;
}

// The card's view of a gear, unit's or map object's alike: its state and the images of its type's row.
void GearView( const BattleGear &g, ConsoleGearView &out ) {
	out = ConsoleGearView();
	out.id = g.id;
	out.type = g.type;
	out.activation = g.GetActivationKind();
	out.ready = g.IsReady();
	out.on = g.IsActive();
	out.switchable = g.CanSwitchOff();
	out.readiness = g.GetRechargeProgress();
	// Not being ready is not enough: progress must be short of 1 and the gear must have a recharge
	// time. A gear that is not ready at 0.4 with a time of 20 is recharging; with a time of 0 it
	// is not.
	out.recharging = !out.ready && out.readiness < 1.0f && g.GetRechargeTime() > 0.0f;
	out.rechargeIcon = g.rechargeIcon;
	// Without a type row the images keep the defaults of the fresh view.
	if ( const BattleGearTypeRecord *row = g.typeRow ) {
		out.image = BattleGearFields::InactiveIcon( *row );
		out.onImage = BattleGearFields::ActiveIcon( *row );
		out.rechargeImage = BattleGearFields::RechargeIcon( *row );
		out.rechargeAnimation = BattleGearFields::RechargeAnimation( *row );
	}
}

// What the recharge icon of a gear needs: its id, type, icon and animation.
ConsoleGearView RechargeView( const BattleGear &g ) {
	// Only these few fields are filled and the rest stay at their defaults, so this view does not
	// serve for drawing the card; GearView does that.
	ConsoleGearView v;
	v.id = g.id;
	v.type = g.type;
	v.rechargeIcon = g.rechargeIcon;
	if ( g.typeRow != nullptr ) {
		v.rechargeAnimation = BattleGearFields::RechargeAnimation( *g.typeRow );
	}
	return v;
}

// The battle-gear service's recharge hooks: the console's timed icon goes to the gear.
void OnUnitGearRecharge( uint32_t ms, BattleGear *gear, Unit *unit, void * ) {
	GameConsole *c = Console();
	if ( c == nullptr || gear == nullptr || unit == nullptr ) {
		return;
	}
	// The console answers with the number of its timed icon. Zero means it made none, and the gear
	// then keeps the icon number it had.
	if ( const uint32_t icon = c->OnUnitGearRecharge( ms, RechargeView( *gear ), unit->GetHandleWord() ) ) {
		gear->SetRechargeIcon( icon );
	}
}

void OnObjectGearRecharge( uint32_t ms, BattleGear *gear, int32_t objectType, void * ) {
	GameConsole			   *c = Console();
	// An object's icon is filed under its type's starting gear, where a unit's is filed under the
	// unit's handle. A type without values therefore gets no icon.
	const ObjectTypeValues *values = GetObjectTypeValues( objectType );
	if ( c == nullptr || gear == nullptr || values == nullptr ) {
		return;
	}
	if ( const uint32_t icon = c->OnObjectGearRecharge( ms, RechargeView( *gear ), values->startBattleGear ) ) {
		gear->SetRechargeIcon( icon );
	}
}

// Fills the console's service table. Most entries look their manager up when called, so they
// follow the game's state; getTickCount is copied and must exist beforehand.
void BindServices() {
	GameConsoleServices &s = g_GameConsoleServices;
	s.getLocalSlot = LocalSlot;
	s.getPlayer = PlayerView;
	s.hasLeftGame = []( int32_t slot ) {
		// The range test guards the slots array; a number outside it counts as not having left.
		return slot >= 0 && slot < GameSetup::NUM_SLOTS && g_GameSetup.slots[slot].team == OBSERVER_TEAM;
	};
	s.getGameType = [] { return g_GameOptions.gameType; };
	// The interface's hook is tested on each call, so this answers false while the hook is not
	// set.
	s.isNetworkGame = [] { return g_GameInterfaceServices.isNetworkGame != nullptr && g_GameInterfaceServices.isNetworkGame(); };
	s.isPaused = [] { return g_GameClock.IsPaused(); };
	s.getGameTime = [] { return g_GameClock.GetGameTime(); };
	s.areCostsEnabled = [] { return g_PlayerManager.AreCostsEnabled(); };
	s.getRelation = []( int32_t from, int32_t to ) {
		const Player *p = g_PlayerManager.GetPlayer( from );
		if ( p == nullptr || to < 0 ) {
			return -1;
		}
		// 0 is the player itself, 1 an ally, 2 a neutral and 3 the rest; -1 means there is no
		// asking player or no valid target. Alliance is tested before neutrality and wins if both
		// hold.
		return from == to ? 0 : p->IsAlliedTo( to ) ? 1 :
							p->IsNeutralTo( to )	? 2 :
													  3;
	};
	s.getSelectedUnitCount = [] { return g_SelectionManager.GetUnitCount(); };
	s.getSelectedUnit = SelectedUnit;
	s.getFocusType = [] {
		const int32_t t = g_SelectionManager.GetCurrentType();
		const Unit	 *first = g_SelectionManager.GetFirstSelected();
		// With no type in focus (-1) the first selected unit's type stands in; with nothing
		// selected either, the answer stays -1.
		return t != -1 || first == nullptr ? t : first->GetUnitType();
	};
	s.getSelectedBuilding = SelectedBuilding;
	s.getSelectedObject = SelectedObject;
	s.setFocusType = []( int32_t type ) { g_SelectionManager.SetCurrentType( type ); };
	s.selectOnlyUnit = []( uint32_t handle ) {
		for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
			Unit *u = g_SelectionManager.GetUnit( i );
			if ( u->GetObjectHandle().word == handle ) {
				// The unit pointer is fetched before the selection is cleared, and the loop is
				// left at once because its count no longer holds. A handle that is not in the
				// selection changes nothing.
				g_SelectionManager.ClearSelection();
				g_SelectionManager.AddUnit( u, true );
				return;
			}
		}
	};
	s.deselectUnit = []( uint32_t handle ) {
		for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
			Unit *u = g_SelectionManager.GetUnit( i );
			if ( u->GetObjectHandle().word == handle ) {
				g_SelectionManager.RemoveUnit( u, false );
				// Leaves right after the removal, since the indices of the remaining units may
				// have shifted.
				return;
			}
		}
	};
	s.clearBuildingSelection = [] {
		if ( Building *b = g_SelectionManager.GetSelectedBuilding() ) {
			b->ClearSelected();
			g_SelectionManager.ClearSelectedBuilding( b );
			// Queued just when a building was in fact selected, so clearing an empty selection
			// writes no command.
			g_GameCommandQueue.WriteClearBuildingSelection();
		}
	};
	// Buildings, units and map objects are held separately and need separate clearing. The cyclers
	// below rely on this to leave just their own pick selected.
	s.clearSelections = [] {
		g_GameConsoleServices.clearBuildingSelection();
		if ( g_SelectionManager.GetUnitCount() != 0 ) {
			g_SelectionManager.ClearSelection();
		}
		if ( Object *o = g_ObjectManager.Resolve( g_SelectionManager.GetSelectedObject() ) ) {
			o->ClearSelected();
			g_SelectionManager.ClearSelectedObject();
			g_GameCommandQueue.WriteClearObjectSelection();
		}
	};
	s.hasIdleWorker = []( int32_t slot ) { return slot >= 0 && g_UnitManager.FindIdleUnit( slot, -1, true ) != nullptr; };
	s.hasBurningBuilding = []( int32_t slot ) { return slot >= 0 && g_BuildingManager.GetFirstBurningBuilding( slot ) != nullptr; };
	s.getUnitType = UnitTypeRow;
	s.getBuildingType = BuildingRow;
	s.getTechnique = TechniqueRowView;
	s.hasResearched = []( int32_t slot, int32_t t ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr && t >= 0 && p->HasTechnique( static_cast<uint32_t>( t ) );
	};
	s.isUpgradeQueued = []( uint32_t, int32_t target ) {
		// Answered from the selected building's queue; without a selected building nothing counts
		// as queued.
		const Building *b = g_SelectionManager.GetSelectedBuilding();
		if ( b == nullptr ) {
			return false;
		}
		for ( uint32_t k = 0; k < b->GetQueueLength(); k++ ) {
			if ( b->GetQueueItemKind( k ) == ProductionQueue::KIND_UPGRADE && b->GetQueueItemType( k ) == target ) {
				return true;
			}
		}
		return false;
	};
	s.isUnitTypeHeld = []( int32_t type, int32_t slot ) {
		// A type that is not unique is never held, however many units of it the player has.
		return IsUniqueUnitType( type ) && slot >= 0 && g_UnitManager.CountUnitsOfType( slot, type ) != 0;
	};
	s.getTechLevel = []( int32_t slot ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->techLevel : 0;
	};
	s.getRequiredTechLevel = RequiredTechLevel;
	s.canTrainUnit = CanTrainUnit;
	s.canResearchTechnique = CanResearchTechnique;
	s.canBuildBuilding = CanBuildBuilding;
	s.canUpgradeBuilding = CanUpgradeBuilding;
	s.openInGameMenu = [] {};
	s.setCursorSide = []( int32_t side ) { g_GameMouse.GetCursorSet().SetSide( side ); };
	s.clearPerTypeCursors = [] { g_UnitManager.ClearCycleCursors(); };
	s.getMousePosition = []( float &x, float &y ) {
		g_GameInterface.GetMouseRelative( x, y );
		return true;
	};
	// Copied as it stands now, unlike the hooks that are read on each call: the interface's
	// services must be bound earlier, and a later change to its pointer does not arrive here.
	s.getTickCount = g_GameInterfaceServices.getTickCount;
	s.getInputContext = [] { return g_HotkeyBinder.GetCurrentContext(); };
	s.pushInputContext = []( int32_t c ) { g_HotkeyBinder.PushInputContext( c ); };
	s.popInputContext = [] { g_HotkeyBinder.PopInputContext(); };
	s.getText = Text;
	s.setClockPaused = []( bool paused ) { paused ? g_GameClock.Pause() : g_GameClock.Resume(); };
	s.isReplay = [] { return g_ReplayFile.IsPlaying(); };
	s.getScriptTimer = []( uint32_t &remaining ) {
		// Without a countdown, remaining is not written.
		if ( g_ScriptManager.GetCountdownState() == ScriptManager::COUNTDOWN_NONE ) {
			return false;
		}
		remaining = g_ScriptManager.GetCountdownRemaining();
		return true;
	};
	s.getDragBoxColours = DragBoxColours;
	s.getHealthThresholds = []( float &low, float &middle ) {
		// Until the constants are loaded, low and middle keep whatever the caller put in them.
		if ( g_GameConstants != nullptr ) {
			low = static_cast<float>( g_GameConstants->field20 );
			middle = static_cast<float>( g_GameConstants->field21 );
		}
	};
	s.getFocusUnitSet = []( int32_t slot, int32_t type, Q_BitArray &bits ) {
		if ( slot < 0 || slot >= GameSetup::NUM_SLOTS ) {
			return false;
		}
		g_UnitManager.BuildSelectionBits( slot, type, bits );
		return true;
	};
	s.selectNextIdleWorker = [] {
		Q_Vector p;
		// The camera moves only when a worker was found; otherwise p holds no position.
		if ( SelectNextIdleWorker( p ) ) {
			g_GameCamera.CentreOn( p.x, p.y );
		}
	};
	s.selectNextBurningBuilding = [] {
		Q_Vector p;
		if ( SelectNextBurningBuilding( p ) ) {
			g_GameCamera.CentreOn( p.x, p.y );
		}
	};
	s.isUnitTypeOffered = []( int32_t type, int32_t slot ) {
		return g_UnitManager.IsTypeEnabled( type ) && g_UnitManager.IsTypeAvailable( slot, type );
	};
	s.isResearching = IsResearching;
	s.followUnit = []( uint32_t handle, bool on ) {
		// Stopping needs no unit, so the handle plays no part when on is false.
		if ( !on ) {
			g_GameCamera.StopFollowing();
			return;
		}
		// A unit has to be selected to be followed. The camera is centred on it first and then
		// told to keep up with it.
		if ( Unit *u = SelectedUnitByHandle( handle ) ) {
			g_GameCamera.CentreOn( u->position.x, u->position.y );
			g_GameCamera.StartFollowing( u );
		}
	};
	s.playVoice = []( uint32_t handle, int32_t response ) {
		if ( const Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( handle ) ) ) {
			g_AudioManager.PlayUnitResponse( u->GetUnitType(), response );
		}
	};
	s.getDragScroll = []( int32_t &x, int32_t &y ) {
		if ( !g_GameMouse.IsCameraDragging() ) {
			return false;
		}
		g_GameMouse.GetCameraDragOrigin( x, y );
		return true;
	};
	s.canPurchaseGear = []( int32_t type, int32_t slot ) {
		return g_BattleGearManager.IsTypeEnabled( type ) && g_BattleGearManager.CanAffordPurchase( type, slot );
	};
	s.setGearRangePreview = []( int32_t id, bool on ) {
		// Switching off and an unknown gear id both end in null, so either one hides the circle.
		BattleGear *gear = on ? g_BattleGearManager.FindBattleGear( id ) : nullptr;
		gear != nullptr ? g_BattleGearManager.ShowTargetCircle( gear ) : g_BattleGearManager.HideTargetCircle();
	};
	// The number of the turn after the current one: during turn 41 the key is 42.
	s.getCommandKey = [] { return static_cast<int32_t>( g_TurnController.GetTurnNumber() + 1 ); };
	s.getUnitGear = []( uint32_t handle, uint32_t index, ConsoleGearView &out ) {
		const Unit		 *u = g_UnitManager.GetUnitByHandle( ObjectHandle( handle ) );
		const BattleGear *g = u != nullptr ? g_BattleGearManager.GetUnitGear( u, index ) : nullptr;
		if ( g == nullptr ) {
			return false;
		}
		GearView( *g, out );
		out.cardSlot = GearCardSlot( *u, g->type );
		const Player *owner = g_PlayerManager.GetPlayer( u->GetPlayer() );
		// Purchase belongs to the owning player, not to the single unit, so units of one owner
		// agree on it. The sign test comes before the cast, which would turn -1 into 4294967295.
		out.purchased = owner != nullptr && g->type >= 0 && owner->HasPurchasedBattleGear( static_cast<uint32_t>( g->type ) );
		if ( g->typeRow != nullptr ) {
			out.purchasePower = BattleGearFields::PurchasePower( *g->typeRow );
		}
		return true;
	};
	s.getObjectGear = []( uint32_t handle, int32_t type, ConsoleGearView &out ) {
		const Object	 *o = g_ObjectManager.Resolve( ObjectHandle( handle ) );
		const uint32_t	  item = o != nullptr && type >= 0 ? o->FindBattleGear( type ) : 0u; // the gear's id + 1
		// Zero says the object has no such gear, so the id is shifted by one: an item of 8 is gear
		// 7.
		const BattleGear *g = item != 0 ? g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) : nullptr;
		// The gear was found by id, so its type is compared as well before it is shown as the one
		// asked for.
		if ( g == nullptr || g->type != type ) {
			return false;
		}
		GearView( *g, out );
		// A map object's gear has no card slot or purchase of its own: it sits in slot 0 and
		// counts as bought. Whether it can be paid for is asked for the local player, who need not
		// own the object.
		out.cardSlot = 0;
		out.purchased = true;
		out.affordable = g_BattleGearManager.CanAffordUse( g->type, LocalSlot() );
		out.suppressed = g->suppressed != 0;
		return true;
	};
	s.forgetGearIcon = []( int32_t id ) {
		if ( BattleGear *g = g_BattleGearManager.FindBattleGear( id ) ) {
			// Zero is the number for no icon, as in the recharge hooks, which store only other
			// numbers.
			g->SetRechargeIcon( 0 );
		}
	};
	s.getUnitTechnique = []( uint32_t handle, uint32_t index, int32_t &slot, int32_t &icon ) {
		const Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( handle ) );
		if ( u == nullptr || index >= u->GetTechniqueCount() ) {
			return false;
		}
		const TechniqueTypeRecord *row = TechniqueRow( u->GetTechnique( index ) );
		// A technique without a row still gives true, with slot 0 and icon -1; false is kept for a
		// missing unit or an index past the unit's techniques.
		slot = row != nullptr ? TechniqueValue::UnitCardSlot( *row ) : 0;
		icon = row != nullptr ? TechniqueValue::UnitCardIcon( *row ) : -1;
		return true;
	};
	// a replay's playback speed: the turn controller's step-length factor (1, 2/3 or 1/2)
	s.setStepFactor = []( float factor ) {
		// Zero, negative, infinite and not-a-number factors are dropped and the present step
		// length stays.
		if ( std::isfinite( factor ) && factor > 0.0f ) {
			g_TurnController.timeScale = factor;
		}
	};
	s.canCastSpell = []( int32_t spell, int32_t slot ) { return g_GlobalSpellManager.CanCast( spell, slot ); };
	s.getSpellCost = []( int32_t spell ) {
		// -1 tells a spell without a row apart from one that costs nothing.
		const NameTwentyValueRecord *row = GetGlobalSpellRow( spell );
		return row != nullptr ? GlobalSpellFields::Cost( *row ) : -1;
	};
}

void BindTargeting() {
	ConsoleTargeting &t = g_ConsoleTargeting;
	t.startMode = []( int32_t mode, int32_t cursor ) {
		// Modes 1 to 8 go through the targeting start; other numbers are set directly.
		mode >= 1 && mode <= 8 ? g_GameMouse.BeginTargetingMode( mode ) : g_GameMouse.SetMode( mode );
		// A negative cursor leaves the one that the mode brought. A given cursor is set after the
		// mode, so that it has the last word.
		if ( cursor >= 0 ) {
			g_GameMouse.SetCursor( cursor );
		}
	};
	t.clearMode = [] { g_GameMouse.ResetMode(); };
	t.showCursor = []( int32_t cursor ) { g_GameMouse.SetCursor( cursor ); };
	t.placeBuilding = []( int32_t type ) { g_GameMouse.BeginPlacement( type ); };
	t.cancelPlacement = [] {
		// -1 means no placement is under way, and there is then nothing to end.
		if ( g_GameMouse.GetPlacementType() != -1 ) {
			g_GameMouse.EndPlacement();
		}
	};
	t.aimSpell = []( int32_t spell ) { g_GameMouse.BeginSpellTargeting( spell ); };
	t.aimGear = []( int32_t type ) { g_GameMouse.BeginBattleGearTargeting( type ); };
}

// A world point as window fractions; -1 -1 without a display.
void ScreenFractions( const Q_Vector &p, float &x, float &y ) {
	// Set before the tests, so that both early returns leave -1 -1 behind.
	x = y = -1.0f;
	uint32_t w = 0, h = 0;
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	Q_Rasterizer::GetRenderAreaSize( w, h );
	// A window without width or height would lead to a division by zero below.
	if ( w == 0 || h == 0 ) {
		return;
	}
	int32_t px = 0, py = 0;
	Q_Rasterizer::ProjectToScreen( p, px, py );
	// Pixel 400 in a width of 1600 gives 0.25. The fractions are not clamped here, so a point
	// projected outside the window can lie below 0 or above 1.
	x = static_cast<float>( px ) / static_cast<float>( w );
	y = static_cast<float>( py ) / static_cast<float>( h );
}

// The trace's places: the local player's living units, and the window fractions of the first unit, first
// worker and first standing building, measured when the game camera's view is set.
struct TracePlaces {
	uint32_t count = 0;
	// The x and y of the first unit, worker, building and barracks, in that order; -1 stands for
	// one that was not found.
	float	 place[4][2] = { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } };
};

// A building type whose first trained unit type fights (a barracks, not a hall that trains workers).
bool TrainsSoldiers( int32_t type ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	// Looks at the type's first trained unit alone; a building type without a row, or whose first
	// unit has none, does not count.
	const UnitTypeRecord	 *unit = row != nullptr ? ProducedUnitRow( BuildingTypeValue::TrainedUnit( *row, 0 ) ) : nullptr;
	return unit != nullptr && !UnitTypeValue::IsWorker( *unit );
}
// The latest measurement, written by MeasureTracePlaces and read by ConsoleTraceFields. It is as
// old as the last camera update and keeps its defaults until one has been measured.
TracePlaces s_TracePlaces;
// The camera hook that the tracing wrapper calls through to. Not being null also marks the wrapper
// as installed.
void ( *s_ApplyCamera )( bool ) = nullptr;

void MeasureTracePlaces() {
	// Filled from scratch and stored whole at the end, so a unit or building that has gone returns
	// to -1 instead of keeping its old place.
	TracePlaces	  t;
	const int32_t local = LocalSlot();
	const Unit	 *unit = nullptr;
	const Unit	 *worker = nullptr;
	// The walk's own state, which has to be passed unchanged from the first call to the following
	// ones.
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		if ( u->IsDead() ) {
			continue;
		}
		t.count++;
		// Keeps the first living unit. If that one is a worker, unit and worker are the same and
		// share one place.
		unit = unit == nullptr ? u : unit;
		if ( worker == nullptr && u->IsWorkerType() ) {
			worker = u;
		}
	}
	const Building *building = nullptr;
	const Building *barracks = nullptr;
	// Stops as soon as both are found. The first building may itself be the barracks, and then
	// fills both places.
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE && ( building == nullptr || barracks == nullptr ); i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == local ) {
			building = building == nullptr ? b : building;
			barracks = barracks == nullptr && TrainsSoldiers( b->GetType() ) ? b : barracks;
		}
	}
	if ( unit != nullptr ) {
		ScreenFractions( unit->position, t.place[0][0], t.place[0][1] );
	}
	if ( worker != nullptr ) {
		ScreenFractions( worker->position, t.place[1][0], t.place[1][1] );
	}
	if ( building != nullptr ) {
		// a little above the ground, inside the building's pick box
		ScreenFractions( building->position + Q_Vector( 0.0f, 0.0f, 2.0f, 0.0f ), t.place[2][0], t.place[2][1] );
	}
	if ( barracks != nullptr ) {
		ScreenFractions( barracks->position + Q_Vector( 0.0f, 0.0f, 2.0f, 0.0f ), t.place[3][0], t.place[3][1] );
	}
	s_TracePlaces = t;
}

} // namespace

// The next idle worker of the local player, cycling: it alone is selected (with its commands).
bool SelectNextIdleWorker( Q_Vector &position ) {
	const int32_t local = LocalSlot();
	// The search comes before any clearing, so when no worker is idle the player's selection stays
	// as it is.
	Unit		 *u = local >= 0 ? g_UnitManager.CycleIdleUnit( local, -1, true ) : nullptr;
	if ( u == nullptr ) {
		return false;
	}
	g_GameConsoleServices.clearSelections();
	g_SelectionManager.AddUnit( u, true );
	position = u->position;
	return true;
}

// The next burning building of the local player, cycling: it alone is selected.
bool SelectNextBurningBuilding( Q_Vector &position ) {
	const int32_t local = LocalSlot();
	Building	 *b = local >= 0 ? g_BuildingManager.GetNextBurningBuilding( local ) : nullptr;
	// The hook is tested together with the building, before the selection is cleared: without it
	// the old selection would be lost and nothing put in its place.
	if ( b == nullptr || g_BuildingServices.setSelectedBuilding == nullptr ) {
		return false;
	}
	g_GameConsoleServices.clearSelections();
	g_BuildingServices.setSelectedBuilding( b );
	b->GetPosition( position );
	return true;
}

/*
================
ConsoleTraceFields

The screen places (window fractions) of the local player's first living unit, first worker, first standing
building and first standing barracks (a building that trains fighters), the console's portrait page and card kind, the middles of card slots 0 and 4 and of the spell panel's button while they show, and what the hint line cuts.
================
*/
void ConsoleTraceFields( char *out, size_t size ) {
	const GameConsole *c = Console();
	const TracePlaces &t = s_TracePlaces;
	// the middles of card slots 0 and 4 and of the spell panel's button while they show
	const auto		   middle = [c]( int32_t id, float( &at )[2] ) {
		at[0] = at[1] = -1.0f;
		// The console can exist before its controls do, so IsCreated is asked before a control is
		// looked up.
		const Q_Control *control = c != nullptr && c->IsCreated() ? c->Control( id ) : nullptr;
		if ( control != nullptr && !control->IsHidden() ) {
			float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
			control->GetPosition( x, y );
			control->GetSize( w, h );
			// Position plus half the size: x 0.2 with width 0.1 gives 0.25. A hidden or missing
			// control leaves -1 -1.
			at[0] = x + w * 0.5f;
			at[1] = y + h * 0.5f;
		}
	};
	float slot[2], slot4[2], spells[2];
	middle( 35, slot );
	// Control numbers run on with the card slots, so slot 4 is 35 + 4 = 39.
	middle( 39, slot4 );
	middle( 6, spells );
	// the hint line while it shows, and the pixels of its text that do not fit its control (-1 hidden)
	const Q_Control *hint = c != nullptr && c->IsCreated() ? c->Control( 1879 ) : nullptr;
	const int32_t	 hintCut = hint != nullptr && !hint->IsHidden() ? static_cast<int32_t>( hint->GetClippedTextPixels() ) : -1;
	// snprintf cuts the line to size, ending zero included, so a small buffer loses the last
	// fields first. Page and card are -1 without a console.
	std::snprintf( out, size, "units=%u unit=%.3f,%.3f worker=%.3f,%.3f building=%.3f,%.3f barracks=%.3f,%.3f page=%d card=%d slot0=%.3f,%.3f slot4=%.3f,%.3f spells=%.3f,%.3f hintcut=%d", t.count,
				   t.place[0][0], t.place[0][1], t.place[1][0], t.place[1][1], t.place[2][0], t.place[2][1], t.place[3][0], t.place[3][1],
				   c != nullptr ? c->GetPortraitPage() : -1, c != nullptr ? c->GetCardKind() : -1, slot[0], slot[1], slot4[0], slot4[1], spells[0], spells[1], hintCut );
}

/*
================
BindGameConsole

After BindGameInterface: the console is made by the game interface, refreshed after its frame and restyled
with it; the timed icons are drawn after the interface's last layer, over the card.
================
*/
void BindGameConsole() {
	BindServices();
	BindTargeting();
	g_BuildingServices.addLevelUnitType = []( Unit *u ) {
		// A unit can gain a level while no console exists, for which nothing is noted.
		if ( GameConsole *c = Console(); c != nullptr && u != nullptr ) {
			c->AddLevelUnitType( u->GetUnitType() );
		}
	};
	SetUnitRechargeListener( OnUnitGearRecharge, nullptr );
	SetObjectRechargeListener( OnObjectGearRecharge, nullptr );
	GameInterfaceServices &g = g_GameInterfaceServices;
	// The new console is handed over to the interface; no pointer is kept here, and later calls
	// ask Console() for it again.
	g.createConsole = []() -> UiWindow * { return new GameConsole(); };
	g.updateConsole = [] {
		if ( GameConsole *c = Console() ) {
			c->Refresh();
		}
	};
	g.setConsoleSide = []( int32_t side ) {
		if ( GameConsole *c = Console() ) {
			c->SetSide( side, true );
		}
	};
	AppShellServices &s = g_AppServices;
	const char		 *trace = std::getenv( "QZ_TRACE_FILE" );
	// Wraps the camera hook only when the variable names something, there is a hook to call
	// through to and no wrapper is installed yet. Without the last test a second bind would save
	// the wrapper as its own target and recurse without end.
	if ( trace != nullptr && trace[0] != '\0' && s.applyCamera != nullptr && s_ApplyCamera == nullptr ) {
		s_ApplyCamera = s.applyCamera;
		s.applyCamera = []( bool fullScreen ) {
			// The real camera update goes first, because the measuring projects points with the
			// view it sets.
			s_ApplyCamera( fullScreen );
			MeasureTracePlaces();
		};
	}
}
