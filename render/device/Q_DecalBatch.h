#ifndef QZ_RENDER_DEVICE_Q_DECALBATCH_H
#define QZ_RENDER_DEVICE_Q_DECALBATCH_H

#include <cstdint>

#include "render/device/Q_Material.h"
#include "render/device/Q_VertexBuffer.h"
#include "render/device/Q_VertexFormat.h"

/*
===============================================================================

	Q_DecalBatch

	The vertices of a decal manager's draws in one dynamic vertex buffer:
	each allocation appends its vertices and records one draw (a strip or a
	list) with a material slot, a sort key and the additive switch. A flush
	unlocks the buffer and draws the records sorted by key, then material
	slot (both unsigned, so -1 goes last), making a material current only
	when it changes. Materials are copied into slots once per flush, equal
	ones sharing a slot. Every array is made at Init: a frame allocates
	nothing.

===============================================================================
*/

struct Q_DecalBatchRecord {
	uint32_t firstVertex = 0;
	uint32_t vertexCount = 0;
	int32_t	 materialSlot = -1;
	int32_t	 sortKey = 0;
	uint8_t	 additive = 0;
	uint8_t	 strip = 1; // 1 a triangle strip, 0 a triangle list
};

class Q_DecalBatch {
public:
	Q_DecalBatch() = default;
	~Q_DecalBatch();
	Q_DecalBatch( const Q_DecalBatch & ) = delete;
	Q_DecalBatch &operator=( const Q_DecalBatch & ) = delete;

	// Releases, decodes the format and makes the records; the device resources too unless noDevice.
	void  Init( uint32_t fvf, uint32_t capacity, bool noDevice, int32_t maximumBatches );
	// The dynamic vertex buffer and the material slots, when the rasterizer has a device.
	void  CreateDeviceResources();
	// Room for count vertices and a draw record; null (nothing recorded) without a buffer or when count
	// is 0 or more than the capacity. A buffer without room or a full record array is flushed first; the
	// vertices are to be written before the next Allocate or Flush. Only those vertices are locked.
	void *Allocate( uint32_t count, const Q_Material *material, int32_t sortKey, bool additive, bool strip );
	// Draws the records in order and empties the batch.
	void  Flush();
	void  Release();

	const Q_VertexFormat &GetFormat() const { return format; }
	uint32_t			  GetRecordCount() const { return static_cast<uint32_t>( recordCount ); }
	uint32_t			  GetMaterialCount() const { return materialCount; }
	uint32_t			  GetUsed() const { return used; }
	uint32_t			  GetCapacity() const { return capacity; }
	int32_t				  GetMaximumBatches() const { return maximumBatches; }
	bool				  HasBuffer() const { return buffer != nullptr; }

private:
	int32_t FindOrAddMaterial( const Q_Material *material );
	// Unlocks the buffer after the last allocation's vertices were written; used stays.
	void	ReleaseLock();
	void	Unlock();

	Q_VertexFormat		format;
	HQVERTEXBUFFER		buffer = nullptr;
	uint8_t			   *lockPointer = nullptr;
	uint32_t			used = 0;
	uint32_t			capacity = 0;
	Q_DecalBatchRecord *records = nullptr;
	int32_t			   *order = nullptr;
	Q_Material		   *materials = nullptr;
	int32_t				maximumBatches = 0;
	int32_t				recordCount = 0;
	uint32_t			materialCount = 0;
	int32_t				lastMaterial = -1;
};

#endif
