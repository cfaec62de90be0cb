/*
 * Answers the tool-script handlers' questions about game objects and carries out their actions by
 * passing both on to the managers of units, buildings, projectiles, decals, terrain and sound.
 * Owners arrive as untyped pointers, are read back as BaseObject, narrowed to the kind a call
 * needs, and mostly answered with a neutral value when the kind does not fit. Projectile commands
 * take a second path: the command runner rebuilds the command bytes, publishes a temporary shot as
 * the owner and runs the executor, whose handlers then come back to the same game object. Binding
 * installs the game object and the runner, and unbinding removes both.
 */
#include "main/ToolScriptBindings.h"

#include "app/GameClock.h"
#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "app/GameEventQueue.h"
#include "app/ObjectHandlePools.h"
#include "audio/AudioManager.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultManager.h"
#include "effects/DecalPool.h"
#include "effects/Q_ProjectileSystem.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "powers/GameplayEffectManager.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "units/AreaDamage.h"
#include "units/ProjectileManager.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "world/BaseObject.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/VisualObject.h"
#include "world/WorldModelInstance.h"

/*
===============================================================================

	The tool-script handlers' game: the subsystems that exist answer, the
	rest keep the neutral defaults of ToolScriptGame until they land
	(effects, sounds, projectiles, weather,
	cameras, passages, unit damage).

	Owners are the BaseObject of the game object that set itself as its
	model instance's owner, except for the catapult blasts that a shot's
	projectile raises: their owner is the shot (ShotOwner), which only the
	blast handlers see.

===============================================================================
*/

namespace {

// The cast is unchecked and adjusts nothing, so the untyped pointer must have been made from a
// BaseObject pointer. This is why the methods below convert a Unit, Object or Building to
// BaseObject before returning it as void: a derived pointer could have a different address.
BaseObject *Base( void *o ) {
	return static_cast<BaseObject *>( o );
}

// Narrows an owner to a unit, giving null both for a null owner and for one of another kind, so
// callers need a single test.
Unit *AsUnit( void *o ) {
	return o != nullptr && Base( o )->IsUnit() ? static_cast<Unit *>( Base( o ) ) : nullptr;
}

// Covers the two kinds handled here as flammable, buildings and map objects. Each is cast down to
// its own class first and then converted to FlammableObject, which lets the language adjust the
// pointer; units and the remaining kinds give null.
FlammableObject *AsFlammable( void *o ) {
	if ( o == nullptr ) {
		return nullptr;
	}
	if ( Base( o )->IsBuilding() ) {
		return static_cast<Building *>( Base( o ) );
	}
	if ( Base( o )->IsMapObject() ) {
		return static_cast<Object *>( Base( o ) );
	}
	return nullptr;
}

// The dynamic cast gives null for a null model and also for a model of another class, so both end
// as no instance.
Q_ModelInstance *InstanceOf( WorldModel *model ) {
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( model );
	return m != nullptr ? &m->GetInstance() : nullptr;
}

// Carries the handler's callback and its user value through the index's single data pointer. It
// lives on the stack of QueryUnits and is valid only during that call.
struct QueryContext {
	ToolScriptUnitCallback callback;
	int32_t				   user;
};

// Turns an id from the proximity index into the unit the handler's callback expects. The range
// test has to come before the unit lookup; an id outside the unit slots returns false without
// reaching the callback, otherwise the callback's own result is handed back to the query.
bool ForwardUnit( uint32_t id, void *data ) {
	const QueryContext *c = static_cast<const QueryContext *>( data );
	if ( id >= UnitManagerClass::NUM_UNITS ) {
		return false;
	}
	Unit *u = g_UnitManager.GetUnit( id );
	return c->callback( static_cast<BaseObject *>( u ), static_cast<int32_t>( id ), c->user );
}

// A catapult shot raising its blast: where its projectile is and the player that fired it.
struct ShotOwner {
	// Copied from the projectile before the command runs, so the handlers read this snapshot and
	// not the projectile itself.
	Q_Vector position;
	int32_t	 player;
};

// Set only while RunProjectileCommand executes a command, and null otherwise. It points to a local
// variable there, so it must not be kept beyond that call.
const ShotOwner *s_CurrentShot = nullptr;

// Adds no data of its own: each answer is read from the game's managers or from the owner at the
// time of the call.
class GameToolScript : public ToolScriptGame {
public:
	// The kinds are tested in turn and the first match wins. An object that matches none is
	// TSOWNER_OTHER, while TSOWNER_NONE is kept for a null owner.
	ToolScriptOwnerKind GetOwnerKind( void *o ) override {
		if ( o == nullptr ) {
			return TSOWNER_NONE;
		}
		const BaseObject *b = Base( o );
		if ( b->IsUnit() ) {
			return TSOWNER_UNIT;
		}
		if ( b->IsBuilding() ) {
			return TSOWNER_BUILDING;
		}
		if ( b->IsMapObject() ) {
			return TSOWNER_MAP_OBJECT;
		}
		if ( b->IsVisualBuilding() ) {
			return TSOWNER_VISUAL_BUILDING;
		}
		return b->IsVisualObject() ? TSOWNER_VISUAL_OBJECT : TSOWNER_OTHER;
	}
	// Units hold their model apart from flammable objects, so they are tried first. Owners that
	// are neither, visual objects among them, have no instance here.
	Q_ModelInstance *GetModelInstance( void *o ) override {
		if ( Unit *u = AsUnit( o ) ) {
			return InstanceOf( u->GetModel() );
		}
		FlammableObject *f = AsFlammable( o );
		return f != nullptr ? InstanceOf( f->GetModelInstance() ) : nullptr;
	}
	// Only a visual object has a parent; the result is null for other owners and for a visual
	// object that stands for no map object.
	void *GetParentObject( void *o ) override {
		if ( o == nullptr || !Base( o )->IsVisualObject() ) {
			return nullptr;
		}
		Object *parent = static_cast<VisualObject *>( Base( o ) )->GetObject();
		return parent != nullptr ? static_cast<BaseObject *>( parent ) : nullptr;
	}
	bool IsScriptCameraActive() override { return g_ScriptCamera.IsEnabled(); }
	// The target is requested from the chosen camera in either case; the return value tells
	// whether it counts, by the script camera being enabled or the game camera having an area. The
	// eye is needed only to make the call.
	bool GetCameraTarget( bool script, Q_Vector &target ) override {
		Q_Vector eye;
		if ( script ) {
			g_ScriptCamera.GetEyeAndTarget( eye, target );
			return g_ScriptCamera.IsEnabled();
		}
		g_GameCamera.GetEyeAndTarget( eye, target );
		return g_GameCamera.HasArea();
	}
	// An animation's shake starts only when the camera is not shaking already.
	void StartCameraJitter( bool script, float duration, int32_t mode, float magnitude ) override {
		if ( script ) {
			if ( !g_ScriptCamera.IsShaking() ) {
				g_ScriptCamera.StartJitter( duration, mode, magnitude );
			}
		} else if ( !g_GameCamera.IsShaking() ) {
			g_GameCamera.StartJitter( duration, mode, magnitude );
		}
	}
	// This and the other plain BaseObject reads below work for any kind of game object but do not
	// test for null, so the caller must pass an owner.
	bool GetPosition( void *o, Q_Vector &out ) override {
		Base( o )->GetPosition( out );
		return true;
	}
	bool GetOrientation( void *o, Q_Quaternion &out ) override {
		out = Base( o )->orientation;
		return true;
	}
	// Gives the transform the unit is drawn with, as opposed to the simulation position and
	// orientation used by GetBoneWorldPosition. For a non-unit the outputs stay untouched and the
	// result is false.
	bool GetDisplayedTransform( void *o, Q_Vector &p, Q_Quaternion &q ) override {
		Unit *u = AsUnit( o );
		if ( u == nullptr ) {
			return false;
		}
		p = u->renderPosition;
		q = u->renderOrientation;
		return true;
	}
	bool	IsReleased( void *o ) override { return Base( o )->IsReleased(); }
	// Handles cross this interface as signed numbers. The lookups by handle cast them back to
	// unsigned, so a word with its top bit set still comes back as the same handle.
	int32_t GetHandle( void *o ) override { return static_cast<int32_t>( Base( o )->GetHandleWord() ); }
	int32_t GetTargetClass( void *o ) override { return Base( o )->typeClass; }

	// The unit getters accept any owner: one that is not a unit answers -1 for a type, player or
	// weapon and 0 for an amount.
	int32_t GetUnitType( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->GetUnitType() : -1; }
	int32_t GetUnitPlayer( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->GetPlayer() : -1; }
	float	GetUnitHealth( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->health : 0.0f; }
	float	GetUnitRadius( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->GetRadius() : 0.0f; }
	int32_t GetMeleeWeapon( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->GetMeleeWeapon() : -1; }
	int32_t GetRangedWeapon( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->GetRangedWeapon() : -1; }
	float	GetAttackDamage( void *o, bool melee, bool forced ) override {
		  return AsUnit( o ) != nullptr ? AsUnit( o )->GetWeaponDamage( melee, forced ) : 0.0f;
	}
	uint32_t RestartActionTimer( void *o ) override { return AsUnit( o ) != nullptr ? AsUnit( o )->RestartActionTimer() : 0; }
	bool	 HasGameplayEffect( void *o, int32_t type ) override {
		return g_GameplayEffectManager.FindEffectOfUnit( AsUnit( o ), type, false ) != nullptr;
	}
	void NotifyUnitEvent( void *o, int32_t key ) override {
		if ( AsUnit( o ) != nullptr ) {
			g_GameplayEffectManager.OnAnimationEvent( AsUnit( o ), key );
		}
	}
	void NotifyMeleeHitBegin( void *o ) override {
		if ( AsUnit( o ) != nullptr ) {
			g_GameplayEffectManager.OnAttackHitBegins( AsUnit( o ) );
		}
	}
	void NotifyMeleeHitEnd( void *o ) override {
		if ( AsUnit( o ) != nullptr ) {
			g_GameplayEffectManager.OnAttackHitEnds( AsUnit( o ) );
		}
	}
	// An owner with no unit state counts as not dead. Buildings and map objects are asked through
	// IsBuildingDead, which has the opposite default.
	bool IsDead( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		return s != nullptr && s->IsDead();
	}
	bool IsIncapacitated( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		return s != nullptr && s->IsIncapacitated();
	}
	bool IsDeathStarting( void *o ) override { return AsUnit( o ) != nullptr && AsUnit( o )->IsStartingToDie(); }
	bool IsKnockbackImmune( void *o ) override { return AsUnit( o ) != nullptr && AsUnit( o )->IsKnockbackImmune(); }
	bool IsOnObstacle( void *o ) override { return AsUnit( o ) != nullptr && AsUnit( o )->IsOnObstacle(); }
	bool GetBoneWorldPosition( void *o, int32_t bone, Q_Vector &out ) override {
		Unit	*u = AsUnit( o );
		Q_Vector p;
		if ( u == nullptr || !u->GetBonePosition( bone, p ) ) {
			return false;
		}
		// The bone's offset is in the unit's own frame, so it is turned by the unit's orientation
		// before the position is added. With no rotation, an offset of (1, 0, 2) on a unit at (10,
		// 5, 0) gives (11, 5, 2).
		u->orientation.RotateVector( p );
		out = Q_Vector( u->position.x + p.x, u->position.y + p.y, u->position.z + p.z );
		return true;
	}

	bool GetCurrentSuborder( void *o, int32_t &type, int32_t &target ) override {
		UnitState	 *s = GetUnitState( AsUnit( o ) );
		UnitSuborder *sub = s != nullptr ? s->GetCurrentSuborder() : nullptr;
		if ( sub == nullptr ) {
			return false;
		}
		type = sub->type;
		// Only types 12, 11 and 10 name a target, a unit, an object and a building in that order.
		// Any other type still succeeds but leaves -1, so callers must check the target as well as
		// the result.
		target = -1;
		if ( type == 12 ) {
			target = static_cast<int32_t>( sub->GetDataUnitID() );
		} else if ( type == 11 ) {
			target = static_cast<int32_t>( sub->GetDataObjectID() );
		} else if ( type == 10 ) {
			target = static_cast<int32_t>( sub->GetDataBuildingID() );
		}
		return true;
	}
	// Does nothing when there is no current suborder, so the finish call is never given a null
	// one.
	void FinishSuborder( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		if ( s != nullptr && s->GetCurrentSuborder() != nullptr ) {
			s->FinishSuborder( s->GetCurrentSuborder() );
		}
	}
	int32_t GetCurrentOrderType( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		return s != nullptr ? s->GetCurrentOrderType() : -1;
	}
	bool GetOrderMatrix( void *o, Q_Matrix &m ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		UnitOrder *order = s != nullptr ? s->GetCurrentOrder() : nullptr;
		if ( order == nullptr ) {
			return false;
		}
		m = order->GetDataMatrix();
		return true;
	}
	// A shot's aim: the ground point of an attack on the ground or a bombardment, else the chain's first target (a
	// ranged attack on a unit), else the unit, building or object its attack suborder names.
	bool IsAttackingPoint( void *o ) override {
		UnitState	 *s = GetUnitState( AsUnit( o ) );
		UnitSuborder *sub = s != nullptr ? s->GetCurrentSuborder() : nullptr;
		return sub != nullptr && ( sub->type == UNITSUBORDER_ATTACK_GROUND || sub->type == UNITSUBORDER_BOMBARD );
	}
	// Accepts the same two suborder types as IsAttackingPoint, so a point is given exactly when
	// that method says there is one; otherwise the output is left as it was.
	bool GetTargetPoint( void *o, Q_Vector &out ) override {
		UnitState	 *s = GetUnitState( AsUnit( o ) );
		UnitSuborder *sub = s != nullptr ? s->GetCurrentSuborder() : nullptr;
		if ( sub == nullptr || ( sub->type != UNITSUBORDER_ATTACK_GROUND && sub->type != UNITSUBORDER_BOMBARD ) ) {
			return false;
		}
		out = Q_Vector( sub->GetDataX(), sub->GetDataY(), sub->GetDataZ() );
		return true;
	}
	void *GetFirstTarget( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		if ( s == nullptr ) {
			return nullptr;
		}
		// The chain walk needs a cursor even for its first entry; it is dropped here because only
		// that entry is wanted. A chain target takes precedence over the one named by the
		// suborder.
		Q_List<Unit>::Node *it = nullptr;
		if ( Unit *first = s->GetFirstChainTarget( &it ) ) {
			return static_cast<BaseObject *>( first );
		}
		UnitSuborder *sub = s->GetCurrentSuborder();
		if ( sub == nullptr ) {
			return nullptr;
		}
		BaseObject *target = nullptr;
		if ( sub->type == UNITSUBORDER_ATTACK_UNIT ) {
			// The leading colons select the global lookup. Inside this class the plain name finds
			// the member of the same name, which takes a signed number and returns an untyped
			// pointer.
			target = ::GetUnitByHandle( ObjectHandle( sub->GetDataUnitID() ) );
		} else if ( sub->type == UNITSUBORDER_ATTACK_BUILDING ) {
			target = g_BuildingManager.Resolve( ObjectHandle( sub->GetDataBuildingID() ) );
		} else if ( sub->type == UNITSUBORDER_ATTACK_OBJECT ) {
			target = ::GetObjectByHandle( ObjectHandle( sub->GetDataObjectID() ) );
		}
		return target;
	}
	int32_t GetTargetCount( void *o ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		return s != nullptr ? static_cast<int32_t>( s->GetChainCount() ) : 0;
	}
	// Reads the chain only, without the fallback to the suborder that GetFirstTarget has. Each
	// call walks from the start: in a chain of three, index 2 takes the first entry and two steps
	// to reach the third, while index 3 runs off the end and gives null, as a negative index does.
	void *GetTarget( void *o, int32_t i ) override {
		UnitState		   *s = GetUnitState( AsUnit( o ) );
		Q_List<Unit>::Node *it = nullptr;
		Unit			   *u = s != nullptr && i >= 0 ? s->GetFirstChainTarget( &it ) : nullptr;
		for ( int32_t k = 0; k < i && u != nullptr; k++ ) {
			u = s->GetNextChainTarget( &it );
		}
		return u != nullptr ? static_cast<BaseObject *>( u ) : nullptr;
	}
	// Returns the projectile's index, or -1 when none was launched.
	int32_t LaunchProjectile( int32_t weapon, const Q_Vector &target, const Q_Vector &start, int32_t player, void *unit, float damage,
							  uint32_t elapsed, bool alternative ) override {
		const Projectile *p = g_ProjectileManager.LaunchProjectile( weapon, target, start, player, Base( unit ), damage, elapsed, alternative );
		return p != nullptr ? static_cast<int32_t>( p->index ) : -1;
	}
	int32_t LaunchProjectileAtTarget( int32_t weapon, void *target, const Q_Vector &start, int32_t player, void *unit, float damage,
									  uint32_t elapsed, bool alternative ) override {
		// Without a target nothing is launched, and the caller sees the same -1 as for a failed
		// launch.
		if ( target == nullptr ) {
			return -1;
		}
		const Projectile *p = g_ProjectileManager.LaunchProjectileAtTarget( weapon, Base( target ), start, player, Base( unit ), damage, elapsed, alternative );
		return p != nullptr ? static_cast<int32_t>( p->index ) : -1;
	}
	void *GetUnitByHandle( int32_t h ) override {
		Unit *u = ::GetUnitByHandle( ObjectHandle( static_cast<uint32_t>( h ) ) );
		return u != nullptr ? static_cast<BaseObject *>( u ) : nullptr;
	}
	void *GetObjectByHandle( int32_t h ) override {
		Object *o = ::GetObjectByHandle( ObjectHandle( static_cast<uint32_t>( h ) ) );
		return o != nullptr ? static_cast<BaseObject *>( o ) : nullptr;
	}
	void *GetBuildingByHandle( int32_t h ) override {
		Building *b = g_BuildingManager.Resolve( ObjectHandle( static_cast<uint32_t>( h ) ) );
		return b != nullptr ? static_cast<BaseObject *>( b ) : nullptr;
	}
	// Looks up by slot number and not by handle, so nothing ties the result to a particular unit
	// that once held the slot. A released unit is reported as null, since its slot holds no live
	// unit.
	void *GetUnitBySlot( int32_t slot ) override {
		if ( slot < 0 || slot >= static_cast<int32_t>( UnitManagerClass::NUM_UNITS ) ) {
			return nullptr;
		}
		Unit *u = g_UnitManager.GetUnit( static_cast<uint32_t>( slot ) );
		return u->IsReleased() ? nullptr : static_cast<BaseObject *>( u );
	}

	// A melee hit: the target calls for help.
	void ApplyUnitDamage( void *attacker, void *target, float damage, uint32_t elapsed, int32_t weapon ) override {
		Unit *t = AsUnit( target );
		if ( t != nullptr ) {
			t->ApplyDamage( Base( attacker ), damage, elapsed, weapon, true, false );
		}
	}
	// The global function has the same name as this method; the leading colons in the call keep it
	// from resolving to the method itself.
	void ApplyAreaDamage( void *attacker, const Q_Vector &centre, float damage, int32_t weapon, uint32_t elapsed ) override {
		::ApplyAreaDamage( Base( attacker ), centre, damage, weapon, elapsed );
	}
	void ApplyObjectDamage( void *attacker, void *object, float damage, uint32_t elapsed, int32_t weapon ) override {
		Unit		  *u = AsUnit( attacker );
		// Filled in only for a unit attacker. For other attackers, or none, it keeps its default
		// values and the damage is still dealt.
		ObjectAttacker a;
		if ( u != nullptr ) {
			a.handle = static_cast<BaseObject *>( u )->GetHandle();
			a.unitPlayer = u->GetPlayer();
			a.unitType = u->GetUnitType();
		}
		// The cast is not checked, so the caller must already know that this is a map object.
		// ApplyBuildingDamage asks the same of its building.
		static_cast<Object *>( Base( object ) )->TakeDamage( a, damage, elapsed, weapon );
	}
	void ApplyBuildingDamage( void *attacker, void *building, float damage, uint32_t elapsed, const Q_Vector &p,
							  const Q_Quaternion &q, int32_t weapon ) override {
		// The blow's direction is the X axis turned by the given orientation: an identity rotation
		// gives (1, 0, 0), and a half turn about Z gives (-1, 0, 0).
		Q_Vector direction( 1.0f, 0.0f, 0.0f );
		q.RotateVector( direction );
		static_cast<Building *>( Base( building ) )->ApplyDamage( Base( attacker ), damage, elapsed, p, direction, weapon );
	}
	// The last argument is ignored, and an owner without a unit state is not moved.
	void KnockBack( void *o, const Q_Vector &source, float range, float angle, bool ) override {
		UnitState *s = GetUnitState( AsUnit( o ) );
		if ( s != nullptr ) {
			s->KnockBack( source, range, angle );
		}
	}
	void QueryUnits( float l, float t, float r, float b, ToolScriptUnitCallback callback, int32_t user ) override {
		QueryContext c = { callback, user };
		// The index takes the edges as an array in the order left, top, right, bottom of the
		// parameters l, t, r, b. All four are floats, so a swapped pair would compile and search
		// the wrong area.
		const float	 rect[4] = { l, t, r, b };
		g_UnitProximityIndex.QueryRect( ForwardUnit, &c, rect, true );
	}
	// The flag asks for a finished building.
	void *CreateBuilding( int32_t type, int32_t player, const Q_Vector &p, const Q_Quaternion &q, int32_t,
						  bool complete ) override {
		// The unnamed integer parameter has no effect on the building made; only the flag chooses
		// its starting state.
		Building *b = g_BuildingManager.CreateBuilding( type, player, p, q,
														complete ? Building::STATE_COMPLETE : Building::STATE_UNDER_CONSTRUCTION );
		return b != nullptr ? static_cast<BaseObject *>( b ) : nullptr;
	}
	void AddBuildingCorruption( void *b, int32_t instant ) override {
		// The building is passed on by its handle word and not by pointer, together with the
		// current game time.
		g_CorruptionSystem.AddBuildingCorruption( Base( b )->GetHandleWord(), instant != 0, g_GameClock.GetGameTime() );
	}
	// Kind 4: the catapult's delayed impact blast.
	void AddPositionEvent( uint32_t time, int32_t kind, const Q_Vector &p, int32_t value ) override {
		// Other kinds are dropped without queuing anything.
		if ( kind == 4 ) {
			g_GameEventQueue.AddImpactBlast( time, p, value );
		}
	}
	// An owner that is neither a building nor a map object, null included, counts as dead, so a
	// handler that finds its building gone sees it as destroyed. Map objects are answered by their
	// own state despite the name.
	bool IsBuildingDead( void *o ) override { return AsFlammable( o ) == nullptr || AsFlammable( o )->IsDead(); }
	void FireCatapultFromBone( void *o, int32_t bone ) override {
		if ( o == nullptr || !Base( o )->IsBuilding() ) {
			return;
		}
		Building *b = static_cast<Building *>( Base( o ) );
		// Not every building has a catapult controller; one without it ignores the command.
		if ( b->catapultController != nullptr ) {
			b->catapultController->LaunchBall( bone );
		}
	}
	bool GetCatapultShot( void *o, Q_Vector &p, int32_t &value ) override {
		// The owner is recognised by its address alone, because a ShotOwner is no BaseObject and
		// cannot be asked for its kind. The null test comes first: outside a projectile command
		// the current shot is null too, and a null owner would otherwise match it and be
		// dereferenced.
		if ( o == nullptr || o != s_CurrentShot ) {
			return false;
		}
		p = s_CurrentShot->position;
		value = s_CurrentShot->player;
		return true;
	}
	void CatapultLargeImpact( const Q_Vector &p, int32_t shooter ) override { g_CatapultManager.LargeImpact( p, shooter ); }
	void CatapultMediumImpact( const Q_Vector &p, int32_t shooter ) override { g_CatapultManager.MediumImpact( p, shooter ); }
	void CatapultSmallImpact( const Q_Vector &p, int32_t shooter ) override { g_CatapultManager.SmallImpact( p, shooter ); }

	int32_t CreateDecal( uint32_t time, int32_t type ) override {
		const uint32_t h = g_DecalPool.CreateDecal( time, type );
		// A zero handle, or one that does not resolve to a decal, becomes the handlers' -1.
		return h != 0 && g_DecalPool.GetDecal( h ) != nullptr ? static_cast<int32_t>( h ) : -1;
	}
	void MoveDecal( int32_t decal, const Q_Vector &p, float angle ) override {
		// The decal is looked up again on each call, so a handle that no longer resolves is
		// skipped.
		if ( Decal *d = g_DecalPool.GetDecal( static_cast<uint32_t>( decal ) ) ) {
			d->SetPosition( p );
			d->rotation = angle;
		}
	}
	void SetDecalLook( int32_t decal, float opacity, float variance, float endX, float endY ) override {
		if ( Decal *d = g_DecalPool.GetDecal( static_cast<uint32_t>( decal ) ) ) {
			d->SetAlpha( opacity, variance );
			// The zero delays and times ask for no fade-in and no gradual growth, and the zero
			// passed with each end size leaves it without variance.
			d->SetFadeInDelay( 0, 0 );
			d->SetFadeInTime( 0, 0 );
			d->SetScaleDelay( 0, 0 );
			d->SetScaleTime( 0, 0 );
			d->SetEndSizeX( endX, 0.0f );
			d->SetEndSizeY( endY, 0.0f );
		}
	}

	// The answer depends on the local player, so it can differ between machines in the same game.
	// It suits sights and sounds, not decisions the simulation must share.
	bool IsUnitVisibleToLocal( void *o ) override {
		return AsUnit( o ) != nullptr && IsUnitVisibleTo( g_PlayerManager.GetLocalPlayerSlot(), *AsUnit( o ) );
	}
	bool IsPointVisibleToLocal( float x, float y ) override {
		return g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
	}

	uint32_t GetGameTime() override { return g_GameClock.GetGameTime(); }
	int32_t	 GetSurfaceTypeAt( float x, float y ) override {
		 // Terrain queries can come while no level terrain is loaded; type 0 and height 0 are the
		 // answers then.
		 return g_LevelTerrain != nullptr ? g_LevelTerrain->GetSurfaceTypeAt( x, y ) : 0;
	}
	float GetTerrainHeight( float x, float y ) override { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; }
	// Only x and y count: the height of the given point is ignored and the plain terrain height
	// returned.
	float GetSurfaceHeight( const Q_Vector &p ) override { return GetTerrainHeight( p.x, p.y ); }
	bool  IsUnderWater( float x, float y ) override { return g_Level.IsUnderWater( x, y ); }
	float GetWaterDepth( float x, float y ) override { return g_Level.GetWaterDepth( x, y ); }

	int32_t GetImpact( int32_t strike, int32_t target ) override {
		const uint32_t row = g_UnitManager.GetImpact( strike, target );
		// The table gives an unsigned row and the handlers expect a signed one. Rows up to
		// 0x7FFFFFFF pass unchanged, so 5 stays 5, and anything above, such as 0xFFFFFFFF, becomes
		// -1. GetSurfaceEffect follows the same rule.
		return row <= 0x7FFFFFFFu ? static_cast<int32_t>( row ) : -1;
	}
	int32_t GetSurfaceEffect( int32_t type, int32_t surface ) override {
		const uint32_t row = g_UnitManager.GetFootstep( type, surface );
		return row <= 0x7FFFFFFFu ? static_cast<int32_t>( row ) : -1;
	}

	void PlaySound3D( int32_t sound, const Q_Vector &p, int32_t, float volume, float minimum, float maximum ) override {
		g_AudioManager.PlaySound3D( sound, p, 0.0f, volume, minimum, maximum );
	}
	void PlaySound( int32_t sound, float volume, int32_t ) override { g_AudioManager.PlaySound( sound, volume, 0.0f ); }
	void PlayUnitResponse3D( int32_t event, int32_t unitType, const Q_Vector &p ) override {
		// The audio manager takes the unit type before the event, the reverse of this method. Both
		// are integers, so the compiler would not notice them swapped.
		g_AudioManager.PlayUnitResponse3D( unitType, event, p );
	}
};

// Has static storage, so the pointer handed out by BindToolScriptGame stays valid while the game
// runs.
GameToolScript s_GameToolScript;

/*
================
RunProjectileCommand

A projectile's impact and event commands. Only the catapult blasts (35 to 37) take a shot for their owner;
the other handlers expect a game object and are not run for a projectile.
================
*/
void RunProjectileCommand( uint32_t opcode, const uint8_t *operands, uint32_t count, Q_Projectile &p ) {
	// This filter is what keeps a shot away from handlers that would cast their owner to
	// BaseObject and read it as a game object. Projectiles that are not simulating raise no blast
	// either.
	if ( opcode < 35 || opcode > 37 || p.simulating == 0 ) {
		return;
	}
	uint8_t command[Q_ProjectileImpact::COMMAND_CAPACITY];
	// The four opcode bytes are subtracted from the capacity and not added to the count: a count
	// near the top of its range, such as 0xFFFFFFFE, would wrap to 2 when 4 is added and pass the
	// test. A null operand pointer is accepted only with a count of zero.
	if ( count > sizeof( command ) - 4 || ( count != 0 && operands == nullptr ) ) {
		return;
	}
	// Writes the opcode lowest byte first, whatever the machine's own byte order: 35 becomes 35,
	// 0, 0, 0. The operands follow from the fifth byte.
	for ( uint32_t i = 0; i < 4; i++ ) {
		command[i] = static_cast<uint8_t>( opcode >> ( 8 * i ) );
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		command[4 + i] = operands[i];
	}
	// The player comes from the game's slot for the projectile; a projectile without one fires for
	// player -1.
	ShotOwner shot = { p.position, p.gameSlot != nullptr ? p.gameSlot->player : -1 };
	// The shot must be published before the executor runs, since GetCatapultShot compares the
	// owner with it, and cleared afterwards, since the shot ends with this function.
	s_CurrentShot = &shot;
	g_ToolScriptExecutor.Execute( command, count + 4, &shot, TOOLSCRIPT_FROM_STEP );
	s_CurrentShot = nullptr;
}

} // namespace

/*
================
BindToolScriptGame
================
*/
void BindToolScriptGame() {
	// The game goes in before the runner, so a projectile command cannot reach the handlers while
	// they have no game behind them.
	SetToolScriptGame( &s_GameToolScript );
	g_ProjectileSystem.SetCommandRunner( RunProjectileCommand );
}

// Undoes the binding in reverse order: projectile commands stop first, and only then is the game
// taken from the handlers.
void UnbindToolScriptGame() {
	g_ProjectileSystem.SetCommandRunner( nullptr );
	SetToolScriptGame( nullptr );
}
