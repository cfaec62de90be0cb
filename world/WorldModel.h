#ifndef WORLD_WORLDMODEL_H
#define WORLD_WORLDMODEL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_File;
class StateHash;

class Q_Mesh;

/*
===============================================================================

	WorldModel

	What world objects read of their model instance: bones with their flag
	words and positions, attachment points and animations. The model-data
	layer fills it; an object without a model holds null, and every reader
	treats null as a model with no bones, no points and no animations.

	Whatever the simulation reads here (bone positions, point extents, whether
	an animation has finished) must come from step time alone: the model's
	unseen-animation pass and the model-detail option never change it.

===============================================================================
*/

// A box of an attachment point in model space, already scaled by the instance's scale.
struct WorldModelPoint {
	Q_Vector centre;
	Q_Vector halfExtents;
};

class WorldModel {
public:
	static constexpr uint32_t BONE_FIRE_LOW = 0x100; // fire emitters of kind 6
	static constexpr uint32_t BONE_FIRE_MID = 0x40;	 // kind 8
	static constexpr uint32_t BONE_FIRE_HIGH = 0x80; // kind 7

	virtual ~WorldModel() = default;

	virtual uint32_t GetBoneCount() const { return 0; }
	virtual uint32_t GetBoneFlags( uint32_t ) const { return 0; }
	// The bone's position in model space times the instance's scale; false for no such bone.
	virtual bool	 GetBonePosition( uint32_t, Q_Vector	 &) const { return false; }
	// The bone's rotation in model space from the current pose (identity without a skeleton); false for no such bone.
	virtual bool	 GetBoneRotation( uint32_t, Q_Quaternion	 &) const { return false; }
	// The bone point index of kind is attached to in the model data; -1 for none or no such point.
	virtual int32_t	 GetAttachmentPointBone( int32_t, int32_t ) const { return -1; }
	// Entry index of the attachment points of kind; false when the model has none.
	virtual bool	 GetAttachmentPoint( int32_t, int32_t, WorldModelPoint	   &) const { return false; }
	virtual uint32_t CountAttachmentPoints( int32_t ) const { return 0; }
	// In the shared model data: the first point of fromKind, its half extents all made max( x, y ) + margin,
	// becomes the only point of toKind. False, nothing changed, without a point of fromKind.
	virtual bool	 ReplaceWithSquareBox( int32_t, int32_t, float ) { return false; }
	// Plays an animation from the given step time; false when the model has none of that id.
	virtual bool	 PlayAnimation( int32_t, uint32_t, bool ) { return false; }
	virtual bool	 HasAnimation( int32_t ) const { return false; }
	// Starts the animation that plays now over from the step time.
	virtual void	 RestartAnimation( uint32_t ) {}
	// The animation started last has run to its end at the step time (a looping one never does).
	virtual bool	 IsAnimationFinished( uint32_t ) const { return true; }
	// A looping animation has passed its end in the last step.
	virtual bool	 HasAnimationWrapped() const { return false; }
	// Poses the bones at the step time.
	virtual void	 Animate( uint32_t ) {}
	// The second pass for models that animate unseen; never changes what the simulation reads.
	virtual void	 AnimateUnseen( uint32_t, bool ) {}
	// The alpha of the tint colour, 0 to 1; false when the model has no meshes.
	virtual bool	 GetTintAlpha( float	 &) const { return false; }
	// Sets the tint colour's alpha on every mesh, child models included.
	virtual void	 SetTintAlpha( float ) {}
	virtual void	 ResetAttachmentMasks() {}
	// Its shadow-casting meshes cast from the sun's shadow light (on) or from none.
	virtual void	 SetCastsShadow( bool ) {}
	// Switches the effect attachments whose group flags match groups on or off (the script mask).
	virtual void	 EnableEffectAttachments( uint32_t, bool ) {}
	// Meshes, material and textures again at a detail level; bones, clocks and events stay.
	virtual void	 SetDetail( int32_t, uint32_t ) {}
	// What the simulation reads of the model: animation, clocks, events and root.
	virtual void	 AddToStateHash( StateHash	   &) const {}

	// The model's own meshes at its detail level, in slot order (a slot without a mesh gives null).
	virtual uint32_t	  GetMeshCount() const { return 0; }
	virtual const Q_Mesh *GetMesh( uint32_t ) const { return nullptr; }
	// The mesh is switched on for hit tests (script and animation masks); every mesh when the model has no masks.
	virtual bool		  IsMeshEnabled( uint32_t ) const { return true; }
	// The current animation for the behaviour states: its length in seconds (0 without one), a value of
	// its variant's parameters (false when none), its root displacement in model space, and its playback.
	virtual float		  GetAnimationLength() const { return 0.0f; }
	virtual bool		  GetAnimationValue( int32_t, float			 &) const { return false; }
	virtual void		  GetAnimationRootDisplacement( Q_Vector &out ) const { out.Set( 0.0f, 0.0f, 0.0f ); }
	virtual void		  SetAnimationProgress( float ) {}
	virtual void		  PauseAnimation() {}
	// The playback of the current animation: running (paused or not) and paused.
	virtual bool		  IsAnimationPlaying() const { return false; }
	virtual bool		  IsAnimationPaused() const { return false; }
	virtual void		  SetAnimationSpeed( float ) {}

	// Variants of an animation id; 0 when the model lacks it.
	virtual uint32_t GetAnimationVariantCount( int32_t ) const { return 0; }
	// Plays the given variant from the step time; false when the model lacks the animation.
	virtual bool	 PlayAnimationVariant( int32_t animation, int32_t, uint32_t time ) { return PlayAnimation( animation, time, true ); }
	// An animation's length in seconds and its root displacement over one pass (first variant, scaled), read
	// from the model data whatever plays now; 0 when the model lacks it.
	virtual float	 GetAnimationLengthOf( int32_t ) const { return 0.0f; }
	virtual void	 GetAnimationDisplacementOf( int32_t, Q_Vector &out ) const { out.Set( 0.0f, 0.0f, 0.0f ); }
	// The tint of every mesh, child models included; the team colour of the parts flagged 0x40000000.
	virtual void	 SetTintColor( const Q_Color	 &) {}
	virtual void	 SetTeamColor( const Q_Color	 &) {}
	// The instance's saved record; a model without one writes and reads nothing.
	virtual bool	 SaveRecord( Q_File		&) const { return true; }
	virtual bool	 LoadRecord( Q_File		&) { return true; }
};

// Makes and frees model instances of a model resource; filled by the model-data layer. A null entry, or
// a null result, gives no model.
struct WorldModelServices {
	WorldModel *( *createModel )( int32_t modelResource );
	void ( *releaseModel )( WorldModel *model );
};

extern WorldModelServices g_WorldModelServices;

#endif
