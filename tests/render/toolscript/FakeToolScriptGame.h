/*
 * Lets a test run one tool script command against prepared answers instead of a live game. The
 * test fills in Objects, adds them to a Game, builds the command's bytes with Command and calls
 * Run, which passes them to g_ToolScriptExecutor with an owner pointer. Calls made on the
 * ToolScriptGame interface land in Game, which answers from plain fields and writes text lines
 * that the test can compare. Game and Object hold raw pointers, so the test owns the Objects and
 * must keep them alive while they are in use. A Table must likewise outlive the runs that read its
 * rows.
 */
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DatLoader.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"

/*
===============================================================================

	A recording ToolScriptGame: objects with the values the handlers read,
	and a log of every change and notification in call order. Reads are not
	logged. Also a command builder and a holder that installs database
	tables for one test.

===============================================================================
*/

namespace tsfake {

// One scripted object: unit, map object or building, depending on kind. Fields are independent of
// each other, so setting health to 0 does not set dead, and moving position does not move
// displayedPosition. The parent, instance and targets pointers are borrowed and never freed here.
struct Object {
	std::string					kind_name;
	ToolScriptOwnerKind			kind = TSOWNER_UNIT;
	std::string					name;
	Q_Vector					position;
	Q_Quaternion				orientation;
	int32_t						type = 0;
	int32_t						player = 0;
	// With -1, Add leaves the object out of the handle map and ApplyAreaDamage passes over it. Set
	// it before calling Add.
	int32_t						handle = -1;
	// Add overwrites this for units. For other kinds it stays as the test set it, and QueryUnits
	// passes it on to the callback.
	int32_t						slot = -1;
	int32_t						targetClass = 0;
	int32_t						aiGroup = -1;
	float						health = 100.0f;
	float						healthAfterHit = 100.0f; // health once damage was applied
	float						radius = 1.0f;
	int32_t						melee = -1;
	int32_t						ranged = -1;
	int32_t						meleeHitEffect = -1;
	int32_t						launchEffect = -1;
	float						meleeDamage = 10.0f;
	float						modeDamage = 10.0f;
	float						rangedDamage = 10.0f;
	// Returned by RestartActionTimer and not reset by it, so two restarts in a row both report 500
	// unless the test changes the value.
	uint32_t					elapsed = 500;
	bool						released = false;
	bool						dead = false;
	bool						deadAfterHit = false;
	bool						deathStartingAfterHit = false;
	bool						incapacitated = false;
	bool						immune = false;
	bool						onObstacle = false;
	// Separate from dead: IsBuildingDead reads this one, and no damage call changes it.
	bool						buildingDead = false;
	float						launchSpeedZ = 0.0f;
	std::set<int32_t>			gameplayEffects;
	std::map<int32_t, Q_Vector> bones;				 // bone world positions by index
	bool						hasMaskBone = false; // a bone with mask bit 2
	Q_Vector					maskBone;
	int32_t						suborderType = -1; // -1: no suborder
	int32_t						suborderTarget = -1;
	int32_t						orderType = -1;
	Q_Matrix					orderMatrix;
	bool						attackPoint = false;
	Q_Vector					targetPoint;
	std::vector<Object *>		targets;
	Object					   *parent = nullptr;
	Q_ModelInstance			   *instance = nullptr;
	Q_Vector					displayedPosition;
	Q_Quaternion				displayedOrientation;
	int32_t						shotValue = 0;
};

// Overrides fall into three groups: getters that return a field, actions that only leave a log
// line, and a few that also change state, such as damage, id creation and unit queries. Pointers
// that arrive as void must have started out as Object pointers, because O and N cast them back
// without a check.
class Game : public ToolScriptGame {
public:
	std::vector<std::string>					   log;
	std::vector<Object *>						   units; // by slot
	std::map<int32_t, Object *>					   handles;
	// What a unit query finds, and the rectangle it was asked with.
	std::vector<Object *>						   queryResult;
	// The four bounds of the latest QueryUnits call, in argument order. Each new query overwrites
	// them, while the counter below tells how many were made.
	float										   rect[4] = { 0, 0, 0, 0 };
	int32_t										   queries = 0;
	std::function<void( Object * )>				   onKnockBack; // runs inside KnockBack
	// Stands still during a run; time passes only when the test assigns a new value.
	uint32_t									   gameTime = 10000;
	// Both pair maps are keyed by their lookup's arguments in the order passed: impacts by those
	// of GetImpact, surfaces by those of GetSurfaceEffect. A missing pair answers -1.
	std::map<std::pair<int32_t, int32_t>, int32_t> impacts;
	std::map<std::pair<int32_t, int32_t>, int32_t> surfaces;
	std::map<std::pair<int32_t, int32_t>, int32_t> surfaceTypes; // by integer x, y; default 0
	bool										   pointVisible = true;
	bool										   unitVisible = true;
	bool										   onScreen = false;
	float										   screen[2] = { 0, 0 };
	bool										   scriptCamera = false;
	Q_Vector									   cameraTarget;
	float										   terrainHeight = 0.0f;
	float										   waterDepth = 0.0f;
	bool										   underWater = false;
	bool										   walkable = true;
	float										   surfaceHeight = 0.0f;
	std::set<int32_t>							   flaggedSounds;
	// Effects count up from 100, decals from 200 and projectiles from 300, so an id in the log
	// also shows its kind until more than a hundred effects or decals have been made.
	int32_t										   nextEffect = 100;
	int32_t										   nextDecal = 200;
	int32_t										   nextProjectile = 300;
	bool										   decalsFail = false;
	bool										   projectilesFail = false;
	Object										  *building = nullptr; // what CreateBuilding answers
	// Bone indexes passed to GetBoneWorldPosition, in call order, including those it had no
	// position for. The orientation and mask lookups do not add to it.
	std::vector<int32_t>						   bonesAsked;

	// Formats into a fixed buffer, and vsnprintf cuts longer text at 255 characters, so very long
	// object names would lose the end of a line. Bool arguments print as 0 or 1 through %d.
	// Numbers are rounded by their format: with %.4g a damage of 33.3333 is logged as 33.33, and
	// expected strings must use that form.
	void Log( const char *format, ... ) {
		char	buffer[256];
		va_list args;
		va_start( args, format );
		vsnprintf( buffer, sizeof( buffer ), format, args );
		va_end( args );
		log.push_back( buffer );
	}
	// Accepts null and logs it as the word null, so an action without an attacker or unit can
	// still be recorded.
	static const char *N( void *o ) { return o != nullptr ? static_cast<Object *>( o )->name.c_str() : "null"; }
	static Object	  *O( void *o ) { return static_cast<Object *>( o ); }
	// Registers the object by address, so it must not move or be destroyed while the Game uses it.
	// Kind and handle have to be final by now, as they decide where it goes. Units get consecutive
	// slots: the first added has slot 0, the second slot 1. A second object with the same handle
	// replaces the first in the handle map, though both units keep their slots.
	Object			  *Add( Object &o ) {
				   if ( o.handle != -1 ) {
					   handles[o.handle] = &o;
		   }
				   if ( o.kind == TSOWNER_UNIT ) {
					   o.slot = static_cast<int32_t>( units.size() );
					   units.push_back( &o );
		   }
				   return &o;
	}

	// Null is a valid owner here and answers TSOWNER_NONE. The object getters that follow
	// dereference their argument directly and need a real Object.
	ToolScriptOwnerKind GetOwnerKind( void *o ) override { return o != nullptr ? O( o )->kind : TSOWNER_NONE; }
	Q_ModelInstance	   *GetModelInstance( void *o ) override { return O( o )->instance; }
	void			   *GetParentObject( void *o ) override { return O( o )->parent; }
	bool				GetPosition( void *o, Q_Vector &out ) override {
		   out = O( o )->position;
		   return true;
	}
	bool GetOrientation( void *o, Q_Quaternion &out ) override {
		out = O( o )->orientation;
		return true;
	}
	bool GetDisplayedTransform( void *o, Q_Vector &p, Q_Quaternion &q ) override {
		p = O( o )->displayedPosition;
		q = O( o )->displayedOrientation;
		return true;
	}
	bool	IsReleased( void *o ) override { return O( o )->released; }
	int32_t GetHandle( void *o ) override { return O( o )->handle; }
	int32_t GetTargetClass( void *o ) override { return O( o )->targetClass; }

	int32_t GetUnitType( void *o ) override { return O( o )->type; }
	int32_t GetUnitPlayer( void *o ) override { return O( o )->player; }
	int32_t GetUnitAIGroup( void *o ) override { return O( o )->aiGroup; }
	float	GetUnitHealth( void *o ) override { return O( o )->health; }
	float	GetUnitRadius( void *o ) override { return O( o )->radius; }
	int32_t GetMeleeWeapon( void *o ) override { return O( o )->melee; }
	int32_t GetRangedWeapon( void *o ) override { return O( o )->ranged; }
	int32_t GetMeleeHitEffect( void *o ) override { return O( o )->meleeHitEffect; }
	int32_t GetLaunchEffect( void *o ) override { return O( o )->launchEffect; }
	// Melee wins over forced: melee gives meleeDamage whatever forced is, a forced non-melee
	// attack gives rangedDamage, and the rest give modeDamage. All three default to 10, so a test
	// that checks which one was chosen must set them to different values.
	float	GetAttackDamage( void *o, bool melee, bool forced ) override {
		  return melee ? O( o )->meleeDamage : forced ? O( o )->rangedDamage :
														O( o )->modeDamage;
	}
	uint32_t RestartActionTimer( void *o ) override {
		Log( "RestartActionTimer %s", N( o ) );
		return O( o )->elapsed;
	}
	bool  HasGameplayEffect( void *o, int32_t type ) override { return O( o )->gameplayEffects.count( type ) != 0; }
	bool  IsDead( void *o ) override { return O( o )->dead; }
	bool  IsIncapacitated( void *o ) override { return O( o )->incapacitated; }
	// Needs both the flag and health at or below zero. With the flag set, health 50 and
	// healthAfterHit 0, it answers false before the hit and true after it, which lets a handler
	// see death begin as a result of its own damage.
	bool  IsDeathStarting( void *o ) override { return O( o )->deathStartingAfterHit && O( o )->health <= 0.0f; }
	bool  IsKnockbackImmune( void *o ) override { return O( o )->immune; }
	bool  IsOnObstacle( void *o ) override { return O( o )->onObstacle; }
	float GetLaunchSpeedZ( void *o ) override { return O( o )->launchSpeedZ; }
	// Fails for a bone the test gave no position, leaving out untouched, which exercises a
	// handler's fallback path.
	bool  GetBoneWorldPosition( void *o, int32_t bone, Q_Vector &out ) override {
		 bonesAsked.push_back( bone );
		 auto it = O( o )->bones.find( bone );
		 if ( it == O( o )->bones.end() ) {
			 return false;
		 }
		 out = it->second;
		 return true;
	}
	// Writes a default-constructed quaternion even when the bone is missing; the return value
	// alone tells whether it exists.
	bool GetBoneWorldOrientation( void *o, int32_t bone, Q_Quaternion &out ) override {
		out = Q_Quaternion();
		return O( o )->bones.count( bone ) != 0;
	}
	// The mask is compared for equality, not tested bit by bit, so 2 can match but 3 cannot. The
	// orientation lookup below ignores the mask and looks at hasMaskBone alone.
	bool GetBoneWorldPositionByMask( void *o, uint32_t mask, Q_Vector &out ) override {
		if ( mask != 2 || !O( o )->hasMaskBone ) {
			return false;
		}
		out = O( o )->maskBone;
		return true;
	}
	bool GetBoneWorldOrientationByMask( void *o, uint32_t, Q_Quaternion &out ) override {
		out = Q_Quaternion();
		return O( o )->hasMaskBone;
	}

	// Both outputs are written even when there is no suborder, so the caller sees type -1 together
	// with the false result.
	bool GetCurrentSuborder( void *o, int32_t &type, int32_t &target ) override {
		type = O( o )->suborderType;
		target = O( o )->suborderTarget;
		return type != -1;
	}
	void	FinishSuborder( void *o ) override { Log( "FinishSuborder %s", N( o ) ); }
	int32_t GetCurrentOrderType( void *o ) override { return O( o )->orderType; }
	bool	GetOrderMatrix( void *o, Q_Matrix &m ) override {
		   m = O( o )->orderMatrix;
		   return true;
	}
	bool IsAttackingPoint( void *o ) override { return O( o )->attackPoint; }
	bool GetTargetPoint( void *o, Q_Vector &p ) override {
		p = O( o )->targetPoint;
		return true;
	}
	void   *GetFirstTarget( void *o ) override { return O( o )->targets.empty() ? nullptr : O( o )->targets[0]; }
	int32_t GetTargetCount( void *o ) override { return static_cast<int32_t>( O( o )->targets.size() ); }
	// Indexes the vector directly, so i must lie between 0 and GetTargetCount minus 1.
	// GetFirstTarget is the call that copes with an empty list.
	void   *GetTarget( void *o, int32_t i ) override { return O( o )->targets[static_cast<size_t>( i )]; }
	// These state changes are recorded but not carried out: after BeginDying or EnterDeadState,
	// IsDead still returns whatever the dead field holds.
	void	BeginDeathEffect( void *o ) override { Log( "BeginDeathEffect %s", N( o ) ); }
	void	EnterCorpseState( void *o ) override { Log( "EnterCorpseState %s", N( o ) ); }
	void	BeginDying( void *o ) override { Log( "BeginDying %s", N( o ) ); }
	void	EnterDeadState( void *o ) override { Log( "EnterDeadState %s", N( o ) ); }
	// The kind must match as well as the handle, so asking GetUnitByHandle for a building's handle
	// gives null, just as an unknown handle does.
	void   *Find( int32_t h, ToolScriptOwnerKind kind ) {
		  auto it = handles.find( h );
		  return it != handles.end() && it->second->kind == kind ? it->second : nullptr;
	}
	void *GetUnitByHandle( int32_t h ) override { return Find( h, TSOWNER_UNIT ); }
	void *GetObjectByHandle( int32_t h ) override { return Find( h, TSOWNER_MAP_OBJECT ); }
	void *GetBuildingByHandle( int32_t h ) override { return Find( h, TSOWNER_BUILDING ); }
	// The sign is tested before the cast, since a negative slot such as -1 would turn into a huge
	// size_t.
	void *GetUnitBySlot( int32_t s ) override {
		return s >= 0 && static_cast<size_t>( s ) < units.size() ? units[static_cast<size_t>( s )] : nullptr;
	}

	// Logs first, then applies the scripted outcome. A hit from a on b for 10 damage with 500
	// elapsed and weapon 3 reads "ApplyUnitDamage a b 10 500 w3".
	void ApplyUnitDamage( void *a, void *t, float damage, uint32_t elapsed, int32_t weapon ) override {
		Log( "ApplyUnitDamage %s %s %.4g %u w%d", N( a ), N( t ), damage, elapsed, weapon );
		Hit( O( t ) );
	}
	// Unlike unit damage, this and ApplyBuildingDamage do not call Hit, so the target's health and
	// dead fields stay as they were.
	void ApplyObjectDamage( void *a, void *t, float damage, uint32_t elapsed, int32_t weapon ) override {
		Log( "ApplyObjectDamage %s %s %.4g %u w%d", N( a ), N( t ), damage, elapsed, weapon );
	}
	void ApplyBuildingDamage( void *a, void *t, float damage, uint32_t elapsed, const Q_Vector &p, const Q_Quaternion &,
							  int32_t weapon ) override {
		Log( "ApplyBuildingDamage %s %s %.4g %u (%g %g %g) w%d", N( a ), N( t ), damage, elapsed, p.x, p.y, p.z, weapon );
	}
	// Distance plays no part: every added unit with a handle takes the hit, except the attacker,
	// however far it is from the point. Leave a unit's handle at -1 to keep it out.
	void ApplyAreaDamage( void *a, const Q_Vector &p, float damage, int32_t weapon, uint32_t elapsed ) override {
		Log( "ApplyAreaDamage %s (%g %g %g) %.4g w%d %u", N( a ), p.x, p.y, p.z, damage, weapon, elapsed );
		for ( Object *u : units ) {
			if ( u->handle != -1 && u != a ) {
				Hit( u );
			}
		}
	}
	// Ignores the damage amount and copies the prepared results. A unit at health 40 with
	// healthAfterHit left at its default ends at 100, and a dead unit comes back to life unless
	// deadAfterHit is set, so a test must set these fields for each unit it expects to be hit.
	// Repeated hits give the same result.
	void Hit( Object *t ) {
		t->health = t->healthAfterHit;
		t->dead = t->deadAfterHit;
	}
	// The hook runs after the log line, so anything it logs appears behind the knockback. It can
	// change the unit, or other objects, in the middle of a handler; without a hook the unit stays
	// unchanged.
	void KnockBack( void *u, const Q_Vector &source, float range, float angle, bool flag ) override {
		Log( "KnockBack %s from (%g %g %g) range %g angle %.6g %d", N( u ), source.x, source.y, source.z, range, angle, flag );
		if ( onKnockBack ) {
			onKnockBack( O( u ) );
		}
	}
	void Drown( void *u ) override { Log( "Drown %s", N( u ) ); }
	void ResetAnimationSpeed( void *u ) override { Log( "ResetAnimationSpeed %s", N( u ) ); }
	void SetLanded( void *u ) override { Log( "SetLanded %s", N( u ) ); }
	void SetLoopSound( void *u, bool on ) override { Log( "SetLoopSound %s %d", N( u ), on ); }
	// The rectangle is stored but does not filter: the units in queryResult are offered in list
	// order whatever their position. A true result from the callback ends the walk, so later units
	// are not offered.
	void QueryUnits( float l, float t, float r, float b, ToolScriptUnitCallback callback, int32_t user ) override {
		queries++;
		rect[0] = l;
		rect[1] = t;
		rect[2] = r;
		rect[3] = b;
		for ( Object *u : queryResult ) {
			if ( callback( u, u->slot, user ) ) {
				break;
			}
		}
	}

	// The attempt is logged even when projectilesFail makes it return -1, and a failed launch uses
	// up no id. Both launch methods draw from the same counter, so a point launch followed by a
	// target launch yields 300 and 301.
	int32_t LaunchProjectile( int32_t w, const Q_Vector &target, const Q_Vector &start, int32_t player, void *unit, float damage,
							  uint32_t elapsed, bool alt ) override {
		Log( "LaunchProjectile w%d at (%g %g %g) from (%g %g %g) p%d %s %.4g %u alt%d", w, target.x, target.y, target.z,
			 start.x, start.y, start.z, player, N( unit ), damage, elapsed, alt );
		return projectilesFail ? -1 : nextProjectile++;
	}
	int32_t LaunchProjectileAtTarget( int32_t w, void *target, const Q_Vector &start, int32_t player, void *unit, float damage,
									  uint32_t elapsed, bool alt ) override {
		Log( "LaunchProjectileAtTarget w%d %s from (%g %g %g) p%d %s %.4g %u alt%d", w, N( target ), start.x, start.y, start.z,
			 player, N( unit ), damage, elapsed, alt );
		return projectilesFail ? -1 : nextProjectile++;
	}
	void  ClearProjectileTargets( int32_t p ) override { Log( "ClearProjectileTargets %d", p ); }
	void  AddProjectileTarget( int32_t p, int32_t h ) override { Log( "AddProjectileTarget %d %d", p, h ); }
	// Returns the prepared building, which is null by default, and does not fill it from the
	// arguments. The orientation is not logged, so a test cannot check it through the log.
	void *CreateBuilding( int32_t type, int32_t player, const Q_Vector &p, const Q_Quaternion &, int32_t slot,
						  bool flag ) override {
		Log( "CreateBuilding %d p%d (%g %g %g) slot %d %d", type, player, p.x, p.y, p.z, slot, flag );
		return building;
	}
	void SetBuildingAIGroup( void *b, int32_t g ) override { Log( "SetBuildingAIGroup %s %d", N( b ), g ); }
	void AddBuildingCorruption( void *b, int32_t v ) override { Log( "AddBuildingCorruption %s %d", N( b ), v ); }
	bool IsBuildingDead( void *b ) override { return O( b )->buildingDead; }
	void FireCatapultFromBone( void *b, int32_t bone ) override { Log( "FireCatapultFromBone %s %d", N( b ), bone ); }
	// Here the object itself plays the shot: its position is the point of impact and its shotValue
	// is the value handed to the impact calls.
	bool GetCatapultShot( void *o, Q_Vector &p, int32_t &value ) override {
		p = O( o )->position;
		value = O( o )->shotValue;
		return true;
	}
	void CatapultLargeImpact( const Q_Vector &p, int32_t v ) override { Log( "LargeImpact (%g %g %g) %d", p.x, p.y, p.z, v ); }
	void CatapultMediumImpact( const Q_Vector &p, int32_t v ) override { Log( "MediumImpact (%g %g %g) %d", p.x, p.y, p.z, v ); }
	void CatapultSmallImpact( const Q_Vector &p, int32_t v ) override { Log( "SmallImpact (%g %g %g) %d", p.x, p.y, p.z, v ); }
	void AddPositionEvent( uint32_t time, int32_t kind, const Q_Vector &p, int32_t v ) override {
		Log( "AddPositionEvent %u kind %d (%g %g %g) %d", time, kind, p.x, p.y, p.z, v );
	}
	void SetPassageActive( void *o, bool on ) override { Log( "SetPassageActive %s %d", N( o ), on ); }
	void DropUnitsFromObstacle( void *o, const Q_Vector &p, float r ) override {
		Log( "DropUnitsFromObstacle %s (%g %g %g) %g", N( o ), p.x, p.y, p.z, r );
	}
	void AddWindShockwave( const Q_Vector &p, float a, float b, float c ) override {
		Log( "AddWindShockwave (%g %g %g) %g %g %g", p.x, p.y, p.z, a, b, c );
	}

	void NotifyUnitEvent( void *o, int32_t e ) override { Log( "NotifyUnitEvent %s %d", N( o ), e ); }
	void NotifyMeleeHitBegin( void *o ) override { Log( "NotifyMeleeHitBegin %s", N( o ) ); }
	void NotifyMeleeHitEnd( void *o ) override { Log( "NotifyMeleeHitEnd %s", N( o ) ); }

	void PlayEffect( int32_t type, const Q_Vector &p, const Q_Quaternion & ) override {
		Log( "PlayEffect %d (%g %g %g)", type, p.x, p.y, p.z );
	}
	void	PlayEffectAt( int32_t type, const Q_Vector &p ) override { Log( "PlayEffectAt %d (%g %g %g)", type, p.x, p.y, p.z ); }
	int32_t CreateEffect( int32_t type ) override {
		Log( "CreateEffect %d", type );
		return nextEffect++;
	}
	void	AttachEffect( int32_t e, void *o ) override { Log( "AttachEffect %d %s", e, N( o ) ); }
	void	SetEffectPosition( int32_t e, const Q_Vector &p ) override { Log( "SetEffectPosition %d (%g %g %g)", e, p.x, p.y, p.z ); }
	void	FollowProjectile( int32_t e, int32_t p ) override { Log( "FollowProjectile %d %d", e, p ); }
	// A failed decal is still logged but returns -1 and leaves the counter alone, so the next
	// success gets the id the failed one would have had.
	int32_t CreateDecal( uint32_t time, int32_t type ) override {
		Log( "CreateDecal %u %d", time, type );
		return decalsFail ? -1 : nextDecal++;
	}
	void MoveDecal( int32_t d, const Q_Vector &p, float angle ) override {
		Log( "MoveDecal %d (%g %g %g) %.6g", d, p.x, p.y, p.z, angle );
	}
	void SetDecalLook( int32_t d, float o, float v, float x, float y ) override {
		Log( "SetDecalLook %d %g %g %g %g", d, o, v, x, y );
	}
	bool IsSoundFlagged( int32_t s ) override { return flaggedSounds.count( s ) != 0; }
	void PlaySound3D( int32_t s, const Q_Vector &p, int32_t user, float volume, float a, float b ) override {
		Log( "PlaySound3D %d (%g %g %g) %d %g %g %g", s, p.x, p.y, p.z, user, volume, a, b );
	}
	void PlaySound( int32_t s, float volume, int32_t user ) override { Log( "PlaySound %d %g %d", s, volume, user ); }
	void PlayUnitResponse3D( int32_t e, int32_t type, const Q_Vector &p ) override {
		Log( "PlayUnitResponse3D %d t%d (%g %g %g)", e, type, p.x, p.y, p.z );
	}

	bool IsUnitVisibleToLocal( void * ) override { return unitVisible; }
	bool IsPointVisibleToLocal( float, float ) override { return pointVisible; }
	// The coordinates are written even when the answer is off screen, and the world position is
	// ignored. With the fixed 800 by 600 render area below, the middle of the screen is 400, 300.
	bool ProjectToScreen( const Q_Vector &, float &x, float &y ) override {
		x = screen[0];
		y = screen[1];
		return onScreen;
	}
	void GetRenderAreaSize( float &w, float &h ) override {
		w = 800.0f;
		h = 600.0f;
	}
	bool IsScriptCameraActive() override { return scriptCamera; }
	// Leaves a log line although it changes nothing, so expected logs must include it. Both values
	// of script get the same cameraTarget; the logged flag shows which camera was asked for.
	bool GetCameraTarget( bool script, Q_Vector &t ) override {
		t = cameraTarget;
		Log( "GetCameraTarget %d", script );
		return true;
	}
	void StartCameraJitter( bool script, float duration, int32_t mode, float magnitude ) override {
		Log( "StartCameraJitter %d %g %d %.4g", script, duration, mode, magnitude );
	}

	uint32_t GetGameTime() override { return gameTime; }
	// The casts drop the fraction toward zero, so a query at 3.9, 7.2 finds the entry for 3, 7,
	// and -0.5 falls into column 0 rather than -1.
	int32_t	 GetSurfaceTypeAt( float x, float y ) override {
		 auto it = surfaceTypes.find( { static_cast<int32_t>( x ), static_cast<int32_t>( y ) } );
		 return it != surfaceTypes.end() ? it->second : 0;
	}
	float GetTerrainHeight( float, float ) override { return terrainHeight; }
	float GetSurfaceHeight( const Q_Vector & ) override { return surfaceHeight; }
	bool  IsUnderWater( float, float ) override { return underWater; }
	float GetWaterDepth( float, float ) override { return waterDepth; }
	void  SplashWater( float x, float y, float size, float strength, bool forced ) override {
		 Log( "SplashWater %g %g %g %g %d", x, y, size, strength, forced );
	}
	bool IsWalkablePoint( const Q_Vector & ) override { return walkable; }

	int32_t GetImpact( int32_t s, int32_t t ) override {
		auto it = impacts.find( { s, t } );
		return it != impacts.end() ? it->second : -1;
	}
	int32_t GetSurfaceEffect( int32_t t, int32_t s ) override {
		auto it = surfaces.find( { t, s } );
		return it != surfaces.end() ? it->second : -1;
	}
};

// Bytes of one command: the opcode, then the operands in order.
struct Command {
	std::vector<uint8_t> bytes;
	explicit Command( int32_t opcode ) { I( opcode ); }
	// Copies the four bytes in the machine's own order, with no padding. Returning the command
	// allows chaining: an opcode followed by F and B comes to 4 + 4 + 1 = 9 bytes. The order of
	// calls is the order of operands.
	Command &I( int32_t v ) {
		uint8_t b[4];
		memcpy( b, &v, 4 );
		bytes.insert( bytes.end(), b, b + 4 );
		return *this;
	}
	// Keeps the float's bit pattern instead of converting its value: 1.0f is stored as 0x3F800000,
	// not as the integer 1.
	Command &F( float v ) {
		int32_t i;
		memcpy( &i, &v, 4 );
		return I( i );
	}
	// Adds a single byte, so operands appended after it may start at an offset that is not a
	// multiple of four.
	Command &B( uint8_t v ) {
		bytes.push_back( v );
		return *this;
	}
	// Leaves the bytes unchanged, so the same command can be run again, for instance with another
	// owner or source. The result is whatever the executor returns.
	int32_t Run( void *owner, Q_ToolScriptSource source = TOOLSCRIPT_FROM_STEP ) const {
		return g_ToolScriptExecutor.Execute( bytes.data(), static_cast<uint32_t>( bytes.size() ), owner, source );
	}
};

// Installs rows as database table `table` for the holder's life.
template <class R>
class Table {
public:
	// Saves the current entry before replacing it. The installed pointer refers to the rows
	// member, not to the argument, so it stays valid as long as this holder lives. No rows
	// installs a null pointer with length 0. R must be a record type whose pointer converts to the
	// table's pointer type.
	Table( int table_, std::vector<R> rows_ ) : table( table_ ), rows( std::move( rows_ ) ) {
		savedRows = g_DatabaseTables[table];
		savedLength = g_DatabaseTableLengths[table];
		g_DatabaseTables[table] = rows.empty() ? nullptr : rows.data();
		g_DatabaseTableLengths[table] = static_cast<uint32_t>( rows.size() );
	}
	// Puts back what the constructor found. Two holders for the same table must therefore end in
	// reverse order of creation, as nested local variables do.
	~Table() {
		g_DatabaseTables[table] = savedRows;
		g_DatabaseTableLengths[table] = savedLength;
	}
	// A copy would restore the table a second time, while the installed pointer would still refer
	// to the first holder's rows.
	Table( const Table & ) = delete;
	Table		   &operator=( const Table			&) = delete;
	// Lets a test edit values between runs, and the change shows at once because the table points
	// at these elements. Keep the number of rows fixed: pointer and length were taken in the
	// constructor, and growing the vector may move its storage.
	std::vector<R> &Rows() { return rows; }

private:
	int				table;
	std::vector<R>	rows;
	DatabaseRecord *savedRows;
	uint32_t		savedLength;
};

} // namespace tsfake
