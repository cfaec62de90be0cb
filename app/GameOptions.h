#ifndef APP_GAMEOPTIONS_H
#define APP_GAMEOPTIONS_H

#include <cstdint>

/*
===============================================================================

	GameOptions

	The player's game settings, one global record. Start-up loads it last:
	defaults first, then the values kept in the registry (the root key and its
	sub-key "LOD Settings"); values out of range are clamped, never refused, and
	a value that cannot be read keeps its default. The setters of scroll speed,
	brightness, Maturity and difficulty write their value back to the registry;
	the player profile keeps the rest. Every rendered game frame turns the frame
	rate into an automatic detail percentage that thins out decals.

	The options reach subsystems above the shell (computer opponents, network
	session, fog of war, object managers, decals) through g_GameOptionsServices,
	which those subsystems fill; a null entry is skipped.

===============================================================================
*/

struct GameOptionsServices {
	void ( *applyAIDifficulty )( int32_t level ); // the computer-opponent profiles
	int32_t ( *getLocalPeerId )();				  // the network session's local peer
	void ( *setTerrainFowAveraging )( bool on );  // the fog of war's switches
	void ( *setObjectFowAveraging )( bool on );
	void ( *applyModelDetail )( uint32_t level );	  // unit, building, map-object, visual-building,
													  // visual-object and projectile managers, in order
	void ( *setDecalMinimumLevel )( uint32_t level ); // the world decal pool
};

extern GameOptionsServices g_GameOptionsServices;

class GameOptions {
public:
	static constexpr int	  NUM_COMPONENT_LODS = 6;
	static constexpr int	  NUM_SWITCHES = 9;
	static constexpr int	  FRAME_HISTORY = 100;
	static constexpr int	  NUM_CHAT_SLOTS = 10;
	static constexpr uint32_t MAX_GAME_SPEED = 8;

	enum switch_t {
		SWITCH_GRASS,
		SWITCH_SWAYING_TREES,
		SWITCH_STENCIL_SHADOWS,
		SWITCH_WATER_REFLECTIONS,
		SWITCH_WATER_RIPPLES,
		SWITCH_CLOUDS,
		SWITCH_CLOTH,
		SWITCH_TERRAIN_FOW_AVERAGING,
		SWITCH_OBJECT_FOW_AVERAGING,
	};

	GameOptions();

	// Defaults, then the registry's values, clamped; writes brightness and difficulty back.
	// Always true.
	bool	 Load();
	// Every field to its default; difficulty 1 to the computer opponents; clears the local
	// player's handicap.
	void	 SetDefaults();
	// Levels outside 0 to 2 become 1; stores and writes "Difficulty", sets the game setup's
	// option byte A and applies the level to the computer opponents.
	void	 SetDifficulty( int32_t level );
	// Clamps to 0.5 to 2.0, stores and writes "Brightness".
	void	 SetBrightness( float value );
	// Stores and writes "ScrollSpeed" (no clamp).
	void	 SetScrollSpeed( float value );
	// Stores and writes "Maturity".
	void	 SetMaturity( bool on );
	bool	 GetMaturity() const { return maturity; }
	// Store the switch and copy it into the fog of war.
	void	 SetTerrainFowAveraging( bool on );
	void	 SetObjectFowAveraging( bool on );
	// Keeps the previous level and hands the new one to the object managers.
	void	 SetModelDetail( uint32_t level );
	// SetModelDetail( 0 ).
	void	 RestoreModelDetail();
	uint32_t GetModelDetail() const { return modelDetail; }
	bool	 GetMapSoundsEnabled() const { return mapSounds; }
	int32_t	 GetChatMode() const { return chatMode; }
	void	 SetChatMode( int32_t mode ) { chatMode = mode; }
	// Map sounds on and 16 effect channels.
	void	 LoadSoundSettings();
	// Once per rendered game frame, with the rendered frames per second: stores the rate in the
	// history and, when the automatic detail changes, sets the decal minimum level to the
	// smaller of the decal cap and the new percentage.
	void	 UpdateAutomaticDetail( float framesPerSecond );
	// The same with the frame-rate counter's current rate.
	void	 UpdateAutomaticDetail();

public:
	uint32_t globalLod;
	uint32_t componentLods[NUM_COMPONENT_LODS];
	uint32_t modelDetail;
	uint32_t previousModelDetail;
	uint32_t secondDetailCap;
	uint32_t decalDetailCap;
	uint32_t automaticDetail; // percent
	int32_t	 difficulty;
	int32_t	 gameType; // 0 to 5; 2 while a replay plays back
	int32_t	 missionType;
	float	 scrollSpeed;
	uint32_t gameSpeed;
	float	 brightness;
	bool	 maturity;
	bool	 experienceAccumulation;
	int32_t	 profileValues[2];
	bool	 switches[NUM_SWITCHES];
	uint32_t sfxChannelCount;
	bool	 mapSounds;
	float	 frameRateHistory[FRAME_HISTORY];
	uint32_t historyIndex;
	int32_t	 chatMode; // 0 the allies, 1 all players
	bool	 playerPanelFlag;
	bool	 sendChatTo[NUM_CHAT_SLOTS];
	bool	 showChatFrom[NUM_CHAT_SLOTS];
};

extern GameOptions g_GameOptions;

#endif
