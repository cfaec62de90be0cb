#ifndef BUILDINGS_BUILDINGSERVICES_H
#define BUILDINGS_BUILDINGSERVICES_H

#include <cstdint>

class Building;
class Object;
class Unit;
class Q_OrientedBox;
class Q_Quaternion;
class Q_String;
class Q_Vector;

/*
===============================================================================

	Services of the subsystems after the buildings

	Techniques, places of power, gameplay effects, land corruption, visual
	effects, sounds, selection, console alerts, the computer opponent, the
	production queue, dynamic obstacles, limbo and the unit facts that the
	unit code does not offer yet reach a building through this table, which
	those subsystems fill at start-up. Every entry may be null: nothing
	happens, a query answers false, 0, -1 or none as its comment says.

	The simulation may read what the entries marked "simulation" answer; the
	others are presentation and never steer a building's state.

===============================================================================
*/

// clang-format off
struct BuildingServices {
	// terrain (simulation): null height 0, null size no clamping
	float		( *getTerrainHeight )( float x, float y );
	float		( *getWorldWidth )();
	float		( *getWorldHeight )();
	uint32_t	( *getTerrainCell )( float x, float y );				// null: 0xFFFF

	// time of day and weather
	bool		( *isNight )();											// simulation
	float		( *getHumidity )();										// percent, presentation

	// limbo of the unit manager (simulation)
	void		( *enterLimbo )( Unit *unit, int32_t mode );
	void		( *leaveLimbo )( Unit *unit );
	int32_t		( *getLimboMode )( const Unit *unit );					// null: 0
	uint32_t	( *getLimboTime )( const Unit *unit );					// game time it entered; null: 0

	// unit facts (simulation)
	bool		( *unitTypeMayGarrison )( const Unit *unit );
	bool		( *hasForcedEntry )( const Unit *unit );
	bool		( *canDetectHidden )( const Unit *unit );
	uint32_t	( *getDetectionFlags )( const Unit *unit );
	void		( *addExperienceForDamage )( Unit *unit, float damage );// the type's rule decides
	void		( *issueExitMove )( Unit *unit, const Q_Vector &to );	// null: the order pool's move
	// behaviour facts; null: the orders' own answer through the unit's state
	int32_t		( *getCurrentOrderType )( const Unit *unit );			// -1 none
	bool		( *isDeadOrIncapacitated )( const Unit *unit );
	uint32_t	( *getAttackedBuilding )( const Unit *unit );			// handle of its current attack-building suborder, none otherwise

	// map object under a building (simulation)
	float		( *getHarvestLoad )( const Object *object );
	float		( *getHarvestRate )( const Object *object );
	void		( *setObjectBuilding )( Object *object, Building *building );

	// production queue (simulation); null: the building's own queue
	uint32_t	( *getQueueLength )( const Building *building );
	void		( *refundQueueItem )( Building *building, uint32_t index );
	void		( *clearQueue )( Building *building );

	// powers (simulation)
	void		( *applyTechniques )( Building *building );
	uint32_t	( *createPlaceOfPower )( int32_t type, Building *building );	// record, 0 none
	void		( *removePlacesOfPower )( Building *building );
	float		( *getPlaceOfPowerRadius )( uint32_t record );
	void		( *releaseGameplayEffect )( uint32_t effect );
	void		( *onUnitGarrisoned )( Unit *unit, Building *building );
	void		( *removeFromCorruption )( Building *building );

	// dynamic obstacles (simulation): create gives the obstacle, 0 none
	uint32_t	( *createObstacle )( Building *building );
	// takes the building out; true when other members remain
	bool		( *removeObstacleMember )( uint32_t obstacle, Building *building );
	void		( *releaseAndRecluster )( uint32_t obstacle, Building *building );
	void		( *releaseObstacle )( uint32_t obstacle );

	// computer opponent (simulation)
	void		( *notifyAttacked )( Building *building, uint32_t attacker );

	// game switches (simulation); null: limits on, quick production and instant build off
	bool		( *areLimitsOn )();
	bool		( *isQuickProduction )();
	bool		( *isInstantBuild )();

	// techniques of the powers (simulation); null costs: the technique row's
	void		( *getTechniqueCost )( int32_t technique, int32_t player, uint32_t &food, uint32_t &ore, uint32_t &power );
	void		( *onTechniqueResearched )( int32_t technique, int32_t player );

	// trained units and gather points (simulation)
	// a free spot for the unit within radius of around; null: around itself
	bool		( *findClearPosition )( const Unit *unit, const Q_Vector &around, float radius, Q_Vector &out );
	bool		( *findPath )( Unit *unit, const Q_Vector &to );		// null: true
	void		( *ensureClearPosition )( Unit *unit );
	Object	   *( *getObjectAtPoint )( float x, float y );				// null: none
	bool		( *isGatherableBy )( const Object *object, const Unit *unit );	// null: false

	// level buildings (simulation)
	void		( *startCorruption )( Building *building );
	void		( *registerScriptName )( const Q_String &name, uint32_t handle );
	// the resource object of a level building; null: none made
	Object	   *( *createResourceObject )( int32_t type, int32_t player, const Q_Vector &position, const Q_Quaternion &rotation );

	// computer opponent (simulation)
	void		( *rateBuilding )( Building *building );

	// presentation
	void		( *playUnitResponse )( Unit *unit, int32_t response );
	void		( *playInterfaceSound )( int32_t sound );
	void		( *addEventPosition )( const Q_Vector &position );
	void		( *addLevelUnitType )( Unit *unit );
	bool		( *isSelectedBuilding )( const Building *building );
	// the local interface's selection for the mouse picks; null: none selected, nothing held, all visible
	Building   *( *getSelectedBuilding )();
	void		( *setSelectedBuilding )( Building *building );
	void		( *setHoverBuilding )( Building *building );
	bool		( *hasSelectedUnits )();
	bool		( *isShiftHeld )();
	bool		( *isVisibleToLocalPlayer )( const Building *building );
	void		( *drawGatherFlag )( void *flagModel, const Q_Vector &position, int32_t owner, uint32_t frameTime );
	void		( *animateGatherFlag )( void *flagModel, uint32_t now );
	void		( *setNightAttachments )( Building *building, bool night );
	bool		( *isDay )();

	void		( *playEffectAt )( int32_t effect, const Q_Vector &position );
	void		( *playEffect )( int32_t effect, const Q_Vector &position, const Q_Vector &direction );
	uint32_t	( *playSound3D )( int32_t sound, const Q_Vector &position, float fade );	// 0 none
	bool		( *isSoundPlaying )( uint32_t sound );
	void		( *stopSound )( uint32_t sound, float fade );
	void		( *playNotice )( int32_t sound );
	void		( *playResourceNotice )( int32_t side, bool ore, bool depleted );	// the side record's notice
	void		( *raiseAlert )( int32_t kind, const Q_Vector &position, const Building *building );
	void		( *removeAlertsFor )( const Building *building );
	void		( *clearSelectedBuilding )( Building *building );
	void		( *clearHoverBuilding )( Building *building );
	void		( *forgetBuilding )( Building *building );
	void		( *removeUnitFromSelection )( Unit *unit );
	void		( *drawLimboUnit )( Unit *unit );
	void		( *setUnitFade )( Unit *unit, float fade );
	bool		( *isBoxInSelectionRect )( const Q_OrientedBox &box, const float rect[4] );
};
// clang-format on

extern BuildingServices g_BuildingServices;

#endif
