#ifndef UNITS_UNITPRESENTATION_H
#define UNITS_UNITPRESENTATION_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"

class Q_Material;
class Q_ModelInstance;
class Q_Ray;
class Unit;

/*
===============================================================================

	Unit presentation services

	What the units' picture and sound reach outside the units: the fog's
	view of a unit, the cameras, decals, effects, audio, the water, the
	interface's drawers and the selection manager. The folders above fill
	the table at start-up; a null entry gives the stand-in written beside
	it, so a unit draws, picks and selects without them.

	Nothing here changes simulation state. Calls from the step (terrain
	effects and sounds) change only effect and sound channels.

===============================================================================
*/

// A colour in floats (0..1 nominally); the model layer takes it packed.
struct UnitColor {
	float r = 1.0f;
	float g = 1.0f;
	float b = 1.0f;
	float a = 1.0f;

	UnitColor() = default;
	UnitColor( float r, float g, float b, float a ) : r( r ), g( g ), b( b ), a( a ) {}
	explicit UnitColor( const Q_Color &c )
		: r( c.GetRedFloat() ), g( c.GetGreenFloat() ), b( c.GetBlueFloat() ), a( c.GetAlpha() ) {}

	UnitColor operator*( const UnitColor &o ) const { return UnitColor( r * o.r, g * o.g, b * o.b, a * o.a ); }
	Q_Color	  Pack() const { return Q_Color( r, g, b, a ); }
};

// clang-format off
struct UnitPresentationServices {
	// fog of war: null answers the fog's point visibility at the unit, and a visibility level of 1
	bool		( *isUnitVisible )( int32_t slot, const Unit *unit );
	float		( *getVisibilityLevel )( int32_t slot, float x, float y );

	// cameras: the game camera's eye when it is active, else the script camera's; false: none
	bool		( *getCameraEye )( Q_Vector &out );
	// objects of the view the ray hits start or continue their camera fade (the local player's units)
	void		( *fadeObjectsOnRay )( const Q_Vector &origin, const Q_Vector &direction );
	// a building or an occluding map object lies on the ray before the distance
	bool		( *isRayOccluded )( const Q_Vector &origin, const Q_Vector &direction, float distance );
	// the screen point of a world point; false when behind the eye
	bool		( *projectToScreen )( const Q_Vector &point, float &x, float &y );

	// decals: the unit's shadow decal of a type that never fades, sized at once (0 none), placed and shown
	// each frame, and released; null entries show no shadow
	uint32_t	( *createShadowDecal )( int32_t type, uint32_t time, float sizeX, float sizeY, uint32_t colour );
	bool		( *updateDecal )( uint32_t decal, bool visible, const Q_Vector &position, float rotation, float alpha );
	void		( *releaseDecal )( uint32_t decal );

	// effects: a new instance of type at the unit (0 none), its type (-1 when stale), killing it
	uint32_t	( *createEffect )( int32_t type, Unit *unit, uint32_t time );
	int32_t		( *getEffectType )( uint32_t effect );
	void		( *killEffect )( uint32_t effect );
	void		( *updateRallyCryEffect )( Unit *unit );

	// audio: PlaySound3D( id, position, user value, volume, minimum, maximum ) -> handle or 0
	uint32_t	( *playSound3D )( int32_t sound, const Q_Vector &position, float value, float volume, float minimum, float maximum );
	bool		( *isSoundPlaying )( uint32_t sound );
	void		( *setSoundPosition )( uint32_t sound, const Q_Vector &position );
	void		( *stopSound )( uint32_t sound, float fade );
	// the sound row's play flag (the sound's definition row is present); null: every sound plays
	bool		( *soundPlays )( int32_t sound );

	// ground and water: null gives surface 0 and no water
	int32_t		( *getSurfaceType )( float x, float y );
	float		( *getWaterDepth )( float x, float y );
	void		( *splashWater )( float x, float y, float radius, float strength, bool force );
	// the ambient record's splash flag; null: ambient creatures splash
	bool		( *ambientSplashes )( int32_t ambientKind );

	// the unit's model, for what the world model does not give
	Q_ModelInstance *( *getModelInstance )( const Unit *unit );
	void		( *setModelPassFlags )( Unit *unit, uint32_t value );
	void		( *buildClothAttachments )( Unit *unit, const Q_Matrix &matrix, uint32_t value );
	// a hit on one of the model's collision boxes; null: a sphere of the unit's radius around its middle
	bool		( *isUnitHitByRay )( const Unit *unit, const Q_Ray &ray );
	// one of the model's boxes lies in the screen rectangle (GameMouse::IsBoxInSelectionRect)
	bool		( *isUnitInScreenRect )( const Unit *unit, float x0, float y0, float x1, float y1 );
	// the screen-space top of the unit's bounds
	bool		( *getScreenTop )( const Unit *unit, Q_Vector &out );

	// behaviour state: the unit runs (its run gait); null: it walks
	bool		( *isRunning )( const Unit *unit );
	// behaviour state: the render time the current state was entered (0 null)
	uint32_t	( *getStateEnterTime )( const Unit *unit );
	bool		( *hasDamageOverTime )( const Unit *unit );

	// interface drawers
	void		( *drawHealthBar )( const Unit *unit, const Q_Vector &top, float health, bool noDamageOverTime, float alpha );
	void		( *drawHealthAndCarryBar )( const Unit *unit, const Q_Vector &top, float health, float carry, bool noDamageOverTime, float alpha );
	void		( *drawOverheadIcon )( int32_t icon, float x, float y, float alpha );

	// the selection manager; null: the units' own local selection (at most 100 units)
	bool		( *addToSelection )( Unit *unit, bool announce );
	void		( *removeFromSelection )( Unit *unit, bool quiet );
	void		( *clearSelection )();										// units, the selected building and object
	void		( *refreshSelection )();
	bool		( *isSelectionFull )();
	Unit	   *( *getFirstSelected )();
	void		( *addHighlight )( Unit *unit );
	void		( *removeHighlight )( Unit *unit );
	// the player's synchronised selection, from its head; null after the last
	Unit	   *( *getPlayerSelection )( int32_t slot, uint32_t index );
	bool		( *isCurrentType )( const Unit *unit );

	// input: the modifier groups of the key state (0xC the add modifier, 0x3 the other), a key down
	uint32_t	( *getModifierKeys )();
	bool		( *isKeyDown )( int32_t code );
};
// clang-format on

extern UnitPresentationServices g_UnitPresentation;

// The local player's slot (0 when no player manager answers).
int32_t UnitLocalPlayer();
// The local selection the units keep when no selection manager is bound.
void	ClearUnitLocalSelection();

#endif
