#ifndef EFFECTS_ENGINE_Q_EFFECT_H
#define EFFECTS_ENGINE_Q_EFFECT_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "render/models/Q_ModelManager.h"

class Q_Emitter;
class Q_EffectElement;
class Q_EffectGroup;

/*
===============================================================================

	Q_Effect

	One playing copy of an effect definition: its emitters, transform,
	colours, alpha and timing. Records come from the effect system's one
	pool; a group hands them out as list nodes (the caller's handle).

	At most 64 emitters. A looping effect whose rolled duration is 0 takes
	now as the start of each new cycle.

===============================================================================
*/

class Q_Effect : public Q_ModelEffect {
public:
	static constexpr uint32_t MAX_EMITTERS = 64;

	Q_Effect();
	~Q_Effect() override;

	bool Init( HQEFFECTDEFINITION definition, bool frustumCull );
	void Start( uint32_t time ) override;
	void Stop( uint32_t time );
	// Ends it at once: the emitters go with their elements and it leaves the running list; the definition
	// stays, so Start plays it again.
	void Kill( uint32_t time );
	void StopEmitting() override;
	void Update( uint32_t time );
	bool IsOver( uint32_t time ) const;
	void Reset();
	void Clear();
	void Release();
	void BeginCycle( uint32_t now );
	bool CanRespawnEmitter( const Q_PathEmitterDefinition *definition ) const;
	// The group update's expiry: playing stops, every emitter at start + duration.
	void Expire();

	void				SetPosition( const Q_Vector &v ) override { position = v; }
	void				GetPosition( Q_Vector &out ) const { out = position; }
	const Q_Vector	   &GetPosition() const { return position; }
	void				SetOrientation( const Q_Quaternion &q ) override { orientation = q; }
	void				GetOrientation( Q_Quaternion &out ) const { out = orientation; }
	const Q_Quaternion &GetOrientation() const { return orientation; }
	void				SetTransform( const Q_Matrix &m );
	void				SetAlpha( float a ) override;
	float				GetAlpha() const { return alpha; }
	void				SetTintAlpha( float a );
	void				SetSizeScale( float s ) {
					   if ( s > 0.0f ) {
						   sizeScale = s;
		   }
	}
	void SetIntervalScale( float s ) {
		if ( s > 0.0f ) {
			intervalScale = s;
		}
	}
	void SetTimeScale( float s ) {
		if ( s > 0.0f ) {
			timeScale = s;
		}
	}
	bool IsPlaying() const { return playing != 0; }
	bool IsFinished() const override { return finished != 0; }
	bool IsShown() const { return shown != 0; }
	void SetShown( bool on ) { shown = on ? 1 : 0; }
	bool IsVisibleThisFrame() const { return visibleThisFrame != 0; }

	// The model attachments' view of the effect.
	Q_Color GetColor() const override { return effectColor; }
	void	SetColor( const Q_Color &c ) override { effectColor = c; }
	Q_Color GetSecondColor() const override { return tintColor; }
	void	SetSecondColor( const Q_Color &c ) override { tintColor = c; }
	void	StopAt( uint32_t time ) override { Stop( time ); }
	bool	IsRunning() const override { return finished == 0; }
	void	SetSize( float s ) override { SetSizeScale( s ); }

	const Q_EffectDefinition *GetDefinitionRecord() const { return Q_EffectDefinition::Get( definition ); }
	HQEFFECTDEFINITION		  GetDefinitionHandle() const { return definition; }
	int32_t					  GetCacheIndex() const { return cacheIndex; }
	uint32_t				  GetDuration() const { return duration; }
	uint32_t				  GetStartTime() const { return startTime; }
	float					  GetTimeScale() const { return timeScale; }
	float					  GetSizeScale() const { return sizeScale; }
	float					  GetIntervalScale() const { return intervalScale; }
	const Q_Color			 &GetEffectColor() const { return effectColor; }
	const Q_Color			 &GetTintColor() const { return tintColor; }
	const Q_Vector			 &GetTargetPoint() const { return targetPoint; }
	void					  SetTargetPoint( const Q_Vector &v ) { targetPoint = v; }
	float					  GetTargetRadius() const { return targetRadius; }
	const Q_Vector			 &GetExtraWind() const { return extraWind; }
	void					  SetExtraWind( const Q_Vector &v ) { extraWind = v; }
	Q_List<Q_Emitter>		 &GetEmitters() { return emitters; }
	uint32_t				  GetEmitterCount() const { return emitters.GetCount(); }
	Q_EffectGroup			 *GetGroup() const { return group; }
	// The number of the definition's path emitters (0 without a record).
	uint32_t				  GetPathEmitterDefinitionCount() const;
	// The effect's orientation applied to (0, 1, 0).
	Q_Vector				  GetForward() const;

	// The effect pool of the effect system.
	static void		 InitPool( uint32_t count );
	static void		 KillPool();
	static Q_Effect *TakeFree();
	static void		 ReturnFront( Q_Effect *effect );
	static uint32_t	 GetFreeCount();
	static uint32_t	 GetPoolSize();

private:
	friend class Q_EffectGroup;

	void LeaveRunningList();
	void KillEmitters( uint32_t time );
	void AddPathEmitters( uint32_t time, bool respawnRule, uint32_t updateTo );

	HQEFFECTDEFINITION		definition;
	int32_t					definitionNumber;
	int32_t					cacheIndex;
	uint8_t					frustumCull;
	uint8_t					finished;
	uint8_t					playing;
	uint8_t					shown;
	uint8_t					visibleThisFrame;
	uint32_t				duration;
	float					timeScale;
	float					sizeScale;
	float					intervalScale;
	uint32_t				startTime;
	Q_Vector				position;
	Q_Quaternion			orientation;
	Q_Color					effectColor;
	Q_Color					tintColor;
	float					alpha;
	Q_Vector				targetPoint;
	float					targetRadius;
	Q_Vector				extraWind;
	Q_List<Q_Emitter>		emitters;
	Q_EffectGroup		   *group;
	Q_ListNode<Q_Effect *> *runningNode;
};

typedef Q_ListNode<Q_Effect *> *HQEFFECT;

/*
===============================================================================

	Q_EffectGroup

	Effects created, updated and drawn together: every effect created
	through the group (the caller's handles), the running ones, and the
	elements queued for drawing this frame. The camera is read once per
	update. A failed CreateEffectByIndex gives its definition reference
	back.

===============================================================================
*/

class Q_EffectGroup {
public:
	static constexpr uint32_t MAX_RUNNING = 2048;
	static constexpr uint32_t MAX_RENDER = 4225;
	static constexpr float	  CULL_RADIUS = 5.0f;

	Q_EffectGroup();
	~Q_EffectGroup();
	Q_EffectGroup( const Q_EffectGroup & ) = delete;
	Q_EffectGroup &operator=( const Q_EffectGroup & ) = delete;

	HQEFFECT CreateEffect( HQEFFECTDEFINITION definition, bool frustumCull );
	HQEFFECT CreateEffectByIndex( uint32_t index, bool frustumCull );
	void	 ReleaseEffect( HQEFFECT handle );
	void	 ReleaseAll();
	void	 Update( uint32_t time );
	void	 AddToRenderList( Q_EffectElement *element );
	// Drops what the last update queued and no render drew (the elements may be gone with their effects).
	void	 ClearRenderList();
	void	 Render( uint32_t time );
	void	 SortRenderList();

	static Q_Effect *Get( HQEFFECT handle ) { return Q_List<Q_Effect>::GetData( handle ); }

	const Q_Vector			&GetCameraPosition() const { return cameraPosition; }
	// The camera's billboard rotation read at the last update (local x and z face the viewer).
	const Q_Matrix			&GetBillboard() const { return billboard; }
	uint32_t				 GetEffectCount() const { return effects.GetCount(); }
	uint32_t				 GetRunningCount() const { return running.GetCount(); }
	Q_ListNode<Q_Effect *>	*GetRunningHead() const { return running.GetHeadNode(); }
	uint32_t				 GetRenderCount() const { return renderList.GetCount(); }
	Q_List<Q_EffectElement> &GetRenderList() { return renderList; }

private:
	friend class Q_Effect;

	void ReadCamera();

	Q_List<Q_Effect>		effects;
	Q_List<Q_Effect>		running;
	Q_List<Q_EffectElement> renderList;
	uint8_t					sized;
	Q_Vector				cameraPosition;
	Q_Matrix				billboard;
};

/*
===============================================================================

	Q_EffectGroupSystem

	The effect system the model managers see: the effect attachments of
	models create, find and release their effects in one group.

===============================================================================
*/

class Q_EffectGroupSystem : public Q_EffectSystem {
public:
	explicit Q_EffectGroupSystem( Q_EffectGroup &group ) : group( group ) {}

	Q_EffectHandle *CreateEffect( Q_EffectDefinition *definition ) override;
	Q_ModelEffect  *GetEffect( Q_EffectHandle *handle ) override;
	void			ReleaseEffect( Q_EffectHandle *handle ) override;
	void			ReleaseAllEffects() override { group.ReleaseAll(); }

	Q_EffectGroup &GetGroup() { return group; }

private:
	Q_EffectGroup &group;
};

#endif
