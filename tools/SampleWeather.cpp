/*
 * Draws small sky and cloud images in code, wraps them as TGA files and puts them, with one
 * material, into an archive at fixed entry numbers. AddSampleWeatherEntries picks the work by the
 * archive's kind: texels from Gradient or SampleGreyNoise go through SampleTga to SetEntry, while
 * the material is appended after padding. No random source or clock is used, so the same calls
 * draw the same texels.
 */
#include "tools/SampleWeather.h"

#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/MaterialWriter.h"

namespace {

// Appends unused entries until the count reaches the wanted number, so the next appended entry
// gets that index. With 5 entries and a target of 18 it adds 13; a longer archive is left alone.
void PadTo( ArchiveWriter &writer, uint32_t entry ) {
	while ( static_cast<uint32_t>( writer.NumEntries() ) < entry ) {
		writer.AddUnusedEntry();
	}
}

void AddTexture( ArchiveWriter &writer, uint32_t entry, const std::string &name, uint32_t size,
				 const std::vector<uint32_t> &texels ) {
	const std::vector<uint8_t> tga = SampleTga( size, size, texels );
	writer.SetEntry( static_cast<int>( entry ), "Textures\\" + name + ".tga", tga.data(), tga.size() );
}

// A vertical gradient between two colours, top row first.
std::vector<uint32_t> Gradient( uint32_t size, uint32_t top, uint32_t bottom ) {
	// The size must be at least 2, because the blend divides by size - 1.
	std::vector<uint32_t> out( size * size );
	for ( uint32_t y = 0; y < size; y++ ) {
		uint32_t c = 0xFF000000u;
		for ( int32_t shift = 0; shift < 24; shift += 8 ) {
			const uint32_t a = ( top >> shift ) & 0xFFu;
			const uint32_t b = ( bottom >> shift ) & 0xFFu;
			// Row 0 gives exactly the top colour and the last row the bottom one. For size 32,
			// blue going from 192 to 240 is (192 * 21 + 240 * 10) / 31 = 207 at row 10.
			c |= ( ( a * ( size - 1 - y ) + b * y ) / ( size - 1 ) ) << shift;
		}
		for ( uint32_t x = 0; x < size; x++ ) {
			out[y * size + x] = c;
		}
	}
	return out;
}

} // namespace

// The texels must hold at least width * height values, and each side must fit the header's 16
// bits.
std::vector<uint8_t> SampleTga( uint32_t width, uint32_t height, const std::vector<uint32_t> &texels ) {
	std::vector<uint8_t> file( 18, 0 );
	file[2] = 2;
	file[12] = static_cast<uint8_t>( width );
	file[13] = static_cast<uint8_t>( width >> 8 );
	file[14] = static_cast<uint8_t>( height );
	file[15] = static_cast<uint8_t>( height >> 8 );
	file[16] = 32;
	// The origin bits stay clear, which means the bottom row comes first; the loop below has to
	// match.
	file[17] = 8;
	// The test comes before the decrement, so the unsigned y runs from height - 1 to 0 and a
	// height of 0 writes no rows.
	for ( uint32_t y = height; y-- > 0; ) {
		for ( uint32_t x = 0; x < width; x++ ) {
			const uint32_t t = texels[y * width + x];
			file.push_back( static_cast<uint8_t>( t ) );
			file.push_back( static_cast<uint8_t>( t >> 8 ) );
			file.push_back( static_cast<uint8_t>( t >> 16 ) );
			file.push_back( static_cast<uint8_t>( t >> 24 ) );
		}
	}
	return file;
}

std::vector<uint32_t> SampleGreyNoise( uint32_t width, uint32_t height, uint32_t seed ) {
	std::vector<uint32_t> out( width * height );
	uint32_t			  x = seed;
	for ( uint32_t &t : out ) {
		x = x * 1103515245u + 12345u;
		// Uses bits 16 to 23, as the low bits of such a generator repeat quickly. Seed 197 gives
		// 0x9A first, so the texel is 0xFF9A9A9A.
		t = 0xFF000000u | ( ( x >> 16 ) & 0xFFu ) * 0x010101u;
	}
	return out;
}

void AddSampleWeatherEntries( const std::string &kind, ArchiveWriter &writer ) {
	if ( kind == "Textures" ) {
		AddTexture( writer, SAMPLE_CLOUD_TEXTURE, "clouds", 128, SampleGreyNoise( 128, 128, 197 ) );
		AddTexture( writer, SAMPLE_SKY_TEXTURE, "sky", 32, Gradient( 32, 0x3060C0u, 0xA0C8F0u ) );
		AddTexture( writer, SAMPLE_DOME_TEXTURE, "skydome", 32, Gradient( 32, 0x2050B0u, 0x90C0F0u ) );
		AddTexture( writer, SAMPLE_DOME_CLOUDY_TEXTURE, "skydome_cloudy", 64, SampleGreyNoise( 64, 64, 1579 ) );
	} else if ( kind == "Materials" ) {
		// AddEntry appends, so the padding must come first for the material to land on its number.
		PadTo( writer, SAMPLE_DOME_MATERIAL );
		// stage 0: base texture times the vertex colour; stage 1: the cloudy texture blended in by the
		// texture factor's alpha (the humidity)
		MaterialRecord m;
		m.stages[0].colorOp = 4;
		m.stages[0].colorArg1 = 2;
		m.stages[0].colorArg2 = 0;
		m.stages[1].colorOp = 14;
		m.stages[1].colorArg1 = 2;
		m.stages[1].colorArg2 = 1;
		m.stages[1].texCoordIndex = 1;
		ByteSink sink;
		WriteMaterial( sink, 2.0f, m );
		writer.AddEntry( "Materials\\skydome.mat", sink.bytes.data(), sink.bytes.size() );
	}
}
