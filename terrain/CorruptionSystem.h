#ifndef TERRAIN_CORRUPTIONSYSTEM_H
#define TERRAIN_CORRUPTIONSYSTEM_H

#include <cstdint>

class Q_File;
class Q_Random;
class Q_Terrain;

/*
===============================================================================

	CorruptionSystem

	Land corruption: up to 1000 epicentres, each claiming the terrain vertices
	within 16 units of its position, and up to 1000 cleanse patches that wash
	the land clean after an epicentre has faded. One word per terrain vertex
	(row-major, the terrain's vertex counts):

		bit  0		painted (presentation: written only where the local player sees)
		bit  1		in a corruption area (simulation)
		bits 2-11	owning epicentre number 1..1000, 0 none (simulation)
		bits 12-19	strength, truncate( strength x 255 ) (presentation)
		bits 20-29	cleanse patch number 1..1000, 0 none (presentation)

	Update runs once per simulation step; it grows, holds and fades the
	epicentres and claims or frees their vertices. UpdateFrame runs per frame;
	it paints the vertex alpha toward 1 - strength and drives the effects and
	the cleanse patches. The epicentre states, positions, radii, claimed counts,
	sources and times, and grid bits 1 to 11, are simulation state.

	The source of an epicentre is a building's or map object's handle word:
	terrain/ cannot see the objects, so whatever it needs of them (alive,
	position, owner), of the fog (what the local player sees), of the objects'
	tint and of effects comes through g_CorruptionServices, filled by world/.
	A handle that no longer resolves counts as a dead source.

===============================================================================
*/

// What corruption needs of the rest of the game; a null entry is skipped.
struct CorruptionServices {
	// The source's position and owner (-1 none); false when the handle no longer resolves or the source is dead.
	bool ( *getSource )( uint32_t handle, float &x, float &y, int32_t &owner );
	// The local player sees the vertex (column, row); null: every vertex is seen.
	bool ( *isVertexSeen )( uint32_t column, uint32_t row );
	// Sets or clears the corrupted tint of the corruptible map objects within radius of ( x, y ).
	void ( *tintObjects )( float x, float y, float radius, bool on );
	// Effects (presentation): create returns a handle word, 0xFFFFFFFF when none could be made.
	uint32_t ( *createEffect )( int32_t type, float x, float y, float z );
	bool ( *isEffectRunning )( uint32_t effect ); // false when gone or finished
	void ( *moveEffect )( uint32_t effect, float x, float y, float z );
	void ( *stopEffect )( uint32_t effect );	// ends it; released once it has finished
	void ( *releaseEffect )( uint32_t effect ); // released at once
	Q_Random *simulationRandom;					// the front effects' angles; null: no jitter
	Q_Random *presentationRandom;				// the scatter effects' positions; null: no scatter effects
};

extern CorruptionServices g_CorruptionServices;

struct CorruptionEffectSlot {
	uint32_t effect;
	int32_t	 type;
	float	 x, y;
	float	 centreX, centreY;
	float	 angle;
	float	 radius;
	bool	 orbiting;
};

class CorruptionEpicenter {
public:
	static constexpr int32_t  FREE = -1;
	static constexpr int32_t  GROWING = 0;
	static constexpr int32_t  FULL = 1;
	static constexpr int32_t  FADING = 2;
	static constexpr int32_t  FADED = 3;
	static constexpr uint32_t NUM_EFFECT_SLOTS = 64;
	static constexpr uint32_t NO_SOURCE = 0xFFFFFFFFu;

	uint32_t			 number;
	float				 x, y;
	uint32_t			 lastPaintTime;
	uint32_t			 lastUpdateTime;
	Q_Terrain			*terrain;
	uint32_t			 startTime;
	uint32_t			 fadeStartTime;
	float				 radius;
	float				 storedStrength;
	float				 innerStrength;
	float				 areaRadius;
	float				 outerStrength;
	float				 coverage;
	int32_t				 claimedCount;
	uint32_t			 sourceBuilding; // handle words
	uint32_t			 sourceObject;
	CorruptionEffectSlot slots[NUM_EFFECT_SLOTS];
	int32_t				 state;
};

struct CleansePatch {
	uint32_t   number;
	float	   x, y;
	bool	   active;
	bool	   done;
	uint32_t   startTime;
	uint32_t   lastPaintTime;
	Q_Terrain *terrain;
	float	   radius;
};

class CorruptionSystem {
public:
	static constexpr int32_t  MAX_EPICENTERS = 1000;
	static constexpr int32_t  MAX_PATCHES = 1000;
	static constexpr int32_t  FRONT_EFFECT_TYPE = 56;
	static constexpr uint32_t PAINTED_BIT = 1u;
	static constexpr uint32_t AREA_BIT = 2u;
	static constexpr uint32_t SIMULATION_BITS = 0xFFEu; // bits 1 to 11

	CorruptionSystem();
	~CorruptionSystem();
	CorruptionSystem( const CorruptionSystem & ) = delete;
	CorruptionSystem &operator=( const CorruptionSystem & ) = delete;

	// Sets up the grid and the pools for the level's terrain; false without a terrain.
	bool Init( Q_Terrain *levelTerrain );
	// Frees the pools and the grid.
	void Clear();
	// Start-up and shutdown form: Init without a level (nothing to set up yet) and Clear.
	bool Init() { return true; }
	void Kill() { Clear(); }
	bool IsInitialised() const { return initialised; }
	// Releases every epicentre and patch and zeroes the grid.
	void ResetForGame();

	// The epicentre's number (1..1000), or 0 when none is free.
	uint32_t AddEpicenter( float x, float y, bool instant, uint32_t stepTime );
	// An epicentre at the source's position bound to the source (a building's or object's handle word).
	uint32_t AddBuildingCorruption( uint32_t building, bool instant, uint32_t stepTime );
	uint32_t AddObjectCorruption( uint32_t object, bool instant, uint32_t stepTime );
	// Every active epicentre bound to the source starts fading.
	void	 RemoveBuildingCorruption( uint32_t building, uint32_t stepTime );
	void	 RemoveObjectCorruption( uint32_t object, uint32_t stepTime );
	// The patch's number, or 0 when none is free; it starts painting at the last frame's time.
	uint32_t AddCleansePatch( float x, float y );

	// The saved record: cells, epicentres and patches with their numbers. Load starts again from empty for the
	// terrain of Init and fails without one; a failed load leaves it empty.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free lists' orders, which decide the numbers that the next epicentres and patches get.
	bool SaveFreeOrders( Q_File &file ) const;
	bool LoadFreeOrders( Q_File &file );

	void Update( uint32_t stepTime );
	void UpdateFrame( uint32_t frameTime );

	// Queries.
	bool	 IsInCorruptionArea( uint32_t vertex ) const;
	bool	 IsInCorruptionAreaAt( uint32_t column, uint32_t row ) const;
	bool	 IsCorruptedAt( float x, float y ) const;
	uint32_t GetCorruptedVertexCount( int32_t player ) const;

	// Vertex word accessors; each clears its bits, then sets them. Indices past the grid are ignored.
	uint32_t GetVertexOwner( uint32_t vertex ) const;
	void	 SetVertexOwner( uint32_t vertex, uint32_t number );
	uint32_t GetVertexPatch( uint32_t vertex ) const;
	void	 SetVertexPatch( uint32_t vertex, uint32_t number );
	float	 GetVertexStrength( uint32_t vertex ) const;
	void	 SetVertexStrength( uint32_t vertex, float strength );
	void	 SetPainted( uint32_t vertex, bool on );
	void	 SetInCorruptionArea( uint32_t vertex, bool on );
	uint32_t GetVertexWord( uint32_t vertex ) const { return vertex < vertexCount ? grid[vertex] : 0u; }
	uint32_t GetVertexCount() const { return vertexCount; }

	// The epicentres and patches: number n is entry n - 1; active ones in list order.
	const CorruptionEpicenter &GetEpicenter( uint32_t number ) const { return epicenters[number - 1]; }
	const CleansePatch		  &GetPatch( uint32_t number ) const { return patches[number - 1]; }
	uint32_t				   FirstActiveEpicenter() const { return epicenterLists.activeHead; }
	uint32_t				   NextActiveEpicenter( uint32_t number ) const { return epicenterLists.next[number - 1]; }
	uint32_t				   FirstActivePatch() const { return patchLists.activeHead; }
	uint32_t				   NextActivePatch( uint32_t number ) const { return patchLists.next[number - 1]; }

private:
	// Free and active lists of numbers 1..N, linked by number (0 ends a list).
	struct NumberLists {
		uint32_t next[MAX_EPICENTERS];
		uint32_t prev[MAX_EPICENTERS];
		uint32_t freeHead, freeTail;
		uint32_t activeHead, activeTail;
		void	 Clear();
		void	 Fill( uint32_t count );
		uint32_t TakeFree();
		void	 AppendActive( uint32_t n );
		void	 ReleaseActive( uint32_t n ); // unlink from the active list, append to the free list
		// Moves a free number to the end of the active list; false when it is not free.
		bool	 TakeNumber( uint32_t n, uint32_t count );
		bool	 SetFreeOrder( const uint32_t *order, uint32_t orderCount, uint32_t count );
	};
	struct Range {
		uint32_t c0, r0, c1, r1;
	};

	bool	 LoadRecords( Q_File &file );
	void	 RestartEffects();
	Range	 VertexRange( float cx, float cy, float half ) const;
	float	 SquaredDistance( uint32_t c, uint32_t r, float cx, float cy ) const;
	bool	 Seen( uint32_t c, uint32_t r ) const;
	void	 MoveAlpha( uint32_t vertex, float step );
	uint32_t Bind( uint32_t handle, bool building, bool instant, uint32_t stepTime );

	void ActivateEpicenter( CorruptionEpicenter &e, float px, float py, bool instant, uint32_t stepTime );
	void ResetEpicenter( CorruptionEpicenter &e );
	void ReleaseEpicenter( CorruptionEpicenter &e );
	void ReleaseVertices( CorruptionEpicenter &e );
	void StartFading( CorruptionEpicenter &e, uint32_t stepTime );
	void UpdateEpicenter( CorruptionEpicenter &e, uint32_t stepTime );
	bool UpdateRadius( CorruptionEpicenter &e, uint32_t stepTime );
	void ClaimVertices( CorruptionEpicenter &e );
	void FadeVertices( CorruptionEpicenter &e );
	void PaintEpicenter( CorruptionEpicenter &e, uint32_t frameTime );
	void StartFrontEffects( CorruptionEpicenter &e );
	void StopEffects( CorruptionEpicenter &e );
	void UpdateEffects( CorruptionEpicenter &e );
	void PlaceScatterEffect( CorruptionEpicenter &e, CorruptionEffectSlot &slot );

	void ResetSlot( CorruptionEffectSlot &slot );
	void StopSlot( CorruptionEffectSlot &slot );
	bool StartSlot( CorruptionEffectSlot &slot, int32_t type, float px, float py, float angle, float r, bool orbit );
	void UpdateSlotPosition( CorruptionEffectSlot &slot );
	bool SlotRunning( const CorruptionEffectSlot &slot ) const;

	void ResetPatch( CleansePatch &p );
	void PaintPatch( CleansePatch &p, uint32_t frameTime );
	void FinishPatch( CleansePatch &p );

	Q_Terrain			*terrain;
	bool				 initialised;
	uint32_t			*grid;
	uint32_t			 vertexCount;
	CorruptionEpicenter *epicenters;
	CleansePatch		*patches;
	NumberLists			 epicenterLists;
	NumberLists			 patchLists;
	uint32_t			 lastFrameTime;
};

extern CorruptionSystem g_CorruptionSystem;

#endif
