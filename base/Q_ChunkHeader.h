#pragma once
// Q_ChunkHeader: the 12-byte header of the engine's tagged data files.
//
// Layout (little-endian): the magic "TSMR", a four-character tag naming the kind of file in reading
// order, and the format version as a 32-bit float. A reader reads the header, checks the magic and its
// tag and decides by the version how to read the rest; a writer sets all three and writes the header
// first. A header not yet read holds magic and tag 0xFFFFFFFF and version −1, which match no file.

#include <cstdint>

class Q_File;

// The u32 of four characters in reading order ("TEXT" is the bytes T, E, X, T).
constexpr uint32_t Q_MakeTag( const char ( &text )[5] ) {
	return static_cast<uint32_t>( static_cast<uint8_t>( text[0] ) ) |
		   ( static_cast<uint32_t>( static_cast<uint8_t>( text[1] ) ) << 8 ) |
		   ( static_cast<uint32_t>( static_cast<uint8_t>( text[2] ) ) << 16 ) |
		   ( static_cast<uint32_t>( static_cast<uint8_t>( text[3] ) ) << 24 );
}

constexpr uint32_t Q_CHUNK_MAGIC = Q_MakeTag( "TSMR" );

constexpr uint32_t Q_TAG_ARCHIVE = Q_MakeTag( "QZAR" );
constexpr uint32_t Q_TAG_TEXT = Q_MakeTag( "TEXT" );
constexpr uint32_t Q_TAG_PROFILE = Q_MakeTag( "PTZP" );
constexpr uint32_t Q_TAG_SAVED_GAME = Q_MakeTag( "STVL" );
constexpr uint32_t Q_TAG_MATERIAL = Q_MakeTag( "MATL" );
constexpr uint32_t Q_TAG_MESH = Q_MakeTag( "0QMS" );
constexpr uint32_t Q_TAG_MODEL = Q_MakeTag( "0QMD" );
constexpr uint32_t Q_TAG_SKELETON = Q_MakeTag( "0QSK" );
constexpr uint32_t Q_TAG_WEIGHTS = Q_MakeTag( "0QWT" );
constexpr uint32_t Q_TAG_UV_ANIMATION = Q_MakeTag( "UVAD" );
constexpr uint32_t Q_TAG_EFFECT = Q_MakeTag( "EFTD" );
constexpr uint32_t Q_TAG_TEXTURE_ANIMATION = Q_MakeTag( "TANM" );
constexpr uint32_t Q_TAG_PROJECTILE = Q_MakeTag( "PROJ" );
constexpr uint32_t Q_TAG_CURSOR = Q_MakeTag( "CRSR" );
constexpr uint32_t Q_TAG_FONT = Q_MakeTag( "FONT" );
constexpr uint32_t Q_TAG_SCREEN = Q_MakeTag( "SCRN" );

class Q_ChunkHeader {
public:
	Q_ChunkHeader();

	// Magic "TSMR", the tag and the version, for writing.
	void	 Set( uint32_t tag, float version );
	// Reads the 12 bytes; true when all arrived.
	bool	 Read( Q_File &file );
	// Writes the 12 bytes without flushing; true when all were written.
	bool	 Write( Q_File &file ) const;
	// True when the magic is "TSMR" and the tag is the expected one.
	bool	 IsValid( uint32_t expectedTag ) const { return magic == Q_CHUNK_MAGIC && tag == expectedTag; }
	// True when the magic is "TSMR".
	bool	 HasMagic() const { return magic == Q_CHUNK_MAGIC; }
	float	 GetVersion() const { return version; }
	uint32_t GetTag() const { return tag; }
	uint32_t GetMagic() const { return magic; }

private:
	uint32_t magic;
	uint32_t tag;
	float	 version;
};
