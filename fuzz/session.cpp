// Session messages against a host and a joined player on the virtual network: each record of the input is
// {u8 flags, u8 length, bytes}, sent by the joiner to the host; turns must still flow. Flags: bit 0 sends the
// record connectionless, bit 1 makes the host flag the joiner first (so relayed turns are heard), bit 2 lets
// six seconds pass after it (stall handling is on, so the host stalls and reports). The host accepts every
// file offered into a scratch folder, and has offered the joiner one file itself.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

namespace {

Q_NetPeerSettings Settings( Q_PacketPool &pool ) {
	Q_NetPeerSettings s;
	s.pool = &pool;
	s.applicationId = 2;
	s.version = 9001;
	s.maxUserMessage = s.maxTurnMessage = s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
	s.transport.maxMessage = 512;
	s.transport.socketKind = NA_UDP;
	s.transport.port = 4000;
	return s;
}

void Run( Q_NetPeer &a, int ha, Q_NetPeer &b, int hb, int steps ) {
	for ( int i = 0; i < steps; i++ ) {
		win::AdvanceVirtualClock( 5000000 );
		winsock::SetCurrentVirtualHost( ha );
		a.Pump( true );
		winsock::SetCurrentVirtualHost( hb );
		b.Pump( true );
	}
}

void Accept( const Q_NetEvent &e, void *peer ) {
	static_cast<Q_NetPeer *>( peer )->AcceptJoin( e.a );
}

// The scratch folder of this process (host path), made once.
const std::filesystem::path &Scratch() {
	static const std::filesystem::path folder = [] {
		std::filesystem::path p =
			std::filesystem::temp_directory_path() / ( "qz_fuzz_session_" + std::to_string( getpid() ) );
		std::filesystem::create_directories( p );
		return p;
	}();
	return folder;
}

std::string EnginePath( const std::filesystem::path &p ) {
	std::string text = p.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	return text;
}

// Every offered file goes to one scratch target.
void AcceptFile( const Q_NetEvent &e, void *peer ) {
	Q_NetPeer *const host = static_cast<Q_NetPeer *>( peer );
	if ( host->SetFileTarget( e.a, EnginePath( Scratch() / "in" / "offered.bin" ).c_str() ) ) {
		host->AcceptFile( e.a );
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	WinsockStartup();
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	const int ha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
	const int hb = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
	{
		Q_PacketPool pa, pb;
		pa.Init( 1024, 512, 0 );
		pb.Init( 1024, 512, 0 );
		Q_NetPeer host, joiner;
		winsock::SetCurrentVirtualHost( ha );
		if ( !host.Open( Settings( pa ) ) || !host.Host( Q_NetHostParams() ) ) {
			std::abort();
		}
		host.RegisterEventHandler( 16, &Accept, &host );
		host.RegisterEventHandler( 17, &AcceptFile, &host );
		host.SetStallThreshold( 5000 );
		winsock::SetCurrentVirtualHost( hb );
		Q_NetJoinParams j;
		j.host.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
		j.sessionId = 0;
		if ( !joiner.Open( Settings( pb ) ) || !joiner.Join( j ) ) {
			std::abort();
		}
		Run( host, ha, joiner, hb, 60 );
		if ( joiner.GetState() != NPS_IN_SESSION ) {
			std::abort();
		}
		const uint32_t				connection = joiner.GetPlayerConnection( 0 );
		const std::filesystem::path own = Scratch() / "own.bin";
		std::ofstream( own, std::ios::binary ) << "a file the host offers";
		winsock::SetCurrentVirtualHost( ha );
		host.SendFile( 1, EnginePath( own ).c_str(), 1 );
		Q_NetAddress to;
		to.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
		size_t at = 0;
		int	   longRuns = 0;
		while ( at + 2 <= size ) {
			const uint8_t flags = data[at];
			size_t		  length = data[at + 1];
			at += 2;
			length = length < size - at ? length : size - at;
			if ( flags & 2 ) {
				host.FlagPlayer( 1 );
			}
			if ( flags & 1 ) {
				joiner.GetTransport()->SendConnectionlessBytes( static_cast<uint32_t>( length ), to, data + at );
			} else if ( length != 0 && data[at] != NM_LEAVING ) {
				joiner.GetTransport()->SendBytes( connection, data + at, static_cast<uint32_t>( length ), true );
			}
			at += length;
			const bool wait = ( flags & 4 ) != 0 && longRuns++ < 3;
			Run( host, ha, joiner, hb, wait ? 1200 : 2 );
		}
		Run( host, ha, joiner, hb, 40 );
		int32_t sender = -1;
		while ( const Q_PacketHandle p = host.ReceiveMessage( &sender ) ) {
			pa.Free( p );
		}
		// Turns still flow both ways.
		// (A suspect's queue is frozen: its direct turns are not heard.)
		if ( host.GetPlayerCount() == 2 && !host.IsPlayerSuspect( 1 ) ) {
			const uint8_t m = 1;
			Q_BufferChain chain;
			chain.PushPiece( &m, 1 );
			const uint32_t t = host.GetTurn();
			host.SendToAll( chain );
			joiner.SendToAll( chain );
			Run( host, ha, joiner, hb, 40 );
			Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
			if ( NextNetTurn( joiner.GetSendTurn() ) == NextNetTurn( t ) && !host.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
				std::abort();
			}
		}
		host.Close();
		joiner.Close();
		std::error_code ignored;
		std::filesystem::remove_all( Scratch() / "in", ignored );
		if ( pa.GetUsedCount() != 0 || pb.GetUsedCount() != 0 ) {
			std::abort(); // a pinned packet
		}
	}
	winsock::UseRealNetwork();
	win::UseRealClock();
	return 0;
}
