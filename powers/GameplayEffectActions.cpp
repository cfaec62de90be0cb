/*
 * Carries out what a trigger starts: RunEffectChain follows the next indices from row to row and
 * hands each row to ExecuteEffectRecord. That either changes the effect itself or passes the row
 * to the ActOn methods for owner, target and units in an area. Spawn opcodes create another
 * effect, attach it and activate it, so chains can nest inside a running one. Nearly any action
 * can release the effect that runs it, so after each one the callers compare typeId and
 * poolGeneration before they touch members again. Visit stamps, shared by all walks, end chains
 * that loop.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/UnitState.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PowersServices.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"
#include "world/SpatialIndexes.h"

/*
===============================================================================

	Effect chains and their actions

	An action row (table 99) names its opcode and the fields the opcode reads;
	the accessors below give them their names. A walk visits each action row
	at most once (a cycle of next indices ends it, logged) and stops as soon
	as its effect was released.

===============================================================================
*/

namespace {

// Holds a reference, not a copy, so an Action must not outlive its row. One field can serve
// several opcodes: Value is a factor for 24, seconds for 20 and 32, a distance for 61 and a health
// amount for 41.
struct Action {
	const EffectActionRecord &r;

	int32_t Next() const { return r.field4; }
	int32_t Opcode() const { return r.field5; }
	bool	ToOwner() const { return r.field6 != 0; }
	bool	ToTarget() const { return r.field7 != 0; }
	bool	InArea() const { return r.field8 != 0; }
	float	AreaRadius() const { return r.field9; }
	float	AreaCone() const { return DbFloat( r.field10 ); }
	int32_t AreaRules() const { return r.field11; }
	float	Value() const { return r.field12; }
	// At a position, opcodes 40 and 42 read this field as the 16-bit argument of a fog reveal
	// circle instead.
	int32_t Bone() const { return r.field13; }
	// For opcode 26 this is the never-kill flag.
	bool	Switch() const { return r.field14 != 0; }
	int32_t Animation() const { return r.field15; }
	int32_t AnimationParameter() const { return r.field16; }
	int32_t AttachmentPoint() const { return r.field17; }
	bool	Follow() const { return r.field18 != 0; }
	float	HeightOffset() const { return DbFloat( r.field19 ); }
	int32_t AttachmentGroup() const { return r.field20; }
	int32_t WeaponType() const { return r.field21; }
	int32_t VisualType() const { return r.field22; }
	bool	Attach() const { return r.field23 != 0; }
	bool	OneShot() const { return r.field24 != 0; }
	int32_t Slot() const { return r.field25; }
	int32_t BoneMaskBit() const { return r.field26; }
	int32_t Damage() const { return r.field27; }
	int32_t PushDistance() const { return r.field28; }
	int32_t PushDistanceSpread() const { return r.field29; }
	float	PushAngle() const { return DbFloat( r.field30 ); }
	float	PushAngleSpread() const { return DbFloat( r.field31 ); }
	int32_t TriggerId() const { return r.field32; }
	int32_t Timer() const { return r.field33; }
	int32_t EffectType() const { return r.field34; }
	bool	AsChild() const { return r.field35 != 0; }
	int32_t Sound() const { return r.field36; }
	int32_t DecalType() const { return r.field38; }
	int32_t UnitType() const { return r.field39; }
	int32_t ObjectType() const { return r.field40; }
	int32_t Model() const { return r.field41; }
	int32_t AttachmentSlot() const { return r.field42; }
};

// Opcodes whose action also acts on the units of an area ("yes" in the opcode table).
bool HasAreaForm( int32_t op ) {
	// Refused opcodes are listed and the rest pass, so an opcode added to ActOnUnit also acts on
	// areas unless it is listed here.
	switch ( op ) {
		case 27:
		case 28:
		case 29:
		case 30:
		case 31:
		case 43:
		case 47:
		case 48:
		case 49:
		case 50:
		case 53:
		case 54:
		case 55:
		case 56:
		case 57:
		case 58:
		case 59:
		case 67:
		case 74:
		case 75:
		case 76:
		case 77:
		case 78:
		case 79:
		case 80:
		case 87:
			return false;
		default:
			return true;
	}
}

// The dividing opcodes and their multiplying partners refuse a value of 0.
bool NeedsValue( int32_t op ) {
	// Opcode 25 computes 1 / value, and a factor once multiplied by 0 could not be brought back by
	// its dividing partner. Both halves of a pair must stay listed, so that they are skipped
	// together.
	switch ( op ) {
		case 24:
		case 25:
		case 29:
		case 30:
		case 33:
		case 34:
		case 38:
		case 39:
		case 56:
		case 57:
		case 90:
		case 91:
			return true;
		default:
			return false;
	}
}

// Visit stamps of the action rows: a row stamped with the running walk's serial was visited by it.
std::vector<uint32_t> s_ActionStamps;
// Incremented before use, so the first walk gets 1 and a stamp of 0 means the row was not visited
// yet.
uint32_t			  s_WalkSerial = 0;
// One flag for all effect types: after the first loop is reported, later ones end their chain
// silently.
bool				  s_CycleLogged = false;

// Finds who is credited with the damage: the source, not the owner. NewChild copies the source
// fields, so damage from a spawned effect still counts for whoever began it. Handles are resolved
// on each call, in the order unit, building, object.
BaseObject *SourceAttacker( const GameplayEffect &e ) {
	if ( Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( e.sourceUnit ) ) ) {
		return u;
	}
	if ( Building *b = g_BuildingManager.Resolve( ObjectHandle( e.sourceBuilding ) ) ) {
		return b;
	}
	return g_ObjectManager.Resolve( ObjectHandle( e.sourceObject ) );
}

// Turns the per-second values of opcodes 26 and 59 into a share for this step: with a value of -5
// and 200 ms since the last update, the change is -1.
float ElapsedSeconds( const GameplayEffect &e ) {
	return static_cast<float>( g_GameClock.GetTimeSince( e.lastUpdateTime ) ) / 1000.0f;
}

// 2.9 gives 2000 and 0.9 gives 0. Opcodes 32 and 87 test for a positive value themselves, so a
// value of 0.9 reaches them as 0 and not as their -1.
uint32_t SecondsToMs( float seconds ) {
	// whole seconds (the fraction dropped), then milliseconds
	if ( !( seconds > 0.0f ) || !std::isfinite( seconds ) ) {
		// The negated comparison also catches NaN, which a plain test for zero or less would let
		// through.
		return 0;
	}
	// The cap keeps the product in range: 4,000,000 s times 1000 is 4,000,000,000, still below the
	// uint32_t limit of 4,294,967,295.
	const float whole = seconds < 4000000.0f ? static_cast<float>( static_cast<int32_t>( seconds ) ) : 4000000.0f;
	return static_cast<uint32_t>( whole ) * 1000u;
}

} // namespace

/*
================
GameplayEffect::RunEffectChain
================
*/
void GameplayEffect::RunEffectChain( const EffectTrigger *trigger ) {
	// A first action of -1 is an empty chain, and a type id of -1 is an effect already released.
	if ( trigger == nullptr || trigger->firstAction == -1 || typeId == -1 ) {
		return;
	}
	const uint32_t rows = g_DatabaseTables[DB_TABLE_EFFECT_ACTIONS] != nullptr ? g_DatabaseTableLengths[DB_TABLE_EFFECT_ACTIONS] : 0;
	// Cleared only when the table's length changes. Otherwise the old stamps stay, and the new
	// serial alone makes them stale, so starting a walk costs no clearing.
	if ( s_ActionStamps.size() != rows ) {
		s_ActionStamps.assign( rows, 0 );
	}
	const uint32_t serial = ++s_WalkSerial;
	// The type id alone can't show a release: the pool slot may already hold a new effect with a
	// valid type. Clear advances the generation, so comparing both catches release and reuse.
	const uint32_t generation = poolGeneration;
	int32_t		   index = trigger->firstAction;
	while ( index != -1 ) {
		const EffectActionRecord *row = GetEffectActionRow( index );
		if ( row == nullptr ) {
			break; // outside the table or absent: the chain ends
		}
		// The stamp may be indexed only after the null check above, which has ruled out an index
		// outside the table.
		if ( s_ActionStamps[static_cast<size_t>( index )] == serial ) {
			if ( !s_CycleLogged ) {
				fprintf( stderr, "Effects: type %d: action chain returns to action %d; the chain stops\n", typeId, index );
				s_CycleLogged = true;
			}
			break;
		}
		// Stamped before the row runs, so a row that names itself as next is caught on the
		// following pass.
		s_ActionStamps[static_cast<size_t>( index )] = serial;
		ExecuteEffectRecord( *row );
		if ( typeId == -1 || poolGeneration != generation ) {
			break; // the effect was released by its own chain
		}
		index = row->field4;
	}
}

/*
================
GameplayEffect::RestartKeptVisuals

The walk of RunEffectChain over each enabled activation trigger, reading only kept visuals on the owner: a
kill (44) of a slot this walk filled ends that visual again, as the running chain would have left it.
================
*/
uint32_t GameplayEffect::RestartKeptVisuals() {
	// Doesn't go through ExecuteEffectRecord, because that would repeat damage, spawns and factor
	// changes the saved state already contains. Only opcodes 7 and 44 are looked at; the other
	// rows just lead to the next index.
	Unit *u = GetOwnerUnit();
	// Effects owned by a building, object or position return 0 here, as do inactive ones and those
	// whose type has no trigger of kind 0.
	if ( active == 0 || u == nullptr || triggerTable == nullptr || !triggerTable->HasKind( 0 ) ) {
		return 0;
	}
	const uint32_t rows = g_DatabaseTables[DB_TABLE_EFFECT_ACTIONS] != nullptr ? g_DatabaseTableLengths[DB_TABLE_EFFECT_ACTIONS] : 0;
	if ( s_ActionStamps.size() != rows ) {
		s_ActionStamps.assign( rows, 0 );
	}
	// Marks slots filled by this call, so that a kill row ends just these visuals and leaves alone
	// one that was in its slot before.
	bool started[NUM_KEPT] = {};
	for ( int32_t i = triggerTable->FirstOfKind( 0 ); i != -1; i = triggerTable->NextOfKind( 0, i ) ) {
		const EffectTrigger *t = triggerTable->GetTrigger( static_cast<uint32_t>( i ) );
		if ( t == nullptr || !IsEnabled( t->id ) ) {
			continue;
		}
		// Each trigger is a walk of its own, so two chains may share rows without the second being
		// taken for a loop.
		const uint32_t serial = ++s_WalkSerial;
		for ( int32_t index = t->firstAction; index != -1; ) {
			const EffectActionRecord *row = GetEffectActionRow( index );
			if ( row == nullptr || s_ActionStamps[static_cast<size_t>( index )] == serial ) {
				break;
			}
			s_ActionStamps[static_cast<size_t>( index )] = serial;
			const Action  a{ *row };
			const int32_t slot = a.Slot();
			if ( slot >= 0 && slot < NUM_KEPT ) {
				// A filled slot is left as it is, so when two enabled chains start a visual in the
				// same slot, the first one wins.
				if ( a.Opcode() == 7 && a.ToOwner() && !a.OneShot() && a.VisualType() != -1 && keptEffects[slot] == 0 ) {
					StartVisualOnUnit( u, *row );
					// Read back from the slot, because the start leaves 0 there when the service
					// is not installed.
					started[slot] = keptEffects[slot] != 0;
				} else if ( a.Opcode() == 44 && started[slot] ) {
					if ( g_PowersServices.killVisualEffect != nullptr ) {
						g_PowersServices.killVisualEffect( keptEffects[slot] );
					}
					keptEffects[slot] = 0;
					started[slot] = false;
				}
			}
			index = row->field4;
		}
	}
	// Counts slots still filled at the end, not starts: a chain that fills slots 0 and 1 and then
	// kills 0 returns 1.
	uint32_t n = 0;
	for ( const bool s : started ) {
		n += s ? 1u : 0u;
	}
	return n;
}

/*
================
GameplayEffect::ExecuteEffectRecord

The effect's own actions first; then the guard; then owner, target and area.
================
*/
void GameplayEffect::ExecuteEffectRecord( const EffectActionRecord &record ) {
	// Opcodes outside the known range are ignored, and the chain goes on with the next row.
	const Action  a{ record };
	const int32_t op = a.Opcode();
	if ( op < 0 || op >= EFFECT_NUM_OPCODES ) {
		return;
	}
	// These opcodes work on the effect itself, so they return before the owner, target and area
	// flags are read.
	switch ( op ) {
		case 8:
			// May release the effect; RunEffectChain checks for that after the row. If the effect
			// survives, the rest of the chain still runs.
			Deactivate();
			return;
		case 10:
			// The sign is tested before the cast, since -1 would turn into a huge unsigned id.
			if ( a.TriggerId() >= 0 && static_cast<uint32_t>( a.TriggerId() ) < EFFECT_TRIGGER_BITS ) {
				SetEnabled( static_cast<uint32_t>( a.TriggerId() ), a.Switch() );
			}
			return;
		case 11:
		case 13:
			return;
		case 19:
		case 20:
		case 21:
			if ( a.Timer() < 0 || a.Timer() >= NUM_TIMERS ) {
				return;
			}
			if ( op == 19 ) {
				RestartTimer( a.Timer() );
			} else if ( op == 20 ) {
				const float ms = a.Value() * 1000.0f;
				// Converting an out-of-range float to uint32_t is undefined in C++, so negative,
				// non-finite and too large values become 0. Unlike SecondsToMs this keeps the
				// fraction: 1.5 gives 1500.
				StartTimer( a.Timer(), ms > 0.0f && std::isfinite( ms ) && ms < 4.0e9f ? static_cast<uint32_t>( ms ) : 0u );
			} else {
				StopTimer( a.Timer() );
			}
			return;
		case 44:
			if ( a.Slot() >= 0 && a.Slot() < NUM_KEPT && keptEffects[a.Slot()] != 0 ) {
				if ( g_PowersServices.killVisualEffect != nullptr ) {
					g_PowersServices.killVisualEffect( keptEffects[a.Slot()] );
				}
				// Zero marks the slot as empty, so a second kill does nothing. It is cleared even
				// without a kill service.
				keptEffects[a.Slot()] = 0;
			}
			return;
		case 63:
			trackedUnits.Clear();
			return;
		case 74:
			DestroyOwner();
			return;
		case 96:
			StartRecharge();
			return;
		case 97:
			// Nothing of this object may be used after the call; the return leads straight to the
			// release check in RunEffectChain.
			g_GameplayEffectManager.ReleaseEffect( this );
			return;
		default:
			break;
	}
	// 1: guards
	if ( ( op == 4 && a.Animation() == -1 ) || ( op == 7 && a.VisualType() == -1 ) || ( op == 36 && a.Sound() == -1 ) ||
		 ( op == 43 && a.DecalType() == -1 ) || ( NeedsValue( op ) && a.Value() == 0.0f ) ) {
		// Skips this row only; the chain continues with the next one.
		return;
	}
	// Taken before the first action, because acting on the owner can release this effect, for
	// instance when opcode 46 deactivates the effects of its own unit.
	const uint32_t generation = poolGeneration;
	// 2: the owner
	if ( a.ToOwner() ) {
		// The first owner that resolves gets the action and the others are not tried. A fixed
		// position comes last, as it has no handle to resolve.
		if ( Unit *u = GetOwnerUnit() ) {
			ActOnUnit( u, record, false );
		} else if ( Building *b = GetOwnerBuilding() ) {
			ActOnBuilding( b, record );
		} else if ( Object *o = GetOwnerObject() ) {
			ActOnObject( o, record );
		} else if ( ownerIsPosition != 0 ) {
			ActOnPosition( ownerPosition, record, true );
		}
		if ( typeId == -1 || poolGeneration != generation ) {
			return;
		}
	}
	// 3: the target
	if ( a.ToTarget() ) {
		if ( Unit *u = GetTargetUnit() ) {
			ActOnUnit( u, record, false );
		} else if ( Building *b = GetTargetBuilding() ) {
			ActOnBuilding( b, record );
		} else if ( Object *o = GetTargetObject() ) {
			ActOnObject( o, record );
		} else if ( targetIsPosition != 0 ) {
			// Copied because the callee takes a reference, and a chain started by the action could
			// change targetPosition while it is still being read.
			const Q_Vector p = targetPosition;
			ActOnPosition( p, record, false );
		}
		if ( typeId == -1 || poolGeneration != generation ) {
			return;
		}
	}
	// 4: the area
	if ( a.InArea() && HasAreaForm( op ) ) {
		// The area is searched independently of the steps above, so an owner or target that also
		// passes the area's rules receives the action a second time.
		ApplyToArea( record );
	}
}

/*
================
GameplayEffect::ApplyToArea

Units (and for opcode 14 buildings) in the square around the owner that pass the row's rules, lie within the
radius measured horizontally and, for a cone below 360, within half of it of the owner's facing. Candidates
are gathered first, then acted on in index order; a chain that releases the effect ends the walk.
================
*/
struct AreaQuery {
	GameplayEffect		   *effect;
	const EffectAreaRecord *rules;
	Q_Vector				centre;
	// The dot product in InCone is a cosine only if this vector has length 1.
	Q_Vector				facing;
	float					radius;
	// Degrees to each side of the facing; a negative value means that no cone is tested.
	float					halfCone;
	bool					buildings;
	uint32_t			   *found; // candidates' handle words in the order reported, at most NUM_UNITS
	uint32_t				count;
};

// Works in the horizontal plane. With the owner facing (1, 0) and a point offset by (3, 3), the
// angle is 45 degrees: inside a cone of 120 (half is 60), outside a cone of 60 (half is 30).
static bool InCone( const AreaQuery &q, const Q_Vector &p ) {
	if ( q.halfCone < 0.0f ) {
		return true;
	}
	Q_Vector	d( p.x - q.centre.x, p.y - q.centre.y, 0.0f );
	const float length = d.Length2D();
	// A point exactly at the centre has no direction and counts as inside, which also avoids a
	// division by zero.
	if ( length <= 0.0f ) {
		return true;
	}
	d.Scale( 1.0f / length );
	float dot = d.x * q.facing.x + d.y * q.facing.y;
	// Rounding can push the product just past 1, where acos gives NaN; the comparison below would
	// then reject a unit standing straight ahead.
	dot = dot > 1.0f ? 1.0f : ( dot < -1.0f ? -1.0f : dot );
	const float degrees = std::acos( dot ) * 57.29577951308232f;
	return degrees <= q.halfCone;
}

// Only gathers handles. Actions can move, convert or remove units, which must not happen while the
// proximity index is being searched.
static bool AreaUnitCallback( uint32_t id, void *data ) {
	AreaQuery *q = static_cast<AreaQuery *>( data );
	Unit	  *u = id < UnitManagerClass::NUM_UNITS ? g_UnitManager.GetUnit( id ) : nullptr;
	if ( u == nullptr || u->IsReleased() ) {
		return true;
	}
	// The query covers a square, so the distance test trims its corners: with a radius of 10, a
	// unit offset by (8, 8) lies in the square but about 11.3 away.
	if ( q->count < UnitManagerClass::NUM_UNITS && q->effect->IsValidUnitTarget( u, q->rules, true ) &&
		 u->position.Distance2D( q->centre ) <= q->radius && InCone( *q, u->position ) ) {
		q->found[q->count++] = u->GetHandleWord();
	}
	return true;
}

// Writes to the same buffer as the unit search, which is why the cap here is NUM_UNITS too.
static bool AreaBuildingCallback( uint32_t id, void *data ) {
	AreaQuery *q = static_cast<AreaQuery *>( data );
	Building  *b = g_BuildingManager.GetBuilding( id );
	if ( b == nullptr || b->IsReleased() ) {
		return true;
	}
	if ( q->count < UnitManagerClass::NUM_UNITS && q->effect->IsValidBuildingTarget( b, q->rules, true ) &&
		 b->position.Distance2D( q->centre ) <= q->radius && InCone( *q, b->position ) ) {
		q->found[q->count++] = b->GetHandleWord();
	}
	return true;
}

void GameplayEffect::ApplyToArea( const EffectActionRecord &record ) {
	const Action a{ record };
	// 1
	const float	 r = a.AreaRadius();
	// A radius of zero, a negative one or NaN means no area.
	if ( !( r > 0.0f ) ) {
		return;
	}
	// 2
	const EffectAreaRecord *rules = a.AreaRules() == -1 ? nullptr : GetEffectRulesRow( a.AreaRules() );
	// An area without a rules row acts on nobody, not on everybody.
	if ( rules == nullptr ) {
		return;
	}
	AreaQuery q;
	q.effect = this;
	q.rules = rules;
	q.centre = GetOwnerPosition();
	q.facing = GetOwnerFacing();
	q.radius = r;
	// A cone of 90 gives 45 to each side; 360 and above give -1, which turns the cone test off.
	q.halfCone = a.AreaCone() < 360.0f ? a.AreaCone() * 0.5f : -1.0f;
	q.buildings = false;
	// One word for each slot of the unit pool. The buffer is local to the call, so an area action
	// nested inside another has its own.
	uint32_t found[UnitManagerClass::NUM_UNITS];
	q.found = found;
	q.count = 0;
	const float	   rect[4] = { q.centre.x - r, q.centre.y - r, q.centre.x + r, q.centre.y + r };
	const uint32_t generation = poolGeneration;
	// 3
	if ( rules->field3 != 0 && g_UnitProximityIndex.IsInitialised() ) {
		q.count = 0;
		g_UnitProximityIndex.QueryRect( AreaUnitCallback, &q, rect, false );
		const uint32_t count = q.count;
		for ( uint32_t i = 0; i < count; i++ ) {
			// Resolved again at its turn, because the action on an earlier unit may have removed
			// this one.
			if ( Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( found[i] ) ) ) {
				ApplyToUnitInArea( u, record );
			}
			if ( typeId == -1 || poolGeneration != generation ) {
				return;
			}
		}
	}
	// 4
	if ( rules->field4 != 0 && a.Opcode() == 14 && g_BuildingProximityIndex.IsInitialised() ) {
		// The unit handles are finished with, so the buffer is filled anew from the start.
		q.count = 0;
		g_BuildingProximityIndex.QueryRect( AreaBuildingCallback, &q, rect, false );
		const uint32_t count = q.count;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( Building *b = g_BuildingManager.Resolve( ObjectHandle( found[i] ) ) ) {
				ApplyToBuildingInArea( b, record );
			}
			if ( typeId == -1 || poolGeneration != generation ) {
				return;
			}
		}
	}
}

void GameplayEffect::ApplyToUnitInArea( Unit *unit, const EffectActionRecord &action ) {
	ActOnUnit( unit, action, true );
}

void GameplayEffect::ApplyToBuildingInArea( Building *building, const EffectActionRecord &action ) {
	// ApplyToArea has already tested the opcode; the test here keeps the rule for direct calls to
	// this public method.
	if ( action.field5 == 14 ) {
		ActOnBuilding( building, action );
	}
}

/*
================
GameplayEffect::ChangeHealthOverTime

The health changes of opcodes 26 and 41: with never kill a loss leaves at least 0.1; a loss dealt for an
owning player of another side gives that player power and the source unit experience.
================
*/
void GameplayEffect::ChangeHealthOverTime( Unit *u, float change, bool neverKill, bool applyToDead ) {
	// A NaN or infinite change is dropped here, before it can reach health, power or experience.
	if ( !std::isfinite( change ) ) {
		return;
	}
	// With 5 health left and a change of -8, the loss is cut to 4.9 and 0.1 remains. At 0.1 or
	// below the method returns with no change and no credit.
	if ( neverKill && change < 0.0f && -change >= u->GetHealth() ) {
		if ( u->GetHealth() > 0.1f ) {
			change = -( u->GetHealth() - 0.1f );
		} else {
			return;
		}
	}
	// Credit is computed from the loss after the cut above. Healing, effects without an owning
	// player, and losses dealt to that player's own units earn nothing.
	if ( change < 0.0f && owningPlayer != -1 && owningPlayer != u->GetPlayer() ) {
		const float loss = -change;
		if ( Player *p = g_PlayerManager.GetPlayer( owningPlayer ) ) {
			const float factor = typeRow != nullptr ? EffectTypeFields::PowerFactor( *typeRow ) : 0.0f;
			p->AccumulatePower( loss * factor * g_UnitHealthRules.powerPerDamage, u->position,
								owningPlayer == g_PlayerManager.GetLocalPlayerSlot() );
		}
		if ( Unit *source = g_UnitManager.GetUnitByHandle( ObjectHandle( sourceUnit ) ) ) {
			const UnitTypeRecord *t = source->typeRecord;
			// Experience goes to a hero source below the top level, while the kill count further
			// down has no such condition.
			if ( t != nullptr && source->IsHeroType() && source->level < UnitHealthValue::TopLevel( *t ) ) {
				const float factor = typeRow != nullptr ? EffectTypeFields::ExperienceFactor( *typeRow ) : 0.0f;
				source->AddExperience( loss * UnitHealthValue::ExperienceFactor( *t ) * factor );
			}
			// Compared before AddHealth below, while the health is still the value from before the
			// loss.
			if ( u->GetHealth() < loss ) {
				source->kills++;
			}
		}
	}
	// Opcode 26 passes false and stops here for a unit that is down; opcode 41 passes true and
	// changes its health as well.
	if ( !applyToDead && u->IsDeadOrIncapacitated() ) {
		return;
	}
	u->AddHealth( change );
}

/*
================
GameplayEffect::ActOnUnit

The per-unit form of every opcode that acts on units.
================
*/
void GameplayEffect::ActOnUnit( Unit *u, const EffectActionRecord &record, bool inArea ) {
	const Action  a{ record };
	const int32_t op = a.Opcode();
	// Can be null, so each case that uses it has its own test.
	UnitState	 *state = GetUnitState( u );
	// Read once before the switch, so it describes the unit as it was before this action.
	const bool	  down = u->IsDeadOrIncapacitated();
	switch ( op ) {
		// weapons
		case 0:
			u->SetGearForcesRanged( true );
			u->SetGearRangedWeapon( a.WeaponType() );
			break;
		case 5:
			// Undoes opcode 0: both the forced flag and the weapon have to be reset, with -1
			// standing for no weapon from gear.
			u->SetGearForcesRanged( false );
			u->SetGearRangedWeapon( -1 );
			break;
		case 1:
			u->SetGearMeleeWeapon( a.WeaponType() );
			break;
		case 6:
			u->SetGearMeleeWeapon( -1 );
			break;
		// movement and orders
		case 2:
			u->SetCanMove( a.Switch() );
			// Idle is issued only when movement is taken away; giving it back leaves the unit's
			// orders as they are.
			if ( !a.Switch() && g_UnitServices.issueIdle != nullptr ) {
				g_UnitServices.issueIdle( u );
			}
			break;
		case 3: {
			Q_Vector p;
			if ( GetTargetPosition( p ) ) {
				u->TurnTowardPoint( p.x, p.y, 0.0f, true );
			}
			break;
		}
		case 9: {
			if ( state == nullptr ) {
				break;
			}
			const int32_t weapon = u->GetRangedWeapon();
			Q_Vector	  p;
			// The first target that resolves is used. If there is none, the forced target the unit
			// already has stays in place.
			if ( Unit *t = GetTargetUnit() ) {
				state->ClearForcedAttackTarget();
				state->SetForcedAttackTarget( t->GetObjectHandle().word, weapon );
			} else if ( Building *b = GetTargetBuilding() ) {
				state->ClearForcedAttackTarget();
				state->SetForcedAttackTarget( b->GetHandle().word, weapon );
			} else if ( Object *o = GetTargetObject() ) {
				state->ClearForcedAttackTarget();
				state->SetForcedAttackTarget( o->GetHandle().word, weapon );
			} else if ( targetIsPosition != 0 && GetTargetPosition( p ) ) {
				state->SetForcedAttackPosition( p );
			}
			break;
		}
		case 60:
			if ( state != nullptr ) {
				state->ClearForcedAttackTarget();
			}
			break;
		case 61: {
			// Opcode 61 looks near the target point for a building of this unit's player and moves
			// the tracked units to it. The building type comes from field23 of this fixed rules
			// row, and the allowed distance is the action's value.
			const EffectAreaRecord *fixed = GetEffectRulesRow( 40 );
			Q_Vector				p;
			if ( fixed == nullptr || !GetTargetPosition( p ) ) {
				break;
			}
			Building			   *found = nullptr;
			Q_List<Building>::Node *it = nullptr;
			// Takes the first building in the player's list that fits, which need not be the
			// nearest.
			for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( u->GetPlayer(), &it ); b != nullptr;
				  b = g_BuildingManager.GetNextBuildingOfPlayer( u->GetPlayer(), &it ) ) {
				if ( !b->IsReleased() && b->GetType() == fixed->field23 && b->position.Distance2D( p ) <= a.Value() ) {
					found = b;
					break;
				}
			}
			if ( found == nullptr ) {
				break;
			}
			// The handles are copied out first, because moving units and giving them orders could
			// change trackedUnits while a node of it is held.
			uint32_t moved[UnitManagerClass::NUM_UNITS];
			uint32_t count = 0;
			for ( const Q_ValueList<uint32_t>::Node *n = trackedUnits.GetHeadNode(); n != nullptr && count < UnitManagerClass::NUM_UNITS; n = n->next ) {
				moved[count++] = n->data;
			}
			for ( uint32_t i = 0; i < count; i++ ) {
				Unit *t = g_UnitManager.GetUnitByHandle( ObjectHandle( moved[i] ) );
				if ( t == nullptr ) {
					continue;
				}
				t->ClearPath();
				// Starts at the target point, which is where the unit goes when no clear-position
				// service is installed.
				Q_Vector spot = p;
				if ( g_UnitServices.findClearPosition != nullptr ) {
					g_UnitServices.findClearPosition( t, found->position, 0.0f, 20.0f, spot );
				}
				t->position.Set( spot.x, spot.y, spot.z );
				// Has to follow the change of position, or area searches would still find the unit
				// at its old place.
				t->UpdateProximityEntry();
				if ( g_UnitServices.abortSuborder != nullptr ) {
					g_UnitServices.abortSuborder( t, 0 );
				}
				if ( g_UnitServices.issueIdle != nullptr ) {
					g_UnitServices.issueIdle( t );
				}
			}
			break;
		}
		// animation
		case 4:
			// Set even if the animation is then refused because of the unit's state.
			u->actionTime = g_GameClock.GetGameTime();
			if ( state == nullptr || ( state->state != 0 && state->state != 7 ) ) {
				break;
			}
			state->PlayAnimationOnce( a.Animation(), a.AnimationParameter() );
			break;
		case 65:
			if ( state != nullptr ) {
				state->PlayAnimationLooped( a.Animation(), -1 );
			}
			break;
		case 66:
			if ( !down && state != nullptr ) {
				state->SetNormal();
			}
			break;
		case 68:
			u->SetAnimationOverride2( a.Animation() );
			break;
		case 69:
			u->SetAnimationOverride2( -1 );
			break;
		case 70:
			u->SetWalkAnimationOverride( a.Animation() );
			break;
		case 71:
			u->SetWalkAnimationOverride( -1 );
			break;
		case 72:
			u->SetRunAnimationOverride( a.Animation() );
			break;
		case 73:
			u->SetRunAnimationOverride( -1 );
			break;
		// Opcodes 69, 71 and 73 write a fixed -1, but 75 to 78 all write the row's animation, so
		// clearing one of these overrides takes a row whose animation is -1.
		case 75:
		case 76:
			u->SetIdleAnimationOverride( a.Animation() );
			break;
		case 77:
		case 78:
			u->SetWoundedIdleAnimationOverride( a.Animation() );
			break;
		case 12:
			// group bits past the mask's width name no group
			if ( u->GetModel() != nullptr && a.AttachmentGroup() >= 0 && a.AttachmentGroup() < 32 ) {
				u->GetModel()->EnableEffectAttachments( 1u << a.AttachmentGroup(), a.Switch() );
			}
			break;
		case 99:
			u->SetKeepsAnimationOnIdle( a.Switch() );
			break;
		// unit states
		case 32:
			if ( down || state == nullptr ) {
				break;
			}
			if ( !a.Switch() || u->IsStunImmune() ) {
				state->SetNormal();
			} else if ( state->state == 0 ) {
				// Applied only from state 0, so a unit in another state is not stunned. A value of
				// 2.5 passes 2000 ms, and a value of 0 passes -1.
				state->Stun( a.Value() > 0.0f ? static_cast<int32_t>( SecondsToMs( a.Value() ) ) : -1 );
			}
			break;
		case 87:
			if ( down || state == nullptr ) {
				break;
			}
			if ( a.Switch() ) {
				if ( state->state == 0 ) {
					state->EnterState( 5, 0 );
					state->state5Duration = a.Value() > 0.0f ? static_cast<int32_t>( SecondsToMs( a.Value() ) ) : -1;
				}
			} else {
				state->SetNormal();
			}
			break;
		case 92:
			if ( down ) {
				break;
			}
			if ( state != nullptr ) {
				if ( a.Switch() ) {
					if ( state->state == 0 ) {
						state->EnterState( 7, 0 );
					}
				} else {
					state->SetNormal();
				}
			}
			// Issued for both switch positions, and also for a unit without a state.
			if ( g_UnitServices.issueIdle != nullptr ) {
				g_UnitServices.issueIdle( u );
			}
			break;
		// modifiers
		case 24:
		case 25: {
			// Opcode 25 tests the same value as its partner 24, not the inverted one. A
			// slow-immune unit therefore skips both the 0.5 that slows it and the 0.5 that takes
			// the slowing back, and its factor doesn't drift.
			if ( u->IsSlowImmune() && a.Value() < 1.0f ) {
				break;
			}
			const float f = op == 24 ? a.Value() : 1.0f / a.Value();
			// 24 with a value of 0.5 halves the factor, and 25 with the same 0.5 doubles it, which
			// restores it. The row that undoes a change must carry the same value as the row that
			// made it.
			u->SetAnimationSpeedFactorA( u->animationSpeedFactorA * f );
			u->UpdateAnimationSpeed();
			if ( op == 24 ) {
				u->MultiplyWeaponDamageFactor( a.Value() );
			} else {
				u->DivideWeaponDamageFactor( a.Value() );
			}
			break;
		}
		case 33:
			u->MultiplyWeaponDamageFactor( a.Value() );
			break;
		case 34:
			u->DivideWeaponDamageFactor( a.Value() );
			break;
		case 29:
			u->MultiplyBuildingDamageFactor( a.Value() );
			break;
		case 30:
			u->DivideBuildingDamageFactor( a.Value() );
			break;
		case 38:
			u->MultiplyMeleeDamageTakenFactor( a.Value() );
			break;
		case 39:
			u->DivideMeleeDamageTakenFactor( a.Value() );
			break;
		case 90:
			u->MultiplyDamageDealtFactor( a.Value() );
			break;
		case 91:
			u->DivideDamageDealtFactor( a.Value() );
			break;
		case 56:
			u->MultiplyHealthFactor( a.Value() );
			break;
		case 57:
			u->DivideHealthFactor( a.Value() );
			break;
		case 27:
			g_EffectArmourBonus.Add( u, a.Value() );
			break;
		case 28:
			// Takes back what opcode 27 added, so the two rows must name the same value.
			g_EffectArmourBonus.Add( u, -a.Value() );
			break;
		case 48:
			// Sets the factor instead of multiplying it, so the last effect to write it wins and
			// opcode 54 returns it to 1 whatever was set before.
			u->SetDamageTakenFactor( a.Value() );
			break;
		case 54:
			u->SetDamageTakenFactor( 1.0f );
			break;
		case 50:
			u->SetDamageShareFactor( a.Value() );
			break;
		case 53:
			u->SetDamageShareFactor( 0.0f );
			break;
		case 51:
			u->SetShieldPoints( a.Value() );
			break;
		case 52:
			u->SetShieldPoints( 0.0f );
			break;
		case 31:
			// The unit, its battle gear and the icon each get the same factor; a change made to
			// one of them alone would let them disagree.
			u->SetGearEffectFactor( a.Value() );
			g_BattleGearManager.SetUnitRechargeRate( u, a.Value() );
			if ( g_PowersServices.setIconRate != nullptr ) {
				g_PowersServices.setIconRate( u, a.Value() );
			}
			break;
		case 55:
			u->SetKnockbackOnHit( a.Switch() );
			// Switching off also zeroes the four push values, so nothing is left over for a later
			// switch-on.
			u->SetKnockbackDistance( a.Switch() ? static_cast<float>( a.PushDistance() ) : 0.0f );
			u->SetKnockbackDistanceVariance( a.Switch() ? static_cast<float>( a.PushDistanceSpread() ) : 0.0f );
			u->SetKnockbackAngle( a.Switch() ? a.PushAngle() : 0.0f );
			u->SetKnockbackAngleVariance( a.Switch() ? a.PushAngleSpread() : 0.0f );
			break;
		// flags
		case 16:
			u->SetCanHealSwitch( a.Switch() );
			break;
		case 17:
			u->SetCanHealSwitch( false );
			break;
		case 18:
			u->SetVisible( a.Switch() );
			break;
		case 35:
			u->SetBlinded( a.Switch() );
			break;
		case 58:
			u->SetCanBeHealed( a.Switch() );
			break;
		case 45:
			u->SetUsesMeleeSlots( a.Switch() );
			break;
		case 81:
			u->SetBlindImmune( a.Switch() );
			break;
		case 98:
			u->SetCustomLink( nullptr );
			break;
		case 82:
			u->SetEffectImmune( a.Switch() );
			break;
		case 83:
			u->SetStunImmune( a.Switch() );
			break;
		case 84:
			u->SetSlowImmune( a.Switch() );
			break;
		case 95:
			u->SetDetectsHiddenByEffect( a.Switch() );
			break;
		case 94:
			u->SetFullStrikePending( true );
			break;
		case 49:
			u->SetLaunchEffect( a.VisualType() );
			break;
		case 93:
			u->SetHitEffect( a.VisualType() );
			break;
		// health and damage
		case 14: {
			Q_Vector hit( 0.0f, 0.0f, 0.0f );
			u->GetBoneWorldPositionByMask( 5, hit, false );
			// Points from this effect's owner to the hit point, even though the attacker named
			// below is the source.
			Q_Vector direction = hit - GetOwnerPosition();
			direction.SetLength( 1.0f );
			u->ApplyDamage( SourceAttacker( *this ), static_cast<float>( a.Damage() ), 1000, hit, direction, a.WeaponType(), true, false );
			break;
		}
		case 26:
			// Uses the time since the last update, so the total loss depends on elapsed time and
			// not on the number of steps.
			ChangeHealthOverTime( u, ElapsedSeconds( *this ) * a.Value(), a.Switch(), false );
			break;
		case 41:
			// A single fixed amount: it can kill, and it is also applied to units that are down.
			ChangeHealthOverTime( u, a.Value(), false, true );
			break;
		case 59:
			if ( u->CanBeHealed() ) {
				u->AddHealth( ElapsedSeconds( *this ) * a.Value() );
			}
			break;
		// knock-back
		case 15: {
			// A unit in a state other than 0 or 7 is not pushed, unless it is incapacitated.
			if ( u->IsKnockbackImmune() || ( state != nullptr && state->state != 0 && state->state != 7 && !u->IsIncapacitated() ) ) {
				break;
			}
			const float spread = static_cast<float>( a.PushDistanceSpread() );
			// Both random draws come before the service test, so the sequence of g_EffectRandom
			// does not depend on whether knockBack is installed.
			const float distance = static_cast<float>( a.PushDistance() ) + g_EffectRandom.GetFloatInRange( -spread, spread );
			float		angle = a.PushAngle() + g_EffectRandom.GetFloatInRange( -a.PushAngleSpread(), a.PushAngleSpread() );
			// Kept between 0 and 90 degrees: an angle of 80 with a draw of +15 would be 95 and
			// becomes 90.
			angle = angle < 0.0f ? 0.0f : ( angle > 90.0f ? 90.0f : angle );
			if ( g_UnitServices.knockBack != nullptr ) {
				g_UnitServices.knockBack( u, GetOwnerPosition(), distance, angle );
			}
			break;
		}
		case 85: {
			Building *b = GetTargetBuilding();
			if ( b == nullptr ) {
				break;
			}
			uint32_t thrown[UnitManagerClass::NUM_UNITS];
			uint32_t count = 0;
			// Counts down so that releasing one unit can't shift those still to be visited: with
			// three inside, the order is 2, 1, 0, and an empty building skips the loop. The acting
			// unit itself stays in.
			for ( uint32_t i = b->GetGarrisonCount(); i-- > 0; ) {
				Unit *g = b->GetGarrisonedUnit( i );
				if ( g == nullptr || g == u ) {
					continue;
				}
				b->ReleaseGarrisonedUnit( i );
				// Handles are kept instead of pointers, since a throw or its damage could remove a
				// unit before its turn.
				thrown[count++] = g->GetHandleWord();
			}
			Q_Vector door = b->position;
			for ( uint32_t i = 0; i < count; i++ ) {
				Unit *g = g_UnitManager.GetUnitByHandle( ObjectHandle( thrown[i] ) );
				if ( g == nullptr ) {
					continue;
				}
				if ( !g->IsKnockbackImmune() && !g->IsDeadOrIncapacitated() ) {
					const float angle = g_EffectRandom.GetFloatInRange( 0.0f, 6.2831853f );
					Q_Vector	dir( std::cos( angle ), std::sin( angle ), 0.0f );
					const float spread = static_cast<float>( a.PushDistanceSpread() );
					const float distance =
						static_cast<float>( a.PushDistance() ) + ( spread > 0.0f ? g_EffectRandom.GetFloatInRange( -spread, spread ) : 0.0f );
					const float push = a.PushAngle() + ( a.PushAngleSpread() > 0.0f ? g_EffectRandom.GetFloatInRange( -a.PushAngleSpread(), a.PushAngleSpread() ) : 0.0f );
					// Placed one unit of length from the building's position in a random
					// direction, so that the push away from door has a direction to follow.
					g->position.Set( door.x + dir.x, door.y + dir.y, door.z );
					g->UpdateProximityEntry();
					if ( g_UnitServices.knockBack != nullptr ) {
						g_UnitServices.knockBack( g, door, distance, push );
					}
				}
				// Taken from each thrown unit that still resolves, including those that are immune
				// to the push.
				g->AddHealth( -25.0f );
			}
			const int32_t player = GetOwnerPlayer();
			// The building changes hands after its garrison is out, and only if this effect's
			// owner player exists and doesn't hold it already.
			if ( player != -1 && player != b->GetOwner() ) {
				g_BuildingManager.ChangeBuilding( b, b->GetType(), player, true );
			}
			break;
		}
		case 86:
			// the enter order waits for the garrison orders of the computer opponent
			break;
		// the world
		case 7:
			StartVisualOnUnit( u, record );
			break;
		case 36:
			if ( g_PowersServices.playSound3D != nullptr ) {
				g_PowersServices.playSound3D( a.Sound(), u->position, 20.0f, 40.0f );
			}
			break;
		case 43:
			if ( g_PowersServices.placeDecal != nullptr ) {
				g_PowersServices.placeDecal( a.DecalType(), u->position );
			}
			break;
		case 88:
			if ( a.AttachmentSlot() >= 0 && a.AttachmentSlot() < NUM_KEPT && !u->IsReleased() && !u->IsDeadOrIncapacitated() &&
				 g_PowersServices.attachModel != nullptr ) {
				keptAttachments[a.AttachmentSlot()] = g_PowersServices.attachModel( u, a.Model(), a.AttachmentPoint(), a.Value() );
			}
			break;
		case 89:
			if ( a.AttachmentSlot() >= 0 && a.AttachmentSlot() < NUM_KEPT && keptAttachments[a.AttachmentSlot()] != nullptr ) {
				if ( g_PowersServices.removeModel != nullptr ) {
					g_PowersServices.removeModel( u, keptAttachments[a.AttachmentSlot()] );
				}
				// Cleared even without a removal service, so a second row for this slot does
				// nothing.
				keptAttachments[a.AttachmentSlot()] = nullptr;
			}
			break;
		case 67: {
			if ( a.ObjectType() == -1 ) {
				break;
			}
			Q_Vector p = u->position;
			u->GetBoneWorldPosition( a.Bone(), p );
			const float	 angle = g_EffectRandom.GetFloatInRange( 0.0f, 6.2831853f );
			Q_Quaternion rotation;
			// A turn about the vertical axis only, so the object stands upright with a random
			// heading.
			rotation.RotateAboutWorldAxis( 0.0f, 0.0f, 1.0f, angle );
			g_ObjectManager.CreateObject( a.ObjectType(), u->GetPlayer(), p, rotation );
			break;
		}
		case 22:
			SpawnOnUnit( u, record );
			break;
		case 23: {
			const uint32_t h = u->GetHandleWord();
			for ( const Q_ValueList<uint32_t>::Node *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
				GameplayEffect *c = g_GameplayEffectManager.GetEffect( n->data );
				// A pool index kept in the children list may since have been given to another
				// effect, so the parent is checked as well as the owner and type.
				if ( c != nullptr && c->parent == this && c->ownerUnit == h && c->typeId == a.EffectType() ) {
					g_GameplayEffectManager.ReleaseEffect( c );
					// One child is released per row. Leaving at once also matters because the
					// release may change the list being walked.
					break;
				}
			}
			break;
		}
		case 46:
			g_GameplayEffectManager.DeactivateEffectsOfUnit( u );
			break;
		case 40:
			// The unit form uses owningPlayer, while the position form in ActOnPosition uses the
			// owner's player.
			if ( owningPlayer >= 0 && owningPlayer < Unit::NUM_PLAYERS ) {
				g_FogOfWar.AddPlayerUnitLOS( owningPlayer, u->GetObjectHandle() );
			}
			break;
		case 42:
			if ( owningPlayer >= 0 && owningPlayer < Unit::NUM_PLAYERS ) {
				g_FogOfWar.RemovePlayerUnitLOS( owningPlayer, u->GetObjectHandle() );
			}
			break;
		case 37:
			if ( parent != nullptr && !down ) {
				const int32_t player = parent->GetOwnerPlayer();
				// The unit goes to the player of the parent's owner; an effect without a parent
				// converts nobody.
				if ( player >= 0 && player != u->GetPlayer() ) {
					g_UnitManager.ConvertUnit( u, u->GetUnitType(), player, -1, false );
				}
			}
			break;
		case 64:
			if ( !down ) {
				g_UnitManager.ConvertUnit( u, a.UnitType(), u->GetPlayer(), a.Animation(), true );
			}
			break;
		case 47:
			// Switching off removes the link. Switching on makes the parent's owner take the
			// share, and without a parent the unit's present link stays.
			if ( !a.Switch() ) {
				u->SetDamageShareTarget( NO_HANDLE );
			} else if ( parent != nullptr && parent->GetOwnerHandle() != NO_HANDLE ) {
				u->SetDamageShareTarget( parent->GetOwnerHandle() );
			}
			break;
		case 62:
			trackedUnits.Append( u->GetHandleWord() );
			break;
		case 79:
		case 80:
			// The gear count is not asked for; the loop ends when GetUnitGear returns null for the
			// next index.
			for ( uint32_t i = 0; BattleGear *g = g_BattleGearManager.GetUnitGear( u, i ); i++ ) {
				if ( op == 79 ) {
					g->Suppress( true );
				} else {
					g->Restore();
				}
			}
			break;
		default:
			// 9, 60 (forced attack targets), 12 (model attachment groups), 45, 81, 98 (flags the units do not
			// hold yet) act on what later subsystems bring
			break;
	}
	(void)inArea;
}

// A one-shot visual is started and forgotten, while the other kind is remembered in a slot so that
// opcode 44 can end it. RestartKeptVisuals calls this too, so it must do nothing beyond
// presentation.
void GameplayEffect::StartVisualOnUnit( Unit *u, const EffectActionRecord &record ) {
	const Action a{ record };
	Q_Vector	 offset( 0.0f, 0.0f, 0.0f );
	Q_Quaternion rotation;
	// Without a valid mask bit the visual sits at the unit's position, raised by the height
	// offset.
	if ( a.BoneMaskBit() >= 0 && a.BoneMaskBit() < 32 ) {
		u->GetBoneModelPositionByMask( static_cast<uint32_t>( a.BoneMaskBit() ), offset );
		u->GetBoneModelRotationByMask( static_cast<uint32_t>( a.BoneMaskBit() ), rotation );
	}
	offset.z += a.HeightOffset();
	const Q_Vector at = u->position + offset;
	if ( a.OneShot() ) {
		if ( a.Attach() ) {
			if ( g_PowersServices.playAttachedVisualEffect != nullptr ) {
				g_PowersServices.playAttachedVisualEffect( a.VisualType(), u, offset, rotation, a.Follow() );
			}
		} else if ( g_PowersServices.playVisualEffect != nullptr ) {
			g_PowersServices.playVisualEffect( a.VisualType(), at, u->orientation );
		}
		return;
	}
	// Checked after the one-shot case, because one-shot rows need no slot.
	if ( a.Slot() < 0 || a.Slot() >= NUM_KEPT ) {
		return;
	}
	uint32_t h = 0;
	if ( a.Attach() ) {
		if ( g_PowersServices.startAttachedVisualEffect != nullptr ) {
			h = g_PowersServices.startAttachedVisualEffect( a.VisualType(), u, offset, rotation, a.Follow() );
		}
	} else if ( g_PowersServices.startVisualEffect != nullptr ) {
		h = g_PowersServices.startVisualEffect( a.VisualType(), at, u->orientation );
	}
	// Stores 0 when no service started anything, leaving the slot empty. The handle that was there
	// is overwritten without being killed, so a chain should run opcode 44 before it refills a
	// slot in use.
	keptEffects[a.Slot()] = h;
}

/*
================
GameplayEffect::ActOnBuilding / ActOnObject / ActOnPosition
================
*/
void GameplayEffect::ActOnBuilding( Building *b, const EffectActionRecord &record ) {
	const Action a{ record };
	switch ( a.Opcode() ) {
		case 14: {
			// The attacker here is this effect's owner, whereas damage to units names the source.
			BaseObject *attacker = GetOwnerUnit();
			if ( attacker == nullptr ) {
				attacker = GetOwnerBuilding();
			}
			if ( attacker == nullptr ) {
				attacker = GetOwnerObject();
			}
			const Q_Vector direction( 1.0f, 0.0f, 0.0f );
			b->ApplyDamage( attacker, static_cast<float>( a.Damage() ), 1000, b->position, direction, a.WeaponType() );
			break;
		}
		case 7:
			if ( a.OneShot() ) {
				if ( g_PowersServices.playVisualEffect != nullptr ) {
					g_PowersServices.playVisualEffect( a.VisualType(), b->position, b->orientation );
				}
			} else if ( a.Slot() >= 0 && a.Slot() < NUM_KEPT && g_PowersServices.startVisualEffect != nullptr ) {
				keptEffects[a.Slot()] = g_PowersServices.startVisualEffect( a.VisualType(), b->position, b->orientation );
			}
			break;
		case 36:
			if ( g_PowersServices.playSound3D != nullptr ) {
				g_PowersServices.playSound3D( a.Sound(), b->position, 20.0f, 40.0f );
			}
			break;
		case 22:
			SpawnOnBuilding( b, record );
			break;
		default:
			break;
	}
}

// Map objects take visuals and sounds only; other opcodes pass without effect.
void GameplayEffect::ActOnObject( Object *o, const EffectActionRecord &record ) {
	const Action a{ record };
	switch ( a.Opcode() ) {
		case 7:
			if ( a.OneShot() ) {
				if ( g_PowersServices.playVisualEffect != nullptr ) {
					g_PowersServices.playVisualEffect( a.VisualType(), o->position, o->orientation );
				}
			} else if ( a.Slot() >= 0 && a.Slot() < NUM_KEPT && g_PowersServices.startVisualEffect != nullptr ) {
				keptEffects[a.Slot()] = g_PowersServices.startVisualEffect( a.VisualType(), o->position, o->orientation );
			}
			break;
		case 36:
			if ( g_PowersServices.playSound3D != nullptr ) {
				g_PowersServices.playSound3D( a.Sound(), o->position, 20.0f, 40.0f );
			}
			break;
		default:
			break;
	}
}

void GameplayEffect::ActOnPosition( const Q_Vector &p, const EffectActionRecord &record, bool ownerSide ) {
	const Action a{ record };
	switch ( a.Opcode() ) {
		case 7: {
			const Q_Quaternion identity;
			if ( a.OneShot() ) {
				if ( g_PowersServices.playVisualEffect != nullptr ) {
					g_PowersServices.playVisualEffect( a.VisualType(), p, identity );
				}
			} else if ( a.Slot() >= 0 && a.Slot() < NUM_KEPT && g_PowersServices.startVisualEffect != nullptr ) {
				keptEffects[a.Slot()] = g_PowersServices.startVisualEffect( a.VisualType(), p, identity );
			}
			break;
		}
		case 36:
			if ( g_PowersServices.playSound3D != nullptr ) {
				g_PowersServices.playSound3D( a.Sound(), p, 20.0f, 40.0f );
			}
			break;
		case 43:
			if ( g_PowersServices.placeDecal != nullptr ) {
				// The flag tells which stored position p stands for, since p alone does not show
				// whether it came from the owner or the target.
				g_PowersServices.placeDecal( a.DecalType(), ownerSide ? ownerPosition : targetPosition );
			}
			break;
		case 22:
			SpawnAtPosition( p, record );
			break;
		case 23:
			for ( const Q_ValueList<uint32_t>::Node *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
				GameplayEffect *c = g_GameplayEffectManager.GetEffect( n->data );
				// Exact float comparison is enough, because SpawnAtPosition handed the child the
				// same coordinates with no arithmetic on them. If the position has changed since,
				// no child matches.
				if ( c != nullptr && c->parent == this && c->ownerIsPosition != 0 && c->typeId == a.EffectType() &&
					 c->ownerPosition.x == p.x && c->ownerPosition.y == p.y && c->ownerPosition.z == p.z ) {
					g_GameplayEffectManager.ReleaseEffect( c );
					break;
				}
			}
			break;
		case 40:
		case 42: {
			const int32_t player = GetOwnerPlayer();
			// The range test protects the narrowing to 16 bits below, where 70000 would turn into
			// 4464.
			if ( player < 0 || player >= Unit::NUM_PLAYERS || a.Bone() < 0 || a.Bone() > 0xFFFF ) {
				break;
			}
			if ( a.Opcode() == 40 ) {
				g_FogOfWar.AddRevealCircle( player, p.x, p.y, static_cast<uint16_t>( a.Bone() ) );
			} else {
				g_FogOfWar.RemoveRevealCircle( player, p.x, p.y, static_cast<uint16_t>( a.Bone() ) );
			}
			break;
		}
		default:
			break;
	}
}

/*
================
GameplayEffect::DestroyOwner
================
*/
void GameplayEffect::DestroyOwner() {
	// The owner is destroyed through normal damage equal to its remaining health, with no
	// attacker, so the usual consequences of its death follow. A position owner matches no branch.
	// The damage may release this effect, and no member is read afterwards.
	if ( Building *b = GetOwnerBuilding() ) {
		if ( !b->IsDestroyed() ) {
			const Q_Vector direction( 1.0f, 0.0f, 0.0f );
			b->ApplyDamage( nullptr, b->GetHitPoints(), 1000, b->position, direction, -1 );
		}
	} else if ( Object *o = GetOwnerObject() ) {
		if ( !o->IsDestroyed() ) {
			o->TakeDamage( ObjectAttacker(), o->GetHealth(), 1000, -1 );
		}
	} else if ( Unit *u = GetOwnerUnit() ) {
		if ( !u->IsDeadOrIncapacitated() ) {
			u->ApplyDamage( nullptr, u->GetHealth(), 1000, -1, false, false );
		}
	}
}

/*
================
Spawning

A type spawned on a unit or building is tested with its own targeting rules from this effect's owner; a
type without them is refused (logged once). At a position the effect starts without test or limit.
================
*/
static bool s_NoRulesLogged = false;

// The type row and trigger table of an effect spawned on an object; null when the type has none or names no
// targeting rules (logged once).
static const EffectTriggerTable *SpawnableType( int32_t type, const NameTwentyValueRecord *&row ) {
	// Assigned before the checks, so callers have to go by the returned table, not by the row.
	row = GetEffectTypeRow( type );
	const EffectTriggerTable *table = g_EffectTriggerTables.Get( type );
	if ( row == nullptr || table == nullptr ) {
		return nullptr;
	}
	if ( table->GetTargetingRow() == nullptr ) {
		if ( !s_NoRulesLogged ) {
			fprintf( stderr, "Effects: type %d spawned on an object names no targeting rules; not spawned\n", type );
			s_NoRulesLogged = true;
		}
		return nullptr;
	}
	return table;
}

// Returns an effect that is neither attached nor active yet, or null if none could be created. The
// caller must attach it first and then activate it.
static GameplayEffect *NewChild( GameplayEffect &self, int32_t type, bool asChild ) {
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( type );
	if ( e == nullptr ) {
		return nullptr;
	}
	if ( asChild ) {
		// The link is kept on both sides: the parent stores a pool index, the child a pointer.
		// Code that walks the children checks that the two agree.
		self.children.Append( e->poolIndex );
		e->parent = &self;
	}
	// Copied whether or not it becomes a child, so credit for damage passes down through any
	// number of spawns.
	e->sourceUnit = self.sourceUnit;
	e->sourceBuilding = self.sourceBuilding;
	e->sourceObject = self.sourceObject;
	e->owningPlayer = self.owningPlayer;
	return e;
}

// Decides whether one more effect of this type may start on the owner, making room where the type
// allows it. It can release other effects as a side effect, so it must run after the target test
// and right before the creation.
static bool SpawnLimits( GameplayEffect &self, int32_t type, const NameTwentyValueRecord &row, uint32_t ownerHandle, bool unit,
						 bool asChild ) {
	// 2 to 4
	uint32_t		count = 0;
	GameplayEffect *oldest = nullptr;
	bool			childHere = false;
	// Walks active effects only, so one that exists but is not active doesn't count towards the
	// stack.
	for ( GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
		const uint32_t h = unit ? e->ownerUnit : e->ownerBuilding;
		if ( h != ownerHandle || e->typeId != type ) {
			continue;
		}
		count++;
		childHere = childHere || e->parent == &self;
		// On equal activation times the one found first in the list counts as the oldest.
		if ( oldest == nullptr || e->activationTime < oldest->activationTime ) {
			oldest = e;
		}
	}
	if ( !EffectTypeFields::Stackable( row ) ) {
		if ( count > 0 ) {
			return false;
		}
	} else if ( asChild ) {
		// A child is limited to one per parent on this owner, and the stack limit below is not
		// applied to it.
		if ( childHere ) {
			return false;
		}
	} else if ( unit && EffectTypeFields::StackLimit( row ) > 0 && count >= static_cast<uint32_t>( EffectTypeFields::StackLimit( row ) ) ) {
		// With a limit of 3 and three running, the oldest goes and the new one takes its place.
		// The pointer is set here, because the count has reached a limit above 0.
		g_GameplayEffectManager.ReleaseEffect( oldest );
	}
	// 5
	const int32_t limit = EffectTypeFields::PlayerLimit( row );
	// Counts this type for the owning player across all owners. A limit of -1 means none; other
	// negative limits count as 0, so the test then holds even with no effect running.
	if ( limit != -1 && g_GameplayEffectManager.CountEffects( type, self.owningPlayer ) >= static_cast<uint32_t>( limit < 0 ? 0 : limit ) ) {
		if ( !EffectTypeFields::ReplaceAtLimit( row ) ) {
			return false;
		}
		g_GameplayEffectManager.ReleaseOldestEffect( type, self.owningPlayer );
	}
	// The effect released to make room may have been this one, in which case the caller must not
	// go on to use it.
	return self.typeId != -1;
}

// The test and the limits come before the creation, so a refused spawn never takes a pool slot.
void GameplayEffect::SpawnOnUnit( Unit *unit, const EffectActionRecord &record ) {
	const Action				 a{ record };
	const int32_t				 type = a.EffectType();
	const NameTwentyValueRecord *row = nullptr;
	const EffectTriggerTable	*table = SpawnableType( type, row );
	if ( table == nullptr ) {
		return;
	}
	// 1
	if ( !IsValidUnitTarget( unit, table->GetTargetingRow(), true ) ) {
		return;
	}
	if ( !SpawnLimits( *this, type, *row, unit->GetHandleWord(), true, a.AsChild() ) ) {
		return;
	}
	// 6
	GameplayEffect *e = NewChild( *this, type, a.AsChild() );
	if ( e == nullptr ) {
		return;
	}
	// Attached before it is activated, because its activation chains act on the owner.
	e->AttachToUnit( unit );
	e->Activate();
	// Its own activation chain may have released the effect already, so it is marked only if it is
	// still alive.
	if ( e->typeId != -1 ) {
		e->releaseWhenDone = 1;
	}
}

void GameplayEffect::SpawnOnBuilding( Building *building, const EffectActionRecord &record ) {
	const Action				 a{ record };
	const int32_t				 type = a.EffectType();
	const NameTwentyValueRecord *row = nullptr;
	const EffectTriggerTable	*table = SpawnableType( type, row );
	if ( table == nullptr ) {
		return;
	}
	if ( !IsValidBuildingTarget( building, table->GetTargetingRow(), true ) ) {
		return;
	}
	// Passing false compares building handles and leaves out the stack limit, which applies to
	// units only.
	if ( !SpawnLimits( *this, type, *row, building->GetHandleWord(), false, a.AsChild() ) ) {
		return;
	}
	GameplayEffect *e = NewChild( *this, type, a.AsChild() );
	if ( e == nullptr ) {
		return;
	}
	e->AttachToBuilding( building );
	e->Activate();
	if ( e->typeId != -1 ) {
		e->releaseWhenDone = 1;
	}
}

void GameplayEffect::SpawnAtPosition( const Q_Vector &position, const EffectActionRecord &record ) {
	const Action	a{ record };
	// The reference may point into this effect's own ownerPosition, so the value is copied before
	// other effects are created.
	const Q_Vector	p = position;
	GameplayEffect *e = NewChild( *this, a.EffectType(), a.AsChild() );
	if ( e == nullptr ) {
		return;
	}
	// No player slot is given here; owningPlayer was already copied by NewChild.
	e->AttachToPosition( p, -1 );
	e->Activate();
	if ( e->typeId != -1 ) {
		e->releaseWhenDone = 1;
	}
}
