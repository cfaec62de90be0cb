/*
 * Queues indexed draws in a fixed array and draws them sorted at Flush, so items that share a
 * material run together. Init stores the layout and capacity, CreateArrays allocates, AddItem
 * fills the next slot and links it into itemList, and Flush sorts that list and passes each item
 * to DrawItem. The list holds pointers into the item array. A flush does not restore the fog
 * distances, texture factor, world matrix or material it changes.
 */
#include "render/device/Q_RenderBatch.h"

#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"

namespace {

// With fade 0.5 the fog runs from -2500 to 2500, so linear fog is at half strength right at the
// camera.
const float FADE_RANGE = 5000.0f;

} // namespace

/*
================
Q_RenderBatch::Q_RenderBatch
================
*/
Q_RenderBatch::Q_RenderBatch() : itemList( 128, 128 ) {
	items = nullptr;
	materials = nullptr;
	Clear();
}

Q_RenderBatch::~Q_RenderBatch() {
	Release();
}

void Q_RenderBatch::Init( uint32_t fvf, uint32_t capacity_, bool withoutArrays ) {
	// Release comes first because Clear only nulls the pointers; the other order would leak the
	// arrays and the declaration.
	Release();
	Clear();
	capacity = capacity_;
	format.Init( fvf );
	if ( !withoutArrays ) {
		CreateArrays();
	}
}

/*
================
Q_RenderBatch::CreateArrays
================
*/
void Q_RenderBatch::CreateArrays() {
	if ( items != nullptr ) {
		return;
	}
	items = new Q_RenderBatchItem[capacity];
	materials = new Q_Material[capacity];
	// One entry more than MAX_ELEMENTS, so the list ends in a zero even when every element is
	// used.
	uint32_t codes[Q_VertexFormat::MAX_ELEMENTS + 1] = {};
	for ( uint32_t e = 0; e < Q_VertexFormat::MAX_ELEMENTS && format.elementFVF[e] != 0; e++ ) {
		codes[e] = format.elementFVF[e];
	}
	declaration = Q_VertexDeclarationManager::CreateVertexDeclaration( codes );
	for ( uint32_t i = 0; i < capacity; i++ ) {
		// Set once: AddItem does not reset the streams, so a reused slot keeps this declaration
		// and also the buffers of its last use.
		items[i].streams.declaration = declaration;
	}
}

/*
================
Q_RenderBatch::AddItem
================
*/
void Q_RenderBatch::AddItem( uint32_t triangleCount, float fade, const Q_Color &color, const Q_Material *material,
							 const Q_Matrix &matrix, HQINDEXBUFFER indexBuffer, Q_StreamList *&streams,
							 int32_t primitiveType ) {
	streams = nullptr;
	if ( items == nullptr || capacity == 0 ) {
		return;
	}
	// Drawing a full batch frees its slots, so stream lists handed out earlier may now belong to
	// new items. This must precede AddMaterial, because Flush empties the material slots and would
	// leave an index found before it stale.
	if ( itemCount == capacity ) {
		Flush();
	}
	Q_RenderBatchItem &item = items[itemCount];
	item.matrix = matrix;
	item.triangleCount = triangleCount;
	item.fade = fade;
	item.color = color;
	item.materialIndex = AddMaterial( material );
	item.indexBuffer = indexBuffer;
	item.primitiveType = primitiveType;
	streams = &item.streams;
	itemList.Append( &item );
	itemCount++;
}

int32_t Q_RenderBatch::AddMaterial( const Q_Material *material ) {
	if ( material == nullptr || materials == nullptr ) {
		return -1;
	}
	// Materials are compared by content, so separate but equal materials share a slot and sort
	// together.
	for ( uint32_t i = 0; i < materialCount; i++ ) {
		if ( materials[i].IsEqual( *material ) ) {
			return (int32_t)i;
		}
	}
	if ( materialCount >= capacity ) {
		return -1; // only reachable when a caller adds materials of its own past the items
	}
	materials[materialCount].Copy( *material );
	return (int32_t)materialCount++;
}

/*
================
Q_RenderBatch::Flush
================
*/
void Q_RenderBatch::Flush() {
	if ( itemCount == 0 ) {
		return;
	}
	if ( itemCount >= 2 ) {
		itemList.Sort( 0 );
	}
	bool							 first = true;
	Q_List<Q_RenderBatchItem>::Node *node = itemList.GetHeadNode();
	while ( node != nullptr ) {
		DrawItem( *node->data, first );
		first = false;
		node = node->next;
	}
	// Only the counts and links are reset; the arrays stay for the next round.
	itemCount = 0;
	materialCount = 0;
	currentMaterial = -1;
	itemList.ClearNodes();
}

void Q_RenderBatch::DrawItem( const Q_RenderBatchItem &item, bool first ) {
	float		previousStart = 0.0f, previousEnd = 0.0f;
	const float start = item.fade * FADE_RANGE - FADE_RANGE;
	Q_Rasterizer::SetFogDistances( previousStart, start, start + FADE_RANGE, previousEnd );
	// first is needed because currentMaterial is -1 after a flush, the same as the index of an
	// item without a material, whose default material would otherwise not be set.
	if ( first || item.materialIndex != currentMaterial ) {
		if ( item.materialIndex < 0 ) {
			defaultMaterial.SetAsCurrentMaterial();
		} else {
			materials[item.materialIndex].SetAsCurrentMaterial();
		}
		currentMaterial = item.materialIndex;
	}
	Q_Rasterizer::SetTextureFactor( item.color.value );
	Q_Rasterizer::SetWorldMatrix( item.matrix );
	// an item without a buffer in stream 0 has no vertex count: its states are set, nothing is drawn
	const Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( item.streams.streams[0] );
	if ( vb == nullptr ) {
		return;
	}
	// The vertex range covers the whole buffer of stream 0, from 0 to its count.
	if ( item.primitiveType == Q_RenderBatchItem::PRIMITIVE_TRIANGLE_LIST ) {
		Q_Rasterizer::DrawIndexedTriangleListDeclared( item.streams, item.indexBuffer, 0, item.triangleCount, 0,
													   vb->GetCount() );
	} else if ( item.primitiveType == Q_RenderBatchItem::PRIMITIVE_TRIANGLE_STRIP ) {
		Q_Rasterizer::DrawIndexedTriangleStripDeclared( item.streams, item.indexBuffer, 0, item.triangleCount, 0,
														vb->GetCount() );
	}
}

/*
================
Q_RenderBatch::Release
================
*/
void Q_RenderBatch::Release() {
	// The layout and capacity are kept, so CreateArrays can build the arrays again; until then
	// AddItem refuses items. Queued items are dropped undrawn.
	delete[] items;
	items = nullptr;
	delete[] materials;
	materials = nullptr;
	if ( declaration != nullptr ) {
		Q_VertexDeclarationManager::DestroyVertexDeclaration( declaration );
		declaration = nullptr;
	}
	itemList.RemoveAll();
	itemCount = 0;
	materialCount = 0;
}

void Q_RenderBatch::Clear() {
	format.Clear();
	declaration = nullptr;
	capacity = 0;
	itemCount = 0;
	materialCount = 0;
	currentMaterial = -1;
	items = nullptr;
	materials = nullptr;
	itemList.ClearNodes();
}
