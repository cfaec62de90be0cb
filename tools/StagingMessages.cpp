/*
 * Builds each message as a byte vector: Of starts it with the 16-bit type, and the U8, U16, U32
 * and Str helpers append the fields in wire order. No message length is written, so the order and
 * width of the appends are the whole format. The builders share no state and check no values, so a
 * caller can also make messages with odd contents.
 */
#include "tools/StagingMessages.h"

namespace staging {

namespace {

void U8( Bytes &b, uint8_t v ) {
	b.push_back( v );
}

void U16( Bytes &b, uint16_t v ) {
	// Low byte first, whatever the host's byte order: 0x1234 is appended as 34 12.
	b.push_back( static_cast<uint8_t>( v ) );
	b.push_back( static_cast<uint8_t>( v >> 8 ) );
}

void U32( Bytes &b, uint32_t v ) {
	U16( b, static_cast<uint16_t>( v ) );
	U16( b, static_cast<uint16_t>( v >> 16 ) );
}

void Str( Bytes &b, const std::u16string &text ) {
	for ( const char16_t c : text ) {
		U16( b, c );
	}
	// The terminator is the only end mark, since no length goes before the text; an empty text is
	// just these two bytes.
	U16( b, 0 );
}

Bytes Of( uint16_t type ) {
	Bytes b;
	U16( b, type );
	return b;
}

} // namespace

Bytes Words( uint16_t type, const std::vector<uint16_t> &words ) {
	Bytes b = Of( type );
	for ( const uint16_t w : words ) {
		U16( b, w );
	}
	return b;
}

Bytes Byte( uint16_t type, uint8_t value ) {
	Bytes b = Of( type );
	U8( b, value );
	return b;
}

Bytes Text( uint16_t type, const std::u16string &text ) {
	Bytes b = Of( type );
	Str( b, text );
	if ( type == 2 || type == 4 ) {
		U16( b, 0 );
	}
	return b;
}

Bytes Ready( uint16_t slot, uint8_t ready ) {
	Bytes b = Of( 11 );
	U16( b, slot );
	U8( b, ready );
	return b;
}

Bytes Side( uint16_t slot, uint16_t side, uint8_t detail ) {
	Bytes b = Of( 14 );
	U16( b, slot );
	U16( b, side );
	U8( b, detail );
	return b;
}

Bytes PlayerName( uint16_t slot, const std::u16string &name ) {
	Bytes b = Of( 12 );
	U16( b, slot );
	Str( b, name );
	return b;
}

Bytes StartGame( uint32_t startTurn, uint32_t seed ) {
	Bytes b = Of( 8 );
	U32( b, startTurn );
	U32( b, 0 );
	U32( b, seed );
	return b;
}

Bytes Level( const std::u16string &name ) {
	Bytes b = Of( 18 );
	U32( b, 0 );
	U32( b, 0 );
	Str( b, name );
	return b;
}

Bytes ComputerPlayer( uint16_t slot, const std::vector<int32_t> &values, uint8_t level, const std::u16string &name ) {
	Bytes b = Of( 33 );
	U16( b, slot );
	// Exactly 11 values are written so that the level byte and the name stay at fixed offsets;
	// missing values become 0 and extra ones are dropped.
	for ( size_t i = 0; i < 11; i++ ) {
		U32( b, static_cast<uint32_t>( i < values.size() ? values[i] : 0 ) );
	}
	U8( b, level );
	Str( b, name );
	return b;
}

Bytes MovementPreference( uint16_t slot, int32_t flag ) {
	Bytes b = Of( 36 );
	U16( b, slot );
	U32( b, static_cast<uint32_t>( flag ) );
	return b;
}

Bytes Slot( const SlotRecord &r ) {
	Bytes b = Of( 37 );
	U16( b, r.slot );
	// The list's order is the wire order. Negative values keep their bit pattern, so a colour of
	// -1 goes out as FF FF.
	for ( const int16_t v : { r.team, r.colour, r.handicap, r.ready, r.kind, r.side, r.movement } ) {
		U16( b, static_cast<uint16_t>( v ) );
	}
	U16( b, 0 );
	Str( b, r.name );
	return b;
}

Bytes ReadyCheck( uint8_t flag, uint16_t sender, uint32_t checksum ) {
	Bytes b = Of( 38 );
	U8( b, flag );
	U16( b, sender );
	U32( b, checksum );
	return b;
}

Bytes Settings( const FullSettings &s ) {
	Bytes b = Of( 40 );
	for ( const uint8_t v : { s.settingA, s.randomStarts, s.settingB, s.handicaps } ) {
		U8( b, v );
	}
	for ( const uint16_t v : { s.speed, s.mode, s.slotCount, s.rate, s.resources, s.timeLimit, s.settingFlag } ) {
		U16( b, v );
	}
	U32( b, 0 );
	U32( b, 0 );
	Str( b, s.level );
	// Pads with zeros to 108 bytes, type included. The fields before the text take 28 bytes,
	// leaving 80 for it: 39 characters and the terminator. A longer level name is not cut but
	// makes the message longer.
	b.resize( b.size() < 108 ? 108 : b.size(), 0 );
	return b;
}

std::u16string Listing( const std::vector<std::u16string> &fields ) {
	std::u16string text;
	for ( const std::u16string &f : fields ) {
		text += f;
		// The separator also follows the last field, so two fields give two separators and an
		// empty list gives an empty text.
		text += char16_t( 30 );
	}
	return text;
}

std::vector<std::u16string> SampleListingFields() {
	return { u"1", u"Sample game", u"Sample.stv", u"1", u"1", u"1", u"1", u"0", u"0", u"65535", u"4", u"0", u"1", u"8", u"0", u"9001" };
}

} // namespace staging
