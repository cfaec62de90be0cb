#ifndef WORLD_OBJECT_H
#define WORLD_OBJECT_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "world/FlammableObject.h"
#include "world/ObjectType.h"

class ObjectVisibilityCuller;
class Q_File;
class ProximityIndex;
class Q_OrientedBox;
class Q_Ray;
class StateHash;
class WorldModel;
class Object;
class Q_String;
struct ObjectCollisionMesh;

/*
===============================================================================

	Object

	A map object: every thing in the world that is neither a unit nor a
	building (trees, rocks, food and ore sources, props, built and scripted
	objects). Each is an instance of an object type, lives in the object
	manager's pool of 2500, and is referred to by handle (kind 2).

	Simulation state: type, owner, transform, health, damage level, the
	destroyed, destroyable, invincible, activated, harvested and falling
	flags, the claim and gather-slot occupants (handles), creation time, the
	end of the death animation, the contained resource, the fire and the
	seen-by sets. Presentation: opacity fades, tint, highlight, hover,
	selection and the attached sound.

	What the object needs of effects, sounds, selection, the computer players,
	area damage, gameplay effects, battle gear, places of power, the camera
	and its companion comes through g_ObjectServices; a null entry is skipped.
	The model comes through g_WorldModelServices (no service: no model).

	A live object is filed in one culler and one proximity index by its type:
	the secondary pair for types with the secondary-culler flag, else the
	main culler and the object index of the type's proximity category.

===============================================================================
*/

// The attacker of a hit: a unit (its player and type), a building (its owner) or neither.
struct ObjectAttacker {
	ObjectHandle handle;
	int32_t		 unitPlayer = -1; // the unit's player; -1 when the attacker is no unit
	int32_t		 unitType = -1;
	int32_t		 buildingOwner = -1; // the building's owner; -1 when the attacker is no building
};

/*
===============================================================================

	ObjectCompanion

	The drawable companion of a map object, kept by the visual objects. The
	object switches its highlight, asks whether it was drawn in the last
	frame, passes on its scale and tint and, when the companion answers hit
	tests itself, lets it decide picks. Detach tells it that the object let
	go; its owner frees it afterwards.

===============================================================================
*/
class ObjectCompanion {
public:
	virtual ~ObjectCompanion() = default;

	virtual bool WasDrawn() const { return true; }
	virtual void SetHighlighted( bool ) {}
	virtual bool AnswersHitTests() const { return false; }
	virtual bool HitTest( const Q_Ray &, bool ) const { return false; }
	virtual void SetScale( const Q_Vector & ) {}
	virtual void SetTintStrength( float ) {}
	virtual void UpdateSelectionDecal() {}
	virtual void Detach() {}
	// Script presentation: a flash of count pulses over periodMs, and the effect attachments of the script
	// mask's group 0x20000000.
	virtual void Flash( uint32_t, const Q_Color &, int32_t, float ) {}
	virtual void EnableScriptedEffectAttachments( bool ) {}
};

struct ObjectServices {
	void ( *startEffect )( int32_t effectType, const Q_Vector &position );
	void ( *playSound3D )( int32_t sound, const Q_Vector &position );
	uint32_t ( *startLoopingSound )( int32_t sound, const Q_Vector &position, float fade ); // 0: none
	void ( *moveLoopingSound )( uint32_t sound, const Q_Vector &position );
	void ( *stopLoopingSound )( uint32_t sound, float fade );
	bool ( *isSoundPlaying )( uint32_t sound );
	void ( *clearSelection )( ObjectHandle object, bool sendCommand );
	void ( *clearHover )( ObjectHandle object );
	void ( *notifyAttacked )( ObjectHandle object, ObjectHandle attacker );
	void ( *applyAreaDamage )( const Q_Vector &point, int32_t weaponType, ObjectHandle source, uint32_t ms );
	float ( *getWeaponFireAmount )( int32_t weaponType ); // null: 0
	void ( *startGameplayEffect )( int32_t effectType, ObjectHandle object, int32_t owner );
	void ( *releaseGameplayEffects )( ObjectHandle object );
	uint32_t ( *createBattleGear )( ObjectHandle object, int32_t gearType, int32_t owner ); // item id, 0: none
	int32_t ( *getBattleGearType )( uint32_t item );										// -1: no such item
	void ( *releaseBattleGear )( uint32_t item );
	uint32_t ( *createPlaceOfPower )( ObjectHandle object, int32_t placeType ); // record id, 0: none
	void ( *releasePlaceOfPower )( uint32_t place );
	bool ( *isPlaceOfPowerLive )( uint32_t place );			 // null: none is
	float ( *getPlaceOfPowerRadius )( uint32_t place );		 // null: 0
	ObjectCompanion *( *createCompanion )( Object *object ); // null result: no companion
	bool ( *wasDrawn )( const Object *object );				 // drawn in the last rendered frame
	bool ( *getCameraEye )( Q_Vector &eye );				 // the script camera's when active; false: none
	// Selection and hover of the local interface.
	void ( *setHoverObject )( ObjectHandle object ); // clears the previous hover first
	void ( *selectObject )( ObjectHandle object );
	bool ( *hasSelectedObject )();
	bool ( *selectionHasUnits )();
	bool ( *isShiftDown )();
	bool ( *isBoxInSelectionRect )( const Q_OrientedBox &box, const float rect[4] );
	float ( *getTerrainHeight )( float x, float y ); // null: 0
	float ( *getWorldWidth )();						 // null: no clamping
	float ( *getWorldDepth )();
	// A level object's name for the mission scripts (the script name table).
	void ( *registerScriptName )( const Q_String &name, uint32_t handle );
};

extern ObjectServices g_ObjectServices;

class Object final : public FlammableObject {
public:
	static constexpr uint32_t MAX_GATHER_SLOTS = 16;
	static constexpr uint32_t MAX_DESTROYING_TYPES = 16;
	static constexpr int32_t  ANIM_IDLE = 0;
	static constexpr int32_t  ANIM_DEATH = 5;
	static constexpr int32_t  ANIM_HEAVY_DAMAGE = 6;
	static constexpr int32_t  ANIM_DAMAGE = 7;
	static constexpr uint32_t MAX_PLACES_OF_POWER = 8;
	static constexpr uint32_t MAX_BATTLE_GEAR = 8;
	static constexpr uint32_t NOT_RUNNING = 0xFFFFFFFFu;

	Object();
	~Object() override;

	// BaseObject and FootprintObject slots.
	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector &v ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override;
	bool IsDestroyed() const override { return destroyed; }
	bool IsFoggedForPlayer( int32_t player ) const override;

	// FlammableObject slots.
	int32_t		GetOwner() const override { return owner; }
	float		GetFireThreshold1() const override { return typeValues != nullptr ? typeValues->fireThresholds[0] : 0.0f; }
	float		GetFireThreshold2() const override { return typeValues != nullptr ? typeValues->fireThresholds[1] : 0.0f; }
	float		GetFireThreshold3() const override { return typeValues != nullptr ? typeValues->fireThresholds[2] : 0.0f; }
	float		GetFireResistance() const override { return typeValues != nullptr ? typeValues->fireResistance : 0.0f; }
	float		GetFireDecayRate() const override { return typeValues != nullptr ? typeValues->fireDecayRate : 0.0f; }
	float		GetMaxFireValue() const override { return typeValues != nullptr ? typeValues->maxFireValue : 0.0f; }
	bool		CanBurn() const override { return typeValues != nullptr && typeValues->burnable; }
	bool		IsDead() const override { return destroyed; }
	WorldModel *GetModelInstance() const override { return model; }
	void		AddHitPoints( float amount, bool fromFire ) override;
	void		PlayAttachedSound( int32_t sound, float fade ) override;
	void		StopAttachedSound( float fade ) override;

	// Life. Init makes a free object live: false (nothing changed) for a type without values.
	bool					Init( int32_t objectType, int32_t objectOwner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t variant, uint32_t gameTime );
	void					SetGroundPosition( float x, float y, float heightAboveGround );
	// The culler and proximity index of the type (null: none set up or no valid category).
	ObjectVisibilityCuller *GetCuller() const;
	ProximityIndex		   *GetProximityIndex() const;
	ObjectCompanion		   *GetCompanion() const { return companion; }
	// Forgets the companion when it is c (its owner let go of it first).
	void					ForgetCompanion( const ObjectCompanion *c ) {
						   if ( companion == c ) {
							   companion = nullptr;
		   }
	}
	// One simulation step; false when the object is to be deleted now.
	bool Update( uint32_t gameTime );
	void Release();
	void ResetForPool();

	// Model.
	void	ChooseModelVariant( int32_t variant );
	int32_t GetModelResource() const { return modelResource; }

	// Health and death.
	float	GetHealth() const { return health; }
	float	GetMaxHealth() const { return typeValues != nullptr ? static_cast<float>( typeValues->maxHealth ) : 0.0f; }
	float	GetHealthFraction() const;
	void	SetHealth( float h );
	void	RemoveHealth( float a );
	int32_t GetDamageLevel() const { return damageLevel; }
	void	TakeDamage( const ObjectAttacker &attacker, float amount, uint32_t ms, int32_t weaponType );
	bool	CanBeAttackedBy( int32_t unitPlayer, int32_t unitType ) const;
	void	AddDestroyingUnitType( int32_t unitType );
	void	Kill();
	void	StartFalling();
	float	GetRemovalProgress() const;
	bool	IsDying() const { return destroyed && deathAnimationEnd == 0; }
	void	SetInvincible( bool on ) { invincible = on; }
	void	SetDestroyable( bool on ) { destroyable = on; }

	// Resources.
	bool  ContainsResource() const { return typeValues != nullptr && typeValues->resourceKind != -1; }
	bool  IsFoodSource() const { return typeValues != nullptr && typeValues->resourceKind == 0; }
	bool  IsOreSource() const { return typeValues != nullptr && typeValues->resourceKind == 1; }
	void  SetContainedResource( float a );
	void  RemoveResource( float a );
	float GetContainedResource() const { return containedResource; }
	// Each rate and the load is a pair of type values: the first while no building stands on the object,
	// the second while one does.
	float GetRegrowthRate() const { return typeValues != nullptr ? typeValues->regrowth[HasHostBuilding() ? 1 : 0] : 0.0f; }
	float GetHarvestRate() const { return typeValues != nullptr ? typeValues->harvestRate[HasHostBuilding() ? 1 : 0] : 0.0f; }
	float GetHarvestLoad() const { return typeValues != nullptr ? typeValues->harvestLoad[HasHostBuilding() ? 1 : 0] : 0.0f; }
	void  Regrow();
	void  SetHarvested( bool on ) { harvested = on; }

	// The building that stands on the object (a farm or mine on its deposit), by handle; none: no host. An
	// object with a host takes no part in picking and point queries.
	void		 SetHostBuilding( ObjectHandle building ) { hostBuilding = building; }
	ObjectHandle GetHostBuilding() const { return hostBuilding; }
	bool		 HasHostBuilding() const { return !hostBuilding.IsNone(); }

	// Gather slots: positions on the interaction box (attachment kind 6), occupants by handle.
	void		 BuildGatherSlots( bool clearOccupants );
	uint32_t	 GetSlotCount() const { return gatherSlotCount; }
	void		 SetSlotOccupant( uint32_t slot, ObjectHandle unit );
	ObjectHandle GetSlotOccupant( uint32_t slot ) const;
	bool		 IsSlotOccupied( uint32_t slot ) const { return !GetSlotOccupant( slot ).IsNone(); }
	void		 ClearOccupant( ObjectHandle unit );
	int32_t		 FindSlotOfUnit( ObjectHandle unit ) const;
	bool		 AreAllSlotsOccupied() const;
	void		 GetSlotPosition( uint32_t slot, Q_Vector &out ) const;
	bool		 FindNearestSlot( const Q_Vector &point, uint32_t &slot, float &squaredDistance, bool freeOnly ) const;
	void		 SetClaim( bool on, ObjectHandle unit );
	bool		 IsClaimed() const { return claimed; }

	// Visibility to players.
	bool IsHiddenUntilSeen() const { return typeValues != nullptr && typeValues->hiddenUntilSeen; }
	bool IsSeenByPlayer( int32_t p ) const { return p >= 0 && p < 10 && ( seenBy & ( 1u << p ) ) != 0; }
	bool WasSeenByPlayer( int32_t p ) const { return p >= 0 && p < 10 && ( seenBefore & ( 1u << p ) ) != 0; }
	void MarkSeenBy( int32_t p );
	void BeginSeenStep() {
		seenBefore = seenBy;
		seenBy = 0;
	}

	// The type's portrait image id for player -1 or a player that may see the object; 0 for a player not allied
	// with the owner while the object is hidden until seen and not seen by that player.
	int32_t GetPortrait( int32_t player ) const;

	// The local player's fade stamps after the seen sets of a step were marked.
	void StampSeenFades( int32_t localPlayer, uint32_t t );

	// Places of power (record ids of the place-of-power manager).
	void	 CreatePlacesOfPower();
	bool	 AddPlaceOfPower( uint32_t place );
	void	 ClearPlacesOfPower();
	bool	 HasPlacesOfPower() const { return placeOfPowerCount != 0; }
	uint32_t GetPlaceOfPowerCount() const { return placeOfPowerCount; }
	uint32_t GetPlaceOfPower( uint32_t i ) const { return i < placeOfPowerCount ? placesOfPower[i] : 0u; }
	float	 GetPlaceOfPowerRange() const;

	// Battle gear (item ids of the battle-gear manager), one item per gear type.
	bool	 GiveBattleGear( int32_t gearType );
	bool	 RemoveBattleGear( int32_t gearType );
	bool	 HasBattleGear( int32_t gearType ) const { return FindBattleGear( gearType ) != 0; }
	uint32_t FindBattleGear( int32_t gearType ) const;
	uint32_t GetBattleGearCount() const { return battleGearCount; }
	void	 SetActiveBattleGear( int32_t gearType );
	uint32_t GetActiveBattleGear() const { return activeBattleGear; }
	void	 ReleaseAllBattleGear();

	// Presentation: opacity fades (frame time s), tint, hover and selection.
	void	 UpdateCameraFade( uint32_t s );
	void	 UpdateOcclusionFade( uint32_t s );
	void	 FadeTowardMinimum( uint32_t s );
	void	 UpdateFadeRecovery( uint32_t s );
	void	 UpdateHiddenFade( uint32_t s );
	float	 GetOpacity() const { return opacity; }
	bool	 IsFading() const { return fading; }
	bool	 IsRecoveringFade() const { return fadeRecovery; }
	void	 StartCrossFade( uint32_t durationMs, float target );
	void	 UpdateCrossFade( uint32_t t );
	float	 GetTintStrength() const { return tintStrength; }
	void	 SetCorrupted( bool on );
	// The tint alpha set on every mesh of the model (and on the companion's with alsoCompanion); nothing
	// for a dead object.
	void	 InitMeshes( float alpha, bool alsoCompanion );
	bool	 IsCorrupted() const { return corrupted; }
	void	 SetHovered();
	void	 ClearHovered();
	void	 SetSelected();
	void	 ClearSelected();
	bool	 IsHovered() const { return hovered; }
	bool	 IsSelected() const { return selected; }
	void	 UpdateHighlight( float step );
	float	 GetHighlight() const { return highlight; }
	// One rendered frame: highlight by step (real ms / 250), then the hidden-until-seen fade.
	void	 UpdateFrame( uint32_t frameTime, float highlightStep );
	uint32_t GetFadeInStart() const { return fadeInStart; }
	uint32_t GetFadeOutStart() const { return fadeOutStart; }

	// Hit tests against the model's selection boxes (kind 1) and hit boxes (kind 4) in world space.
	bool	 TestRay( const Q_Ray &ray, bool precise ) const;
	bool	 TestSelectionRect( const float rect[4] ) const;
	uint32_t GetAttachmentCount( int32_t kind ) const;
	uint32_t GetHitBoxCount() const { return GetAttachmentCount( 4 ); }
	bool	 GetAttachmentBox( int32_t kind, uint32_t index, Q_OrientedBox &out ) const;
	// The nearest hit (to a, or to the ray's origin) of the segment a-b, or of the ray's origin to origin + direction,
	// on the enabled meshes' collision meshes placed at the object: point, the face's normal and its surface type.
	// False without collision meshes or without a hit.
	bool	 TestSegmentMeshes( const Q_Vector &a, const Q_Vector &b, Q_Vector &point, Q_Vector &normal, int32_t &surface ) const;
	bool	 TestPointMeshes( const Q_Ray &ray, Q_Vector &point, Q_Vector &normal, int32_t &surface ) const;

	// One collision mesh (cell size 8) per model mesh with faces, placed at the object; only for types with the
	// collision-mesh flag and a ready model. Null entries for meshes without geometry.
	void	 BuildCollisionMeshes();
	void	 FreeCollisionMeshes();
	uint32_t GetCollisionMeshCount() const { return collisionMeshCount; }
	bool	 HasCollisionMesh( uint32_t mesh ) const;

	void Activate();

	// The walkable-mesh record that pathing builds over the model's walkable meshes at level start; null none.
	void *GetWalkableMesh() const { return walkableMesh; }
	void  SetWalkableMesh( void *record ) { walkableMesh = record; }

	int32_t					GetType() const { return type; }
	const ObjectTypeValues *GetTypeValues() const { return typeValues; }
	uint32_t				GetCreationTime() const { return creationTime; }
	uint32_t				GetCategoryMask() const { return categoryMask; }
	float					GetEdgeDistance() const { return edgeDistance; }
	bool					IsFalling() const { return falling; }
	bool					IsActivated() const { return activated; }
	bool					IsHarvested() const { return harvested; }
	bool					IsInvincible() const { return invincible; }
	bool					IsDestroyable() const { return destroyable; }
	uint32_t				GetDeathAnimationEnd() const { return deathAnimationEnd; }

	// The simulation fields in a fixed order.
	void AddToStateHash( StateHash &hash ) const;

	// The saved record (version 4): the fire record, then the object's own fields.
	static constexpr int32_t RECORD_VERSION = 4;
	bool					 SaveState( Q_File &file ) const;
	// Into this free object at the record's version (1 to 4); false on a short read, a type without values,
	// a visual object not in use or already another's, or a model whose record cannot be read. The object is filed again.
	bool					 LoadState( Q_File &file, int32_t version );
	// Takes a loaded object out of its culler and proximity index again, when the load refuses it after the read.
	void					 UnfileLoaded() { Unregister(); }

private:
	void ResetObject();
	void UpdateDamageState();
	void ComputeDamageLevel();
	void ClearSelectionAndHover( bool sendCommand );
	void UpdateFalling();
	void InitModel();
	void StartEffectAndSound( int32_t effect, int32_t sound, const Q_Vector &at ) const;
	void Register();
	void Unregister();
	void ApplyTint();

	int32_t					type;
	int32_t					owner;
	uint32_t				creationTime;
	uint32_t				lastUpdateTime;
	const ObjectTypeValues *typeValues;
	float					health;
	int32_t					damageLevel;
	bool					destroyed, destroyable, invincible, activated, corrupted, modelReady;
	int32_t					modelResource;
	WorldModel			   *model;
	Q_Color					tintColor;
	ObjectCompanion		   *companion;
	ObjectHandle			activationTarget;
	int32_t					destroyingUnitTypes[MAX_DESTROYING_TYPES];
	uint32_t				destroyingUnitTypeCount;
	int32_t					attachedSoundId;
	uint32_t				attachedSound;
	Q_Quaternion			previousOrientation;
	uint32_t				previousUpdateTime;
	float					edgeDistance;
	bool					falling, fadeRecovery, fading, fadedThisStep;
	uint32_t				deathAnimationEnd;
	uint32_t				fadeTime;
	float					opacity;
	uint32_t				crossFadeStart, crossFadeDuration;
	float					crossFadeFrom, crossFadeTo, tintStrength;
	bool					hovered, selected;
	float					highlight;
	float					containedResource;
	bool					harvested;
	ObjectHandle			hostBuilding;
	void				   *walkableMesh;
	ObjectCollisionMesh	  **collisionMeshes = nullptr; // one entry per model mesh, null entries allowed
	uint32_t				collisionMeshCount = 0;
	bool					claimed;
	ObjectHandle			claimingUnit;
	uint32_t				gatherSlotCount;
	Q_Vector				slotPositions[MAX_GATHER_SLOTS];
	ObjectHandle			slotOccupants[MAX_GATHER_SLOTS];
	uint16_t				seenBy, seenBefore;
	uint32_t				categoryMask, defaultCategoryMask;
	uint32_t				fadeInStart, fadeOutStart, creationFadeStart;
	uint32_t				placesOfPower[MAX_PLACES_OF_POWER];
	uint32_t				placeOfPowerCount;
	int32_t					battleGearTypes[MAX_BATTLE_GEAR];
	uint32_t				battleGear[MAX_BATTLE_GEAR];
	uint32_t				battleGearCount, activeBattleGear;
	uint32_t				gameTimeNow;
};

#endif
