/*
 * Carries out player commands that arrive as raw bytes. A handler receives the sender's slot and a
 * pointer to the command, reads little-endian fields at fixed offsets from byte 2 on, turns handle
 * words into live units, buildings or objects, and then calls the manager that does the work. Its
 * return value concerns the stream, not success: true means consumed, even when nothing happened.
 * The battle gear handlers share one path, from GearHeader through UseGear and CollectUnits to
 * IssueGear. Nothing runs until InstallPowerCommandHandlers has entered the handlers in the
 * dispatch table, and the state they change lives in the global managers.
 */
#include <cmath>

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "buildings/BoneController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "buildings/ProductionRequirements.h"
#include "database/DatabaseRecord.h"
#include "database/MapTypeRecords.h"
#include "effects/GameSwitches.h"
#include "hud/SelectionManager.h"
#include "main/CommandBindings.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandDispatch.h"
#include "net/NetworkSession.h"
#include "orders/GroupCheer.h"
#include "orders/OrderPool.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Building, power and player commands

	Each executor acts only for the sender: a payload slot must be the
	sender, a named or selected building, object or source unit must be
	the sender's, and a listed unit is ordered and paid for only once it
	passes that filter. A command that fails a test, names something gone,
	carries a number out of range or a non-finite coordinate is consumed
	and does nothing, alike on every machine. Only 22, 23 and 29 reject
	the stream, as the decoder's contract names.

	Purchases (31) and casts (41) are tested for affordability at
	execution. The cheat switches (67) and summoning (29) act only in a
	game with exactly one human slot.

===============================================================================
*/

namespace {

constexpr int32_t  NUM_SLOTS = 10;
constexpr int32_t  NUM_UNIT_TYPES = 80;
// Inclusive, unlike the NUM_ limits around it: QueueProduction compares with <=, so 68 itself is a
// valid technique and 69 is not.
constexpr int32_t  MAX_TECHNIQUE = 68;
constexpr int32_t  NUM_BUILDING_TYPES = 42;
constexpr int32_t  NUM_GEAR_TYPES = 60;
constexpr int32_t  NUM_SPELL_TYPES = 10;
// Sizes the handle and unit arrays on the stack. CollectUnits writes up to this many pointers, so
// an array handed to it needs this full length.
constexpr uint32_t MAX_SET_UNITS = 320;
// A purchase that carries this gear id buys the type without activating any particular piece of
// gear.
constexpr uint16_t NO_GEAR = 0x7FFF;
constexpr float	   PI = 3.14159265358979f;

// Payload floats are raw bits and can hold NaN or infinity. The third argument defaults to 0,
// which is finite, so commands with only x and y can use the same test.
bool Finite( float a, float b, float c = 0.0f ) {
	return std::isfinite( a ) && std::isfinite( b ) && std::isfinite( c );
}

// Guards the lookups that take the sender as a player index. Slots 0 to 9 pass, a negative one
// does not.
bool IsSender( int32_t sender ) {
	return sender >= 0 && sender < NUM_SLOTS;
}

// Null is allowed and counts as unfit. The released test comes before the state is looked up; when
// a unit has a state object, that object's flags decide, otherwise the unit's own.
bool IsFitUnit( const Unit *u ) {
	if ( u == nullptr || u->IsReleased() ) {
		return false;
	}
	const UnitState *state = GetUnitState( u );
	return state == nullptr ? !u->IsDeadOrIncapacitated() : !state->IsDead() && !state->IsIncapacitated();
}

// Checks ownership only. A dead or released unit can still come back from here, so callers that
// need a living one test it themselves, as UseGear and KillUnit do.
Unit *SenderUnit( int32_t sender, uint32_t word ) {
	Unit *u = g_UnitManager.GetUnitByHandleWord( word );
	return u != nullptr && ActsForSender( sender, u->player ) ? u : nullptr;
}

// Puts no condition on the owner, which is why it also serves for gear targets that belong to
// another player.
Building *AnyBuilding( uint32_t word ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( word ) );
	return b != nullptr && !b->IsDestroyed() ? b : nullptr;
}

// The building the command names, when it is the sender's.
Building *SenderBuilding( int32_t sender, uint32_t word ) {
	Building *b = AnyBuilding( word );
	return b != nullptr && ActsForSender( sender, b->GetOwner() ) ? b : nullptr;
}

// The sender is range-checked before it indexes the selection. The selected handle then passes the
// same filter as a handle from a payload, since the building may have fallen or changed owner
// since it was selected.
Building *SelectedBuilding( int32_t sender ) {
	return IsSender( sender ) ? SenderBuilding( sender, g_SelectionManager.GetPlayerBuilding( sender ).word ) : nullptr;
}

Player *SenderPlayer( int32_t sender ) {
	return IsSender( sender ) ? g_PlayerManager.GetPlayer( sender ) : nullptr;
}

// Counts over the game setup, not over the players still alive. No human slot at all gives false,
// just as two do.
bool OneHumanSlot() {
	int32_t humans = 0;
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		if ( g_GameSetup.slots[s].playerType == GameSetup::PLAYER_TYPE_HUMAN ) {
			humans++;
		}
	}
	return humans == 1;
}

// The factor arrives as an integer whose bits are a float. The product is cut, not rounded: a cost
// of 150 at a factor of 0.75 gives 112.5 and refunds 112. The comparison with 0 also turns away
// negative and NaN products, whose conversion to unsigned would be undefined.
uint32_t Refund( int32_t cost, int32_t factorBits ) {
	if ( cost <= 0 ) {
		return 0;
	}
	const float v = static_cast<float>( cost ) * DbFloat( factorBits );
	return v > 0.0f ? static_cast<uint32_t>( v ) : 0u;
}

// ---- building commands ----

bool DismantleBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	Building *b = SenderBuilding( sender, GetLE32( c + 2 ) );
	// Byte 6 says whether the command was meant for a building under construction. If construction
	// finished before the command executes, the two sides differ and nothing happens, so a
	// cancelled site does not turn into the demolition of a finished building.
	if ( b == nullptr || ( c[6] != 0 ) != b->IsUnderConstruction() ) {
		return true;
	}
	const BuildingTypeRecord *row = b->GetTypeRecord();
	Player					 *p = g_PlayerManager.GetPlayer( b->GetOwner() );
	// Only an unfinished building pays anything back here. A finished one is torn down without a
	// refund.
	if ( b->IsUnderConstruction() && row != nullptr && p != nullptr ) {
		// the refund factors of the food, ore and power costs (float bits)
		const uint32_t now = g_GameClock.GetGameTime();
		p->AddFood( Refund( BuildingTypeValue::FoodCost( *row ), row->field88 ), true, now );
		p->AddOre( Refund( BuildingTypeValue::OreCost( *row ), row->field89 ), true, now );
		p->AddPower( Refund( BuildingTypeValue::PowerCost( *row ), row->field90 ), b->GetOwner() == g_PlayerManager.GetLocalPlayerSlot() );
	}
	// Takes off the full maximum, so the current hit points need not be known. It comes after the
	// refund because the refund depends on the construction state and the owner.
	b->AddHitPoints( -b->GetMaxHealth(), false );
	return true;
}

bool UnloadBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	Building *b = SenderBuilding( sender, GetLE32( c + 4 ) );
	if ( b == nullptr || b->GetGarrisonCount() == 0 ) {
		return true;
	}
	// A nonzero word empties the building. Zero releases only the unit whose handle is at offset
	// 8.
	if ( GetLE16( c + 2 ) != 0 ) {
		// The count taken at the start limits the number of attempts: with 5 units inside there
		// are at most 5 releases, so the loop ends even if a release leaves its unit in place. The
		// second test stops it early once the garrison is empty.
		for ( uint32_t n = b->GetGarrisonCount(); n > 0 && b->GetGarrisonCount() > 0; n-- ) {
			b->ReleaseGarrisonedUnit( 0 );
		}
		return true;
	}
	const Unit	 *u = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 8 ) );
	// Kept signed so that -1, for a unit that is gone or not inside, is caught before the cast to
	// unsigned makes it a huge index.
	const int32_t index = u != nullptr ? b->GetGarrisonIndex( u ) : -1;
	if ( index >= 0 ) {
		b->ReleaseGarrisonedUnit( static_cast<uint32_t>( index ) );
	}
	return true;
}

// The kind decides which catalogue the type number belongs to, so the same number can mean a unit,
// a technique or a building. An unknown kind matches no branch and leaves the command refused.
bool QueueProduction( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t type = GetLE16( c + 2 );
	const int32_t kind = GetLE16( c + 4 );
	Building	 *b = SenderBuilding( sender, GetLE32( c + 6 ) );
	// A full queue is turned away before anything is charged.
	if ( b == nullptr || b->GetQueueLength() >= ProductionQueue::MAX_ITEMS ) {
		return true;
	}
	const int32_t owner = b->GetOwner();
	bool		  allowed = false;
	if ( kind == static_cast<int32_t>( ProductionQueue::KIND_UNIT ) ) {
		// The range test stands first, so no later call sees a type outside the table. A unique
		// unit type may be queued only once in this building; other types may repeat.
		allowed = type < NUM_UNIT_TYPES && ( !IsUniqueUnitType( type ) || b->CountQueuedUnitsOfType( type ) == 0 ) && CanTrainUnit( type, owner );
	} else if ( kind == static_cast<int32_t>( ProductionQueue::KIND_TECHNIQUE ) ) {
		allowed = type <= MAX_TECHNIQUE && b->CountQueuedTechniquesOfType( type ) == 0 && CanResearchTechnique( type, owner );
	} else if ( kind == static_cast<int32_t>( ProductionQueue::KIND_UPGRADE ) ) {
		// Any upgrade already in the queue blocks a further one, whatever its type.
		allowed = type < NUM_BUILDING_TYPES && b->CountQueuedUpgrades() == 0 && CanUpgradeBuilding( type, owner );
	}
	if ( !allowed ) {
		return true;
	}
	// Left unset here because ChargeProductionCost fills them. The amounts charged then go into
	// the queue with the item.
	uint32_t food, ore, power;
	b->ChargeProductionCost( type, static_cast<uint32_t>( kind ), food, ore, power );
	b->Enqueue( static_cast<uint32_t>( kind ), type, food, ore, power );
	return true;
}

bool CancelProduction( int32_t sender, const uint8_t *c, uint32_t ) {
	const uint32_t index = GetLE16( c + 2 );
	Building	  *b = SenderBuilding( sender, GetLE32( c + 4 ) );
	if ( b == nullptr || index >= b->GetQueueLength() ) {
		return true;
	}
	// The refund must precede the removal, as both go by index. With items 0, 1 and 2 queued,
	// removing 1 first would make index 1 name the former item 2.
	b->RefundQueueItem( index );
	b->GetQueue().RemoveItem( index, b->GetOwner(), false );
	return true;
}

bool SetRallyPoint( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const Q_Vector			p( GetLEFloat( c + 4 ), GetLEFloat( c + 8 ), GetLEFloat( c + 12 ) );
	Building			   *b = SenderBuilding( sender, GetLE32( c + 16 ) );
	if ( b == nullptr || !Finite( p.x, p.y, p.z ) ) {
		return true;
	}
	Q_OrientedBox bounds;
	b->GetProximityBounds( bounds );
	Q_Vector surface;
	// A point inside the building's own bounds is the way to cancel: it clears the gather points
	// instead of adding one.
	if ( bounds.ContainsPoint( p, surface, false ) ) {
		b->ClearGatherPoints();
		return true;
	}
	// NO_HANDLE marks a gather point that is a plain position. SetRallyTarget does the reverse and
	// passes a handle with a zero position.
	b->AddGatherPoint( p, NO_HANDLE, f.first, f.second, f.queue );
	return true;
}

bool SetRallyTarget( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	Building			   *b = SenderBuilding( sender, GetLE32( c + 8 ) );
	if ( b != nullptr ) {
		// The target handle is passed on as it came, without a lookup here, and the zero vector
		// only fills the position parameter.
		b->AddGatherPoint( Q_Vector( 0.0f, 0.0f, 0.0f ), GetLE32( c + 4 ), f.first, f.second, f.queue );
	}
	return true;
}

bool FireCatapult( int32_t sender, const uint8_t *c, uint32_t ) {
	const float x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	// The payload names no building; the catapult is that of the building the sender has selected.
	Building   *b = SelectedBuilding( sender );
	if ( b == nullptr || !Finite( x, y, z ) ) {
		return true;
	}
	CatapultController *catapult = b->GetCatapultController();
	if ( catapult == nullptr || !catapult->CanFire() ) {
		return true;
	}
	// Set before firing because Fire takes no position among its arguments.
	catapult->target = Q_Vector( x, y, z, 1.0f );
	catapult->Fire( GetLE16( c + 2 ), false );
	return true;
}

// Shared end of the two aim commands. They pass null for an unfit target, and then the targets
// forced earlier stay as they are.
bool AimAt( int32_t sender, BaseObject *target ) {
	Building *b = SelectedBuilding( sender );
	if ( target == nullptr || b == nullptr || !b->HasBoneControllers() ) {
		return true;
	}
	// Tries three controller places and skips the empty ones, so a building may have fewer.
	for ( int32_t i = 0; i < 3; i++ ) {
		if ( BoneController *bone = b->GetBoneController( i ) ) {
			bone->SetForcedTarget( target );
		}
	}
	return true;
}

bool AimAtUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	Unit *u = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 2 ) );
	// The target may belong to any player. Ownership matters only for the selected building, which
	// AimAt checks.
	return AimAt( sender, IsFitUnit( u ) ? u : nullptr );
}

bool AimAtBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	Building *target = g_BuildingManager.Resolve( ObjectHandle( GetLE32( c + 2 ) ) );
	return AimAt( sender, target != nullptr && !target->IsDead() ? target : nullptr );
}

// ---- battle gear and powers ----

struct GearCommand {
	// Taken from the payload and not yet checked. It has to equal the sender before CollectUnits
	// is called, because that function looks up units by this slot.
	int32_t					  slot;
	int32_t					  key;
	uint16_t				  modifiers;
	// NO_HANDLE for the commands whose layout has no source unit.
	uint32_t				  source;
	int32_t					  gearType;
	// Borrowed from the dispatch call, not owned, so a GearCommand must not outlive the handler
	// that built it.
	const GameCommandUnitSet *units;
};

// The listed units of the payload's slot, neither dead nor incapacitated, in list order.
uint32_t CollectUnits( const GearCommand &g, Unit **out ) {
	// Without the snapshot service no unit can be listed, and the gear commands that depend on the
	// list do nothing.
	if ( g_CommandServices.collectSnapshotUnits == nullptr ) {
		return 0;
	}
	uint32_t	   handles[MAX_SET_UNITS];
	const uint32_t n = g_CommandServices.collectSnapshotUnits( g.slot, g.key, g.units->bitCount, g.units->words, handles, MAX_SET_UNITS );
	uint32_t	   kept = 0;
	// The second bound keeps the loop inside the array even if the service reports more units than
	// fit.
	for ( uint32_t i = 0; i < n && i < MAX_SET_UNITS; i++ ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( handles[i] );
		if ( IsFitUnit( u ) ) {
			out[kept++] = u;
		}
	}
	return kept;
}

// Selects both the order that IssueGear gives and the one GearOrder field it reads.
enum GearTarget {
	GEAR_ACTIVATE,
	GEAR_UNIT,
	GEAR_BUILDING,
	GEAR_OBJECT,
	GEAR_LOCATION
};

// Only the field that matches kind has a meaning; the handlers leave the others null or default.
// The pointers are used within the same command and are not owned.
struct GearOrder {
	GearTarget kind;
	Unit	  *unit;
	Building  *building;
	Object	  *object;
	Q_Vector   point;
};

// Makes no checks of its own. The unit, the gear type and the payment have been settled by UseGear
// before this is called.
void IssueGear( Unit *u, const GearCommand &g, const GearOrder &o ) {
	const CommandOrderFlags f = DecodeModifierWord( g.modifiers );
	switch ( o.kind ) {
		case GEAR_ACTIVATE:
			g_OrderPool.IssueBattleGearActivate( u, g.gearType, f.mode, false );
			break;
		case GEAR_UNIT:
			g_OrderPool.IssueBattleGearTargetUnit( u, o.unit, g.gearType, true, f.second, f.mode, false );
			break;
		case GEAR_BUILDING:
			g_OrderPool.IssueBattleGearTargetBuilding( u, o.building, g.gearType, true, f.second, f.mode, false );
			break;
		case GEAR_OBJECT:
			g_OrderPool.IssueBattleGearTargetObject( u, o.object, g.gearType, true, f.second, f.mode, false );
			break;
		case GEAR_LOCATION:
			g_OrderPool.IssueBattleGearTargetLocation( u, o.point.x, o.point.y, o.point.z, g.gearType, true, f.second, f.mode, false );
			break;
	}
}

/*
================
UseGear

The sender's units only: the payload's slot and the source unit are the sender's, and a listed unit is
paid for and ordered once it passes that test. Group gear pays per unit and stops at the first use that
cannot be afforded; single gear pays once for the source unit (52: the first listed unit, unpaid).
================
*/
bool UseGear( int32_t sender, const GearCommand &g, const GearOrder &o ) {
	// The range test guards the row lookup. A type within range can still have no row, which also
	// ends the command.
	const BattleGearTypeRecord *row = g.gearType >= 0 && g.gearType < NUM_GEAR_TYPES ? GetBattleGearRow( g.gearType ) : nullptr;
	if ( row == nullptr || g.slot != sender || !IsSender( sender ) ) {
		return true;
	}
	Unit *source = nullptr;
	// Object commands carry no source unit, so GearHeader leaves NO_HANDLE there and this test
	// would reject them all.
	if ( o.kind != GEAR_OBJECT ) {
		source = SenderUnit( sender, g.source );
		if ( source == nullptr ) {
			return true;
		}
	}
	Unit		  *units[MAX_SET_UNITS];
	const uint32_t n = CollectUnits( g, units );
	const bool	   paid = o.kind != GEAR_OBJECT && BattleGearFields::UseCostsApply( *row );
	if ( BattleGearFields::Group( *row ) ) {
		for ( uint32_t i = 0; i < n; i++ ) {
			// A unit that is not the sender's is passed over without a charge and without ending
			// the loop for those after it.
			if ( !ActsForSender( sender, units[i]->player ) ) {
				continue;
			}
			if ( paid ) {
				// Asked again for each unit because every payment lowers what is left. With five
				// units and means for three uses, three are charged and ordered and the fourth
				// test ends the loop.
				if ( !g_BattleGearManager.CanAffordUse( g.gearType, sender ) ) {
					break;
				}
				g_BattleGearManager.PayUse( g.gearType, sender );
			}
			IssueGear( units[i], g, o );
		}
		return true;
	}
	// Single gear ignores the list except for object targets, where the first fit unit stands in
	// for the missing source.
	Unit *user = source;
	if ( o.kind == GEAR_OBJECT ) {
		user = n > 0 ? units[0] : nullptr;
	}
	// SenderUnit did not look at the source's health, so a dead or incapacitated one is stopped
	// here before payment. The test also catches the null from an empty list before its player is
	// read.
	if ( !IsFitUnit( user ) || !ActsForSender( sender, user->player ) ) {
		return true;
	}
	if ( paid ) {
		if ( !g_BattleGearManager.CanAffordUse( g.gearType, sender ) ) {
			return true;
		}
		g_BattleGearManager.PayUse( g.gearType, sender );
	}
	IssueGear( user, g, o );
	return true;
}

// The slot at 2 and the key at 4 are common to the gear commands; the callers supply the offsets
// of the rest. UseBattleGear passes 8, 10 and 14: a two-byte modifier word, a four-byte source and
// a two-byte gear type. A source offset of 0 means the layout has none, which is unambiguous
// because fields start at 2.
GearCommand GearHeader( const uint8_t *c, const GameCommandUnitSet &units, uint32_t modsAt, uint32_t sourceAt, uint32_t gearAt ) {
	GearCommand g;
	g.slot = GetLE16( c + 2 );
	g.key = static_cast<int32_t>( GetLE32( c + 4 ) );
	g.modifiers = GetLE16( c + modsAt );
	g.source = sourceAt != 0 ? GetLE32( c + sourceAt ) : NO_HANDLE;
	g.gearType = GetLE16( c + gearAt );
	g.units = &units;
	return g;
}

bool UseBattleGear( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	const GearOrder o{ GEAR_ACTIVATE, nullptr, nullptr, nullptr, Q_Vector() };
	return UseGear( sender, GearHeader( c, units, 8, 10, 14 ), o );
}

bool UseBattleGearOnUnit( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	Unit *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 16 ) );
	// The target must be fit but may belong to anyone, so gear can be used on friend and foe
	// alike.
	if ( !IsFitUnit( target ) ) {
		return true;
	}
	const GearOrder o{ GEAR_UNIT, target, nullptr, nullptr, Q_Vector() };
	return UseGear( sender, GearHeader( c, units, 8, 10, 14 ), o );
}

bool UseBattleGearOnBuilding( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	Building *target = AnyBuilding( GetLE32( c + 16 ) );
	if ( target == nullptr ) {
		return true;
	}
	const GearOrder o{ GEAR_BUILDING, nullptr, target, nullptr, Q_Vector() };
	// Source and modifiers trade places compared with the unit command: the source is at 8 and the
	// modifiers are at 12. The location command shares this layout.
	return UseGear( sender, GearHeader( c, units, 12, 8, 14 ), o );
}

bool UseBattleGearOnObject( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	Object *target = GetObjectByHandle( ObjectHandle( GetLE32( c + 12 ) ) );
	if ( target == nullptr ) {
		return true;
	}
	const GearOrder o{ GEAR_OBJECT, nullptr, nullptr, target, Q_Vector() };
	return UseGear( sender, GearHeader( c, units, 8, 0, 10 ), o );
}

bool UseBattleGearAtLocation( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	const float x = GetLEFloat( c + 16 ), y = GetLEFloat( c + 20 ), z = GetLEFloat( c + 24 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	const GearOrder o{ GEAR_LOCATION, nullptr, nullptr, nullptr, Q_Vector( x, y, z ) };
	return UseGear( sender, GearHeader( c, units, 12, 8, 14 ), o );
}

bool SwitchOffBattleGear( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	GearCommand g = GearHeader( c, units, 8, 0, 10 );
	// Replaces the short read made by GearHeader, because the type is four bytes wide in this
	// command. A payload of 65541 would look like 5 in two bytes; read in full it is out of range
	// and refused. The value can also be negative, hence the lower bound below.
	g.gearType = static_cast<int32_t>( GetLE32( c + 10 ) );
	const BattleGearTypeRecord *row = g.gearType >= 0 && g.gearType < NUM_GEAR_TYPES ? GetBattleGearRow( g.gearType ) : nullptr;
	if ( row == nullptr || g.slot != sender || !IsSender( sender ) ) {
		return true;
	}
	Unit		  *list[MAX_SET_UNITS];
	const uint32_t n = CollectUnits( g, list );
	// Group gear goes through the whole list, single gear only looks at the first unit. If that
	// one is not the sender's, nothing is switched off.
	const uint32_t considered = BattleGearFields::Group( *row ) ? n : ( n > 0 ? 1u : 0u );
	for ( uint32_t i = 0; i < considered; i++ ) {
		if ( !ActsForSender( sender, list[i]->player ) ) {
			continue;
		}
		if ( BattleGear *gear = g_BattleGearManager.FindUnitGear( list[i], g.gearType ) ) {
			gear->Deactivate();
		}
	}
	return true;
}

bool PurchaseBattleGear( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t  type = GetLE16( c + 2 );
	const uint16_t gearId = GetLE16( c + 4 );
	const int32_t  slot = static_cast<int32_t>( GetLE32( c + 6 ) );
	Player		  *p = SenderPlayer( sender );
	// The tests run from cheap to specific, and the affordability question is put only for a type
	// known to have a row.
	if ( p == nullptr || slot != sender || type >= NUM_GEAR_TYPES || GetBattleGearRow( type ) == nullptr ||
		 !g_BattleGearManager.CanAffordPurchase( type, sender ) ) {
		return true;
	}
	g_BattleGearManager.PayPurchase( type, sender );
	p->PurchaseBattleGear( static_cast<uint32_t>( type ), true );
	// The purchase stands from here on. A gear id that finds nothing, or gear without a holder,
	// only means that nothing is activated.
	BattleGear *gear = gearId != NO_GEAR ? g_BattleGearManager.FindBattleGear( gearId ) : nullptr;
	const Unit *holder = gear != nullptr ? gear->GetOwnerUnit() : nullptr;
	// The holder's slot must be exactly the sender's, and only activation kind 0 is switched on by
	// the purchase itself.
	if ( gear != nullptr && holder != nullptr && holder->player == sender && gear->GetActivationKind() == 0 ) {
		gear->Activate();
	}
	return true;
}

bool PayBattleGearUse( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t type = GetLE16( c + 2 );
	const int32_t slot = static_cast<int32_t>( GetLE32( c + 4 ) );
	if ( IsSender( sender ) && slot == sender && type < NUM_GEAR_TYPES && GetBattleGearRow( type ) != nullptr ) {
		// Only takes the payment. No gear is looked up, ordered or activated by this command.
		g_BattleGearManager.PayUse( type, sender );
	}
	return true;
}

bool CastGlobalSpell( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t slot = GetLE16( c + 2 );
	const int32_t type = GetLE16( c + 4 );
	const float	  x = GetLEFloat( c + 16 ), y = GetLEFloat( c + 20 ), z = GetLEFloat( c + 24 ), w = GetLEFloat( c + 28 );
	// The spell's fourth component is passed on as well, so it gets its own finite test; Finite
	// takes three values at most.
	if ( !IsSender( sender ) || slot != sender || type >= NUM_SPELL_TYPES || !Finite( x, y, z ) || !std::isfinite( w ) ||
		 !g_GlobalSpellManager.CanCast( type, sender ) ) {
		return true;
	}
	g_GlobalSpellManager.CastSpell( type, sender, Q_Vector( x, y, z, w ), GetLE32( c + 6 ) );
	return true;
}

bool ObjectGearAtLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t type = GetLE16( c + 4 );
	const float	  x = GetLEFloat( c + 6 ), y = GetLEFloat( c + 10 ), z = GetLEFloat( c + 14 );
	if ( !IsSender( sender ) || type >= NUM_GEAR_TYPES || !Finite( x, y, z ) ) {
		return true;
	}
	Object *o = GetObjectByHandle( g_SelectionManager.GetPlayerObject( sender ) );
	// The object comes from the sender's selection and may have died or changed hands since. The
	// owner must equal the sender exactly.
	if ( o == nullptr || o->IsDead() || o->GetOwner() != sender ) {
		return true;
	}
	const uint32_t item = o->FindBattleGear( type );
	// Item numbers are the gear id plus one, so item 8 is gear 7 and 0 means that the object has
	// no gear of this type.
	BattleGear	  *gear = item != 0 ? g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) : nullptr;
	if ( gear != nullptr ) {
		gear->UseAtLocation( Q_Vector( x, y, z, 1.0f ) );
	}
	return true;
}

bool TriggerObject( int32_t sender, const uint8_t *c, uint32_t ) {
	Object *o = GetObjectByHandle( ObjectHandle( GetLE32( c + 2 ) ) );
	if ( o != nullptr && !o->IsDead() && ActsForSender( sender, o->GetOwner() ) ) {
		o->Activate();
	}
	return true;
}

// ---- player commands ----

bool SummonUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t type = GetLE16( c + 2 );
	const float	  x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 );
	if ( !IsSender( sender ) || !OneHumanSlot() || type >= NUM_UNIT_TYPES || !Finite( x, y ) ) {
		return true;
	}
	Q_Matrix transform;
	transform.SetIdentity();
	// Half a turn around the z axis. The height below is 0 because the payload carries only x and
	// y.
	transform.SetRotationAxisAngleXYZ( 0.0f, 0.0f, 1.0f, PI );
	transform.SetTranslationXYZ( x, y, 0.0f );
	Unit *u = g_UnitManager.CreateUnit( type, sender, transform, 1.0f, -1, true );
	// Unlike the failed tests above, a unit that cannot be created rejects the stream.
	if ( u == nullptr ) {
		return false;
	}
	if ( UnitState *state = GetUnitState( u ) ) {
		state->SetSummoning();
	}
	return true;
}

bool Inert22( int32_t sender, const uint8_t *, uint32_t ) {
	// Changes nothing in the game. The result only says whether the sender's slot has a player,
	// and false rejects the stream.
	return g_PlayerManager.GetPlayer( sender ) != nullptr;
}

bool Inert23( int32_t, const uint8_t *c, uint32_t ) {
	return g_BuildingManager.Resolve( ObjectHandle( GetLE32( c + 4 ) ) ) != nullptr;
}

// The answer depends on who plays at this machine, so it differs between machines in the same
// turn. It may guard sounds, signs and other presentation, but never a change to the game state.
bool InAlliedMachine( int32_t sender, bool includeSender ) {
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	return IsSender( sender ) && ( local != sender || includeSender ) && g_PlayerManager.AreAllies( local, sender );
}

bool TeamAlert( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t kind = GetLE16( c + 2 );
	// Kinds 1 to 5 are shown. The sender's own machine is included here, whereas the minimap pings
	// leave it out.
	if ( kind >= 1 && kind <= 5 && InAlliedMachine( sender, true ) && g_CommandServices.showTeamAlert != nullptr ) {
		g_CommandServices.showTeamAlert( sender, kind );
	}
	return true;
}

bool MinimapPing( int32_t sender, const uint8_t *c, int32_t kind ) {
	const float	  x = GetLEFloat( c + 2 ), y = GetLEFloat( c + 6 );
	const Player *p = SenderPlayer( sender );
	if ( p == nullptr || p->eliminated || !Finite( x, y ) || !InAlliedMachine( sender, false ) ) {
		return true;
	}
	if ( g_CommandServices.showMinimapSignal != nullptr ) {
		g_CommandServices.showMinimapSignal( kind, x, y );
	}
	return true;
}

bool MinimapPingA( int32_t sender, const uint8_t *c, uint32_t ) {
	return MinimapPing( sender, c, 0 );
}

bool MinimapPingB( int32_t sender, const uint8_t *c, uint32_t ) {
	return MinimapPing( sender, c, 1 );
}

bool KillUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	Unit *u = SenderUnit( sender, GetLE32( c + 2 ) );
	// SenderUnit lets a released unit through, so that is tested before the kill.
	if ( u != nullptr && !u->IsReleased() ) {
		u->Kill( false );
	}
	return true;
}

bool ToggleCheats( int32_t sender, const uint8_t *, uint32_t ) {
	if ( IsSender( sender ) && OneHumanSlot() ) {
		ApplySwitchCommand();
	}
	return true;
}

// The clock pause and the turn switch happen on every machine at the same turn; the dialog and the streams
// are presentation.
bool PauseRequest( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t slot = GetLE16( c + 2 );
	if ( slot != sender || !IsSender( sender ) ) {
		return true;
	}
	// Nonzero pauses and zero resumes. UsePause is called only on the way into a pause, so
	// resuming does not count against the player.
	if ( c[4] != 0 ) {
		if ( Player *p = g_PlayerManager.GetPlayer( slot ) ) {
			p->UsePause();
		}
		if ( g_CommandServices.showPauseDialog != nullptr ) {
			g_CommandServices.showPauseDialog( true );
		}
		g_GameClock.Pause();
		g_NetworkSession.SetTurnsActive( false, true );
		return true;
	}
	// Resuming starts the clock before the turns are switched back on; pausing likewise stops the
	// clock before the turns.
	g_GameClock.Resume();
	if ( g_CommandServices.showPauseDialog != nullptr ) {
		g_CommandServices.showPauseDialog( false );
	}
	g_NetworkSession.SetTurnsActive( true, false );
	return true;
}

// Command 40 has no writer: a peer's cue for its own slot only, once its synchronised selection holds the rules'
// group size.
constexpr uint32_t CMD_GROUP_CUE = 40;

bool GroupCue( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t slot = GetLE16( c + 2 );
	if ( slot != sender || !IsSender( sender ) || g_StateUnits == nullptr ) {
		return true;
	}
	CheerRules rules;
	g_StateUnits->GetCheerRules( rules );
	// A negative minimum is raised to 0 first. Cast directly, -1 would become 4294967295 and no
	// selection could ever reach it. At 0 even an empty selection runs the cue.
	if ( g_SelectionManager.GetPlayerUnitCount( slot ) >= static_cast<uint32_t>( rules.minimumGroupSize > 0 ? rules.minimumGroupSize : 0 ) ) {
		GroupCheer::Run( slot );
	}
	return true;
}

bool SetFormationOption( int32_t sender, const uint8_t *c, uint32_t ) {
	const int32_t slot = GetLE16( c + 2 );
	// A slot other than the sender's yields null, so a player can change this option only for
	// himself.
	Player		 *p = slot == sender ? SenderPlayer( sender ) : nullptr;
	if ( p != nullptr ) {
		p->groupMoveOption = GetLE16( c + 4 ) != 0;
	}
	return true;
}

} // namespace

/*
================
ApplySwitchCommand

Fast production, instant buildings and the player manager's limits (costs and population) each flip, in
that order.
================
*/
void ApplySwitchCommand() {
	// Flips each setting from where it stands instead of setting a common value, so settings that
	// differ stay different, and a second command restores the state before the first.
	GameSwitches::ToggleFastProduction();
	GameSwitches::ToggleInstantBuildings();
	g_PlayerManager.SetCostsEnabled( !g_PlayerManager.AreCostsEnabled() );
}

bool IsInstantProductionOn() {
	return GameSwitches::IsFastProduction();
}

bool IsInstantConstructionOn() {
	return GameSwitches::IsInstantBuildings();
}

/*
================
InstallPowerCommandHandlers
================
*/
void InstallPowerCommandHandlers() {
	// Both switches start off at each installation, so nothing carries over from an earlier one.
	GameSwitches::ClearAll();
	g_BuildingServices.isQuickProduction = IsInstantProductionOn;
	g_BuildingServices.isInstantBuild = IsInstantConstructionOn;
	// Asks the player manager at each call, so a flip by ApplySwitchCommand shows at once without
	// installing anything again.
	g_BuildingServices.areLimitsOn = [] { return g_PlayerManager.AreCostsEnabled(); };

	GameCommandDispatch &d = g_GameCommandDispatch;
	d.Set( CMD_DISMANTLE_BUILDING, DismantleBuilding );
	d.Set( CMD_UNLOAD_BUILDING, UnloadBuilding );
	d.Set( CMD_QUEUE_PRODUCTION, QueueProduction );
	d.Set( CMD_CANCEL_PRODUCTION, CancelProduction );
	d.Set( CMD_SET_RALLY_POINT, SetRallyPoint );
	d.Set( CMD_SET_RALLY_TARGET, SetRallyTarget );
	d.Set( CMD_FIRE_CATAPULT, FireCatapult );
	d.Set( CMD_AIM_AT_UNIT, AimAtUnit );
	d.Set( CMD_AIM_AT_BUILDING, AimAtBuilding );

	// These handlers take the decoded unit set as an additional parameter and therefore go in
	// through SetUnitSet; the others use Set.
	d.SetUnitSet( CMD_USE_BATTLE_GEAR, UseBattleGear );
	d.SetUnitSet( CMD_USE_BATTLE_GEAR_ON_UNIT, UseBattleGearOnUnit );
	d.SetUnitSet( CMD_USE_BATTLE_GEAR_ON_BUILDING, UseBattleGearOnBuilding );
	d.SetUnitSet( CMD_USE_BATTLE_GEAR_ON_OBJECT, UseBattleGearOnObject );
	d.SetUnitSet( CMD_USE_BATTLE_GEAR_AT_LOCATION, UseBattleGearAtLocation );
	d.SetUnitSet( CMD_SWITCH_OFF_BATTLE_GEAR, SwitchOffBattleGear );
	d.Set( CMD_PURCHASE_BATTLE_GEAR, PurchaseBattleGear );
	d.Set( CMD_PAY_BATTLE_GEAR_USE, PayBattleGearUse );
	d.Set( CMD_CAST_GLOBAL_SPELL, CastGlobalSpell );
	d.Set( CMD_OBJECT_BATTLE_GEAR_AT_LOCATION, ObjectGearAtLocation );
	d.Set( CMD_TRIGGER_OBJECT, TriggerObject );

	d.Set( CMD_SUMMON_UNIT, SummonUnit );
	d.Set( CMD_INERT_22, Inert22 );
	d.Set( CMD_INERT_23, Inert23 );
	d.Set( CMD_TEAM_ALERT, TeamAlert );
	d.Set( CMD_MINIMAP_PING_A, MinimapPingA );
	d.Set( CMD_MINIMAP_PING_B, MinimapPingB );
	d.Set( CMD_KILL_UNIT, KillUnit );
	d.Set( CMD_TOGGLE_CHEATS, ToggleCheats );
	d.Set( CMD_PAUSE_REQUEST, PauseRequest );
	d.Set( CMD_GROUP_CUE, GroupCue );
	d.Set( CMD_SET_FORMATION_OPTION, SetFormationOption );
}
