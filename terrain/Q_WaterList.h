#ifndef TERRAIN_Q_WATERLIST_H
#define TERRAIN_Q_WATERLIST_H

#include "base/Q_List.h"
#include "terrain/Q_Water.h"

/*
===============================================================================

	Q_WaterList

	The pool of the 100 water surfaces a level may hold, built with the
	program so a level load never allocates them, with the level's depth
	and wind callbacks and the ripple switch that every surface reads. A
	taken surface is known by its node in the active list; releasing the
	node resets the surface and returns it to the free list.

===============================================================================
*/

class Q_WaterList {
public:
	static const uint32_t		  POOL = 100;
	typedef Q_List<Q_Water>::Node Node;

	Q_WaterList();
	~Q_WaterList();
	Q_WaterList( const Q_WaterList & ) = delete;
	Q_WaterList &operator=( const Q_WaterList & ) = delete;

	// Clears, then puts every pooled surface on the free list in pool order; always true.
	bool  Init( Q_WaterDepthCallback depth, Q_WaterWindCallback wind );
	// Resets the active surfaces, forgets the callbacks, drops both lists' blocks, ripples on.
	void  Clear();
	// The next free surface's active node, or null when all 100 are taken.
	Node *Take();
	// Resets the node's surface and gives it back; nothing for null.
	void  Release( Node *node );
	// Every active surface's visible patches for the rasterizer's view frustum, or the one given.
	void  UpdateVisibility();
	void  UpdateVisibility( const Q_Frustum &frustum );
	// Every active surface's animation and drawing, in list order.
	void  UpdateAll( uint32_t now );
	void  DrawAll();

	// The first active surface's hit, in list order.
	bool IntersectRay( const Q_Vector &origin, const Q_Vector &direction, Q_Vector &hit, Q_Plane *plane ) const;
	bool IntersectSegment( const Q_Vector &start, const Q_Vector &end, Q_Vector &hit, Q_Plane *plane ) const;
	bool IntersectSphere( const Q_Vector &center, float radius, Q_Vector &hit, Q_Plane *plane ) const;

	// A change clears the ripple planes of every active surface.
	void SetRipplesEnabled( bool on );
	bool AreRipplesEnabled() const { return settings.ripples; }
	// Where the surfaces take their textures (the texture manager in the game).
	void SetTextureSource( const Q_TerrainTextureSource &source );

	Q_List<Q_Water>		  &GetActive() { return active; }
	const Q_WaterSettings &GetSettings() const { return settings; }
	Q_Water				  &GetPooled( uint32_t i ) { return pool[i]; }

private:
	Q_Water			pool[POOL];
	Q_List<Q_Water> freeList;
	Q_List<Q_Water> active;
	Q_WaterSettings settings;
};

extern Q_WaterList g_WaterList;

// Takes the surfaces' textures from the texture manager.
void Q_WaterUseDeviceResources( Q_WaterList &list );

#endif
