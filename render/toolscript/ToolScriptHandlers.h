#ifndef RENDER_TOOLSCRIPT_TOOLSCRIPTHANDLERS_H
#define RENDER_TOOLSCRIPT_TOOLSCRIPTHANDLERS_H

#include <cstdint>

#include "base/Q_ValueList.h"

struct Q_ModelEvent;

/*
===============================================================================

	ToolScript handlers

	What the tool-script commands of model animations do in the game. Each
	handler reads all its operands first, then acts through the installed
	ToolScriptGame; a missing owner, a wrong owner kind, a short operand
	list or an index outside its count does nothing. Every handler returns 0.

	Gameplay handlers (damage, orders, projectiles, passages, weather) run
	only in steps on simulation instances and draw only from game streams 7
	and 12; presentation handlers (model looks, sounds, voices, decals,
	camera shake) may run from frames and draw only from the presentation
	generator.

===============================================================================
*/

// Unit slots of the handlers' proximity queries: cleared before each query, scratch otherwise.
extern Q_ValueList<int32_t> g_FoundUnits;

// Append every unit found / units of players other than `user`. Both keep searching.
bool CollectUnitsCallback( void *unit, int32_t slot, int32_t user );
bool CollectOtherPlayersUnitsCallback( void *unit, int32_t slot, int32_t user );

// The executor's table of 44 slots, then every handler with its kind.
bool InitToolScriptHandlers();
void KillToolScriptHandlers();

// Table 56 (at most its first 38 rows): a row whose value 1 is the event's id sets its full-pose flag
// (value 2) and frame-event flag (value 3); later rows win.
void ApplyAnimationEventSettings( Q_ModelEvent &event );
// Installs ApplyAnimationEventSettings as the model event read hook.
void RegisterToolScriptCallback();

enum : int32_t {
	TOOLSCRIPT_OPCODES = 44,
	TOOLSCRIPT_SETTINGS_ROWS = 38
};

// game handlers
int32_t ToolScriptShowChildModel( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptHideChildModel( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptSetTextureVariant( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptEnableEffectAttachment( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptDisableEffectAttachment( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptSetTextureVariantsByFlags( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptPlaySound3D( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNoOperation( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNoOperationSecond( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptDecalAtBone( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptFinishDeath( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptHideClothAttachment( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptShowClothAttachment( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptWindShockwave( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptCameraShake( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptEnableUnitLoopSound( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptDisableUnitLoopSound( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptSetPassageActive( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptPlaySound( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptPlayUnitVoice( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNotifyGameplayEffects28( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNotifyGameplayEffects29( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNotifyGameplayEffects30( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptNotifyGameplayEffects43( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptDropUnitsFromObstacle( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptFireCatapult( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptCatapultImpactDelayed( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptCatapultImpactMedium( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptCatapultImpactSmall( const uint8_t *operands, uint32_t bytes, void *owner );

// combat handlers
int32_t ToolScriptAttackHit( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptKnockBackFromBone( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptImpactEffects( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptKnockBackLanding( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptLaunchProjectile( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptLaunchProjectileAlt( const uint8_t *operands, uint32_t bytes, void *owner );
int32_t ToolScriptPlaceOrderBuilding( const uint8_t *operands, uint32_t bytes, void *owner );

// The three attack hits by the attacker's suborder (attacker, bone index).
void ToolScriptAttackHitUnit( void *attacker, int32_t bone );
void ToolScriptAttackHitObject( void *attacker, int32_t bone );
void ToolScriptAttackHitBuilding( void *attacker, int32_t bone );

#endif
