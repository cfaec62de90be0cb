/*
 * Passes script calls for dialogue portraits and effects on to the callbacks in g_ScriptServices.
 * The left and right portrait exports come in pairs that meet in shared helpers, which filter bad
 * numbers and unknown actors before one callback receives a side, an operation and its values. The
 * position and waypoint forms of effect playing all end in PlayEffect, which hands back a token
 * that EffectKillEffect later takes to stop the effect. A callback that is not set turns its
 * export into a no-op, but a fade that was asked to wait still waits.
 */
#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

/*
===============================================================================

	Dialogue-portrait and effect exports

	The portraits are presentation. A played effect is known to the script
	by its script token, which counts alike on every machine whether or not
	an effect is drawn there; the portrait fades wait only the time the
	script asks for, never the fade's own.

===============================================================================
*/

namespace {

// The same limit as DIALOGUE_ACTOR_COUNT in the dialogue exports; change both together, or a
// portrait and its spoken line would accept different actors.
constexpr uint32_t DIALOGUE_ACTORS = 38;
// Lies outside the actor range but is still let through by PortraitActor, unlike other values from
// 38 up.
constexpr uint32_t NO_ACTOR = 0xFFFFFFFFu;
constexpr uint32_t NO_EFFECT = 0xFFFFFFFFu;
constexpr float	   DEGREES_TO_RADIANS = 0.017453292f;
// Keeps a clamped effect position strictly inside the map edges, in world units.
constexpr float	   MAP_INSET = 0.01f;

// The values 0 and 1 go to the portrait callback as they are, so reordering them would swap the
// sides.
enum PortraitSide : int32_t {
	LEFT,
	RIGHT
};

// The meaning of a, b and alpha depends on op: a carries the show flag, the packed colour, the
// actor or the fade time, and whatever an operation does not use stays 0.
void Portrait( int32_t side, int32_t op, uint32_t a = 0, uint32_t b = 0, float alpha = 0.0f ) {
	if ( g_ScriptServices.portrait != nullptr ) {
		g_ScriptServices.portrait( side, op, a, b, alpha );
	}
}

void PortraitAlpha( int32_t side, int32_t op, float alpha ) {
	if ( ScriptFinite( alpha ) ) {
		Portrait( side, op, 0, 0, alpha );
	}
}

// An actor that is neither below 38 nor NO_ACTOR leaves the portrait as it was. A unit that no
// longer resolves is replaced by SCRIPT_NO_UNIT, so the actor is still set and the callback gets
// no stale id.
void PortraitActor( int32_t side, uint32_t actor, uint32_t unitId ) {
	if ( actor >= DIALOGUE_ACTORS && actor != NO_ACTOR ) {
		return;
	}
	Portrait( side, SCRIPT_PORTRAIT_ACTOR, actor, ScriptResolveUnit( unitId ) != nullptr ? unitId : SCRIPT_NO_UNIT );
}

// With a size of 512, -3 becomes 0.01, 512 becomes 511.99 and 100 stays 100.
float Inside( float v, float size ) {
	if ( v < MAP_INSET ) {
		return MAP_INSET;
	}
	return v > size - MAP_INSET ? size - MAP_INSET : v;
}

// The token of the effect started at the position (x and y kept inside the map); NO_EFFECT when refused.
uint32_t PlayEffect( uint32_t type, float x, float y, float z, float angle ) {
	// Types above 0x7FFFFFFF would turn negative in the cast to int32_t below. The finite test
	// must come before the clamp, because a NaN fails both comparisons in Inside and would pass
	// through unchanged.
	if ( type == NO_EFFECT || type > 0x7FFFFFFFu || !ScriptFinite( x, y ) || !ScriptFinite( z, angle ) || g_ScriptServices.playEffect == nullptr ) {
		return NO_EFFECT;
	}
	// Without a terrain there are no bounds to clamp to, and the position is used as given; z is
	// not clamped in either case.
	if ( g_LevelTerrain != nullptr ) {
		x = Inside( x, g_LevelTerrain->GetWorldWidth() );
		y = Inside( y, g_LevelTerrain->GetWorldHeight() );
	}
	const float p[3] = { x, y, z };
	// Scripts give degrees and the callback takes radians: 90 becomes about 1.5708.
	return g_ScriptServices.playEffect( static_cast<int32_t>( type ), p, angle * DEGREES_TO_RADIANS );
}

} // namespace

void BattleScriptInterface::DialogueEnableRightPortrait( bool on ) {
	Portrait( RIGHT, SCRIPT_PORTRAIT_SHOW, on ? 1 : 0 );
}

void BattleScriptInterface::DialogueEnableLeftPortrait( bool on ) {
	Portrait( LEFT, SCRIPT_PORTRAIT_SHOW, on ? 1 : 0 );
}

void BattleScriptInterface::DialogueSetRightPortraitActor( unsigned int actor, unsigned int unitId ) {
	PortraitActor( RIGHT, actor, unitId );
}

void BattleScriptInterface::DialogueSetLeftPortraitActor( unsigned int actor, unsigned int unitId ) {
	PortraitActor( LEFT, actor, unitId );
}

void BattleScriptInterface::DialogueSetRightPortraitColor( const Q_Color &colour ) {
	Portrait( RIGHT, SCRIPT_PORTRAIT_COLOR, colour.value );
}

void BattleScriptInterface::DialogueSetLeftPortraitColor( const Q_Color &colour ) {
	Portrait( LEFT, SCRIPT_PORTRAIT_COLOR, colour.value );
}

void BattleScriptInterface::DialogueSetRightPortraitBackgroundAlpha( float alpha ) {
	PortraitAlpha( RIGHT, SCRIPT_PORTRAIT_BACKGROUND_ALPHA, alpha );
}

void BattleScriptInterface::DialogueSetLeftPortraitBackgroundAlpha( float alpha ) {
	PortraitAlpha( LEFT, SCRIPT_PORTRAIT_BACKGROUND_ALPHA, alpha );
}

void BattleScriptInterface::DialogueSetRightPortraitUnitAlpha( float alpha ) {
	PortraitAlpha( RIGHT, SCRIPT_PORTRAIT_UNIT_ALPHA, alpha );
}

void BattleScriptInterface::DialogueSetLeftPortraitUnitAlpha( float alpha ) {
	PortraitAlpha( LEFT, SCRIPT_PORTRAIT_UNIT_ALPHA, alpha );
}

/*
================
BattleScriptInterface::DialogueFadeRightPortraitBackgroundToAlpha

The fade is presentation; the wait is the script's own waitMs, so that it ends at the same step everywhere.
================
*/
void BattleScriptInterface::DialogueFadeRightPortraitBackgroundToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs ) {
	// A refused alpha skips the wait as well, so the script carries on at once.
	if ( !ScriptFinite( alpha ) ) {
		return;
	}
	// The fade has to start before the wait, since WaitGameTime parks the script. With ms 2000 and
	// waitMs 500 the script resumes after 0.5 s while the fade still has 1.5 s to run.
	Portrait( RIGHT, SCRIPT_PORTRAIT_FADE_BACKGROUND, ms, 0, alpha );
	if ( wait ) {
		WaitGameTime( static_cast<float>( waitMs ) * 0.001f );
	}
}

void BattleScriptInterface::DialogueFadeLeftPortraitBackgroundToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs ) {
	if ( !ScriptFinite( alpha ) ) {
		return;
	}
	Portrait( LEFT, SCRIPT_PORTRAIT_FADE_BACKGROUND, ms, 0, alpha );
	if ( wait ) {
		WaitGameTime( static_cast<float>( waitMs ) * 0.001f );
	}
}

void BattleScriptInterface::DialogueFadeRightPortraitUnitToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs ) {
	if ( !ScriptFinite( alpha ) ) {
		return;
	}
	Portrait( RIGHT, SCRIPT_PORTRAIT_FADE_UNIT, ms, 0, alpha );
	if ( wait ) {
		WaitGameTime( static_cast<float>( waitMs ) * 0.001f );
	}
}

void BattleScriptInterface::DialogueFadeLeftPortraitUnitToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs ) {
	if ( !ScriptFinite( alpha ) ) {
		return;
	}
	Portrait( LEFT, SCRIPT_PORTRAIT_FADE_UNIT, ms, 0, alpha );
	if ( wait ) {
		WaitGameTime( static_cast<float>( waitMs ) * 0.001f );
	}
}

void BattleScriptInterface::EffectPlayPosition( unsigned int effectType, Q_Vector &position, unsigned int &effect ) {
	effect = PlayEffect( effectType, position.x, position.y, position.z, 0.0f );
}

void BattleScriptInterface::EffectPlayPosition( unsigned int effectType, Q_Vector &position, float angle, unsigned int &effect ) {
	effect = PlayEffect( effectType, position.x, position.y, position.z, angle );
}

// The float argument selects the overload with an angle, which does the work.
void BattleScriptInterface::EffectPlayWayPoint( unsigned int effectType, unsigned int waypointId, unsigned int &effect ) {
	EffectPlayWayPoint( effectType, waypointId, 0.0f, effect );
}

void BattleScriptInterface::EffectPlayWayPoint( unsigned int effectType, unsigned int waypointId, float angle, unsigned int &effect ) {
	float x, y, z;
	GetWaypoint( waypointId, x, y, z );
	// The waypoint's own z is the effect's height; it is not replaced by the ground height.
	effect = PlayEffect( effectType, x, y, z, angle );
}

void BattleScriptInterface::EffectKillEffect( unsigned int effect ) {
	// A script may pass on the result of a refused play unchecked: NO_EFFECT is dropped here.
	if ( effect != NO_EFFECT && g_ScriptServices.killEffect != nullptr ) {
		g_ScriptServices.killEffect( effect );
	}
}

// Size 2 x strength, forced.
void BattleScriptInterface::EffectSplashWater( float x, float y, float strength ) {
	// A strength of 3 gives a size of 6, with the strength itself passed on as 3.
	if ( ScriptFinite( x, y ) && ScriptFinite( strength ) && g_ScriptServices.splashWater != nullptr ) {
		g_ScriptServices.splashWater( x, y, 2.0f * strength, strength );
	}
}
