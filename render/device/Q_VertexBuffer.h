#ifndef QZ_RENDER_DEVICE_Q_VERTEXBUFFER_H
#define QZ_RENDER_DEVICE_Q_VERTEXBUFFER_H

#include <cstdint>

#include "render/device/Q_ResourcePool.h"

namespace gfx {
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
} // namespace gfx

/*
===============================================================================

	Q_VertexBuffer, Q_IndexBuffer, Q_VertexDeclaration

	Small wrappers over device buffers, kept in the resource pools. Each keeps
	the values it was created with, so that the pool can create it again after
	a device reset (the contents are lost then). Dynamic buffers live in the
	default pool and lock with no-system-lock; static ones are managed and lock
	without flags. Index buffers hold 16-bit indices.

===============================================================================
*/

class Q_VertexBuffer {
public:
	Q_VertexBuffer() = default;
	~Q_VertexBuffer();

	// False without a device or for a zero code, stride or count (a buffer held is released first).
	bool		Create( uint32_t fvf, uint32_t stride, uint32_t count, bool dynamic, bool writeOnly );
	// Creates the device buffer again from the kept values.
	bool		Recreate();
	// Releases the device buffer and returns to the empty values.
	void		ReleaseBuffer();
	// Releases the device buffer and keeps the values (device reset).
	void		ReleaseDeviceBuffer();
	// A pointer to vertex first of count locked vertices, or null.
	void	   *Lock( uint32_t flags, uint32_t count, uint32_t first );
	void	   *LockAll( uint32_t flags );
	void		Unlock();
	void	   *Direct3DLock( uint32_t first, uint32_t count, uint32_t flags );
	// Binds the buffer to a stream with its stride (nothing when already bound there).
	void		SetStreamSource( uint32_t stream );
	// Selects fixed-function input with the FVF code of the buffer bound to stream 0.
	static void SetFVFFlags();

	gfx::IDirect3DVertexBuffer9 *GetBuffer() const { return buffer; }
	uint32_t					 GetFVF() const { return fvf; }
	uint32_t					 GetStride() const { return stride; }
	uint32_t					 GetCount() const { return count; }
	bool						 IsDynamic() const { return dynamic; }
	bool						 IsWriteOnly() const { return writeOnly; }
	bool						 IsLocked() const { return locked; }

private:
	gfx::IDirect3DVertexBuffer9 *buffer = nullptr;
	uint32_t					 fvf = 0;
	uint32_t					 stride = 0;
	uint32_t					 count = 0;
	bool						 dynamic = true;
	bool						 writeOnly = true;
	bool						 locked = false;
};

class Q_IndexBuffer {
public:
	Q_IndexBuffer() = default;
	~Q_IndexBuffer();

	// False without a device or for a count of 0 (then nothing is released).
	bool	  Create( uint32_t count, bool dynamic, bool writeOnly );
	bool	  Recreate();
	void	  ReleaseBuffer();
	void	  ReleaseDeviceBuffer();
	uint16_t *Lock( uint32_t flags, uint32_t count, uint32_t first );
	uint16_t *LockAll( uint32_t flags );
	void	  Unlock();
	uint16_t *Direct3DLock( uint32_t first, uint32_t count, uint32_t flags );
	// Binds the buffer as the index buffer (nothing when already bound).
	void	  SetIndices();

	gfx::IDirect3DIndexBuffer9 *GetBuffer() const { return buffer; }
	uint32_t					GetCount() const { return count; }
	bool						IsDynamic() const { return dynamic; }
	bool						IsWriteOnly() const { return writeOnly; }
	bool						IsLocked() const { return locked; }

private:
	gfx::IDirect3DIndexBuffer9 *buffer = nullptr;
	uint32_t					count = 0;
	bool						dynamic = true;
	bool						writeOnly = true;
	bool						locked = false;
};

class Q_VertexDeclaration {
public:
	Q_VertexDeclaration() = default;
	~Q_VertexDeclaration();

	// One FVF code per stream, ended by 0 (at most 16 streams); false when the first code is 0.
	bool Create( const uint32_t *codes );
	void Kill();

	gfx::IDirect3DVertexDeclaration9 *GetDeclaration() const { return declaration; }

private:
	gfx::IDirect3DVertexDeclaration9 *declaration = nullptr;
};

typedef Q_PoolNode<Q_VertexBuffer>		*HQVERTEXBUFFER;
typedef Q_PoolNode<Q_IndexBuffer>		*HQINDEXBUFFER;
typedef Q_PoolNode<Q_VertexDeclaration> *HQVERTEXDECLARATION;

class Q_VertexBufferManager {
public:
	static void			   Init( uint32_t size );
	static void			   Kill();
	static HQVERTEXBUFFER  CreateDynamicVertexBuffer( uint32_t count, uint32_t fvf, uint32_t stride, bool writeOnly );
	static HQVERTEXBUFFER  CreateStaticVertexBuffer( uint32_t count, uint32_t fvf, uint32_t stride, bool writeOnly );
	// Nothing unless the rasterizer is initialised, or for a null handle.
	static void			   DestroyVertexBuffer( HQVERTEXBUFFER handle );
	static Q_VertexBuffer *GetVertexBuffer( HQVERTEXBUFFER handle );
	static void			   ReleaseAll();
	static void			   RestoreAll();
	static uint32_t		   GetUsedCount();
	// Grows at every release of the device buffers: a buffer's content from before is gone.
	static uint32_t		   GetLossCount();
};

class Q_IndexBufferManager {
public:
	static void			  Init( uint32_t size );
	static void			  Kill();
	static HQINDEXBUFFER  CreateDynamicIndexBuffer( uint32_t count, bool writeOnly );
	static HQINDEXBUFFER  CreateStaticIndexBuffer( uint32_t count, bool writeOnly );
	static void			  DestroyIndexBuffer( HQINDEXBUFFER handle );
	static Q_IndexBuffer *GetIndexBuffer( HQINDEXBUFFER handle );
	static void			  ReleaseAll();
	static void			  RestoreAll();
	static uint32_t		  GetUsedCount();
};

class Q_VertexDeclarationManager {
public:
	static void					Init( uint32_t size );
	static void					Kill();
	static HQVERTEXDECLARATION	CreateVertexDeclaration( const uint32_t *codes );
	static void					DestroyVertexDeclaration( HQVERTEXDECLARATION handle );
	static Q_VertexDeclaration *GetVertexDeclaration( HQVERTEXDECLARATION handle );
};

#endif
