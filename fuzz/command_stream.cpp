// The command-stream decoder, with an executor that reads every byte it is handed and then runs the command
// through the game's dispatch table: the handlers of net/ over the game's command services, and the game's order,
// building, power and player executors over a small world (fuzz/CommandWorld.h) that holds, for every input alike,
// units of slots 0 and 1 in their selections, a hall of slot 0 selected by it, a tower of slot 1 and a food source;
// and the scripts' input executor (slots 0 to 4 are taking-part humans, so that their script input sets latches).

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GameSetup.h"
#include "fuzz/CommandWorld.h"
#include "fuzz/FuzzSupport.h"
#include "main/CommandBindings.h"
#include "main/ScriptBindings.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"

namespace {

class ReadingExecutor : public GameCommandExecutor {
public:
	bool Execute( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) override {
		FuzzTouch( command, size );
		return g_GameCommandDispatch.Execute( sender, id, command, size );
	}
	bool ExecuteUnitSet( int32_t sender, uint32_t id, const uint8_t *command, uint32_t headerSize,
						 const GameCommandUnitSet &units ) override {
		const uint64_t bytes = GetUnitSetBytes( units.bitCount );
		if ( bytes > MAX_UNIT_SET_BYTES ) {
			abort(); // the decoder hands out only sets a queue could have written
		}
		FuzzTouch( command, headerSize );
		FuzzTouch( units.words, static_cast<size_t>( bytes ) - 8u );
		return g_GameCommandDispatch.ExecuteUnitSet( sender, id, command, headerSize, units );
	}
};

} // namespace

// The first byte: sender slot (low four bits, modulo 10) and a networked session (bit 4); then the message.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static ReadingExecutor	 *executor = new ReadingExecutor;
	static const bool		  started = g_NetworkSession.Start();
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static const bool		  world = ( CommandWorld::SetUp( table, terrain ), true );
	static const bool		  installed = ( InstallOrderCommandHandlers(), InstallPowerCommandHandlers(), BindScripts(), BindCommandGame(), true );
	static const bool		  humans = [] {
		for ( int32_t i = 0; i < 5; i++ ) {
			g_GameSetup.slots[i].takingPart = 1;
			g_GameSetup.slots[i].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		}
		return true;
	}();
	(void)humans;
	if ( !started || !world || !installed || size < 1 ) {
		return 0;
	}
	CommandWorld::Populate();
	g_GameSetup.sessionMode = ( data[0] & 0x10 ) ? 1 : 0;
	g_NetworkSession.SetExecutor( executor );
	ResetSyncRecords();
	BeginSyncTurn( 3 );
	const uint8_t state[4] = { 1, 2, 3, 4 };
	AppendSyncData( state, sizeof( state ) );
	g_GameCommandQueue.SetSenderSlot( ( data[0] & 0x0F ) % 10 );
	// An exact copy, so that any read beyond the message is caught.
	std::vector<uint8_t> message( data + 1, data + size );
	uint8_t				*exact = message.empty() ? nullptr : new uint8_t[message.size()];
	if ( exact != nullptr ) {
		memcpy( exact, message.data(), message.size() );
	}
	uint32_t crc = 0;
	DecodeTurnMessage( exact, static_cast<uint32_t>( message.size() ), crc );
	delete[] exact;
	g_GameCommandQueue.SetSenderSlot( -1 );
	g_NetworkSession.SetExecutor( nullptr );
	// A dropped sender stays dropped; start afresh for the next input.
	g_NetworkSession.Start();
	return 0;
}
