// The computer players' section as the game writes it, over an empty world: without a manager, with a manager
// and no player, and with one computer player holding a war party. The profile list as a replay stores it.

#include <string>
#include <utility>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerProfileList.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerSave.h"
#include "ai/WarPartyOrderPools.h"
#include "ai/warparty/WarParty.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool SavedProfiles( const ComputerProfileList &list, std::vector<uint8_t> &out ) {
	const std::string host = FuzzHostPath( "seed_ai_profiles.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( host ) ) || !list.WriteWithVersion( file ) || !file.Close() ) {
		return false;
	}
	out = FuzzReadFile( host );
	return true;
}

bool Saved( std::vector<uint8_t> &out ) {
	const std::string host = FuzzHostPath( "seed_ai_section.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( host ) ) || !SaveComputerSection( file ) || !file.Close() ) {
		return false;
	}
	out = FuzzReadFile( host );
	return true;
}

} // namespace

bool ComputerSectionSeedFiles( std::vector<std::pair<std::string, std::vector<uint8_t>>> &out ) {
	bool				 ok = true;
	std::vector<uint8_t> bytes;
	g_ComputerOpponentManager.Kill();
	ok = Saved( bytes ) && ok;
	out.emplace_back( "no_manager", bytes );
	g_ComputerOpponentManager.Init();
	ok = Saved( bytes ) && ok;
	out.emplace_back( "no_players", bytes );
	if ( g_ComputerOpponentManager.AddAIPlayer( 1 ) ) {
		ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 1 );
		p->GetWarParties().CreateWarParty();
		p->GetAttackPlan().state = AttackPlan::CHOOSE_ENEMY;
		ok = Saved( bytes ) && ok;
		out.emplace_back( "one_player", bytes );
	} else {
		ok = false;
	}
	g_ComputerOpponentManager.Kill();
	return ok;
}

// Entry 0 alone, and entry 0 with a received profile (a name, no file name) and its values.
bool ComputerProfileSeedFiles( std::vector<std::pair<std::string, std::vector<uint8_t>>> &out ) {
	ComputerProfileList	 list;
	std::vector<uint8_t> bytes;
	list.LoadFolder( "" );
	bool ok = SavedProfiles( list, bytes );
	out.emplace_back( "default", bytes );
	const float values[NUM_PROFILE_VALUES] = { 80, 20, 50, 50, 45, 50, 10, 50, 0, 100, 50 };
	list.AddProfile( "Raider", values );
	ok = SavedProfiles( list, bytes ) && ok;
	out.emplace_back( "two_profiles", bytes );
	return ok;
}

bool AddSeedComputerPlayer( int32_t slot ) {
	g_WarPartyOrderPools.Init();
	g_ComputerOpponentManager.Init();
	if ( !g_ComputerOpponentManager.AddAIPlayer( slot ) ) {
		return false;
	}
	ComputerPlayer *computer = g_ComputerOpponentManager.FindAIPlayer( slot );
	computer->SetProfileIndex( 0 );
	WarParty *party = computer->GetWarParties().CreateWarParty();
	if ( party == nullptr ) {
		return false;
	}
	party->GetOrderQueue().Launch( *party );
	return true;
}

void RemoveSeedComputerPlayers() {
	g_ComputerOpponentManager.Kill();
	g_WarPartyOrderPools.Kill();
}
