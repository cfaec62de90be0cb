#include <algorithm>
#include <climits>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_Color.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuildingManager.h"
#include "database/DatLoader.h"
#include "powers/GlobalSpellManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Sky.h"
#include "units/BuildButtonSlots.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Sky, shroud and world-setting exports

	The sky, the dome, the matte boxes and the remembered building images
	are presentation. The shroud, the accumulation switches, the builders'
	menus, the building command slots and shared sight are simulation and
	change alike on every machine. A texture id of 0xFFFFFFFF is none.

===============================================================================
*/

namespace {

constexpr int32_t  KIND_BUILDING = 3;
constexpr uint32_t SIGHT_PLAYERS = 10;

int32_t TextureIndex( unsigned int texture ) {
	return texture == 0xFFFFFFFFu ? -1 : static_cast<int32_t>( texture & 0x7FFFFFFFu );
}

constexpr int TABLE_BUILDING_TYPES = 25;
constexpr int TABLE_TECHNIQUES = 28;
constexpr int TABLE_GLOBAL_SPELLS = 128;

// The rows are read without a bound of their own.
bool HasRow( int table, uint32_t index ) {
	return g_DatabaseTables[table] != nullptr && index < g_DatabaseTableLengths[table];
}

bool IsBuildingType( int buildingType ) {
	return buildingType >= 0 && buildingType < BuildingCommandSlots::NUM_TYPES && HasRow( TABLE_BUILDING_TYPES, static_cast<uint32_t>( buildingType ) );
}

} // namespace

void BattleScriptInterface::EnableShroud( bool on ) {
	g_FogOfWar.EnableShroud( on );
}

// What the local player's fog hides is switched off; the minimap is drawn again.
void BattleScriptInterface::HideFOWBuildings() {
	g_VisualBuildingManager.HideFogBuildings();
	if ( g_ScriptServices.redrawMinimap != nullptr ) {
		g_ScriptServices.redrawMinimap();
	}
}

void BattleScriptInterface::EnableSky() {
	g_Sky.SetEnabled( true );
	g_SkyDome.SetEnabled( false );
}

void BattleScriptInterface::DisableSky() {
	g_Sky.SetEnabled( false );
	g_SkyDome.SetEnabled( true );
}

// The one of the two that is shown takes the texture.
void BattleScriptInterface::SetSkyTexture( unsigned int texture ) {
	if ( g_Sky.IsEnabled() ) {
		g_Sky.SetTexture( TextureIndex( texture ) );
	} else if ( g_SkyDome.IsEnabled() ) {
		g_SkyDome.SetTexture( TextureIndex( texture ) );
	}
}

void BattleScriptInterface::SetSkyTexture( unsigned int texture1, unsigned int texture2 ) {
	g_Sky.SetTextures( TextureIndex( texture1 ), TextureIndex( texture2 ), -1 );
}

void BattleScriptInterface::SetSkyColor( float r, float g, float b ) {
	if ( !ScriptFinite( r, g ) || !ScriptFinite( b ) ) {
		return;
	}
	const Q_Color colour( r, g, b, 1.0f );
	if ( g_Sky.IsEnabled() ) {
		g_Sky.SetColor( colour );
	} else if ( g_SkyDome.IsEnabled() ) {
		g_SkyDome.SetColor( colour );
	}
}

void BattleScriptInterface::SetSkyDomeCloudyTexture( unsigned int texture ) {
	g_SkyDome.SetCloudyTexture( TextureIndex( texture ) );
}

void BattleScriptInterface::SetSkyDomeTextureWrap( float u, float v ) {
	if ( ScriptFinite( u, v ) ) {
		g_SkyDome.SetTextureWrap( u, v );
	}
}

// a the repeat length, b the distance (the sort key, farthest first), c the top, d the bottom.
void BattleScriptInterface::AddMatteBox( unsigned int texture, float a, float b, float c, float d ) {
	if ( texture != 0xFFFFFFFFu && ScriptFinite( a, b ) && ScriptFinite( c, d ) ) {
		g_MatteBoxList.Add( TextureIndex( texture ), a, b, c, d, true );
	}
}

void BattleScriptInterface::ClearMatteBoxes() {
	g_MatteBoxList.Clear();
}

void BattleScriptInterface::EnableFateAccumulation( bool on ) {
	if ( g_ScriptServices.setFateAccumulation != nullptr ) {
		g_ScriptServices.setFateAccumulation( on );
	}
}

void BattleScriptInterface::EnableExperienceAccumulation( bool on ) {
	g_GameOptions.experienceAccumulation = on;
}

// Each true takes one more slot; each false frees the first slot holding the type.
void BattleScriptInterface::EnableBuildingTypeGood( int buildingType, bool on ) {
	if ( !IsBuildingType( buildingType ) ) {
		return;
	}
	if ( on ) {
		g_BuildButtonSlots.AddGood( KIND_BUILDING, buildingType );
	} else {
		g_BuildButtonSlots.RemoveGood( KIND_BUILDING, buildingType );
	}
}

void BattleScriptInterface::EnableBuildingTypeEvil( int buildingType, bool on ) {
	if ( !IsBuildingType( buildingType ) ) {
		return;
	}
	if ( on ) {
		g_BuildButtonSlots.AddEvil( KIND_BUILDING, buildingType );
	} else {
		g_BuildButtonSlots.RemoveEvil( KIND_BUILDING, buildingType );
	}
}

/*
================
BattleScriptInterface::EnableTechnique

On the command slots of the building type the technique's row names. Off empties the slot (-1, -1), so that
any later add may take it again.
================
*/
void BattleScriptInterface::EnableTechnique( unsigned int technique, bool on ) {
	if ( technique >= Player::NUM_TECHNIQUES || !HasRow( TABLE_TECHNIQUES, technique ) ) {
		return;
	}
	const int32_t building = TechniqueValue::ResearchBuilding( *DatLoader::GetTechniqueType( static_cast<int>( technique ) ) );
	const int32_t id = static_cast<int32_t>( technique );
	if ( on ) {
		g_BuildingCommandSlots.AddFirstFree( building, BuildingCommandSlots::KIND_RESEARCH, id );
	} else {
		g_BuildingCommandSlots.ClearPair( building, BuildingCommandSlots::KIND_RESEARCH, id );
	}
}

void BattleScriptInterface::ShareLOS( unsigned int player, unsigned int otherPlayer, bool on ) {
	if ( player < SIGHT_PLAYERS && otherPlayer < SIGHT_PLAYERS ) {
		g_FogOfWar.ShareLOS( static_cast<int32_t>( player ), static_cast<int32_t>( otherPlayer ), on );
	}
}

/*
================
BattleScriptInterface::SetPlayerTechLevel

Simulation: the computer players' building plans and the local command card read it.
================
*/
void BattleScriptInterface::SetPlayerTechLevel( unsigned int player, unsigned int level ) {
	Player *p = player < SIGHT_PLAYERS ? g_PlayerManager.GetPlayer( static_cast<int32_t>( player ) ) : nullptr;
	if ( p != nullptr && p->id != -1 ) {
		p->techLevel = static_cast<int32_t>( std::min<unsigned int>( level, INT32_MAX ) );
	}
}

// No effect: the game grants techniques through PlayerAddTechnique.
void BattleScriptInterface::GainTechnique( unsigned int, unsigned int ) {}

// The set-up's level, the same on every machine.
int BattleScriptInterface::GetDifficultyLevel() {
	return g_GameSetup.difficultyLevel;
}

void BattleScriptInterface::GlobalSpellGetCost( unsigned int spell, unsigned int &cost ) {
	if ( HasRow( TABLE_GLOBAL_SPELLS, spell ) ) {
		cost = static_cast<unsigned int>( GlobalSpellFields::Cost( *DatLoader::GetGlobalSpellType( static_cast<int>( spell ) ) ) );
	}
}
