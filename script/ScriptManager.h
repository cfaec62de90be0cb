#ifndef SCRIPT_SCRIPTMANAGER_H
#define SCRIPT_SCRIPTMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_BitArray.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "platform/win/Library.h"
#include "world/CameraPath.h"

class BattleScriptInterface;
class Level;
class Q_File;
class StateHash;

/*
===============================================================================

	ScriptManager

	Loads the level's mission-script library, makes its interface and drives
	the scripts once per step: a latched player skip first, the countdown,
	the scheduler's step, every script's event pass, then a script's request
	for another library. It keeps what all scripts share (skip state, the
	switch of each event kind, the visual countdown, two script keys) and the
	names the level gave its objects, waypoints and camera records, and
	writes and reads the scripts' saved-game section.

	A script name is a plain file name (letters, digits, '_', '-', '.', at
	most 64 characters, no leading '.'); any other name loads nothing.
	Name lookups compare exactly and answer the first match in table order.

===============================================================================
*/

struct ScriptObjectName {
	uint32_t handle;
	Q_String name;
};

struct MapWaypoint {
	float	 x, y, z, radius;
	Q_String name;
};

struct CameraWaypoint {
	Q_Vector position;
	Q_Vector second;
	Q_String name;
};

struct ScriptCameraPoint {
	Q_String name;
	Q_Vector vectors[3];
	uint32_t values[3];
};

struct ScriptCameraPath {
	CameraPath					   path;
	std::vector<ScriptCameraPoint> points;
};

struct CameraBoundary {
	float				  bounds[4];
	std::vector<uint16_t> cells;
	Q_String			  name;
};

// What one player's machine reported of its interface through the script-input command: the next and previous
// keys, keyboard scrolling, the last minimap click, the building being placed, the spell being targeted, the
// fate-power panel and the last registered location that came into its view. The same on every machine.
struct ScriptInputLatch {
	bool	nextKey = false;
	bool	prevKey = false;
	bool	keyboardScroll = false;
	bool	fatePowers = false;
	float	minimap[3] = { 0.0f, 0.0f, 0.0f };
	int32_t placingBuilding = -1;
	int32_t targetingSpell = -1;
	int32_t locationOnScreen = -1;

	bool IsClear() const;
};

class ScriptManager {
public:
	static constexpr uint32_t NUM_EVENT_TYPES = 103;
	static constexpr uint32_t SECTION_VERSION = 3;
	static constexpr uint32_t MAX_SCRIPT_NAME = 64;
	// The most steps one player skip runs.
	static constexpr uint32_t MAX_SKIP_STEPS = 1000;
	static constexpr int32_t  COUNTDOWN_NONE = 0;
	static constexpr int32_t  COUNTDOWN_RUNNING = 1;
	static constexpr int32_t  COUNTDOWN_PAUSED = 2;

	struct LoadedScript {
		win::HMODULE		   module;
		BattleScriptInterface *iface;
	};

	ScriptManager() = default;

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Before every game: the scripts unloaded, the tables emptied, every event kind on.
	void Reset();

	// The library path of a script name ("Scripts\<name without extension>_Demo.DLL" in the base
	// directory); false for a name that is not a plain file name.
	static bool			   BuildLibraryPath( const Q_String &name, Q_String &path );
	// Loads the library and its interface, running Setup when asked; null when it does not load.
	LoadedScript		  *LoadScript( const Q_String &name, bool runSetup );
	void				   UnloadAll();
	uint32_t			   GetScriptCount() const { return static_cast<uint32_t>( scripts.size() ); }
	int32_t				   GetScriptIndex( const BattleScriptInterface *iface ) const;
	// Null outside the list.
	BattleScriptInterface *GetScriptByIndex( int32_t index ) const;

	// Once per step.
	void Update();
	// Once per rendered frame: the fading of units hidden with mode 4.
	void FadeHiddenUnits();

	// Latches a player's skip for the next Update (a command, the same on every machine).
	void RequestUserSkip() { skipLatched = true; }
	bool IsSkipLatched() const { return skipLatched; }
	void SetUserSkipEnabled( bool on ) { userSkipEnabled = on; }
	bool IsUserSkipEnabled() const { return userSkipEnabled; }
	void SetSkipState( bool skipping, bool userSkip );
	bool IsSkipping() const { return skipping; }
	bool IsUserSkip() const { return userSkip; }

	void SetEventTypeEnabled( uint32_t kind, bool on );
	bool IsEventTypeEnabled( uint32_t kind ) const;

	// The visual countdown.
	void			StartCountdown( uint32_t ms, const Q_String &text );
	void			KillCountdown();
	void			PauseCountdown();
	void			UnpauseCountdown();
	uint32_t		GetCountdownRemaining() const;
	void			SetCountdownRemaining( uint32_t ms );
	int32_t			GetCountdownState() const { return countdownState; }
	const Q_String &GetCountdownText() const { return countdownText; }

	void PressScriptKey1();
	void PressScriptKey2();
	void ClearScriptKeys();
	bool IsScriptKey1() const { return scriptKey1; }
	bool IsScriptKey2() const { return scriptKey2; }

	// Script input (command 71) beyond the skip: whether this machine writes a kind (only while a loaded script
	// has a record of it), and the sender's latch the command sets. Kinds: 43, 62, 63, 85, 86, 90, 91, 95, 101.
	static bool				IsScriptInputKind( uint32_t kind );
	// The ids of the loaded scripts' on-screen location records whose sphere (around the ground at x, y) the
	// caller's view test passes, each id once, in script and record order. Presentation: the local view.
	void					CollectLocationsInView( bool ( *inView )( const Q_Vector &centre, float radius ),
													std::vector<uint32_t> &out ) const;
	bool					WantsScriptInput( uint32_t kind ) const;
	// False for a kind outside the list or a slot outside 0..9.
	bool					SetInputLatch( int32_t slot, uint32_t kind, int32_t value, float x, float y, float z );
	const ScriptInputLatch &GetInputLatch( int32_t slot ) const { return inputLatches[slot < 0 || slot > 9 ? 0 : slot]; }
	// Both key latches of every slot.
	void					ClearKeyLatches();

	// Name tables (ScriptNameTables.cpp).
	void								 RegisterScriptName( const Q_String &name, uint32_t handle );
	void								 GetScriptObjectID( const Q_String &name, uint32_t &handle ) const;
	void								 GetMapWaypoint( const Q_String &name, float &x, float &y, float &z ) const;
	void								 GetCameraWaypoint( const Q_String &name, Q_Vector &first, Q_Vector &second ) const;
	const CameraPath					*FindCameraPath( const Q_String &name ) const;
	int32_t								 GetCameraBoundaryID( const Q_String &name ) const;
	const CameraBoundary				*GetCameraBoundary( uint32_t index ) const;
	void								 SetActiveCameraBoundary( uint32_t index );
	uint32_t							 GetActiveCameraBoundary() const { return activeBoundary; }
	void								 LoadWaypoints();
	void								 LoadCameraWaypoints();
	void								 LoadCameraPaths();
	void								 LoadCameraBoundaries();
	// From the level given; the camera waypoint and path records are then freed from it.
	void								 LoadCameraWaypoints( Level &level );
	void								 LoadCameraPaths( Level &level );
	void								 LoadCameraBoundaries( const Level &level );
	const std::vector<ScriptObjectName> &GetObjectNames() const { return objectNames; }
	const std::vector<MapWaypoint>		&GetMapWaypoints() const { return mapWaypoints; }

	// The scripts' saved-game section; Load reads the version of the current class-version table.
	bool Save( Q_File &file ) const;
	bool Load( Q_File &file );
	bool Load( Q_File &file, uint32_t version );
	// What the section leaves out and the step hash holds: the skip flags, the script keys and every slot's input
	// latch (a continuation entry); a refused entry changes nothing.
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void AddToStateHash( StateHash &hash ) const;

private:
	void ClearTables();
	void RunUserSkip();

	bool						  initialised = false;
	bool						  skipping = false;
	bool						  userSkip = false;
	bool						  skipLatched = false;
	bool						  userSkipEnabled = true;
	std::vector<LoadedScript *>	  scripts;
	std::vector<ScriptObjectName> objectNames;
	std::vector<MapWaypoint>	  mapWaypoints;
	std::vector<CameraWaypoint>	  cameraWaypoints;
	std::vector<ScriptCameraPath> cameraPaths;
	std::vector<CameraBoundary>	  cameraBoundaries;
	Q_String					  currentScriptName;
	uint32_t					  activeBoundary = 0;
	uint32_t					  countdownStart = 0;
	uint32_t					  countdownDuration = 0;
	int32_t						  countdownState = COUNTDOWN_NONE;
	Q_String					  countdownText;
	bool						  scriptKey1 = false;
	bool						  scriptKey2 = false;
	Q_BitArray					  eventTypes;
	ScriptInputLatch			  inputLatches[10];
};

extern ScriptManager g_ScriptManager;

#endif
