// The hotkey binder: which handler each context gives a key (the registration order and the blocked keys), and
// the actions through keys injected into the input layer: volume repeats, the control groups' double press, the
// portrait page after a type change, pause, quick save, production and the skip key.

#include "../units/UnitTestFixture.h"
#include "app/Q_Input.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyActions.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "hud/SelectionManager.h"
#include "net/CommandServices.h"
#include "net/GameCommandQueue.h"
#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"
#include "platform/win/FloatControl.h"
#include "units/Unit.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Q_Input;
using namespace input;

// All three are negative because action numbers start at 0, so one int32_t can hold either an
// action or one of these outcomes.
constexpr int32_t INTERFACE = -2, OTHER = -3, NOTHING = -1;

// What the context's record gives the key on that edge with those modifiers once activated: the action, the
// game interface, another handler (skip, blocked, capture) or nothing.
int32_t Winner( int32_t context, uint32_t key, bool down, uint32_t modifiers ) {
	// The lookup reads the record directly and injects no key, so a test can ask about one edge
	// and one modifier set without running a handler.
	Q_InputContext *record = g_HotkeyBinder.GetContextRecord( context );
	const uint32_t	slot = GetKeySlot( modifiers, down );
	int32_t			winner = NOTHING;
	// A later match overwrites an earlier one, so the result is the last matching binding in the
	// list. Modifiers are compared by the slot they map to, not bit by bit, so two masks that
	// share a slot count as the same combination.
	for ( Q_KeyBinding *b = record->keys.GetFirst(); b != nullptr; b = record->keys.GetNext() ) {
		if ( b->key == key && b->down == down && GetKeySlot( b->modifiers, b->down ) == slot ) {
			// The user pointer tells the handlers apart: it is either the game interface's address
			// or something ActionOf turns into an action number. A negative number means that it
			// stands for no action.
			const void *user = b->slots[slot].user;
			winner = user == &g_GameInterface ? INTERFACE : HotkeyBinder::ActionOf( user ) >= 0 ? HotkeyBinder::ActionOf( user ) :
																								  OTHER;
		}
	}
	return winner;
}

// State behind the service lambdas that SetUp installs. They capture nothing, so whatever they
// read or record has to live in a global.
struct Fakes {
	float					 volume = 0.5f;
	bool					 paused = false, network = false;
	int32_t					 pausesLeft = 1;
	// Time source for the double press of a group key. It is separate from the virtual clock that
	// Frame advances, so a test can move one without the other.
	uint32_t				 ticks = 5000;
	std::vector<int32_t>	 centred;
	std::vector<std::string> saved;
	ConsoleBuildingView		 building;
	bool					 buildingSelected = false;
	std::vector<int32_t>	 researched;
	int32_t					 techLevel = 1;
	int32_t					 nextLevelNeeds = 5;
} g_fake;

// Runs the real binder, input layer, key table and console against faked services. Most of these
// are globals that outlive a test, so whatever SetUp changes, TearDown has to put back.
class HotkeyBinderTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		// Replaces the whole struct, so no volume, saved path or centred group carries over from
		// the previous test.
		g_fake = Fakes();
		savedSse = win::GetSseControl(); // the input layer's start sets the engine's rounding mode
		input::UseVirtualControllers( 0 );
		// The clock counts nanoseconds, so this starts it at 1000 ms. It is in place before Init,
		// so the input layer starts on virtual time.
		win::UseVirtualClock( 1000 * 1000000LL );
		// The two handles are made-up non-null values, as no window exists. If this assertion
		// fails, SetUp returns early but TearDown still runs; console is then null and deleting it
		// does nothing.
		ASSERT_TRUE( Init( reinterpret_cast<win::HINSTANCE>( 1 ), reinterpret_cast<win::HWND>( 8 ), 50 ) );
		ASSERT_TRUE( g_SelectionManager.Init() );
		g_GameCommandQueue.Reset();
		g_KeyBindingTable.Clear(); // LoadDefaults keeps what neither default set
		g_KeyBindingTable.Reset();
		// With ticks starting at 5000, a last selection at 0 lies 5000 ms back, so the first press
		// of a group key cannot pass for a double press.
		hotkeys::lastGroupSelectTime = 0;

		HotkeyServices &h = g_HotkeyServices;
		h.isPaused = [] { return g_fake.paused; };
		h.isGameRunning = [] { return true; };
		h.isNetworkGame = [] { return g_fake.network; };
		h.getPausesLeft = [] { return g_fake.pausesLeft; };
		h.getLocalSlot = [] { return 0; };
		h.getTickCount = [] { return g_fake.ticks; };
		h.getBaseDirectory = []( Q_String &out ) {
			out = Q_String( u"C:\\Game" );
			return true;
		};
		h.getProfileName = []( Q_String &out ) {
			out = Q_String( u"Ann" );
			return true;
		};
		// Records the path instead of writing a file, so a test can compare the exact name.
		h.saveGame = []( const Q_String &path, float ) {
			g_fake.saved.push_back( std::string( path.GetNarrow() ) );
			return true;
		};
		g_GameInterfaceServices.getMusicVolume = [] { return g_fake.volume; };
		g_GameInterfaceServices.setMusicVolume = []( float v ) { g_fake.volume = v; };
		// Notes each request to centre and reports that no group was found. The length of centred
		// is therefore the number of attempts.
		g_GameCameraServices.findControlGroup = []( int32_t group, float &, float &, Unit ** ) {
			g_fake.centred.push_back( group );
			return false;
		};
		g_CommandServices.wantsScriptInput = []( uint8_t ) { return true; };

		GameConsoleServices &c = g_GameConsoleServices;
		c.getLocalSlot = [] { return 0; };
		c.getSelectedBuilding = []( ConsoleBuildingView &out ) {
			// The view is filled in even when nothing is selected; the return value alone says
			// whether it counts.
			out = g_fake.building;
			return g_fake.buildingSelected;
		};
		c.canTrainUnit = []( int32_t, int32_t ) { return true; };
		c.canResearchTechnique = []( int32_t, int32_t ) { return true; };
		c.isUnitTypeOffered = []( int32_t, int32_t ) { return false; };
		c.getTechLevel = []( int32_t ) { return g_fake.techLevel; };
		// Only technique 34 has a raised requirement. With the defaults, level 1 is enough for 33,
		// while 34 needs level 5.
		c.getRequiredTechLevel = []( int32_t, int32_t t ) { return t == 34 ? g_fake.nextLevelNeeds : 1; };
		c.getTechnique = []( int32_t t, ConsoleTypeRow &row ) {
			// Builds a chain of two levels, 33 then 34; -1 ends it.
			row.successor = t == 33 ? 34 : -1;
			return true;
		};
		c.hasResearched = []( int32_t, int32_t t ) {
			return std::find( g_fake.researched.begin(), g_fake.researched.end(), t ) != g_fake.researched.end();
		};
		// The fixture owns the console and the game interface only borrows the pointer.
		console = new GameConsole();
		console->SetSide( 1, false );
		g_GameInterface.console = console;
	}
	void TearDown() override {
		// The binder is global, so its contexts are emptied and the base context goes back to 0
		// before the next test.
		for ( int32_t c = 0; c < HotkeyBinder::CONTEXT_COUNT; c++ ) {
			g_HotkeyBinder.ClearContext( c );
		}
		g_HotkeyBinder.SetBaseContext( 0 );
		// Cleared before the delete, so the interface does not keep a pointer to a freed console.
		g_GameInterface.console = nullptr;
		delete console;
		g_HotkeyServices = HotkeyServices();
		g_GameConsoleServices = GameConsoleServices();
		g_GameInterfaceServices = GameInterfaceServices();
		g_GameCameraServices.findControlGroup = nullptr;
		g_GameCamera.ClearScrollKeys();
		g_CommandServices.wantsScriptInput = nullptr;
		g_KeyBindingTable.Clear(); // LoadDefaults keeps what neither default set
		g_KeyBindingTable.Reset();
		g_SelectionManager.Kill();
		g_GameCommandQueue.Reset();
		// The input layer shuts down while the virtual clock and controllers are still in place;
		// only then do the rounding mode, the real clock and the real controllers return.
		Shutdown();
		win::SetSseControl( savedSse );
		win::UseRealClock();
		input::UseVirtualControllers( -1 );
		UnitFixture::TearDown();
	}

	// Gives the same network flag to the fake service and to the binder, so that the registered
	// keys and the checks inside the handlers agree on the kind of game.
	void Build( int32_t context, bool network = false, int32_t side = 1 ) {
		g_fake.network = network;
		g_HotkeyBinder.Build( side, network );
		g_HotkeyBinder.SetBaseContext( context );
	}
	// Presses and releases the key with the modifiers held, one frame.
	static void Tap( uint8_t key, std::initializer_list<uint8_t> held = {} ) {
		// Modifiers go down before the key and come up after it, so both of the key's edges see
		// them held.
		for ( uint8_t k : held ) {
			input::InjectKey( k, true );
		}
		input::InjectKey( key, true );
		// Both edges are queued before the single Update. The 10 ms frame is also far shorter than
		// the 400 ms repeat delay, so a tap acts once.
		input::InjectKey( key, false );
		for ( uint8_t k : held ) {
			input::InjectKey( k, false );
		}
		Frame( 10 );
	}
	static void Frame( uint32_t ms ) {
		// Converts milliseconds to the clock's nanoseconds. Time moves before Update, so the
		// update already sees the new time.
		win::AdvanceVirtualClock( int64_t( ms ) * 1000000LL );
		EXPECT_TRUE( Update() );
	}
	// The queued commands: id and bytes after the word.
	static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Commands() {
		std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
		const uint8_t										  *b = g_GameCommandQueue.GetBuffer();
		// Needs two bytes left, because the id word is read before the command's size is known.
		for ( uint32_t at = 0; at + 2 <= g_GameCommandQueue.GetUsed(); ) {
			// The word is stored low byte first: bytes 0x34 0x12 read as 0x1234, and the mask then
			// keeps the id bits.
			const uint32_t id = ( b[at] | ( b[at + 1] << 8 ) ) & GAME_COMMAND_ID_MASK;
			// The size includes the two-byte word, which is why the payload runs from at + 2 to at
			// + size.
			const uint32_t size = GetGameCommandSize( id );
			// A size of 0 would leave the position where it is and the loop would not end.
			if ( size == 0 ) {
				break;
			}
			out.push_back( { id, std::vector<uint8_t>( b + at + 2, b + at + size ) } );
			at += size;
		}
		return out;
	}
	static std::vector<uint32_t> Ids() {
		std::vector<uint32_t> ids;
		for ( const auto &c : Commands() ) {
			ids.push_back( c.first );
		}
		return ids;
	}
	std::vector<Unit *> Units( uint32_t count, int32_t type ) {
		std::vector<Unit *> out;
		for ( uint32_t i = 0; i < count; i++ ) {
			// Lays the units out in rows of 40, one apart, so that none share a spot: unit 0
			// stands at (10, 10), unit 39 at (49, 10) and unit 40 at (10, 11).
			out.push_back( Create( type, 0, 10.0f + float( i % 40 ), 10.0f + float( i / 40 ) ) );
		}
		return out;
	}

	GameConsole *console = nullptr;
	uint32_t	 savedSse = 0;
};

TEST_F( HotkeyBinderTest, TheRegistrationOrderDecidesWhoGetsAKey ) {
	// Both build actions take A on purpose: the console's side decides which of them context 1
	// registers.
	g_KeyBindingTable.Set( 187, DIK_A, 1, 0 ); // side-1 build
	g_KeyBindingTable.Set( 193, DIK_A, 1, 0 ); // side-2 build
	g_KeyBindingTable.Set( 202, 0x30, 1, 0 );  // production of context 4 (B)
	g_KeyBindingTable.Set( 20, 0x2C, 1, 0 );   // action 20's key (Z) is blocked outside network games
	g_KeyBindingTable.Set( 29, 0x10, 1, 0 );   // Q turns the preview while held
	g_HotkeyBinder.Build( 1, false );
	// A winner of 0 or more is an action number. Several rows repeat a key with another context,
	// edge or modifier set, since each can change the handler: plain F in context 0 is taken by a
	// handler that is no action, while F with left Control reaches action 32.
	const struct {
		int32_t	 context;
		uint32_t key;
		bool	 down;
		uint32_t modifiers;
		int32_t	 winner;
	} cases[] = {
		{ 0, DIK_RETURN, true, 0, 6 },
		{ 24, DIK_RETURN, true, 0, INTERFACE },
		{ 26, DIK_RETURN, true, 0, INTERFACE },
		{ 0, DIK_ESCAPE, true, 0, 1 },
		{ 3, DIK_ESCAPE, true, 0, 1 },
		{ 25, DIK_ESCAPE, true, 0, OTHER },
		{ 26, DIK_ESCAPE, true, 0, INTERFACE },
		{ 0, DIK_SPACE, true, 0, 176 },
		{ 25, DIK_SPACE, true, 0, OTHER },
		{ 0, DIK_F, true, 0, OTHER },
		{ 0, DIK_F, true, MOD_LCONTROL, 32 },
		{ 0, DIK_F, true, MOD_RSHIFT, OTHER },
		{ 2, DIK_TAB, true, 0, 127 },
		{ 2, DIK_TAB, true, MOD_LSHIFT, 126 },
		{ 0, DIK_TAB, true, 0, INTERFACE },
		{ 0, DIK_UP, true, MOD_LSHIFT | MOD_RALT, 152 },
		{ 0, DIK_UP, false, MOD_LCONTROL, 152 },
		{ 24, DIK_UP, true, 0, INTERFACE },
		{ 1, DIK_A, true, 0, 187 },
		{ 2, DIK_A, true, 0, NOTHING },
		{ 4, 0x30, true, 0, 202 },
		{ 5, 0x30, true, 0, NOTHING },
		{ 5, DIK_GRAVE, true, MOD_LSHIFT, OTHER },
		{ 7, 0x2C, true, MOD_RCONTROL, OTHER },
		{ 0, 0x10, true, 0, 29 },
		{ 0, 0x10, false, 0, 29 },
		{ 27, DIK_A, true, MOD_LALT, OTHER },
		{ 27, DIK_LCONTROL, true, 0, NOTHING },
		{ 27, DIK_A, false, 0, NOTHING },
		{ 25, DIK_RETURN, true, 0, NOTHING },
		{ 0, DIK_2, true, 0, 61 },
		{ 21, DIK_2, true, MOD_LCONTROL, 43 },
		{ 22, DIK_2, true, MOD_LSHIFT, 34 },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( Winner( c.context, c.key, c.down, c.modifiers ), c.winner )
			<< "context " << c.context << " key " << c.key << ( c.down ? " down" : " up" ) << " modifiers " << c.modifiers;
	}

	// Building again replaces the earlier registration, so the same key table now gives other
	// winners.
	g_HotkeyBinder.Build( 2, true );
	EXPECT_EQ( Winner( 1, DIK_A, true, 0 ), 193 ) << "the console's side picks context 1's build group";
	EXPECT_EQ( Winner( 0, DIK_F, true, 0 ), NOTHING ) << "a network game frees F";
	EXPECT_EQ( Winner( 0, DIK_GRAVE, true, 0 ), OTHER ) << "the grave accent stays blocked";
	g_HotkeyBinder.Build( 0, false );
	EXPECT_EQ( g_HotkeyBinder.GetContextRecord( 1 )->keys.GetCount(), 0u ) << "no console, no context 1";

	// Key codes are injected as bytes, so 256 is the first value that cannot be one. With action 6
	// gone, Return in context 0 falls to the game interface, which the action had outranked in the
	// table above.
	g_KeyBindingTable.Set( 6, 256, 1, 0 );
	g_KeyBindingTable.Set( 0, KeyBindingTable::NO_KEY, 1, 0 );
	g_HotkeyBinder.Build( 1, false );
	EXPECT_EQ( Winner( 0, DIK_RETURN, true, 0 ), INTERFACE ) << "an out-of-range key registers nothing";
	EXPECT_EQ( Winner( 0, DIK_PAUSE, true, 0 ), NOTHING );
}

TEST_F( HotkeyBinderTest, BlockedFAndTheMusicKeyThatRepeatsToTheTop ) {
	g_KeyBindingTable.Set( 83, DIK_F, 1, 0 );
	Build( 0 );
	Tap( DIK_F );
	EXPECT_FLOAT_EQ( g_fake.volume, 0.5f ) << "F is blocked in a single-player game";
	Build( 0, true );
	Tap( DIK_F );
	// One press raises the volume by 0.1, from 0.5 to 0.6.
	EXPECT_NEAR( g_fake.volume, 0.6f, 1e-5f ) << "and free in a network game";

	input::InjectKey( DIK_F, true );
	Frame( 10 );
	// 40 frames of 50 ms make 2000 ms. After the 400 ms delay that leaves roughly 32 repeats,
	// while the volume needs only a few steps to reach 1.0, so the limit is really tested.
	for ( int i = 0; i < 40; i++ ) {
		Frame( 50 ); // the repeat: 400 ms, then every frame over 40 ms
	}
	input::InjectKey( DIK_F, false );
	Frame( 10 );
	EXPECT_FLOAT_EQ( g_fake.volume, 1.0f ) << "raised at each repeat and held at the top";
	// Action 83 gives up F first, so that 84 is the only volume action on the key.
	g_KeyBindingTable.Set( 83, KeyBindingTable::NO_KEY, 1, 0 );
	g_KeyBindingTable.Set( 84, DIK_F, 1, 0 );
	Build( 0, true );
	// At 0.1 a step, twelve taps would take the volume from 1.0 to -0.2, so the last ones have to
	// stop at 0.
	for ( int i = 0; i < 12; i++ ) {
		Tap( DIK_F );
	}
	EXPECT_FLOAT_EQ( g_fake.volume, 0.0f );
}

TEST_F( HotkeyBinderTest, AGroupKeyTwiceWithinASecondCentresTheCamera ) {
	const std::vector<Unit *> group = Units( 3, SOLDIER );
	for ( Unit *u : group ) {
		// Groups count from 0 and the number keys from 1, so key 2 stands for group 1.
		u->controlGroup = 1;
	}
	Build( 0 );
	Tap( DIK_2 );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 3u );
	EXPECT_TRUE( g_fake.centred.empty() ) << "the first press only selects";
	EXPECT_EQ( Ids(), ( std::vector<uint32_t>{ CMD_SELECT_CONTROL_GROUP } ) );

	// The limit is inclusive: a difference of exactly 1000 ms still centres, and 1001 below does
	// not.
	g_fake.ticks += 1000;
	Tap( DIK_2 );
	EXPECT_EQ( g_fake.centred, ( std::vector<int32_t>{ 1 } ) ) << "1000 ms later: centred";

	g_fake.ticks += 1001;
	Tap( DIK_2 );
	EXPECT_EQ( g_fake.centred.size(), 1u ) << "1001 ms later: only selected";
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 3u );

	// In unsigned 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200, or 512 ms, which is inside the
	// second. A signed or widened difference would miss it.
	hotkeys::lastGroupSelectTime = 0xFFFFFF00u; // the tick count wrapped since
	g_fake.ticks = 0x100;
	Tap( DIK_2 );
	EXPECT_EQ( g_fake.centred.size(), 2u ) << "the difference is taken across the wrap";

	g_fake.paused = true;
	// Drops the selection commands of the earlier presses, so an empty queue speaks for this press
	// alone.
	g_GameCommandQueue.Reset();
	g_fake.ticks += 10;
	Tap( DIK_2 );
	EXPECT_TRUE( Ids().empty() ) << "nothing while paused";
}

TEST_F( HotkeyBinderTest, TabSetsThePortraitPageOfTheNewActiveType ) {
	// A page holds 16 portraits, so the expected page is the number of units ahead divided by 16,
	// rounded down: 15 gives 0, 16 and 31 give 1, 32 gives 2.
	const struct {
		uint32_t ahead;
		int32_t	 page;
	} cases[] = { { 0, 0 }, { 15, 0 }, { 16, 1 }, { 31, 1 }, { 32, 2 } };
	for ( const auto &c : cases ) {
		g_SelectionManager.ClearSelection();
		// the selection is sorted by type rank: the big units (rank 3) stand ahead of the soldiers (rank 1)
		for ( Unit *u : Units( c.ahead, BIG ) ) {
			g_SelectionManager.AddUnit( u, false );
		}
		for ( Unit *u : Units( 2, SOLDIER ) ) {
			g_SelectionManager.AddUnit( u, false );
		}
		// Starts on the type before the soldiers, so one Tab lands on them. With no big units
		// there is no current type, and Tab picks the first one.
		g_SelectionManager.SetCurrentType( c.ahead != 0 ? BIG : -1 );
		// 7 is not an expected page in any case, so a Tab that leaves the page alone fails the
		// check.
		console->SetPortraitPage( 7 );
		Build( 2 );
		Tap( DIK_TAB );
		EXPECT_EQ( g_SelectionManager.GetCurrentType(), SOLDIER ) << c.ahead;
		EXPECT_EQ( console->GetPortraitPage(), c.page ) << c.ahead << " units ahead";
		// The selection lets go of its units before they are deleted below.
		g_SelectionManager.ClearSelection();
		for ( int32_t p = 0; p < 2; p++ ) {
			Unit			   *it = nullptr;
			// The units are collected first and deleted afterwards, because deleting during the
			// walk would change what the iterator is stepping through.
			std::vector<Unit *> all;
			for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
				all.push_back( u );
			}
			for ( Unit *u : all ) {
				g_UnitManager.DeleteUnit( u );
			}
		}
	}
}

TEST_F( HotkeyBinderTest, PauseInANetworkGameOnlyWithPausesLeft ) {
	Build( 0, true );
	Tap( DIK_PAUSE );
	ASSERT_EQ( Ids(), ( std::vector<uint32_t>{ CMD_PAUSE_REQUEST } ) );
	EXPECT_EQ( Commands()[0].second[0], 0 ) << "the local slot";
	g_GameCommandQueue.Reset();
	g_fake.pausesLeft = 0;
	Tap( DIK_PAUSE );
	EXPECT_TRUE( Ids().empty() ) << "no pauses left";
	// Pauses are available again, so only the running pause can be the reason for the refusal.
	g_fake.pausesLeft = 2;
	g_fake.paused = true;
	Tap( DIK_PAUSE );
	EXPECT_TRUE( Ids().empty() ) << "already paused";
}

TEST_F( HotkeyBinderTest, QuickSaveOnlyOutsideNetworkGamesAndOnlyInsideSaves ) {
	// The binding stays in the key table across both builds, so the same key is tried in both
	// kinds of game.
	g_KeyBindingTable.Set( 146, DIK_A, 1, 0 );
	Build( 0, true );
	Tap( DIK_A );
	EXPECT_TRUE( g_fake.saved.empty() ) << "a network game";
	Build( 0, false );
	Tap( DIK_A );
	EXPECT_EQ( g_fake.saved, ( std::vector<std::string>{ "C:\\Game\\Saves\\Ann\\QuickSave.sav" } ) );

	// The profile name becomes one folder in the path. An empty name, the dot names, and names
	// with a separator or a drive colon would lead somewhere other than a folder of their own
	// under Saves.
	const char16_t *refused[] = { u"", u".", u"..", u"a\\b", u"a/b", u"C:x", u"..\\up" };
	for ( const char16_t *name : refused ) {
		Q_String out( u"unchanged" );
		EXPECT_FALSE( hotkeys::QuickSavePath( Q_String( u"C:\\Game" ), Q_String( name ), out ) );
		// A refusal leaves the caller's string as it was.
		EXPECT_STREQ( out.GetNarrow(), "unchanged" );
	}
	Q_String out;
	// A dot inside a longer name is allowed; only the names that consist of dots are special.
	EXPECT_TRUE( hotkeys::QuickSavePath( Q_String( u"B" ), Q_String( u"a.b" ), out ) );
}

TEST_F( HotkeyBinderTest, TrainingAndResearchAtTheOwnBuilding ) {
	g_fake.buildingSelected = true;
	// Four different bytes, so the check on the payload also shows their order.
	g_fake.building.handle = 0x01020304u;
	g_fake.building.owner = 0;
	g_fake.building.type = 12;
	g_KeyBindingTable.Set( 99, DIK_A, 1, 0 );  // context 5: unit 50
	g_KeyBindingTable.Set( 132, DIK_A, 1, 0 ); // context 11: technique 33
	g_KeyBindingTable.Set( 210, DIK_A, 1, 0 ); // context 18: side 1's first of 37 to 39
	Build( 5 );
	Tap( DIK_A );
	auto cmds = Commands();
	ASSERT_EQ( cmds.size(), 1u );
	EXPECT_EQ( cmds[0].first, uint32_t( CMD_QUEUE_PRODUCTION ) );
	// Unit type 50 as two bytes, low byte first, then 1 for a unit (a technique sends 2 in this
	// place, see below), then the building's handle, low byte first. Only these eight bytes are
	// compared.
	const std::vector<uint8_t> expected = { 50, 0, 1, 0, 0x04, 0x03, 0x02, 0x01 };
	EXPECT_EQ( std::vector<uint8_t>( cmds[0].second.begin(), cmds[0].second.begin() + 8 ), expected );

	g_GameCommandQueue.Reset();
	// Each refusal changes one condition and restores it before the next, so the two cannot hide
	// each other.
	g_fake.building.owner = 1;
	Tap( DIK_A );
	g_fake.building.owner = 0;
	g_fake.building.underConstruction = true;
	Tap( DIK_A );
	g_fake.building.underConstruction = false;
	EXPECT_TRUE( Ids().empty() ) << "another player's building, an unfinished one";

	// No new Build is needed: it fills every context, and this only picks another one.
	g_HotkeyBinder.SetBaseContext( 11 );
	// Static, so that the lambda can read it without a capture and follow its later changes.
	static int32_t s_researchBuilding = -1; // technique 33 enabled for no building type
	g_HotkeyServices.getResearchBuilding = []( int32_t technique ) { return technique == 33 ? s_researchBuilding : -1; };
	Tap( DIK_A );
	s_researchBuilding = 9;
	Tap( DIK_A );
	EXPECT_TRUE( Ids().empty() ) << "not enabled for a building type, enabled for another type than the selected one";
	s_researchBuilding = 12;
	Tap( DIK_A );
	cmds = Commands();
	ASSERT_EQ( cmds.size(), 1u );
	EXPECT_EQ( cmds[0].second[0], 33 ) << "the first level";
	EXPECT_EQ( cmds[0].second[2], 2 );
	g_GameCommandQueue.Reset();
	// With 33 owned the key moves on to its successor 34, which needs level 5 while the player has
	// level 1.
	g_fake.researched = { 33 };
	Tap( DIK_A );
	EXPECT_TRUE( Ids().empty() ) << "owned, and the next level needs a higher player level";
	g_fake.techLevel = 5;
	Tap( DIK_A );
	cmds = Commands();
	ASSERT_EQ( cmds.size(), 1u );
	EXPECT_EQ( cmds[0].second[0], 34 ) << "the next level once it is in reach";

	g_GameCommandQueue.Reset();
	g_HotkeyBinder.SetBaseContext( 18 );
	Tap( DIK_A );
	EXPECT_TRUE( Ids().empty() ) << "side 1 with none of 37, 38, 39 offered";
	// Only the middle type is offered, so the handler has to pass over 37 and settle on 38.
	g_GameConsoleServices.isUnitTypeOffered = []( int32_t t, int32_t ) { return t == 38; };
	Tap( DIK_A );
	cmds = Commands();
	ASSERT_EQ( cmds.size(), 1u );
	EXPECT_EQ( cmds[0].second[0], 38 );
}

TEST_F( HotkeyBinderTest, SkipAndScriptKeysGoOutAsScriptInput ) {
	Build( HotkeyBinder::CONTEXT_SCRIPT );
	Tap( DIK_ESCAPE );
	Tap( DIK_SPACE );
	// This command arrives as SCRIPT_NEXT_KEY, after the skip that Escape sent.
	Tap( 0x34, { DIK_LCONTROL } ); // period
	const auto cmds = Commands();
	ASSERT_EQ( cmds.size(), 2u ) << "Escape skips, Space takes no action";
	EXPECT_EQ( cmds[0].first, uint32_t( CMD_SCRIPT_INPUT ) );
	EXPECT_EQ( cmds[0].second[0], hotkeys::SCRIPT_SKIP );
	EXPECT_EQ( cmds[1].second[0], hotkeys::SCRIPT_NEXT_KEY );
	g_GameCommandQueue.Reset();
	Build( 0 );
	input::InjectKey( DIK_UP, true );
	Frame( 10 );
	EXPECT_TRUE( g_GameCamera.Keys().up );
	EXPECT_EQ( g_KeyBindingTable.keyboardScrolled, 1 );
	// Shift goes down before Up is released, so the release comes under a different modifier slot
	// than the press. Unless it still reached the scroll action, the camera would keep moving.
	input::InjectKey( DIK_LSHIFT, true );
	input::InjectKey( DIK_UP, false );
	Frame( 10 );
	input::InjectKey( DIK_LSHIFT, false );
	Frame( 10 );
	EXPECT_FALSE( g_GameCamera.Keys().up ) << "released under another modifier set";
	EXPECT_EQ( Ids(), ( std::vector<uint32_t>{ CMD_SCRIPT_INPUT, CMD_SCRIPT_INPUT } ) );
}

TEST_F( HotkeyBinderTest, LatchesAndQuickMessages ) {
	g_KeyBindingTable.Set( 106, DIK_A, 1, 0 );
	g_KeyBindingTable.Set( 224, 0x10, 1, 0 );
	// Clears what may be left in the latches, so a 1 afterwards can only come from the tap.
	g_KeyBindingTable.ClearLatches();
	Build( 2 );
	Tap( DIK_A );
	EXPECT_EQ( g_KeyBindingTable.ctrlLatch, 1 );
	g_KeyBindingTable.ClearLatches();
	Tap( 0x10 );
	EXPECT_TRUE( Ids().empty() ) << "quick messages only in network games";
	Build( 2, true );
	Tap( 0x10 );
	const auto cmds = Commands();
	ASSERT_EQ( cmds.size(), 1u );
	EXPECT_EQ( cmds[0].first, uint32_t( CMD_TEAM_ALERT ) );
	EXPECT_EQ( cmds[0].second[0], 1 );
}

TEST_F( HotkeyBinderTest, KeysWhileAnotherThreadBuildsReachTheirHandlerOnce ) {
	g_KeyBindingTable.Set( 83, DIK_A, 1, 0 );
	Build( 0 );
	static std::atomic<int> s_calls{ 0 };
	s_calls = 0;
	// Counts the calls and stores no value. The volume therefore stays at 0.5 and does not reach
	// its upper limit, however many taps arrive.
	g_GameInterfaceServices.setMusicVolume = []( float ) { s_calls++; };
	std::atomic<bool> done{ false };
	// Rebuilds the bindings over and over while the main thread taps and switches contexts, so
	// taps meet the records at different stages of a rebuild.
	std::thread		  loader( [&done] {
		  while ( !done ) {
			  g_HotkeyBinder.Build( 1, false );
			  std::this_thread::yield(); // a loaded machine would otherwise starve the taps of the lock
		  }
	  } );
	constexpr int	  TAPS = 200;
	for ( int i = 0; i < TAPS; i++ ) {
		Tap( DIK_A );
		g_HotkeyBinder.PushInputContext( i % 2 == 0 ? 2 : 3 ); // contexts that bind A to the same action
		g_HotkeyBinder.PopInputContext();
	}
	// Set before the join, as the loader loops until it sees this flag.
	done = true;
	loader.join();
	// Winner walks the record directly, so it is called only once the other thread has ended.
	EXPECT_EQ( Winner( 0, DIK_A, true, 0 ), 83 );
	Tap( DIK_A );
	// One call for each of the 200 taps and one for the last, 201 in all: a lost press would give
	// fewer and a doubled one more.
	EXPECT_EQ( s_calls.load(), TAPS + 1 );
}

TEST( HeroPortraitTest, FilledInOrderWithoutDuplicates ) {
	hotkeys::ClearHeroPortraits();
	// The second 7 is ignored as a duplicate. The five different types 7, 3, 9, 1 and 4 fill the
	// list, so 8 finds no place.
	for ( int32_t t : { 7, 7, 3, 9, 1, 4, 8 } ) {
		hotkeys::AddHeroPortrait( t );
	}
	const int32_t expected[] = { 7, 3, 9, 1, 4 };
	for ( int32_t i = 0; i < 5; i++ ) {
		EXPECT_EQ( hotkeys::GetHeroPortrait( i ), expected[i] );
	}
	// An index past the last place gives -1.
	EXPECT_EQ( hotkeys::GetHeroPortrait( 5 ), -1 );
	// The list is global and this test has no fixture to empty it.
	hotkeys::ClearHeroPortraits();
}

} // namespace
