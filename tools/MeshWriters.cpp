/*
 * Writes mesh and weight chunks from plain forms. WriteMesh first works out which components are
 * in use and how many unique values each has; those counts go into the header and later decide
 * which vertex maps and usage lists appear. The sections walk the components in one order, so a
 * reader can follow without tags. The version shapes the layout: from 2.0 the animated counts
 * stand in each animation instead of the mesh. WriteWeights stands alone and shares no state with
 * it.
 */
#include "tools/MeshWriters.h"

#include "tools/ModelWriters.h"

#include <algorithm>

/*
============
UniqueCount
============
*/
static uint32_t UniqueCount( const MeshForm &m, uint32_t c, const MeshValuesForm &v ) {
	if ( c <= MESH_NORMALS ) {
		return static_cast<uint32_t>( v.vectors.size() );
	}
	if ( c <= MESH_SPECULAR ) {
		return static_cast<uint32_t>( v.colors.size() );
	}
	const uint32_t set = c - MESH_TEXTURE_SET_0;
	// A missing or zero dimension counts as 1, which avoids a division by zero. With dimension 2,
	// ten floats make 5 unique values.
	const uint32_t dimension = set < m.dimensions.size() && m.dimensions[set] != 0 ? m.dimensions[set] : 1;
	return static_cast<uint32_t>( v.floats.size() / dimension );
}

/*
============
Values
============
*/
static void Values( ByteSink &out, const MeshValuesForm &v ) {
	// All three lists are written without a look at the component, so a form should fill just the
	// one its component uses; empty lists add nothing.
	for ( const Q_Vector &p : v.vectors ) {
		out.F32( p.x );
		out.F32( p.y );
		out.F32( p.z );
		out.F32( p.w );
	}
	for ( uint32_t c : v.colors ) {
		out.U32( c );
	}
	for ( float f : v.floats ) {
		out.F32( f );
	}
}

/*
============
WriteMesh

Header, unique counts, values, triangles, vertex maps, usage (derived from the maps unless given),
animations, then from 1.1 the per-triangle values.
============
*/
void WriteMesh( ByteSink &out, const MeshForm &m ) {
	const uint32_t sets = static_cast<uint32_t>( m.dimensions.size() );
	// The cap limits the sets whose data is written; the set count and the dimensions go out
	// uncapped.
	const uint32_t used = MESH_TEXTURE_SET_0 + std::min<uint32_t>( sets, MESH_MAX_TEXTURE_SETS );
	// A negative vertexCount asks for the size of the positions map; 0 is a real count and is
	// written as given.
	const uint32_t vertices = m.vertexCount >= 0 ? static_cast<uint32_t>( m.vertexCount ) : static_cast<uint32_t>( m.components[MESH_POSITIONS].vertexMap.size() );
	uint32_t	   unique[MESH_COMPONENT_COUNT] = {};
	for ( uint32_t c = 0; c < used; c++ ) {
		unique[c] = UniqueCount( m, c, m.components[c].values );
	}
	out.ChunkHeader( "0QMS", m.version );
	out.U32( static_cast<uint32_t>( m.animations.size() ) );
	out.U32( static_cast<uint32_t>( m.triangles.size() / 3 ) );
	out.U32( vertices );
	out.U32( m.flags );
	out.U32( sets );
	for ( uint32_t d : m.dimensions ) {
		out.U32( d );
	}
	WriteModelString( out, m.name );
	for ( uint32_t c = 0; c < MESH_TEXTURE_SET_0; c++ ) {
		out.U32( unique[c] );
	}
	// Below 2.0 the fixed components have their animated counts in a block after the unique
	// counts, while each texture set has its own right after its unique count.
	if ( m.version < 2.0f ) {
		for ( uint32_t c = 0; c < MESH_TEXTURE_SET_0; c++ ) {
			out.U32( m.components[c].meshAnimatedCount );
		}
	}
	for ( uint32_t c = MESH_TEXTURE_SET_0; c < used; c++ ) {
		out.U32( unique[c] );
		if ( m.version < 2.0f ) {
			out.U32( m.components[c].meshAnimatedCount );
		}
	}
	for ( uint32_t c = 0; c < used; c++ ) {
		Values( out, m.components[c].values );
	}
	for ( uint16_t i : m.triangles ) {
		out.U8( i & 0xFF );
		out.U8( i >> 8 );
	}
	for ( uint32_t c = 0; c < used; c++ ) {
		// A component with no unique values has neither a map nor usage data, so a reader has to
		// apply the same test.
		if ( unique[c] != 0 ) {
			for ( uint32_t i = 0; i < vertices; i++ ) {
				const auto &map = m.components[c].vertexMap;
				// A map shorter than the vertex count is filled up with index 0.
				out.U32( i < map.size() ? static_cast<uint32_t>( map[i] ) : 0 );
			}
		}
	}
	for ( uint32_t c = 0; c < used; c++ ) {
		const MeshComponentForm &k = m.components[c];
		if ( unique[c] == 0 ) {
			continue;
		}
		// Filling either vector turns the derivation off, and both are then written as given.
		if ( !k.usageCounts.empty() || !k.usageList.empty() ) {
			for ( uint32_t n : k.usageCounts ) {
				out.U32( n );
			}
			for ( int32_t e : k.usageList ) {
				out.U32( static_cast<uint32_t>( e ) );
			}
			continue;
		}
		// Derived usage is first the number of vertices that refer to each unique value, then
		// those vertices grouped by value. The map 0, 1, 0 with two unique values gives the counts
		// 2, 1 and the list 0, 2, 1.
		for ( uint32_t u = 0; u < unique[c]; u++ ) {
			uint32_t n = 0;
			for ( int32_t e : k.vertexMap ) {
				n += e == static_cast<int32_t>( u ) ? 1 : 0;
			}
			out.U32( n );
		}
		for ( uint32_t u = 0; u < unique[c]; u++ ) {
			for ( uint32_t i = 0; i < k.vertexMap.size(); i++ ) {
				if ( k.vertexMap[i] == static_cast<int32_t>( u ) ) {
					out.U32( i );
				}
			}
		}
	}
	// Own bases and frames: positions, normals, diffuse, specular, then each texture set.
	for ( const MeshAnimationForm &a : m.animations ) {
		WriteModelString( out, a.name );
		out.U32( static_cast<uint32_t>( a.keyTimes.size() ) );
		out.U32( a.flags );
		out.F32( a.duration );
		for ( float t : a.keyTimes ) {
			out.F32( t );
		}
		if ( m.version >= 2.0f ) {
			for ( uint32_t c = 0; c < used; c++ ) {
				out.U32( a.animatedCounts[c] );
			}
		}
		for ( uint32_t c = 0; c < used; c++ ) {
			// A component's bit shifted up by 16 marks a base of the animation's own; the
			// unshifted bit marks values in each frame. Bit 0x2 thus pairs with 0x20000.
			if ( a.flags & ( Q_MeshAnimation::AnimatedBit( c ) << 16 ) ) {
				Values( out, a.ownBase[c] );
			}
		}
		// The count written above is that of keyTimes, so a matching record needs as many frames
		// as key times.
		for ( const MeshFrameForm &f : a.frames ) {
			for ( uint32_t c = 0; c < used; c++ ) {
				if ( a.flags & Q_MeshAnimation::AnimatedBit( c ) ) {
					Values( out, f.components[c] );
				}
			}
		}
	}
	if ( m.version >= 1.1f ) {
		out.U8( m.hasTriangleValues ? 1 : 0 );
		if ( m.hasTriangleValues ) {
			for ( int32_t v : m.triangleValues ) {
				out.U32( static_cast<uint32_t>( v ) );
			}
		}
	}
}

/*
============
WriteWeights

Counts (positions, entries, bones), ranges, entries, reference positions.
============
*/
void WriteWeights( ByteSink &out, const WeightsForm &w ) {
	out.ChunkHeader( "0QWT", w.version );
	// Two range numbers belong to each position, so 6 entries state 3 positions.
	out.U32( static_cast<uint32_t>( w.ranges.size() / 2 ) );
	out.U32( static_cast<uint32_t>( w.bones.size() ) );
	out.U32( static_cast<uint32_t>( w.references.size() ) );
	for ( uint32_t r : w.ranges ) {
		out.U32( r );
	}
	for ( size_t i = 0; i < w.bones.size(); i++ ) {
		out.U32( static_cast<uint32_t>( w.bones[i] ) );
		// The bones set the number of entries: a missing weight becomes 1.0 and surplus weights
		// are not written.
		out.F32( i < w.weights.size() ? w.weights[i] : 1.0f );
	}
	for ( const Q_Vector &r : w.references ) {
		out.F32( r.x );
		out.F32( r.y );
		out.F32( r.z );
		out.F32( r.w );
	}
}
