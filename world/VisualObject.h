#ifndef WORLD_VISUALOBJECT_H
#define WORLD_VISUALOBJECT_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "world/BaseObject.h"
#include "world/Object.h"

class Q_File;
class Q_Material;
class Q_Ray;
class VisualModel;
class VisualObject;

/*
===============================================================================

	VisualObject

	The drawable companion of a map object (handle kind 5): the drawn model
	with its own transform, up to three ground decals, the fade-in when the
	local player first sees it, the fade-out of a destroyed object, flashes,
	sway under wind and passing units, bones snapped to the ground and
	per-vertex fog. Pure presentation: it depends on the local player, the
	camera and the frame rate, reads its map object and never writes
	simulation state.

===============================================================================
*/

// What the companions need of fog, terrain, weather, camera, players, decals and overlays; a null entry
// gives the stated default.
struct VisualObjectServices {
	bool ( *isVisibleToLocalPlayer )( const VisualObject *companion ); // null: visible
	bool ( *isObjectPositionVisible )( const Object *object );		   // null: visible
	bool ( *isPointShrouded )( float x, float y );					   // null: not shrouded
	float ( *getObjectFogFactor )( float x, float y );				   // null: 1
	bool ( *isCorruptedAt )( float x, float y );					   // null: not corrupted
	float ( *getWorldWidth )();										   // null: no clamping
	float ( *getWorldDepth )();
	float ( *getTerrainHeight )( float x, float y ); // null: 0
	// The world position (z the height) of the terrain vertex nearest to (x, y); false without a terrain.
	bool ( *getNearestVertex )( float x, float y, Q_Vector &out );
	void ( *getWindAt )( const Q_Vector &p, Q_Vector &out ); // null: no wind
	bool ( *getCameraEye )( Q_Vector &eye );				 // the game camera's, else the script camera's
	uint32_t ( *getGameTime )();							 // null: the last update's time
	int32_t ( *getLocalPlayer )();							 // null: 0
	// -1 no host building, 0 a host the local player does not see, 1 one it sees.
	int32_t ( *getHostBuildingState )( const Object *object );
	int32_t ( *getPortrait )( const Object *object, int32_t player ); // 0: the player may not see it
	// The local side's decal types: side, place-of-power, type-332 and ordinary selection (-1 none).
	bool ( *getSideDecalTypes )( int32_t out[4] );
	uint32_t ( *createDecal )( int32_t decalType, const Q_Vector &position, float rotation, float alpha, float sizeX,
							   float sizeY, bool hidden ); // 0: none
	bool ( *resolveDecal )( uint32_t decal );
	void ( *releaseDecal )( uint32_t decal );
	void ( *showDecal )( uint32_t decal, bool shown );
	void ( *setDecalAlpha )( uint32_t decal, float alpha );
	void ( *resizeDecal )( uint32_t decal, float sizeX, float sizeY );
	void ( *placeDecal )( uint32_t decal, const Q_Vector &position, float rotation );
	void ( *addHighlightOverlay )( const Q_OrientedBox &box, float size, float health, float highlight );
};

extern VisualObjectServices g_VisualObjectServices;

class VisualObject : public BaseObject, public ObjectCompanion {
public:
	static constexpr uint32_t FADE_IN_MS = 1200;
	static constexpr uint32_t FADE_OUT_MS = 2000;
	static constexpr uint32_t PER_VERTEX_BLOCK = 3500;
	static constexpr uint32_t GROUND_SNAP_BONE = 0x8000;
	static constexpr uint32_t SCRIPTED_EFFECT_ATTACHMENTS = 0x20000000;

	VisualObject();
	~VisualObject() override;
	VisualObject( const VisualObject & ) = delete;
	VisualObject &operator=( const VisualObject & ) = delete;

	// BaseObject slots.
	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector &v ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	// ObjectCompanion.
	bool WasDrawn() const override;
	void SetHighlighted( bool on ) override { highlighted = on; }
	bool AnswersHitTests() const override { return model != nullptr; }
	bool HitTest( const Q_Ray &ray, bool fine ) const override;
	void SetTintStrength( float s ) override;
	void UpdateSelectionDecal() override;
	void Detach() override { object = nullptr; }

	// Sets the companion up from its map object (nothing for null).
	void		   Init( Object *o );
	// Releases everything; the slot's handle is released.
	void		   Reset();
	// One frame while filed for drawing; false when the companion released itself.
	bool		   Update( uint32_t t );
	void		   Draw( bool transparentPass, const Q_Material *material );
	void		   InitModel();
	void		   SyncWithObject();
	// x and y clamped into the map by 0.01, then the bounds.
	void		   SetPosition( const Q_Vector &p );
	void		   UpdateBounds();
	void		   ResetModelDetail( int32_t detail, uint32_t t );
	void		   Flash( uint32_t periodMs, const Q_Color &colour, int32_t count, float strength ) override;
	void		   EnableScriptedEffectAttachments( bool on ) override;
	void		   AdvanceFlash( uint32_t now );
	bool		   NeedsTransparentPass() const;
	bool		   IsUnculled() const;
	void		   AddToCuller();
	void		   RemoveFromCuller();
	// A segment of an effect against the model's hit boxes: hit point moved out by the radius.
	bool		   IntersectSegment( float radius, const Q_Vector &start, const Q_Vector &end, Q_Vector &hit,
									 float &fraction ) const;
	// The colour the last Draw handed to the model.
	const Q_Color &GetDrawnColor() const { return drawnColor; }
	float		   GetDrawnAlpha() const { return drawnAlpha; }

	// The saved record (version 2). LoadState reads versions 1 and 2 into a claimed companion: model built
	// after the tint, decals kept only when live; the manager files it afterwards.
	static constexpr int32_t RECORD_VERSION = 2;
	bool					 SaveState( Q_File &file ) const;
	bool					 LoadState( Q_File &file, int32_t version );
	// The map object of a loaded companion.
	void					 AttachObject( Object *o ) { object = o; }

	// Clears the frozen snapped meshes after a device reset.
	void ClearFrozenMeshes();

	int32_t					GetType() const { return type; }
	const ObjectTypeValues *GetTypeValues() const { return typeValues; }
	Object				   *GetObject() const { return object; }
	int32_t					GetOwner() const { return owner; }
	VisualModel			   *GetModel() const { return model; }
	bool					IsShown() const { return shown; }
	void					SetShown( bool on ) { shown = on; }
	bool					IsHidden() const { return hidden; }
	void					SetHidden( bool on ) { hidden = on; }
	bool					IsFadingIn() const { return fadingIn; }
	bool					WasHiddenAtCreation() const { return hiddenAtCreation; }
	float					GetFadeAlpha() const { return fadeAlpha; }
	float					GetTintStrength() const { return tintStrength; }
	bool					IsFlashing() const { return flashCount > 0; }
	int32_t					GetFlashCount() const { return flashCount; }
	float					GetFlashFactor() const { return flashFactor; }
	float					GetFlashMinimum() const { return flashMinimum; }
	const Q_Color		   &GetFlashColor() const { return flashColor; }
	bool					IsHighlighted() const { return highlighted; }
	bool					AreBonesSnapped() const { return bonesSnapped; }
	const Q_Quaternion	   &GetSwayRotation() const { return swayRotation; }
	const Q_Quaternion	   &GetSwayVelocity() const { return swayVelocity; }
	uint32_t				GetBaseDecal() const { return baseDecal; }
	uint32_t				GetSideDecal() const { return sideDecal; }
	uint32_t				GetSelectionDecal() const { return selectionDecal; }
	uint32_t				GetLastUpdate() const { return lastUpdate; }

private:
	void  CreateDecals();
	void  PlaceDecals( uint32_t decal ) const;
	void  ResolveDecals();
	void  UpdateSway( uint32_t t );
	void  GroundSnap();
	void  ApplyPerVertexFog();
	void  ReleaseDecal( uint32_t &decal );
	void  RescaleDecals();
	void  StartFadeIn( uint32_t t );
	float GetHeading() const;

	int32_t					type;
	const ObjectTypeValues *typeValues;
	Object				   *object;
	int32_t					owner;
	int32_t					modelResource;
	Q_Color					color;
	VisualModel			   *model;
	uint32_t				baseDecal, sideDecal, selectionDecal;
	bool					shown, hidden;
	uint32_t				fadeStart;
	float					fadeAlpha;
	float					tintStrength;
	bool					fadingIn, hiddenAtCreation;
	Q_Color					flashColor;
	int32_t					flashCount;
	uint32_t				flashPeriod, flashStart;
	float					flashFactor, flashMinimum;
	uint32_t				lastUpdate;
	Q_Quaternion			swayRotation, swayVelocity;
	bool					groundSnapPending, bonesSnapped;
	bool					highlighted;
	Q_Color					drawnColor;
	float					drawnAlpha;
};

#endif
