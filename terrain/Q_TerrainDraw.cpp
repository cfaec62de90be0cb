#include "base/Q_Matrix.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_Texture.h"
#include "terrain/Q_Terrain.h"

namespace {

// The slot's pooled material; null without one or while the material manager is not running.
Q_Material *SlotMaterial( const Q_TerrainMaterialSlot &slot ) {
	return slot.material != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( slot.material ) ) : nullptr;
}

// Stages 0 to 7 read the coordinate slots of their own number (what the pixel shaders expect).
void IdentityCoordinates( Q_Material &material ) {
	if ( material.pixelShader != 0 ) {
		for ( uint32_t s = 0; s < 8; s++ ) {
			material.SetTexCoordIndex( s, s );
		}
	}
}

bool SameTextures( const Q_TerrainPatch &a, const Q_TerrainPatch &b, uint32_t material ) {
	for ( uint32_t k = 0; k < a.GetStageCount( material ); k++ ) {
		if ( a.GetTexture( material, k ) != b.GetTexture( material, k ) ) {
			return false;
		}
	}
	return true;
}

void DrawPatch( const Q_StreamList &streams, const Q_TerrainSubQuadTree &sub, const Q_TerrainPatch &patch, uint32_t vertices ) {
	if ( patch.GetTriangleCount() == 0 ) {
		return;
	}
	Q_Rasterizer::DrawIndexedTriangleListDeclared( streams, sub.GetIndexBuffer(), patch.GetFirstIndex(), patch.GetTriangleCount(),
												   0, vertices );
}

// The vertex fog state the terrain draws under, restored when the draw ends: the specular alpha of a
// vertex (its secondary colour's alpha) blends toward opaque black, so it scales the drawn colour and
// leaves the alpha the layers blend with untouched.
class BrightnessFog {
public:
	BrightnessFog() {
		Q_Rasterizer::SetFogColor( Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ), previousColor );
		previousOn = Q_Rasterizer::EnableFog( true );
		previousMode = Q_Rasterizer::SetFogMode( VERTEX_FOG_NONE );
	}
	~BrightnessFog() {
		Q_Color ignored;
		Q_Rasterizer::SetFogMode( previousMode );
		Q_Rasterizer::EnableFog( previousOn );
		Q_Rasterizer::SetFogColor( previousColor, ignored );
	}
	BrightnessFog( const BrightnessFog & ) = delete;
	BrightnessFog &operator=( const BrightnessFog & ) = delete;

private:
	static constexpr uint32_t VERTEX_FOG_NONE = 0;
	Q_Color					  previousColor;
	bool					  previousOn = false;
	uint32_t				  previousMode = 0;
};

} // namespace

/*
================
Q_Terrain::DrawStaticMeshes

One indexed draw per visible patch and complete material. With one slot the patch textures are bound
only when they change; with none the default material draws every patch once. Each vertex is drawn at
the brightness of its secondary colour's alpha.
================
*/
void Q_Terrain::DrawStaticMeshes() {
	if ( drawNodes.IsEmpty() || declaration == nullptr ) {
		return;
	}
	for ( uint32_t m = 0; m < materialCount; m++ ) {
		const Q_TerrainMaterialSlot &slot = materialSlots[m];
		Q_Material					*material = SlotMaterial( slot );
		if ( material == nullptr ) {
			continue;
		}
		for ( uint32_t i = 0; i < slot.stageCount; i++ ) {
			const int32_t set = slot.stageCoordinateSet[i];
			const bool	  valid = set >= 0 && static_cast<uint32_t>( set ) < coordinateSetCount;
			material->SetTexCoordIndex( i, valid ? coordinateSets[set].GetVertexSlot() : i );
		}
	}
	const BrightnessFog brightness;
	Q_Material		   *single = materialCount == 1 ? SlotMaterial( materialSlots[0] ) : nullptr;
	if ( materialCount == 1 && single != nullptr ) {
		single->SetAsCurrentMaterial();
	} else if ( materialCount <= 1 ) {
		Q_Rasterizer::SetDefaultMaterial();
	}
	for ( auto *n = drawNodes.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->RefreshSpecularIfChanged();
	}
	Q_Matrix world;
	world.SetIdentity();
	world.m[12] = origin.x;
	world.m[13] = origin.y;
	world.m[14] = origin.z;
	Q_Rasterizer::SetWorldMatrix( world );
	for ( auto *n = drawNodes.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_TerrainSubQuadTree &sub = *n->data;
		Q_StreamList		  streams;
		streams.declaration = declaration;
		for ( int s = 0; s < Q_TerrainSubQuadTree::STREAM_COUNT; s++ ) {
			streams.streams[s] = sub.GetVertexBuffer( s );
		}
		const Q_VertexBuffer *positions = Q_VertexBufferManager::GetVertexBuffer( sub.GetVertexBuffer( 0 ) );
		const uint32_t		  vertices = positions != nullptr ? positions->GetCount() : 0;
		const Q_TerrainPatch *previous = nullptr;
		for ( auto *p = sub.GetVisiblePatches().GetHeadNode(); p != nullptr; p = p->next ) {
			const Q_TerrainPatch &patch = *p->data;
			if ( materialCount <= 1 ) {
				if ( single != nullptr && ( previous == nullptr || !SameTextures( patch, *previous, 0 ) ) ) {
					for ( uint32_t i = 0; i < materialSlots[0].stageCount; i++ ) {
						single->SetTexture( i, static_cast<HQTEXTURE>( patch.GetTexture( 0, i ) ) );
						single->SetAsCurrentMaterialTextureOnly( i );
					}
					IdentityCoordinates( *single );
				}
				previous = &patch;
				DrawPatch( streams, sub, patch, vertices );
				continue;
			}
			for ( uint32_t m = 0; m < materialCount && m < patch.GetMaterialCount(); m++ ) {
				Q_Material *material = SlotMaterial( materialSlots[m] );
				if ( material == nullptr || !patch.IsMaterialComplete( m ) ) {
					continue;
				}
				for ( uint32_t i = 0; i < materialSlots[m].stageCount; i++ ) {
					material->SetTexture( i, static_cast<HQTEXTURE>( patch.GetTexture( m, i ) ) );
				}
				IdentityCoordinates( *material );
				material->SetAsCurrentMaterial();
				DrawPatch( streams, sub, patch, vertices );
			}
		}
	}
}
