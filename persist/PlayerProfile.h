#pragma once
// PlayerProfile: one player's settings and campaign progress, kept as one "PTZP" chunk file.
//
// The record holds the names the player goes by, the options of the options screens, the display, sound
// and music choices, the key bindings, the completed missions, the bought battle gear and the unit-type
// records carried between missions. Read leaves the record filled as far as it got; the profile manager
// throws a profile away whose Read or Validate fails.

#include "base/Q_BitArray.h"
#include "base/Q_FixedString.h"

#include <array>
#include <cstdint>
#include <vector>

class Q_File;
class Q_ByteReader;

constexpr uint32_t PROFILE_KEY_BINDING_COUNT = 242;
constexpr uint32_t PROFILE_MISSION_COUNT = 21;
constexpr uint32_t PROFILE_PLAYLIST_TRACKS = 32;
constexpr int32_t  PROFILE_PLAYLIST_REFUSED = 512; // a stored playlist length from here on refuses the profile
constexpr uint32_t PROFILE_DETAIL_SWITCHES = 9;
constexpr uint32_t PROFILE_UNIT_RECORD_VERSION = 1;

// One key binding: the key's scan code or -1, the modifier bits and whether it is enabled.
struct ProfileKeyBinding {
	int32_t	 key;
	uint32_t modifiers;
	uint32_t enabled;
};

// Fills the table with the game's default bindings; the key-binding table installs it.
typedef void ( *ProfileKeyDefaultsHook )( ProfileKeyBinding ( &table )[PROFILE_KEY_BINDING_COUNT] );
extern ProfileKeyDefaultsHook g_ProfileKeyDefaults;

// The table at its defaults: the hook's, or every entry unbound (-1, 0, 0) without it.
void SetDefaultKeyBindings( ProfileKeyBinding ( &table )[PROFILE_KEY_BINDING_COUNT] );

struct ProfileNames {
	Q_ShortString name;
	Q_ShortString displayName;
	Q_ShortString multiplayerName1;
	Q_ShortString multiplayerName2; // the saved internet password: held for this run only, written empty
	int32_t		  optionWord1;
	int32_t		  playerColour;
	int32_t		  optionWord2;
	int32_t		  optionWord3;
	uint8_t		  flags[6]; // flag 1, maturity filter, flags 3 to 6
};

struct ProfileGameOptions {
	int32_t			optionWord4;
	int32_t			optionWord5;
	int32_t			optionWord6;
	int32_t			difficulty;
	float			scrollSpeed;
	float			sliderValue;
	uint8_t			optionBytes[3];
	Q_FixedString63 multiplayerMap;
};

struct ProfileMusic {
	uint8_t playlists[2][PROFILE_PLAYLIST_TRACKS];
	int32_t lengths[2];
	uint8_t shuffle;
};

struct ProfileDisplay {
	int16_t width;
	int16_t height;
	uint8_t depth;
	uint8_t detailChoice1;
	uint8_t detailChoice2;
	uint8_t brightness;
	uint8_t switches[PROFILE_DETAIL_SWITCHES]; // clouds, ripples, reflections, swaying trees, stencil shadows,
											   // cloth, grass, terrain and object fog averaging
};

struct ProfileSound {
	uint8_t effectsMuted;
	uint8_t musicMuted;
	uint8_t allMuted;
	uint8_t speechMuted;
	uint8_t effectsVolume;
	uint8_t musicVolume;
	uint8_t masterVolume;
	uint8_t speechVolume;
};

// A per-player unit-type record of the unit manager: eight words, the first naming the type.
typedef std::array<int32_t, 8> ProfileUnitTypeRecord;

class PlayerProfile {
public:
	PlayerProfile();

	// The defaults of every field (names stay as they are).
	void SetDefaults();
	// Items of the file form in order; false at the first failed write.
	bool Write( Q_File &file ) const;
	// Reads a whole profile file; false on a bad header, a short read or a bad record.
	bool Read( Q_File &file );
	// Brings ranged fields back into range; false when a playlist length is 512 or more.
	bool Validate();

	bool IsMissionCompleted( int missionType ) const;
	void SetMissionCompleted( int missionType, bool completed );
	// Copies as many battle-gear bits as both arrays have.
	void CopyBattleGearTo( Q_BitArray &bits ) const;
	// Campaign progress back to none: missions, unit-type records and battle gear.
	void ResetProgress();

	// The shown name: the display name when set, else the name.
	const Q_String &GetShownName() const { return names.displayName.IsEmpty() ? names.name : names.displayName; }

	int32_t							   number;
	ProfileNames					   names;
	ProfileGameOptions				   options;
	ProfileMusic					   music;
	ProfileKeyBinding				   keyBindings[PROFILE_KEY_BINDING_COUNT];
	ProfileDisplay					   display;
	ProfileSound					   sound;
	bool							   changed;
	Q_BitArray						   completedMissions;
	Q_BitArray						   battleGear;
	std::vector<ProfileUnitTypeRecord> unitTypeRecords;

private:
	bool ReadItems( Q_ByteReader &in );
};

// The gamma ramp of a brightness 0 to 100: entry i of each channel is 65535 × (i / 255) raised to
// 5 / (brightness / 100 × 9 + 1), truncated.
void ComputeGammaRamp( int brightness, uint16_t ( &ramp )[3][256] );
