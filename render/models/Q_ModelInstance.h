#ifndef RENDER_MODELS_Q_MODELINSTANCE_H
#define RENDER_MODELS_Q_MODELINSTANCE_H

#include <cstdint>
#include <vector>

#include "base/Q_BitArray.h"
#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Texture.h"
#include "render/modeldata/Q_ModelCache.h"
#include "render/models/Q_ClothServices.h"
#include "render/models/Q_ModelManager.h"
#include "render/models/Q_ShadowServices.h"

class Q_Model;
class Q_ByteReader;
class Q_ByteWriter;
class Q_Random;
class Q_AnimationVariant;
class Q_ModelAnimation;
struct Q_AnimationParameter;
struct Q_EffectKey;
struct Q_ModelEvent;
class Q_Mesh;
class Q_ChildModelAttachment;
class Q_EffectAttachment;

/*
===============================================================================

	Model instance

	The per-object model: a shared definition from a manager's cache and
	what differs per object, a skeleton animator, one mesh instance and
	vertex-weights reference per mesh (at most 12), the material, texture
	and colour state, shadow casters, scale, world matrix and detail level.

	Simulation state: model, skeleton, scale and the primary animation.
	The detail level is a local option and changes only what is drawn:
	bones and attachment points never depend on it. Bone queries read the
	simulation pose unless the drawn pose is asked for. An instance marked
	presentation draws animation variants only from its manager's visual
	generator.

	Attachments (child models, effects, cloth with its colliders) are
	presentation: children are presentation instances, and none of them
	joins the state hash. Each kind has a script mask (game requests) and
	an animation mask (the variant and its keys); an item is shown or
	enabled when both have its bit and it exists at the detail level. A
	child or effect follows its point, is released into the world by an
	animation key, and blends back onto its point after the next animation
	change over the skeleton's cross-fade.

	Every operation is safe on an instance without a model (it does
	nothing or answers the neutral value); mesh, slot and stage indexes out
	of range change nothing.

===============================================================================
*/

// Colours of one mesh of an instance: from the material, changed by game code and animation keys.
struct Q_MeshColors {
	Q_ColorFloat diffuse;
	Q_ColorFloat specular;
	Q_ColorFloat ambient;
	Q_ColorFloat emissive;
	Q_Color		 tint;
	float		 power;
	int32_t		 diffuseSource;
	int32_t		 specularSource;
	int32_t		 ambientSource;
	int32_t		 emissiveSource;
	Q_Color		 diffuseModulation;
	Q_Color		 specularModulation;
	Q_Color		 ambientModulation;
	Q_Color		 emissiveModulation;
	Q_Color		 tintModulation;
	float		 powerFactor;

	Q_MeshColors() { Reset(); }
	// White everywhere, power 0, sources 0, power factor 1.
	void Reset();
};

class alignas( 16 ) Q_ModelInstance {
public:
	static constexpr uint32_t MAX_MESHES = 12;
	static constexpr uint32_t SLOTS = 16;
	static constexpr uint32_t UV_STAGES = 8;

	// option bytes of Init
	enum {
		OPTION_NO_MESHES = 0,
		OPTION_NO_WEIGHTS = 1,
		OPTION_NO_CHILDREN = 2,
		OPTION_NO_CLOTH = 3
	};

	// initError values
	enum {
		INIT_ERROR_MODEL = -1,
		INIT_ERROR_SKELETON = 0,
		INIT_ERROR_MESHES = 1,
		INIT_ERROR_WEIGHTS = 2,
		INIT_ERROR_CHILD = 3,
		INIT_ERROR_CLOTH = 4,
		INIT_ERROR_NONE = 5
	};

	// Which bone matrices a query reads: the step's (simulation) or the latest drawn.
	enum pose_t {
		POSE_SIMULATION,
		POSE_DRAWN
	};

	// mesh data flag bits read here
	static constexpr uint32_t MESH_HIDDEN = 1u << 4;
	static constexpr uint32_t MESH_OWN_DIFFUSE = MESH_FLAG_OWN_DIFFUSE;
	static constexpr uint32_t MESH_OWN_SPECULAR = MESH_FLAG_OWN_SPECULAR;

	Q_ModelInstance();
	~Q_ModelInstance();
	Q_ModelInstance( const Q_ModelInstance & ) = delete;
	Q_ModelInstance &operator=( const Q_ModelInstance & ) = delete;

	// The model of an archive entry (null archive: the manager's models archive); options: four bytes or null.
	bool	  Init( int32_t modelId, Q_ModelManager *manager, int32_t detailLevel, Q_ArchiveHandle archive,
					const uint8_t *options );
	bool	  InitFromFile( const Q_String &fileName, Q_ModelManager *manager, int32_t detailLevel, const uint8_t *options );
	void	  Release();
	void	  Free() { Release(); }
	bool	  IsInitialized() const { return initialised != 0; }
	int32_t	  GetInitError() const { return initError; }
	// Before Init: variants come only from the manager's visual generator (children inherit it).
	void	  SetPresentation( bool on ) { presentation = on ? 1 : 0; }
	bool	  IsPresentation() const { return presentation != 0; }
	void	  SetUseSecondRandom( bool on ) { useSecondRandom = on ? 1 : 0; }
	// The generator variants are drawn from.
	Q_Random *GetRandom() const;

	// level of detail and transforms
	void SetDetailLevel( int32_t level, uint32_t time, bool restartTracks, bool keepShadowVisibility );
	void Reset( int32_t level, uint32_t time, bool restartTracks, bool keepShadowVisibility ) {
		SetDetailLevel( level, time, restartTracks, keepShadowVisibility );
	}
	void	 SetScale( const Q_Vector &scale, bool force );
	// Stores the world matrix (the previous one kept) and starts a new frame of the meshes.
	void	 SetTransform( uint32_t time, const Q_Matrix &world );
	void	 SetMeshDeform( int32_t mesh, uint8_t on, bool recursive );
	// The pass flags of a mesh (-1: every mesh): its owner marks the meshes it updated for the frame's draw
	// and clears the mark once drawn. 0 for a mesh the model does not have.
	void	 SetPassFlags( int32_t mesh, uint32_t value, bool recursive );
	uint32_t GetPassFlags( int32_t mesh ) const;
	void	 BindMeshesToSkeleton( Q_SkeletonAnimator *skeleton, bool recursive );
	void	 SetRootTranslationLocked( uint8_t on );
	void	 SetBoneCallback( Q_SkeletonAnimator::BoneCallback callback, uint32_t value );

	// Choosing an animation (the step clock; also loading).
	void PlayAnimation( int32_t animation, uint32_t time, bool rootOnly, bool leaveIndependent, bool force );
	void SetAnimation( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly, uint8_t locked,
					   bool leaveIndependent, bool force );
	void SetCrossFade( uint8_t on );
	void SetVariantSwitching( bool on ) { variantSwitching = on ? 1 : 0; }
	void SetEventsEnabled( bool on ) { eventsEnabled = on ? 1 : 0; }

	// Advancing: Animate once per simulation step (every instance, drawn or not); SetTransform once per drawn frame.
	void Animate( uint32_t time, bool rootOnly, bool force, int32_t variantNumber );
	void SetAnimationProgress( float position, bool leaveIndependent, bool fireEvents );
	void SetAnimationSpeed( float value, bool leaveIndependent );
	void RestartAnimation( uint32_t time, bool leaveIndependent );
	void StopAnimation( bool leaveIndependent );
	void PauseAnimation( bool leaveIndependent );

	// Queries of the primary clock (false, 0 or -1 without a current variant).
	bool					IsAnimationPlaying() const;
	bool					IsAnimationPaused() const;
	bool					HasAnimationWrapped() const;
	bool					IsAnimationFinished() const;
	float					GetAnimationTime() const;
	float					GetSecondaryAnimationTime() const;
	float					GetAnimationDuration( int32_t animation, int32_t variantNumber ) const;
	bool					FindVariantValue( Q_AnimationParameter &out, int32_t id ) const;
	bool					WillWrapAt( uint32_t time ) const;
	bool					WillSecondaryWrapAt( uint32_t time ) const;
	bool					WillReachEndAt( uint32_t time ) const;
	int32_t					GetAnimation() const { return animationIndex; }
	int32_t					GetVariant() const { return variantIndex; }
	int32_t					GetNextVariant() const { return nextVariantIndex; }
	float					GetSpeed() const { return speed; }
	// The clock of an instance without skeleton (the skeleton's primary track otherwise).
	const Q_AnimationClock &GetInstanceClock() const { return instanceClock; }
	const Q_AnimationClock *GetMeshTrack( int32_t mesh ) const { return IsMeshIndex( mesh ) ? &meshTracks[mesh] : nullptr; }
	const Q_AnimationClock &GetMaterialTrack() const { return materialTrack; }
	const Q_AnimationClock &GetTextureTrack() const { return textureTrack; }
	bool					IsMeshAnimationVisible( int32_t mesh ) const { return IsMeshIndex( mesh ) && meshVisibleAnimation[mesh] != 0; }

	// bone queries
	uint32_t GetBoneCount() const;
	int32_t	 FindBoneByFlags( uint32_t mask ) const;
	uint32_t GetBoneFlags( int32_t bone ) const;
	void	 GetBonePosition( Q_Vector &out, int32_t bone, bool scaled, pose_t pose = POSE_SIMULATION ) const;
	void	 GetBoneRotation( Q_Quaternion &out, int32_t bone, pose_t pose = POSE_SIMULATION ) const;
	void	 GetBoneTransform( int32_t bone, Q_Matrix &out, bool scaled, pose_t pose = POSE_SIMULATION ) const;
	void	 GetBoneMatrix( int32_t bone, Q_Matrix &out, bool scaled, pose_t pose = POSE_SIMULATION ) const {
			GetBoneTransform( bone, out, scaled, pose );
	}
	void GetBoneBasePosition( int32_t bone, Q_Vector &out, bool scaled ) const;
	void GetBoneBaseRotation( int32_t bone, Q_Quaternion &out ) const;
	void GetRootMotion( Q_Vector &position, Q_Quaternion &rotation, bool scaled ) const;
	void GetSecondaryRootMotion( Q_Vector &position, Q_Quaternion &rotation, bool scaled ) const;
	void GetAnimationRootOffset( Q_Vector &out, bool scaled ) const;
	void GetVariantRootOffset( Q_Vector &out, int32_t animation, int32_t variant, bool scaled ) const;
	// The point's box in model space, on its bone when it has one; a zero box at the origin when there is no such point.
	void GetAttachmentPointTransform( int32_t kind, int32_t index, Q_OrientedBox &out, bool scaled,
									  pose_t pose = POSE_SIMULATION ) const;

	// accessors
	Q_SkeletonAnimator *GetSkeleton() const { return skeleton; }
	Q_ModelInstance	   *GetChild( uint32_t i ) const { return i < childCount ? &children[i] : nullptr; }
	bool				IsMeshVisible( int32_t mesh ) const;
	bool				IsChildVisible( uint32_t child ) const;
	uint32_t			GetVariantCount( int32_t animation ) const;
	const Q_Model	   *GetModel() const { return model; }
	// The shared model data, for the edits every instance of it sees.
	Q_Model			   *GetSharedModel() const { return model; }
	Q_ModelManager	   *GetManager() const { return manager; }
	uint32_t			GetMeshCount() const { return meshCount; }
	Q_MeshInstance	   *GetMesh( int32_t mesh ) const { return IsMeshIndex( mesh ) ? meshes[mesh] : nullptr; }
	const Q_MeshColors *GetMeshColors( int32_t mesh ) const { return IsMeshIndex( mesh ) ? &meshColors[mesh] : nullptr; }
	int32_t				GetDetailLevel() const { return detailLevel; }
	const Q_Vector	   &GetScale() const { return scale; }
	const Q_Matrix	   &GetWorldMatrix() const { return worldMatrix; }
	bool				HasSkeleton() const { return hasSkeleton != 0; }
	int32_t				GetMaterialIndex() const { return materialIndex; }
	HQSHAREDMATERIAL	GetSharedMaterial() const { return sharedMaterial; }
	int32_t				GetTextureIndex( int32_t slot ) const { return IsSlot( slot ) ? textureIndex[slot] : -1; }
	HQTEXTURE			GetTexture( int32_t slot ) const { return IsSlot( slot ) ? textures[slot] : nullptr; }
	bool				IsTextureBorrowed( int32_t slot ) const { return IsSlot( slot ) && textureBorrowed[slot] != 0; }
	int32_t				GetStageValue( int32_t stage ) const { return IsSlot( stage ) ? stageValues[stage] : 0; }
	float				GetFade() const { return fade; }
	int32_t				GetShadowCasterCount() const { return shadowCasterCount; }
	Q_ShadowLight	   *GetShadowLight() const { return shadowLight; }
	// What the shadow volumes compare: the secondary skeletal channel's position, else the first animated
	// mesh's (0 without one), and the skinning, draw, cross-fade and variant-switching bytes as one word.
	float				GetShadowAnimationPosition() const;
	uint32_t			GetShadowState() const;
	void				SetMeshVisible( int32_t mesh, bool on );
	void				SetDrawMeshes( bool on ) { drawMeshes = on ? 1 : 0; }
	void				SetOwner( void *object ) { owner = object; }
	void			   *GetOwner() const { return owner; }

	// material and textures
	void SetMaterial( int32_t index, bool force, bool recursive );
	void SetTexture( int32_t index, int32_t slot, bool force, bool recursive );
	void SetTextureOverride( int32_t index, int32_t slot ) { SetTexture( index, slot, true, false ); }
	void SetTextureVariant( int32_t index, bool force, bool recursive );
	void SetTextureVariantsByFlags( uint32_t flagsA, uint32_t flagsB, bool force, bool recursive );
	void SetTextureHandle( HQTEXTURE handle, int32_t slot );
	void SetStageValue( int32_t stage, int32_t value );
	void SetUVOffset( int32_t stage, float u, float v );
	void SetFade( float value );

	// colours
	void SetDiffuseColor( int32_t mode, const Q_Color &color, bool recursive );
	void SetSpecularColor( int32_t mode, const Q_Color &color, bool recursive );
	void SetAmbientColor( int32_t mode, const Q_Color &color, bool recursive );
	void SetOpacity( int32_t mode, float alpha, bool recursive );
	void SetTintColor( const Q_Color &color, bool recursive );
	// The tint of the meshes flagged MESH_FLAG_TEAM_COLOUR only.
	void SetTeamColor( const Q_Color &color, bool recursive );
	void SetTintAlpha( float alpha, bool recursive );

	// per-mesh vertex data (mesh -1: every mesh)
	void CreateMeshSpecularColors( int32_t mesh, bool recursive );
	void UseMeshSpecularColors( int32_t mesh, bool on, bool recursive );
	void CreateMeshTexCoords( int32_t mesh, uint32_t set, bool recursive );
	void UseMeshTexCoords( int32_t mesh, uint32_t set, bool on, bool recursive );
	void DeformMeshesNow( int32_t mesh, bool recursive );
	void InvalidateMeshDeform( int32_t mesh, bool recursive );

	// shadows (light index 0 only; -1 addresses every light)
	void SetShadowLight( int32_t lightIndex, Q_ShadowLight *light, bool recursive );
	void SetMeshShadowEnabled( int32_t mesh, int32_t lightIndex, bool enabled, bool recursive );
	bool IsMeshShadowEnabled( int32_t mesh, int32_t lightIndex, bool recursive ) const;

	// Queues the visible meshes into the manager's batch, then the children and the cloths.
	void Draw( const Q_Material *overrideMaterial );

	// Attachment visibility: `scriptMask` picks the script mask, else the animation mask; indexes out of
	// range change nothing.
	void			SetChildModelVisible( bool scriptMask, int32_t child, bool visible, bool recursive );
	void			SetChildModelsVisibleByFlags( bool scriptMask, uint32_t flagsA, uint32_t flagsB, bool visible, bool recursive );
	void			EnableEffectAttachments( bool scriptMask, uint32_t flagsA, uint32_t flagsB, bool on );
	void			EnableAllEffectAttachments( bool scriptMask, bool on );
	void			SetEffectAttachmentEnabled( bool scriptMask, int32_t index, bool on );
	void			EnableAllClothAttachments( bool scriptMask, bool on );
	void			SetClothAttachmentEnabled( bool scriptMask, int32_t index, bool on );
	bool			IsEffectAttachmentEnabled( uint32_t index ) const;
	bool			IsClothAttachmentEnabled( uint32_t index ) const;
	// Follow and release: a newly released item keeps its release time (a track position 0..1).
	void			SetChildFollowsBone( int32_t child, uint8_t released, float releaseTime );
	void			SetEffectFollowsBone( int32_t index, uint8_t released, float releaseTime );
	bool			IsChildFollowing( uint32_t child ) const { return child < childCount && childFollows[child] != 0; }
	bool			IsEffectFollowing( uint32_t index ) const { return index < effectCount && effectFollows[index] != 0; }
	// Every running effect stops emitting and finishes in the manager; the slots become empty.
	void			StopEffectAttachments();
	// Releases the effect at once through the effect system.
	void			KillEffectAttachment( int32_t index );
	void			KillAllEffectAttachments( bool recursive );
	// The engine effect of an attachment; null without one or without effect system.
	Q_ModelEffect  *GetEffect( int32_t index ) const;
	Q_EffectHandle *GetEffectHandle( uint32_t index ) const { return index < effectCount ? effects[index] : nullptr; }
	uint32_t		GetChildCount() const { return childCount; }
	uint32_t		GetEffectCount() const { return effectCount; }
	uint32_t		GetClothCount() const { return clothCount; }
	Q_Cloth		   *GetCloth( uint32_t index ) const { return index < clothCount ? cloths[index] : nullptr; }
	uint32_t		GetColliderCount() const { return static_cast<uint32_t>( colliders.size() ); }
	Q_RigidBody	   *GetCollider( uint32_t index ) const { return index < colliders.size() ? colliders[index].body : nullptr; }
	// Model-space transforms of an attachment's point (the world matrix not applied); at a track position
	// the bones are evaluated for the skeletons' current animations there.
	void			GetChildTransform( uint32_t child, Q_Matrix &out ) const;
	void			GetChildTransformAt( uint32_t child, float position, Q_Matrix &out ) const;
	void			GetEffectPointTransform( uint32_t index, Q_Matrix &out ) const;
	// Once after Init: every cloth placed at its anchors and stepped `milliseconds`.
	void			BuildClothAttachments( const Q_Matrix &world, uint32_t milliseconds );

	// The saved record (version 2; Load reads 1 and 2) into an instance initialised with the same model.
	static constexpr int32_t RECORD_VERSION = 2;
	bool					 Save( Q_File &file ) const;
	bool					 Load( Q_File &file );
	// The step's animation state as the state hash takes it (clocks, events, roots), for a saved game's
	// continuation: read after the record or a rebuilt model set the animation up. Reading into an instance
	// that is not set up reads past the state; false for a malformed state.
	void					 WriteStepState( Q_ByteWriter &out ) const;
	bool					 ReadStepState( Q_ByteReader &in );

	// Model, scale, the step's animation state and event bits, the primary clock and root motion.
	template <class HASH>
	void AddToStateHash( HASH &hash ) const;

	// Effect key application (colour, second colour, alpha) between two keys at a fraction.
	static void ApplyEffectKey( Q_ModelEffect &effect, const Q_EffectKey &key, const Q_EffectKey &next, float fraction );
	// Whether an event time lies in a step's window (both ends inclusive; a wrapped window's tail excludes p).
	static bool IsInWindow( float time, float current, float previous, bool forward, bool allowWrap );

private:
	void			InternalReset();
	bool			InitModel( Q_Model *acquired, Q_ModelManager *from, int32_t level, Q_ArchiveHandle archive, const uint8_t *options );
	bool			CreateSkeleton();
	bool			CreateMeshes();
	void			CreateWeights();
	void			ReleaseMeshes();
	bool			IsMeshIndex( int32_t mesh ) const { return mesh >= 0 && static_cast<uint32_t>( mesh ) < meshCount; }
	static bool		IsSlot( int32_t slot ) { return slot >= 0 && slot < static_cast<int32_t>( SLOTS ); }
	bool			VariantUsesMesh( uint32_t mesh ) const;
	void			FillOwnDiffuse( uint32_t mesh, const Q_Color *color, float alpha );
	void			CreateCasters();
	void			RemoveCasters();
	void			UpdateCasterTransforms();
	void			UpdateCasterVisibility( bool hidden );
	// The pose's matrices; a simulation read has `bone` ready in them (-1: none read).
	const Q_Matrix *PoseMatrices( pose_t pose, int32_t bone = -1 ) const;
	bool			IsBone( int32_t bone ) const;
	// Clocks made with `speed`: the applied mark stays only when that is the applied speed, bit for bit.
	void			KeepAppliedSpeedIfCurrent();

	// animation
	typedef std::vector<uint8_t> eventBits_t;
	struct eventCheck_t {
		bool due;
		bool fullPose;
	};
	enum window_t {
		WINDOW_WRAP,   // p..c, across the loop end when wrapped
		WINDOW_HEAD,   // 0..c (the next variant's start)
		WINDOW_TAIL,   // (p, 1] forward, [0, p) backward: the end of a switching variant
		WINDOW_NO_WRAP // p..c only
	};
	const Q_ModelAnimation *CurrentAnimation() const;
	const Q_AnimationClock *PrimaryClock() const;
	const Q_AnimationClock *SecondaryClock() const;
	int32_t					DrawVariant( const Q_ModelAnimation *animation ) const;
	void					ApplyAnimation( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly, uint8_t locked,
											bool leaveIndependent, bool force, bool keepNext );
	void					RefreshMasks();
	void					ResetColors();
	float					TimingDuration( const Q_AnimationVariant &v ) const;
	void					StartMeshAnimations( uint32_t time, float position, bool restart );
	eventCheck_t			CheckEvents( const Q_AnimationVariant *v, eventBits_t &pending, eventBits_t &fired, window_t window,
										 float previous, float current, bool frameOnly ) const;
	void					FireEvents( const Q_AnimationVariant *v, eventBits_t &pending, eventBits_t &fired, bool fromFrame );
	bool					IsFrameEvent( const Q_ModelEvent &event ) const;
	void					ResetFrameEvents();
	void					AdvanceFrame( uint32_t time );
	// key tracks
	void					SetUpKeyTracks( uint32_t time, float position );
	void					SetUpTrack( Q_AnimationClock &clock, uint32_t keyCount, const float *keyTimes, float duration,
										uint32_t time, float position ) const;
	void					SetUpMeshTracks( uint32_t time );
	void					ApplyKeyTracks( uint32_t time );
	void					ApplyMeshKey( uint32_t mesh, const Q_MeshKey &key, const Q_MeshKey &next, float fraction );
	template <class FN>
	void ForEachKeyTrack( FN fn );
	void ApplyChildKey( uint32_t child, const Q_ChildKey &key, const Q_ChildKey &next, float fraction );
	void ApplyClothKey( uint32_t cloth, const Q_MeshKey &key, const Q_MeshKey &next, float fraction );
	void RestartClocks( uint32_t primaryTime, uint32_t secondaryTime, bool leaveIndependent );

	// attachments
	struct collider_t {
		Q_RigidBody *body;
		uint8_t		 updated;
	};
	bool						  CreateChildren();
	void						  ReleaseChildren();
	void						  CreateColliders();
	bool						  CreateCloths();
	void						  ReleaseCloths();
	void						  ReleaseColliders();
	void						  CreateEffects();
	void						  ReleaseEffects();
	void						  SetClothColliders( uint32_t cloth );
	bool						  ChildExists( uint32_t child ) const;
	bool						  EffectExists( uint32_t index ) const;
	bool						  ClothExists( uint32_t index ) const;
	void						  UpdateChildShadow( uint32_t child );
	void						  ResetFollow();
	void						  PointMatrix( int32_t kind, int32_t bone, float position, bool atPosition, Q_Matrix &out ) const;
	void						  EffectPointMatrix( uint32_t index, float position, bool atPosition, Q_Matrix &out ) const;
	float						  CrossFadeWeight() const;
	void						  Follow( uint8_t &follows, uint8_t &settled, float &releaseTime, Q_Matrix &last, const Q_Matrix &point,
										  const Q_Matrix &released, float weight, Q_Matrix &out );
	void						  UpdateEffects( uint32_t time );
	void						  UpdateChildren( uint32_t time );
	void						  UpdateCloths( uint32_t time );
	void						  SetAnimationOfChildren( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly, bool leaveIndependent,
														  bool force );
	bool						  IsIndependentChild( uint32_t child, bool leaveIndependent ) const;
	const Q_ChildModelAttachment *ChildEntry( uint32_t child ) const;

	uint8_t					  initialised;
	uint8_t					  presentation;
	uint8_t					  crossFade;
	uint8_t					  variantSwitching;
	uint8_t					  useSecondRandom;
	uint8_t					  eventsEnabled;
	uint8_t					  skinning;
	uint8_t					  drawMeshes;
	uint8_t					  looping;
	uint8_t					  variantLocked;
	uint8_t					  eventsDue;
	int32_t					  animationIndex;
	int32_t					  variantIndex;
	int32_t					  nextVariantIndex;
	int32_t					  detailLevel;
	float					  speed;
	// Every clock of this instance (not its children) holds appliedSpeed: set by SetAnimationSpeed, cleared
	// where a clock is made anew or its speed is written otherwise.
	uint8_t					  speedsApplied;
	float					  appliedSpeed;
	float					  positionBeforeAnimate;
	uint32_t				  animateTime;
	float					  positionBeforeUpdate;
	uint32_t				  updateTime;
	int32_t					  materialIndex;
	int32_t					  textureIndex[SLOTS];
	float					  fade;
	int32_t					  initError;
	const Q_AnimationVariant *variant;
	Q_Matrix				  worldMatrix;
	Q_Matrix				  previousWorldMatrix;
	Q_Vector				  scale;
	// Draw's scaled world matrix, and the world matrix and scale it was made from (compared bit for bit).
	Q_Matrix				  drawMatrix;
	Q_Matrix				  drawMatrixWorld;
	Q_Vector				  drawMatrixScale;
	bool					  drawMatrixValid;
	// The last attachment point read that hangs on no bone, before scaling: its key (kind -1: none) and the
	// model's point edits it was made under.
	mutable int32_t			  pointCacheKind;
	mutable int32_t			  pointCacheIndex;
	mutable uint32_t		  pointCacheEdits;
	mutable Q_OrientedBox	  pointCacheBox;
	Q_Vector				  rootPosition;
	Q_Vector				  secondaryRootPosition;
	Q_Quaternion			  rootRotation;
	Q_Quaternion			  secondaryRootRotation;
	uint8_t					  meshDeform[MAX_MESHES];
	uint32_t				  meshPassFlags[MAX_MESHES];
	int32_t					  hasSkeleton;
	uint32_t				  meshCount;
	uint32_t				  childCount;
	uint32_t				  effectCount;
	uint32_t				  clothCount;
	int32_t					  modelId; // archive entry, -1 loaded by file name
	Q_ModelManager			 *manager;
	Q_ArchiveHandle			  modelArchive;
	Q_Model					 *model;
	Q_SkeletonAnimator		 *skeleton;
	Q_MeshInstance			 *meshes[MAX_MESHES];
	Q_VertexWeightsHolder	 *meshWeights[MAX_MESHES];
	Q_ModelInstance			 *children;
	Q_SkeletonAnimator		 *boundSkeleton; // what BindMeshesToSkeleton last bound the meshes to
	int32_t					  shadowCasterCount;
	Q_ShadowLight			 *shadowLight;
	Q_ShadowEdgeList		 *meshShadowEdges[MAX_MESHES];
	Q_ShadowCaster			 *meshShadowCasters[MAX_MESHES];
	uint8_t					  meshVisibleScript[MAX_MESHES];
	uint8_t					  meshVisibleAnimation[MAX_MESHES];
	void					 *owner;
	HQSHAREDMATERIAL		  sharedMaterial;
	HQTEXTURE				  textures[SLOTS];
	uint8_t					  textureBorrowed[SLOTS];
	int32_t					  stageValues[SLOTS];
	float					  uvOffsetU[UV_STAGES];
	float					  uvOffsetV[UV_STAGES];
	Q_MeshColors			  meshColors[MAX_MESHES];
	uint8_t					  ownDiffuseInUse[MAX_MESHES];
	uint8_t					  ownSpecularInUse[MAX_MESHES];
	uint8_t					  meshDeformed[MAX_MESHES];

	// animation: the step's (simulation) part
	Q_AnimationClock			  instanceClock; // the primary clock without skeleton
	eventBits_t					  firedEvents;
	eventBits_t					  firedNextEvents;
	eventBits_t					  pendingEvents;
	eventBits_t					  pendingNextEvents;
	// the frame's (presentation) part
	Q_AnimationClock			  instanceSecondaryClock;
	int32_t						  frameVariantIndex; // the variant the frame plays (ahead of the step at a switch)
	uint8_t						  frameEventsDue;
	uint8_t						  frameAhead; // the frame wrapped into a loop the step has not reached
	eventBits_t					  frameFired;
	eventBits_t					  frameFiredNext;
	eventBits_t					  framePending;
	eventBits_t					  framePendingNext;
	eventBits_t					  framePlayed; // per model event: a presentation command the frame ran, the step skips
	eventBits_t					  stepPlayed;  // per model event: a presentation command the step ran, the frame skips
	std::vector<uint8_t>		  childAnimationMask;
	std::vector<uint8_t>		  effectAnimationMask;
	std::vector<uint8_t>		  clothAnimationMask;
	Q_AnimationClock			  meshTracks[MAX_MESHES];
	std::vector<Q_AnimationClock> childTracks;
	std::vector<Q_AnimationClock> effectTracks;
	std::vector<Q_AnimationClock> clothTracks;
	Q_AnimationClock			  materialTrack;
	Q_AnimationClock			  textureTrack;
	mutable Q_Mesh				 *timingMeshes[MAX_MESHES]; // mesh data read for durations only (no vertex format)

	// attachments (presentation)
	Q_BitArray					  childScriptMask;
	Q_BitArray					  effectScriptMask;
	Q_BitArray					  clothScriptMask;
	std::vector<uint8_t>		  childFollows;
	std::vector<uint8_t>		  childSettled;
	std::vector<float>			  childReleaseTime;
	std::vector<Q_Matrix>		  childLastTransform;
	std::vector<Q_EffectHandle *> effects;
	std::vector<uint8_t>		  effectFollows;
	std::vector<uint8_t>		  effectSettled;
	std::vector<float>			  effectReleaseTime;
	std::vector<Q_Matrix>		  effectLastTransform;
	std::vector<Q_Cloth *>		  cloths;
	std::vector<collider_t>		  colliders;
};

/*
================
Q_ModelInstance::AddToStateHash
================
*/
template <class HASH>
void Q_ModelInstance::AddToStateHash( HASH &hash ) const {
	hash.AddU8( initialised );
	if ( !initialised ) {
		return;
	}
	hash.AddI32( modelId );
	hash.AddI32( animationIndex );
	hash.AddI32( variantIndex );
	hash.AddI32( nextVariantIndex );
	hash.AddU8( variantLocked );
	hash.AddU8( looping );
	hash.AddFloat( speed );
	hash.AddU8( eventsEnabled );
	hash.AddU8( variantSwitching );
	hash.AddU8( useSecondRandom );
	hash.AddU8( eventsDue );
	hash.AddFloat( positionBeforeAnimate );
	hash.AddU32( animateTime );
	for ( const eventBits_t *bits : { &firedEvents, &firedNextEvents, &pendingEvents, &pendingNextEvents } ) {
		hash.AddU32( static_cast<uint32_t>( bits->size() ) );
		for ( uint8_t b : *bits ) {
			hash.AddU8( b );
		}
	}
	hash.AddU32( skeleton != nullptr ? skeleton->GetBoneCount() : 0 );
	if ( skeleton != nullptr ) {
		skeleton->AddToStateHash( hash );
	} else {
		instanceClock.AddToStateHash( hash );
	}
	const float values[] = { rootPosition.x, rootPosition.y, rootPosition.z, rootRotation.w, rootRotation.x,
							 rootRotation.y, rootRotation.z, scale.x, scale.y, scale.z };
	for ( float value : values ) {
		hash.AddFloat( value );
	}
}

#endif
