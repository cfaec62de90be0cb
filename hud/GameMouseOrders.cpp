/*
 * Turns a right-button release into queued game commands and chooses the hover cursor that
 * announces them. OnRightButtonUp builds a pick ray, has the describe hook fill the target and
 * selection facts, deals with double clicks, placement and map markers, and hands the rest to a
 * handler picked by selection kind. The handlers test the facts in priority order, write to the
 * command queue, and then add flashes and voices that change no orders. They share the member
 * mode, with targetedGear and targetedSpell beside it; since it is also an argument of some
 * commands, those are written before ResetMode. HoverCursorFor reads the same kind of facts but
 * writes nothing.
 */
#include "hud/GameMouseOrders.h"

#include "hud/GameMouse.h"
#include "net/GameCommandQueue.h"

// Each hook called in this file is compared with nullptr first, so an unset one drops its effect
// or gives a fallback value instead of stopping the order.
GameMouseOrderServices g_GameMouseOrderServices;

/*
===============================================================================

	Right-click orders

	The right button's release writes one order command for the local
	selection into the command queue; the executors act on the sender's
	synchronised selection at the command's turn. Flashes, markers and
	voice replies are presentation only.

===============================================================================
*/

namespace {

const Q_Color RED( 1.0f, 0.0f, 0.0f, 1.0f );
const Q_Color WHITE( 1.0f, 1.0f, 1.0f, 1.0f );

// Reply numbers passed to playResponse and queueResponse along with a unit type. The hooks receive
// them as plain integers, so a changed value here changes which reply is asked for.
constexpr int32_t RESPONSE_ATTACK = 0;
constexpr int32_t RESPONSE_ORDER = 1;
constexpr int32_t RESPONSE_ATTACK_THING = 5;
constexpr int32_t RESPONSE_REFUSE = 9;
constexpr int32_t RESPONSE_GROUP_ATTACK = 11;
constexpr int32_t RESPONSE_DELAYED_ATTACK = 14;
constexpr int32_t RESPONSE_BATTLE_CRY = 15;
constexpr int32_t RESPONSE_GATHER_CARRYING = 19;

// First argument of writeGearCommand, telling it how to read the others. With the two point kinds
// the target handle is ORDER_NO_TARGET and only the point counts. Values must stay at zero or
// above, because GearOrder uses -1 for "no target found".
constexpr int32_t GEAR_ON_UNIT = 0;
constexpr int32_t GEAR_ON_BUILDING = 1;
constexpr int32_t GEAR_ON_OBJECT = 2;
constexpr int32_t GEAR_AT_POINT = 3;
constexpr int32_t GEAR_OBJECT_AT_POINT = 4;

// Capacity of the stack arrays filled by getSelectionTypes. The returned count is used as the loop
// bound directly, so the hook must not report more entries than the capacity it was given.
constexpr uint32_t MAX_RUN_TYPES = 256;

GameCommandQueue &Queue() {
	return g_GameCommandQueue;
}

// The three flash helpers ignore ORDER_NO_TARGET, so a caller may pass a handle without testing it
// first.
void FlashUnit( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n ) {
	if ( g_GameMouseOrderServices.flashUnit != nullptr && h != ORDER_NO_TARGET ) {
		g_GameMouseOrderServices.flashUnit( h, ms, c, n, 0.6f );
	}
}

void FlashBuilding( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n ) {
	if ( g_GameMouseOrderServices.flashBuilding != nullptr && h != ORDER_NO_TARGET ) {
		g_GameMouseOrderServices.flashBuilding( h, ms, c, n, 0.6f );
	}
}

void FlashObject( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n ) {
	if ( g_GameMouseOrderServices.flashObject != nullptr && h != ORDER_NO_TARGET ) {
		g_GameMouseOrderServices.flashObject( h, ms, c, n, 0.6f );
	}
}

Q_Color LocalColour() {
	return g_GameMouseOrderServices.localColour != nullptr ? g_GameMouseOrderServices.localColour() : WHITE;
}

bool HasUnit( const OrderTargets &t ) {
	return t.unit != ORDER_NO_TARGET;
}

bool HasBuilding( const OrderTargets &t ) {
	return t.building != ORDER_NO_TARGET;
}

bool HasObject( const OrderTargets &t ) {
	return t.object != ORDER_NO_TARGET;
}

// The construction preview under the pointer still waits for its builders.
bool OpenPreview( const OrderTargets &t ) {
	return t.preview != ORDER_NO_TARGET && t.previewUnfinished && t.previewState != 2 && t.previewState != 3;
}

// The garrison test of mode 1: a building with the garrison flag that is neither being built nor upgraded.
bool CanGarrison( const OrderTargets &t ) {
	return HasBuilding( t ) && t.buildingGarrison && t.buildingComplete && !t.buildingUpgrading;
}

} // namespace

// Only an own first unit speaks, and its type picks the voice. With an empty or foreign selection
// the call does nothing, so callers need not check.
void GameMouse::Reply( const OrderSelection &s, int32_t response ) {
	if ( s.firstUnit && s.firstOwn && g_GameMouseOrderServices.playResponse != nullptr ) {
		g_GameMouseOrderServices.playResponse( s.firstType, response );
	}
}

void GameMouse::PlayMoveMarker( const Q_Vector &point ) {
	if ( g_GameMouseOrderServices.playEffect != nullptr ) {
		g_GameMouseOrderServices.playEffect( cursorSet.GetSide() == 1 ? 110 : 109, point );
	}
}

// The current mode travels with the move command, so call this before any ResetMode. It does not
// end the mode itself.
void GameMouse::WriteMove( uint32_t modifiers, const OrderTargets &t ) {
	Queue().WriteActOnLocation( modifiers, t.point.x, t.point.y, t.point.z, mode );
	PlayMoveMarker( t.point );
}

// Position, type and rotation come from the preview, not from the pointer, so clicking anywhere on
// the preview orders the building exactly where it was planned.
void GameMouse::WriteConstructAtPreview( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s, float depth ) {
	Queue().WritePlaceBuilding( modifiers, static_cast<uint16_t>( t.previewType ), t.previewPosition.x, t.previewPosition.y,
								t.previewRotation );
	if ( g_GameMouseOrderServices.flashPreview != nullptr ) {
		g_GameMouseOrderServices.flashPreview( t.preview, 500, LocalColour(), 1, depth );
	}
	Reply( s, RESPONSE_ORDER );
}

/*
================
GameMouse::OnRightButtonUp

A quick second click cancels; placing places or keeps the turn; the map-marker modes mark; otherwise the
selection kind chooses the order.
================
*/
void GameMouse::OnRightButtonUp( int32_t x, int32_t y, uint32_t modifiers ) {
	// A release counts only after a press that was accepted earlier; a stray release must not give
	// an order.
	if ( disabled || !rightPressed ) {
		return;
	}
	rightPressed = false;
	pointerX = x;
	pointerY = y;
	// Runs before the branches below, so a release is recorded even when it goes on to place a
	// building or do nothing.
	const bool doubleClick = RecordRelease( x, y, lastRight );

	Q_Ray		   ray;
	const bool	   haveRay = PickRay( ray );
	OrderTargets   t;
	OrderSelection s;
	// Without a ray or the hook, both structs keep their default values. The double-click and
	// placement branches still run in that case; the guard before the switch stops the ordinary
	// orders.
	if ( haveRay && g_GameMouseOrderServices.describe != nullptr ) {
		g_GameMouseOrderServices.describe( ray, t, s );
	}
	// Tested ahead of placement, so a second click while placing neither places the building nor
	// commits the turn. The first click of the pair has already been handled as an ordinary
	// release.
	if ( doubleClick ) {
		Queue().WriteSetOrderSecondFlag( ComputeModifierWord( modifiers ), s.building );
		return;
	}
	if ( placing ) {
		if ( placementValid ) {
			PlaceBuilding( modifiers );
		} else {
			// An invalid spot keeps the rotation for the next try. Moving the drag into the
			// committed part leaves their sum unchanged: 0.5 and 0.25 become 0.75 and 0, so the
			// next drag starts from the angle reached.
			committedAngle += dragAngle;
			dragAngle = 0.0f;
		}
		return;
	}
	if ( mode == MODE_MAP_MARKER_A || mode == MODE_MAP_MARKER_B ) {
		// The mode is copied first because ResetMode clears it and the hook needs to know which
		// marker was meant. The mode ends even when the click missed the ground.
		const int32_t action = mode;
		ResetMode();
		if ( t.groundHit && g_GameMouseOrderServices.mapMarker != nullptr ) {
			g_GameMouseOrderServices.mapMarker( action, t.point.x, t.point.y );
		}
		return;
	}
	// A release during a box selection gives no order, and without a ray or described facts the
	// handlers would act on default values.
	if ( boxActive || !haveRay || g_GameMouseOrderServices.describe == nullptr ) {
		return;
	}
	// An unset selection hook counts as kind 0, which gives no order. HoverCursorFor uses the same
	// numbering, so both must change together.
	switch ( g_GameMouseServices.getSelectionKind != nullptr ? g_GameMouseServices.getSelectionKind() : 0 ) {
		case 1:
			OrderForBuilding( modifiers, t, s );
			break;
		case 2:
			OrderForWorkers( modifiers, t, s );
			break;
		case 3:
		case 4:
			OrderForUnits( modifiers, t, s );
			break;
		case 5:
			CastSpell( t, s );
			break;
		case 6:
			OrderForObject( t, s );
			break;
		default:
			break;
	}
}

/*
================
GameMouse::OrderForBuilding

Catapult and aim modes, aim targets, else the rally point.
================
*/
void GameMouse::OrderForBuilding( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s ) {
	if ( s.building == ORDER_NO_TARGET || !s.buildingOwn ) {
		return;
	}
	// A click on unseen ground or off the map leaves the mode running, so the player can pick
	// another point. Only a fired shot ends it.
	if ( mode == MODE_CATAPULT && s.hasCatapult ) {
		if ( t.groundHit && t.pointVisible ) {
			Queue().WriteFireCatapult( static_cast<uint16_t>( s.buildingOwnerSlot ), t.point.x, t.point.y, t.point.z );
			ResetMode();
		}
		return;
	}
	// Unlike the catapult, aiming ends after one click, whether or not a target was accepted. A
	// unit that fails its test still lets the building under the pointer be tried.
	if ( mode == MODE_AIM && s.canAim ) {
		if ( HasUnit( t ) && t.unitAlive && t.unitAimTarget ) {
			Queue().WriteAimAtUnit( t.unit );
			FlashUnit( t.unit, 600, RED, 1 );
		} else if ( HasBuilding( t ) && t.buildingAimTarget ) {
			Queue().WriteAimAtBuilding( t.building );
			FlashBuilding( t.building, 600, RED, 1 );
		}
		ResetMode();
		return;
	}
	// A building that can aim always leaves here, even with nothing to aim at, so its right clicks
	// never reach the rally code below.
	if ( s.canAim ) {
		if ( HasUnit( t ) && t.unitAimTarget ) {
			Queue().WriteAimAtUnit( t.unit );
			FlashUnit( t.unit, 600, RED, 1 );
		}
		if ( HasBuilding( t ) && t.buildingAimTarget ) {
			Queue().WriteAimAtBuilding( t.building );
			FlashBuilding( t.building, 600, RED, 1 );
		}
		return;
	}
	// The order decides what a stacked click means: own building, then object, then unit, then
	// ground. A foreign building fails the first test and falls through, while an unknown object
	// or a unit that is not allied swallows the click. Buildings and objects give a fixed rally
	// point; a unit gives a rally target by handle.
	if ( HasBuilding( t ) && t.buildingOwn ) {
		FlashBuilding( t.building, 500, WHITE, 2 );
		Queue().WriteSetRallyPoint( modifiers, t.point.x, t.point.y, t.point.z, s.building );
	} else if ( HasObject( t ) ) {
		if ( t.objectKnown ) {
			FlashObject( t.object, 500, t.objectAttackFlag ? RED : WHITE, 2 );
			Queue().WriteSetRallyPoint( modifiers, t.point.x, t.point.y, t.point.z, s.building );
		}
	} else if ( HasUnit( t ) ) {
		if ( t.unitAllied ) {
			FlashUnit( t.unit, 500, WHITE, 2 );
			Queue().WriteSetRallyTarget( modifiers, t.unit, s.building );
		}
	} else if ( t.groundHit && s.rallyFlag && s.canReachPointer ) {
		Queue().WriteSetRallyPoint( modifiers, t.point.x, t.point.y, t.point.z, s.building );
	}
}

// Mode 2: guard the own unit or building under the pointer, else the point. False outside mode 2.
bool GameMouse::GuardOrder( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s ) {
	// A true result means the click is used up and the caller must stop. The else-if matters: a
	// foreign or dead unit leads straight to guarding the point, even if an own building is also
	// under the pointer. The last argument of WriteGuardTarget is 0 for a unit handle and 1 for a
	// building handle.
	if ( mode != MODE_GUARD ) {
		return false;
	}
	ResetMode();
	Reply( s, RESPONSE_ORDER );
	if ( HasUnit( t ) ) {
		if ( t.unitAlive && t.unitOwn ) {
			FlashUnit( t.unit, 500, t.unitOwnerColour, 1 );
			Queue().WriteGuardTarget( modifiers, t.unit, 0 );
			return true;
		}
	} else if ( HasBuilding( t ) && !t.buildingDestroyed && t.buildingOwn ) {
		FlashBuilding( t.building, 500, t.buildingOwnerColour, 1 );
		Queue().WriteGuardTarget( modifiers, t.building, 1 );
		return true;
	}
	Queue().WriteGuardLocation( modifiers, t.point.x, t.point.y, t.point.z );
	return true;
}

/*
================
GameMouse::OrderForWorkers
================
*/
void GameMouse::OrderForWorkers( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s ) {
	if ( !s.firstUnit || !s.firstOwn || s.firstRefuses ) {
		return;
	}
	if ( GuardOrder( modifiers, t, s ) ) {
		return;
	}
	// Modes handled here end the click. Others, such as gathering and repairing, go on to the
	// general code, where the mode is sent as part of the move or building command.
	switch ( mode ) {
		case MODE_ATTACK_POINT:
			ResetMode();
			Reply( s, RESPONSE_ATTACK );
			Queue().WriteIssueOrderType10AtLocation( modifiers, t.point.x, t.point.y, t.point.z );
			return;
		case MODE_PATROL:
			ResetMode();
			Reply( s, RESPONSE_ORDER );
			Queue().WriteIssueOrderType21AtLocation( modifiers, t.point.x, t.point.y );
			return;
		case MODE_MAP_MARKER_A:
		case MODE_MAP_MARKER_B:
			ResetMode();
			return;
		case MODE_GARRISON:
			ResetMode();
			if ( CanGarrison( t ) ) {
				Reply( s, RESPONSE_ORDER );
				Queue().WriteEnterBuilding( modifiers, t.building );
			} else {
				Reply( s, RESPONSE_REFUSE );
				Queue().WriteResetUnitAnimation();
			}
			return;
		default:
			break;
	}
	if ( placing ) {
		EndPlacement();
	}
	// An attackable unit wins over a building or object at the same spot. With several units
	// selected each type may speak; a single one answers through Reply.
	if ( HasUnit( t ) && t.unitAttackable ) {
		Queue().WriteActOnUnit( modifiers, t.unitX, t.unitY, t.unit );
		if ( s.localCount > 1 ) {
			FlashUnit( t.unit, 600, RED, 1 );
			PlayGroupResponse( RESPONSE_ATTACK, RESPONSE_GROUP_ATTACK );
		} else {
			Reply( s, RESPONSE_ATTACK );
		}
		return;
	}
	// This local flag, not the handle, decides whether the click is a building order. A complete,
	// undamaged building that neither burns nor holds a resource clears it, and the click is then
	// judged by what else lies there. A damaged one keeps it and gets the white flash.
	bool building = HasBuilding( t );
	if ( building && t.buildingAttackable ) {
		FlashBuilding( t.building, 500, RED, 1 );
		Reply( s, RESPONSE_ATTACK_THING );
	} else if ( building ) {
		if ( t.buildingComplete && !t.buildingDamaged && !t.buildingBurning && !t.buildingResource ) {
			building = false; // nothing to do there: as open ground
		} else {
			FlashBuilding( t.building, 500, WHITE, 1 );
			Reply( s, s.firstCarries && t.buildingResource ? RESPONSE_GATHER_CARRYING : RESPONSE_ORDER );
		}
	}
	if ( !building ) {
		// Priority on open ground: a waiting preview, an object to attack, an object to gather
		// from, then a plain move. An obstacle under the pointer rules out both object cases but
		// not the preview.
		if ( OpenPreview( t ) ) {
			WriteConstructAtPreview( modifiers, t, s, 0.3f );
		} else if ( HasObject( t ) && !t.obstacleUnderPointer && t.objectAttackable ) {
			Queue().WriteActOnObject( modifiers, t.point.x, t.point.y, t.terrainHeight, t.object );
			FlashObject( t.object, 600, RED, 1 );
			Reply( s, RESPONSE_ATTACK_THING );
		} else if ( HasObject( t ) && !t.obstacleUnderPointer && t.objectSource ) {
			Queue().WriteActOnObject( modifiers, t.point.x, t.point.y, t.terrainHeight, t.object );
			FlashObject( t.object, 500, WHITE, 2 );
			Reply( s, s.firstCarries && t.objectHoldsResource ? RESPONSE_GATHER_CARRYING : RESPONSE_ORDER );
		} else {
			WriteMove( modifiers, t );
			Reply( s, RESPONSE_ORDER );
		}
		return;
	}
	// The mode is an argument of the command, so the reset has to follow the write.
	Queue().WriteActOnBuilding( modifiers, t.point.x, t.point.y, t.terrainHeight, t.building, static_cast<uint16_t>( mode ) );
	ResetMode();
}

// Mode 9: the first valid target of the targeted gear, else the refusal; the targeting ends.
void GameMouse::GearOrder( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s ) {
	if ( s.gearHasType ) {
		// A candidate that is no valid target does not refuse the click; the next one is tried.
		// With an unsuitable unit standing on suitable ground, kind ends as 3, target stays
		// ORDER_NO_TARGET and the point is used.
		int32_t	 kind = -1;
		uint32_t target = ORDER_NO_TARGET;
		if ( HasUnit( t ) && t.unitGearTarget ) {
			kind = GEAR_ON_UNIT;
			target = t.unit;
		} else if ( HasBuilding( t ) && t.buildingGearTarget ) {
			kind = GEAR_ON_BUILDING;
			target = t.building;
		} else if ( HasObject( t ) && t.objectGearTarget ) {
			kind = GEAR_ON_OBJECT;
			target = t.object;
		} else if ( t.groundHit && t.pointGearTarget ) {
			kind = GEAR_AT_POINT;
		}
		if ( kind >= 0 ) {
			if ( g_GameMouseOrderServices.writeGearCommand != nullptr ) {
				g_GameMouseOrderServices.writeGearCommand( kind, modifiers, targetedGear, target, t.point );
			}
			Reply( s, RESPONSE_ORDER );
		} else {
			Reply( s, RESPONSE_REFUSE );
			Queue().WriteResetUnitAnimation();
		}
	}
	// Must come last, since it sets targetedGear to -1 and the command above still needs it. Gear
	// without a type skips the block and only ends the targeting.
	EndBattleGearTargeting();
}

/*
================
GameMouse::OrderForUnits
================
*/
void GameMouse::OrderForUnits( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s ) {
	if ( !s.firstUnit || !s.firstOwn || s.firstRefuses ) {
		return;
	}
	if ( GuardOrder( modifiers, t, s ) ) {
		return;
	}
	switch ( mode ) {
		case MODE_ATTACK_POINT:
			ResetMode();
			Reply( s, RESPONSE_ATTACK );
			// Only a unit that is not allied is attacked by handle. An allied unit, or none, turns
			// the click into an attack on the point.
			if ( !HasUnit( t ) || t.unitAllied ) {
				Queue().WriteIssueOrderType10AtLocation( modifiers, t.point.x, t.point.y, t.point.z );
			} else {
				Queue().WriteForceAttackUnit( ComputeModifierWord( modifiers ), t.unit );
			}
			return;
		case MODE_PATROL:
			ResetMode();
			Reply( s, RESPONSE_ORDER );
			Queue().WriteIssueOrderType21AtLocation( modifiers, t.point.x, t.point.y );
			return;
		case MODE_MAP_MARKER_A:
		case MODE_MAP_MARKER_B:
			ResetMode();
			return;
		case MODE_GARRISON:
			if ( CanGarrison( t ) ) {
				ResetMode();
				Reply( s, RESPONSE_ORDER );
				Queue().WriteEnterBuilding( modifiers, t.building );
			} else {
				// A refusal keeps the garrison mode on here, so the next click can choose another
				// building; the workers' handler ends it either way.
				Reply( s, RESPONSE_REFUSE );
				Queue().WriteResetUnitAnimation();
			}
			return;
		default:
			break;
	}
	if ( placing ) {
		EndPlacement();
	}
	if ( mode == MODE_BATTLE_GEAR ) {
		GearOrder( modifiers, t, s );
		return;
	}
	// Comes before the attack test, so a captive that is also attackable gets the order reply and
	// not the attack voices.
	if ( HasUnit( t ) && t.unitCaptive ) {
		Queue().WriteActOnUnit( modifiers, t.unitX, t.unitY, t.unit );
		FlashUnit( t.unit, 600, RED, 1 );
		Reply( s, RESPONSE_ORDER );
		return;
	}
	if ( HasUnit( t ) && t.unitAttackable ) {
		Queue().WriteActOnUnit( modifiers, t.unitX, t.unitY, t.unit );
		FlashUnit( t.unit, 600, RED, 1 );
		PlayAttackResponse( true, s );
		return;
	}
	if ( HasBuilding( t ) && t.buildingAttackable ) {
		FlashBuilding( t.building, 500, RED, 1 );
		Queue().WriteActOnBuilding( modifiers, t.visualX, t.visualY, t.visualHeight, t.building, static_cast<uint16_t>( mode ) );
		ResetMode();
		PlayAttackResponse( false, s );
		return;
	}
	// An occupied object is passed over, and the click continues to the preview, garrison and move
	// cases. When an object is both attackable and usable, the attack wins.
	if ( HasObject( t ) && !t.objectOccupied && ( t.objectAttackable || t.objectAction ) ) {
		if ( t.objectAttackable ) {
			Queue().WriteActOnObject( modifiers, t.point.x, t.point.y, t.point.z, t.object );
			FlashObject( t.object, 600, RED, 1 );
			PlayAttackResponse( false, s );
		} else {
			Queue().WriteActOnObject( modifiers, t.point.x, t.point.y, t.terrainHeight, t.object );
			FlashObject( t.object, 500, WHITE, 2 );
			Reply( s, RESPONSE_ORDER );
		}
		return;
	}
	if ( OpenPreview( t ) ) {
		WriteConstructAtPreview( modifiers, t, s, 0.3f );
		return;
	}
	if ( HasBuilding( t ) && t.buildingComplete && t.buildingGarrison && s.firstMayGarrison ) {
		Queue().WriteEnterBuilding( modifiers, t.building );
		FlashBuilding( t.building, 500, LocalColour(), 1 );
		Reply( s, RESPONSE_ORDER );
		return;
	}
	WriteMove( modifiers, t );
	Reply( s, RESPONSE_ORDER );
}

/*
================
GameMouse::CastSpell
================
*/
void GameMouse::CastSpell( const OrderTargets &t, const OrderSelection &s ) {
	// A click that fails any of these keeps the targeting on, so the player can try again.
	if ( targetedSpell < 0 || !t.groundHit || !s.spellCastable ) {
		return;
	}
	// The unit is optional: over a dead unit or bare ground the spell goes out with
	// ORDER_NO_TARGET and the point alone.
	const uint32_t target = HasUnit( t ) && t.unitAlive ? t.unit : ORDER_NO_TARGET;
	Queue().WriteCastGlobalSpell( static_cast<uint16_t>( s.localSlot ), static_cast<uint16_t>( targetedSpell ), target, t.point.x,
								  t.point.y, t.point.z, 1.0f );
	EndSpellTargeting();
}

/*
================
GameMouse::OrderForObject

A map object's own battle gear: only a point that no unit, building or object claims.
================
*/
void GameMouse::OrderForObject( const OrderTargets &t, const OrderSelection &s ) {
	if ( s.objectGear < 0 || s.objectForeign || mode != MODE_BATTLE_GEAR ) {
		return;
	}
	if ( s.gearHasType ) {
		// When something under the pointer is itself a valid gear target, neither a command nor a
		// refusal is sent, but the targeting still ends.
		const bool claimed = ( HasUnit( t ) && t.unitGearTarget ) || ( HasBuilding( t ) && t.buildingGearTarget ) ||
							 ( HasObject( t ) && t.objectGearTarget );
		if ( !claimed ) {
			if ( t.groundHit && t.pointGearTarget ) {
				if ( g_GameMouseOrderServices.writeGearCommand != nullptr ) {
					g_GameMouseOrderServices.writeGearCommand( GEAR_OBJECT_AT_POINT, 0, s.objectGear, ORDER_NO_TARGET, t.point );
				}
			} else {
				Queue().WriteResetUnitAnimation();
			}
		}
	}
	EndBattleGearTargeting();
}

/*
================
GameMouse::PlayGroupResponse
================
*/
void GameMouse::PlayGroupResponse( int32_t single, int32_t group ) {
	// Works on runs of equal neighbours in the list. Types 7 7 7 7 2 2 give one group reply for 7,
	// as four is more than three, and two single replies for 2. Equal types that are not adjacent
	// count as separate runs.
	if ( g_GameMouseOrderServices.getSelectionTypes == nullptr || g_GameMouseOrderServices.playResponse == nullptr ) {
		return;
	}
	int32_t		   types[MAX_RUN_TYPES];
	bool		   alive[MAX_RUN_TYPES];
	const uint32_t count = g_GameMouseOrderServices.getSelectionTypes( types, alive, MAX_RUN_TYPES );
	for ( uint32_t i = 0; i < count; ) {
		uint32_t end = i + 1;
		while ( end < count && types[end] == types[i] ) {
			end++;
		}
		if ( end - i > 3 ) {
			g_GameMouseOrderServices.playResponse( types[i], group );
		} else {
			for ( uint32_t k = i; k < end; k++ ) {
				g_GameMouseOrderServices.playResponse( types[i], single );
			}
		}
		i = end;
	}
}

/*
================
GameMouse::PlayAttackResponse

A large selection with a battle-cry unit cries and replies later by type; otherwise the first unit answers.
================
*/
void GameMouse::PlayAttackResponse( bool unitTarget, const OrderSelection &s ) {
	if ( !s.firstUnit || !s.firstOwn ) {
		return;
	}
	const GameMouseOrderServices &o = g_GameMouseOrderServices;
	// The threshold starts at the largest 32-bit value, so without getReplyValues no selection is
	// big enough for a battle cry.
	uint32_t					  threshold = 0xFFFFFFFFu, reply = 0, range = 0, base = 0;
	if ( o.getReplyValues != nullptr ) {
		o.getReplyValues( threshold, reply, range, base );
	}
	int32_t	 types[MAX_RUN_TYPES];
	bool	 alive[MAX_RUN_TYPES];
	uint32_t count = 0;
	if ( o.getSelectionTypes != nullptr ) {
		count = o.getSelectionTypes( types, alive, MAX_RUN_TYPES );
	}
	// The comparison is strict: with a threshold of 10, ten units answer normally and eleven may
	// cry.
	if ( s.localCount > threshold && o.canBattleCry != nullptr && o.canBattleCry() ) {
		int32_t voiced[MAX_RUN_TYPES];
		int32_t voicedCount = 0;
		Reply( s, RESPONSE_BATTLE_CRY );
		// The first unit has just cried, so its type is entered as voiced and gets no delayed
		// reply as well.
		voiced[voicedCount++] = s.firstType;
		for ( uint32_t i = 0; i < count; i++ ) {
			bool done = !alive[i];
			for ( int32_t v = 0; v < voicedCount && !done; v++ ) {
				done = voiced[v] == types[i];
			}
			if ( done ) {
				continue;
			}
			// Counts the living units of this type across the whole list, adjacent or not. If
			// reply is 4, three of them give the delayed attack voice and four give the group
			// voice.
			uint32_t same = 0;
			for ( uint32_t k = 0; k < count; k++ ) {
				same += alive[k] && types[k] == types[i] ? 1u : 0u;
			}
			voiced[voicedCount++] = types[i];
			// The random part spreads the voices out so the types do not all speak at once;
			// without the hook each waits just the base delay.
			const uint32_t delay = base + ( o.presentationRandom != nullptr ? o.presentationRandom( range ) : 0u );
			if ( o.queueResponse != nullptr ) {
				o.queueResponse( delay, types[i], same < reply ? RESPONSE_DELAYED_ATTACK : RESPONSE_GROUP_ATTACK );
			}
		}
		return;
	}
	// An empty list does not silence the reply, but a dead first entry does.
	if ( count == 0 || alive[0] ) {
		Reply( s, unitTarget ? RESPONSE_ATTACK : RESPONSE_ATTACK_THING );
	}
}

// ---- targeting modes ----

void GameMouse::BeginBattleGearTargeting( int32_t gear ) {
	mode = MODE_BATTLE_GEAR;
	targetedGear = gear;
	SetCursor( CursorSet::KIND_TARGETING );
}

// Does nothing in any other mode, so the order handlers can call it without checking and cannot
// cancel an unrelated mode.
void GameMouse::EndBattleGearTargeting() {
	if ( mode != MODE_BATTLE_GEAR ) {
		return;
	}
	ResetMode();
	targetedGear = -1;
	if ( g_GameMouseOrderServices.clearPendingGear != nullptr ) {
		g_GameMouseOrderServices.clearPendingGear();
	}
}

void GameMouse::BeginSpellTargeting( int32_t spell ) {
	mode = MODE_GLOBAL_SPELL;
	// Must be set before the decal is created, because CreateSpellRadiusDecal reads it and makes
	// nothing for a negative value.
	targetedSpell = spell;
	CreateSpellRadiusDecal();
	SetCursor( CursorSet::KIND_TARGETING );
	g_GameCommandQueue.WriteScriptInput( 95, spell, 0.0f, 0.0f, 0.0f );
}

void GameMouse::EndSpellTargeting() {
	if ( mode != MODE_GLOBAL_SPELL ) {
		return;
	}
	ResetMode();
	// With -1 here HoverForSpell returns early and cannot create the decal again after it is
	// released below.
	targetedSpell = -1;
	ReleaseSpellRadiusDecal();
}

void GameMouse::BeginTargetingMode( int32_t m ) {
	// Gear and spell targeting need an id as well as a mode, so they are started only by their own
	// methods. A rejected value returns before EndPlacement and leaves a running placement alone.
	if ( m == MODE_BATTLE_GEAR || m == MODE_GLOBAL_SPELL || m < MODE_NONE || m > MODE_GLOBAL_SPELL ) {
		return;
	}
	EndPlacement();
	mode = m;
}

// ---- hover cursors from the order facts ----

namespace {

// The move cursor: 17 with the passive modifier, else 25; 32 where the first unit cannot walk.
int32_t MoveCursor( const HoverFacts &f, const OrderSelection &s ) {
	if ( !f.groundHit || !f.canReach || !s.firstCanReachPointer ) {
		return 32;
	}
	return f.passive ? 17 : 25;
}

// Mode 4's cursors: attack over another's thing, 21 over an own one, else 23.
int32_t AttackPointCursor( const OrderTargets &t ) {
	// One foreign thing is enough for 19, even with an own one beside it: an enemy unit in front
	// of an own building gives 19, not 21.
	if ( ( t.object != ORDER_NO_TARGET && t.objectAttackFlag ) || ( t.building != ORDER_NO_TARGET && !t.buildingOwn ) ||
		 ( t.unit != ORDER_NO_TARGET && !t.unitOwn ) ) {
		return 19;
	}
	if ( t.object != ORDER_NO_TARGET || t.building != ORDER_NO_TARGET || t.unit != ORDER_NO_TARGET ) {
		return 21;
	}
	return 23;
}

} // namespace

/*
================
GameMouse::HoverCursorFor

Building selected: catapult 36, aim 37, unreachable 32, else 12. Workers and other units: the modes, then what lies
under the pointer, then the move cursor.
================
*/
int32_t GameMouse::HoverCursorFor( int32_t selectionKind, int32_t mode, const OrderTargets &t, const OrderSelection &s,
								   const HoverFacts &f ) {
	// Works from its arguments alone; mode here is the parameter, which hides the member of the
	// same name.
	const bool unit = t.unit != ORDER_NO_TARGET, building = t.building != ORDER_NO_TARGET, object = t.object != ORDER_NO_TARGET;
	if ( selectionKind == 1 ) {
		if ( mode == MODE_CATAPULT ) {
			return 36;
		}
		if ( s.canAim ) {
			return ( unit && t.unitAlive && t.unitAimTarget ) || ( building && t.buildingAimTarget ) ? 37 : 12;
		}
		return s.canReachPointer ? 12 : 32;
	}
	if ( selectionKind < 2 || selectionKind > 4 ) {
		return 0;
	}
	if ( !s.firstUnit || !s.firstOwn ) {
		return 0;
	}
	const bool workers = selectionKind == 2;
	// Gathering and repairing have cursors only for workers, and gear only for other units. The
	// remaining combinations break out and are judged by what lies under the pointer.
	switch ( mode ) {
		case MODE_GATHER:
			if ( workers ) {
				if ( building ) {
					return t.buildingMine ? 14 : ( t.buildingHarvest ? 13 : -1 );
				}
				return !object ? 32 : ( t.objectFood ? 14 : -1 );
			}
			break;
		case MODE_REPAIR:
			if ( workers ) {
				return building && t.buildingDamaged ? 27 : 32;
			}
			break;
		case MODE_GARRISON:
			if ( building ) {
				return !t.buildingGarrison || !t.buildingComplete ? 32 : 16;
			}
			return 16;
		case MODE_PATROL:
			return 26;
		case MODE_GUARD:
			return object && !t.objectKnown ? 32 : 24;
		case MODE_ATTACK_POINT:
			return AttackPointCursor( t );
		case MODE_BATTLE_GEAR:
			if ( !workers ) {
				return CursorSet::KIND_TARGETING;
			}
			break;
		default:
			break;
	}
	if ( workers ) {
		// The most urgent job wins: a burning, damaged building shows 29, not 27. An own building
		// that matches none of these falls through to the tests below.
		if ( building && t.buildingOwn ) {
			if ( t.buildingBurning ) {
				return 29;
			}
			if ( t.buildingDamaged || !t.buildingComplete ) {
				return 27;
			}
			if ( t.buildingDropOff && s.firstCarries ) {
				return 28;
			}
			if ( t.buildingHarvest ) {
				return 13;
			}
		}
		if ( building && t.buildingAttackable ) {
			return f.syncRanged ? 20 : 19;
		}
		if ( t.preview != ORDER_NO_TARGET && t.previewUnfinished && t.previewState != 2 && t.previewState != 3 ) {
			return 27;
		}
		if ( object ) {
			if ( t.objectFood ) {
				return 14;
			}
			if ( t.objectSource ) {
				return 13;
			}
			if ( t.objectAttackable ) {
				return 18;
			}
			if ( t.objectAction ) {
				return 38;
			}
		}
		if ( unit && t.unitAttackable ) {
			return f.syncRanged ? 20 : 19;
		}
		return MoveCursor( f, s );
	}
	if ( unit && t.unitAttackable ) {
		// Attacks on units look at anyRanged here, while those on buildings, and both cases for
		// workers, look at syncRanged.
		return f.anyRanged ? 20 : 19;
	}
	if ( unit && t.unitCaptive && t.unitAllied ) {
		return 34; // trapped: the egg sac's picture stands for both
	}
	if ( building && t.buildingAttackable ) {
		return f.syncRanged ? 20 : 19;
	}
	if ( object && t.objectAttackable ) {
		return 18;
	}
	if ( object && t.objectAction ) {
		return 38;
	}
	// Reached only after the attack and object tests, so those cursors win over the garrison one.
	// A first unit that may not garrison gets the move cursor.
	if ( building && t.buildingOwn && t.buildingGarrison && t.buildingComplete && s.firstMayGarrison ) {
		return 16;
	}
	return MoveCursor( f, s );
}
