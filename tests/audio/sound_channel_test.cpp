/*
 * Tests a channel's sound buffer on the null DirectSound backend: the wave format made from its
 * flags, writes at a cursor that wraps, and the handling of lost buffers. SetUp starts the sound
 * system with the game's parameters, so a test can use its ready channels or build its own on the
 * same device. Failures are planted with NullFailCall and then checked through the last error text
 * and the count of boxes.
 */
#include <cstring>

#include "SoundFixture.h"

namespace {

class SoundChannelTest : public SoundDeviceFixture {
protected:
	void SetUp() override {
		SoundDeviceFixture::SetUp();
		ASSERT_TRUE( Q_Sound::Init( GameInitParams() ) );
	}
};

TEST_F( SoundChannelTest, FormatsFromTheFlags ) {
	struct Case {
		// The low hex digit is the channel count, the middle one the rate (1, 2, 4 for 11025,
		// 22050, 44100 Hz) and the high one the sample size (1 for 8 bits, 2 for 16).
		uint32_t flags;
		uint16_t channels;
		uint32_t rate;
		uint16_t bits;
		// Channels times bytes per sample: 0x242 gives 2 * 2 = 4, and 4 * 44100 = 176400 bytes per
		// second.
		uint16_t blockAlign;
		uint32_t bytesPerSecond;
		// 8 bit samples are unsigned with their middle at 0x80; 16 bit samples are signed, so
		// their silence is 0.
		uint8_t	 silence;
	};
	const Case cases[] = {
		{ 0x242, 2, 44100, 16, 4, 176400, 0 },
		{ 0x121, 1, 22050, 8, 1, 22050, 0x80 },
		{ 0x211, 1, 11025, 16, 2, 22050, 0 },
		{ 0x112, 2, 11025, 8, 2, 22050, 0x80 },
	};
	for ( const Case &c : cases ) {
		Q_SoundChannel channel;
		channel.Init( Q_Sound::GetDirectSound(), c.flags, false );
		ASSERT_TRUE( channel.HasBuffer() ) << std::hex << c.flags;
		const ds::WAVEFORMATEX &f = channel.GetFormat();
		EXPECT_EQ( f.wFormatTag, 1 );
		EXPECT_EQ( f.nChannels, c.channels );
		EXPECT_EQ( f.nSamplesPerSec, c.rate );
		EXPECT_EQ( f.wBitsPerSample, c.bits );
		EXPECT_EQ( f.nBlockAlign, c.blockAlign );
		EXPECT_EQ( f.nAvgBytesPerSec, c.bytesPerSecond );
		ASSERT_TRUE( channel.WriteSilence( 64 ) );
		void	*p1 = nullptr;
		void	*p2 = nullptr;
		uint32_t s1 = 0, s2 = 0;
		// The range starts at 0 and does not wrap, so p1 covers all 64 bytes.
		ASSERT_TRUE( channel.Lock( 0, 64, &p1, &s1, &p2, &s2 ) );
		for ( uint32_t i = 0; i < 64; i++ ) {
			ASSERT_EQ( static_cast<uint8_t *>( p1 )[i], c.silence );
		}
		channel.Unlock( p1, s1, p2, s2 );
	}
	Q_SoundChannel global;
	global.Init( Q_Sound::GetDirectSound(), 0x241, true );
	ds::DSBCAPS caps = {};
	global.GetBuffer()->GetCaps( &caps );
	EXPECT_EQ( caps.dwFlags, ds::DSBCAPS_GETCURRENTPOSITION2 | ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLPAN |
								 ds::DSBCAPS_LOCSOFTWARE | ds::DSBCAPS_GLOBALFOCUS );
	EXPECT_EQ( Boxes(), 0u );
}

// A write across the end fills the tail and wraps to the start.
TEST_F( SoundChannelTest, WriteWrapsAroundTheEnd ) {
	Q_SoundChannel		&channel = Q_Sound::GetChannels()[0];
	std::vector<uint8_t> bytes( 1000 );
	for ( size_t i = 0; i < bytes.size(); i++ ) {
		bytes[i] = (uint8_t)( i * 13 + 1 );
	}
	// The write starts at 32000: 768 bytes fit before the end, and the other 232 go to the start,
	// which is where the cursor comes to rest.
	channel.SetWriteCursor( 32768 - 768 );
	ASSERT_TRUE( channel.Write( bytes.data(), 1000 ) );
	EXPECT_EQ( channel.GetWriteCursor(), 232u );
	void	*p1 = nullptr;
	void	*p2 = nullptr;
	uint32_t s1 = 0, s2 = 0;
	ASSERT_TRUE( channel.Lock( 0, 32768, &p1, &s1, &p2, &s2 ) );
	const uint8_t *all = static_cast<const uint8_t *>( p1 );
	EXPECT_EQ( memcmp( all + 32768 - 768, bytes.data(), 768 ), 0 );
	EXPECT_EQ( memcmp( all, bytes.data() + 768, 232 ), 0 );
	// Byte 232 lies just past the wrapped part and must be untouched.
	EXPECT_EQ( all[232], 0 );
	channel.Unlock( p1, s1, p2, s2 );
	ds::NullFailCall( ds::NULL_CALL_LOCK, ds::DSERR_INVALIDCALL );
	EXPECT_FALSE( channel.Write( bytes.data(), 10 ) );
	EXPECT_EQ( channel.GetWriteCursor(), 232u ) << "a failed write keeps the cursor";
	EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( 23, ds::DSERR_INVALIDCALL ) );
}

// A lost buffer is restored once without a box; losing it again in the repeated call shows code 25.
TEST_F( SoundChannelTest, LostBufferIsRestoredOnce ) {
	Q_SoundChannel &channel = Q_Sound::GetChannels()[3];
	ds::NullLoseBuffers();
	EXPECT_TRUE( channel.Play() );
	EXPECT_EQ( Boxes(), 0u );
	channel.Stop();
	ds::NullLoseBuffers();
	EXPECT_TRUE( channel.WriteSilence( 16 ) ) << "Lock restores too";
	EXPECT_EQ( Boxes(), 0u );

	// No call is let through first and two fail: the first Play and its repeat after the restore.
	ds::NullFailCall( ds::NULL_CALL_PLAY, ds::DSERR_BUFFERLOST, 0, 2 );
	EXPECT_FALSE( channel.Play() );
	EXPECT_EQ( Boxes(), 1u );
	EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( 25, ds::DSERR_BUFFERLOST ) );
	// Here the restore itself fails, so the text carries its error and not the one for a lost
	// buffer.
	ds::NullFailCall( ds::NULL_CALL_RESTORE, ds::DSERR_GENERIC );
	ds::NullLoseBuffers();
	EXPECT_FALSE( channel.Play() );
	EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( 25, ds::DSERR_GENERIC ) );
	ds::NullFailCall( ds::NULL_CALL_GET_POSITION, ds::DSERR_GENERIC );
	EXPECT_EQ( channel.GetPlayPosition(), 0u );
	EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( 28, ds::DSERR_GENERIC ) );
}

} // namespace
