// Four machines of one process on the virtual network, losing, repeating and holding back datagrams, play ten game
// minutes of generated commands in lockstep. Each machine writes its player's commands through the game's writers
// into its own command queue, sends them as the session's turn messages, and runs every collected turn through the
// decoder and the command dispatch (the selection and control-group handlers of net/, the order handlers of the
// test) on a world of its own; after every turn the four worlds hash alike.

#include "PeerFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_BitArray.h"
#include "base/Q_Random.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "tools/RunnerCommands.h"

namespace {

constexpr int32_t  NUM_MACHINES = 4;
constexpr uint32_t UNITS_PER_PLAYER = 8;
constexpr uint32_t NUM_UNITS = NUM_MACHINES * UNITS_PER_PLAYER;
constexpr uint32_t BUILDINGS_PER_PLAYER = 2;
constexpr uint32_t UNIT_HANDLE = 0x100;		// unit i's handle word: UNIT_HANDLE + i
constexpr uint32_t BUILDING_HANDLE = 0x900; // building i's: BUILDING_HANDLE + i
constexpr uint32_t STEPS_PER_TURN = 2;		// 200 ms turns of 100 ms steps
constexpr uint32_t TURNS = 3000;			// ten game minutes
constexpr uint32_t MAX_SELECTED = 100;
constexpr float	   MAP_SIZE = 256.0f;

// One machine's copy of the shared world: units walking their queued destinations or guarding a spot, the
// synchronised selection and control groups of every slot, and the simulation's random generator.
struct World {
	struct WorldUnit {
		int32_t				  owner;
		float				  x, y;
		std::vector<Q_Vector> route; // queued destinations, the current one first
		bool				  guarding;
		int32_t				  group;
	};
	WorldUnit			  units[NUM_UNITS];
	int32_t				  buildingGroup[NUM_MACHINES * BUILDINGS_PER_PLAYER];
	std::vector<uint32_t> selection[10];
	uint32_t			  building[10];
	Q_Random			  random;

	World() {
		for ( uint32_t i = 0; i < NUM_UNITS; i++ ) {
			const int32_t owner = static_cast<int32_t>( i / UNITS_PER_PLAYER );
			units[i] = { owner, 20.0f + 50.0f * static_cast<float>( owner ), 10.0f + 3.0f * static_cast<float>( i % UNITS_PER_PLAYER ), {}, false, -1 };
		}
		std::fill( std::begin( buildingGroup ), std::end( buildingGroup ), -1 );
		std::fill( std::begin( building ), std::end( building ), NO_HANDLE );
		random.Seed( 2718 );
	}
	static int32_t UnitOf( uint32_t handle ) {
		return handle >= UNIT_HANDLE && handle < UNIT_HANDLE + NUM_UNITS ? static_cast<int32_t>( handle - UNIT_HANDLE ) : -1;
	}
	static int32_t BuildingOf( uint32_t handle ) {
		const uint32_t count = NUM_MACHINES * BUILDINGS_PER_PLAYER;
		return handle >= BUILDING_HANDLE && handle < BUILDING_HANDLE + count ? static_cast<int32_t>( handle - BUILDING_HANDLE ) : -1;
	}
	// The sender's own selected units, in selection order.
	std::vector<WorldUnit *> OwnSelected( int32_t slot ) {
		std::vector<WorldUnit *> out;
		for ( const uint32_t h : selection[slot] ) {
			if ( units[UnitOf( h )].owner == slot ) {
				out.push_back( &units[UnitOf( h )] );
			}
		}
		return out;
	}
	void Order( int32_t slot, bool queue, bool guard, float x, float y ) {
		for ( WorldUnit *u : OwnSelected( slot ) ) {
			if ( !queue ) {
				u->route.clear();
			}
			u->route.emplace_back( x, y, 0.0f );
			u->guarding = guard;
		}
	}
	void Step() {
		for ( WorldUnit &u : units ) {
			if ( u.route.empty() ) {
				continue;
			}
			const float dx = u.route.front().x - u.x, dy = u.route.front().y - u.y;
			const float d = std::sqrt( dx * dx + dy * dy );
			if ( d <= 0.75f ) {
				u.x = u.route.front().x;
				u.y = u.route.front().y;
				if ( !u.guarding || u.route.size() > 1 ) {
					u.route.erase( u.route.begin() );
				}
				continue;
			}
			u.x += dx / d * 0.75f;
			u.y += dy / d * 0.75f;
		}
		// a stumble now and then: the simulation's own draws
		if ( random.GetInt( 4 ) == 0 ) {
			WorldUnit &u = units[random.GetInt( NUM_UNITS )];
			u.x += random.GetFloatInRange( -0.25f, 0.25f );
		}
	}
	uint64_t Hash() const {
		StateHash h;
		for ( const WorldUnit &u : units ) {
			h.AddFloat( u.x );
			h.AddFloat( u.y );
			h.AddU32( static_cast<uint32_t>( u.route.size() ) );
			for ( const Q_Vector &p : u.route ) {
				h.AddFloat( p.x );
				h.AddFloat( p.y );
			}
			h.AddBool( u.guarding );
			h.AddI32( u.group );
		}
		for ( int32_t g : buildingGroup ) {
			h.AddI32( g );
		}
		for ( int32_t slot = 0; slot < 10; slot++ ) {
			h.AddU32( static_cast<uint32_t>( selection[slot].size() ) );
			for ( const uint32_t u : selection[slot] ) {
				h.AddU32( u );
			}
			h.AddU32( building[slot] );
		}
		Q_Random next = random; // the generator's state, through the next draw of a copy
		h.AddU32( next.Next() );
		return h.Get();
	}
};

// The world the turn being decoded runs on.
World *s_World = nullptr;

void BindWorldServices() {
	CommandServices &c = g_CommandServices;
	c = CommandServices{};
	c.addPlayerUnit = []( int32_t slot, uint32_t unit ) {
		std::vector<uint32_t> &list = s_World->selection[slot];
		if ( World::UnitOf( unit ) < 0 || list.size() >= MAX_SELECTED || std::find( list.begin(), list.end(), unit ) != list.end() ) {
			return false;
		}
		list.push_back( unit );
		return true;
	};
	c.removePlayerUnit = []( int32_t slot, uint32_t unit ) {
		std::vector<uint32_t> &list = s_World->selection[slot];
		list.erase( std::remove( list.begin(), list.end(), unit ), list.end() );
	};
	c.clearPlayerUnits = []( int32_t slot ) { s_World->selection[slot].clear(); };
	c.getPlayerUnitCount = []( int32_t slot ) { return static_cast<uint32_t>( s_World->selection[slot].size() ); };
	c.getPlayerUnit = []( int32_t slot, uint32_t index ) {
		const std::vector<uint32_t> &list = s_World->selection[slot];
		return index < list.size() ? list[index] : NO_HANDLE;
	};
	c.setPlayerBuilding = []( int32_t slot, uint32_t b ) {
		if ( World::BuildingOf( b ) < 0 ) {
			return false;
		}
		s_World->building[slot] = b;
		return true;
	};
	c.clearPlayerBuilding = []( int32_t slot ) { s_World->building[slot] = NO_HANDLE; };
	c.getPlayerBuilding = []( int32_t slot ) { return s_World->building[slot]; };
	// the sender's own units and building take the group
	const auto group = []( int32_t slot, int32_t g, bool replace ) {
		for ( World::WorldUnit &u : s_World->units ) {
			if ( replace && u.owner == slot && u.group == g ) {
				u.group = -1;
			}
		}
		for ( World::WorldUnit *u : s_World->OwnSelected( slot ) ) {
			u->group = g;
		}
		const int32_t b = World::BuildingOf( s_World->building[slot] );
		if ( b >= 0 && static_cast<int32_t>( b / BUILDINGS_PER_PLAYER ) == slot ) {
			s_World->buildingGroup[b] = g;
		}
	};
	static void ( *s_Group )( int32_t, int32_t, bool ) = group;
	c.assignControlGroup = []( int32_t slot, int32_t g ) { s_Group( slot, g, true ); };
	c.addToControlGroup = []( int32_t slot, int32_t g ) { s_Group( slot, g, false ); };
	c.selectControlGroup = []( int32_t slot, int32_t g ) {
		s_World->selection[slot].clear();
		for ( uint32_t i = 0; i < NUM_UNITS; i++ ) {
			if ( s_World->units[i].owner == slot && s_World->units[i].group == g ) {
				s_World->selection[slot].push_back( UNIT_HANDLE + i );
			}
		}
	};
	// a box selection's set: bit k is the slot's k-th unit
	c.collectSnapshotUnits = []( int32_t slot, int32_t, uint32_t bitCount, const uint8_t *words, uint32_t *out, uint32_t capacity ) {
		uint32_t n = 0;
		for ( uint32_t k = 0; k < bitCount && k < UNITS_PER_PLAYER && n < capacity; k++ ) {
			if ( ( GetLE32( words + 4 * ( k / 32 ) ) >> ( k % 32 ) & 1u ) != 0 ) {
				out[n++] = UNIT_HANDLE + static_cast<uint32_t>( slot ) * UNITS_PER_PLAYER + k;
			}
		}
		return n;
	};
}

// The order handlers at the offsets the game's executors read.
bool MoveToLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	s_World->Order( sender, f.queue, false, GetLEFloat( c + 16 ), GetLEFloat( c + 20 ) );
	return true;
}

bool GuardLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	s_World->Order( sender, f.queue, true, GetLEFloat( c + 4 ), GetLEFloat( c + 8 ) );
	return true;
}

struct Machine {
	PeerEnd					  *end = nullptr;
	GameCommandQueue		   queue;
	std::vector<RunnerCommand> commands;
	size_t					   nextCommand = 0;
	uint32_t				   sent = 0; // turns sent
	uint32_t				   collectAt = 0;
	World					   world;
	std::vector<uint64_t>	   hashes; // after every turn
	uint32_t				   commandsWritten = 0;
};

class LockstepMachinesTest : public NetPeerTest {
protected:
	void TearDown() override {
		g_NetworkSession.SetExecutor( nullptr );
		g_GameCommandQueue.SetSenderSlot( -1 );
		g_CommandServices = CommandServices{};
		s_World = nullptr;
		NetPeerTest::TearDown();
	}

	// The machine's commands of the steps its next turn covers, written as the headless runner writes them.
	static void WriteTurnCommands( Machine &m ) {
		const int32_t  local = m.end->peer.GetLocalPlayer();
		const uint32_t endStep = ( m.sent + 1 ) * STEPS_PER_TURN;
		auto		   own = [local]( uint32_t index ) { return UNIT_HANDLE + static_cast<uint32_t>( local ) * UNITS_PER_PLAYER + index % UNITS_PER_PLAYER; };
		// a turn's commands fit one message: a command that would need an early one waits for the next turn
		while ( m.nextCommand < m.commands.size() && m.commands[m.nextCommand].step < endStep && m.queue.GetRemaining() >= 64 ) {
			const RunnerCommand &c = m.commands[m.nextCommand++];
			const uint32_t		 keys = c.mode == RUNNER_QUEUE ? INPUT_SHIFT_KEYS : 0u;
			const uint32_t		 before = m.queue.GetUsed();
			switch ( c.kind ) {
				case RUNNER_SELECT_UNIT: m.queue.WriteSelectUnit( own( c.unit ) ); break;
				case RUNNER_BOX_SELECT: {
					const uint32_t count = std::min<uint32_t>( c.target, UNITS_PER_PLAYER );
					if ( count <= 5 ) {
						for ( uint32_t k = 0; k < count; k++ ) {
							m.queue.WriteSelectUnit( own( c.unit + k ) );
						}
						break;
					}
					Q_BitArray bits;
					bits.Create( UNITS_PER_PLAYER );
					for ( uint32_t k = 0; k < count; k++ ) {
						bits.SetBit( ( c.unit + k ) % UNITS_PER_PLAYER, true );
					}
					m.queue.WriteSelectUnitSet( static_cast<uint16_t>( local ), static_cast<int32_t>( m.sent ), bits );
					break;
				}
				case RUNNER_DESELECT: m.queue.WriteDeselectUnit( own( c.unit ) ); break;
				case RUNNER_CLEAR_SELECTION: m.queue.WriteClearUnitSelection(); break;
				case RUNNER_SELECT_BUILDING:
					m.queue.WriteSelectBuilding( BUILDING_HANDLE + static_cast<uint32_t>( local ) * BUILDINGS_PER_PLAYER +
												 c.target % BUILDINGS_PER_PLAYER );
					break;
				case RUNNER_CLEAR_BUILDING: m.queue.WriteClearBuildingSelection(); break;
				case RUNNER_CONTROL_GROUP: m.queue.WriteAssignControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
				case RUNNER_ADD_TO_GROUP: m.queue.WriteAddToControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
				case RUNNER_RECALL_GROUP: m.queue.WriteSelectControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
				case RUNNER_MOVE: m.queue.WriteMoveToLocation( ComputeModifierWord( keys ), c.x, c.y, 0.0f, 1.0f ); break;
				case RUNNER_GUARD: m.queue.WriteGuardLocation( keys, c.x, c.y, 0.0f ); break;
				default: break; // the kinds of a world with buildings, resources and powers
			}
			m.commandsWritten += m.queue.GetUsed() != before ? 1u : 0u;
		}
	}

	// The machine's next turn message, framed as the session frames it, its commands then leaving the queue.
	static bool SendTurn( Machine &m ) {
		WriteTurnCommands( m );
		uint8_t		   message[NetworkSession::MAX_TURN_MESSAGE] = {};
		const uint32_t commands = m.queue.GetUsed();
		PutLE32( message, static_cast<uint32_t>( NetworkSession::TURN_MESSAGE_TYPE ) );
		PutLE32( message + 4, m.sent );
		PutLE32( message + 8, NextNetTurn( m.end->peer.GetSendTurn() ) );
		PutLE32( message + 12, static_cast<uint32_t>( m.end->peer.GetLocalPlayer() ) );
		std::copy( m.queue.GetBuffer(), m.queue.GetBuffer() + commands, message + NetworkSession::TURN_HEADER_BYTES );
		Q_BufferChain chain;
		chain.PushPiece( message, NetworkSession::TURN_HEADER_BYTES + commands + 4u );
		if ( !m.end->peer.SendToAll( chain ) ) {
			return false;
		}
		m.queue.Reset();
		m.sent++;
		return true;
	}

	// Every sender's message of a complete turn, in slot order, through the decoder; then the turn's steps.
	static void RunTurn( Machine &m, Q_PacketHandle *packets ) {
		s_World = &m.world;
		for ( int32_t slot = 0; slot < static_cast<int32_t>( Q_NetPeer::MAX_PLAYERS ); slot++ ) {
			if ( packets[slot] == nullptr ) {
				continue;
			}
			uint8_t		   buffer[NetworkSession::MAX_TURN_MESSAGE];
			const uint32_t length = m.end->pool.CopyOut( packets[slot], buffer, sizeof( buffer ) );
			g_GameCommandQueue.SetSenderSlot( slot );
			uint32_t crc = 0;
			EXPECT_TRUE( DecodeTurnMessage( buffer, length, crc ) ) << "slot " << slot << ", turn " << m.hashes.size();
		}
		g_GameCommandQueue.SetSenderSlot( -1 );
		for ( uint32_t s = 0; s < STEPS_PER_TURN; s++ ) {
			m.world.Step();
		}
		m.hashes.push_back( m.world.Hash() );
	}
};

TEST_F( LockstepMachinesTest, FourMachinesOnALossyNetworkPlayTenGameMinutesOfGeneratedCommandsWithEqualHashes ) {
	Session( NUM_MACHINES - 1 );
	BindWorldServices();
	GameCommandDispatch dispatch;
	dispatch.Set( CMD_MOVE_TO_LOCATION, MoveToLocation );
	dispatch.Set( CMD_GUARD_LOCATION, GuardLocation );
	g_NetworkSession.SetExecutor( &dispatch );

	Machine machines[NUM_MACHINES];
	for ( int32_t k = 0; k < NUM_MACHINES; k++ ) {
		Machine &m = machines[k];
		m.end = ends[static_cast<size_t>( k )].get();
		ASSERT_EQ( m.end->peer.GetLocalPlayer(), k );
		// odd seeds: the generator's stream ignores a seed's lowest bit
		m.commands = GenerateRunnerCommands( 41 + 2 * static_cast<uint32_t>( k ), UNITS_PER_PLAYER, TURNS * STEPS_PER_TURN, MAP_SIZE, false );
		ASSERT_FALSE( m.commands.empty() );
	}

	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.duplicateRate = 0.1f;
	f.reorderRate = 0.1f;
	f.baseDelayUs = 1000;
	f.reorderMinDelayUs = 10000;
	f.reorderDelayUs = 150000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );

	// As the game paces its turns: three in flight, a turn taken when complete and at most every 200 ms.
	constexpr uint32_t STEP_MS = 2;
	bool			   done = false;
	for ( uint32_t ms = STEP_MS; ms <= 2 * TURNS * 200u && !done; ms += STEP_MS ) {
		win::AdvanceVirtualClock( static_cast<int64_t>( STEP_MS ) * 1000000 );
		done = true;
		for ( Machine &m : machines ) {
			Q_NetPeer &p = m.end->peer;
			winsock::SetCurrentVirtualHost( m.end->host );
			p.Pump( true );
			ASSERT_EQ( p.GetState(), NPS_IN_SESSION ) << "machine " << p.GetLocalPlayer() << " at " << ms << " ms";
			const uint32_t last = NextNetTurn( NextNetTurn( p.GetTurn() ) );
			while ( p.GetSendTurn() == NET_TURN_NONE || ( p.GetSendTurn() != last && !IsNetTurnAfter( p.GetSendTurn(), last ) ) ) {
				if ( !SendTurn( m ) ) {
					break;
				}
			}
			Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS] = {};
			if ( m.hashes.size() < TURNS && ms >= m.collectAt && p.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
				RunTurn( m, packets );
				m.collectAt = std::max( m.collectAt + 200u, ms );
			}
			done = done && m.hashes.size() == TURNS;
		}
	}

	const winsock::VirtualCounters counters = winsock::GetVirtualCounters();
	EXPECT_GT( counters.lost, counters.sent / 20 ) << "about one datagram in ten was lost";
	EXPECT_GT( counters.duplicated, 0u );
	EXPECT_GT( counters.reordered, 0u );
	for ( const Machine &m : machines ) {
		ASSERT_EQ( m.hashes.size(), TURNS ) << "machine " << m.end->peer.GetLocalPlayer() << " took every turn";
		EXPECT_GT( m.commandsWritten, 1000u ) << "a busy player";
	}
	for ( int32_t k = 1; k < NUM_MACHINES; k++ ) {
		const auto [a, b] = std::mismatch( machines[0].hashes.begin(), machines[0].hashes.end(), machines[k].hashes.begin() );
		EXPECT_TRUE( a == machines[0].hashes.end() ) << "machine " << k << " parts from machine 0 after turn "
													 << ( a - machines[0].hashes.begin() );
	}
	// the game moved: units walked, selections and groups changed
	EXPECT_NE( machines[0].hashes.front(), machines[0].hashes.back() );
	uint32_t grouped = 0;
	for ( const World::WorldUnit &u : machines[0].world.units ) {
		grouped += u.group >= 0 ? 1u : 0u;
	}
	EXPECT_GT( grouped, 0u );
}

} // namespace
