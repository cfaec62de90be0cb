#include "tools/SaveFileWriter.h"

namespace {

// The engine's string file form: narrow flag 0, length + 1 (0 when empty), UTF-16 with its terminator.
void WriteString( ByteSink &sink, const std::string &text ) {
	sink.U8( 0 );
	if ( text.empty() ) {
		sink.U32( 0 );
		return;
	}
	const std::u16string wide = ByteSink::Widen( text );
	sink.U32( static_cast<uint32_t>( wide.size() + 1 ) );
	for ( char16_t c : wide ) {
		sink.U8( c & 0xFF );
		sink.U8( c >> 8 );
	}
	sink.U8( 0 );
	sink.U8( 0 );
}

void U16( ByteSink &sink, uint16_t value ) {
	sink.U8( value & 0xFF );
	sink.U8( value >> 8 );
}

} // namespace

void SaveFileWriter::Header( float version, const char tag[4], const char magic[4] ) {
	sink.Bytes( magic, 4 );
	sink.Bytes( tag, 4 );
	sink.F32( version );
}

void SaveFileWriter::FormatVersion( int32_t version ) {
	S32( version );
}

void SaveFileWriter::ClassTable( int32_t tableVersion, const std::vector<std::vector<int32_t>> &groups,
								 int32_t wrongMarkerGroup ) {
	S32( tableVersion );
	for ( size_t g = 0; g < groups.size(); g++ ) {
		for ( int32_t value : groups[g] ) {
			S32( value );
		}
		Marker( static_cast<int32_t>( g + 1 ) == wrongMarkerGroup ? 1 : 0 );
	}
}

void SaveFileWriter::ArrayCounts( int32_t slots, int32_t unused, int32_t corruption, int32_t timers,
								  int32_t scriptPlayers, int32_t boneMotions ) {
	S32( slots );
	S32( unused );
	S32( corruption );
	S32( timers );
	S32( scriptPlayers );
	S32( boneMotions );
}

void SaveFileWriter::GameSettings( const SaveSettingsFields &f, int32_t version, int32_t slotCount ) {
	WriteString( sink, f.levelName );
	WriteString( sink, f.scriptName );
	WriteString( sink, f.replayName );
	sink.U32( f.randomSeed );
	S32( f.lockWord );
	sink.U8( f.loaderByte );
	sink.U8( f.scriptedMission );
	S32( f.gameSpeed );
	S32( f.playerCount );
	S32( f.setupWord1 );
	U16( sink, f.timeLimit );
	S32( f.setupWord2 );
	S32( f.rateIndex );
	sink.U8( f.handicapsOn );
	sink.U8( f.setupByte2 );
	sink.U8( f.setupByte3 );
	sink.U8( f.setupByte4 );
	for ( int32_t i = 0; i < slotCount; i++ ) {
		S32( f.slotWord );
		if ( i >= 10 ) {
			Zeros( 128 );
			continue;
		}
		WriteString( sink, f.slotName );
		sink.U8( 0 ); // in use
		sink.U8( 0 ); // slot byte 1
		S32( 0 );	  // handicap index
		S32( 0 );	  // requested handicap
		S32( f.slotSide );
		sink.U8( 0 ); // slot byte 2
		S32( 0 );	  // slot word 2
		S32( -1 );	  // slot word 3
		S32( 0 );	  // player kind
		S32( 0 );	  // computer-opponent profile
		sink.U8( 0 ); // slot byte 3
	}
	if ( version >= 2 ) {
		sink.U8( f.timeLimitOn );
	}
	if ( version >= 3 ) {
		S32( f.difficultyLevel );
		sink.U8( f.experienceAllowed );
	}
	if ( version >= 4 ) {
		sink.U8( f.computerOpponentsOff );
	}
}

void SaveFileWriter::Zeros( size_t count ) {
	sink.bytes.insert( sink.bytes.end(), count, 0 );
}

void SaveFileWriter::Marker( int64_t error ) {
	sink.U64( static_cast<uint64_t>( static_cast<int64_t>( sink.Size() ) + error ) );
}

void SaveFileWriter::BlockHead( int32_t version, uint32_t count ) {
	S32( version );
	sink.U32( count );
}

void SaveFileWriter::Entry( uint32_t tag, const std::vector<uint8_t> &payload, int32_t lengthError ) {
	sink.U32( tag );
	sink.U32( static_cast<uint32_t>( static_cast<int64_t>( payload.size() ) + lengthError ) );
	Raw( payload );
}
