#ifndef EFFECTS_ENGINE_Q_TRAILELEMENT_H
#define EFFECTS_ENGINE_Q_TRAILELEMENT_H

#include "base/Q_List.h"
#include "base/Q_Quaternion.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRecords.h"
#include "effects/engine/Q_UVAnimator.h"

class Q_TrailSegmentElement;

/*
===============================================================================

	Q_TrailElement

	An invisible element that moves under its motion state and leaves a
	chain of trail segments behind it at key-controlled intervals; the
	segments draw with the texture of its current key. A head cap at its
	own position and a tail cap sliding after the oldest segment close the
	ribbon's ends. Modes: 0 stops leaving segments when its emitter stops,
	1 goes on to its own lifetime, 2 homes on the effect's target point
	(its lifetime the time to reach it) and ends when its emitter stops.
	A mode above 2 and a segment direction mode above 3 act as 0.

	At most MAX_SEGMENTS live segments; a due segment beyond them is
	skipped. An interval that comes out as 0 ms ends the spawning of that
	update. The segments belong to the trail: finishing it, or giving it
	back to its pool, returns them.

===============================================================================
*/

class Q_TrailElement : public Q_EffectElement {
public:
	static constexpr uint32_t MAX_SEGMENTS = 254;

	Q_TrailElement();

	void Init( const Q_TrailDefinition *definition, uint32_t time, Q_Effect *effect, Q_Emitter *emitter, bool resetMotion );
	void Start( uint32_t time );
	void StopEmitting( uint32_t time );

	int		 GetType() const override { return TYPE_TRAIL; }
	void	 Update( uint32_t time ) override;
	void	 Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) override;
	void	 Impact( uint32_t time, uint32_t impactTime, int32_t surface ) override;
	void	 GetRenderState( uint32_t, Q_EffectBatch	 &) override {}
	void	 WriteGeometry( Q_EffectVertex *, uint16_t *, uint32_t ) override {}
	uint32_t GetVertexCount() const override;
	uint32_t GetIndexCount() const override;
	uint32_t GetPrimitiveCount() const override;

	// Every segment and both caps back to the segment pool.
	void ReleaseSegments();

	const Q_TrailDefinition		  *GetDefinition() const { return trail; }
	// The mode and segment direction mode in effect (out-of-range values read as 0).
	uint32_t					   GetMode() const;
	uint32_t					   GetDirectionMode() const;
	uint32_t					   GetSideCount() const { return trail != nullptr ? trail->sideCount : 0u; }
	bool						   IsEmitting() const { return emitting != 0; }
	Q_UVAnimator				  &GetAnimator() { return animator; }
	const Q_UVAnimator			  &GetAnimator() const { return animator; }
	Q_List<Q_TrailSegmentElement> &GetSegments() { return segments; }
	Q_TrailSegmentElement		  *GetHeadCap() const { return headCap; }
	Q_TrailSegmentElement		  *GetTailCap() const { return tailCap; }
	const Q_Vector				  &GetAnchor() const { return anchor; }
	uint32_t					   GetFadeTime() const { return fadeTime; }
	uint32_t					   GetNextSegmentTime() const { return nextSegmentTime; }
	uint32_t					   GetUpdateCount() const { return updateCount; }
	// The rotation by the motion state's spin angle about its spin axis.
	Q_Quaternion				   GetSpin() const;
	// The direction of the effect's target point from the trail's position as heading and pitch.
	void						   TargetFrame( Q_Quaternion &out ) const;

private:
	void							Maintain( uint32_t time );
	void							UpdateSegments( uint32_t time );
	void							RemoveSegment( Q_List<Q_TrailSegmentElement>::Node *node, uint32_t time );
	void							Queue( Q_TrailSegmentElement *segment );
	void							SpawnSegment( uint32_t at, uint32_t time );
	uint32_t						Interval( uint32_t at );
	const Q_TrailSegmentDefinition *PickSegment( uint32_t at );
	Q_Vector						LaunchVelocity( uint32_t at, const Q_TrailSegmentDefinition &definition );
	void							SegmentOrientation( const Q_Quaternion &orientation, Q_Quaternion &out ) const;
	void							RefreshHeadCap( uint32_t time );
	void							RefreshTailCap( uint32_t time );
	void							ReturnCaps();
	void							FaceTarget();
	float							KeyTime( uint32_t at ) const;
	const Q_TrailKey			   *KeyAt( uint32_t at ) const;

	const Q_TrailDefinition		 *trail;
	uint8_t						  emitting;
	Q_UVAnimator				  animator;
	uint32_t					  stopTime;
	uint32_t					  nextSegmentTime;
	uint32_t					  lastSpawnUpdate;
	uint32_t					  pickCounter;
	Q_Vector					  lastDirection;
	Q_TrailSegmentElement		 *headCap;
	Q_TrailSegmentElement		 *tailCap;
	Q_Vector					  anchor;
	uint32_t					  fadeTime;
	Q_Vector					  history[3];
	Q_Quaternion				  storedOrientation;
	Q_List<Q_TrailSegmentElement> segments;
	uint32_t					  updateCount;
};

#endif
