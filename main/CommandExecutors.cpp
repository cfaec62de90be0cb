/*
 * Turns the bytes of the order commands into orders in g_OrderPool. InstallOrderCommandHandlers
 * enters one function per command in the dispatch table; a handler reads its operands at fixed
 * byte offsets, with the modifier word, where it uses one, at offset 2, and checks them before it
 * touches a unit. SenderUnits then supplies the units to be ordered as a copied list. Clicks on
 * the ground, a unit or an object first go to RallyAtSelectedBuilding, and if that takes the
 * click, no unit gets an order. Where units move as a group, g_GroupMove must run before the loop
 * over them.
 */
#include <cmath>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "hud/GameMouse.h"
#include "hud/SelectionManager.h"
#include "main/CommandBindings.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDispatch.h"
#include "orders/OrderPool.h"
#include "orders/SupportServices.h"
#include "orders/UnitOrder.h"
#include "orders/UnitSuborder.h"
#include "pathing/Formation.h"
#include "pathing/GroupMove.h"
#include "pathing/PlacementQueries.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WorkerValues.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Unit order commands

	The executors of the order commands: each unit of the sender's
	synchronised selection that is alive, not incapacitated and the
	sender's own gets the order that fits the clicked thing, with the
	flags and issue mode of the command's modifier word. A target that no
	longer resolves, a number out of range or a non-finite coordinate is
	consumed and changes nothing; none of them rejects the stream.

===============================================================================
*/

static uint32_t s_OrderedUnits = 0; // units handed an order by a command (not simulation state)

uint32_t CountCommandOrders() {
	return s_OrderedUnits;
}

namespace {

constexpr int32_t  NUM_BUILDING_TYPES = 42;
constexpr int32_t  WARPOST_BUILDING_TYPE = 1;
constexpr int32_t  WARPOST_BUILDER_TYPE = 50;
constexpr uint16_t CURSOR_GATHER = 10;
constexpr uint16_t CURSOR_REPAIR = 11;
constexpr int32_t  MAX_HANDLE_KIND = 3; // unit, building, map object and none below it
constexpr uint32_t NO_TARGET = 0xFFFFFFFFu;
constexpr float	   FREE_SPOT_RADIUS = 35.0f;
constexpr uint32_t FREE_SPOT_FLAGS = 39;
constexpr uint32_t DEFAULT_PASS_MASK = 9;
constexpr int32_t  HELD_ANIMATION_A = 22;
constexpr int32_t  HELD_ANIMATION_B = 35;
constexpr int32_t  RESET_ANIMATION = 66;

// The zero defaults let callers with two or three coordinates share the test, since an omitted one
// counts as finite.
bool Finite( float a, float b, float c = 0.0f, float d = 0.0f ) {
	return std::isfinite( a ) && std::isfinite( b ) && std::isfinite( c ) && std::isfinite( d );
}

// A unit without a state object counts as fit, because there is nothing to say it is dead or
// incapacitated. ForceAttackUnit uses the same test on a target by passing the target's own player
// as the sender.
bool IsFit( const Unit *u, int32_t sender ) {
	if ( u == nullptr || !ActsForSender( sender, u->player ) ) {
		return false;
	}
	const UnitState *state = GetUnitState( u );
	return state == nullptr || ( !state->IsDead() && !state->IsIncapacitated() );
}

// The sender's fit units in selection order, taken before any order changes the selection.
std::vector<Unit *> SenderUnits( int32_t sender ) {
	std::vector<Unit *> out;
	for ( Unit *u = g_SelectionManager.GetFirstPlayerUnit( sender ); u != nullptr; u = g_SelectionManager.GetPlayerUnitAfter( sender, u ) ) {
		if ( IsFit( u, sender ) ) {
			out.push_back( u );
		}
	}
	// The count grows by the units collected here, before the handler has looked at their type or
	// at the target.
	s_OrderedUnits += static_cast<uint32_t>( out.size() );
	return out;
}

bool IsGatherer( const Unit *u ) {
	return u->GetTypeRecord() != nullptr && UnitTypeValue::IsWorker( *u->GetTypeRecord() );
}

bool IsBuilder( const Unit *u ) {
	return u->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *u->GetTypeRecord() );
}

// Destroyed buildings can still resolve, so both tests are needed before a handler may use the
// pointer.
Building *LiveBuilding( uint32_t word ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( word ) );
	return b != nullptr && !b->IsDestroyed() ? b : nullptr;
}

bool PlaceBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const int32_t			type = GetLE16( c + 4 );
	const float				x = GetLEFloat( c + 6 ), y = GetLEFloat( c + 10 );
	const Q_Quaternion		rotation( GetLEFloat( c + 14 ), GetLEFloat( c + 18 ), GetLEFloat( c + 22 ), GetLEFloat( c + 26 ) );
	if ( type >= NUM_BUILDING_TYPES || !Finite( x, y ) || !Finite( rotation.w, rotation.x, rotation.y, rotation.z ) ) {
		return true;
	}
	Q_Matrix placement;
	placement.SetTranslationXYZ( x, y, 0.0f );
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !IsBuilder( u ) ) {
			continue;
		}
		// This type can be placed only by units of type 50. Other builders in the same selection
		// are passed over and get no order, not even the ordinary construction order below.
		if ( type == WARPOST_BUILDING_TYPE ) {
			if ( u->GetUnitType() == WARPOST_BUILDER_TYPE ) {
				// a warpost stands on the ground under the click, as the placer meets it
				Q_Matrix onGround = placement;
				// The height is asked per unit and written to a copy, so one unit's ground height
				// does not carry over to the next. Without the state interface the placement keeps
				// the height 0.
				if ( g_StateUnits != nullptr ) {
					onGround.SetTranslationXYZ( x, y, g_StateUnits->GetSurfaceHeight( u, Q_Vector( x, y, 0.0f ) ) );
				}
				g_OrderPool.IssuePlaceWarpost( u, onGround, f.first, f.second, f.mode, false );
			}
			continue;
		}
		g_OrderPool.IssueConstructBuildingAt( u, type, placement, f.first, f.second, f.mode, false );
	}
	return true;
}

bool EnterBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	Building			   *b = LiveBuilding( GetLE32( c + 4 ) );
	if ( b == nullptr ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		// The owner is compared with the unit's player, not with the sender. For a building of
		// another player, allied or not, the unit just walks to the building's position.
		if ( b->GetOwner() == u->player ) {
			g_OrderPool.IssueGarrisonBuilding( u, b, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMove( u, b->position, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

bool GuardTarget( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const uint32_t			target = GetLE32( c + 4 );
	const int32_t			kind = static_cast<int32_t>( GetLE32( c + 8 ) );
	// The word is read as signed so that one range test covers both ends: 0xFFFFFFFF becomes -1
	// and is dropped, as is 4, while 0 to 3 pass.
	if ( kind < 0 || kind > MAX_HANDLE_KIND ) {
		return true;
	}
	// The target word is handed on as it arrived; this handler does not resolve it.
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueGuardTarget( u, kind, target, f.first, f.second, f.mode, false );
	}
	return true;
}

bool GuardLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueGuardLocation( u, x, y, z, f.first, f.second, f.mode, false );
	}
	return true;
}

bool MoveToLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	// The destination starts at byte 16 and has four components. All four must be finite, the w
	// included, as the whole vector goes into the order.
	const Q_Vector			p( GetLEFloat( c + 16 ), GetLEFloat( c + 20 ), GetLEFloat( c + 24 ), GetLEFloat( c + 28 ) );
	if ( !Finite( p.x, p.y, p.z, p.w ) ) {
		return true;
	}
	// The first flag is passed as false whatever the modifier word holds; only the second flag and
	// the issue mode come from the player.
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueMove( u, p, false, f.second, f.mode, false );
	}
	return true;
}

bool IdleUnits( int32_t sender, const uint8_t *, uint32_t ) {
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueIdle( u );
	}
	return true;
}

// The sender's own selected building takes the point (or the target) as its rally point; false when there is none.
bool RallyAtSelectedBuilding( int32_t sender, const Q_Vector &p, uint32_t target, const CommandOrderFlags &f ) {
	// The stored handle is resolved and its owner checked again at each click, because the
	// building may have been destroyed or changed hands since it was selected.
	Building *b = LiveBuilding( g_SelectionManager.GetPlayerBuilding( sender ).word );
	if ( b == nullptr || !ActsForSender( sender, b->GetOwner() ) ) {
		return false;
	}
	b->AddGatherPoint( p, target, f.first, f.second, f.queue );
	return true;
}

// A free spot for the unit within 35.0 of the centre, the unit's own destination marker left out.
bool FindFreeSpot( const Unit *u, const Q_Vector &centre, Q_Vector &spot ) {
	// Without group data there is no radius to search with, so the search fails and the caller
	// decides what that means for the unit.
	GroupUnit g;
	if ( !GetGroupUnit( u->GetObjectHandle().word, g ) ) {
		return false;
	}
	// The search uses the pass mask of the unit's current path request, so the spot suits the way
	// it moves; a unit with no request gets the default mask 9.
	const uint32_t pathCategory = g.request != nullptr ? g.request->passMask : DEFAULT_PASS_MASK;
	// Only the low 16 bits of the handle go into the search: 0x0003002A is passed as 0x2A, or 42.
	return FindClearPositionWithFilter( centre, g.radius, spot, FREE_SPOT_RADIUS, pathCategory, static_cast<int32_t>( g.handle & 0xFFFFu ),
										FREE_SPOT_FLAGS, false, true, nullptr );
}

void MoveToFreeSpot( Unit *u, const Q_Vector &centre, const CommandOrderFlags &f ) {
	Q_Vector spot;
	// When no spot is found, no order is issued and the unit carries on with what it was doing.
	if ( FindFreeSpot( u, centre, spot ) ) {
		g_OrderPool.IssueMoveTo( u, spot.x, spot.y, spot.z, f.first, f.second, f.mode, false );
	}
}

// A ground click: nothing when the selection leads with another player's unit; the sender's own selected building
// takes it as a rally point; one unit walks to a free spot there, several move as a group.
bool ActOnLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	// This test comes before the rally point, so a selection led by another player's unit also
	// keeps the sender's building from taking the click.
	const Unit *first = g_SelectionManager.GetFirstPlayerUnit( sender );
	if ( first != nullptr && first->player != sender ) {
		return true;
	}
	const Q_Vector p( x, y, z );
	if ( RallyAtSelectedBuilding( sender, p, NO_TARGET, f ) ) {
		return true;
	}
	// The list is copied before the group move below, which works on the whole selection and sets
	// up the formations the loop reads.
	const std::vector<Unit *> units = SenderUnits( sender );
	// The whole selection is counted, not just its fit units. With three selected and two of them
	// dead the count is 3, so the survivor takes the group path; with one selected and that one
	// unfit, the list is empty and nothing happens.
	if ( g_SelectionManager.GetPlayerUnitCount( sender ) == 1 ) {
		if ( units.size() == 1 ) {
			// the targeting mode the click ended is the local player's own
			if ( sender == g_PlayerManager.GetLocalPlayerSlot() && g_GameMouse.GetMode() >= GameMouse::MODE_GARRISON &&
				 g_GameMouse.GetMode() <= GameMouse::MODE_AIM ) {
				g_GameMouse.ResetMode();
			}
			MoveToFreeSpot( units[0], p, f );
		}
		return true;
	}
	// This must come before the loop, which reads each unit's formationHandle. A handle of 0
	// afterwards means the unit has no place in a formation, and it then walks to a free spot by
	// itself.
	g_GroupMove.IssueForSelection( sender, f.queue, p );
	// Guarding wins when both bytes are set. Neither byte matters for a single selected unit or
	// for a unit without a formation, as those are dealt with earlier.
	const bool guardHere = c[16] != 0, patrolHere = c[17] != 0;
	for ( Unit *u : units ) {
		if ( u->formationHandle == 0 ) {
			MoveToFreeSpot( u, p, f );
			continue;
		}
		if ( guardHere || patrolHere ) {
			Q_Vector spot;
			// Orders already given to units earlier in the list stand when this search fails.
			if ( !FindFreeSpot( u, p, spot ) ) {
				break; // the rest of the group gets nothing
			}
			if ( guardHere ) {
				g_OrderPool.IssueGuardLocation( u, spot, f.first, f.second, f.mode, false );
			} else {
				g_OrderPool.IssuePatrol( u, spot.x, spot.y, spot.z, f.second, f.mode, false );
			}
			continue;
		}
		g_OrderPool.IssueGroupMove( u, u->formationHandle, p, f.first, f.second, f.mode, false );
	}
	return true;
}

bool ActOnUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 );
	Unit				   *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 16 ) );
	if ( target == nullptr || !Finite( x, y ) ) {
		return true;
	}
	// The rally point follows the target's handle, so the position passed with it is just zero.
	if ( RallyAtSelectedBuilding( sender, Q_Vector( 0.0f, 0.0f, 0.0f ), target->GetObjectHandle().word, f ) ) {
		return true;
	}
	// The target's state is read once, before the loop, so every unit judges the click by the same
	// state.
	const UnitState *targetState = GetUnitState( target );
	// The order of the tests decides between overlapping cases. An enemy is attacked whatever its
	// state; an ally in state 13 is freed even when it is also hurt and the unit could heal it.
	// Healing needs health below the maximum, so a healer sent to an unhurt ally walks to a free
	// spot near the click like the others.
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !g_PlayerManager.AreAllies( u->player, target->player ) ) {
			g_OrderPool.IssueAttackUnit( u, target, f.first, f.second, f.mode, false );
		} else if ( targetState != nullptr && targetState->state == 12 && targetState->substate == 2 ) {
			g_OrderPool.IssueHatchEggSac( u, target, f.first, f.second, f.mode, false );
		} else if ( targetState != nullptr && targetState->state == 13 ) {
			g_OrderPool.IssueFreeFromWeb( u, target, f.first, f.second, f.mode, false );
		} else if ( u->CanHeal() && target->GetHealth() < target->GetMaxHealth() ) {
			g_OrderPool.IssueHealUnit( u, target, f.first, f.second, f.mode, false );
		} else {
			MoveToFreeSpot( u, Q_Vector( x, y, 0.0f ), f );
		}
	}
	return true;
}

// The nearest building of the unit's player or an ally whose type passes, complete and standing; null when none.
Building *NearestAlliedBuilding( const Unit *u, bool ( *passes )( const BuildingTypeRecord & ) ) {
	Building			   *best = nullptr;
	float					bestDistance = 0.0f;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->IsDestroyed() || !b->IsComplete() || b->GetTypeRecord() == nullptr || !passes( *b->GetTypeRecord() ) ||
			 !g_PlayerManager.AreAllies( b->GetOwner(), u->player ) ) {
			continue;
		}
		// Squared distances on the ground plane are enough for a comparison: offsets of 30 and 40
		// give 2500, which beats 10 and 60 with 3700. On a tie the building met first stays, so
		// the manager's iteration order decides.
		const float dx = b->position.x - u->position.x, dy = b->position.y - u->position.y;
		const float d = dx * dx + dy * dy;
		if ( best == nullptr || d < bestDistance ) {
			best = b;
			bestDistance = d;
		}
	}
	return best;
}

// A gatherer's click on an allied building: work it, finish or repair it, fetch from it or carry its load home.
void GathererAtBuilding( Unit *u, Building *b, uint16_t cursor, const Q_Vector &p, const CommandOrderFlags &f ) {
	const BuildingTypeRecord *row = b->GetTypeRecord();
	// The cursor is tested before the building's condition, so the player's choice counts: a
	// damaged mine clicked with cursor 10 is worked, and with cursor 11 it is repaired. The type
	// record may be null, so each use of it is guarded.
	if ( cursor == CURSOR_GATHER && row != nullptr && WorkerValues::IsMineBuilding( *row ) ) {
		g_OrderPool.IssueMineSuppliesAtBuilding( u, b, f.first, f.second, f.mode, false );
		return;
	}
	if ( cursor == CURSOR_GATHER && row != nullptr && WorkerValues::IsHarvestBuilding( *row ) ) {
		g_OrderPool.IssueHarvestBuilding( u, b, f.first, f.second, f.mode, false );
		return;
	}
	// One construction order serves for finishing, repairing and putting out a fire. It comes
	// before the resource cases below, so a worker sent without the gather cursor mends a damaged
	// building first.
	if ( !b->IsComplete() || b->IsDamaged() || cursor == CURSOR_REPAIR || b->GetFireValue() > 0.0f ) {
		g_OrderPool.IssueConstructBuilding( u, b, f.first, f.second, f.mode, false );
		return;
	}
	// A type with no linked object gives -1, and the lookup is then skipped. Otherwise the object
	// found under the building decides the work: a food source is mined for supplies, anything
	// else is harvested.
	const int32_t linkedType = row != nullptr ? BuildingTypeValue::LinkedObjectType( *row ) : -1;
	const Object *standsOn = linkedType != -1 ? b->FindLinkedObject( linkedType ) : nullptr;
	if ( standsOn != nullptr ) {
		if ( standsOn->IsFoodSource() ) {
			g_OrderPool.IssueMineSuppliesAtBuilding( u, b, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueHarvestBuilding( u, b, f.first, f.second, f.mode, false );
		}
		return;
	}
	// Food is looked at before ore, so a worker carrying both is treated as carrying food.
	if ( row != nullptr && WorkerValues::IsDropOff( *row ) && u->GetCarriedFood() > 0.0f ) {
		g_OrderPool.IssueHarvestBuilding( u, NearestAlliedBuilding( u, WorkerValues::IsHarvestBuilding ), f.first, f.second, f.mode, false );
		return;
	}
	if ( row != nullptr && WorkerValues::IsDropOff( *row ) && u->GetCarriedOre() > 0.0f ) {
		// With no complete allied mine standing, the unit is sent to the object that
		// FindNearestSideObjectB returns instead.
		if ( Building *mine = NearestAlliedBuilding( u, WorkerValues::IsMineBuilding ) ) {
			g_OrderPool.IssueMineSuppliesAtBuilding( u, mine, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMineSupplies( u, u->FindNearestSideObjectB( 0.0f ), f.first, f.second, f.mode, false );
		}
		return;
	}
	g_OrderPool.IssueMoveTo( u, p.x, p.y, p.z, f.first, f.second, f.mode, false );
}

bool ActOnBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 6 ), y = GetLEFloat( c + 10 ), z = GetLEFloat( c + 14 );
	// Unlike clicks on the ground, a unit or an object, this one does not ask for a rally point,
	// so a selected building leaves the units' orders unaffected.
	Building			   *b = LiveBuilding( GetLE32( c + 18 ) );
	if ( b == nullptr || !Finite( x, y, z ) ) {
		return true;
	}
	const uint16_t cursor = GetLE16( c + 22 );
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !g_PlayerManager.AreAllies( u->player, b->GetOwner() ) ) {
			g_OrderPool.IssueAttackBuilding( u, b, f.first, f.second, f.mode, false );
		} else if ( IsGatherer( u ) ) {
			GathererAtBuilding( u, b, cursor, Q_Vector( x, y, z ), f );
		} else {
			g_OrderPool.IssueMoveTo( u, x, y, z, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

bool ActOnObject( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	const uint32_t			word = GetLE32( c + 16 );
	Object				   *o = GetObjectByHandle( ObjectHandle( word ) );
	if ( o == nullptr || !Finite( x, y, z ) ) {
		return true;
	}
	// The rally point is the clicked position, without the object as its target, so it stays where
	// it is if the object goes away.
	if ( RallyAtSelectedBuilding( sender, Q_Vector( x, y, z ), NO_TARGET, f ) ) {
		return true;
	}
	// The tests run from the most specific use to the plainest. The first two are for gatherers
	// only, so a soldier clicking on a resource falls through to attacking it, activating it or
	// walking there.
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( IsGatherer( u ) && IsGatherableBy( o, u ) ) {
			g_OrderPool.IssuePickUpLoad( u, word, f.first, f.second, f.mode, false );
		} else if ( IsGatherer( u ) && o->ContainsResource() ) {
			// food and ore sources alike: a worker sent to an ore vein mines it
			g_OrderPool.IssueMineSupplies( u, o, f.first, f.second, f.mode, false );
		} else if ( o->CanBeAttackedBy( u->player, u->GetUnitType() ) ) {
			g_OrderPool.IssueAttackObject( u, o, f.first, f.second, f.mode, false );
		} else if ( o->GetTypeValues() != nullptr && o->GetTypeValues()->activationEffect > 0 ) {
			g_OrderPool.IssueActivateObject( u, word, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMoveTo( u, x, y, z, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

// Stand ground; queued on a unit already standing its ground, nothing is added.
bool StandGround( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	for ( Unit *u : SenderUnits( sender ) ) {
		UnitState *state = GetUnitState( u );
		// The current order is checked for null before its type is asked. Only the current order
		// counts: a stand-ground order further back in the queue does not keep another from being
		// added.
		if ( f.mode == 0 && state != nullptr && state->GetCurrentOrder() != nullptr && state->GetCurrentOrderType() == UNITORDER_STAND_GROUND ) {
			continue;
		}
		g_OrderPool.IssueStandGround( u, f.first, f.second, f.mode, false );
	}
	return true;
}

bool AttackGround( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueAttackGround( u, Q_Vector( x, y, z ), f.first, f.second, f.mode, false );
	}
	return true;
}

// A patrol between the unit and a free spot near the point, the selection arranged as a group first.
bool PatrolToLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 );
	if ( !Finite( x, y ) ) {
		return true;
	}
	const Q_Vector			  p( x, y, 0.0f );
	// As in ActOnLocation, the units are copied before the group move. Here a failed search skips
	// only that one unit, and the rest still get their patrol.
	const std::vector<Unit *> units = SenderUnits( sender );
	g_GroupMove.IssueForSelection( sender, f.queue, p );
	for ( Unit *u : units ) {
		Q_Vector spot;
		if ( FindFreeSpot( u, p, spot ) ) {
			g_OrderPool.IssuePatrol( u, spot.x, spot.y, spot.z, f.second, f.mode, false );
		}
	}
	return true;
}

// Units playing the two held animations go back to their stance.
bool ResetUnitAnimation( int32_t sender, const uint8_t *, uint32_t ) {
	for ( Unit *u : SenderUnits( sender ) ) {
		const int32_t a = u->currentAnimation;
		// The two ids are mapped through the unit before the comparison, as different units may
		// map them differently. Ruling out -1 first keeps a unit with no current animation from
		// matching a mapping that also gives -1.
		if ( a != -1 && ( a == u->MapAnimationId( HELD_ANIMATION_A ) || a == u->MapAnimationId( HELD_ANIMATION_B ) ) ) {
			u->PlayAnimation( RESET_ANIMATION, -1, 0 );
		}
	}
	return true;
}

// The second flag of a building's rally point or of the units' current (queued: last) order and its suborders.
bool SetOrderSecondFlag( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const uint32_t			word = GetLE32( c + 4 );
	// A building word and the units exclude each other: with a word present the selection is left
	// alone, even when the building turns out to be gone or not the sender's.
	if ( word != NO_TARGET ) {
		Building *b = LiveBuilding( word );
		if ( b == nullptr || !ActsForSender( sender, b->GetOwner() ) || b->GetGatherPointCount() == 0 ) {
			return true;
		}
		// A queued command means the point added last: with three points that is index 2,
		// otherwise index 0. The test for zero points above keeps the subtraction from going below
		// the first index.
		b->SetGatherPointRunFlag( f.queue ? b->GetGatherPointCount() - 1 : 0, true );
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		UnitState *state = GetUnitState( u );
		if ( state == nullptr ) {
			continue;
		}
		Q_List<UnitOrder>::Node *it = nullptr;
		UnitOrder				*order = f.queue ? state->GetLastOrder( &it ) : state->GetCurrentOrder();
		if ( order == nullptr ) {
			continue;
		}
		// The flag is only ever set here, so sending the command twice changes nothing more.
		order->SetRun( true );
		// Suborders of all the unit's orders share one list, so they are matched by the order's
		// pool index; those belonging to other queued orders keep their flag.
		Q_List<UnitSuborder>::Node *node = nullptr;
		for ( UnitSuborder *s = state->GetFirstSuborder( &node ); s != nullptr; s = state->GetNextSuborder( node, &node ) ) {
			if ( s->orderIndex == order->poolIndex ) {
				s->SetRun( true );
			}
		}
	}
	return true;
}

// Nothing for a target that is gone, dead or incapacitated.
bool ForceAttackUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	Unit				   *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 4 ) );
	// The target is judged by its own player, so whose unit it is does not matter here; only its
	// being alive and able does.
	if ( target == nullptr || !IsFit( target, target->player ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		// No alliance is checked, unlike in ActOnUnit, so a forced attack also reaches the
		// sender's own and allied units. The first flag is fixed to true, and only the second flag
		// and the mode come from the modifier word.
		g_OrderPool.IssueAttackUnit( u, target->GetObjectHandle().word, true, f.second, f.mode, false );
	}
	return true;
}

} // namespace

/*
================
InstallOrderCommandHandlers
================
*/
void InstallOrderCommandHandlers() {
	// The count behind CountCommandOrders starts again with each installation, which
	// EnableGameCommands performs after it has reset the table.
	s_OrderedUnits = 0;
	GameCommandDispatch &d = g_GameCommandDispatch;
	d.Set( CMD_PLACE_BUILDING, PlaceBuilding );
	d.Set( CMD_ENTER_BUILDING, EnterBuilding );
	d.Set( CMD_GUARD_TARGET, GuardTarget );
	d.Set( CMD_GUARD_LOCATION, GuardLocation );
	d.Set( CMD_MOVE_TO_LOCATION, MoveToLocation );
	d.Set( CMD_IDLE_UNITS, IdleUnits );
	d.Set( CMD_ACT_ON_LOCATION, ActOnLocation );
	d.Set( CMD_ACT_ON_UNIT, ActOnUnit );
	d.Set( CMD_ACT_ON_BUILDING, ActOnBuilding );
	d.Set( CMD_ACT_ON_OBJECT, ActOnObject );
	d.Set( CMD_FORCE_ATTACK_UNIT, ForceAttackUnit );
	d.Set( CMD_ISSUE_ORDER_TYPE_1, StandGround );
	d.Set( CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION, AttackGround );
	d.Set( CMD_ISSUE_ORDER_TYPE_21_AT_LOCATION, PatrolToLocation );
	d.Set( CMD_RESET_UNIT_ANIMATION, ResetUnitAnimation );
	d.Set( CMD_SET_ORDER_SECOND_FLAG, SetOrderSecondFlag );
}
