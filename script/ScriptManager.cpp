/*
 * Loads the battle scripts' libraries, runs them once per simulation step and keeps the state they
 * share: the skip flags, the countdown, the enabled event kinds, the input latches and the named
 * objects. LoadScript binds a library's exports to a BattleScriptInterface; Update then drives the
 * thread scheduler and each interface's event pass, and UnloadAll ends the scripts before their
 * libraries go. Save and Load walk the same sections in the same order, with the loaded scripts in
 * list order, so a change to one needs its match in the other. AddToStateHash covers state that
 * the simulation depends on.
 */
#include "script/ScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "app/GameClock.h"
#include "app/SavedClassVersions.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptServices.h"
#include "script/ScriptGroupTable.h"
#include "script/ScriptThreadScheduler.h"
#include "script/ScriptEvent.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"

ScriptManager g_ScriptManager;

namespace {

// A plain file name: letters, digits, '_', '-', '.', no leading '.', at most 64 characters.
bool IsPlainScriptName( const Q_String &name ) {
	if ( name.IsEmpty() || name.GetLength() > ScriptManager::MAX_SCRIPT_NAME || name[0] == u'.' ) {
		return false;
	}
	for ( unsigned int i = 0; i < name.GetLength(); i++ ) {
		const char16_t c = name[i];
		const bool	   ok = ( c >= u'a' && c <= u'z' ) || ( c >= u'A' && c <= u'Z' ) || ( c >= u'0' && c <= u'9' ) || c == u'_' || c == u'-' ||
						c == u'.';
		if ( !ok ) {
			return false;
		}
	}
	return true;
}

} // namespace

/*
================
ScriptManager::Init
================
*/
bool ScriptManager::Init() {
	// A second Init starts by unloading the scripts of the first, so no library is left loaded
	// without an entry.
	Kill();
	skipping = false;
	userSkip = false;
	skipLatched = false;
	userSkipEnabled = true;
	ClearTables();
	currentScriptName.Clear();
	scriptKey1 = false;
	scriptKey2 = false;
	eventTypes.Create( NUM_EVENT_TYPES );
	eventTypes.SetAll();
	activeBoundary = 0;
	initialised = true;
	return true;
}

/*
================
ScriptManager::Kill
================
*/
void ScriptManager::Kill() {
	// Runs before the tables and the countdown are cleared, since each script's Abort may still
	// use them.
	UnloadAll();
	ClearTables();
	skipping = false;
	userSkip = false;
	skipLatched = false;
	currentScriptName.Clear();
	activeBoundary = 0;
	KillCountdown();
	eventTypes.Free();
	initialised = false;
}

/*
================
ScriptManager::Reset
================
*/
void ScriptManager::Reset() {
	// Unlike Kill, this leaves initialised as it is and ends with every event kind switched on, so
	// scripts can be loaded again straight away.
	currentScriptName.Clear();
	UnloadAll();
	ClearTables();
	KillCountdown();
	activeBoundary = 0;
	scriptKey1 = false;
	scriptKey2 = false;
	for ( ScriptInputLatch &l : inputLatches ) {
		l = ScriptInputLatch();
	}
	skipping = false;
	userSkip = false;
	skipLatched = false;
	userSkipEnabled = true;
	if ( eventTypes.GetSize() != NUM_EVENT_TYPES ) {
		eventTypes.Create( NUM_EVENT_TYPES );
	}
	eventTypes.SetAll();
}

void ScriptManager::ClearTables() {
	objectNames.clear();
	mapWaypoints.clear();
	cameraWaypoints.clear();
	cameraPaths.clear();
	cameraBoundaries.clear();
}

/*
================
ScriptManager::BuildLibraryPath

The name's extension is dropped, "_Demo" appended and ".DLL" added.
================
*/
bool ScriptManager::BuildLibraryPath( const Q_String &name, Q_String &path ) {
	// Emptied before the name test, so a refused name leaves an empty path. "Mission1.dll" becomes
	// "Scripts\Mission1_Demo.DLL" below the base directory.
	path.Clear();
	if ( !IsPlainScriptName( name ) ) {
		return false;
	}
	Q_String base;
	GetBaseDirectory( base );
	path = base;
	if ( path.IsEmpty() || path[path.GetLength() - 1] != u'\\' ) {
		path.AppendWide( u"\\" );
	}
	path.AppendWide( u"Scripts\\" );
	path.Append( name );
	path.RemoveExtension();
	path.AppendWide( u"_Demo" );
	// A dot counts as an extension only after the last backslash. In
	// "C:\game.v2\Scripts\Mission1_Demo" the last dot belongs to a directory, so ".DLL" is still
	// added. A name with an inner dot, such as "a.b.c", ends as "a.b_Demo" and gets nothing more.
	const int dot = path.FindCharReverse( u'.' );
	const int slash = path.FindCharReverse( u'\\' );
	if ( dot <= slash ) {
		path.AppendWide( u".DLL" );
	} else if ( dot == static_cast<int>( path.GetLength() ) - 1 ) {
		path.AppendWide( u"DLL" );
	}
	return true;
}

/*
================
ScriptManager::LoadScript
================
*/
ScriptManager::LoadedScript *ScriptManager::LoadScript( const Q_String &name, bool runSetup ) {
	// Set before anything can fail, so the name stands even when null is returned.
	currentScriptName = name;
	Q_String path;
	if ( !BuildLibraryPath( name, path ) ) {
		return nullptr;
	}
	win::HMODULE module = win::LoadLibraryA( path.GetNarrow() );
	// The library's start code runs inside LoadLibraryA and can alter the floating-point control
	// state, so the mode is set again before the simulation goes on, whether or not the load
	// succeeded.
	SetFloatingPointMode();
	if ( module == nullptr ) {
		return nullptr;
	}
	// An export the library lacks comes back null and is handed to the interface as null; it does
	// not fail the load.
	win::FARPROC		   setup = win::GetProcAddress( module, "Setup" );
	win::FARPROC		   event = win::GetProcAddress( module, "Event" );
	win::FARPROC		   skip = win::GetProcAddress( module, "Skip" );
	win::FARPROC		   abort = win::GetProcAddress( module, "Abort" );
	win::FARPROC		   save = win::GetProcAddress( module, "Save" );
	win::FARPROC		   load = win::GetProcAddress( module, "Load" );
	BattleScriptInterface *iface = new BattleScriptInterface;
	iface->Init();
	iface->SetSetupFunction( reinterpret_cast<BattleScriptInterface::SetupFunc>( setup ) );
	iface->SetEventFunction( reinterpret_cast<BattleScriptInterface::EventFunc>( event ) );
	iface->SetSkipFunction( reinterpret_cast<BattleScriptInterface::SkipFunc>( skip ) );
	iface->SetAbortFunction( reinterpret_cast<BattleScriptInterface::AbortFunc>( abort ) );
	iface->SetSaveFunction( reinterpret_cast<BattleScriptInterface::SaveFunc>( save ) );
	iface->SetLoadFunction( reinterpret_cast<BattleScriptInterface::LoadFunc>( load ) );
	// Setup runs before the entry joins the list, so during the call GetScriptIndex answers -1 for
	// this interface.
	if ( runSetup ) {
		iface->CallSetup();
	}
	LoadedScript *entry = new LoadedScript{ module, iface };
	scripts.push_back( entry );
	return entry;
}

/*
================
ScriptManager::UnloadAll

Each script's blocked calls are ended and its Abort run before its library
goes; no call of it stays queued.
================
*/
void ScriptManager::UnloadAll() {
	// Takes the front entry until none is left, so scripts end in the order they were loaded.
	while ( !scripts.empty() ) {
		LoadedScript *entry = scripts.front();
		// Abort is code of the library, and parked calls may resume into it, so both are dealt
		// with before FreeLibrary. The interface is deleted after them because both steps still
		// use it.
		entry->iface->CallAbort();
		g_ScriptThreadScheduler.KillParkedCalls( entry->iface );
		win::FreeLibrary( entry->module );
		delete entry->iface;
		scripts.erase( scripts.begin() );
		delete entry;
	}
}

// The index is the position in load order. It holds while the list stands: UnloadAll removes from
// the front, which moves later scripts down by one. The -1 for an unlisted interface turns into
// null in GetScriptByIndex.
int32_t ScriptManager::GetScriptIndex( const BattleScriptInterface *iface ) const {
	for ( size_t i = 0; i < scripts.size(); i++ ) {
		if ( scripts[i]->iface == iface ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

BattleScriptInterface *ScriptManager::GetScriptByIndex( int32_t index ) const {
	if ( index < 0 || index >= static_cast<int32_t>( scripts.size() ) ) {
		return nullptr;
	}
	return scripts[static_cast<size_t>( index )]->iface;
}

/*
================
ScriptManager::Update

The script update of one step: a latched skip, the countdown, the
scheduler, the event passes, then a requested switch of libraries.
================
*/
void ScriptManager::Update() {
	if ( skipLatched ) {
		// Cleared before the skip runs, so one request gives one skip, even when RunUserSkip
		// refuses it.
		skipLatched = false;
		RunUserSkip();
	}
	// The test is strict: a countdown of 5000 ms begun at 10000 still exists at 15000, with 0
	// remaining, and is removed at the first step past that time. A paused countdown is not
	// removed here.
	if ( countdownState == COUNTDOWN_RUNNING && g_GameClock.GetGameTime() > countdownStart + countdownDuration ) {
		KillCountdown();
	}
	g_ScriptThreadScheduler.Step();
	// The size is read again on each pass, so a script appended during an Update gets its own
	// Update in the same step.
	for ( size_t i = 0; i < scripts.size(); i++ ) {
		scripts[i]->iface->Update();
	}
	// Left until last because a switch of libraries deletes interfaces, which must not happen
	// while the loop above is walking them.
	g_ScriptThreadScheduler.ProcessPendingLoad();
}

/*
================
ScriptManager::RunUserSkip

The blocked event call runs through its waits, at most MAX_SKIP_STEPS steps.
================
*/
void ScriptManager::RunUserSkip() {
	// A skip needs an event call that is blocked in a wait; without one the request is dropped and
	// the flags stay untouched.
	if ( !userSkipEnabled || !g_ScriptThreadScheduler.HasParkedEventCall() ) {
		return;
	}
	SetSkipState( true, true );
	// Ends early once a step has cleared skipping. The step limit keeps a script that never
	// finishes its waits from holding the game here.
	for ( uint32_t i = 0; i < MAX_SKIP_STEPS && skipping; i++ ) {
		g_ScriptThreadScheduler.Step();
	}
	// Runs after either ending, so the flags are off and the dialogue hook for normal play is
	// called.
	SetSkipState( false, false );
}

/*
================
ScriptManager::SetSkipState

The flags are simulation state; what the dialogue does with them is presentation.
================
*/
void ScriptManager::SetSkipState( bool skip, bool user ) {
	skipping = skip;
	userSkip = user;
	// Three cases: ending a skip restores the dialogue, a player's skip silences it, and a skip
	// not made by the player stops its lines. A null hook is passed over and the flags change all
	// the same.
	void ( *dialogue )() = !skip ? g_ScriptServices.restoreDialogue : ( user ? g_ScriptServices.silenceDialogue : g_ScriptServices.stopDialogueLines );
	if ( dialogue != nullptr ) {
		dialogue();
	}
}

/*
================
ScriptManager::FadeHiddenUnits

Once per frame: units a script hid with fading are drawn fading out over their first second hidden.
================
*/
void ScriptManager::FadeHiddenUnits() {
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	for ( Unit *u = g_UnitManager.GetFirstHiddenUnit(); u != nullptr; u = UnitManagerClass::GetNextHiddenUnit( u ) ) {
		// Here storedTime is the game time at which the unit was hidden.
		const uint32_t elapsed = now - u->storedTime;
		if ( u->storedMode != UnitManagerClass::HIDE_FADING || elapsed >= UnitManagerClass::HIDE_FADE_MS ) {
			continue;
		}
		// Falls in a straight line from 1: with a HIDE_FADE_MS of 1000, a unit hidden for 250 ms
		// is drawn at 0.75. Units at or past the full time were skipped above, so the value stays
		// above 0.
		g_UnitManager.SetLimboFade( u, 1.0f - static_cast<float>( elapsed ) / static_cast<float>( UnitManagerClass::HIDE_FADE_MS ) );
		g_UnitManager.DrawLimboUnit( u );
	}
}

void ScriptManager::SetEventTypeEnabled( uint32_t kind, bool on ) {
	if ( kind < eventTypes.GetSize() ) {
		eventTypes.SetBit( kind, on );
	}
}

bool ScriptManager::IsEventTypeEnabled( uint32_t kind ) const {
	// A kind beyond the set counts as off, so ScriptEvent::Check does not finish records of such a
	// kind.
	return kind < eventTypes.GetSize() && eventTypes.GetBit( kind );
}

/*
================
ScriptManager countdown
================
*/
void ScriptManager::StartCountdown( uint32_t ms, const Q_String &text ) {
	// Replaces a countdown already under way, paused or not.
	countdownStart = g_GameClock.GetGameTime();
	countdownDuration = ms;
	countdownState = COUNTDOWN_RUNNING;
	countdownText = text;
}

void ScriptManager::KillCountdown() {
	countdownStart = 0;
	countdownDuration = 0;
	countdownState = COUNTDOWN_NONE;
	countdownText.Clear();
}

void ScriptManager::PauseCountdown() {
	// Both changes apply from one state alone, so pausing or unpausing without a countdown does
	// not create one.
	if ( countdownState == COUNTDOWN_RUNNING ) {
		countdownState = COUNTDOWN_PAUSED;
	}
}

void ScriptManager::UnpauseCountdown() {
	if ( countdownState == COUNTDOWN_PAUSED ) {
		countdownState = COUNTDOWN_RUNNING;
	}
}

uint32_t ScriptManager::GetCountdownRemaining() const {
	if ( countdownState == COUNTDOWN_NONE ) {
		return 0;
	}
	const uint32_t end = countdownStart + countdownDuration;
	const uint32_t now = g_GameClock.GetGameTime();
	// The comparison comes first because the values are unsigned: past the end the difference
	// would wrap to a huge time.
	return end > now ? end - now : 0;
}

void ScriptManager::SetCountdownRemaining( uint32_t ms ) {
	if ( countdownState != COUNTDOWN_NONE ) {
		// The start stays and the duration is worked out so that the end falls ms from now. With a
		// start of 1000, a time of 4000 and 5000 ms asked for, the duration becomes 8000 and the
		// end 9000.
		countdownDuration = g_GameClock.GetGameTime() + ms - countdownStart;
	}
}

void ScriptManager::PressScriptKey1() {
	// A press replaces the other key, so presses leave just the latest one set.
	ClearScriptKeys();
	scriptKey1 = true;
}

void ScriptManager::PressScriptKey2() {
	ClearScriptKeys();
	scriptKey2 = true;
}

void ScriptManager::ClearScriptKeys() {
	scriptKey1 = false;
	scriptKey2 = false;
}

// Has to agree with a default-made latch. AddToStateHash leaves out slots that are clear, so a
// field added to the latch needs its test here or a change to it alone would go unhashed.
bool ScriptInputLatch::IsClear() const {
	return !nextKey && !prevKey && !keyboardScroll && !fatePowers && minimap[0] == 0.0f && minimap[1] == 0.0f && minimap[2] == 0.0f &&
		   placingBuilding == -1 && targetingSpell == -1 && locationOnScreen == -1;
}

// The gate for both WantsScriptInput and SetInputLatch. A kind added here also needs its own case
// in SetInputLatch, whose default case sets fatePowers.
bool ScriptManager::IsScriptInputKind( uint32_t kind ) {
	switch ( kind ) {
		case BSE_LOCATION_ON_SCREEN:
		case BSE_NEXT_KEY:
		case BSE_PREV_KEY:
		case BSE_PLAYER_SCROLLED_WITH_KEYBOARD:
		case BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT:
		case BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE:
		case BSE_WARPOST_PLACEMENT_STARTED:
		case BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE:
		case BSE_FATE_POWERS_ACTIVATED:
			return true;
		default:
			return false;
	}
}

void ScriptManager::CollectLocationsInView( bool ( *inView )( const Q_Vector &centre, float radius ),
											std::vector<uint32_t> &out ) const {
	out.clear();
	for ( const LoadedScript *entry : scripts ) {
		for ( const ScriptEvent *e : entry->iface->GetEvents() ) {
			// The record starts with x, y, radius and id, four bytes each; a block under 16 bytes
			// cannot hold them.
			if ( e->GetType() != BSE_LOCATION_ON_SCREEN || e->GetSize() < 16 ) {
				continue;
			}
			float	 xyr[3];
			uint32_t id = 0;
			std::memcpy( xyr, e->GetBlock(), sizeof( xyr ) );
			std::memcpy( &id, e->GetBlock() + sizeof( xyr ), sizeof( id ) );
			// An id already found is not tested again. Two records sharing an id report it once,
			// and the second is still tried when the first was out of view.
			if ( !std::isfinite( xyr[0] ) || !std::isfinite( xyr[1] ) || !std::isfinite( xyr[2] ) ||
				 std::find( out.begin(), out.end(), id ) != out.end() ) {
				continue;
			}
			// The record carries no height, so the ground below the point supplies z.
			if ( inView( Q_Vector( xyr[0], xyr[1], UnitGroundHeight( xyr[0], xyr[1] ) ), xyr[2] ) ) {
				out.push_back( id );
			}
		}
	}
}

bool ScriptManager::WantsScriptInput( uint32_t kind ) const {
	if ( !IsScriptInputKind( kind ) ) {
		return false;
	}
	for ( const LoadedScript *entry : scripts ) {
		if ( entry->iface->HasEventOfType( kind ) ) {
			return true;
		}
	}
	return false;
}

/*
================
ScriptManager::SetInputLatch

Value: the location record's id (43), the building type placed (90, 91; -1
none), the spell targeted (95; -1 none), set or clear (85, 101); the point
(86; the origin clears it).
================
*/
bool ScriptManager::SetInputLatch( int32_t slot, uint32_t kind, int32_t value, float x, float y, float z ) {
	// A refusal returns false and leaves the slot's latch as it was.
	if ( slot < 0 || slot > 9 || !IsScriptInputKind( kind ) ) {
		return false;
	}
	ScriptInputLatch &l = inputLatches[slot];
	switch ( kind ) {
		case BSE_LOCATION_ON_SCREEN:
			l.locationOnScreen = value;
			break;
		case BSE_NEXT_KEY:
			// The value plays no part for the two key kinds: the call can set them but not clear
			// them. ClearKeyLatches does that for all slots.
			l.nextKey = true;
			break;
		case BSE_PREV_KEY:
			l.prevKey = true;
			break;
		case BSE_PLAYER_SCROLLED_WITH_KEYBOARD:
			l.keyboardScroll = value != 0;
			break;
		case BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT:
			// Tested before any coordinate is stored, so a bad point cannot leave half of itself
			// behind.
			if ( !std::isfinite( x ) || !std::isfinite( y ) || !std::isfinite( z ) ) {
				return false;
			}
			l.minimap[0] = x;
			l.minimap[1] = y;
			l.minimap[2] = z;
			break;
		case BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE:
		case BSE_WARPOST_PLACEMENT_STARTED:
			// Negative values fold into -1, the value IsClear tests for; 0 is kept as a type.
			l.placingBuilding = value < 0 ? -1 : value;
			break;
		case BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE:
			l.targetingSpell = value < 0 ? -1 : value;
			break;
		default:
			l.fatePowers = value != 0;
			break;
	}
	return true;
}

// The other latches keep their values until SetInputLatch or Reset changes them.
void ScriptManager::ClearKeyLatches() {
	for ( ScriptInputLatch &l : inputLatches ) {
		l.nextKey = false;
		l.prevKey = false;
	}
}

/*
================
ScriptManager::Save
================
*/
bool ScriptManager::Save( Q_File &file ) const {
	if ( !g_ScriptThreadScheduler.SaveDeferredCalls( file ) ) {
		return false;
	}
	// Neither a script count nor names are written, so Load relies on the same scripts being
	// loaded in the same order.
	for ( const LoadedScript *entry : scripts ) {
		if ( !entry->iface->Save( file ) ) {
			return false;
		}
	}
	{
		Q_ByteWriter out( file );
		out.WriteU32( static_cast<uint32_t>( objectNames.size() ) );
		for ( const ScriptObjectName &n : objectNames ) {
			out.WriteU32( n.handle );
			out.WriteString( n.name );
		}
		out.WriteU32( countdownStart );
		out.WriteU32( countdownDuration );
		out.WriteU32( static_cast<uint32_t>( countdownState ) );
		out.WriteString( countdownText );
		// The event kinds below go straight to the file, so the buffered bytes have to be out
		// first to keep the sections in order.
		if ( !out.Flush() || !out.IsOk() ) {
			return false;
		}
	}
	if ( !eventTypes.WriteToFile( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU32( activeBoundary );
	return out.Flush() && out.IsOk();
}

/*
================
ScriptManager::SaveContinuation
================
*/
bool ScriptManager::SaveContinuation( Q_File &file ) const {
	// The format number comes first, and LoadContinuation refuses any other than 1. The flags and
	// latch fields follow in an order that function repeats, so the two change together.
	Q_ByteWriter out( file );
	out.WriteU32( 1 );
	for ( const bool flag : { skipping, userSkip, skipLatched, scriptKey1, scriptKey2 } ) {
		out.WriteBool( flag );
	}
	for ( const ScriptInputLatch &l : inputLatches ) {
		for ( const bool flag : { l.nextKey, l.prevKey, l.keyboardScroll, l.fatePowers } ) {
			out.WriteBool( flag );
		}
		out.WriteFloatArray( l.minimap, 3 );
		out.WriteS32( l.placingBuilding );
		out.WriteS32( l.targetingSpell );
		out.WriteS32( l.locationOnScreen );
	}
	return out.Flush() && out.IsOk();
}

bool ScriptManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	bool		 flags[5] = {};
	if ( !in.ReadU32( version ) || version != 1 ) {
		return false;
	}
	// Single results are not tested; the reader keeps a failure, and IsOk below catches it for the
	// whole run.
	for ( bool &flag : flags ) {
		in.ReadBool( flag );
	}
	ScriptInputLatch latches[10];
	for ( ScriptInputLatch &l : latches ) {
		in.ReadBool( l.nextKey );
		in.ReadBool( l.prevKey );
		in.ReadBool( l.keyboardScroll );
		in.ReadBool( l.fatePowers );
		in.ReadFloatArray( l.minimap, 3 );
		in.ReadS32( l.placingBuilding );
		in.ReadS32( l.targetingSpell );
		in.ReadS32( l.locationOnScreen );
		if ( !std::isfinite( l.minimap[0] ) || !std::isfinite( l.minimap[1] ) || !std::isfinite( l.minimap[2] ) ) {
			return false; // as the command refuses them
		}
	}
	if ( !in.IsOk() ) {
		return false;
	}
	// The members are set only now that everything was read and accepted, so a failed load leaves
	// the old state whole.
	skipping = flags[0];
	userSkip = flags[1];
	skipLatched = flags[2];
	scriptKey1 = flags[3];
	scriptKey2 = flags[4];
	std::copy( std::begin( latches ), std::end( latches ), std::begin( inputLatches ) );
	return true;
}

/*
================
ScriptManager::Load
================
*/
bool ScriptManager::Load( Q_File &file ) {
	return Load( file, static_cast<uint32_t>( GetSavedClassVersion( SAVED_SCRIPT_MANAGER ) ) );
}

// A failure returns at once, and sections read before it stay loaded.
bool ScriptManager::Load( Q_File &file, uint32_t version ) {
	if ( !g_ScriptThreadScheduler.LoadDeferredCalls( file ) ) {
		return false;
	}
	// Files before version 2 hold a list of eight-byte pairs here, which is stepped over: 3 pairs
	// skip 24 bytes. The 64-bit product cannot wrap for a 32-bit count.
	if ( version < 2 ) {
		Q_ByteReader in( file );
		uint32_t	 pairs = 0;
		if ( !in.ReadCount( pairs, 8 ) || !in.Skip( static_cast<uint64_t>( pairs ) * 8 ) ) {
			return false;
		}
	}
	for ( LoadedScript *entry : scripts ) {
		if ( !entry->iface->Load( file ) ) {
			return false;
		}
	}
	{
		Q_ByteReader in( file );
		uint32_t	 count = 0;
		if ( !in.ReadCount( count, 4 + 6 ) ) {
			return false;
		}
		objectNames.clear();
		for ( uint32_t i = 0; i < count; i++ ) {
			ScriptObjectName n;
			if ( !in.ReadU32( n.handle ) || !in.ReadString( n.name ) ) {
				return false;
			}
			objectNames.push_back( n );
		}
		uint32_t state = 0;
		if ( !in.ReadU32( countdownStart ) || !in.ReadU32( countdownDuration ) || !in.ReadU32( state ) || !in.ReadString( countdownText ) ) {
			return false;
		}
		countdownState = static_cast<int32_t>( state );
	}
	if ( !eventTypes.ReadFromFile( file ) ) {
		return false;
	}
	// The boundary is in files from version 3 on; for older ones the current value is set again.
	uint32_t boundary = activeBoundary;
	if ( version > 2 ) {
		Q_ByteReader in( file );
		if ( !in.ReadU32( boundary ) ) {
			return false;
		}
	}
	SetActiveCameraBoundary( boundary );
	// The set read from the file may cover another number of kinds, so its size is brought to
	// NUM_EVENT_TYPES.
	eventTypes.Resize( NUM_EVENT_TYPES, false );
	return true;
}

/*
================
ScriptManager::AddToStateHash
================
*/
void ScriptManager::AddToStateHash( StateHash &hash ) const {
	hash.AddBool( skipping );
	hash.AddBool( userSkip );
	hash.AddBool( skipLatched );
	hash.AddU32( countdownStart );
	hash.AddU32( countdownDuration );
	hash.AddI32( countdownState );
	hash.AddBool( scriptKey1 );
	hash.AddBool( scriptKey2 );
	// Only the slots whose latch is not clear: a game without script input hashes as before.
	for ( int32_t i = 0; i < 10; i++ ) {
		const ScriptInputLatch &l = inputLatches[i];
		if ( l.IsClear() ) {
			continue;
		}
		// The slot number goes in with the latch, so the same input in slot 2 and in slot 3 gives
		// different hashes.
		hash.AddI32( i );
		hash.AddBool( l.nextKey );
		hash.AddBool( l.prevKey );
		hash.AddBool( l.keyboardScroll );
		hash.AddBool( l.fatePowers );
		hash.AddFloat( l.minimap[0] );
		hash.AddFloat( l.minimap[1] );
		hash.AddFloat( l.minimap[2] );
		hash.AddI32( l.placingBuilding );
		hash.AddI32( l.targetingSpell );
		hash.AddI32( l.locationOnScreen );
	}
	for ( uint32_t i = 0; i < NUM_EVENT_TYPES; i++ ) {
		// Asks through the bounds-checked getter, so a set that is too small or freed still adds
		// one value per kind.
		hash.AddBool( IsEventTypeEnabled( i ) );
	}
	hash.AddU32( activeBoundary );
	hash.AddU32( static_cast<uint32_t>( objectNames.size() ) );
	for ( const ScriptObjectName &n : objectNames ) {
		hash.AddU32( n.handle );
		// The length counts 16-bit characters, so it is doubled to give bytes.
		hash.AddBytes( n.name.GetBuffer(), n.name.GetLength() * 2 );
	}
	hash.AddU32( static_cast<uint32_t>( mapWaypoints.size() ) );
	for ( const MapWaypoint &w : mapWaypoints ) {
		hash.AddFloat( w.x );
		hash.AddFloat( w.y );
		hash.AddFloat( w.z );
		hash.AddFloat( w.radius );
	}
	// The camera lists add their lengths alone; the contents of their entries do not affect the
	// hash.
	hash.AddU32( static_cast<uint32_t>( cameraWaypoints.size() ) );
	hash.AddU32( static_cast<uint32_t>( cameraPaths.size() ) );
	hash.AddU32( static_cast<uint32_t>( cameraBoundaries.size() ) );
	hash.AddU32( static_cast<uint32_t>( scripts.size() ) );
	// List order counts: the same scripts loaded in another order can hash differently.
	for ( const LoadedScript *entry : scripts ) {
		entry->iface->AddToStateHash( hash );
	}
	AddScriptGroupsToStateHash( hash );
	g_ScriptThreadScheduler.AddToStateHash( hash );
}
