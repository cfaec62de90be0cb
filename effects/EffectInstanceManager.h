#ifndef EFFECTS_EFFECTINSTANCEMANAGER_H
#define EFFECTS_EFFECTINSTANCEMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "effects/EffectInstance.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"

class StateHash;
struct Q_EffectCollisionQuery;
struct EffectTypeRecord;

/*
===============================================================================

	EffectInstanceManager

	Where the game plays its visual effects. Start-up sets the effect system
	up (EffectSystem) and holds one reference to every definition of the
	effects archive until shutdown. 1032 instances live in two pools: 1000 in
	the world (main and ground groups) and 32 overlay ones drawn over
	everything. A main-pool handle is the instance's object handle word, so a
	stale handle resolves to nothing.

	It owns the engine's effect groups: the main, ground and overlay groups
	and the group of the world models' effect attachments, which it attaches
	to both world model managers as their effect system. Every frame it keeps
	the instances on their follow targets, passes on the culler's visible
	bits, fades by the fog of war and releases what has played out.

	Script effects get tokens from 1000 entries used round-robin, each mapped
	to a local instance or to none: the token a step sees never depends on
	the local pools (the counter is simulation state).

===============================================================================
*/

class EffectInstanceManager {
public:
	static constexpr uint32_t DEFINITIONS = 329; // entries of the effects archive
	static constexpr uint32_t MAIN_INSTANCES = 1000;
	static constexpr uint32_t OVERLAY_INSTANCES = 32;
	static constexpr uint32_t INSTANCES = MAIN_INSTANCES + OVERLAY_INSTANCES;
	static constexpr uint32_t SCRIPT_TOKENS = 1000;
	static constexpr uint32_t NONE = 0xFFFFFFFFu;

	struct LevelEffect {
		Q_String	 name;
		int32_t		 firstType = -1;
		int32_t		 secondType = -1;
		uint32_t	 running = NONE;
		uint8_t		 firstRunning = 0;
		Q_Vector	 position;
		Q_Quaternion orientation;
		float		 scale = 1.0f;
	};

	EffectInstanceManager();
	~EffectInstanceManager();

	// Sets the manager and the effect system up; true when it is set up.
	bool			   Init();
	// Frees what Init made; safe when not set up.
	void			   Kill();
	bool			   IsInitialised() const { return initialised; }
	// The second start-up step, after the audio manager exists.
	void			   InitSecond() {}
	// The definition of an effects-archive entry held since Init; null when it did not load.
	HQEFFECTDEFINITION GetDefinition( uint32_t index ) const { return index < DEFINITIONS ? definitions[index] : nullptr; }

	// A live main-pool instance until released; NONE when nothing started.
	uint32_t		CreateEffect( int32_t type );
	// Self-releasing one-shots; nothing when nothing started.
	void			PlayEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation );
	void			PlayEffectAt( int32_t type, const Q_Vector &position );
	// Self-releasing, riding on the unit; the handle, NONE when nothing started.
	uint32_t		PlayAttachedEffect( int32_t type, const BaseObject *object, const Q_Vector &offset, const Q_Quaternion &rotation, bool groundSnap );
	void			PlayOverlayEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation );
	void			PlayOverlayEffectAt( int32_t type, const Q_Vector &position );
	// Stale or foreign handles are ignored.
	void			ReleaseEffect( uint32_t handle );
	void			ReleaseOverlayEffect( uint32_t handle );
	// The effect stops emitting and the instance goes once it has played out.
	void			KillEffect( uint32_t handle );
	// The live main-pool instance of a handle; null when stale.
	EffectInstance *GetEffect( uint32_t handle ) const;
	// The live main-pool instance at a slot; null when free or out of range.
	EffectInstance *GetInstance( uint32_t slot ) const;
	uint32_t		GetLiveCount() const { return liveCount[0]; }
	uint32_t		GetOverlayLiveCount() const { return liveCount[1]; }

	// Script starts: a token (never the local handle) or 0xFFFFFFFF for type 0xFFFFFFFF.
	uint32_t CreateScriptEffect( int32_t type );
	// The same, the local instance (when one started) placed and turned.
	uint32_t CreateScriptEffect( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation );
	void	 KillScriptEffect( uint32_t token );
	uint32_t GetScriptTokenCounter() const { return scriptCounter; }
	void	 AddScriptStateToHash( StateHash &hash ) const;

	// The frame: the main, ground and model groups updated (finished attachment effects released), then
	// drawn; the overlay group alone.
	void Update( uint32_t now );
	void RenderMain( uint32_t now );
	void RenderGround( uint32_t now );
	void UpdateOverlay( uint32_t now );
	void RenderOverlay( uint32_t now );
	bool HasOverlayEffects() const { return liveCount[1] > 0 || overlayGroup.GetRunningCount() > 0; }

	void ClearVisible();
	void MarkVisible( const EffectInstance &instance );
	bool IsVisible( const EffectInstance &instance ) const;

	// New game: every instance released, the pools refilled in slot order, level effects forgotten.
	void							Reset();
	// The level's placed effects, started by the current phase of the day.
	void							CreateLevelEffects();
	void							StopLevelEffects();
	// The time of day: each level effect plays its first type by day, its second by night.
	void							SetLevelEffectPhase( bool night );
	const std::vector<LevelEffect> &GetLevelEffects() const { return levelEffects; }

	// The effect system's collision hooks.
	static bool	 TestCollision( Q_EffectCollisionQuery &query );
	static float SurfaceHeight( const Q_Vector &point, float radius );
	static void	 SurfaceNormal( const Q_Vector &point, Q_Vector &normal );
	// The visual objects' part of TestCollision.
	static bool	 TestVisualObjects( Q_EffectCollisionQuery &query );

	// The type row, null outside the table; the flags of its row.
	static const EffectTypeRecord *GetTypeRow( int32_t type );
	// False for types that may not start: outside the definitions or the table, or content-flagged while
	// "Maturity" is off.
	bool						   MayStart( int32_t type ) const;

	Q_EffectGroup		&GetMainGroup() { return mainGroup; }
	Q_EffectGroup		&GetGroundGroup() { return groundGroup; }
	Q_EffectGroup		&GetOverlayGroup() { return overlayGroup; }
	Q_EffectGroup		&GetModelGroup() { return modelGroup; }
	Q_EffectGroupSystem &GetModelEffectSystem() { return modelSystem; }

private:
	// Pool 0 main, 1 overlay.
	EffectInstance *Start( uint32_t pool, int32_t type, bool selfReleasing );
	void			Release( uint32_t slot );
	void			ResetPools();
	void			ApplyShown( EffectInstance &instance ) const;
	void			FadeByFog( Q_EffectGroup &group ) const;
	void			StartLevelEffect( LevelEffect &entry, bool night );
	uint32_t		PoolOf( uint32_t slot ) const { return slot < MAIN_INSTANCES ? 0u : 1u; }
	EffectInstance *Resolve( uint32_t pool, uint32_t handle ) const;

	HQEFFECTDEFINITION	definitions[DEFINITIONS];
	bool				initialised;
	bool				poolRegistered;
	Q_EffectGroup		mainGroup;
	Q_EffectGroup		groundGroup;
	Q_EffectGroup		overlayGroup;
	Q_EffectGroup		modelGroup;
	Q_EffectGroupSystem modelSystem;

	EffectInstance			*instances;
	// live lists by slot (-1 ends), free lists as queues of slots
	int32_t					 liveHead[2], liveTail[2];
	uint32_t				 liveCount[2];
	int32_t					 liveNext[INSTANCES], livePrevious[INSTANCES];
	uint8_t					 live[INSTANCES];
	uint32_t				 freeQueue[INSTANCES];
	uint32_t				 freeStart[2], freeCount[2];
	uint8_t					 visible[INSTANCES];
	std::vector<LevelEffect> levelEffects;
	bool					 night;

	uint32_t scriptCounter;
	uint32_t scriptSlots[SCRIPT_TOKENS];
};

extern EffectInstanceManager g_EffectInstanceManager;

#endif
