/*
 * Builds and draws two backgrounds: a textured cube moved to the camera eye whenever it is drawn,
 * and a dome of circles drawn with a view of its own. Each object owns its material, buffers and
 * textures as handles and frees the old ones before making new ones. Colour and texture
 * coordinates live in the vertices, so changing them means refilling or rebuilding a vertex
 * buffer, while textures are set on the material at draw time. The cube is created when first
 * enabled; the dome needs Init before Draw shows it, and Update between frames to scroll it.
 */
#include "terrain/Sky.h"

#include <cmath>

#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/WeatherSystem.h"

// Both objects are constructed before main runs. Their handles start null, and the release paths
// test for null, so construction calls no render manager.
Sky		g_Sky;
SkyDome g_SkyDome;

static constexpr uint32_t MATERIAL_COLOR_SOURCE = 1; // diffuse from the vertex colour
static constexpr uint32_t STAGE_MODULATE = 4;
static constexpr uint32_t ARGUMENT_DIFFUSE = 0;
static constexpr uint32_t ARGUMENT_TEXTURE = 2;
static constexpr double	  PI_D = 3.14159265358979323846;

/*
===============================================================================

	Sky

===============================================================================
*/

Sky::Sky() : built( 0 ), enabled( 0 ), halfSize( 1.0f ), colour( 1.0f, 1.0f, 1.0f, 1.0f ), material( nullptr ), vertexBuffer( nullptr ), indexBuffer( nullptr ) {
	for ( uint32_t f = 0; f < FACES; f++ ) {
		faces[f] = nullptr;
		faceIndices[f] = -1;
	}
}

Sky::~Sky() {
	Release();
}

/*
================
Sky::BuildVertices
================
*/
void Sky::BuildVertices( float s, uint32_t c, SkyVertex *out ) {
	// Corners run upper left, upper right, lower left, lower right as listed, matching uv and the
	// pattern in BuildIndices; reordering one table alone would twist the faces. With s = 20, face
	// 1 corner 2 lands in out[6] as ( 20, 20, -20 ) with texture coordinates ( 0, 1 ). Corners are
	// not shared between faces, because each face needs its own 0 to 1 texture range.
	static const float corners[FACES][4][3] = {
		{ { -1, 1, 1 }, { 1, 1, 1 }, { -1, 1, -1 }, { 1, 1, -1 } },		// +y
		{ { 1, 1, 1 }, { 1, -1, 1 }, { 1, 1, -1 }, { 1, -1, -1 } },		// +x
		{ { 1, -1, 1 }, { -1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } }, // -y
		{ { -1, -1, 1 }, { -1, 1, 1 }, { -1, -1, -1 }, { -1, 1, -1 } }, // -x
		{ { -1, -1, 1 }, { 1, -1, 1 }, { -1, 1, 1 }, { 1, 1, 1 } },		// top
		{ { -1, 1, -1 }, { 1, 1, -1 }, { -1, -1, -1 }, { 1, -1, -1 } }, // bottom
	};
	static const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	for ( uint32_t f = 0; f < FACES; f++ ) {
		for ( uint32_t k = 0; k < 4; k++ ) {
			SkyVertex &v = out[f * 4 + k];
			v.x = corners[f][k][0] * s;
			v.y = corners[f][k][1] * s;
			v.z = corners[f][k][2] * s;
			v.colour = c;
			v.u = uv[k][0];
			v.v = uv[k][1];
		}
	}
}

void Sky::BuildIndices( uint16_t *out ) {
	for ( uint32_t f = 0; f < FACES; f++ ) {
		const uint16_t b = static_cast<uint16_t>( 4 * f );
		// Two triangles share the diagonal from b + 1 to b + 2 and keep the same winding. Face 1
		// has b = 4 and gives 4, 6, 5 and 6, 7, 5.
		const uint16_t face[6] = { b, static_cast<uint16_t>( b + 2 ), static_cast<uint16_t>( b + 1 ),
								   static_cast<uint16_t>( b + 2 ), static_cast<uint16_t>( b + 3 ), static_cast<uint16_t>( b + 1 ) };
		for ( uint32_t i = 0; i < 6; i++ ) {
			out[f * 6 + i] = face[i];
		}
	}
}

/*
================
Sky::Create
================
*/
bool Sky::Create() {
	// Release also puts the colour back to white and clears the faces, so a colour or texture
	// meant to last must be set after Create, not before it.
	Release();
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( m != nullptr ) {
		// Stage 0 multiplies the texture by the diffuse colour, and the diffuse colour comes from
		// the vertices. That is how SetColor tints the cube without touching the material.
		m->SetDiffuseSource( MATERIAL_COLOR_SOURCE );
		m->SetColorOperation( 0, STAGE_MODULATE );
		m->SetColorArgument1( 0, ARGUMENT_TEXTURE );
		m->SetColorArgument2( 0, ARGUMENT_DIFFUSE );
	}
	vertexBuffer = Q_VertexBufferManager::CreateStaticVertexBuffer( BUFFER_VERTICES, FVF, sizeof( SkyVertex ), true );
	indexBuffer = Q_IndexBufferManager::CreateStaticIndexBuffer( INDICES, true );
	SetTexture( DEFAULT_TEXTURE );
	// The size must be set before Fill, which scales the corners by it; Release has just left it
	// at 1.
	halfSize = HALF_SIZE;
	Fill();
	built = 1;
	return material != nullptr && vertexBuffer != nullptr && indexBuffer != nullptr;
}

void Sky::Fill() {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	// Each buffer is handled by itself: a missing buffer or a failed lock skips that one, and
	// Unlock runs only after a lock that succeeded.
	if ( vb != nullptr ) {
		void *bits = vb->LockAll( 0 );
		if ( bits != nullptr ) {
			BuildVertices( halfSize, colour.value, static_cast<SkyVertex *>( bits ) );
			vb->Unlock();
		}
	}
	Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( ib != nullptr ) {
		uint16_t *bits = ib->LockAll( 0 );
		if ( bits != nullptr ) {
			BuildIndices( bits );
			ib->Unlock();
		}
	}
}

/*
================
Sky::Release
================
*/
void Sky::Release() {
	if ( material != nullptr ) {
		Q_MaterialManager::DestroyMaterial( material );
		material = nullptr;
	}
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		vertexBuffer = nullptr;
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		indexBuffer = nullptr;
	}
	// Index -1 gives back the texture reference a face holds and stores no new one, so a second
	// Release finds nothing left to free.
	for ( uint32_t f = 0; f < FACES; f++ ) {
		SetFace( f, -1 );
	}
	built = 0;
	enabled = 0;
	halfSize = 1.0f;
	colour = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
}

void Sky::SetEnabled( bool on ) {
	// Only switching on builds the cube. Switching off keeps all resources, so a later switch on
	// costs nothing but the flag.
	if ( on && !built ) {
		Create();
	}
	enabled = on ? 1 : 0;
}

// A face's texture from an index (-1: none); returns false when the index names no texture.
void Sky::SetFace( uint32_t face, int32_t index ) {
	// The face must be below FACES, as nothing here checks it. Each face holds its own texture
	// reference, so one texture on six faces is fetched six times and released six times.
	if ( faces[face] != nullptr ) {
		Q_TextureManager::ReleaseTexture( faces[face] );
		faces[face] = nullptr;
	}
	// The index is kept even when the lookup yields no texture, so a face can report an index
	// while its handle is null.
	faceIndices[face] = index;
	if ( index >= 0 ) {
		faces[face] = Q_TextureManager::GetTexture( static_cast<uint32_t>( index ) );
	}
}

/*
================
Sky::SetTexture

A face index that names no texture leaves that face and the later ones without texture.
================
*/
void Sky::SetTexture( int32_t index ) {
	bool missing = false;
	for ( uint32_t f = 0; f < FACES; f++ ) {
		SetFace( f, missing ? -1 : index );
		// Only an index of 0 or more that gave no texture counts as missing; -1 is a plain request
		// for none. If face 0 fails, it keeps the index and faces 1 to 5 get -1.
		if ( index >= 0 && faces[f] == nullptr ) {
			missing = true;
		}
	}
}

void Sky::SetTextures( int32_t sides, int32_t top, int32_t bottom ) {
	// The order must follow the corner table: four sides, top, bottom. If the top has no texture,
	// the bottom is cleared too, while the sides before it keep theirs.
	const int32_t indices[FACES] = { sides, sides, sides, sides, top, bottom };
	bool		  missing = false;
	for ( uint32_t f = 0; f < FACES; f++ ) {
		SetFace( f, missing ? -1 : indices[f] );
		if ( indices[f] >= 0 && faces[f] == nullptr ) {
			missing = true;
		}
	}
}

void Sky::SetColor( const Q_Color &c ) {
	colour = c;
	// The colour is stored in each vertex, so the buffer has to be written again. Without a buffer
	// the colour is only remembered.
	if ( vertexBuffer != nullptr ) {
		Fill();
	}
}

/*
================
Sky::Draw
================
*/
void Sky::Draw() {
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( !enabled || !built || m == nullptr ) {
		return;
	}
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	Q_Matrix world;
	world.SetIdentity();
	// Moving the cube to the eye keeps the camera at its centre, so its faces never come nearer as
	// the camera travels. The cube is not rotated, so turning the camera shows other faces.
	world.SetTranslationXYZ( eye.x, eye.y, eye.z );
	Q_Rasterizer::SetWorldMatrix( world );
	// The whole material is applied once, then only its stage 0 texture changes per face. Face 3
	// starts at index 18 and draws two triangles.
	m->SetAsCurrentMaterial();
	for ( uint32_t f = 0; f < FACES; f++ ) {
		m->SetTexture( 0, faces[f] );
		m->SetAsCurrentMaterialTextureOnly( 0 );
		Q_Rasterizer::DrawIndexedTriangleList( vertexBuffer, indexBuffer, 6 * f, 2 );
	}
}

/*
===============================================================================

	SkyDome

===============================================================================
*/

SkyDome::SkyDome()
	: built( 0 ), enabled( 1 ), domeAngle( 90.0f ), reservedSize( 20.0f ), circles( 10 ), scrollSpeed( 0.05f ), wrapU( 16.0f ),
	  wrapV( 16.0f ), position( 0.0f, 0.0f, 0.0f, 1.0f ), lastUpdate( 0 ), vertexBuffer( nullptr ), indexBuffer( nullptr ),
	  vertexCount( 0 ), indexCount( 0 ), colour( 1.0f, 1.0f, 1.0f, 1.0f ), material( nullptr ), baseIndex( -1 ), cloudyIndex( -1 ),
	  baseTexture( nullptr ), cloudyTexture( nullptr ), offsetU( 0.0f ), offsetV( 0.0f ), rebuilds( 0 ) {
	// Reset reads the handles to decide what to release, so the initialiser list has to null them
	// first. The rebuild counter is set only in that list; Reset leaves it running.
	Reset();
}

SkyDome::~SkyDome() {
	Reset();
}

/*
================
SkyDome::BuildVertices

The apex, then circle i of 4 x circles vertices at polar angle angle x ( i + 1 ) / circles.
================
*/
void SkyDome::BuildVertices( uint32_t n, float angle, float wu, float wv, uint32_t c, SkyDomeVertex *out ) {
	// The apex looks straight up, where both asin terms below are 0, so its coordinates are 0.5
	// like those the formula would give.
	out[0] = { 0.0f, 0.0f, 1.0f, c, 0.5f, 0.5f, 0.5f, 0.5f };
	const uint32_t around = 4 * n;
	for ( uint32_t i = 0; i < n; i++ ) {
		// The first circle is one step away from the apex and the last lies at the full angle.
		// With 10 circles and 90 degrees, circle 0 is at 9 degrees and circle 9 at 90, where z is
		// 0.
		const double theta = static_cast<double>( angle ) * static_cast<double>( i + 1 ) / static_cast<double>( n ) * PI_D / 180.0;
		for ( uint32_t j = 0; j < around; j++ ) {
			const double phi = 2.0 * PI_D * static_cast<double>( j ) / static_cast<double>( around );
			const float	 x = static_cast<float>( std::sin( theta ) * std::cos( phi ) );
			const float	 y = static_cast<float>( std::sin( theta ) * std::sin( phi ) );
			const float	 z = static_cast<float>( std::cos( theta ) );
			// The components were rounded to float, so the length can differ slightly from 1.
			// Dividing by it, and clamping below, keeps the arguments inside the range asin
			// accepts; outside it the coordinate would be NaN.
			const double length = std::sqrt( static_cast<double>( x ) * x + static_cast<double>( y ) * y + static_cast<double>( z ) * z );
			const double nx = length > 0.0 ? x / length : 0.0;
			const double ny = length > 0.0 ? y / length : 0.0;
			// The arcsine spans pi, so the texture repeats wu times across the full dome. With wu
			// = 16, nx = -1 gives -7.5 and nx = 1 gives 8.5. Both texture sets get the same
			// coordinates.
			const float	 u = static_cast<float>( std::asin( nx < -1.0 ? -1.0 : ( nx > 1.0 ? 1.0 : nx ) ) * wu / PI_D + 0.5 );
			const float	 v = static_cast<float>( std::asin( ny < -1.0 ? -1.0 : ( ny > 1.0 ? 1.0 : ny ) ) * wv / PI_D + 0.5 );
			out[1 + around * i + j] = { x, y, z, c, u, v, u, v };
		}
	}
}

void SkyDome::BuildIndices( uint32_t n, uint16_t *out ) {
	const uint32_t around = 4 * n;
	uint32_t	   k = 0;
	// The cap is a fan around vertex 0. The last triangle wraps back to vertex 1 to close the
	// ring; the cap takes 12 x n indices.
	for ( uint32_t j = 0; j < around; j++ ) {
		const uint32_t next = j + 1 < around ? 2 + j : 1;
		out[k++] = static_cast<uint16_t>( next );
		out[k++] = 0;
		out[k++] = static_cast<uint16_t>( 1 + j );
	}
	for ( uint32_t i = 1; i < n; i++ ) {
		for ( uint32_t j = 0; j < around; j++ ) {
			// The last column joins the first. With n = 2 there are 8 vertices per circle, so i =
			// 1, j = 7 gives c0 = 16, c1 = 9, p0 = 8, p1 = 1 and the triangles 9, 8, 16 and 9, 1,
			// 8.
			const uint32_t j1 = j + 1 < around ? j + 1 : 0;
			const uint32_t c0 = 1 + around * i + j;
			const uint32_t c1 = 1 + around * i + j1;
			const uint32_t p0 = c0 - around;
			const uint32_t p1 = c1 - around;
			out[k++] = static_cast<uint16_t>( c1 );
			out[k++] = static_cast<uint16_t>( p0 );
			out[k++] = static_cast<uint16_t>( c0 );
			out[k++] = static_cast<uint16_t>( c1 );
			out[k++] = static_cast<uint16_t>( p1 );
			out[k++] = static_cast<uint16_t>( p0 );
		}
	}
}

void SkyDome::ReleaseGeometry() {
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		vertexBuffer = nullptr;
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		indexBuffer = nullptr;
	}
	// The counts go to 0 with the buffers, as SetColor and Draw use them as the size of what
	// exists.
	vertexCount = 0;
	indexCount = 0;
}

/*
================
SkyDome::BuildGeometry

Circles outside 1..MAX_CIRCLES would overflow the 16-bit indices: no geometry.
================
*/
bool SkyDome::BuildGeometry() {
	ReleaseGeometry();
	// Failed attempts are counted too, since the counter rises before any check.
	rebuilds++;
	if ( circles < 1 || circles > MAX_CIRCLES ) {
		return false;
	}
	const uint32_t vertices = VertexCount( circles );
	const uint32_t indices = IndexCount( circles );
	vertexBuffer = Q_VertexBufferManager::CreateStaticVertexBuffer( vertices, FVF, sizeof( SkyDomeVertex ), true );
	indexBuffer = Q_IndexBufferManager::CreateStaticIndexBuffer( indices, true );
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( vb == nullptr || ib == nullptr ) {
		ReleaseGeometry();
		return false;
	}
	void	 *vbits = vb->LockAll( 0 );
	uint16_t *ibits = ib->LockAll( 0 );
	// Each successful lock is undone separately, so when one of the two fails the other is still
	// unlocked before both buffers are destroyed.
	if ( vbits != nullptr ) {
		BuildVertices( circles, domeAngle, wrapU, wrapV, colour.value, static_cast<SkyDomeVertex *>( vbits ) );
		vb->Unlock();
	}
	if ( ibits != nullptr ) {
		BuildIndices( circles, ibits );
		ib->Unlock();
	}
	if ( vbits == nullptr || ibits == nullptr ) {
		ReleaseGeometry();
		return false;
	}
	// The counts are published only once both buffers are filled. The default 10 circles give 401
	// vertices and 2280 indices.
	vertexCount = vertices;
	indexCount = indices;
	return true;
}

/*
================
SkyDome::Reset
================
*/
void SkyDome::Reset() {
	ReleaseGeometry();
	if ( material != nullptr ) {
		Q_MaterialManager::DestroyMaterial( material );
		material = nullptr;
	}
	// Both textures must be released while their stored index still shows that a reference is
	// held; TakeTexture replaces the index afterwards.
	TakeTexture( baseTexture, baseIndex, -1 );
	TakeTexture( cloudyTexture, cloudyIndex, -1 );
	built = 0;
	enabled = 1;
	domeAngle = 90.0f;
	reservedSize = 20.0f;
	circles = 10;
	scrollSpeed = 0.05f;
	wrapU = wrapV = 16.0f;
	position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	lastUpdate = 0;
	colour = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	offsetU = offsetV = 0.0f;
}

/*
================
SkyDome::Init
================
*/
bool SkyDome::Init( uint32_t now ) {
	Reset();
	const bool geometry = BuildGeometry();
	SetTexture( BASE_TEXTURE );
	SetCloudyTexture( CLOUDY_TEXTURE );
	HQSHAREDMATERIAL shared = Q_MaterialManager::GetSharedMaterial( MATERIAL );
	// The dome owns a clone, which Reset destroys, so the shared reference is given back at once.
	// On failure the parts already made stay until the next Reset, and built stays 0, which keeps
	// Draw out.
	material = Q_MaterialManager::CloneSharedMaterial( shared );
	if ( shared != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( shared );
	}
	// Starting the clock here keeps the first Update from scrolling by all the time before Init.
	lastUpdate = now;
	if ( !geometry || material == nullptr ) {
		return false;
	}
	built = 1;
	enabled = 1;
	return true;
}

void SkyDome::TakeTexture( HQTEXTURE &texture, int32_t &stored, int32_t index ) {
	if ( texture != nullptr && stored >= 0 ) {
		Q_TextureManager::ReleaseTexture( texture );
	}
	texture = nullptr;
	stored = index;
	if ( index >= 0 ) {
		texture = Q_TextureManager::GetTexture( static_cast<uint32_t>( index ) );
	}
}

void SkyDome::SetTexture( int32_t index ) {
	TakeTexture( baseTexture, baseIndex, index );
}

void SkyDome::SetCloudyTexture( int32_t index ) {
	TakeTexture( cloudyTexture, cloudyIndex, index );
}

void SkyDome::SetTextureWrap( float u, float v ) {
	// Rebuilding destroys and recreates both buffers, so equal values are filtered out. The wrap
	// is part of the vertex coordinates and cannot be changed at draw time.
	if ( u == wrapU && v == wrapV ) {
		return;
	}
	wrapU = u;
	wrapV = v;
	BuildGeometry();
}

void SkyDome::SetColor( const Q_Color &c ) {
	colour = c;
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	if ( vb == nullptr || vertexCount == 0 ) {
		return;
	}
	SkyDomeVertex *v = static_cast<SkyDomeVertex *>( vb->LockAll( 0 ) );
	if ( v == nullptr ) {
		return;
	}
	// Only the colour word is overwritten, so positions and coordinates survive without a rebuild.
	// Without geometry the stored colour is picked up by the next BuildGeometry.
	for ( uint32_t i = 0; i < vertexCount; i++ ) {
		v[i].colour = c.value;
	}
	vb->Unlock();
}

/*
================
SkyDome::Update

Offsets keep the remainder after division by 1, so they stay in (-1, 1).
================
*/
void SkyDome::Update( uint32_t now, const WeatherSystem &weather ) {
	if ( now == lastUpdate ) {
		return;
	}
	// The unsigned difference stays right when the clock wraps. A step of 1000 at speed 0.05 and
	// wind 20 moves 0.01 of a texture.
	const float dist = static_cast<float>( now - lastUpdate ) / 1000.0f * scrollSpeed * weather.GetWindSpeed() / 100.0f;
	Q_Vector	d( weather.GetWindDirection().x, weather.GetWindDirection().y, 0.0f );
	d.FastNormalize();
	offsetU = std::fmod( offsetU - d.x * dist, 1.0f );
	offsetV = std::fmod( offsetV - d.y * dist, 1.0f );
	// NaN is the one value not equal to itself. Left in place it would spread into every later
	// offset, so the scroll restarts at 0.
	if ( !( offsetU == offsetU ) ) {
		offsetU = 0.0f;
	}
	if ( !( offsetV == offsetV ) ) {
		offsetV = 0.0f;
	}
	lastUpdate = now;
}

/*
================
SkyDome::Draw
================
*/
void SkyDome::Draw( const WeatherSystem &weather ) {
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( !built || !enabled || m == nullptr ) {
		return;
	}
	m->SetTexture( 0, baseTexture );
	m->SetTexture( 1, cloudyTexture );
	Q_Rasterizer::SetTexturePan( 0, offsetU, offsetV );
	Q_Rasterizer::SetTexturePan( 1, offsetU, offsetV );
	// Humidity 40 gives alpha 0.4, and values outside 0 to 100 are clamped. Only the alpha of the
	// factor varies.
	float cloud = weather.GetHumidity() * 0.01f;
	cloud = cloud < 0.0f ? 0.0f : ( cloud > 1.0f ? 1.0f : cloud );
	Q_Color factor;
	factor.SetFloats( 1.0f, 1.0f, 1.0f, cloud );
	const uint32_t previousFactor = Q_Rasterizer::SetTextureFactor( factor.value );
	m->SetAsCurrentMaterial();

	Q_Vector eye, target, up;
	// The eye, target, projection and texture factor are taken before they are replaced, since the
	// end of Draw puts them back.
	Q_Rasterizer::GetViewVectors( eye, target, up );
	const Q_ProjectionParams previousProjection = Q_Rasterizer::GetProjectionParams();
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.5707964f, 1.0f, 0.01f, 1000.0f ) );

	// This is the cosine of the dome angle, the height of the rim. The shift centres the dome
	// vertically on its position: 90 degrees gives a = 0 and a shift of -0.5, so the rim is at
	// -0.5 and the apex at 0.5.
	const float a = TableSin( ( 90.0f - domeAngle ) * 0.017453292f );
	Q_Matrix	world;
	world.SetIdentity();
	world.SetTranslationXYZ( position.x, position.y, position.z - a - ( 1.0f - a ) * 0.5f );
	Q_Rasterizer::SetWorldMatrix( world );

	Q_Vector look( target.x - eye.x, target.y - eye.y, target.z - eye.z );
	look.FastNormalize();
	const float reach = 1.4142135f / ( 2.0f * 1.0f ); // sqrt 2 / ( 2 tan( pi / 4 ) )
	Q_Vector	domeTarget( position.x + look.x * reach, position.y + look.y * reach, position.z + look.z * reach );
	// The camera stands at the dome's position but looks the way the real camera looks, so moving
	// through the world never shifts the dome while turning does. The reach only sets how far away
	// the target point lies.
	Q_Rasterizer::SetViewMatrix( position, domeTarget, up );

	Q_Rasterizer::DrawIndexedTriangleList( vertexBuffer, indexBuffer, 0, indexCount / 3 );

	Q_Rasterizer::SetViewMatrix( eye, target, up );
	Q_Rasterizer::SetProjectionMatrix( previousProjection );
	Q_Rasterizer::SetTextureFactor( previousFactor );
}
