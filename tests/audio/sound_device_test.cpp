/*
 * Tests the start and shutdown of the sound device, its conversions of volume and pan, and the
 * reports of failed steps. The null backend takes the place of hardware: it counts calls and can
 * be told to fail one, so a test can prove that a refused start made no device or that a failure
 * gave its own error text. Several tests start the device more than once, which relies on a failed
 * Init and on Kill leaving it ready for another Init.
 */
#include <cfenv>
#include <cstdlib>

#include "SoundFixture.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_List.h"

namespace {

using SoundDeviceTest = SoundDeviceFixture;

// The game's groups: 24 channels, 16 mono then 8 stereo, no 3D, all on the free list in order.
TEST_F( SoundDeviceTest, GameParametersMakeTwentyFourChannels ) {
	ASSERT_TRUE( Q_Sound::Init( GameInitParams() ) );
	ASSERT_EQ( Q_Sound::GetChannelCount(), 24u );
	for ( uint32_t i = 0; i < 24; i++ ) {
		const Q_SoundChannel &c = Q_Sound::GetChannels()[i];
		// Both flags mean 16 bits at 44100 Hz and differ in the low digit, the channel count:
		// indices 0 to 15 are mono and 16 to 23 stereo.
		EXPECT_EQ( c.GetFlags(), i < 16 ? 0x241u : 0x242u ) << i;
		EXPECT_TRUE( c.HasBuffer() );
		EXPECT_EQ( c.GetSize(), 32768u );
	}
	ds::DSBCAPS caps = {};
	Q_Sound::GetPrimaryBuffer()->GetCaps( &caps );
	EXPECT_EQ( caps.dwFlags & ds::DSBCAPS_CTRL3D, 0u );
	EXPECT_FALSE( Q_Sound::Is3DOn() );
	EXPECT_EQ( Q_Sound::GetListener(), nullptr );
	// One query for each of the 24 channels leaves no room for a listener or a 3D buffer
	// interface.
	EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_QUERY_INTERFACE ), 24u ) << "only the buffer interfaces are asked for";
	Q_List<Q_SoundChannel> &freeList = Q_Sound::GetFreeChannels();
	ASSERT_EQ( freeList.GetCount(), 24u );
	uint32_t i = 0;
	for ( auto *node = freeList.GetHeadNode(); node != nullptr; node = node->next ) {
		EXPECT_EQ( node->data, &Q_Sound::GetChannels()[i++] );
	}
	EXPECT_FALSE( Q_Sound::Init( GameInitParams() ) ) << "a second start is refused";
	// The refused start must leave the running device as it was.
	EXPECT_EQ( Q_Sound::GetChannelCount(), 24u );
	EXPECT_EQ( Boxes(), 0u );
	Q_Sound::Kill();
	EXPECT_EQ( Q_Sound::GetDirectSound(), nullptr );
	ASSERT_TRUE( Q_Sound::Init( GameInitParams() ) ) << "the device starts again after Kill";
}

TEST_F( SoundDeviceTest, RefusedStartsShowNoBoxAndMakeNoDevice ) {
	const uint32_t sizes[1] = { 4 };
	struct Case {
		const char		 *what;
		Q_SoundInitParams params;
	};
	Q_SoundInitParams noWindow = GameInitParams(), noPeriod = GameInitParams(), noResolution = GameInitParams(),
					  noFlags = GameInitParams(), noSizes = GameInitParams();
	noWindow.window = nullptr;
	noPeriod.timerPeriod = 0;
	noResolution.timerResolution = 0;
	noFlags.groupFlags = nullptr;
	// A group size is given without flags to go with it, so the missing flags are what refuses
	// this start.
	noFlags.groupSizes = sizes;
	noSizes.groupSizes = nullptr;
	const Case cases[] = { { "window", noWindow }, { "period", noPeriod }, { "resolution", noResolution }, { "flags", noFlags }, { "sizes", noSizes } };
	for ( const Case &c : cases ) {
		EXPECT_FALSE( Q_Sound::Init( c.params ) ) << c.what;
		EXPECT_FALSE( Q_Sound::IsInitialised() ) << c.what;
		EXPECT_EQ( Q_Sound::GetDirectSound(), nullptr ) << c.what;
	}
	// The parameters are checked before DirectSound is created, so a refusal has nothing to undo.
	EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_CREATE ), 0u );
	EXPECT_EQ( Boxes(), 0u );
}

// A 3D group turns 3D on for the device: the primary buffer with 3D control and the listener.
TEST_F( SoundDeviceTest, ThreeDGroupQueriesTheListener ) {
	// 0x1241 is 0x241 with the 3D bit 0x1000 added. With two channels in each group, channels 2
	// and 3 are the 3D ones.
	const uint32_t	  flags[2] = { 0x241, 0x1241 };
	const uint32_t	  sizes[2] = { 2, 2 };
	Q_SoundInitParams p = GameInitParams();
	p.groupFlags = flags;
	p.groupSizes = sizes;
	ASSERT_TRUE( Q_Sound::Init( p ) );
	EXPECT_TRUE( Q_Sound::Is3DOn() );
	ds::DSBCAPS caps = {};
	Q_Sound::GetPrimaryBuffer()->GetCaps( &caps );
	EXPECT_NE( caps.dwFlags & ds::DSBCAPS_CTRL3D, 0u );
	ASSERT_NE( Q_Sound::GetListener(), nullptr );
	Q_Sound::GetChannels()[2].GetBuffer()->GetCaps( &caps );
	EXPECT_NE( caps.dwFlags & ds::DSBCAPS_CTRL3D, 0u );
	// DirectSound does not allow pan control and 3D control on the same buffer.
	EXPECT_EQ( caps.dwFlags & ds::DSBCAPS_CTRLPAN, 0u );
	EXPECT_EQ( Boxes(), 0u );
}

// The levels hold in the engine's mode (rounding toward zero) as on a round-to-nearest thread.
TEST_F( SoundDeviceTest, ConversionTablesHoldInBothRoundingModes ) {
	// Levels are in hundredths of a decibel, 1200 for each halving: 0.125 is three halvings, so
	// -3600. 0.1 gives 1200 * log2(0.1) = -3986.3, which becomes -3986, and 0.003 would be about
	// -10057 but stops at the floor of -10000. Volumes outside 0 to 1 are clamped.
	const struct {
		float v;
		int	  db;
	} volumes[] = { { 1.0f, 0 }, { 0.5f, -1200 }, { 0.25f, -2400 }, { 0.125f, -3600 }, { 0.1f, -3986 }, { 0.003f, -10000 }, { 0.0f, -10000 }, { 1.5f, 0 }, { -0.5f, -10000 } };
	// The size of a pan is the level of 1 - |p|, and its sign gives the side: 0.75 leaves 0.25,
	// two halvings, hence 2400, and 0.9 leaves 0.1, hence 3986.
	const struct {
		float p;
		int	  pan;
	} pans[] = { { 0.0f, 0 }, { 0.9f, 3986 }, { -0.9f, -3986 }, { 1.0f, 10000 }, { -1.5f, -10000 }, { 0.5f, 1200 }, { -0.5f, -1200 }, { 0.75f, 2400 }, { -0.75f, -2400 } };
	// The rounding mode belongs to the thread, which goes on to run other tests, so it is saved
	// here and put back at the end.
	std::fenv_t saved;
	std::fegetenv( &saved );
	for ( const bool engineMode : { true, false } ) {
		if ( engineMode ) {
			SetFloatingPointMode();
			ASSERT_EQ( std::fegetround(), FE_TOWARDZERO );
		} else {
			std::fesetround( FE_TONEAREST );
		}
		const char *mode = engineMode ? "toward zero" : "to nearest";
		for ( const auto &c : volumes ) {
			EXPECT_EQ( Q_Sound::VolumeToDecibels( c.v ), c.db ) << c.v << ", rounding " << mode;
		}
		for ( const auto &c : pans ) {
			EXPECT_EQ( Q_Sound::PanToDirectSound( c.p ), c.pan ) << c.p << ", rounding " << mode;
		}
		EXPECT_EQ( std::fegetround(), engineMode ? FE_TOWARDZERO : FE_TONEAREST ) << "the caller's mode is kept";
	}
	std::fesetenv( &saved );
}

// Failed start-up steps show their code's box; a failed channel shows its own and the start goes on.
TEST_F( SoundDeviceTest, FailuresShowTheirBoxes ) {
	// The text is the message for the code, a line break, then the name and meaning of the
	// DirectSound error.
	EXPECT_EQ( Q_Sound::BuildErrorText( 1, ds::DSERR_INVALIDPARAM ),
			   "Q_Sound::Init -- SetCooperativeLevel() failed.\n"
			   "DSERR_INVALIDPARAM: An invalid parameter was passed to the returning function.\n" );
	EXPECT_STREQ( Q_Sound::GetErrorMessage( 46 ), "Q_SoundChannel::Get3DConeOutsideVolume -- GetConeOutsideVolume() failed." );
	// A code without a message of its own, such as 47, gets the general text.
	EXPECT_STREQ( Q_Sound::GetErrorMessage( 47 ), "Q_Sound -- Unknown error." );
	struct Case {
		ds::NullCall_t call;
		uint32_t	   code;
	};
	const Case cases[] = { { ds::NULL_CALL_CREATE, 0 }, { ds::NULL_CALL_COOPERATIVE, 1 }, { ds::NULL_CALL_COMPACT, 2 }, { ds::NULL_CALL_CREATE_BUFFER, 3 }, { ds::NULL_CALL_SET_FORMAT, 6 }, { ds::NULL_CALL_PLAY, 7 } };
	for ( const Case &c : cases ) {
		// Clears the failure planted by the previous case, so that the step under test is the one
		// that fails.
		ds::NullReset();
		// The report count runs on from case to case, so each case compares with its own starting
		// value.
		const uint32_t before = Q_Sound::GetErrorReportCount();
		ds::NullFailCall( c.call, ds::DSERR_GENERIC );
		EXPECT_FALSE( Q_Sound::Init( GameInitParams() ) ) << c.code;
		EXPECT_FALSE( Q_Sound::IsInitialised() );
		EXPECT_EQ( Q_Sound::GetErrorReportCount(), before + 1 ) << c.code;
		EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( c.code, ds::DSERR_GENERIC ) );
	}
	ds::NullReset();
	const uint32_t before = Q_Sound::GetErrorReportCount();
	ds::NullFailCall( ds::NULL_CALL_CREATE_BUFFER, ds::DSERR_OUTOFMEMORY, 1 ); // the primary passes, channel 0 fails
	// A failed channel does not stop the start, so code that uses the channels has to expect one
	// without a buffer.
	ASSERT_TRUE( Q_Sound::Init( GameInitParams() ) );
	EXPECT_EQ( Q_Sound::GetErrorReportCount(), before + 1 );
	EXPECT_EQ( Q_Sound::GetLastErrorText(), Q_Sound::BuildErrorText( 20, ds::DSERR_OUTOFMEMORY ) );
	EXPECT_FALSE( Q_Sound::GetChannels()[0].HasBuffer() );
	EXPECT_TRUE( Q_Sound::GetChannels()[1].HasBuffer() );
}

// Without any output the device runs on the null backend: one line on standard error, no box.
TEST_F( SoundDeviceTest, NoOutputFallsBackToTheNullBackend ) {
	ds::SetDefaultBackend( ds::BACKEND_SDL );
	const char		 *old = getenv( "SDL_AUDIODRIVER" );
	// Copied because setenv may invalidate the text that getenv points to. The pointer is still
	// used below, to tell whether the variable was set at all.
	const std::string saved = old != nullptr ? old : "";
	setenv( "SDL_AUDIODRIVER", "qz_no_such_driver", 1 );
	testing::internal::CaptureStderr();
	const bool		  started = Q_Sound::Init( GameInitParams() );
	const std::string err = testing::internal::GetCapturedStderr();
	// Put back before the first assertion, so that a failure does not leave later tests with a
	// driver that does not exist.
	if ( old != nullptr ) {
		setenv( "SDL_AUDIODRIVER", saved.c_str(), 1 );
	} else {
		unsetenv( "SDL_AUDIODRIVER" );
	}
	ASSERT_TRUE( started );
	EXPECT_EQ( ds::GetBackend( Q_Sound::GetDirectSound() ), ds::BACKEND_NULL );
	EXPECT_EQ( Boxes(), 0u );
	EXPECT_EQ( std::count( err.begin(), err.end(), '\n' ), 1 ) << err;
	EXPECT_EQ( Q_Sound::GetChannelCount(), 24u );
}

} // namespace
