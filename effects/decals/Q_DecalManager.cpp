#include "effects/decals/Q_DecalManager.h"

#include <cmath>
#include <cstring>

#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"

Q_DecalWaterTestFunc  g_DecalWaterTest = nullptr;
Q_DecalWaterDepthFunc g_DecalWaterDepth = nullptr;
Q_DecalProjectionFunc g_DecalProjectionCallback = nullptr;

namespace {

constexpr uint32_t LIST_BLOCK = 128;
constexpr float	   GROUND_LIFT = 0.01f;
constexpr float	   HEIGHT_CUT = 1.0f;

} // namespace

/*
================
Q_DecalManager::Q_DecalManager
================
*/
Q_DecalManager::Q_DecalManager() : usedList( LIST_BLOCK, LIST_BLOCK ), freeList( LIST_BLOCK, LIST_BLOCK ) {
	batch = nullptr;
	ownedDecals = nullptr;
	SetDefaults();
}

Q_DecalManager::~Q_DecalManager() {
	Kill();
}

void Q_DecalManager::SetDefaults() {
	count = 0;
	ownsStorage = 1;
	noDevice = 0;
	minimumLevel = 0;
	detailSwitch = 1;
	initialised = 0;
	drawOnce = 0;
}

/*
================
Q_DecalManager::Init
================
*/
void Q_DecalManager::Init( uint32_t count_, uint32_t formatCode, uint32_t capacity, Q_DecalWaterTestFunc waterTest,
						   Q_DecalWaterDepthFunc waterDepth, bool noDevice_, bool ownsStorage_ ) {
	FreeStorage();
	SetDefaults();
	count = count_;
	if ( count == 0 ) {
		return;
	}
	usedList.Init( count, count );
	freeList.Init( count, count );
	ownsStorage = ownsStorage_ ? 1 : 0;
	if ( ownsStorage != 0 ) {
		ownedDecals = new Q_Decal[count];
		for ( uint32_t i = 0; i < count; i++ ) {
			freeList.Append( &ownedDecals[i] );
		}
	}
	noDevice = noDevice_ ? 1 : 0;
	batch = new Q_DecalBatch();
	batch->Init( formatCode, capacity, noDevice != 0, static_cast<int32_t>( count < static_cast<uint32_t>( MAX_BATCHES ) ? count : MAX_BATCHES ) );
	g_DecalWaterTest = waterTest;
	g_DecalWaterDepth = waterDepth;
	initialised = 1;
}

void Q_DecalManager::RegisterDecal( Q_Decal *decal ) {
	if ( ownsStorage == 0 && decal != nullptr ) {
		freeList.Append( decal );
	}
}

/*
================
Q_DecalManager::CreateDecal
================
*/
Q_DecalHandle Q_DecalManager::CreateDecal( uint32_t startTime ) {
	Q_List<Q_Decal>::Node *first = freeList.GetHeadNode();
	if ( first == nullptr ) {
		return nullptr;
	}
	Q_Decal *decal = first->data;
	decal->Reset();
	freeList.Remove( first );
	decal->startTime = startTime;
	return usedList.Append( decal );
}

void Q_DecalManager::ReleaseDecal( Q_DecalHandle handle ) {
	if ( handle == nullptr || usedList.IsEmpty() || handle->data == nullptr ) {
		return;
	}
	Q_Decal *decal = handle->data;
	decal->Reset();
	usedList.Remove( handle );
	freeList.Append( decal );
}

Q_Decal *Q_DecalManager::GetDecal( Q_DecalHandle handle ) const {
	if ( handle == nullptr || usedList.IsEmpty() ) {
		return nullptr;
	}
	return handle->data;
}

/*
================
Q_DecalManager::Update
================
*/
void Q_DecalManager::Update( uint32_t now ) {
	for ( Q_List<Q_Decal>::Node *node = usedList.GetHeadNode(); node != nullptr; ) {
		Q_List<Q_Decal>::Node *next = node->next;
		Q_Decal				  *decal = node->data;
		decal->Update( now );
		if ( decal->finished != 0 ) {
			decal->Reset();
			usedList.Remove( node );
			freeList.Append( decal );
		}
		node = next;
	}
}

void Q_DecalManager::ReleaseAll() {
	for ( Q_List<Q_Decal>::Node *node = usedList.GetHeadNode(); node != nullptr; node = node->next ) {
		node->data->Reset();
		freeList.Append( node->data );
	}
	usedList.RemoveAll();
}

/*
================
Q_DecalManager::Render
================
*/
void Q_DecalManager::Render() {
	if ( batch == nullptr || !batch->HasBuffer() ) {
		return;
	}
	for ( Q_List<Q_Decal>::Node *node = usedList.GetHeadNode(); node != nullptr; node = node->next ) {
		Q_Decal *decal = node->data;
		if ( decal->drawThisFrame == 0 ) {
			continue;
		}
		if ( drawOnce != 0 ) {
			decal->drawThisFrame = 0;
		}
		if ( decal->visible == 0 || decal->level < minimumLevel || ( detailSwitch == 0 && decal->detailFlag != 0 ) ) {
			continue;
		}
		if ( decal->neverCull == 0 ) {
			const Q_Vector &e = decal->boundsHalfExtents;
			const float		radius = std::sqrt( e.x * e.x + e.y * e.y + e.z * e.z );
			if ( !Q_Rasterizer::IsSphereInFrustum( decal->boundsCenter, radius ) ) {
				continue;
			}
		}
		decal->Render( *batch );
	}
	batch->Flush();
}

void Q_DecalManager::Kill() {
	FreeStorage();
	SetDefaults();
}

void Q_DecalManager::FreeStorage() {
	usedList.RemoveAll();
	freeList.RemoveAll();
	delete[] ownedDecals;
	ownedDecals = nullptr;
	if ( batch != nullptr ) {
		batch->Release();
		delete batch;
		batch = nullptr;
	}
}

/*
================
Q_Decal::GetSharedDecalMaterial
================
*/
Q_Material &Q_Decal::GetSharedDecalMaterial() {
	static Q_Material s_Material;
	return s_Material;
}

/*
================
Q_Decal::CopyMaterial

Without a material record the shared decal material keeps what the previous decal left in it.
================
*/
void Q_Decal::CopyMaterial() {
	Q_Material &shared = GetSharedDecalMaterial();
	if ( const Q_SharedMaterial *record = sharedMaterial != nullptr ? Q_MaterialManager::GetSharedMaterialRecord( sharedMaterial ) : nullptr ) {
		shared.Copy( record->material );
	} else if ( const Q_Material *own = ownMaterial != nullptr ? Q_MaterialManager::GetMaterial( ownMaterial ) : nullptr ) {
		shared.Copy( *own );
	}
	for ( uint32_t i = 0; i < TEXTURE_SLOTS; i++ ) {
		shared.SetTexture( i, textures[i] );
	}
}

/*
================
Q_Decal::ClipToVisibleWindow
================
*/
void Q_Decal::ClipToVisibleWindow() {
	drawXStart = drawYStart = drawXOffset = drawYOffset = drawXCount = drawYCount = 0;
	if ( terrain == nullptr ) {
		return;
	}
	uint32_t window[4];
	terrain->GetVisibleCellRect( window );
	const int64_t wx0 = window[0], wy0 = window[1], wx1 = window[2], wy1 = window[3];
	const int64_t cx = terrain->GetCellsAcross(), cy = terrain->GetCellsDown();
	const int64_t ex = wx1 + 1 < cx ? wx1 + 1 : cx;
	const int64_t ey = wy1 + 1 < cy ? wy1 + 1 : cy;
	if ( gridXStart >= ex || gridYStart >= ey || wx0 >= gridXStart + gridXCount || wy0 >= gridYStart + gridYCount ) {
		return;
	}
	drawXStart = gridXStart;
	drawYStart = gridYStart;
	drawXOffset = lowXCut;
	drawYOffset = highYCut;
	drawXCount = gridXCount;
	drawYCount = gridYCount;
	if ( drawXStart < wx0 ) {
		const int32_t d = static_cast<int32_t>( wx0 - drawXStart );
		drawXStart += d;
		drawXOffset += d;
		drawXCount -= d;
	}
	if ( gridXStart + gridXCount > ex ) {
		drawXCount -= static_cast<int32_t>( gridXStart + gridXCount - ex );
	}
	if ( drawYStart < wy0 ) {
		const int32_t d = static_cast<int32_t>( wy0 - drawYStart );
		drawYStart += d;
		drawYCount -= d;
	}
	if ( gridYStart + gridYCount > ey ) {
		const int32_t e = static_cast<int32_t>( gridYStart + gridYCount - ey );
		drawYOffset += e;
		drawYCount -= e;
	}
	if ( drawXCount <= 0 || drawYCount <= 0 ) {
		drawXCount = drawYCount = 0;
	}
}

uint32_t Q_Decal::GetDrawVertexCount() const {
	if ( drawXCount <= 0 || drawYCount <= 0 ) {
		return 0;
	}
	return static_cast<uint32_t>( drawXCount ) * ( static_cast<uint32_t>( drawYCount ) + 2u ) * 2u - 2u;
}

/*
================
Q_Decal::Render

A decal whose strip is more than the batch holds is written as runs of whole column strips that fit, one
draw per run.
================
*/
void Q_Decal::Render( Q_DecalBatch &batch ) {
	if ( meshReady == 0 ) {
		return;
	}
	ClipToVisibleWindow();
	if ( GetDrawVertexCount() == 0 ) {
		return;
	}
	CopyMaterial();
	if ( preBuildCallback != nullptr ) {
		preBuildCallback( this, preBuildValue );
	}
	const bool	   projected = g_DecalProjectionCallback != nullptr && g_DecalProjectionCallback( this, &batch );
	const uint32_t perColumn = ( static_cast<uint32_t>( drawYCount ) + 2u ) * 2u;
	const uint32_t capacity = batch.GetCapacity();
	if ( perColumn - 2u > capacity ) {
		return; // not even one column strip fits
	}
	const int32_t runColumns = static_cast<int32_t>( ( capacity + 2u ) / perColumn );
	for ( int32_t first = 0; first < drawXCount; first += runColumns ) {
		const int32_t  columns = drawXCount - first < runColumns ? drawXCount - first : runColumns;
		const uint32_t vertexCount = static_cast<uint32_t>( columns ) * perColumn - 2u;
		uint8_t		  *vertices = static_cast<uint8_t *>( batch.Allocate( vertexCount, &GetSharedDecalMaterial(), sortKey, additive != 0, true ) );
		if ( vertices == nullptr ) {
			return;
		}
		WriteColumns( batch.GetFormat(), vertices, projected, first, columns );
	}
}

/*
================
Q_Decal::WriteStrip

Column strip i runs up its rows two vertices at a time (column, column + 1); the last vertex of a strip and
the first of the next are written twice, which joins the strips with degenerate triangles.
================
*/
void Q_Decal::WriteStrip( const Q_VertexFormat &format, uint8_t *vertices, bool projected ) {
	WriteColumns( format, vertices, projected, 0, drawXCount );
}

void Q_Decal::WriteColumns( const Q_VertexFormat &format, uint8_t *vertices, bool projected, int32_t first, int32_t columns ) {
	if ( terrain == nullptr || columns <= 0 || drawYCount <= 0 ) {
		return;
	}
	const bool	   heightCut = projected && noHeightCut == 0;
	const uint32_t rows = 2u * static_cast<uint32_t>( drawYCount + 1 );
	uint32_t	   n = 0;
	for ( int32_t i = 0; i < columns; i++ ) {
		for ( uint32_t j = 0; j < rows; j++ ) {
			const uint32_t column = static_cast<uint32_t>( drawXStart + first + i ) + ( j & 1u );
			const uint32_t row = static_cast<uint32_t>( drawYStart ) + j / 2u;
			WriteVertex( format, vertices + static_cast<size_t>( n ) * format.stride, column, row, heightCut );
			if ( ( j == 0 && i > 0 ) || ( j == rows - 1 && i < columns - 1 ) ) {
				n++;
				WriteVertex( format, vertices + static_cast<size_t>( n ) * format.stride, column, row, heightCut );
			}
			n++;
		}
	}
}

void Q_Decal::WriteVertex( const Q_VertexFormat &format, uint8_t *v, uint32_t column, uint32_t row, bool heightCut ) {
	const float	   c = terrain->GetCellSize();
	const float	   k = terrain->GetInverseCellSize();
	const float	   x = c * static_cast<float>( column ), y = c * static_cast<float>( row );
	const uint32_t lastColumn = terrain->GetVerticesAcross() - 1, lastRow = terrain->GetVerticesDown() - 1;
	int32_t		   tc = FloatToIntCurrentMode( x * k ), tr = FloatToIntCurrentMode( y * k );
	tc = tc < 0 ? 0 : ( static_cast<uint32_t>( tc ) > lastColumn ? static_cast<int32_t>( lastColumn ) : tc );
	tr = tr < 0 ? 0 : ( static_cast<uint32_t>( tr ) > lastRow ? static_cast<int32_t>( lastRow ) : tr );
	const uint32_t index = static_cast<uint32_t>( tc ) + static_cast<uint32_t>( tr ) * terrain->GetVerticesAcross();
	float		   h = terrain->GetVertexHeight( index ) + GROUND_LIFT;
	if ( floatOnWater != 0 && g_DecalWaterTest != nullptr && g_DecalWaterTest( x, y ) ) {
		h += ( g_DecalWaterDepth != nullptr ? g_DecalWaterDepth( x, y ) : 0.0f ) + GROUND_LIFT;
	}
	const float xyz[3] = { x, y, h };
	std::memcpy( v, xyz, sizeof( xyz ) );
	if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 ) {
		Q_Vector normal;
		terrain->GetVertexNormal( index, normal );
		const float nxyz[3] = { normal.x, normal.y, normal.z };
		std::memcpy( v + format.normalOffset[0], nxyz, sizeof( nxyz ) );
	}
	const bool	within = !heightCut || std::fabs( h - position.z ) <= HEIGHT_CUT;
	const float fc = static_cast<float>( column ), fr = static_cast<float>( row );
	if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 ) {
		Q_Color color = diffuseColor;
		if ( within && diffuseCallback != nullptr ) {
			diffuseCallback( this, fc, fr, diffuseValue, color );
		} else if ( terrainColors != 0 ) {
			terrain->GetVertexColor( static_cast<uint32_t>( tc ), static_cast<uint32_t>( tr ), color );
		}
		color.SetAlpha( within ? currentAlpha : 0.0f );
		std::memcpy( v + format.diffuseOffset, &color.value, sizeof( uint32_t ) );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 ) {
		Q_Color color = specularColor;
		if ( within && specularCallback != nullptr ) {
			specularCallback( this, fc, fr, specularValue, color );
		} else if ( terrainColors != 0 ) {
			terrain->GetVertexSecondaryColor( static_cast<uint32_t>( tc ), static_cast<uint32_t>( tr ), color );
		}
		if ( !within ) {
			color.SetAlpha( 0.0f );
		}
		std::memcpy( v + format.specularOffset, &color.value, sizeof( uint32_t ) );
	}
	for ( uint32_t stage = 0; stage < STAGE_CALLBACKS; stage++ ) {
		if ( stageCallbacks[stage] != nullptr ) {
			stageCallbacks[stage]( this, fc, fr, stage, format, v, stageValues[stage] );
		}
	}
}

/*
================
Q_Decal::PlanarTexCoords

The rectangle of the last rebuild turned onto 0 .. 1 about the decal's centre; a vertex's coordinates depend
on its world place alone, so clipping never shifts the texture.
================
*/
void Q_Decal::PlanarTexCoords( Q_Decal *decal, float column, float row, uint32_t stage, const Q_VertexFormat &format,
							   uint8_t *vertex, uint32_t ) {
	if ( decal == nullptr || decal->terrain == nullptr || stage >= Q_VertexFormat::MAX_TEXCOORD_SETS ||
		 format.texCoordDimension[stage] < 2 ) {
		return;
	}
	const float c = decal->terrain->GetCellSize();
	// uStep = cell / width and vStep = cell / length of the last rebuild
	const float iw = c > 0.0f ? decal->uStep / c : 0.0f, ih = c > 0.0f ? decal->vStep / c : 0.0f;
	const float dx = c * column - decal->position.x, dy = c * row - decal->position.y;
	const float ca = decal->rotationMatrix[0], sa = decal->rotationMatrix[1];
	const float uv[2] = { 0.5f + ( dx * ca - dy * sa ) * iw, 0.5f - ( dx * sa + dy * ca ) * ih };
	std::memcpy( vertex + format.texCoordOffset[stage], uv, sizeof( uv ) );
}

/*
================
Q_Decal::TerrainTexCoords
================
*/
void Q_Decal::TerrainTexCoords( Q_Decal *decal, float column, float row, uint32_t stage, const Q_VertexFormat &format,
								uint8_t *vertex, uint32_t ) {
	if ( decal == nullptr || decal->terrain == nullptr || stage >= Q_VertexFormat::MAX_TEXCOORD_SETS ||
		 format.texCoordDimension[stage] < 2 ) {
		return;
	}
	const Q_Terrain *t = decal->terrain;
	if ( stage >= t->GetCoordinateSetCount() || t->GetChannelCount() < 2 ) {
		return;
	}
	const float	   p = static_cast<float>( t->GetChannelBlockWidth( 1 ) + 1 );
	const float	   q = static_cast<float>( t->GetChannelBlockHeight( 1 ) + 1 );
	const uint32_t cx = static_cast<uint32_t>( std::fmod( column, p ) );
	const uint32_t cy = static_cast<uint32_t>( std::fmod( row, q ) );
	const float	   uv[2] = { t->GetCoordinateU( cx, cy, stage ) + column / p, t->GetCoordinateV( cx, cy, stage ) - row / q };
	std::memcpy( vertex + format.texCoordOffset[stage], uv, sizeof( uv ) );
}

/*
================
Q_Decal::CopyTerrainPan
================
*/
void Q_Decal::CopyTerrainPan( Q_Decal *decal, uint32_t ) {
	if ( decal == nullptr || decal->terrain == nullptr || decal->ownMaterial == nullptr ) {
		return;
	}
	void			 *terrainHandle = decal->terrain->GetMaterial( 0 );
	const Q_Material *terrainMaterial = terrainHandle != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( terrainHandle ) ) : nullptr;
	Q_Material		 *own = Q_MaterialManager::GetMaterial( decal->ownMaterial );
	if ( terrainMaterial == nullptr || own == nullptr ) {
		return;
	}
	float u = 0.0f, v = 0.0f;
	terrainMaterial->GetTexturePan( 1, u, v );
	own->SetTexturePan( 1, u, v );
}
