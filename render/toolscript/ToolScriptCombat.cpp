/*
 * Turns tool-script combat commands and direct attack-hit calls into damage, throws, landings,
 * projectiles and a raised building. Handlers check that a game is installed and that the owner is
 * a unit, then reach game state through ToolScriptGame. For attack hits, the owner's current
 * suborder supplies the target handle and selects the unit, object or building routine. The two
 * knock-backs collect slots in the shared g_FoundUnits, copy them to a local array and pass each
 * slot through Throwable. The order of random draws matters, because a draw added, dropped or
 * moved changes the values later users of that stream receive.
 */
#include "app/GameRandom.h"
#include "render/models/Q_ModelInstance.h"
#include "render/toolscript/ToolScriptHandlers.h"
#include "render/toolscript/ToolScriptInternal.h"

/*
===============================================================================

	The combat handlers: attack hits, knock-back, impact and landing
	effects, projectile launch and the building raised by an order. The
	gameplay ones draw only from game streams 7 (knock-back angles) and 12
	(hit effects), in query-list order.

===============================================================================
*/

static bool IsUnit( ToolScriptGame *game, void *owner ) {
	// The null tests come first, so a handler may dereference game once this has returned true.
	return game != nullptr && owner != nullptr && game->GetOwnerKind( owner ) == TSOWNER_UNIT;
}

// The attacker's bone position and orientation.
static void BoneOf( ToolScriptGame &game, void *unit, int32_t bone, Q_Vector &p, Q_Quaternion &q ) {
	game.GetBoneWorldPosition( unit, bone, p );
	game.GetBoneWorldOrientation( unit, bone, q );
}

// Type -1 means no effect, so table and weapon values can be passed in unchecked.
static void PlayEffectIf( ToolScriptGame &game, int32_t type, const Q_Vector &p, const Q_Quaternion &q ) {
	if ( type != -1 ) {
		game.PlayEffect( type, p, q );
	}
}

/* ==== Attack hit ==== */

/*
================
HitUnit

Between the melee-hit notifications, always paired.
================
*/
static void HitUnit( ToolScriptGame &game, void *attacker, int32_t targetHandle, int32_t bone ) {
	game.NotifyMeleeHitBegin( attacker );
	const int32_t	 weapon = game.GetMeleeWeapon( attacker );
	ToolScriptWeapon w;
	void			*target = nullptr;
	Q_Vector		 from;
	Q_Vector		 to;
	// A missing weapon row or target skips the block instead of returning, so the closing
	// notification below is still sent. An early return added inside would break the pair.
	if ( ToolScriptReadWeapon( weapon, w ) && ( target = game.GetUnitByHandle( targetHandle ) ) != nullptr ) {
		game.GetPosition( attacker, from );
		game.GetPosition( target, to );
		// Positive when the attacker stands higher. The difference is held within the weapon's
		// height limit on both sides, so with a limit of 4 a drop of 6 counts as 4.
		float dz = from.z - to.z;
		if ( dz > w.heightLimit ) {
			dz = w.heightLimit;
		}
		if ( dz < -w.heightLimit ) {
			dz = -w.heightLimit;
		}
		// Each unit of height adds its percentage: dz 4 with uphillPercent 10 gives 1.4. Below the
		// target dz is negative and the minus sign cancels that, so the sign of downhillPercent
		// alone decides gain or loss: dz -4 with -10 gives 0.6.
		const float			factor = dz > 0.0f ? 1.0f + dz * static_cast<float>( w.uphillPercent ) / 100.0f : 1.0f - dz * static_cast<float>( w.downhillPercent ) / 100.0f;
		// Reading the elapsed milliseconds also restarts the timer, so call this once per hit and
		// reuse the value.
		const uint32_t		elapsed = game.RestartActionTimer( attacker );
		// May be null. Damage is applied regardless, and only the sound and effects taken from the
		// row are dropped.
		const ImpactRecord *impact = ToolScriptImpactRow( game, w.strikeClass, game.GetTargetClass( target ) );
		const float			damage = game.GetAttackDamage( attacker, true, false ) * factor;
		// An area weapon strikes around the target's position and does not name the target, which
		// is then reached only through the area.
		if ( w.areaRadius > 0.0f ) {
			game.ApplyAreaDamage( attacker, to, damage, weapon, elapsed );
		} else {
			game.ApplyUnitDamage( attacker, target, damage, elapsed, weapon );
		}
		Q_Vector	 p;
		Q_Quaternion q;
		BoneOf( game, attacker, bone, p, q );
		if ( impact != nullptr ) {
			ToolScriptPlaySoundAt( game, impact->value3, p );
		}
		// Drawn before impact is tested, so stream 12 advances once per resolved hit whether or
		// not a row exists. Moving the draw behind the null test would shift later results.
		const int32_t k = g_RandomStreams[12].GetIntInRange( 0, 3 );
		if ( k == 0 && impact != nullptr ) {
			PlayEffectIf( game, impact->value4, p, q );
			if ( impact->value5 != -1 ) {
				// The attacker's bone is the fallback: if the target has no bone matching the
				// mask, the effect still plays, at the attacker's bone.
				Q_Vector	 p2 = p;
				Q_Quaternion q2 = q;
				if ( game.GetBoneWorldPositionByMask( target, 2, p2 ) ) {
					game.GetBoneWorldOrientationByMask( target, 2, q2 );
				}
				game.PlayEffect( impact->value5, p2, q2 );
			}
		}
		PlayEffectIf( game, game.GetMeleeHitEffect( attacker ), p, q );
		// Health is read after the damage call, so the blow that brings the target to zero already
		// takes this branch.
		if ( game.GetUnitHealth( target ) <= 0.0f ) {
			Q_ModelInstance *m = game.GetModelInstance( attacker );
			if ( m != nullptr ) {
				m->SetChildModelsVisibleByFlags( true, 2, 0, true, true );
				m->SetChildModelsVisibleByFlags( true, 1, 0, true, true );
			}
			game.GetPosition( attacker, from );
			game.PlayUnitResponse3D( 8, game.GetUnitType( attacker ), from );
			if ( game.IsDeathStarting( target ) ) {
				game.BeginDeathEffect( target );
			}
			// Asked after the death effect has begun, so a state change made by that call counts.
			// A target at zero health that is not yet dead leaves the attacker's suborder running.
			if ( game.IsDead( target ) ) {
				game.EnterCorpseState( target );
				game.FinishSuborder( attacker );
			}
		}
	}
	game.NotifyMeleeHitEnd( attacker );
}

// Works like HitUnit but without height factor, random draw or melee notifications. Damage follows
// the attack mode, while the strike class and area radius still come from the melee weapon.
static void HitObject( ToolScriptGame &game, void *attacker, int32_t targetHandle, int32_t bone ) {
	void *object = game.GetObjectByHandle( targetHandle );
	if ( object == nullptr ) {
		return;
	}
	const uint32_t	 elapsed = game.RestartActionTimer( attacker );
	const float		 damage = game.GetAttackDamage( attacker, false, false );
	const int32_t	 weapon = game.GetMeleeWeapon( attacker );
	ToolScriptWeapon w;
	if ( !ToolScriptReadWeapon( weapon, w ) ) {
		return;
	}
	Q_Vector	 p;
	Q_Quaternion q;
	BoneOf( game, attacker, bone, p, q );
	if ( w.areaRadius > 0.0f ) {
		Q_Vector at;
		game.GetPosition( object, at );
		game.ApplyAreaDamage( attacker, at, damage, weapon, elapsed );
	} else {
		game.ApplyObjectDamage( attacker, object, damage, elapsed, weapon );
	}
	const ImpactRecord *impact = ToolScriptImpactRow( game, w.strikeClass, game.GetTargetClass( object ) );
	// With a row present, value4 plays on every hit here, whereas HitUnit lets a draw decide.
	if ( impact != nullptr ) {
		ToolScriptPlaySoundAt( game, impact->value3, p );
		PlayEffectIf( game, impact->value4, p, q );
	}
}

// Uses no impact row, so it plays no sound or effect itself. The attacker's bone gives the point
// of the blow, and an area weapon is centred there, not on the building's position.
static void HitBuilding( ToolScriptGame &game, void *attacker, int32_t targetHandle, int32_t bone ) {
	void *building = game.GetBuildingByHandle( targetHandle );
	if ( building == nullptr ) {
		return;
	}
	const uint32_t	 elapsed = game.RestartActionTimer( attacker );
	const float		 damage = game.GetAttackDamage( attacker, false, false );
	const int32_t	 weapon = game.GetMeleeWeapon( attacker );
	ToolScriptWeapon w;
	if ( !ToolScriptReadWeapon( weapon, w ) ) {
		return;
	}
	Q_Vector	 p;
	Q_Quaternion q;
	BoneOf( game, attacker, bone, p, q );
	if ( w.areaRadius > 0.0f ) {
		game.ApplyAreaDamage( attacker, p, damage * static_cast<float>( elapsed ) * 0.001f, weapon, elapsed );
	} else {
		game.ApplyBuildingDamage( attacker, building, damage, elapsed, p, q, weapon );
	}
}

// The handle means nothing without the suborder type: 10 names a building, 11 an object and 12 a
// unit. Requiring type to equal wanted keeps a handle of one kind from being looked up as another.
static void HitBySuborder( void *attacker, int32_t bone, int32_t wanted ) {
	ToolScriptGame *game = GetToolScriptGame();
	int32_t			type = -1;
	int32_t			target = -1;
	if ( !IsUnit( game, attacker ) || !game->GetCurrentSuborder( attacker, type, target ) || type != wanted ) {
		return;
	}
	switch ( type ) {
		case 10:
			HitBuilding( *game, attacker, target, bone );
			break;
		case 11:
			HitObject( *game, attacker, target, bone );
			break;
		case 12:
			HitUnit( *game, attacker, target, bone );
			break;
	}
}

// Does nothing unless the current suborder is of type 12. Unlike ToolScriptAttackHit, this path
// and its two siblings do not send unit event 4.
void ToolScriptAttackHitUnit( void *attacker, int32_t bone ) {
	HitBySuborder( attacker, bone, 12 );
}

void ToolScriptAttackHitObject( void *attacker, int32_t bone ) {
	HitBySuborder( attacker, bone, 11 );
}

void ToolScriptAttackHitBuilding( void *attacker, int32_t bone ) {
	HitBySuborder( attacker, bone, 10 );
}

/*
================
ToolScriptAttackHit

The animation-event notification goes first, whatever follows; the operands are read before it, since
what it triggers may run other commands.
================
*/
int32_t ToolScriptAttackHit( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   first = 0;
	int32_t			   bone = 0;
	const bool		   read = in.Int( first ) && in.Int( bone );
	ToolScriptGame	  *game = GetToolScriptGame();
	if ( !IsUnit( game, owner ) ) {
		return 0;
	}
	game->NotifyUnitEvent( owner, 4 );
	int32_t type = -1;
	int32_t target = -1;
	// The suborder is fetched after the notification, so if the event changed it, the new target
	// is the one hit.
	if ( !read || !game->GetCurrentSuborder( owner, type, target ) ) {
		return 0;
	}
	switch ( type ) {
		case 10:
			HitBuilding( *game, owner, target, bone );
			break;
		case 11:
			HitObject( *game, owner, target, bone );
			break;
		case 12:
			HitUnit( *game, owner, target, bone );
			break;
	}
	return 0;
}

/* ==== Knock-back ==== */

// Whether a found unit is thrown: not the owner, alive, capable and not immune.
static void *Throwable( ToolScriptGame &game, int32_t slot, void *owner ) {
	void *u = game.GetUnitBySlot( slot );
	// The null test must stay first, since the remaining tests hand the pointer to the game.
	if ( u == nullptr || u == owner || game.IsDead( u ) || game.IsIncapacitated( u ) || game.IsKnockbackImmune( u ) ) {
		return nullptr;
	}
	return u;
}

/*
================
ToolScriptKnockBackFromBone

The query's square is the only distance check: units in its corners are thrown too.
================
*/
int32_t ToolScriptKnockBackFromBone( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	float			   r = 0.0f;
	float			   range = 0.0f;
	float			   angle = 0.0f;
	float			   variance = 0.0f;
	ToolScriptGame	  *game = GetToolScriptGame();
	// Operands are consumed in this order, and the first failed read ends the chain, so an
	// incomplete command throws nobody.
	if ( !in.Int( bone ) || !in.Float( r ) || !in.Float( range ) || !in.Float( angle ) || !in.Float( variance ) ||
		 !IsUnit( game, owner ) ) {
		return 0;
	}
	Q_Vector c;
	game->GetBoneWorldPosition( owner, bone, c );
	// The list is shared with other queries, so entries left from an earlier one would be thrown
	// as well.
	g_FoundUnits.Clear();
	// The rectangle goes left, top, right, bottom, with top at the larger y. A bone at (10, 20)
	// with r 5 gives 5, 25, 15, 15.
	game->QueryUnits( c.x - r, c.y + r, c.x + r, c.y - r, CollectUnitsCallback, 0 );
	int32_t	 found[TOOLSCRIPT_MAX_FOUND];
	uint32_t count = 0;
	ToolScriptCopyFoundUnits( found, TOOLSCRIPT_MAX_FOUND, count );
	Q_Vector source;
	// The search is centred on the bone, but units are thrown relative to the owner's own
	// position.
	game->GetPosition( owner, source );
	const bool marked = game->GetUnitType( owner ) == 31;
	for ( uint32_t i = 0; i < count; i++ ) {
		void *u = Throwable( *game, found[i], owner );
		if ( u == nullptr ) {
			continue;
		}
		// One draw per unit actually thrown: angle 45 with variance 10 gives 35 to 55. Skipped
		// units draw nothing, so changing the tests in Throwable also shifts later stream 7
		// values.
		game->KnockBack( u, source, range, angle + g_RandomStreams[7].GetFloatInRange( -variance, variance ), true );
		if ( marked ) {
			const int32_t effect = game->CreateEffect( 115 );
			if ( effect != -1 ) {
				// Once attached, the effect releases itself when its engine effect ends, so the id
				// need not be kept.
				game->AttachEffect( effect, u );
			}
		}
	}
	return 0;
}

/* ==== Impact effects ==== */

int32_t ToolScriptImpactEffects( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	ToolScriptGame	  *game = GetToolScriptGame();
	if ( !in.Int( bone ) || !IsUnit( game, owner ) ) {
		return 0;
	}
	Q_Vector at;
	Q_Vector p;
	game->GetPosition( owner, at );
	game->GetBoneWorldPosition( owner, bone, p );
	const int32_t			 type = game->GetUnitType( owner );
	// The surface is sampled under the unit's position, while the effect, sound and decal are
	// placed at the bone.
	const ElevenValueRecord *s = ToolScriptSurfaceRow( *game, type, game->GetSurfaceTypeAt( at.x, at.y ) );
	if ( s != nullptr ) {
		if ( ImpactEffect( *s ) != -1 ) {
			game->PlayEffectAt( ImpactEffect( *s ), p );
		}
		ToolScriptPlaySoundAt( *game, ImpactSound( *s ), p );
		const DecalTypeRecord *look = ToolScriptRow<DecalTypeRecord>( 49, ImpactDecal( *s ) );
		if ( ImpactDecal( *s ) != -1 ) {
			const int32_t decal = game->CreateDecal( game->GetGameTime(), ImpactDecal( *s ) );
			if ( decal != -1 ) {
				game->MoveDecal( decal, p, 0.0f );
				// A decal type without a row in table 49 is still created and moved, just without
				// a look being set.
				if ( look != nullptr ) {
					game->SetDecalLook( decal, look->field28, look->field29, look->field12, look->field14 );
				}
			}
		}
	}
	// Independent of the surface row above, so it also runs when none was found.
	if ( game->HasGameplayEffect( owner, 47 ) ) {
		const int32_t targetClass = game->GetTargetClass( owner );
		// GetImpact accepts only indexes inside 18 x 16. Strike class 17 is the last valid one,
		// and a class of -1 becomes row -1 here instead of reaching the lookup.
		const int32_t row = targetClass >= 0 && targetClass < 16 ? game->GetImpact( 17, targetClass ) : -1;
		if ( row != -1 ) {
			const ImpactRecord *impact = ToolScriptRow<ImpactRecord>( 84, row );
			if ( impact != nullptr && impact->value4 != -1 ) {
				game->PlayEffectAt( impact->value4, p );
			}
			game->PlayUnitResponse3D( 2, type, p );
		}
	}
	return 0;
}

/* ==== Landing ==== */

int32_t ToolScriptKnockBackLanding( const uint8_t *, uint32_t, void *owner ) {
	ToolScriptGame *game = GetToolScriptGame();
	if ( !IsUnit( game, owner ) || game->IsDead( owner ) || game->IsIncapacitated( owner ) || game->IsReleased( owner ) ) {
		return 0;
	}
	game->ResetAnimationSpeed( owner );
	game->SetLanded( owner );
	Q_Vector p;
	game->GetPosition( owner, p );
	const bool	  onObstacle = game->IsOnObstacle( owner );
	const int32_t type = game->GetUnitType( owner );
	// A unit on an obstacle above water takes the dry branch: no splash and no drowning.
	if ( game->IsUnderWater( p.x, p.y ) && !onObstacle ) {
		const float vz = game->GetLaunchSpeedZ( owner );
		// Strength uses the size of the vertical speed whatever its direction, so -8 and 8 both
		// give 24.
		game->SplashWater( p.x, p.y, game->GetUnitRadius( owner ), ( vz < 0.0f ? -vz : vz ) * 3.0f, true );
		// Lifts the point to the water surface: terrain at 2 with depth 3 gives 5. The effect and
		// the walkable test below both use this raised point.
		p.z = game->GetTerrainHeight( p.x, p.y ) + game->GetWaterDepth( p.x, p.y );
		game->PlayEffectAt( 88, p );
		if ( !game->IsWalkablePoint( p ) ) {
			game->Drown( owner );
		}
	} else {
		game->PlayUnitResponse3D( 7, type, p );
		int32_t surface = game->GetSurfaceTypeAt( p.x, p.y );
		// Reached with some depth when the point does not count as under water; surface 3 then
		// replaces the terrain's own type for the landing sound.
		if ( game->GetWaterDepth( p.x, p.y ) > 0.0f && !onObstacle ) {
			surface = 3;
		}
		const ElevenValueRecord *s = ToolScriptSurfaceRow( *game, type, surface );
		if ( s != nullptr ) {
			ToolScriptPlaySoundAt( *game, LandingSound( *s ), p );
		}
	}
	game->NotifyUnitEvent( owner, 5 );
	game->NotifyUnitEvent( owner, 5 );
	return 0;
}

/* ==== Projectile launch ==== */

static int32_t Launch( const uint8_t *operands, uint32_t bytes, void *owner, bool alternative ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	ToolScriptGame	  *game = GetToolScriptGame();
	if ( !in.Int( bone ) || !IsUnit( game, owner ) ) {
		return 0;
	}
	const int32_t weapon = game->GetRangedWeapon( owner );
	// Leaves before the timer is restarted, so a unit without a ranged weapon keeps its elapsed
	// time.
	if ( weapon == -1 ) {
		return 0;
	}
	const uint32_t elapsed = game->RestartActionTimer( owner );
	Q_Vector	   start;
	game->GetBoneWorldPosition( owner, bone, start );
	// The forced flag selects the ranged weapon's damage whatever the attack mode is.
	const float	  damage = game->GetAttackDamage( owner, false, true );
	const int32_t player = game->GetUnitPlayer( owner );
	int32_t		  projectile = -1;
	Q_Vector	  point;
	// Attacking a point ignores unit targets. A first target that is missing or already released
	// also leads to the point launch below.
	void		 *first = game->IsAttackingPoint( owner ) ? nullptr : game->GetFirstTarget( owner );
	if ( first != nullptr && !game->IsReleased( first ) ) {
		projectile = game->LaunchProjectileAtTarget( weapon, first, start, player, owner, damage, elapsed, alternative );
		if ( projectile != -1 ) {
			// Emptied first so the list holds only the owner's unreleased targets, stored as
			// handles, not pointers.
			game->ClearProjectileTargets( projectile );
			const int32_t n = game->GetTargetCount( owner );
			for ( int32_t i = 0; i < n; i++ ) {
				void *t = game->GetTarget( owner, i );
				if ( t != nullptr && !game->IsReleased( t ) ) {
					game->AddProjectileTarget( projectile, game->GetHandle( t ) );
				}
			}
		}
	} else {
		game->GetTargetPoint( owner, point );
		projectile = game->LaunchProjectile( weapon, point, start, player, owner, damage, elapsed, alternative );
	}
	// Sent even when the launch returned -1; only the launch effect below needs a real projectile.
	game->NotifyUnitEvent( owner, alternative ? 33 : 13 );
	const int32_t effectType = game->GetLaunchEffect( owner );
	if ( effectType != -1 && projectile != -1 ) {
		const int32_t effect = game->CreateEffect( effectType );
		if ( effect != -1 ) {
			game->SetEffectPosition( effect, start );
			game->FollowProjectile( effect, projectile );
		}
	}
	return 0;
}

int32_t ToolScriptLaunchProjectile( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return Launch( operands, bytes, owner, false );
}

int32_t ToolScriptLaunchProjectileAlt( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return Launch( operands, bytes, owner, true );
}

/* ==== Building raised by an order ==== */

int32_t ToolScriptPlaceOrderBuilding( const uint8_t *, uint32_t, void *owner ) {
	ToolScriptGame *game = GetToolScriptGame();
	Q_Matrix		m;
	// The matrix is fetched only for order type 15, and m is not used unless that fetch succeeded.
	if ( !IsUnit( game, owner ) || game->GetCurrentOrderType( owner ) != 15 || !game->GetOrderMatrix( owner, m ) ) {
		return 0;
	}
	Q_Vector p;
	m.GetTranslation( p );
	// The order's height is replaced by that of the walkable surface, while the orientation still
	// comes from the matrix.
	p.z = game->GetSurfaceHeight( p );
	const Q_Quaternion q( m );
	game->PlayEffectAt( 57, p );
	const int32_t player = game->GetUnitPlayer( owner );
	void		 *building = game->CreateBuilding( 1, player, p, q, -1, true );
	// Effect 57 has already played by now, but without a building nobody is thrown.
	if ( building == nullptr ) {
		return 0;
	}
	game->SetBuildingAIGroup( building, game->GetUnitAIGroup( owner ) );
	game->AddBuildingCorruption( building, 0 );
	g_FoundUnits.Clear();
	// Covers a 10 by 10 square around the building; player is handed to the callback as its user
	// value.
	game->QueryUnits( p.x - 5.0f, p.y + 5.0f, p.x + 5.0f, p.y - 5.0f, CollectOtherPlayersUnitsCallback, player );
	int32_t	 found[TOOLSCRIPT_MAX_FOUND];
	uint32_t count = 0;
	ToolScriptCopyFoundUnits( found, TOOLSCRIPT_MAX_FOUND, count );
	g_FoundUnits.Clear();
	Q_Vector source;
	game->GetPosition( owner, source );
	for ( uint32_t i = 0; i < count; i++ ) {
		void *u = Throwable( *game, found[i], owner );
		// Units of type 31 are skipped before the draw, so they use up no stream 7 value.
		if ( u == nullptr || game->GetUnitType( u ) == 31 ) {
			continue;
		}
		// The angle falls between 30 and 50, and the throw is relative to the owner's position,
		// not the building's.
		game->KnockBack( u, source, 5.0f, 45.0f + g_RandomStreams[7].GetFloatInRange( -15.0f, 5.0f ), true );
	}
	return 0;
}
