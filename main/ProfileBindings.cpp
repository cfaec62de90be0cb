/*
 * Stores functions and captureless lambdas over the current player profile in three global service
 * tables, through which the shell, the game initialisation and the players reach it. Battle gear
 * goes out packed as bits, while unit-type records are turned from words into bytes and handed to
 * the unit manager for one player slot. The unbind call sets the same entries back to null, so the
 * tables no longer point into the profiles.
 */
#include "main/ProfileBindings.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "base/Q_PathString.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

// The profile's purchased battle gear as the players keep it: 60 bits in two words.
bool GetProfileBattleGear( uint32_t bits[2] ) {
	Q_BitArray gear;
	gear.Create( Player::NUM_BATTLE_GEAR );
	gear.ClearAll();
	ProfileManager::GetCurrentProfile().CopyBattleGearTo( gear );
	bits[0] = bits[1] = 0;
	for ( uint32_t i = 0; i < Player::NUM_BATTLE_GEAR; i++ ) {
		if ( gear.GetBit( i ) ) {
			// The upper bits of the index pick the word and the low five the bit: gear 37 sets bit
			// 5 of bits[1].
			bits[i >> 5] |= 1u << ( i & 31 );
		}
	}
	return true;
}

// Each unit-type record of the profile replaces the slot's record of its type, else joins the list.
void HandOnProfileRecords( int32_t slot ) {
	for ( const ProfileUnitTypeRecord &words : ProfileManager::GetCurrentProfile().unitTypeRecords ) {
		uint8_t bytes[StoredTypeRecord::BYTES];
		for ( uint32_t i = 0; i < 8; i++ ) {
			const uint32_t w = static_cast<uint32_t>( words[i] );
			// The bytes go out lowest first whatever the machine's byte order: 0x01020304 becomes
			// 04 03 02 01.
			bytes[4 * i] = uint8_t( w );
			bytes[4 * i + 1] = uint8_t( w >> 8 );
			bytes[4 * i + 2] = uint8_t( w >> 16 );
			bytes[4 * i + 3] = uint8_t( w >> 24 );
		}
		StoredTypeRecord record;
		// A record the reader turns down is skipped, and the loop goes on with the next one.
		if ( UnitManagerClass::ReadStoredTypeRecord( bytes, record ) ) {
			g_UnitManager.AddStoredTypeRecord( slot, record );
		}
	}
}

} // namespace

/*
================
BindProfileServices
================
*/
void BindProfileServices() {
	g_AppServices.initPlayerProfiles = ProfileManager::LoadAllProfiles;
	g_AppServices.killPlayerProfiles = ProfileManager::Clear;
	g_AppServices.getProfileName = []( Q_String &name ) { name.Assign( ProfileManager::GetCurrentProfileName() ); };
	g_GameInitServices.takeCurrentProfile = [] { ProfileManager::GetCurrentProfile(); };
	g_GameInitServices.getReplayFilePath = []( Q_PathString &path ) {
		ProfileManager::GetReplayFilePath( path );
		return true;
	};
	g_GameInitServices.getProfileMusicVolume = [] { return int32_t( ProfileManager::GetCurrentProfile().sound.musicVolume ); };
	// A scripted mission's start: the local player takes the profile's battle gear and unit-type records.
	g_GameInitServices.setUpMission = []( int32_t ) {
		// With no player in the local slot the mission starts without this step.
		if ( Player *player = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() ) ) {
			player->ApplyPurchasedBattleGear();
		}
	};
	g_PlayerServices.getProfileBattleGear = GetProfileBattleGear;
	g_PlayerServices.handOnProfileBattleGear = HandOnProfileRecords;
}

void UnbindProfileServices() {
	g_AppServices.initPlayerProfiles = nullptr;
	g_AppServices.killPlayerProfiles = nullptr;
	g_AppServices.getProfileName = nullptr;
	g_GameInitServices.takeCurrentProfile = nullptr;
	g_GameInitServices.getReplayFilePath = nullptr;
	g_GameInitServices.getProfileMusicVolume = nullptr;
	g_GameInitServices.setUpMission = nullptr;
	g_PlayerServices.getProfileBattleGear = nullptr;
	g_PlayerServices.handOnProfileBattleGear = nullptr;
}
