/*
 * Turns the pathing forms into level-file bytes, appended to the caller's ByteSink, and cuts rows
 * of region ids into the runs the cell map stores. Counts come from the vectors while versions,
 * ids and sizes are written as given, so keeping them consistent is up to the caller. RunsOfRow
 * produces the rows that WriteRegions later packs into four bytes per run, and the two share the
 * 65536-cell limit.
 */
#include "tools/PathingWriter.h"

/*
================
WriteBitArrayForm
================
*/
void WriteBitArrayForm( ByteSink &out, const std::vector<uint8_t> &bits ) {
	uint32_t set = 0;
	for ( uint8_t b : bits ) {
		// Any non-zero byte counts once, matching the test that sets the bit below, so the set
		// count agrees with the words.
		set += b != 0 ? 1 : 0;
	}
	const uint32_t n = static_cast<uint32_t>( bits.size() );
	out.U32( set );
	out.U32( n );
	// Rounds up, so 33 bits take two words. Zero is handled apart because n - 1 would wrap and
	// give 134217728 words.
	const uint32_t words = n == 0 ? 0 : ( ( n - 1 ) >> 5 ) + 1;
	for ( uint32_t w = 0; w < words; w++ ) {
		uint32_t word = 0;
		// The second condition stops inside a partial last word and leaves its unused high bits
		// zero.
		for ( uint32_t i = 0; i < 32 && w * 32 + i < n; i++ ) {
			if ( bits[w * 32 + i] != 0 ) {
				word |= 1u << i;
			}
		}
		out.U32( word );
	}
}

/*
================
WriteBitGrid
================
*/
void WriteBitGrid( ByteSink &out, uint32_t width, uint32_t height, const std::vector<uint8_t> &bits ) {
	out.U32( width );
	out.U32( height );
	WriteBitArrayForm( out, bits );
}

/*
================
WriteRegions
================
*/
void WriteRegions( ByteSink &out, const RegionsForm &form ) {
	out.U32( static_cast<uint32_t>( form.version ) );
	out.U32( static_cast<uint32_t>( form.headerValue1 ) );
	out.U32( static_cast<uint32_t>( form.headerValue2 ) );
	out.U32( static_cast<uint32_t>( form.regions.size() ) );
	out.U32( static_cast<uint32_t>( form.metaRegions.size() ) );
	for ( const RegionForm &r : form.regions ) {
		out.U32( static_cast<uint32_t>( r.version ) );
		out.U32( static_cast<uint32_t>( r.id ) );
		out.U32( static_cast<uint32_t>( r.metaRegionId ) );
		out.U32( static_cast<uint32_t>( r.neighbours.size() ) );
		for ( float f : r.position ) {
			out.F32( f );
		}
		out.U32( r.colour );
		out.U32( r.regionValue );
		out.U32( static_cast<uint32_t>( r.minX ) );
		out.U32( static_cast<uint32_t>( r.maxX ) );
		out.U32( static_cast<uint32_t>( r.minY ) );
		out.U32( static_cast<uint32_t>( r.maxY ) );
		out.U32( static_cast<uint32_t>( r.roadblockId ) );
		for ( const RegionNeighbourForm &n : r.neighbours ) {
			out.U32( static_cast<uint32_t>( n.neighbourId ) );
			out.U32( static_cast<uint32_t>( n.neighbourValue ) );
			out.U32( static_cast<uint32_t>( n.extra.size() ) );
			for ( uint16_t v : n.extra ) {
				out.U8( v & 0xff );
				out.U8( v >> 8 );
			}
		}
		// A second pass over the same neighbours: all ids and extras come first, then all border
		// segments, so both lists share the one count written earlier in the record.
		for ( const RegionNeighbourForm &n : r.neighbours ) {
			out.U32( static_cast<uint32_t>( n.crossingValue ) );
			out.F32( n.x1 );
			out.F32( n.y1 );
			out.F32( n.x2 );
			out.F32( n.y2 );
		}
	}
	for ( const MetaRegionForm &m : form.metaRegions ) {
		out.U32( static_cast<uint32_t>( m.version ) );
		out.U32( static_cast<uint32_t>( m.id ) );
		out.U32( static_cast<uint32_t>( m.members.size() ) );
		out.U32( static_cast<uint32_t>( m.value ) );
		for ( int32_t member : m.members ) {
			out.U32( static_cast<uint32_t>( member ) );
		}
	}
	out.U8( form.matrices ? 1 : 0 );
	if ( form.matrices ) {
		// B goes before A, the reverse of their order in the form.
		WriteBitArrayForm( out, form.matrixB );
		WriteBitArrayForm( out, form.matrixA );
	}
	out.U32( static_cast<uint32_t>( form.cellMapHeader ) );
	out.U32( static_cast<uint32_t>( form.rows.size() ) );
	for ( const std::vector<CellRunForm> &row : form.rows ) {
		// The row lengths are in bytes, not runs, and all of them precede the run data: three runs
		// give 12.
		out.U32( static_cast<uint32_t>( row.size() * 4 ) );
	}
	for ( const std::vector<CellRunForm> &row : form.rows ) {
		for ( const CellRunForm &run : row ) {
			// Storing length - 1 lets 65536 fit in 16 bits as 0xffff. The length must be at least
			// 1, since 0 would wrap to that same value.
			const uint32_t stored = run.length - 1;
			out.U8( run.id & 0xff );
			out.U8( run.id >> 8 );
			out.U8( stored & 0xff );
			out.U8( ( stored >> 8 ) & 0xff );
		}
	}
}

/*
================
RunsOfRow
================
*/
std::vector<CellRunForm> RunsOfRow( const uint16_t *ids, uint32_t count ) {
	std::vector<CellRunForm> runs;
	for ( uint32_t x = 0; x < count; ) {
		uint32_t end = x + 1;
		// The cap keeps each length storable in 16 bits: 70000 equal ids become runs of 65536 and
		// 4464.
		while ( end < count && ids[end] == ids[x] && end - x < 65536 ) {
			end++;
		}
		CellRunForm run;
		run.id = ids[x];
		run.length = end - x;
		runs.push_back( run );
		x = end;
	}
	return runs;
}
