/*
 * Loads a cloth from a file or an archive entry, ties its parts together and prepares what drawing
 * needs. Both load calls run Read, which parses the version's layout and lets Link check the
 * indices and turn them into pointers; FinishLoad then makes the buffers, texture animations and
 * material colors. Springs point into the node vector and nodes into the particle vector, so none
 * of these may be resized once the pointers are set. Clear gives back the material, animation
 * handles and buffers and returns the cloth to its unloaded state.
 */
#include "render/cloth/Q_Cloth.h"

#include <cstring>

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Rasterizer.h"
#include "render/cloth/Q_RigidBody.h"

/*
===============================================================================

	Cloth objects and the cloth file

===============================================================================
*/

static uint32_t s_nextSerial = 0;

static constexpr uint16_t kNoLink = 0xFFFF;
// Record sizes in the file, handed to the count reads. They must match the field reads below: a
// node is 75 common bytes, so 83 with four 16-bit links or 79 with one extra 32-bit word.
static constexpr uint32_t kNodeCommonBytes = 2 + 16 * 4 + 4 + 1 + 4;
static constexpr uint32_t kLinkedNodeBytes = kNodeCommonBytes + 8;
static constexpr uint32_t kGridNodeBytes = kNodeCommonBytes + 4;
static constexpr uint32_t kSpringBytes = 4 + 2 + 2 + 4 * 3;
static constexpr uint32_t kPinBytes = 8;

void Q_ClothSettings::Reset() {
	// Clears the whole struct bytewise, and ReadSettingsAndPins fills it the same way from the
	// file, so it must stay plain data without constructors or owning members. Fields not set
	// below default to 0.
	std::memset( this, 0, sizeof( *this ) );
	collide = 1;
	globalWind = 1;
	gravity[0] = 0.0f;
	gravity[1] = 0.0f;
	gravity[2] = -0.2f;
	gravity[3] = 1.0f;
	linearDrag = 0.02f;
	aerodynamicDrag = 1;
	aerodynamicCoefficient = 1.0f;
	selfCollisionRadius = 1.0f;
	columns = 9;
	rows = 9;
	longestStep = 100;
}

/*
================
Q_Cloth::Q_Cloth
================
*/
Q_Cloth::Q_Cloth()
	: normalStream( nullptr ), positionStream( nullptr ), indexBuffer( nullptr ), materialsArchive( nullptr ), indexCount( 0 ),
	  vertexCount( 0 ), primitiveCount( 0 ), rebuildIndices( 0 ), springCount( NONE ), particleCount( NONE ), serial( 0 ),
	  fade( 1.0f ), scale( 1.0f ), power( 0.0f ), secondFactor( 1.0f ), loaded( 0 ), clock( 0 ), colorsChanged( 0 ),
	  stagesInUse( 0 ), animatedStages( 0 ), filledClock( 0 ), materialEntry( 0 ), material( nullptr ) {
	// -1 marks a stage without a texture animation. The handles must start null because
	// ReleaseAnimations gives back each one that is not.
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		texCoordStreams[i] = nullptr;
		uvIndex[i] = -1;
		uvHandles[i] = nullptr;
	}
	colorStreams[0] = colorStreams[1] = nullptr;
	settings.Reset();
	box.Clear();
}

Q_Cloth::~Q_Cloth() {
	Clear();
}

// Looks the handle up on each call and can return null, so callers test the result.
Q_Material *Q_Cloth::GetMaterial() const {
	return material != nullptr ? Q_MaterialManager::GetMaterial( material ) : nullptr;
}

/*
================
Q_Cloth::Clear
================
*/
void Q_Cloth::Clear() {
	springs.clear();
	nodes.clear();
	particles.clear();
	springEnds.clear();
	// NONE, not 0, is the count while nothing has been read.
	springCount = NONE;
	particleCount = NONE;
	loaded = 0;
	scale = 1.0f;
	pins.clear();
	colliders.clear();
	settings.Reset();
	box.Clear();
	indexCount = 0;
	vertexCount = 0;
	primitiveCount = 0;
	rebuildIndices = 0;
	materialEntry = 0;
	if ( material != nullptr ) {
		// The handle is nulled after it is destroyed, so a second Clear, such as the destructor's,
		// does not destroy it again.
		Q_MaterialManager::DestroyMaterial( material );
		material = nullptr;
	}
	ReleaseAnimations();
	ReleaseBuffers();
}

void Q_Cloth::ReleaseAnimations() {
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		// The animator was given this handle by SetAnimation, so it is cleared before the handle
		// is released.
		animators[i].Clear();
		uvIndex[i] = -1;
		if ( uvHandles[i] != nullptr ) {
			Q_UVAnimation::Release( uvHandles[i] );
			uvHandles[i] = nullptr;
		}
	}
	stagesInUse = 0;
	animatedStages = 0;
}

/*
================
Q_Cloth::ColumnMajorToNode
================
*/
// NONE for an index outside the grid (the link step refuses it).
uint32_t Q_Cloth::ColumnMajorToNode( uint32_t i ) const {
	if ( i >= static_cast<uint32_t>( settings.rows ) * settings.columns ) {
		return NONE;
	}
	// The file counts down the columns, nodes run along the rows. With 3 rows and 4 columns, index
	// 5 is column 5 / 3 = 1 and row 5 % 3 = 2, which is node 1 + 2 * 4 = 9.
	return i / settings.rows + ( i % settings.rows ) * settings.columns;
}

// Follows from the grid size alone: 2 by 2 gives 2 * (8 + 4 - 6) = 12 indices, the default 9 by 9
// gives 348.
uint32_t Q_Cloth::GridIndexCount() const {
	const uint32_t r = settings.rows;
	const uint32_t c = settings.columns;
	return 2u * ( 2u * r * c + r + c - 6u );
}

/*
================
Q_Cloth::LoadFromFile / LoadFromArchiveEntry

The file is closed in every case; a refused file leaves the clearing to the pool.
================
*/
static bool LoadOpened( Q_Cloth &cloth, Q_File &file ) {
	bool ok;
	{
		// The inner block ends the reader's life before the file under it is closed.
		Q_ByteReader in( file );
		ok = cloth.Read( in );
	}
	file.Close();
	return ok;
}

bool Q_Cloth::LoadFromFile( const Q_String &path, Q_ArchiveHandle materials, const Q_VertexFormat &vertexFormat ) {
	// Set before reading, because Read itself loads a version 102 material from this archive.
	materialsArchive = materials;
	format = vertexFormat;
	Q_File file;
	if ( !file.OpenRead( path ) || !LoadOpened( *this, file ) ) {
		return false;
	}
	FinishLoad();
	return true;
}

bool Q_Cloth::LoadFromArchiveEntry( uint32_t entry, Q_ArchiveHandle cloths, Q_ArchiveHandle materials,
									const Q_VertexFormat &vertexFormat ) {
	materialsArchive = materials;
	format = vertexFormat;
	Q_File file;
	if ( cloths == nullptr || !file.OpenArchiveEntry( entry, cloths ) || !LoadOpened( *this, file ) ) {
		return false;
	}
	FinishLoad();
	return true;
}

/*
================
Q_Cloth::Read

Version 102: settings and pins, header, grid nodes, springs, material. Versions 100 and 101: header,
linked nodes, springs, settings and pins, material. Every part is read whole before anything is linked.
================
*/
bool Q_Cloth::Read( Q_ByteReader &in ) {
	int32_t version = 0;
	if ( !in.ReadS32( version ) || version < 100 || version > 102 ) {
		return false;
	}
	std::vector<uint16_t> links;
	const bool			  gridForm = version == 102;
	if ( gridForm ) {
		// The settings come first here because spring ends and pins are converted with the row and
		// column counts. The older layouts store them after the springs, which works because their
		// indices are node indices already.
		if ( !ReadSettingsAndPins( in, true ) || !ReadHeader( in ) || !ReadNodes( in, false, links ) || !ReadSprings( in, true ) ) {
			return false;
		}
	} else if ( !ReadHeader( in ) || !ReadNodes( in, true, links ) || !ReadSprings( in, false ) || !ReadSettingsAndPins( in, false ) ) {
		return false;
	}
	if ( !ReadMaterialPart( in, version ) || !in.IsOk() ) {
		return false;
	}
	if ( !Link( links, !gridForm ) ) {
		return false;
	}
	// the fill writes the grid's whole strip, so the count (and the buffer) always follow the grid
	indexCount = GridIndexCount();
	vertexCount = 2u * particleCount;
	// Version 100 has no stored material, so stage 0 is set up as texture times diffuse, with
	// diffuse and specular taken from the material. Version 101, and 102 with entry 0, create none
	// here; ApplyMaterial makes a default one later.
	if ( version == 100 ) {
		material = Q_MaterialManager::CreateMaterial();
		if ( Q_Material *m = GetMaterial() ) {
			m->SetColorOperation( 0, gfx::D3DTOP_MODULATE );
			m->SetColorArgument1( 0, gfx::D3DTA_TEXTURE );
			m->SetColorArgument2( 0, gfx::D3DTA_DIFFUSE );
			m->SetDiffuseSource( gfx::D3DMCS_MATERIAL );
			m->SetSpecularSource( gfx::D3DMCS_MATERIAL );
		}
	} else if ( version == 102 && materialEntry != 0 ) {
		material = Q_MaterialManager::CreateMaterial();
		Q_Material *m = GetMaterial();
		if ( m == nullptr || !m->LoadFromArchive( static_cast<uint32_t>( materialEntry ), materialsArchive ) ) {
			// A named material that cannot be loaded refuses the whole cloth.
			return false;
		}
	}
	return true;
}

bool Q_Cloth::ReadHeader( Q_ByteReader &in ) {
	int32_t count = 0, primitives = 0;
	if ( !in.ReadS32( count ) || !in.ReadS32( primitives ) || !in.ReadU8( rebuildIndices ) ) {
		return false;
	}
	// Holds only until Read replaces it with the count derived from the grid.
	indexCount = static_cast<uint32_t>( count );
	primitiveCount = static_cast<uint32_t>( primitives );
	return true;
}

static bool ReadFourFloats( Q_ByteReader &in, Q_Vector &v ) {
	return in.ReadFloat( v.x ) && in.ReadFloat( v.y ) && in.ReadFloat( v.z ) && in.ReadFloat( v.w );
}

bool Q_Cloth::ReadNodes( Q_ByteReader &in, bool linked, std::vector<uint16_t> &links ) {
	uint32_t n = 0;
	if ( !in.ReadCountMax( n, MAX_PARTICLES, linked ? kLinkedNodeBytes : kGridNodeBytes ) ) {
		return false;
	}
	nodes.assign( n, Q_ClothNode() );
	particles.assign( n, Q_ClothParticle() );
	particleCount = n;
	if ( linked ) {
		links.assign( 4u * n, kNoLink );
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_ClothNode		&node = nodes[i];
		Q_ClothParticle &p = particles[i];
		// Valid because particles already has its final size; growing it later would leave this
		// pointer dangling.
		node.particle = &p;
		if ( !in.ReadU16( node.vertexIndex ) || !ReadFourFloats( in, p.position ) || !ReadFourFloats( in, p.velocity ) ||
			 !ReadFourFloats( in, p.force ) || !ReadFourFloats( in, node.normal ) || !in.ReadFloat( p.mass ) ||
			 !in.ReadU8( node.simulated ) || !in.ReadU32( node.color.value ) ) {
			return false;
		}
		if ( linked ) {
			if ( !in.ReadU16Array( &links[4u * i], 4 ) ) {
				return false;
			}
		} else {
			// Grid records end in a word that is not used, but it must be consumed to reach the
			// next node.
			uint32_t ignored;
			if ( !in.ReadU32( ignored ) ) {
				return false;
			}
		}
	}
	return true;
}

bool Q_Cloth::ReadSprings( Q_ByteReader &in, bool columnMajor ) {
	uint32_t s = 0;
	if ( !in.ReadCount( s, kSpringBytes ) ) {
		return false;
	}
	springs.assign( s, Q_ClothSpring() );
	springEnds.assign( 2u * s, 0 );
	springCount = s;
	for ( uint32_t i = 0; i < s; i++ ) {
		Q_ClothSpring &spring = springs[i];
		uint32_t	   level = 0;
		uint16_t	   a = 0, b = 0;
		if ( !in.ReadU32( level ) || !in.ReadU16( a ) || !in.ReadU16( b ) || !in.ReadFloat( spring.restLength ) ||
			 !in.ReadFloat( spring.stiffness ) || !in.ReadFloat( spring.damping ) ) {
			return false;
		}
		spring.level = static_cast<int32_t>( level );
		// Not stored in the file: every spring starts enabled.
		spring.enabled = 1;
		// Ends stay plain indices until Link has checked them against the node count.
		springEnds[2u * i] = columnMajor ? ColumnMajorToNode( a ) : a;
		springEnds[2u * i + 1] = columnMajor ? ColumnMajorToNode( b ) : b;
	}
	return true;
}

bool Q_Cloth::ReadSettingsAndPins( Q_ByteReader &in, bool columnMajor ) {
	if ( !in.ReadBytes( &settings, sizeof( settings ) ) ) {
		return false;
	}
	// a grid needs two rows and two columns: the index conversions divide by them
	if ( settings.rows < 2 || settings.columns < 2 ) {
		return false;
	}
	uint32_t p = 0;
	if ( !in.ReadCount( p, kPinBytes ) ) {
		return false;
	}
	pins.assign( p, Q_ClothPin{ 0, 0 } );
	for ( Q_ClothPin &pin : pins ) {
		if ( !in.ReadU32( pin.node ) || !in.ReadU32( pin.second ) ) {
			return false;
		}
		if ( columnMajor ) {
			pin.node = ColumnMajorToNode( pin.node );
		}
	}
	return true;
}

// Version 100 stores one animation index and an unused word, so the other stages keep -1. Later
// versions store one index per stage, followed by 32 skipped bytes in 101 or the material's
// archive entry in 102.
bool Q_Cloth::ReadMaterialPart( Q_ByteReader &in, int32_t version ) {
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		uvIndex[i] = -1;
	}
	if ( version == 100 ) {
		uint32_t first = 0, ignored = 0;
		if ( !in.ReadU32( first ) || !in.ReadU32( ignored ) ) {
			return false;
		}
		uvIndex[0] = static_cast<int32_t>( first );
		return true;
	}
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		if ( !in.ReadS32( uvIndex[i] ) ) {
			return false;
		}
	}
	if ( version == 101 ) {
		return in.Skip( 32 );
	}
	uint32_t entry = 0;
	if ( !in.ReadU32( entry ) ) {
		return false;
	}
	materialEntry = static_cast<int32_t>( entry );
	return true;
}

/*
================
Q_Cloth::Link

The checks of the grid, then the links: the stored ones (linked form) or those of the node's place.
================
*/
bool Q_Cloth::Link( const std::vector<uint16_t> &links, bool rowMajorVertexIndexes ) {
	// All range checks come before the first link is written, so a bad index is refused and never
	// becomes a pointer. Rows and columns are at least 2 by now, so an empty node list fails the
	// count test.
	const uint32_t rows = settings.rows;
	const uint32_t columns = settings.columns;
	const uint32_t n = particleCount;
	if ( n != rows * columns || n > MAX_PARTICLES ) {
		return false;
	}
	// With n nodes, every index below n and none repeated, the vertex indices are a permutation:
	// each grid vertex belongs to exactly one node.
	std::vector<uint8_t> seen( n, 0 );
	for ( Q_ClothNode &node : nodes ) {
		uint32_t w = node.vertexIndex;
		if ( rowMajorVertexIndexes ) {
			if ( w >= n ) {
				return false;
			}
			// The inverse of ColumnMajorToNode: with 3 rows and 4 columns, 9 is row 2, column 1
			// and becomes 2 + 1 * 3 = 5.
			w = static_cast<uint16_t>( w / columns + ( w % columns ) * rows );
			node.vertexIndex = static_cast<uint16_t>( w );
		}
		if ( w >= n || seen[w] ) {
			return false;
		}
		seen[w] = 1;
	}
	for ( uint32_t end : springEnds ) {
		if ( end >= n ) {
			return false;
		}
	}
	for ( const Q_ClothPin &pin : pins ) {
		if ( pin.node >= n ) {
			return false;
		}
	}
	if ( !links.empty() ) {
		for ( uint16_t link : links ) {
			if ( link != kNoLink && link >= n ) {
				return false;
			}
		}
	}
	auto at = [this]( uint32_t i ) { return &nodes[i]; };
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_ClothNode &node = nodes[i];
		if ( !links.empty() ) {
			const uint16_t *l = &links[4u * i];
			node.left = l[0] != kNoLink ? at( l[0] ) : nullptr;
			node.right = l[1] != kNoLink ? at( l[1] ) : nullptr;
			node.up = l[2] != kNoLink ? at( l[2] ) : nullptr;
			node.down = l[3] != kNoLink ? at( l[3] ) : nullptr;
		} else {
			// Nodes lie row by row, so neighbours are 1 or one row's length apart. With 3 rows and
			// 4 columns, node 9 has left 8, right 10, up 5 and no down, being in the last row.
			const uint32_t row = i / columns;
			const uint32_t column = i % columns;
			node.left = column > 0 ? at( i - 1 ) : nullptr;
			node.right = column + 1 < columns ? at( i + 1 ) : nullptr;
			node.up = row > 0 ? at( i - columns ) : nullptr;
			node.down = row + 1 < rows ? at( i + columns ) : nullptr;
		}
	}
	for ( uint32_t i = 0; i < springCount; i++ ) {
		springs[i].a = at( springEnds[2u * i] );
		springs[i].b = at( springEnds[2u * i + 1] );
	}
	// The pointers replace the indices, which are needed only while loading.
	springEnds.clear();
	return true;
}

/*
================
Q_Cloth::FinishLoad
================
*/
void Q_Cloth::FinishLoad() {
	// Numbers successful loads in order; a refused file uses up no serial.
	serial = s_nextSerial++;
	CreateBuffers();
	// Must run before ApplyMaterial, which skips stages whose handle has not been acquired.
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		if ( uvIndex[i] != -1 ) {
			SetUVAnimation( uvIndex[i], i );
		}
	}
	FillTextureCoordinates();
	// Without a rasterizer the cloth still loads, just without an index buffer.
	if ( indexCount != 0 && Q_Rasterizer::IsInitialized() ) {
		indexBuffer = Q_IndexBufferManager::CreateStaticIndexBuffer( indexCount, true );
	}
	// Overrides the flag read from the file, since the new buffer has no indices yet.
	rebuildIndices = 1;
	loaded = 1;
	ApplyMaterial( true );
}

/*
================
Q_Cloth::SetUVAnimation
================
*/
void Q_Cloth::SetUVAnimation( int32_t index, uint32_t stage ) {
	if ( stage >= STAGES ) {
		return;
	}
	uvIndex[stage] = index;
	if ( index == -1 ) {
		return;
	}
	if ( uvHandles[stage] == nullptr ) {
		uvHandles[stage] = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
		if ( uvHandles[stage] != nullptr ) {
			animators[stage].SetAnimation( uvHandles[stage] );
			animators[stage].Start( clock );
		}
	}
	animators[stage].Update( clock );
	// One past the highest stage used, not a count: animating stage 2 alone gives 3. It falls back
	// only in ReleaseAnimations.
	if ( stagesInUse < stage + 1 ) {
		stagesInUse = stage + 1;
	}
}

/*
================
Q_Cloth::ApplyMaterial
================
*/
void Q_Cloth::ApplyMaterial( bool takeColors ) {
	if ( material == nullptr ) {
		material = Q_MaterialManager::CreateMaterial();
	}
	Q_Material *m = GetMaterial();
	// Takes the material's colors as the cloth's own and resets the tints to white. With
	// takeColors false, the colors set on the cloth since then survive.
	if ( takeColors && m != nullptr ) {
		colors[0] = Q_ColorFloat( m->diffuse.r, m->diffuse.g, m->diffuse.b, m->diffuse.a );
		colors[1] = Q_ColorFloat( m->ambient.r, m->ambient.g, m->ambient.b, m->ambient.a );
		colors[2] = Q_ColorFloat( m->specular.r, m->specular.g, m->specular.b, m->specular.a );
		colors[3] = Q_ColorFloat( m->emissive.r, m->emissive.g, m->emissive.b, m->emissive.a );
		power = m->power;
		tint = Q_Color( 0xFFFFFFFFu );
		for ( Q_Color &c : modifiers ) {
			c = Q_Color( 0xFFFFFFFFu );
		}
		keyColor = Q_Color( 0xFFFFFFFFu );
		secondFactor = 1.0f;
	}
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		// Every animator is cleared, also for stages that are then skipped, so a stage switched to
		// -1 stops. The others restart at the current clock.
		animators[i].Clear();
		if ( uvIndex[i] == -1 || uvHandles[i] == nullptr ) {
			continue;
		}
		animators[i].SetAnimation( uvHandles[i] );
		animators[i].Start( clock );
		const HQTEXTURE texture = animators[i].GetTexture();
		// With no texture from the animator, the stage keeps the one the material already has.
		if ( texture != nullptr && m != nullptr ) {
			m->SetTexture( i, texture );
		}
	}
}

void Q_Cloth::SetOpacity( float value ) {
	colors[0].a = value;
	if ( Q_Material *m = GetMaterial() ) {
		// Written to both copies: otherwise a later ApplyMaterial( true ) would bring back the
		// material's old alpha.
		m->diffuse.a = value;
	}
	colorsChanged = 1;
}

void Q_Cloth::AddCollider( Q_RigidBodyShape *body ) {
	if ( body != nullptr ) {
		// Only the pointer is kept and Clear does not delete the body, so its owner must keep it
		// alive while it is listed. A body added twice is listed twice.
		colliders.push_back( body );
	}
}

void Q_Cloth::SetColliders( Q_RigidBodyShape *const *bodies, uint32_t count ) {
	// Replaces the list rather than extending it. Null entries are dropped, so it can end up
	// shorter than count; a count of 0 just empties it.
	colliders.clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		AddCollider( bodies[i] );
	}
}
