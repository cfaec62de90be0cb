#ifndef WORLD_FOGOFWAR_H
#define WORLD_FOGOFWAR_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "app/StateHash.h"
#include "base/Q_Color.h"

class FootprintObject;
class Q_ByteReader;
class Q_File;
class SightOffsetTable;

/*
===============================================================================

	FogOfWar

	Which vertices of the terrain each of the ten slots sees, one bit per
	vertex per plane. Sight is stamped as discs around the objects that see,
	walking the sight table's entries up to the band of the radius. Two
	players' sight is rebuilt per simulation step, round robin; every update
	merges the shared planes that the visibility tests read. The display
	update turns the local player's sight into per-vertex brightness.

	Units, buildings, map objects and places of power are reached through a
	FogSightSource that their managers fill; the line-of-sight lists keep
	handles, resolved through the source at each update.

	Simulation state: own, shared, building and resting planes, dirty flags,
	cursor, switches, share matrix, lists and reveal circles. The explored
	plane, the display planes and brightness, the averaging options and the
	intensities are presentation; tests take the slot as an argument.

===============================================================================
*/

// Receives the objects a source lists.
class FogSightVisitor {
public:
	virtual ~FogSightVisitor() = default;
	virtual void Visit( const FootprintObject &object ) = 0;
};

// What the fog needs of the object managers; every default lists nothing.
class FogSightSource {
public:
	virtual ~FogSightSource() = default;
	// Every building of the slot.
	virtual void				   ForEachBuilding( int32_t, FogSightVisitor				   &) {}
	// Every living unit of the slot.
	virtual void				   ForEachUnit( int32_t, FogSightVisitor				   &) {}
	// The building (else the map object) of every place of power the slot owns.
	virtual void				   ForEachPlaceOfPower( int32_t, FogSightVisitor				   &) {}
	// The object of a list handle; null when it is dead, destroyed long ago or released (dropped from the list).
	virtual const FootprintObject *ResolveUnit( ObjectHandle ) { return nullptr; }
	virtual const FootprintObject *ResolveBuilding( ObjectHandle ) { return nullptr; }
	virtual const FootprintObject *ResolveObject( ObjectHandle ) { return nullptr; }
	// The slot's synchronised selection names some player.
	virtual bool				   HasSelectedOwners( int32_t ) { return false; }
};

struct RevealCircle {
	float	 x;
	float	 y;
	uint16_t radius;
};

class FogOfWar : public StateHashContributor {
public:
	static constexpr int32_t  NUM_SLOTS = 10;
	static constexpr int32_t  SPECTATOR_TEAM = 10;
	static constexpr uint32_t MAX_LIST = 256;
	static constexpr uint32_t MAX_CIRCLES = 64;
	static constexpr int32_t  SHARE_WHEN_ALLIED = 0;
	static constexpr int32_t  SHARE_ALWAYS = 1;
	static constexpr int32_t  SHARE_NEVER = 2;

	FogOfWar();
	~FogOfWar();
	FogOfWar( const FogOfWar & ) = delete;
	FogOfWar &operator=( const FogOfWar & ) = delete;

	// Sets the fog up for the level's terrain and the active players; builds the table when it is not built.
	bool Init( SightOffsetTable &table );
	void Free();
	bool IsInitialised() const { return initialised; }

	void SetSightSource( FogSightSource *s ) { source = s; }
	void SetLevelFog( const Q_Color &colour, float density );
	void SetAveraging( bool terrain, bool object );
	// Frames per second for the display fade (presentation).
	void SetFrameRate( float fps ) { framesPerSecond = fps; }

	void EnableFog( bool on );
	void EnableShroud( bool on ) { shroudEnabled = on; }
	void SetKeepLineOfSight( bool on ) { keepLineOfSight = on; }
	bool IsFogEnabled() const { return fogEnabled; }
	bool IsShroudEnabled() const { return shroudEnabled; }
	bool IsKeepLineOfSight() const { return keepLineOfSight; }

	void	 UpdateSight( uint32_t count );
	void	 UpdateDisplay();
	uint32_t GetNextPlayer() const { return nextPlayer; }
	uint32_t GetPlayerUpdates() const { return playerUpdates; }

	void	ShareLOS( int32_t source, int32_t target, bool share );
	int32_t GetShare( int32_t source, int32_t target ) const { return share[source][target]; }
	void	MarkBuildingSightDirty( int32_t slot );
	void	MarkUnitSightDirty( int32_t slot );
	void	MarkAllBuildingSightDirty();
	void	MarkAllUnitSightDirty();

	void	 EnableUnitLOS( ObjectHandle h ) { AddHandle( globalUnits, globalUnitCount, h ); }
	void	 DisableUnitLOS( ObjectHandle h ) { RemoveHandle( globalUnits, globalUnitCount, h ); }
	void	 EnableBuildingLOS( ObjectHandle h ) { AddHandle( globalBuildings, globalBuildingCount, h ); }
	void	 DisableBuildingLOS( ObjectHandle h ) { RemoveHandle( globalBuildings, globalBuildingCount, h ); }
	void	 EnableObjectLOS( ObjectHandle h ) { AddHandle( globalObjects, globalObjectCount, h ); }
	void	 DisableObjectLOS( ObjectHandle h ) { RemoveHandle( globalObjects, globalObjectCount, h ); }
	void	 AddPlayerUnitLOS( int32_t slot, ObjectHandle h );
	void	 RemovePlayerUnitLOS( int32_t slot, ObjectHandle h );
	void	 AddPlayerObjectLOS( int32_t slot, ObjectHandle h );
	void	 RemovePlayerObjectLOS( int32_t slot, ObjectHandle h );
	void	 RemovePlayerBuildingLOS( int32_t slot, ObjectHandle h );
	bool	 AddRevealCircle( int32_t slot, float x, float y, uint16_t radius );
	void	 RemoveRevealCircle( int32_t slot, float x, float y, uint16_t radius );
	uint32_t GetGlobalUnitCount() const { return globalUnitCount; }

	bool			IsPointVisible( int32_t slot, float x, float y ) const;
	bool			IsCellVisible( int32_t slot, int32_t column, int32_t row ) const;
	bool			IsVertexSet( int32_t slot, uint32_t vertex ) const;
	bool			IsVertexShrouded( uint32_t vertex ) const;
	bool			IsPointShrouded( float x, float y ) const;
	float			GetTerrainFogIntensity( float x, float y ) const;
	float			GetTerrainFogFactor( float x, float y ) const;
	float			GetObjectFogIntensity( float x, float y ) const;
	float			GetObjectFogFactor( float x, float y ) const;
	// The local player's fog shade of a point, the light factor of the models drawn there: the object fog
	// factor (1 where seen or with the fog off, the fog density where only explored, darker towards the unexplored).
	float			GetShadeAt( float x, float y ) const { return GetObjectFogFactor( x, y ); }
	void			GetFogColor( Q_Color &out ) const { out = fogColour; }
	void			GetShroudColor( Q_Color &out ) const { out = shroudColour; }
	const uint32_t *GetSharedSightPlane( int32_t slot ) const;
	const uint32_t *GetOwnSightPlane( int32_t slot ) const;
	bool			IsExplored( uint32_t vertex ) const;
	// The brightness the display update gave a vertex: the alpha it wrote into the terrain's secondary colour.
	float			GetDisplayBrightness( uint32_t vertex ) const;
	uint8_t			GetLastDisplayValue( uint32_t vertex ) const { return lastDisplay[vertex]; }
	uint32_t		GetWidth() const { return width; }
	uint32_t		GetHeight() const { return height; }

	// 3 x 3 average of the plane around vertex k: 254 all seen, 0 none.
	int32_t AverageNeighbourhood( uint32_t k, const uint32_t *plane ) const;
	int32_t FadeDisplayValue( uint32_t k, int32_t slot, int32_t rate ) const;

	void AddToStateHash( StateHash &hash ) const override;

	// The saved record (the fog entry's version). Load fails unless the fog is set up for a level whose
	// shared plane has the saved word count; every slot's sight is then rebuilt.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void ResetForLoad();
	// The sight planes and dirty flags, for the continuation block.
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

private:
	bool		LoadRecord( Q_File &file );
	bool		ReadList( Q_ByteReader &in, ObjectHandle *list, uint32_t &count );
	void		StampAt( float x, float y, float r2, int32_t bands, uint32_t *plane, bool local );
	void		StampObjectSight( const FootprintObject &object, uint32_t *plane, bool local, bool small );
	void		StampRevealCircle( const RevealCircle &circle, uint32_t *plane, bool local, bool small );
	void		RebuildBuildingSight( int32_t slot );
	void		RebuildRestingUnitSight( int32_t slot );
	void		UpdatePlayer( int32_t slot );
	void		MergeSharedSight();
	void		ProcessVertex( uint32_t k, uint32_t i, uint32_t j, int32_t local, int32_t rate );
	// Every vertex of columns i0..i1 and rows j0..j1, inclusive, cut to the grid.
	void		ProcessVertices( uint32_t i0, uint32_t j0, uint32_t i1, uint32_t j1, int32_t local, int32_t rate );
	void		ShadeVertex( uint32_t k, uint32_t i, uint32_t j, const Q_Color &colour, float alpha );
	int32_t		GetRate() const;
	bool		SightOn() const { return fogEnabled || keepLineOfSight; }
	static bool AddHandle( ObjectHandle *list, uint32_t &count, ObjectHandle h );
	static void RemoveHandle( ObjectHandle *list, uint32_t &count, ObjectHandle h );
	static bool TestBit( const uint32_t *plane, uint32_t k ) { return ( plane[k >> 5] & ( 1u << ( k & 31 ) ) ) != 0; }

	bool			  initialised;
	bool			  fogEnabled;
	bool			  shroudEnabled;
	bool			  keepLineOfSight;
	bool			  terrainAveraging;
	bool			  objectAveraging;
	uint32_t		  nextPlayer;
	uint32_t		  width;
	uint32_t		  height;
	uint32_t		  vertexCount;
	uint32_t		  planeWords;
	float			  cellSize;
	float			  worldWidth;
	float			  worldHeight;
	float			  fogDensity;
	float			  densityComplement;
	bool			  buildingDirty[NUM_SLOTS];
	bool			  unitDirty[NUM_SLOTS];
	uint32_t		 *buildingPlanes[NUM_SLOTS];
	uint32_t		 *restingPlanes[NUM_SLOTS];
	uint32_t		 *ownPlanes[NUM_SLOTS];
	uint32_t		 *sharedPlanes[NUM_SLOTS];
	uint8_t			 *lastDisplay;
	uint8_t			 *scratchDisplay;
	uint32_t		 *explored;
	float			 *brightness;
	Q_Color			  fogColour;
	Q_Color			  shroudColour;
	int32_t			  share[NUM_SLOTS][NUM_SLOTS];
	SightOffsetTable *table;
	FogSightSource	 *source;
	ObjectHandle	  globalUnits[MAX_LIST];
	ObjectHandle	  globalBuildings[MAX_LIST];
	ObjectHandle	  globalObjects[MAX_LIST];
	uint32_t		  globalUnitCount;
	uint32_t		  globalBuildingCount;
	uint32_t		  globalObjectCount;
	ObjectHandle	  playerUnits[NUM_SLOTS][MAX_LIST];
	ObjectHandle	  playerObjects[NUM_SLOTS][MAX_LIST];
	ObjectHandle	  playerBuildings[NUM_SLOTS][MAX_LIST];
	uint32_t		  playerUnitCount[NUM_SLOTS];
	uint32_t		  playerObjectCount[NUM_SLOTS];
	uint32_t		  playerBuildingCount[NUM_SLOTS];
	RevealCircle	  circles[NUM_SLOTS][MAX_CIRCLES];
	uint32_t		  circleCount[NUM_SLOTS];
	float			  framesPerSecond;
	uint32_t		  playerUpdates; // player updates since Init (inspection)
	bool			  registered;
};

extern FogOfWar g_FogOfWar;

#endif
