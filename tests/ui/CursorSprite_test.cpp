/*
 * Checks which cursor files are read, and how a sprite made from a cursor is placed, drawn and
 * given back to its pool. Files are built in memory and damaged one way at a time. The sprite test
 * holds its own cursor reference throughout, which lets it show that destroying the sprite leaves
 * the count alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/TextFixtures.h"
#include "ui/Q_CursorSprite.h"

namespace {

bool ReadCursor( Q_Cursor &c, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	const bool ok = c.ReadChunk( file );
	file.Close();
	return ok;
}

} // namespace

TEST_F( TextTest, CursorFilesOfExactlyVersionOne ) {
	CursorSource source;
	source.image = 7;
	source.width = 0.25f;
	source.hotspotY = 0.5f;
	// One byte short, so the last field cannot be read whole.
	std::vector<uint8_t> shortBody = WriteCursorFile( source );
	shortBody.pop_back();
	std::vector<uint8_t> wrongTag = WriteCursorFile( source );
	// Overwrites the four bytes at offset 4 and leaves the rest as written, so the tag alone
	// causes the refusal.
	std::memcpy( wrongTag.data() + 4, "FONT", 4 );
	struct Case {
		std::vector<uint8_t> bytes;
		bool				 reads;
	} cases[] = { { WriteCursorFile( source ), true }, { WriteCursorFile( source, 1.01f ), false }, { WriteCursorFile( source, 0.9f ), false }, { shortBody, false }, { wrongTag, false } };
	for ( const Case &c : cases ) {
		Q_Cursor cursor;
		EXPECT_EQ( ReadCursor( cursor, c.bytes ), c.reads );
		if ( c.reads ) {
			EXPECT_EQ( cursor.Image, 7 );
			EXPECT_FLOAT_EQ( cursor.Width, 0.25f );
			EXPECT_FLOAT_EQ( cursor.HotspotY, 0.5f );
		}
	}
	EXPECT_NE( Q_CursorManager::GetCursor( 0 ), nullptr );
	EXPECT_EQ( Q_CursorManager::GetCursor( 1 ), nullptr ) << "version 1.01 from the archive";
}

TEST_F( TextTest, CursorSpriteTakesTheHotspotToThePointer ) {
	EXPECT_FALSE( Q_CursorSprite::InitPool() ) << "started with the interface";
	EXPECT_EQ( Q_CursorSprite::Create( nullptr ), nullptr );
	Q_CursorHandle cursor = Q_CursorManager::GetCursor( 0 ); // 0.05 x 0.1, hotspot ( 1, 1 )
	ASSERT_NE( cursor, nullptr );
	Q_CursorSpriteHandle handle = Q_CursorSprite::Create( cursor );
	ASSERT_NE( handle, nullptr );
	// One slot is gone, so the refused null cursor above took none.
	EXPECT_EQ( Q_CursorSprite::GetFreeCount(), Q_CursorSprite::POOL_SIZE - 1 );
	Q_CursorSprite *s = Q_CursorSprite::Get( handle );
	s->SetPixelPosition( 400, 300 );
	// A hotspot of 1 on both axes is the image's far corner, so its right and bottom edges meet
	// the pointer at 400 and 300.
	EXPECT_FLOAT_EQ( s->GetPart().GetPixelX() + s->GetPart().GetPixelWidth(), 400.0f );
	EXPECT_FLOAT_EQ( s->GetPart().GetPixelY() + s->GetPart().GetPixelHeight(), 300.0f );
	s->Show();
	g_InterfaceDrawList.ClearNodes();
	s->Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 1u );
	// The top byte is alpha, zero here; the list is not cleared first, so the count must stay at
	// 1.
	s->SetColor( Q_Color( 0x00FFFFFFu ) );
	s->Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 1u ) << "alpha 0 is not queued";
	g_InterfaceDrawList.ClearNodes();
	Q_CursorSprite::Destroy( handle );
	EXPECT_EQ( Q_CursorManager::GetReferenceCount( 0 ), 1u ) << "the sprite does not own the cursor";
	EXPECT_EQ( Q_CursorSprite::GetFreeCount(), Q_CursorSprite::POOL_SIZE );
	// Gives back the reference taken by GetCursor above.
	Q_CursorManager::ReleaseCursor( cursor );
}
