#ifndef MENUS_GAMESETTINGSSCREEN_H
#define MENUS_GAMESETTINGSSCREEN_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

struct MapEntry;

/*
===============================================================================

	GameSettingsScreen

	The host's rules of the game being prepared (state 35, layout 41), over
	the staging room. It never writes the set-up record: OK sends one
	session message for each setting that differs from the record, in a
	fixed order, and the session applies them on every machine.

	The speed slider's leftmost position is speed 10 and its rightmost 0; a
	slider of fewer than two positions always gives speed 10.

===============================================================================
*/

// What the screen's controls hold, in the record's terms (time limit in minutes, -1 none; map file empty when no
// map line is selected).
struct GameSettingsChoice {
	int32_t	 timeLimit = -1;
	int32_t	 powerRate = 0;
	int32_t	 defaultRules = 0;
	int32_t	 gameType = 0;
	int32_t	 startingResources = 0;
	int32_t	 teamsTogether = 0;
	int32_t	 handicaps = 0;
	int32_t	 gameSpeed = 0;
	Q_String mapFile;
};

enum gameSettingMessage_t {
	SETTING_TIME_LIMIT,
	SETTING_POWER_RATE,
	SETTING_DEFAULT_RULES,
	SETTING_GAME_TYPE,
	SETTING_STARTING_RESOURCES,
	SETTING_TEAMS_TOGETHER,
	SETTING_HANDICAPS,
	SETTING_GAME_SPEED,
	SETTING_MAP
};

struct GameSettingMessage {
	gameSettingMessage_t kind;
	int32_t				 value;
	Q_String			 text;
};

namespace GameSettings {

constexpr int32_t MAX_SPEED = 10;
constexpr int32_t TIMED_GAME = 3;

int32_t SpeedToPosition( int32_t speed, int32_t positions );
int32_t PositionToSpeed( int32_t position, int32_t positions );
// The choice the record holds (what the screen shows on entry).
void	ChoiceOfRecord( GameSettingsChoice &out );
// The messages OK sends for the choice, in their order.
void	Differences( const GameSettingsChoice &choice, std::vector<GameSettingMessage> &out );
// Sends them through the session.
void	Send( const std::vector<GameSettingMessage> &messages );

} // namespace GameSettings

class GameSettingsScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 41;
	static constexpr int32_t MAP_LIST = 789, PREVIEW = 496, PLAYERS = 821, TYPES = 1236;
	static constexpr int32_t GAME_TYPE = 840, RESOURCES = 842, POWER_RATE = 843, TIME_LIMIT = 844, SPEED = 1081;
	static constexpr int32_t DEFAULT_RULES = 751, TEAMS_TOGETHER = 745, HANDICAPS = 746, OK = 1047, CANCEL = 1048;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	// The controls in the record's terms.
	void ReadChoice( GameSettingsChoice &out ) const;
	void Apply();
	void ApplyDefaultRules( bool on );
	void OnGameTypePicked();

private:
	void DescribeMap( const MapEntry *entry );
	void SetTimeLimitFor( int32_t gameType, int32_t item );
};

extern GameSettingsScreen g_GameSettingsScreen;

#endif
