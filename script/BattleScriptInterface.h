#ifndef SCRIPT_BATTLESCRIPTINTERFACE_H
#define SCRIPT_BATTLESCRIPTINTERFACE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/BSEvent.h"

class DatLoader;
class Q_File;
class Q_String;
class ScriptEvent;
class StateHash;

/*
===============================================================================

	BattleScriptInterface

	The one object a mission-script library sees: the manager makes one per
	loaded library, stores the library's six entries in it and hands it to
	every entry call; the script calls back into the game through its
	exported members (declared here by family, defined one file per family
	in script/exports/). Every entry call runs on a script thread of the
	scheduler and returns when the call has ended or blocked.

	A waypoint or vector id is the 0-based position in its list; an id past
	the list reads (0, 0, 0). The registered events fire at most once each, in
	registration order.

===============================================================================
*/

class BattleScriptInterface {
public:
	typedef void ( *SetupFunc )( BattleScriptInterface * );
	typedef void ( *EventFunc )( BattleScriptInterface *, BSEvent, unsigned int, unsigned int );
	typedef void ( *SkipFunc )( BattleScriptInterface * );
	typedef void ( *AbortFunc )( BattleScriptInterface * );
	typedef bool ( *SaveFunc )( const BattleScriptInterface *, Q_File & );
	typedef bool ( *LoadFunc )( BattleScriptInterface *, Q_File & );

	struct Position {
		float x;
		float y;
		float z;
	};

	static const unsigned int MAX_CINEMATIC_PLAYERS;
	static const unsigned int BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;

	BattleScriptInterface();
	~BattleScriptInterface();
	// Copies the plain fields; the lists are copied, never shared.
	BattleScriptInterface &operator=( const BattleScriptInterface &other );
	BattleScriptInterface( const BattleScriptInterface & ) = delete;

	void Init();

	// Entries.
	void	   SetSetupFunction( SetupFunc fn ) { setupFunc = fn; }
	void	   SetEventFunction( EventFunc fn ) { eventFunc = fn; }
	void	   SetSkipFunction( SkipFunc fn ) { skipFunc = fn; }
	void	   SetAbortFunction( AbortFunc fn ) { abortFunc = fn; }
	void	   SetSaveFunction( SaveFunc fn ) { saveFunc = fn; }
	void	   SetLoadFunction( LoadFunc fn ) { loadFunc = fn; }
	SetupFunc  GetSetupFunc() const { return setupFunc; }
	EventFunc  GetEventFunc() const { return eventFunc; }
	SkipFunc   GetSkipFunc() const { return skipFunc; }
	AbortFunc  GetAbortFunc() const { return abortFunc; }
	SaveFunc   GetSaveFunc() const { return saveFunc; }
	LoadFunc   GetLoadFunc() const { return loadFunc; }
	// Script libraries get no direct access to the rules database.
	DatLoader *GetGameData() const { return nullptr; }

	// Entry calls on a script thread; each returns when the call has ended or blocked.
	void CallSetup();
	// Deferred while another event call is blocked.
	void CallEvent( BSEvent kind, unsigned int a, unsigned int b );
	void CallSkip();
	// Ends this interface's blocked calls, then runs Abort, which cannot block.
	void CallAbort();
	// The entry's result; false without the entry. Neither entry can block.
	bool CallSave( Q_File &file ) const;
	bool CallLoad( Q_File &file );

	// Once per step: the event pass.
	void Update();
	void GetWaypoint( unsigned int id, float &x, float &y, float &z ) const;
	void GetVector( unsigned int id, float &x, float &y, float &z ) const;

	// The interface's block of the scripts' saved-game section; Load fails on a marker that does not match.
	bool Save( Q_File &file ) const;
	bool Load( Q_File &file );
	void AddToStateHash( StateHash &hash ) const;

	// State read by the engine.
	bool							  AreEventsPaused() const { return eventsPaused != 0; }
	const std::vector<ScriptEvent *> &GetEvents() const { return events; }
	bool							  IsCinematicMode() const { return cinematicMode != 0; }

	// Events (script/exports/EventExports.cpp).
	void RegisterCountdownGameTimer( unsigned int id, float seconds );
	void EnableScriptEventType( BSEvent type, bool enable );

	// Control (script/exports/ControlExports.cpp).
	void WaitGameTime( float seconds );
	void LoadScript( const Q_String &name );
	void SetScriptStatus( int status );
	int	 GetScriptStatus() const;
	void PauseAllEvents();
	void UnpauseAllEvents();

private:
	void Clear();
	bool PreLoad() { return true; }
	void UpdateEvents();
	void AppendEvent( ScriptEvent *event );
	void RemoveEventAt( size_t index );

	SetupFunc				   setupFunc;
	EventFunc				   eventFunc;
	SkipFunc				   skipFunc;
	AbortFunc				   abortFunc;
	SaveFunc				   saveFunc;
	LoadFunc				   loadFunc;
	uint8_t					   eventsPaused;
	int32_t					   scriptStatus;
	std::vector<Position>	   waypoints;
	std::vector<Position>	   vectors;
	std::vector<ScriptEvent *> events;
	int32_t					   reserved[2];
	uint8_t					   cinematicMode;
	uint8_t					   scriptCameraActive;
	uint32_t				   savedGameSpeed;
	uint32_t				   savedAlliances[9];
	uint32_t				   savedNeutrals[9];
	uint8_t					   aiBuilding[9];
	uint8_t					   aiFighting[9];
	uint8_t					   aiTraining[9];
	uint8_t					   aiHarvesting[9];
	uint8_t					   aiWorkerFighting[9];
	uint8_t					   alliancesSaved;
	std::vector<uint32_t>	   unitGroup;
	// The event pass in progress: the next record and the end of the records there at its start.
	size_t					   passCursor = 0;
	size_t					   passLimit = 0;
};

#endif
