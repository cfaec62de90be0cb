/*
 * Assembles a RIFF file in memory from a description and the data bytes. BuildWave puts the chunks
 * together through PutChunk, which writes its numbers with PutU32 and PutU16; the PCM helpers only
 * fill in a description and call BuildWave. The description is not checked for consistency, so
 * contradictory fields are written as they stand.
 */
#include "tools/WaveWriter.h"

namespace {

void PutU16( std::vector<uint8_t> &out, uint32_t v ) {
	// Low byte first, as RIFF requires: 0x1234 is written as 34 12. Bits above the lower 16 are
	// dropped.
	out.push_back( (uint8_t)( v & 0xFF ) );
	out.push_back( (uint8_t)( ( v >> 8 ) & 0xFF ) );
}

void PutU32( std::vector<uint8_t> &out, uint32_t v ) {
	PutU16( out, v & 0xFFFF );
	PutU16( out, v >> 16 );
}

void PutChunk( std::vector<uint8_t> &out, const std::string &id, const std::vector<uint8_t> &body ) {
	for ( int i = 0; i < 4; i++ ) {
		// Short names are padded with spaces and long ones cut, so the header keeps its fixed
		// eight bytes.
		out.push_back( i < (int)id.size() ? (uint8_t)id[i] : (uint8_t)' ' );
	}
	PutU32( out, (uint32_t)body.size() );
	out.insert( out.end(), body.begin(), body.end() );
}

} // namespace

std::vector<uint8_t> BuildWave( const WaveDescription &d, const std::vector<uint8_t> &data ) {
	// Zero means derive the field. 16-bit stereo gives 2 x 16 / 8 = 4 bytes per frame, and at
	// 44100 Hz 176400 bytes per second. A block alignment set by hand also feeds the derived byte
	// rate.
	const uint16_t		 blockAlign = d.blockAlign != 0 ? d.blockAlign : (uint16_t)( d.channels * d.bits / 8 );
	const uint32_t		 bytesPerSecond = d.bytesPerSecond != 0 ? d.bytesPerSecond : d.rate * blockAlign;
	std::vector<uint8_t> format;
	PutU16( format, d.formatTag );
	PutU16( format, d.channels );
	PutU32( format, d.rate );
	PutU32( format, bytesPerSecond );
	PutU16( format, blockAlign );
	PutU16( format, d.bits );
	if ( d.extended ) {
		// The length field is written even for an empty extension, making the chunk 18 bytes long.
		PutU16( format, (uint32_t)d.extension.size() );
		format.insert( format.end(), d.extension.begin(), d.extension.end() );
	}
	// Built apart from the file header because the RIFF size must be known first. That size counts
	// "WAVE" and all chunks but not the eight bytes of "RIFF" and the size itself.
	std::vector<uint8_t> body;
	body.insert( body.end(), { 'W', 'A', 'V', 'E' } );
	PutChunk( body, "fmt ", format );
	if ( d.hasFact ) {
		std::vector<uint8_t> fact;
		PutU32( fact, d.fact );
		PutChunk( body, "fact", fact );
	}
	for ( const WaveChunk &c : d.before ) {
		PutChunk( body, c.id, c.body );
	}
	if ( d.hasData ) {
		PutChunk( body, "data", data );
	}
	for ( const WaveChunk &c : d.after ) {
		PutChunk( body, c.id, c.body );
	}
	std::vector<uint8_t> out;
	out.insert( out.end(), { 'R', 'I', 'F', 'F' } );
	PutU32( out, (uint32_t)body.size() );
	out.insert( out.end(), body.begin(), body.end() );
	return out;
}

std::vector<uint8_t> SampleBytes( const std::vector<int16_t> &samples ) {
	std::vector<uint8_t> bytes;
	bytes.reserve( samples.size() * 2 );
	for ( int16_t s : samples ) {
		// The cast keeps the two's complement bits: -2 becomes FE FF.
		PutU16( bytes, (uint16_t)s );
	}
	return bytes;
}

std::vector<uint8_t> BuildPcm16Wave( const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate ) {
	WaveDescription d;
	d.channels = channels;
	d.rate = rate;
	d.bits = 16;
	return BuildWave( d, SampleBytes( samples ) );
}

std::vector<uint8_t> BuildPcm8Wave( const std::vector<uint8_t> &samples, uint16_t channels, uint32_t rate ) {
	WaveDescription d;
	d.channels = channels;
	d.rate = rate;
	d.bits = 8;
	return BuildWave( d, samples );
}
