#ifndef QZ_RENDER_DEVICE_Q_RENDERBATCH_H
#define QZ_RENDER_DEVICE_Q_RENDERBATCH_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_VertexFormat.h"

/*
===============================================================================

	Q_RenderBatch

	Indexed draws of one vertex layout, queued with their world matrix, a
	material, a colour (the texture factor) and a fade, and drawn together at
	Flush. The batch keeps one copy of each distinct material, sorts the items
	by ( material index, colour, fade ) descending so equal keys follow each
	other, and makes a material current only when it changes. Fading goes
	through the fog distances: fade 1 draws 0 to 5000, fade 0 -5000 to 0, so
	an item fades toward the fog colour without touching its material. Every
	array is made at Init for the capacity: a frame allocates nothing.

===============================================================================
*/

class Q_RenderBatchItem {
public:
	enum {
		PRIMITIVE_TRIANGLE_LIST = 4,
		PRIMITIVE_TRIANGLE_STRIP = 5
	};

	Q_Matrix	  matrix;
	int32_t		  primitiveType = PRIMITIVE_TRIANGLE_LIST; // any other value is not drawn
	uint32_t	  triangleCount = 0;
	float		  fade = 1.0f; // 1 fully visible, 0 fully fogged
	Q_Color		  color;
	int32_t		  materialIndex = -1; // a slot of the batch's materials, -1 for the default material
	HQINDEXBUFFER indexBuffer = nullptr;
	Q_StreamList  streams;

	Q_RenderBatchItem() : color( 0u ) {}
};

// Items sort by material index and colour as unsigned words (no material ranks highest), then by fade.
struct Q_RenderBatchKey {
	uint32_t material;
	uint32_t color;
	float	 fade;

	bool operator<( const Q_RenderBatchKey &o ) const {
		if ( material != o.material ) {
			return material < o.material;
		}
		if ( color != o.color ) {
			return color < o.color;
		}
		return fade < o.fade;
	}
};

template <>
struct Q_SortKey<Q_RenderBatchItem> {
	static constexpr bool	HasKey = true;
	static Q_RenderBatchKey Get( const Q_RenderBatchItem &item ) {
		return { (uint32_t)item.materialIndex, item.color.value, item.fade };
	}
	static bool Differ( const Q_RenderBatchItem &a, const Q_RenderBatchItem &b ) {
		const Q_RenderBatchKey ka = Get( a ), kb = Get( b );
		return ka < kb || kb < ka;
	}
};

class Q_RenderBatch {
public:
	Q_RenderBatch();
	~Q_RenderBatch();
	Q_RenderBatch( const Q_RenderBatch & ) = delete;
	Q_RenderBatch &operator=( const Q_RenderBatch & ) = delete;

	// Releases and clears, then decodes the layout; the arrays too unless withoutArrays.
	void	Init( uint32_t fvf, uint32_t capacity, bool withoutArrays );
	// The item and material arrays and the declaration of the layout (one stream per element); nothing
	// when the arrays exist.
	void	CreateArrays();
	// Queues an item (flushing a full batch first) and hands back its stream list, whose declaration is
	// set: the caller fills stream 0 at least before the next flush.
	void	AddItem( uint32_t triangleCount, float fade, const Q_Color &color, const Q_Material *material,
					 const Q_Matrix &matrix, HQINDEXBUFFER indexBuffer, Q_StreamList *&streams, int32_t primitiveType );
	// The slot of an equal material, else a new copy; -1 for null.
	int32_t AddMaterial( const Q_Material *material );
	// Draws the items in key order and empties the batch.
	void	Flush();
	// Frees the arrays and destroys the declaration.
	void	Release();
	// Forgets everything without freeing (Release first).
	void	Clear();

	const Q_VertexFormat	&GetFormat() const { return format; }
	HQVERTEXDECLARATION		 GetDeclaration() const { return declaration; }
	uint32_t				 GetCapacity() const { return capacity; }
	uint32_t				 GetItemCount() const { return itemCount; }
	uint32_t				 GetMaterialCount() const { return materialCount; }
	// Item i of those queued since the last flush.
	const Q_RenderBatchItem &GetItem( uint32_t i ) const { return items[i]; }

private:
	void DrawItem( const Q_RenderBatchItem &item, bool first );

	Q_VertexFormat			  format;
	HQVERTEXDECLARATION		  declaration;
	uint32_t				  capacity;
	uint32_t				  itemCount;
	uint32_t				  materialCount;
	int32_t					  currentMaterial;
	Q_RenderBatchItem		 *items;
	Q_Material				 *materials;
	Q_List<Q_RenderBatchItem> itemList;
	Q_Material				  defaultMaterial; // made current for items without a material
};

#endif
