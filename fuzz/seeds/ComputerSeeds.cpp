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
#include "tools/ComputerSaveWriter.h"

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
	// a player made by the record writer: a site, an expansion, a request, a war party whose executor holds a guard
	// order, a move task and a path with its current point
	ComputerPlayerFields p;
	p.slot = 2;
	ComputerSiteFields site;
	site.centre = { 10.0f, 10.0f, 0.0f };
	site.ore = { 0x0400 };
	p.regionMap.sites.push_back( site );
	p.regionMap.places.push_back( { -1, -1, -1, 4 } );
	p.expansions.push_back( { { 10.0f, 10.0f, 0.0f }, -1, 0 } );
	p.requests.push_back( { 0, 3, { 1.0f, 2.0f, 0.0f }, 90.0f, 0 } );
	ComputerWarPartyFields w;
	w.owner = 2;
	w.launched = 1;
	w.members.push_back( { 0xFFFFFFFFu, 0xFFFFFFFFu, 4, 1 } );
	w.task.owner = 2;
	w.task.party = 3;
	w.task.state = 0;
	ComputerOrderFields guard;
	guard.owner = 2;
	guard.party = 3;
	guard.kind = 6;
	guard.payload = { 1, 0x1234, 1, 0x1234, 0 };
	w.task.orders.push_back( guard );
	ComputerOrderFields move = guard;
	move.kind = 2;
	move.payload = { 0, 0, 0 };
	w.task.second.push_back( move );
	w.task.path = { { { 5.0f, 5.0f, 0.0f }, { 1, 0 } } };
	w.task.hasCurrent = true;
	w.task.current = w.task.path[0];
	p.warParties.emplace_back( 3, w );
	ComputerSaveWriter writer;
	writer.ProfileList( { { "No FileName", "" } } );
	writer.Manager( { p }, 2, 500 );
	out.emplace_back( "written_records", writer.sink.bytes );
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
