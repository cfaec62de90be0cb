#ifndef RENDER_CLOTH_Q_CLOTHMANAGER_H
#define RENDER_CLOTH_Q_CLOTHMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/cloth/Q_Cloth.h"

class Q_RenderBatch;

/*
===============================================================================

	Q_ClothManager

	Owns every cloth: a fixed pool (300 from the pool limits) rebuilt at
	start-up and at every game's initialisation, the cloths in use, the
	queue drawn once a frame, the cloth render batch, the scratch array of
	the simulation and the global cloth wind. A create that finds no free
	cloth, or whose file is refused, answers null; a refused cloth is
	cleared and is the next one handed out.

	InstallServices fills the models' cloth services and the rigid-shape
	readers of the model files.

===============================================================================
*/

// The air velocity every cloth with global wind feels: -0.25 x the weather's wind direction x strength.
extern Q_Vector g_ClothWind;

class Q_ClothManager {
public:
	static constexpr uint32_t VERTEX_FORMAT = 530;

	static void		Init( Q_ArchiveHandle cloths, Q_ArchiveHandle materials, uint32_t vertexFormat, bool noBuffers );
	static void		Kill();
	static Q_Cloth *CreateClothFromFile( const Q_String &path );
	static Q_Cloth *CreateClothFromModelData( uint32_t entry );
	static void		DestroyCloth( Q_Cloth *cloth );
	// After the device was restored: texture coordinates again, indices at the next draw.
	static void		ResetAll();
	static void		QueueDraw( Q_Cloth *cloth );
	static void		DrawQueued();

	static bool							 IsInitialised();
	static uint32_t						 GetActiveCount();
	static uint32_t						 GetFreeCount();
	static uint32_t						 GetQueuedCount();
	// The active cloth of that place in the active list; null past its end.
	static Q_Cloth						*GetActiveCloth( uint32_t index );
	static Q_RenderBatch				&GetBatch();
	// The shared scratch array, grown to at least count records (never shrunk).
	static std::vector<Q_ClothParticle> &Scratch( uint32_t count );

	// Fills g_ClothServices and the rigid-shape readers (types 0, 1, 3, 4); Uninstall empties the table.
	static void InstallServices();
	static void UninstallServices();
};

#endif
