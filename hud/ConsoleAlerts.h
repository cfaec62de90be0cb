#ifndef HUD_CONSOLEALERTS_H
#define HUD_CONSOLEALERTS_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	ConsoleAlerts

	Where something happens to the local player: fire alerts (8 groups of
	burning buildings and map objects, merged within 10 units), attack pings
	(8, merged within 20, living 4000 ms after their last hit), map signals
	A and B, the jump list of the last 5 event places, and the minimap's four
	flash slots (a mark shrinking onto the place over 750 ms). Each new event
	plays its sound or notice, writes a message line and flashes the minimap.

	Presentation only: the damage and fire code call in during the step, but
	nothing of the simulation reads this state. Main thread.

===============================================================================
*/

// What the alerts reach; null entries do nothing (queries answer false, -1 or 0).
struct ConsoleAlertServices {
	bool ( *isConsoleHidden )() = nullptr;
	bool ( *isPausedClock )() = nullptr;
	// A sphere of radius 0.0001 at the point fails the camera frustum.
	bool ( *isOutsideView )( const Q_Vector &position ) = nullptr;
	int32_t ( *getLocalSide )() = nullptr;
	void ( *playSound )( int32_t sound ) = nullptr;
	void ( *playNotice )( int32_t sound ) = nullptr; // queued on the notice channel
	// The local side record's notices: attack 0..3, signal A (4) and B (5); -1 none.
	int32_t ( *getSideNotice )( int32_t which ) = nullptr;
	void ( *addMessage )( int32_t textId, const Q_Color &colour ) = nullptr;
	void ( *stopFollowing )() = nullptr;
	void ( *centreCamera )( float x, float y ) = nullptr;
	// A burning object by handle word: false when it does not resolve.
	bool ( *getObject )( uint32_t handle, Q_Vector &position, bool &isBuilding ) = nullptr;
	// Dead (or gone), or its fire value is 0 or less.
	bool ( *isFireOut )( uint32_t handle ) = nullptr;
	// The game mouse's ground point under the pointer.
	bool ( *getPointerGround )( float &x, float &y ) = nullptr;
	void ( *sendSignal )( int32_t which, float x, float y ) = nullptr; // 0 A (command 48), 1 B (47)
	// Next idle worker / burning building of the local player, cycling; selects it with its commands and
	// gives its position; false for none.
	bool ( *selectNextIdleWorker )( Q_Vector &position ) = nullptr;
	bool ( *selectNextBurningBuilding )( Q_Vector &position ) = nullptr;
};
extern ConsoleAlertServices g_ConsoleAlertServices;

class ConsoleAlerts {
public:
	static constexpr uint32_t FIRE_GROUPS = 8;
	static constexpr uint32_t FIRE_GROUP_OBJECTS = 32;
	static constexpr uint32_t PINGS = 8;
	static constexpr uint32_t JUMPS = 5;
	static constexpr uint32_t FLASHES = 4;
	static constexpr float	  FIRE_MERGE_SQUARED = 100.0f;
	static constexpr float	  PING_MERGE_SQUARED = 400.0f;
	static constexpr uint32_t PING_LIFE_MS = 4000;
	static constexpr uint32_t SIGNAL_LIFE_MS = 4000;
	static constexpr uint32_t FLASH_MS = 750;
	static constexpr float	  UNDER_POINTER = 3.4028235e38f;

	static constexpr int32_t FLASH_PING = 2, FLASH_FIRE = 3, FLASH_SIGNAL_B = 5, FLASH_SIGNAL_A = 6;
	static constexpr int32_t SOUND_FIRE_GOOD = 290, SOUND_FIRE_EVIL = 286, SOUND_PING_GOOD = 255,
							 SOUND_PING_EVIL = 253;
	static constexpr int32_t TEXT_FIRE_BUILDING = 14, TEXT_FIRE_OBJECT = 16;

	struct FireGroup {
		Q_Vector position;
		uint32_t objects[FIRE_GROUP_OBJECTS];
		uint32_t count;
	};
	struct Ping {
		bool	 active;
		Q_Vector position;
		uint32_t time;
		int32_t	 kind;
	};
	struct Signal {
		bool	 on;
		Q_Vector position;
		uint32_t time;
	};
	struct Flash {
		int32_t	 kind; // -1 free
		uint32_t start;
		Q_Vector position;
		float	 progress;
	};

	ConsoleAlerts();
	void Reset();

	// The console's time of its last update (the alerts' `now`).
	void	 SetNow( uint32_t time ) { now = time; }
	uint32_t GetNow() const { return now; }

	void AddFireAlert( uint32_t object );
	void RemoveFireAlert( uint32_t object );
	void AddAttackPing( const Q_Vector &position, int32_t kind );
	// x or y UNDER_POINTER: the ground under the pointer; send: the command goes to the allies.
	void PlaceSignalA( float x, float y, bool send );
	void PlaceSignalB( float x, float y, bool send );
	void ShowSignalA( const Q_Vector &position );
	void ShowSignalB( const Q_Vector &position );
	void RememberEventPosition( const Q_Vector &position );
	void JumpToNextEvent();
	void JumpToNextPing();
	void SelectNextIdleWorker();
	void SelectNextBurningBuilding();
	// Expiry and pruning at the frame time.
	void UpdateAlerts( uint32_t time );

	void AddMinimapFlash( int32_t kind, const Q_Vector &position );
	void UpdateMinimapFlashes( uint32_t time );

	const FireGroup &GetFireGroup( uint32_t i ) const { return fires[i]; }
	const Ping		&GetPing( uint32_t i ) const { return pings[i]; }
	const Signal	&GetSignalA() const { return signalA; }
	const Signal	&GetSignalB() const { return signalB; }
	const Flash		&GetFlash( uint32_t i ) const { return flashes[i]; }
	uint32_t		 GetJumpCount() const { return jumpCount; }
	const Q_Vector	&GetJump( uint32_t i ) const { return jumps[i]; }

private:
	void ShowSignal( Signal &signal, const Q_Vector &position, int32_t flash, int32_t notice );
	void PlaceSignal( int32_t which, float x, float y, bool send );
	void CentreOn( const Q_Vector &position );

	FireGroup fires[FIRE_GROUPS];
	Ping	  pings[PINGS];
	Signal	  signalA, signalB;
	Q_Vector  jumps[JUMPS];
	uint32_t  jumpCount;
	int32_t	  jumpIndex;
	int32_t	  pingIndex;
	Flash	  flashes[FLASHES];
	uint32_t  now;
};

extern ConsoleAlerts g_ConsoleAlerts;

#endif
