#ifndef UI_INTERFACERENDERER_H
#define UI_INTERFACERENDERER_H

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_Random.h"
#include "effects/engine/Q_Effect.h"
#include "render/device/Q_VertexBuffer.h"
#include "render/models/Q_ModelManager.h"
#include "render/models/Q_WorldModelManagers.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	InterfaceRenderer

	The 2D batcher of the interface. The windows' controls queue their draw
	items in g_InterfaceDrawList during the draw passes; Render writes them
	in list order into one dynamic vertex buffer of 2048 pre-transformed
	vertices and one dynamic index buffer of 3072 indices, cutting a batch
	at every change of render key, and draws the batches with depth testing
	off, the alpha test at 0.01 and stage 0 clamped. A fill holds at most
	2047 vertices, 3071 indices and 512 batches: a full buffer draws what is
	filled and starts again; items past the 512th key change of a fill are
	not drawn that frame.

	The interface also keeps its own model context (the 3D controls) with
	presentation generators only, and its own effect group.

	Main thread only.

===============================================================================
*/

constexpr uint32_t INTERFACE_MAX_VERTICES = 2048;
constexpr uint32_t INTERFACE_MAX_INDICES = 3072;
constexpr uint32_t INTERFACE_MAX_BATCHES = 512;
constexpr uint32_t INTERFACE_MODEL_FORMAT = 0x152;

// The seven archives application start-up gives every model context, in model-archive order.
struct InterfaceArchiveSet {
	Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
};

struct InterfaceBatch {
	InterfaceBatchKey key;
	uint32_t		  firstIndex = 0;
	uint32_t		  triangleCount = 0;
};

typedef Q_EffectGroup Q_EffectContext;

extern Q_List<Q_DrawItem> g_InterfaceDrawList;
extern Q_EffectContext	  g_InterfaceEffectContext;
extern InterfacePixelRect g_InterfaceMapSourceRect;
extern InterfacePixelRect g_InterfaceMapTargetRect;

namespace InterfaceRenderer {

// Kill, then the batch records, the model context, both buffers and the material; false at the first
// that cannot be had (what was made stays until the next Kill). Without a rasterizer there are no buffers.
bool		   Init( const InterfaceArchiveSet &archives );
void		   Kill();
// Draws and empties the draw list; mapped writes every item from the map source into the map target.
// Without buffers the list is only emptied.
void		   Render( bool mapped );
// Draws the filled batches and returns their records.
void		   FlushBatches();
bool		   HasBuffers();
HQVERTEXBUFFER GetVertexBuffer();
HQINDEXBUFFER  GetIndexBuffer();
uint32_t	   GetFreeBatchCount();

} // namespace InterfaceRenderer

#endif
