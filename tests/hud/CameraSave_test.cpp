// Section 11: the game camera and the script camera written and read back; a bound unit comes back once the
// units have, a running jitter goes on.

#include "../units/UnitTestFixture.h"
#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "tests/persist/RecordFiles.h"
#include "units/Unit.h"

namespace {

// Time in ms as both cameras see it. The clocks installed in SetUp read this variable at each
// call, so a test moves time by assigning it.
uint32_t s_Now = 1000;

class CameraSaveTest : public UnitFixture {
protected:
	RecordFiles files;

	void SetUp() override {
		UnitFixture::SetUp();
		s_Now = 1000;
		g_GameCameraServices = GameCameraServices();
		g_GameCameraServices.getTime = [] { return s_Now; };
		g_ScriptCameraServices = ScriptCameraServices();
		g_ScriptCameraServices.getTime = [] { return s_Now; };
		CameraArea area;
		area.worldWidth = area.worldHeight = 256.0f;
		g_GameCamera.InitArea( area );
		g_GameCamera.Activate();
		g_ScriptCamera.Reset();
	}
	// The cameras and their services are globals that outlive the fixture, so they are put back
	// here, before the base fixture comes down.
	void TearDown() override {
		g_GameCamera.Kill();
		g_ScriptCamera.Reset();
		g_GameCameraServices = GameCameraServices();
		g_ScriptCameraServices = ScriptCameraServices();
		UnitFixture::TearDown();
	}
	std::vector<uint8_t> SaveBoth() {
		return files.Save( []( Q_File &f ) { return g_GameCamera.SaveState( f ) && g_ScriptCamera.SaveState( f ); } );
	}
	// Reads in the order SaveBoth wrote, since the two records follow each other in one file. If
	// the game camera refuses its record, the script camera's LoadState is not called.
	bool LoadBoth( const std::vector<uint8_t> &bytes ) {
		return files.Load( bytes, []( Q_File &f ) { return g_GameCamera.LoadState( f ) && g_ScriptCamera.LoadState( f ); } );
	}
};

TEST_F( CameraSaveTest, ABoundCameraIsBoundAgainOnceTheUnitsAreBack ) {
	Unit *u = Create( SOLDIER, 0, 100.0f, 120.0f );
	g_GameCamera.StartFollowing( u );
	g_GameCamera.SetTarget( 90.0f, 80.0f );
	g_GameCamera.ScrollTo( 30.0f, 40.0f, 2.0f );
	g_GameCamera.ScrollTo( 50.0f, 60.0f, 1.0f );
	g_ScriptCamera.Lock( u->GetObjectHandle().word, 0.0f );
	const std::vector<uint8_t> bytes = SaveBoth();
	ASSERT_FALSE( bytes.empty() );

	// Bindings and queue are dropped first, so that what the checks find after the load comes from
	// the bytes.
	g_GameCamera.StopFollowing();
	g_GameCamera.CancelScrollQueue();
	g_ScriptCamera.Reset();
	ASSERT_TRUE( LoadBoth( bytes ) );
	EXPECT_FALSE( g_GameCamera.IsFollowing() ) << "the units of the load are not read yet";
	EXPECT_EQ( SaveBoth(), bytes ) << "the handle is kept until then";
	g_GameCamera.FinishLoad();
	EXPECT_TRUE( g_GameCamera.IsFollowing() );
	// Two scrolls were requested. If the first is already running, one waits in the queue;
	// otherwise both do.
	EXPECT_EQ( g_GameCamera.GetQueuedScrolls(), g_GameCamera.IsScriptedScroll() ? 1u : 2u );
	EXPECT_TRUE( g_ScriptCamera.IsLocked() );

	// the unit gone by the end of the load: unbound
	ASSERT_TRUE( LoadBoth( bytes ) );
	g_UnitManager.DeleteUnit( u );
	g_GameCamera.FinishLoad();
	EXPECT_FALSE( g_GameCamera.IsFollowing() );
}

TEST_F( CameraSaveTest, ARunningJitterGoesOnFromItsSavedStart ) {
	g_GameCamera.StartJitter( 2.0f, 0, 3.0f ); // 2000 ms from 1000
	g_ScriptCamera.Enable();
	g_ScriptCamera.StartJitter( 1.0f, 1, 2.0f );
	s_Now = 1500;
	const std::vector<uint8_t> bytes = SaveBoth();

	g_GameCamera.Kill();
	CameraArea area;
	area.worldWidth = area.worldHeight = 256.0f;
	g_GameCamera.InitArea( area );
	g_ScriptCamera.Reset();
	ASSERT_TRUE( LoadBoth( bytes ) );
	EXPECT_TRUE( g_GameCamera.IsShaking() );
	EXPECT_TRUE( g_ScriptCamera.IsShaking() );
	EXPECT_EQ( SaveBoth(), bytes );
	// The saved start of 1000 plus 2000 ms ends at 3000. A jitter restarted by the load at 1500
	// would run until 3500 and still shake here.
	s_Now = 3001; // past the saved start and duration
	g_GameCamera.UpdateJitter();
	EXPECT_FALSE( g_GameCamera.IsShaking() );
}

TEST_F( CameraSaveTest, ADamagedRecordIsRefusedAndTheCamerasKept ) {
	g_GameCamera.SetTarget( 70.0f, 75.0f );
	std::vector<uint8_t> bytes = SaveBoth();
	struct Case {
		const char			*what;
		std::vector<uint8_t> bytes;
	};
	std::vector<uint8_t> cut = bytes;
	cut.resize( 200 ); // inside the game camera's record of 205 bytes
	std::vector<uint8_t> queue = bytes;
	// The scroll count sits 113 bytes in. The jitter mode at 113 + 4 + 8 = 125 leaves no room for
	// scroll entries after the 4-byte count, so these bytes must be saved while no scroll is
	// queued.
	const size_t		 queueAt = 3 + 8 * 4 + 5 + 4 * 4 + 1 + 56;
	queue[queueAt + 3] = 0x7F; // a scroll count the bytes cannot hold
	std::vector<uint8_t> mode = bytes;
	mode[queueAt + 4 + 8] = 9; // jitter mode 9
	// Moves the live camera away from the saved state, so a load that applied some fields before
	// failing would differ from the copy taken next.
	g_GameCamera.ScrollTo( 20.0f, 25.0f, 1.0f );
	const std::vector<uint8_t> before = SaveBoth();
	for ( const Case &c : { Case{ "cut short", cut }, Case{ "scroll count", queue }, Case{ "jitter mode", mode } } ) {
		EXPECT_FALSE( LoadBoth( c.bytes ) ) << c.what;
		EXPECT_EQ( SaveBoth(), before ) << c.what;
	}
}

} // namespace
