/*
 * Fills archive entries with generated grass and water textures, the animation records that play
 * them, and further UV animations read from a CSV file. AddSampleAnimationEntries picks what to
 * add by the archive's kind, so the textures and the records that refer to them are written in
 * separate calls and meet only through the shared SAMPLE_ index constants.
 * AddSampleUvAnimationTable turns each CSV row into one entry and stops at the first bad one, with
 * the reason in error; entries set before that stay in the writer.
 */
#include "tools/SampleAnimations.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/ArchiveWriter.h"
#include "tools/DbCsv.h"
#include "tools/SampleWeather.h"
#include "tools/UVAnimationWriter.h"

namespace {

const uint32_t kAtlasWidth = 64;
const uint32_t kAtlasHeight = 32;

// Four blades, each a green wedge from the full cell width at the bottom row to a point at the top, its
// alpha fading toward the tip; transparent around them.
std::vector<uint32_t> BladeAtlas() {
	std::vector<uint32_t> texels( kAtlasWidth * kAtlasHeight, 0x00000000u );
	const uint32_t		  cell = kAtlasWidth / SAMPLE_BLADE_FRAMES;
	const uint32_t		  greens[SAMPLE_BLADE_FRAMES] = { 0x3C8A2Au, 0x4E9C32u, 0x347A24u, 0x5AA83Au };
	for ( uint32_t y = 0; y < kAtlasHeight; y++ ) {
		// Row 0 is the top of the image, so up runs from 1 there to 0 in row 31. Alpha falls with
		// it from 255 to about 102.
		const float	   up = static_cast<float>( kAtlasHeight - 1 - y ) / static_cast<float>( kAtlasHeight - 1 ); // 0 bottom
		const float	   half = 0.5f * static_cast<float>( cell ) * ( 1.0f - up );
		const uint32_t alpha = static_cast<uint32_t>( 255.0f * ( 1.0f - 0.6f * up ) );
		for ( uint32_t b = 0; b < SAMPLE_BLADE_FRAMES; b++ ) {
			for ( uint32_t x = 0; x < cell; x++ ) {
				// The distance is measured from the texel's centre to the middle of the cell. In a
				// 16 texel cell the bottom row has half = 8 and d from -7.5 to 7.5, so it is
				// filled; the top two rows have half below 0.5 and stay empty.
				const float d = static_cast<float>( x ) + 0.5f - 0.5f * static_cast<float>( cell );
				if ( d >= -half && d <= half ) {
					texels[y * kAtlasWidth + b * cell + x] = ( alpha << 24 ) | greens[b];
				}
			}
		}
	}
	return texels;
}

const uint32_t kWaterSide = 64;

// Blends each of the four bytes on its own and rounds to nearest: 0xA0 and 0xD0 at t = 0.5 give
// 0xB8. t must lie in 0 to 1, or a channel could leave 0 to 255 and spill into the bits of its
// neighbours.
uint32_t Lerp( uint32_t a, uint32_t b, float t ) {
	uint32_t out = 0;
	for ( int shift = 0; shift < 32; shift += 8 ) {
		const float ca = static_cast<float>( ( a >> shift ) & 0xFFu );
		const float cb = static_cast<float>( ( b >> shift ) & 0xFFu );
		out |= static_cast<uint32_t>( ca + ( cb - ca ) * t + 0.5f ) << shift;
	}
	return out;
}

// Waves across v, bent along u, moved on by a quarter period per frame.
std::vector<uint32_t> WaterFrame( uint32_t frame ) {
	const float			  pi = 3.14159265f;
	std::vector<uint32_t> texels( kWaterSide * kWaterSide );
	for ( uint32_t y = 0; y < kWaterSide; y++ ) {
		for ( uint32_t x = 0; x < kWaterSide; x++ ) {
			const float u = ( static_cast<float>( x ) + 0.5f ) / static_cast<float>( kWaterSide );
			const float v = ( static_cast<float>( y ) + 0.5f ) / static_cast<float>( kWaterSide );
			const float phase = static_cast<float>( frame ) / static_cast<float>( SAMPLE_WATER_FRAMES );
			// Four whole waves fit in v and one whole bend in u, so the texture tiles without a
			// seam both ways. The bend shifts a crest by at most 0.4 of a wave, which is 6.4 of
			// the 64 rows. Phase stays below 1, so the frame after the last would equal frame 0
			// and the loop closes. The outer 0.5 terms keep t in the range Lerp needs.
			const float t = 0.5f + 0.5f * std::sin( 2.0f * pi * ( 4.0f * v + 0.4f * std::sin( 2.0f * pi * u ) + phase ) );
			texels[y * kWaterSide + x] = Lerp( 0xA0183C6Eu, 0xD04A86B8u, t );
		}
	}
	return texels;
}

} // namespace

/*
============
AddSampleAnimationEntries
============
*/
void AddSampleAnimationEntries( const std::string &kind, ArchiveWriter &writer ) {
	if ( kind == "Textures" ) {
		const std::vector<uint8_t> tga = SampleTga( kAtlasWidth, kAtlasHeight, BladeAtlas() );
		writer.SetEntry( static_cast<int>( SAMPLE_BLADE_TEXTURE ), "Foliage\\GrassBlades.tga", tga.data(), tga.size() );
		for ( uint32_t f = 0; f < SAMPLE_WATER_FRAMES; f++ ) {
			const std::vector<uint8_t> water = SampleTga( kWaterSide, kWaterSide, WaterFrame( f ) );
			writer.SetEntry( static_cast<int>( SAMPLE_WATER_FIRST_TEXTURE + f ), "Water\\Waves" + std::to_string( f ) + ".tga",
							 water.data(), water.size() );
		}
	} else if ( kind == "TextureAnimations" ) {
		TextureAnimationRecord waves;
		waves.frameTime = 150;
		waves.playbackMode = 1;
		for ( uint32_t f = 0; f < SAMPLE_WATER_FRAMES; f++ ) {
			// These must be the same indexes, in the same frame order, as the water entries of the
			// Textures branch.
			waves.textures.push_back( SAMPLE_WATER_FIRST_TEXTURE + f );
		}
		const std::vector<uint8_t> bytes = TextureAnimationBytes( 1.0f, waves );
		writer.SetEntry( static_cast<int>( SAMPLE_WATER_ANIMATION ), "TextureAnimations\\Waves.tan", bytes.data(), bytes.size() );
	} else if ( kind == "UVAs" ) {
		UVAnimationRecord blades;
		blades.texture = SAMPLE_BLADE_TEXTURE;
		blades.frameCount = SAMPLE_BLADE_FRAMES;
		blades.columns = SAMPLE_BLADE_FRAMES;
		// The atlas is a single row of cells, so a cell spans 1 / frames of the width and the full
		// height; BladeAtlas divides its texels by the same constant.
		blades.cellWidth = 1.0f / static_cast<float>( SAMPLE_BLADE_FRAMES );
		blades.cellHeight = 1.0f;
		blades.shape = 2; // one triangle: both bottom corners and the middle of the top edge
		const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, blades );
		writer.SetEntry( static_cast<int>( SAMPLE_BLADE_ANIMATION ), "UVAs\\GrassBlades.uva", bytes.data(), bytes.size() );
	}
}

/*
============
AddSampleUvAnimationTable
============
*/
bool AddSampleUvAnimationTable( const std::string &folder, ArchiveWriter &writer, std::string &error ) {
	const std::string path = folder + "/UvAnimations.csv";
	std::ifstream	  in( path, std::ios::binary );
	if ( !in ) {
		error = "cannot read " + path;
		return false;
	}
	std::stringstream text;
	text << in.rdbuf();
	DbCsvTable table;
	if ( !DbParseCsv( text.str(), table, error ) ) {
		error = path + ": " + error;
		return false;
	}
	for ( size_t r = 0; r < table.rows.size(); r++ ) {
		const std::vector<std::string> &row = table.rows[r];
		// The header counts as row 1, so the first data row is reported as row 2.
		const std::string				where = path + " row " + std::to_string( r + 2 ) + ": ";
		UVAnimationRecord				a;
		// Stays -1 when the table has no index column or the row ends before it, which the check
		// after the columns catches.
		int32_t							index = -1;
		std::string						name;
		// A row shorter than the header leaves its remaining fields at the record's defaults;
		// cells beyond the header are ignored.
		for ( size_t c = 0; c < table.header.size() && c < row.size(); c++ ) {
			const std::string &field = table.header[c];
			int32_t			   i = 0;
			float			   f = 0.0f;
			// Both readings are tried on every cell, and the branch for the column decides which
			// one has to succeed.
			const bool		   isInt = DbParseIntCell( row[c], i );
			const bool		   isFloat = DbParseFloatCell( row[c], f );
			bool			   ok = true;
			if ( field == "index" ) {
				ok = isInt && i >= 0;
				index = i;
			} else if ( field == "path" ) {
				name = row[c];
			} else if ( field == "originU" || field == "originV" || field == "cellWidth" || field == "cellHeight" ||
						field == "scrollU" || field == "scrollV" || field == "scrollRangeU" || field == "scrollRangeV" ) {
				ok = isFloat;
				// The two arrays run in parallel: a name and its target must keep the same
				// position in both.
				float	   *to[] = { &a.originU, &a.originV, &a.cellWidth, &a.cellHeight, &a.scrollU, &a.scrollV, &a.scrollRangeU, &a.scrollRangeV };
				const char *names[] = { "originU", "originV", "cellWidth", "cellHeight", "scrollU", "scrollV", "scrollRangeU", "scrollRangeV" };
				for ( int k = 0; k < 8; k++ ) {
					if ( field == names[k] ) {
						*to[k] = f;
					}
				}
			} else {
				ok = isInt;
				// The result is null for alphaBlended too, since that field is a byte and not a
				// uint32_t. It therefore has to be tested before a null is taken to mean an
				// unknown column.
				uint32_t *to = field == "texture"		 ? &a.texture :
							   field == "frameCount"	 ? &a.frameCount :
							   field == "columns"		 ? &a.columns :
							   field == "frameTime"		 ? &a.frameTime :
							   field == "frameTimeRange" ? &a.frameTimeRange :
							   field == "startFrameMode" ? &a.startFrameMode :
							   field == "playbackMode"	 ? &a.playbackMode :
							   field == "shape"			 ? &a.shape :
														   nullptr;
				if ( field == "alphaBlended" ) {
					// Any nonzero number is stored as 1.
					a.alphaBlended = static_cast<uint8_t>( i != 0 );
				} else if ( to != nullptr ) {
					*to = static_cast<uint32_t>( i );
				} else {
					error = where + "unknown column " + field;
					return false;
				}
			}
			if ( !ok ) {
				error = where + "bad " + field + " \"" + row[c] + "\"";
				return false;
			}
		}
		if ( index < 0 || name.empty() ) {
			error = where + "an index and a path are needed";
			return false;
		}
		const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, a );
		// A false return is reported as an index already in use, which also ends the import when
		// two rows share an index.
		if ( !writer.SetEntry( index, name, bytes.data(), bytes.size() ) ) {
			error = where + "entry " + std::to_string( index ) + " is taken";
			return false;
		}
	}
	return true;
}
