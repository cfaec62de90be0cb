/*
 * Drives one ConsoleAlerts object against a replaced global service table and checks what it
 * shows, sounds, writes and sends. The fakes capture nothing: they read their answers from, and
 * log their calls in, the Record that s_R points at. The clock starts at 1000 in SetUp, so the
 * expiry times in the tests count from there unless a test calls SetNow again. TearDown puts the
 * saved table back, because the table outlives the fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "hud/ConsoleAlerts.h"

namespace {

// Holds both sides of a test: the vectors and the camera position log what the alerts did, while
// the other fields are answers that a test sets before a call.
struct Record {
	std::vector<int32_t>				  sounds, notices, messages;
	std::vector<std::pair<int, Q_Vector>> sent;
	bool								  outside = true;
	bool								  hidden = false;
	std::map<uint32_t, Q_Vector>		  objects;
	std::map<uint32_t, bool>			  out;
	float								  cameraX = 0, cameraY = 0;
	int32_t								  side = 1;
};
// Valid only between SetUp and TearDown; every fake dereferences it without a check.
Record *s_R = nullptr;

class ConsoleAlertsTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_R = &r;
		saved = g_ConsoleAlertServices;
		ConsoleAlertServices &a = g_ConsoleAlertServices;
		// Starts from an empty table, so a service that is not bound below keeps its default
		// instead of one left by earlier code.
		a = ConsoleAlertServices();
		a.isConsoleHidden = [] { return s_R->hidden; };
		a.isOutsideView = []( const Q_Vector & ) { return s_R->outside; };
		a.getLocalSide = [] { return s_R->side; };
		a.playSound = []( int32_t s ) { s_R->sounds.push_back( s ); };
		a.playNotice = []( int32_t s ) { s_R->notices.push_back( s ); };
		// The result tells which notice was asked for: 504 in a log means which was 4.
		a.getSideNotice = []( int32_t which ) { return 500 + which; };
		a.addMessage = []( int32_t t, const Q_Color & ) { s_R->messages.push_back( t ); };
		a.centreCamera = []( float x, float y ) {
			s_R->cameraX = x;
			s_R->cameraY = y;
		};
		// Handles below 100 count as buildings and the others as map objects. An unknown handle
		// returns false and leaves both outputs as they were.
		a.getObject = []( uint32_t h, Q_Vector &p, bool &building ) {
			auto it = s_R->objects.find( h );
			if ( it == s_R->objects.end() ) {
				return false;
			}
			p = it->second;
			building = h < 100;
			return true;
		};
		// The map lookup inserts false for a new handle, so an object burns until a test marks it
		// out.
		a.isFireOut = []( uint32_t h ) { return s_R->out[h]; };
		a.sendSignal = []( int32_t which, float x, float y ) { s_R->sent.push_back( { which, Q_Vector( x, y, 0 ) } ); };
		a.getPointerGround = []( float &x, float &y ) {
			x = 7;
			y = 9;
			return true;
		};
		alerts.Reset();
		alerts.SetNow( 1000 );
	}
	void TearDown() override {
		g_ConsoleAlertServices = saved;
		s_R = nullptr;
	}
	// Counts over every slot, so a test need not know which slot a ping took.
	uint32_t ActivePings() const {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < ConsoleAlerts::PINGS; i++ ) {
			n += alerts.GetPing( i ).active ? 1 : 0;
		}
		return n;
	}

	Record				 r;
	ConsoleAlertServices saved;
	ConsoleAlerts		 alerts;
};

} // namespace

TEST_F( ConsoleAlertsTest, HitsWithinTwentyRefreshOnePingFartherMakeTwo ) {
	alerts.AddAttackPing( Q_Vector( 0, 0, 0 ), 0 );
	alerts.SetNow( 3000 );
	// The distance is 19 on the ground and about 19.6 with the height, under twenty either way, so
	// the first ping is refreshed.
	alerts.AddAttackPing( Q_Vector( 19, 0, 5 ), 0 );
	EXPECT_EQ( ActivePings(), 1u );
	EXPECT_EQ( alerts.GetPing( 0 ).time, 3000u );
	EXPECT_EQ( r.sounds.size(), 1u ); // only the new ping sounds, notices and writes
	EXPECT_EQ( r.messages, std::vector<int32_t>{ 11 } );
	alerts.AddAttackPing( Q_Vector( 40, 0, 0 ), 0 ); // 21 from the first's place
	EXPECT_EQ( ActivePings(), 2u );
	// the refreshed ping lives 4000 ms from its last hit
	alerts.UpdateAlerts( 6999 );
	EXPECT_EQ( ActivePings(), 2u );
	// Both pings were last set at 3000, so both end at 3000 + 4000 = 7000; 6999 is the last moment
	// they live.
	alerts.UpdateAlerts( 7000 );
	EXPECT_EQ( ActivePings(), 0u );
}

// Sound, notice and text of each attack-ping kind.
TEST_F( ConsoleAlertsTest, PingKindsSoundNoticeAndText ) {
	// A notice of -1 means that none may play. The side is part of the input: the rows with side 2
	// expect sound 253, those with side 1 expect 255.
	struct Case {
		int32_t kind, side, sound, notice, text;
	} cases[] = {
		{ 0, 1, 255, 500, 11 },
		{ 1, 1, 255, 501, 12 },
		{ 2, 2, 253, 500, 10 },
		{ 3, 1, 255, 502, 15 },
		{ 4, 2, 253, 503, 15 },
		{ 5, 1, 255, -1, 13 },
	};
	for ( const Case &c : cases ) {
		// Without the reset, the ping left at the same place could be refreshed silently instead
		// of added.
		alerts.Reset();
		// Assigning over r keeps its address, so s_R stays valid, and outside goes back to true.
		r = Record();
		r.side = c.side;
		alerts.AddAttackPing( Q_Vector( 1, 1, 0 ), c.kind );
		EXPECT_EQ( r.sounds, std::vector<int32_t>{ c.sound } ) << c.kind;
		EXPECT_EQ( r.notices, c.notice == -1 ? std::vector<int32_t>{} : std::vector<int32_t>{ c.notice } ) << c.kind;
		EXPECT_EQ( r.messages, std::vector<int32_t>{ c.text } ) << c.kind;
	}
	r.outside = false;
	alerts.Reset();
	r.sounds.clear();
	alerts.AddAttackPing( Q_Vector( 1, 1, 0 ), 0 );
	EXPECT_TRUE( r.sounds.empty() ); // in view: no alert sound
}

TEST_F( ConsoleAlertsTest, ANinthFireGroupSoundsButIsNotKept ) {
	for ( uint32_t i = 0; i < 9; i++ ) {
		// Places 50 apart are too far to join, so each object needs a group of its own and the
		// ninth finds none free; it sounds but writes no message.
		r.objects[i] = Q_Vector( static_cast<float>( i ) * 50.0f, 0, 0 );
		alerts.AddFireAlert( i );
	}
	EXPECT_EQ( r.sounds.size(), 9u );
	EXPECT_EQ( r.messages.size(), 8u );
	for ( uint32_t g = 0; g < ConsoleAlerts::FIRE_GROUPS; g++ ) {
		EXPECT_EQ( alerts.GetFireGroup( g ).count, 1u );
	}
	// within 10 of a group: joins it quietly; a map object's text is 16
	r.objects[200] = Q_Vector( 3, 3, 0 );
	alerts.AddFireAlert( 200 );
	EXPECT_EQ( alerts.GetFireGroup( 0 ).count, 2u );
	EXPECT_EQ( r.sounds.size(), 9u );
	// pruning frees a group whose objects are out
	r.out[0] = r.out[200] = true;
	// Both members of group 0, objects 0 and 200, are out by now, so its count falls from 2 to 0.
	alerts.UpdateAlerts( 2000 );
	EXPECT_EQ( alerts.GetFireGroup( 0 ).count, 0u );
	alerts.RemoveFireAlert( 1 );
	EXPECT_EQ( alerts.GetFireGroup( 1 ).count, 0u );
	// Far from every group left, so it needs one of the two just freed.
	r.objects[300] = Q_Vector( 500, 500, 0 );
	alerts.AddFireAlert( 300 );
	EXPECT_EQ( r.messages.back(), 16 );
}

TEST_F( ConsoleAlertsTest, TheJumpListKeepsFiveAndJumpsToTheNewestFirst ) {
	for ( int i = 1; i <= 6; i++ ) {
		alerts.RememberEventPosition( Q_Vector( static_cast<float>( i ), 0, 0 ) );
	}
	ASSERT_EQ( alerts.GetJumpCount(), 5u );
	// After six entries the list holds 6, 5, 4, 3, 2 from index 0 to 4.
	EXPECT_EQ( alerts.GetJump( 4 ).x, 2.0f ); // the first went out
	alerts.JumpToNextEvent();
	EXPECT_EQ( r.cameraX, 6.0f );
	alerts.JumpToNextEvent();
	EXPECT_EQ( r.cameraX, 5.0f );
	alerts.RememberEventPosition( Q_Vector( 9, 0, 0 ) );
	// A new event restarts the walk at the newest entry; otherwise this jump would go to 4.
	alerts.JumpToNextEvent();
	EXPECT_EQ( r.cameraX, 9.0f );
}

TEST_F( ConsoleAlertsTest, SignalsShowSendAndExpire ) {
	// UNDER_POINTER takes the position from getPointerGround, hence the x of 7 in the sent signal.
	alerts.PlaceSignalA( ConsoleAlerts::UNDER_POINTER, 0, true );
	ASSERT_EQ( r.sent.size(), 1u );
	EXPECT_EQ( r.sent[0].first, 0 );
	EXPECT_EQ( r.sent[0].second.x, 7.0f );
	EXPECT_TRUE( alerts.GetSignalA().on );
	EXPECT_EQ( alerts.GetFlash( 0 ).kind, ConsoleAlerts::FLASH_SIGNAL_A );
	EXPECT_EQ( r.notices, std::vector<int32_t>{ 504 } );
	alerts.ShowSignalB( Q_Vector( 1, 2, 0 ) ); // from an ally's command: not sent on
	EXPECT_EQ( r.sent.size(), 1u );
	EXPECT_EQ( r.notices.back(), 505 );
	alerts.UpdateAlerts( 4999 );
	EXPECT_TRUE( alerts.GetSignalB().on );
	// Both signals were shown at 1000 and last 4000 ms.
	alerts.UpdateAlerts( 5000 );
	EXPECT_FALSE( alerts.GetSignalA().on );
	EXPECT_FALSE( alerts.GetSignalB().on );
	r.hidden = true; // nothing is added while the console is hidden
	alerts.ShowSignalA( Q_Vector( 1, 2, 0 ) );
	EXPECT_FALSE( alerts.GetSignalA().on );
}

TEST_F( ConsoleAlertsTest, FlashesTakeFourSlotsAndEndAfterTheirShare ) {
	for ( int i = 0; i < 5; i++ ) {
		alerts.AddMinimapFlash( 2 + i % 2, Q_Vector() );
	}
	EXPECT_NE( alerts.GetFlash( 3 ).kind, -1 );
	uint32_t used = 0;
	for ( uint32_t i = 0; i < ConsoleAlerts::FLASHES; i++ ) {
		used += alerts.GetFlash( i ).kind != -1 ? 1 : 0;
	}
	EXPECT_EQ( used, 4u ); // the fifth was dropped
	// Slot 0 started at 1000 and runs 750 ms: 375 / 750 = 0.5 here, and 751 / 750 passes 1 at
	// 1751.
	alerts.UpdateMinimapFlashes( 1375 );
	EXPECT_FLOAT_EQ( alerts.GetFlash( 0 ).progress, 0.5f );
	alerts.UpdateMinimapFlashes( 1751 );
	EXPECT_GT( alerts.GetFlash( 0 ).progress, 1.0f );
	alerts.UpdateMinimapFlashes( 1760 ); // freed one update after passing 1
	EXPECT_EQ( alerts.GetFlash( 0 ).kind, -1 );
}

TEST_F( ConsoleAlertsTest, NextPingCyclesOverActivePings ) {
	alerts.AddAttackPing( Q_Vector( 0, 0, 0 ), 0 );
	alerts.AddAttackPing( Q_Vector( 100, 0, 0 ), 0 );
	alerts.JumpToNextPing(); // index 1
	EXPECT_EQ( r.cameraX, 100.0f );
	// The search wraps round, so two pings are visited in turn.
	alerts.JumpToNextPing(); // index 2: none above, the first below
	EXPECT_EQ( r.cameraX, 0.0f );
}
