/*
 * Turns a player's profile between memory and a versioned chunk file, supplies its starting values
 * and answers queries about completed missions. Write puts out a header and then the fields one
 * after another with no names or offsets, so ReadItems has to take them in the same order and
 * widths. Read accepts the header and hands over to ReadItems, but it does not check ranges;
 * Validate is a separate call that repairs or refuses what was read. SetDefaults fills in the
 * starting values and ends in ResetProgress, which can also be used alone. ComputeGammaRamp stands
 * apart and works from a brightness number only.
 */
#include "persist/PlayerProfile.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"
#include "persist/ProfileManager.h"

#include <cmath>
#include <cstring>

// Optional hook that SetDefaultKeyBindings calls to fill the table; while it is null the table
// stays at its blank entries.
ProfileKeyDefaultsHook g_ProfileKeyDefaults = nullptr;

namespace {

// Write stores this in the header and Read demands exact equality, so changing it makes Read
// refuse files written with the old value.
constexpr float PROFILE_VERSION = 1.0f;

// Looks only at the first `bits` bits and ignores higher ones in the last word. Bit 37, for
// example, is bit 5 of word 1 (37 >> 5 = 1, 37 & 31 = 5). The caller must supply enough words for
// `bits`.
uint32_t CountSetBits( const uint32_t *words, uint32_t bits ) {
	uint32_t count = 0;
	for ( uint32_t i = 0; i < bits; i++ ) {
		count += ( words[i >> 5] >> ( i & 31 ) ) & 1u;
	}
	return count;
}

// A bit array in its stored form: set count, size in bits, the words.
bool WriteBits( Q_ByteWriter &out, const Q_BitArray &bits ) {
	// ReadBitWords parses this layout and AssignBits rebuilds it in memory, so the three must
	// change together.
	out.WriteU32( bits.GetSetCount() );
	out.WriteU32( bits.GetSize() );
	out.WriteU32Array( bits.GetWords(), bits.GetWordCount() );
	return out.IsOk();
}

// Reads the stored form into `words` (as many as the size needs, checked against the bytes left).
bool ReadBitWords( Q_ByteReader &in, uint32_t &setCount, uint32_t &size, std::vector<uint32_t> &words ) {
	if ( !in.ReadU32( setCount ) || !in.ReadU32( size ) ) {
		return false;
	}
	const uint32_t wordCount = Q_BitArray::WordCount( size );
	// Tested before the vector is sized, so a damaged bit count larger than the rest of the file
	// causes no allocation. Fail marks the reader too, which makes a later IsOk report the
	// refusal.
	if ( !in.CanRead( uint64_t( wordCount ) * 4 ) || setCount > size ) {
		in.Fail();
		return false;
	}
	words.assign( wordCount, 0 );
	return in.ReadU32Array( words.data(), wordCount );
}

// Fills `bits` with `size` bits from `words`, the set count as given.
void AssignBits( Q_BitArray &bits, uint32_t setCount, uint32_t size, const std::vector<uint32_t> &words ) {
	// The array is filled through its stored form: an 8-byte head of set count and size, then 4
	// bytes per word. The count is not compared with the words here, so a caller that alters the
	// words has to recount first.
	std::vector<uint8_t> stored( 8 + 4 * words.size() );
	memcpy( stored.data(), &setCount, 4 );
	memcpy( stored.data() + 4, &size, 4 );
	for ( size_t i = 0; i < words.size(); i++ ) {
		const uint32_t w = words[i];
		// Words go in lowest byte first: 0x11223344 becomes 44 33 22 11.
		stored[8 + 4 * i] = uint8_t( w );
		stored[9 + 4 * i] = uint8_t( w >> 8 );
		stored[10 + 4 * i] = uint8_t( w >> 16 );
		stored[11 + 4 * i] = uint8_t( w >> 24 );
	}
	bits.ReadFromMemory( stored.data(), uint32_t( stored.size() ), nullptr );
}

// Reads a string and keeps as much of it as `out` holds.
bool ReadCutString( Q_ByteReader &in, Q_String &out ) {
	// The whole string is read before any cutting, so the reader stands at the next item even when
	// `out` holds less. On a failed read `out` keeps its old text.
	Q_String text;
	if ( !in.ReadString( text ) ) {
		return false;
	}
	out.Assign( text );
	return true;
}

// Replaces rather than clamps: with the range 0 to 9 and fallback 0, a value of 12 becomes 0, not
// 9. Both ends of the range are allowed.
template <class T>
void KeepInRange( T &value, T low, T high, T otherwise ) {
	if ( value < low || value > high ) {
		value = otherwise;
	}
}

float Clamp01( float value ) {
	// Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
	// up as 0.
	if ( !( value >= 0.0f ) ) {
		return 0.0f;
	}
	return value > 1.0f ? 1.0f : value;
}

} // namespace

/*
================
SetDefaultKeyBindings
================
*/
void SetDefaultKeyBindings( ProfileKeyBinding ( &table )[PROFILE_KEY_BINDING_COUNT] ) {
	// Every entry is blanked before the hook runs, so the hook need only set the entries it wants
	// bound.
	for ( ProfileKeyBinding &entry : table ) {
		entry = { -1, 0, 0 };
	}
	if ( g_ProfileKeyDefaults != nullptr ) {
		g_ProfileKeyDefaults( table );
	}
}

/*
================
PlayerProfile::PlayerProfile
================
*/
PlayerProfile::PlayerProfile() : number( 0 ), changed( false ) {
	// Gives a zeroed state, not the starting values, which come from SetDefaults. This call clears
	// 16 bytes from optionWord1 on and so depends on four int32_t fields lying side by side there.
	memset( &names.optionWord1, 0, sizeof( int32_t ) * 4 );
	memset( names.flags, 0, sizeof( names.flags ) );
	options.optionWord4 = options.optionWord5 = options.optionWord6 = options.difficulty = 0;
	options.scrollSpeed = options.sliderValue = 0.0f;
	memset( options.optionBytes, 0, sizeof( options.optionBytes ) );
	memset( &music, 0, sizeof( music ) );
	memset( &display, 0, sizeof( display ) );
	memset( &sound, 0, sizeof( sound ) );
	SetDefaultKeyBindings( keyBindings );
	completedMissions.Create( PROFILE_MISSION_COUNT );
	completedMissions.ClearAll();
}

/*
================
PlayerProfile::SetDefaults
================
*/
void PlayerProfile::SetDefaults() {
	// The profile number and the name strings are not touched; they keep what the caller put
	// there.
	names.optionWord1 = 1;
	names.playerColour = 0;
	names.optionWord2 = 0;
	names.optionWord3 = 0;
	const uint8_t flags[6] = { 1, 1, 1, 1, 0, 0 };
	memcpy( names.flags, flags, sizeof( flags ) );

	options.optionWord4 = 1;
	options.optionWord5 = 1;
	options.optionWord6 = 1;
	options.difficulty = 1;
	options.scrollSpeed = 0.5f;
	options.sliderValue = 0.5f;
	options.optionBytes[0] = 1;
	options.optionBytes[1] = 1;
	options.optionBytes[2] = 0;
	Q_String firstLevel;
	ProfileManager::GetMultiplayerLevelName( 0, firstLevel );
	options.multiplayerMap = firstLevel;

	// Clearing first leaves 0 in the slots past each list's end. The lengths must match the slots
	// filled: one track in list 0, three in list 1.
	memset( &music, 0, sizeof( music ) );
	music.playlists[0][0] = 8;
	music.lengths[0] = 1;
	music.playlists[1][0] = 7;
	music.playlists[1][1] = 5;
	music.playlists[1][2] = 6;
	music.lengths[1] = 3;
	music.shuffle = 0;

	SetDefaultKeyBindings( keyBindings );

	display.width = 1024;
	display.height = 768;
	display.depth = 32;
	display.detailChoice1 = 2;
	display.detailChoice2 = 8;
	display.brightness = 50;
	memset( display.switches, 1, sizeof( display.switches ) );

	sound = { 0, 0, 0, 0, 255, 128, 255, 255 };
	changed = false;
	ResetProgress();
}

/*
================
PlayerProfile::Write

The second multiplayer name is the saved internet password: its place stays, written empty.
================
*/
bool PlayerProfile::Write( Q_File &file ) const {
	Q_ChunkHeader header;
	header.Set( Q_TAG_PROFILE, PROFILE_VERSION );
	if ( !header.Write( file ) ) {
		return false;
	}
	// Results of the single writes are not looked at; the outcome returned is that of Flush at the
	// end.
	Q_ByteWriter out( file );
	out.WriteS32( number );
	out.WriteString( names.name );
	out.WriteString( names.displayName );
	out.WriteString( names.multiplayerName1 );
	out.WriteString( Q_String() );
	out.WriteS32( names.optionWord1 );
	out.WriteS32( names.playerColour );
	out.WriteS32( names.optionWord2 );
	out.WriteS32( names.optionWord3 );
	out.WriteBytes( names.flags, sizeof( names.flags ) );

	out.WriteS32( options.optionWord4 );
	out.WriteS32( options.optionWord5 );
	out.WriteS32( options.optionWord6 );
	out.WriteS32( options.difficulty );
	out.WriteFloat( options.scrollSpeed );
	out.WriteFloat( options.sliderValue );
	out.WriteBytes( options.optionBytes, sizeof( options.optionBytes ) );
	out.WriteString( options.multiplayerMap );

	out.WriteBytes( music.playlists, sizeof( music.playlists ) );
	out.WriteS32( music.lengths[0] );
	out.WriteS32( music.lengths[1] );
	out.WriteU8( music.shuffle );

	out.WriteS16( display.width );
	out.WriteS16( display.height );
	out.WriteU8( display.depth );
	out.WriteU8( display.detailChoice1 );
	out.WriteU8( display.detailChoice2 );
	out.WriteU8( display.brightness );
	out.WriteBytes( display.switches, sizeof( display.switches ) );

	const uint8_t soundBytes[8] = { sound.effectsMuted, sound.musicMuted, sound.allMuted, sound.speechMuted,
									sound.effectsVolume, sound.musicVolume, sound.masterVolume, sound.speechVolume };
	out.WriteBytes( soundBytes, sizeof( soundBytes ) );

	// The count precedes the entries, which lets ReadItems cope with a table of another size. Each
	// entry takes 12 bytes.
	out.WriteU32( PROFILE_KEY_BINDING_COUNT );
	for ( const ProfileKeyBinding &entry : keyBindings ) {
		out.WriteS32( entry.key );
		out.WriteU32( entry.modifiers );
		out.WriteU32( entry.enabled );
	}

	WriteBits( out, completedMissions );
	WriteBits( out, battleGear );

	// The version is repeated in front of each record, and ReadItems refuses the profile at the
	// first one that differs.
	out.WriteU32( uint32_t( unitTypeRecords.size() ) );
	for ( const ProfileUnitTypeRecord &record : unitTypeRecords ) {
		out.WriteU32( PROFILE_UNIT_RECORD_VERSION );
		for ( int32_t word : record ) {
			out.WriteS32( word );
		}
	}
	return out.Flush();
}

/*
================
PlayerProfile::Read
================
*/
bool PlayerProfile::Read( Q_File &file ) {
	Q_ChunkHeader header;
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_PROFILE ) || header.GetVersion() != PROFILE_VERSION ) {
		return false;
	}
	Q_ByteReader in( file );
	return ReadItems( in ) && in.IsOk();
}

/*
================
PlayerProfile::ReadItems

Items 2 to 19 of the file form. Key-binding entries past the table's 242 are skipped; the completed
missions come back as 21 bits: a longer array keeps its first 21, a shorter one keeps what its stored
word held, and bits for which no word was stored are set.
================
*/
bool PlayerProfile::ReadItems( Q_ByteReader &in ) {
	// Fields are filled in place as they are read, so a false return can leave the profile partly
	// overwritten.
	in.ReadS32( number );
	// The stored name forms the profile's paths: one longer than it can hold is refused, not cut.
	Q_String storedName;
	if ( !in.ReadString( storedName ) || storedName.GetLength() > names.name.GetCapacity() ) {
		return false;
	}
	names.name.Assign( storedName );
	ReadCutString( in, names.displayName );
	ReadCutString( in, names.multiplayerName1 );
	ReadCutString( in, names.multiplayerName2 );
	in.ReadS32( names.optionWord1 );
	in.ReadS32( names.playerColour );
	in.ReadS32( names.optionWord2 );
	in.ReadS32( names.optionWord3 );
	in.ReadBytes( names.flags, sizeof( names.flags ) );

	in.ReadS32( options.optionWord4 );
	in.ReadS32( options.optionWord5 );
	in.ReadS32( options.optionWord6 );
	in.ReadS32( options.difficulty );
	in.ReadFloat( options.scrollSpeed );
	in.ReadFloat( options.sliderValue );
	in.ReadBytes( options.optionBytes, sizeof( options.optionBytes ) );
	ReadCutString( in, options.multiplayerMap );

	in.ReadBytes( music.playlists, sizeof( music.playlists ) );
	in.ReadS32( music.lengths[0] );
	in.ReadS32( music.lengths[1] );
	in.ReadU8( music.shuffle );

	in.ReadS16( display.width );
	in.ReadS16( display.height );
	in.ReadU8( display.depth );
	in.ReadU8( display.detailChoice1 );
	in.ReadU8( display.detailChoice2 );
	in.ReadU8( display.brightness );
	in.ReadBytes( display.switches, sizeof( display.switches ) );

	uint8_t soundBytes[8] = {};
	in.ReadBytes( soundBytes, sizeof( soundBytes ) );
	// The braces assign by position, so the members of `sound` must be declared in the order in
	// which Write fills its soundBytes.
	sound = { soundBytes[0], soundBytes[1], soundBytes[2], soundBytes[3],
			  soundBytes[4], soundBytes[5], soundBytes[6], soundBytes[7] };
	// One check covers the unchecked reads above, before any stored count is used.
	if ( !in.IsOk() ) {
		return false;
	}

	// Defaults go in first, so a file with fewer entries than the table keeps default bindings for
	// the rest. Surplus entries are still read in the loop below, since the mission bits follow
	// them.
	SetDefaultKeyBindings( keyBindings );
	uint32_t keyCount = 0;
	if ( !in.ReadCount( keyCount, 12 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		ProfileKeyBinding entry = {};
		in.ReadS32( entry.key );
		in.ReadU32( entry.modifiers );
		in.ReadU32( entry.enabled );
		if ( i < PROFILE_KEY_BINDING_COUNT ) {
			keyBindings[i] = entry;
		}
	}

	uint32_t			  setCount = 0, size = 0;
	std::vector<uint32_t> words;
	if ( !ReadBitWords( in, setCount, size, words ) ) {
		return false;
	}
	const uint32_t missionWords = Q_BitArray::WordCount( PROFILE_MISSION_COUNT );
	// With 21 missions one word is needed. A stored 40-bit array has two words and loses the
	// second; an empty one gains a word of ones.
	words.resize( missionWords, 0xFFFFFFFFu );
	// Drops bits past the last mission: (1 << 21) - 1 = 0x1FFFFF. This relies on the mission count
	// not being a multiple of 32, where the mask would be 0 and clear the whole word.
	words.back() &= ( 1u << ( PROFILE_MISSION_COUNT & 31 ) ) - 1;
	// The stored set count may include bits just dropped or lack bits just added, so it is counted
	// afresh.
	AssignBits( completedMissions, CountSetBits( words.data(), PROFILE_MISSION_COUNT ), PROFILE_MISSION_COUNT, words );

	// ReadBitWords overwrites `words`, so nothing of the missions carries over. Unlike them, the
	// battle gear keeps its stored size and count.
	if ( !ReadBitWords( in, setCount, size, words ) ) {
		return false;
	}
	AssignBits( battleGear, setCount, size, words );

	unitTypeRecords.clear();
	uint32_t recordCount = 0;
	if ( !in.ReadCount( recordCount, 36 ) ) {
		return false;
	}
	unitTypeRecords.reserve( recordCount );
	for ( uint32_t i = 0; i < recordCount; i++ ) {
		uint32_t version = 0;
		if ( !in.ReadU32( version ) || version != PROFILE_UNIT_RECORD_VERSION ) {
			return false;
		}
		ProfileUnitTypeRecord record = {};
		for ( int32_t &word : record ) {
			in.ReadS32( word );
		}
		unitTypeRecords.push_back( record );
	}
	return in.IsOk();
}

/*
================
PlayerProfile::Validate

Lengths 33 to 511 are cut to the 32 stored tracks, negative ones count as empty.
================
*/
bool PlayerProfile::Validate() {
	// Fallbacks are not in every case the SetDefaults values: difficulty falls back to 0 and
	// detailChoice1 to 1, where SetDefaults uses 1 and 2.
	KeepInRange( names.optionWord1, 0, 2, 1 );
	KeepInRange( names.playerColour, 0, 9, 0 );
	KeepInRange( names.optionWord2, 0, 4, 0 );
	KeepInRange( names.optionWord3, 0, 2, 0 );
	KeepInRange( options.optionWord4, 0, 4, 1 );
	KeepInRange( options.optionWord5, 0, 2, 1 );
	KeepInRange( options.optionWord6, 0, 2, 1 );
	KeepInRange( options.difficulty, 0, 2, 0 );
	options.scrollSpeed = Clamp01( options.scrollSpeed );
	options.sliderValue = Clamp01( options.sliderValue );
	// The type is spelled out because the byte field and the int literals would give the template
	// two conflicting types.
	KeepInRange<uint8_t>( display.detailChoice1, 0, 2, 1 );
	KeepInRange<uint8_t>( display.detailChoice2, 1, 8, 8 );
	for ( int32_t &length : music.lengths ) {
		// A refused length ends the check at once, with the repairs above already made. Of the
		// lengths that pass, 40 becomes 32 and -3 becomes 0.
		if ( length >= PROFILE_PLAYLIST_REFUSED ) {
			return false;
		}
		KeepInRange<int32_t>( length, 0, int32_t( PROFILE_PLAYLIST_TRACKS ), length < 0 ? 0 : int32_t( PROFILE_PLAYLIST_TRACKS ) );
	}
	return true;
}

/*
================
PlayerProfile::IsMissionCompleted
================
*/
bool PlayerProfile::IsMissionCompleted( int missionType ) const {
	// Tested against the array's real size as well as the mission count, so a type beyond either
	// reads as not completed.
	if ( missionType < 0 || missionType >= int( PROFILE_MISSION_COUNT ) || uint32_t( missionType ) >= completedMissions.GetSize() ) {
		return false;
	}
	return completedMissions.GetBit( uint32_t( missionType ) );
}

// Types outside the array are ignored without notice. The array has PROFILE_MISSION_COUNT bits
// after construction, ResetProgress or a successful read.
void PlayerProfile::SetMissionCompleted( int missionType, bool completed ) {
	if ( missionType >= 0 && uint32_t( missionType ) < completedMissions.GetSize() ) {
		completedMissions.SetBit( uint32_t( missionType ), completed );
	}
}

/*
================
PlayerProfile::CopyBattleGearTo
================
*/
void PlayerProfile::CopyBattleGearTo( Q_BitArray &bits ) const {
	bits.CopyBitsFrom( battleGear );
}

/*
================
PlayerProfile::ResetProgress
================
*/
void PlayerProfile::ResetProgress() {
	// Missions end up as a full-size array of zero bits, so queries and updates work straight
	// away. Battle gear is released instead, as its size is not fixed here but comes from the
	// file.
	completedMissions.Create( PROFILE_MISSION_COUNT );
	completedMissions.ClearAll();
	unitTypeRecords.clear();
	battleGear.Free();
}

/*
================
ComputeGammaRamp
================
*/
void ComputeGammaRamp( int brightness, uint16_t ( &ramp )[3][256] ) {
	// Brightness 0 gives exponent 5 (very dark), 50 gives 5 / 5.5, about 0.91 (slightly lifted),
	// and 100 gives 0.5 (bright). The curve is a straight line near 44.4, where the exponent is 1.
	const double exponent = 5.0 / ( brightness / 100.0 * 9.0 + 1.0 );
	for ( int i = 0; i < 256; i++ ) {
		const double   value = 65535.0 * std::pow( i / 255.0, exponent );
		// The ends stay fixed for brightness 0 to 100: entry 0 is 0 and entry 255 is 65535. The
		// limit is applied before the cast, since converting a double too large for uint16_t is
		// undefined; fractions are cut off, not rounded.
		const uint16_t entry = value >= 65535.0 ? uint16_t( 65535 ) : uint16_t( value );
		ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
	}
}
