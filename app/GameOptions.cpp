/*
 * Holds the player's settings in one global record, corrects them on loading and passes some of
 * them on through a table of function pointers. Load restores the defaults, lays the registry's
 * values over them and sends brightness and difficulty through their own setters, so loading also
 * writes those two back. Difficulty changes the shared game setup as well. Separately, frame rates
 * are collected in a ring of samples whose average decides the minimum decal level.
 */
#include "app/GameOptions.h"

#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "base/Q_Registry.h"
#include "base/Q_String.h"

#include <cmath>
#include <cstring>

GameOptionsServices g_GameOptionsServices = {};
GameOptions			g_GameOptions;

namespace {

// Registry value names, indexed by switch_t: the order here must match the enum, or a stored
// setting would land in another switch.
const char *const kSwitchNames[GameOptions::NUM_SWITCHES] = {
	"Grass",
	"Swaying Trees",
	"Stencil Shadows",
	"Water reflections",
	"Water ripples",
	"Clouds",
	"Cloth",
	"Terrain FOW Averaging",
	"Object FOW Averaging",
};

Q_String Name( const char *narrow ) {
	Q_String s;
	s.AssignNarrow( narrow );
	return s;
}

// Stores the float's bit pattern as an integer, not a rounded number: 0.5 is written as
// 0x3F000000.
void WriteFloat( const char *name, float value ) {
	int32_t bits;
	memcpy( &bits, &value, sizeof( bits ) );
	Q_Registry::WriteInt( Name( name ), bits );
}

void ApplyAIDifficulty( int32_t level ) {
	if ( g_GameOptionsServices.applyAIDifficulty ) {
		g_GameOptionsServices.applyAIDifficulty( level );
	}
}


constexpr float DEFAULT_SCROLL_SPEED = 0.5f;

} // namespace

/*
================
GameOptions::GameOptions
================
*/
GameOptions::GameOptions() {
	memset( componentLods, 0, sizeof( componentLods ) );
	memset( profileValues, 0, sizeof( profileValues ) );
	globalLod = modelDetail = previousModelDetail = 0;
	secondDetailCap = decalDetailCap = 50;
	automaticDetail = 100;
	difficulty = 1;
	gameType = 0;
	missionType = -1;
	scrollSpeed = DEFAULT_SCROLL_SPEED;
	gameSpeed = 4;
	brightness = 1.3f;
	maturity = true;
	experienceAccumulation = true;
	for ( bool &s : switches ) {
		s = true;
	}
	sfxChannelCount = 16;
	mapSounds = true;
	for ( float &f : frameRateHistory ) {
		f = 100.0f;
	}
	historyIndex = 0;
	chatMode = 1;
	playerPanelFlag = true;
	for ( int i = 0; i < NUM_CHAT_SLOTS; i++ ) {
		sendChatTo[i] = showChatFrom[i] = true;
	}
}

/*
================
GameOptions::SetDefaults
================
*/
void GameOptions::SetDefaults() {
	*this = GameOptions();
	// Sets the same two values as the constructor, so here it changes nothing.
	LoadSoundSettings();
	// Goes to the service directly and not through SetDifficulty, which would overwrite the stored
	// "Difficulty" before Load has read it.
	ApplyAIDifficulty( 1 );
	if ( g_GameOptionsServices.getLocalPeerId ) {
		// The peer identifier is -1 outside a session: only a real slot is touched.
		const int32_t peer = g_GameOptionsServices.getLocalPeerId();
		if ( peer >= 0 && peer < GameSetup::NUM_SLOTS ) {
			g_GameSetup.slots[peer].handicap = 0;
		}
	}
}

/*
================
GameOptions::Load
================
*/
bool GameOptions::Load() {
	SetDefaults();
	int32_t speed = static_cast<int32_t>( gameSpeed ), maturityValue = maturity ? 1 : 0;
	int32_t level = difficulty, lod = static_cast<int32_t>( globalLod );
	// Read into a local so that the member still holds the default 1.3 to fall back on when the
	// stored value is not finite.
	float	loadedBrightness = brightness;
	Q_Registry::ReadFloat( Name( "ScrollSpeed" ), scrollSpeed );
	Q_Registry::ReadInt( Name( "GameSpeed" ), speed );
	Q_Registry::ReadFloat( Name( "Brightness" ), loadedBrightness );
	Q_Registry::ReadInt( Name( "Maturity" ), maturityValue );
	Q_Registry::ReadInt( Name( "Difficulty" ), level );
	Q_Registry::ReadInt( Name( "GlobalLOD" ), lod );
	maturity = maturityValue != 0;

	// a stored value that is no number at all (NaN, an infinity) keeps the default; the others are clamped
	if ( !std::isfinite( scrollSpeed ) ) {
		scrollSpeed = DEFAULT_SCROLL_SPEED;
	}
	if ( !std::isfinite( loadedBrightness ) ) {
		loadedBrightness = brightness;
	}
	if ( scrollSpeed < 0.0f ) {
		scrollSpeed = 0.0f;
	} else if ( scrollSpeed > 1.0f ) {
		scrollSpeed = 1.0f;
	}
	// The cast turns a negative speed into a huge unsigned one, so a single comparison covers both
	// ends: -1 becomes 0xFFFFFFFF and ends up as 8, like 20 does.
	gameSpeed = static_cast<uint32_t>( speed ) > MAX_GAME_SPEED ? MAX_GAME_SPEED : static_cast<uint32_t>( speed );
	globalLod = 0; // the only level of this system

	// These setters write the corrected value back: a stored brightness of 3.0 becomes 2.0 in the
	// registry too. Scroll speed and game speed are corrected in memory only.
	SetBrightness( loadedBrightness );
	SetDifficulty( level );

	// The switch names are read relative to this sub-key. It has to be closed again because the
	// setters write their names without opening a key.
	Q_Registry::OpenSubKey( Name( "LOD Settings" ) );
	for ( int i = 0; i < NUM_SWITCHES; i++ ) {
		Q_Registry::ReadBool( Name( kSwitchNames[i] ), switches[i] );
	}
	Q_Registry::CloseSubKey();
	return true;
}

/*
================
GameOptions::SetDifficulty
================
*/
void GameOptions::SetDifficulty( int32_t level ) {
	if ( level < 0 || level > 2 ) {
		level = 1;
	}
	difficulty = level;
	Q_Registry::WriteInt( Name( "Difficulty" ), level );
	// Set to 1 whatever the level is; GameSetup::ResetOptions puts it back to 0. The byte is not
	// part of the setup's CRC.
	g_GameSetup.optionByte1 = 1;
	ApplyAIDifficulty( level );
}

/*
================
GameOptions::SetBrightness
================
*/
void GameOptions::SetBrightness( float value ) {
	// NaN fails both range comparisons below and would be stored unclamped, so the current
	// brightness takes its place.
	if ( !std::isfinite( value ) ) {
		value = brightness;
	}
	if ( value < 0.5f ) {
		value = 0.5f;
	} else if ( value > 2.0f ) {
		value = 2.0f;
	}
	brightness = value;
	WriteFloat( "Brightness", value );
}

/*
================
GameOptions::SetScrollSpeed
================
*/
void GameOptions::SetScrollSpeed( float value ) {
	// A value that is not finite changes neither the field nor the registry. One outside 0 to 1 is
	// kept until the next Load clamps it.
	if ( !std::isfinite( value ) ) {
		return;
	}
	scrollSpeed = value;
	WriteFloat( "ScrollSpeed", value );
}

/*
================
GameOptions::SetMaturity
================
*/
void GameOptions::SetMaturity( bool on ) {
	maturity = on;
	Q_Registry::WriteBool( Name( "Maturity" ), on );
}

/*
================
GameOptions::SetTerrainFowAveraging
================
*/
void GameOptions::SetTerrainFowAveraging( bool on ) {
	// Changes memory and the service only; nothing is written to the registry here.
	switches[SWITCH_TERRAIN_FOW_AVERAGING] = on;
	if ( g_GameOptionsServices.setTerrainFowAveraging ) {
		g_GameOptionsServices.setTerrainFowAveraging( on );
	}
}

/*
================
GameOptions::SetObjectFowAveraging
================
*/
void GameOptions::SetObjectFowAveraging( bool on ) {
	switches[SWITCH_OBJECT_FOW_AVERAGING] = on;
	if ( g_GameOptionsServices.setObjectFowAveraging ) {
		g_GameOptionsServices.setObjectFowAveraging( on );
	}
}

/*
================
GameOptions::SetModelDetail
================
*/
void GameOptions::SetModelDetail( uint32_t level ) {
	// Must be saved before modelDetail is overwritten. Setting the same level twice makes both
	// fields equal.
	previousModelDetail = modelDetail;
	modelDetail = level;
	if ( g_GameOptionsServices.applyModelDetail ) {
		g_GameOptionsServices.applyModelDetail( level );
	}
}

/*
================
GameOptions::RestoreModelDetail
================
*/
void GameOptions::RestoreModelDetail() {
	// Goes to level 0, not to previousModelDetail, which then holds the level just left.
	SetModelDetail( 0 );
}

/*
================
GameOptions::LoadSoundSettings
================
*/
void GameOptions::LoadSoundSettings() {
	mapSounds = true;
	sfxChannelCount = 16;
}

/*
================
GameOptions::UpdateAutomaticDetail
================
*/
void GameOptions::UpdateAutomaticDetail( float framesPerSecond ) {
	// Overwrites the oldest of the 100 samples. They start at 100 frames per second, so a slow
	// start does not count at once: at a steady 10 the average first drops below 20 after 89
	// frames.
	frameRateHistory[historyIndex] = framesPerSecond;
	historyIndex = ( historyIndex + 1 ) % FRAME_HISTORY;
	float sum = 0.0f;
	for ( float f : frameRateHistory ) {
		sum += f;
	}
	const float average = sum / static_cast<float>( FRAME_HISTORY );
	uint32_t	percentage;
	// From 20 down to 5 frames per second the percentage rises linearly from 0 to 100. An average
	// of 12.5 gives 100 - 7.5 / 15 * 100 = 50.
	if ( average >= 20.0f ) {
		percentage = 0;
	} else if ( average <= 5.0f ) {
		percentage = 100;
	} else {
		percentage = static_cast<uint32_t>( 100.0f - ( average - 5.0f ) / 15.0f * 100.0f );
		if ( percentage > 100 ) {
			percentage = 100;
		}
	}
	// The service is called only on a change. automaticDetail starts at 100, so a first average of
	// 20 or more already sends level 0.
	if ( percentage != automaticDetail ) {
		automaticDetail = percentage;
		if ( g_GameOptionsServices.setDecalMinimumLevel ) {
			// The cap limits the level handed on, while automaticDetail keeps the full percentage:
			// with the default cap of 50, an average of 8.75 gives 75 but sends 50.
			g_GameOptionsServices.setDecalMinimumLevel( decalDetailCap < percentage ? decalDetailCap : percentage );
		}
	}
}

/*
================
GameOptions::UpdateAutomaticDetail
================
*/
void GameOptions::UpdateAutomaticDetail() {
	UpdateAutomaticDetail( g_PerformanceStats.frameRate.GetFramesPerSecond() );
}
