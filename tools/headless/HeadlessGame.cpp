#include "tools/headless/HeadlessGame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <random>
#include <thread>

#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ObjectHandlePools.h"
#include "app/RealTimeSource.h"
#include "app/ReplayFile.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "app/WinMain.h"
#include "base/Q_BitArray.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Fatal.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_Quaternion.h"
#include "base/Q_StepZones.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/SelectionManager.h"
#include "main/AppBindings.h"
#include "main/CommandBindings.h"
#include "main/SessionBindings.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "net/CommandLineRoom.h"
#include "net/MatchmakingAdapter.h"
#include "platform/matchmaking/TcpLobbyClient.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "orders/WorkerValues.h"
#include "pathing/PlacementQueries.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Message.h"
#include "platform/win/ModuleHandle.h"
#include "platform/win/Window.h"
#include "terrain/Q_Terrain.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "units/UnitTypeFields.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "units/UnitTypeFields.h"
#include "units/UnitManagerClass.h"
#include "ai/ComputerOpponentManager.h"
#include "app/CommandLine.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

// Real time is whatever the harness says: frames are simulated, never waited for.
class HarnessTime : public RealTimeSource {
public:
	uint32_t now = 0;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

constexpr int32_t  NUM_SLOTS = UnitManagerClass::NUM_PLAYERS;
constexpr uint32_t FRAME_MS = 17;

HarnessTime s_Time;
std::string s_ReplayPath; // engine form
int32_t		s_StartPositions = -1;
int32_t ( *s_CountStartPositions )() = nullptr;
HeadlessStepTimes s_Times;

// A fatal error of the game (a level that does not load, a setup the level refuses) ends the process, often from
// the loader thread: the main thread parks first, the harness says what it was doing, and the process ends with
// code 1 at once, so that no destructor runs over the half-built game.
std::atomic<bool> s_FatalRaised{ false };
std::atomic<bool> s_MainParked{ false };
std::thread::id	  s_MainThread;
std::string		  s_FatalContext;
uint32_t		  s_WantedPlayers = 0;
void ( *s_OnFatal )( const std::string &message ) = nullptr;

void OnGameFatal( void * ) {
	s_FatalRaised = true;
	if ( std::this_thread::get_id() != s_MainThread ) {
		for ( int i = 0; i < 2000 && !s_MainParked; i++ ) {
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}
	std::string message = s_FatalContext;
	if ( s_StartPositions >= 0 && static_cast<uint32_t>( s_StartPositions ) < s_WantedPlayers ) {
		message = std::to_string( s_WantedPlayers ) + " players but the level has " + std::to_string( s_StartPositions ) + " start positions";
	}
	if ( s_OnFatal != nullptr ) {
		s_OnFatal( message );
	}
	// the half-built game is left as it stands: no destructor runs over it on the way out
	std::fflush( stdout );
	std::fflush( stderr );
	_exit( 1 );
}

// The main thread's frames while the game may raise a fatal error; false once one was raised (never returns then).
void DispatchUnlessFatal() {
	if ( s_FatalRaised ) {
		s_MainParked = true;
		for ( ;; ) {
			std::this_thread::sleep_for( std::chrono::seconds( 1 ) );
		}
	}
	g_MainFrame.Dispatch();
}

Q_PathString EnginePath( const std::filesystem::path &host ) {
	std::string text = std::filesystem::absolute( host ).string();
	std::replace( text.begin(), text.end(), '/', '\\' );
	Q_PathString path;
	path.AssignNarrow( text.c_str() );
	return path;
}

int32_t OwnerOf( const Unit *u ) {
	return u->player;
}

bool IsFit( const Unit *u, int32_t sender ) {
	const UnitState *state = GetUnitState( u );
	return u != nullptr && OwnerOf( u ) == sender && ( state == nullptr || ( !state->IsDead() && !state->IsIncapacitated() ) );
}

// Buildings are not in the shared handle pools: the building manager resolves their handles.
Building *BuildingOf( uint32_t word ) {
	return g_BuildingManager.Resolve( ObjectHandle( word ) );
}

/*
===============================================================================

	HeadlessCommandExecutor

	Runs the turn messages' commands on every machine: the senders'
	synchronised selections (commands 0, 2, 3, 25) and the unit and building
	orders (9, 12, 16, 20, 36, 37, 38) through the order pool with the flags
	and issue mode of the modifier word. Every other command is accepted and
	does nothing. The selections join the hash under the command stream.

===============================================================================
*/

class HeadlessCommandExecutor : public GameCommandExecutor, public SessionPlayers, public StateHashContributor {
public:
	std::vector<uint32_t> selections[NUM_SLOTS]; // unit handles in selection order
	uint32_t			  removed = 0;			 // slots the session took out of play
	uint32_t			  issued = 0;			 // orders handed to units (not hashed: the orders are)

	void Clear() {
		for ( std::vector<uint32_t> &s : selections ) {
			s.clear();
		}
		removed = 0;
	}

	// The session's view of the setup's players.
	bool IsPlayerActive( int32_t slot ) override {
		return slot >= 0 && slot < GameSetup::NUM_PLAYER_SLOTS && g_GameSetup.slots[slot].takingPart != 0 &&
			   ( removed & ( 1u << slot ) ) == 0;
	}
	bool IsComputerPlayer( int32_t slot ) override {
		return slot >= 0 && slot < GameSetup::NUM_PLAYER_SLOTS && g_GameSetup.slots[slot].playerType == GameSetup::PLAYER_TYPE_COMPUTER;
	}
	void RemovePlayer( int32_t slot ) override {
		if ( slot >= 0 && slot < NUM_SLOTS ) {
			removed |= 1u << slot;
		}
	}
	int32_t GetLocalPlayerSlot() override { return 0; }

	void AddToStateHash( StateHash &hash ) const override {
		hash.AddU32( removed );
		for ( const std::vector<uint32_t> &s : selections ) {
			hash.AddU32( static_cast<uint32_t>( s.size() ) );
			for ( uint32_t h : s ) {
				hash.AddU32( h );
			}
		}
	}

	// The sender's fit units in selection order (the non-const form counts them as ordered).
	std::vector<Unit *> Units( int32_t sender ) const {
		std::vector<Unit *> out;
		for ( uint32_t h : selections[sender] ) {
			Unit *u = g_UnitManager.GetUnitByHandleWord( h );
			if ( u != nullptr && IsFit( u, sender ) ) {
				out.push_back( u );
			}
		}
		return out;
	}
	std::vector<Unit *> Units( int32_t sender ) {
		std::vector<Unit *> out = static_cast<const HeadlessCommandExecutor *>( this )->Units( sender );
		issued += static_cast<uint32_t>( out.size() );
		return out;
	}

	static bool IsGathererUnit( const Unit *u ) { return u->GetTypeRecord() != nullptr && UnitTypeValue::IsWorker( *u->GetTypeRecord() ); }
	static bool IsBuilderUnit( const Unit *u ) {
		return u->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *u->GetTypeRecord() );
	}

	// (first flag, second flag, issue mode) of a modifier word.
	static void Flags( uint16_t mods, bool &first, bool &second, int32_t &mode ) {
		first = ( mods & 0x3 ) != 0;
		second = ( mods & 0x30 ) != 0;
		mode = ( mods & 0xC ) != 0 ? 0 : 1;
	}

	bool Execute( int32_t sender, uint32_t id, const uint8_t *c, uint32_t size ) override {
		if ( sender < 0 || sender >= NUM_SLOTS ) {
			return true;
		}
		bool	first = false, second = false;
		int32_t mode = 1;
		if ( size >= 4 ) {
			Flags( GetLE16( c + 2 ), first, second, mode );
		}
		std::vector<uint32_t> &selection = selections[sender];
		switch ( id ) {
			case CMD_SELECT_UNIT: {
				const Unit *u = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 2 ) );
				if ( u != nullptr && std::find( selection.begin(), selection.end(), GetLE32( c + 2 ) ) == selection.end() ) {
					selection.push_back( GetLE32( c + 2 ) );
				}
				break;
			}
			case CMD_DESELECT_UNIT:
				selection.erase( std::remove( selection.begin(), selection.end(), GetLE32( c + 2 ) ), selection.end() );
				break;
			case CMD_CLEAR_UNIT_SELECTION: selection.clear(); break;
			case CMD_PLACE_BUILDING: {
				const int32_t type = GetLE16( c + 4 );
				Q_Matrix	  placement;
				placement.SetTranslationXYZ( GetLEFloat( c + 6 ), GetLEFloat( c + 10 ), 0.0f );
				for ( Unit *u : Units( sender ) ) {
					if ( IsBuilderUnit( u ) ) {
						g_OrderPool.IssueConstructBuildingAt( u, type, placement, first, second, mode, false );
					}
				}
				break;
			}
			case 12: { // QueueProduction
				Building	  *b = BuildingOf( GetLE32( c + 6 ) );
				const uint32_t kind = GetLE16( c + 4 );
				if ( b != nullptr && b->GetOwner() == sender && b->GetQueueLength() < 7 && kind >= 1 && kind <= 3 ) {
					uint32_t food = 0, ore = 0, power = 0;
					b->ChargeProductionCost( GetLE16( c + 2 ), kind, food, ore, power );
					b->Enqueue( kind, GetLE16( c + 2 ), food, ore, power );
				}
				break;
			}
			case CMD_GUARD_LOCATION:
				for ( Unit *u : Units( sender ) ) {
					g_OrderPool.IssueGuardLocation( u, GetLEFloat( c + 4 ), GetLEFloat( c + 8 ), GetLEFloat( c + 12 ), first, second,
													mode, false );
				}
				break;
			case CMD_MOVE_TO_LOCATION: {
				const Q_Vector p( GetLEFloat( c + 16 ), GetLEFloat( c + 20 ), GetLEFloat( c + 24 ), GetLEFloat( c + 28 ) );
				for ( Unit *u : Units( sender ) ) {
					g_OrderPool.IssueMove( u, p, false, second, mode, false );
				}
				break;
			}
			case 36: { // ActOnUnit
				Unit *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 16 ) );
				if ( target == nullptr ) {
					break;
				}
				for ( Unit *u : Units( sender ) ) {
					if ( !g_PlayerManager.AreAllies( OwnerOf( u ), OwnerOf( target ) ) ) {
						g_OrderPool.IssueAttackUnit( u, target, first, second, mode, false );
					} else {
						g_OrderPool.IssueMoveTo( u, GetLEFloat( c + 4 ), GetLEFloat( c + 8 ), 0.0f, first, second, mode, false );
					}
				}
				break;
			}
			case 37: { // ActOnBuilding
				Building *b = BuildingOf( GetLE32( c + 18 ) );
				if ( b == nullptr ) {
					break;
				}
				for ( Unit *u : Units( sender ) ) {
					if ( !g_PlayerManager.AreAllies( OwnerOf( u ), b->GetOwner() ) ) {
						g_OrderPool.IssueAttackBuilding( u, b, first, second, mode, false );
					} else if ( IsGathererUnit( u ) ) {
						g_OrderPool.IssueConstructBuilding( u, b, first, second, mode, false );
					} else {
						g_OrderPool.IssueMoveTo( u, GetLEFloat( c + 6 ), GetLEFloat( c + 10 ), GetLEFloat( c + 14 ), first, second, mode, false );
					}
				}
				break;
			}
			case 38: { // ActOnObject
				Object *o = GetObjectByHandle( ObjectHandle( GetLE32( c + 16 ) ) );
				if ( o == nullptr ) {
					break;
				}
				// gatherers mine it; the others attack it where they may, else walk to the clicked spot
				for ( Unit *u : Units( sender ) ) {
					if ( IsGathererUnit( u ) ) {
						g_OrderPool.IssueMineSupplies( u, o, first, second, mode, false );
					} else if ( o->CanBeAttackedBy( OwnerOf( u ), u->GetUnitType() ) ) {
						g_OrderPool.IssueAttackObject( u, o, first, second, mode, false );
					} else {
						g_OrderPool.IssueMoveTo( u, GetLEFloat( c + 4 ), GetLEFloat( c + 8 ), GetLEFloat( c + 12 ), first, second, mode, false );
					}
				}
				break;
			}
			case CMD_ASSIGN_CONTROL_GROUP:
			default: break;
		}
		return true;
	}

	bool ExecuteUnitSet( int32_t, uint32_t, const uint8_t *, uint32_t, const GameCommandUnitSet & ) override { return true; }
};

HeadlessCommandExecutor s_Executor;

// Production orders until the game's building commands exist: the runner's games train units.
bool QueueProductionStandIn( int32_t sender, const uint8_t *c, uint32_t ) {
	Building	  *b = BuildingOf( GetLE32( c + 6 ) );
	const uint32_t kind = GetLE16( c + 4 );
	if ( b != nullptr && ActsForSender( sender, b->GetOwner() ) && b->GetQueueLength() < 7 && kind >= 1 && kind <= 3 ) {
		uint32_t food = 0, ore = 0, power = 0;
		b->ChargeProductionCost( GetLE16( c + 2 ), kind, food, ore, power );
		b->Enqueue( kind, GetLE16( c + 2 ), food, ore, power );
	}
	return true;
}

/*
===============================================================================

	HarnessPowers

	Runs the computer opponent's step (inner) first, then the harness's
	powers: the heroes' gear and the spells it uses follow the step count.

===============================================================================
*/

/*
================
HarnessSpellAim

Where the harness casts its five spells for a player. The rock fall scatters 64 solid rocks within 8 and the
last spell raises a tower: cast on a base they wall in its farm and its hall, and its workers wait for good. The
aim is the first point, rings of 30 to 60 from the start and eight directions each (away from the map's centre
first), with no building within 20, inside the map by 10; the start itself when none is.
================
*/
static Q_Vector HarnessSpellAim( const Q_Vector &start ) {
	static const float DIRECTIONS[8][2] = { { 1.0f, 0.0f }, { 0.70710678f, 0.70710678f }, { 0.0f, 1.0f }, { -0.70710678f, 0.70710678f }, { -1.0f, 0.0f }, { -0.70710678f, -0.70710678f }, { 0.0f, -1.0f }, { 0.70710678f, -0.70710678f } };
	const float		   width = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() : 0.0f;
	const float		   height = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() : 0.0f;
	// the direction nearest to "away from the centre" first, then the others by their turn from it
	const float		   awayX = start.x - width * 0.5f, awayY = start.y - height * 0.5f;
	int32_t			   first = 0;
	float			   best = -3.4e38f;
	for ( int32_t d = 0; d < 8; d++ ) {
		const float along = DIRECTIONS[d][0] * awayX + DIRECTIONS[d][1] * awayY;
		if ( along > best ) {
			best = along;
			first = d;
		}
	}
	static const int32_t TURNS[8] = { 0, 1, -1, 2, -2, 3, -3, 4 };
	for ( float ring = 30.0f; ring <= 60.0f; ring += 10.0f ) {
		for ( int32_t turn : TURNS ) {
			const int32_t d = ( first + turn + 8 ) % 8;
			Q_Vector	  at( start.x + DIRECTIONS[d][0] * ring, start.y + DIRECTIONS[d][1] * ring, start.z );
			if ( at.x < 10.0f || at.y < 10.0f || at.x > width - 10.0f || at.y > height - 10.0f ) {
				continue;
			}
			bool					clear = true;
			Q_List<Building>::Node *it = nullptr;
			for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr && clear; b = g_BuildingManager.GetNextBuilding( &it ) ) {
				Q_Vector p;
				b->GetPosition( p );
				clear = ( p.x - at.x ) * ( p.x - at.x ) + ( p.y - at.y ) * ( p.y - at.y ) > 400.0f;
			}
			if ( clear ) {
				at.z = g_LevelTerrain->GetHeightAt( at.x, at.y );
				return at;
			}
		}
	}
	return start;
}

class HarnessPowers : public SimulationStepClient {
public:
	uint32_t			  steps = 0;
	uint32_t			  powerPlayers = 0;
	SimulationStepClient *inner = nullptr; // the computer opponent's client

	void StepUpdate( uint32_t t, uint32_t value ) override {
		if ( inner != nullptr ) {
			inner->StepUpdate( t, value );
		}
		WorkPowers( steps++ );
	}

	void WorkPowers( uint32_t step ) {
		static const int32_t spells[] = { 0, 3, 6, 8, 9 };
		for ( uint32_t p = 0; p < powerPlayers; p++ ) {
			const int32_t slot = static_cast<int32_t>( p );
			if ( step == 30 || step == 40 ) {
				UseHeroGear( slot, step == 30 );
			}
			if ( step >= 60 && ( step - 60 ) % 40 == 0 && ( step - 60 ) / 40 < 5 ) {
				const Player *player = g_PlayerManager.GetPlayer( slot );
				if ( player != nullptr && player->hasStartPosition ) {
					// from the world as it stands at each cast, so a game loaded between the casts aims as the saved one
					g_GlobalSpellManager.CastSpell( spells[( step - 60 ) / 40], slot, HarnessSpellAim( player->startPosition ),
													GlobalSpellCast::NO_HANDLE );
				}
			}
		}
	}

	void UseHeroGear( int32_t slot, bool shield ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( !IsFit( u, slot ) || u->GetTypeRecord() == nullptr || !UnitTypeValue::IsHero( *u->GetTypeRecord() ) ) {
				continue;
			}
			if ( shield ) {
				if ( BattleGear *g = g_BattleGearManager.FindUnitGear( u, 13 ) ) {
					g->Activate();
				}
				continue;
			}
			BattleGear *heal = g_BattleGearManager.FindUnitGear( u, 42 );
			Unit	   *best = nullptr;
			Unit	   *other = nullptr;
			for ( Unit *v = g_UnitManager.GetFirstPlayerUnit( slot, &other ); v != nullptr; v = g_UnitManager.GetNextPlayerUnit( slot, &other ) ) {
				if ( v != u && IsFit( v, slot ) && ( best == nullptr || v->position.Distance2D( u->position ) < best->position.Distance2D( u->position ) ) ) {
					best = v;
				}
			}
			if ( heal != nullptr && best != nullptr && heal->IsUnitValidTarget( best, false ) &&
				 g_BattleGearManager.CanAffordUse( heal->type, slot ) ) {
				g_BattleGearManager.PayUse( heal->type, slot );
				heal->UseOnUnit( best );
			}
		}
	}
};

HarnessPowers s_Computers;

// The stand-ins join the state hash, so a saved game carries them: the removed slots, the synchronised
// selections, the orders counted, and the harness powers' step count.
constexpr uint32_t SAVE_TAG_HEADLESS_HARNESS = 0x7F000001u;
constexpr uint32_t HARNESS_STATE_VERSION = 1;

bool SaveHarnessState( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( HARNESS_STATE_VERSION );
	out.WriteU32( s_Executor.removed );
	out.WriteU32( s_Executor.issued );
	for ( const std::vector<uint32_t> &s : s_Executor.selections ) {
		out.WriteU32( static_cast<uint32_t>( s.size() ) );
		for ( uint32_t h : s ) {
			out.WriteU32( h );
		}
	}
	out.WriteU32( s_Computers.steps );
	return out.Flush();
}

bool LoadHarnessState( Q_File &payload ) {
	Q_ByteReader in( payload );
	uint32_t	 version = 0, removed = 0, issued = 0;
	if ( !in.ReadU32( version ) || version != HARNESS_STATE_VERSION || !in.ReadU32( removed ) || !in.ReadU32( issued ) ) {
		return false;
	}
	std::vector<uint32_t> selections[NUM_SLOTS];
	for ( std::vector<uint32_t> &s : selections ) {
		uint32_t count = 0;
		if ( !in.ReadCount( count, 4 ) ) {
			return false;
		}
		s.resize( count );
		for ( uint32_t &h : s ) {
			in.ReadU32( h );
		}
	}
	uint32_t steps = 0;
	if ( !in.ReadU32( steps ) ) {
		return false;
	}
	s_Executor.removed = removed;
	s_Executor.issued = issued;
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		s_Executor.selections[slot] = std::move( selections[slot] );
	}
	s_Computers.steps = steps;
	return true;
}

// Charges the time of the step to the sink open now: a step client's, or a zone's opened inside it (the time of a
// zone is taken out of the client or zone around it).
struct ShareClock {
	static constexpr uint32_t			  DEPTH = 64;
	double								 *open = nullptr;
	double								 *outer[DEPTH] = {};
	uint32_t							  depth = 0;
	std::chrono::steady_clock::time_point mark;

	void Reset() {
		open = nullptr;
		depth = 0;
	}
	void Charge() {
		const auto now = std::chrono::steady_clock::now();
		if ( open != nullptr ) {
			*open += std::chrono::duration<double, std::micro>( now - mark ).count();
		}
		mark = now;
	}
	void Enter( double *sink ) {
		Charge();
		if ( depth < DEPTH ) {
			outer[depth] = open;
			open = sink;
		}
		depth++;
	}
	void Leave() {
		Charge();
		if ( depth > 0 && --depth < DEPTH ) {
			open = outer[depth];
		}
	}
};

ShareClock s_ShareClock;

double *ZoneSink( Q_StepZone zone ) {
	switch ( zone ) {
		case STEP_ZONE_ORDERS: return &s_Times.orders;
		case STEP_ZONE_COMPUTER_OPPONENTS: return &s_Times.computerOpponents;
		default: return &s_Times.pathing;
	}
}

double								  s_ThinkTime = 0.0; // the open think's own time
std::chrono::steady_clock::time_point s_ThinkStart;

const Q_StepZoneHooks s_ZoneHooks = {
	[]( Q_StepZone zone ) {
		if ( zone == STEP_ZONE_COMPUTER_THINK ) {
			s_ThinkTime = 0.0;
			s_ThinkStart = std::chrono::steady_clock::now();
			s_ShareClock.Enter( &s_ThinkTime );
		} else {
			s_ShareClock.Enter( ZoneSink( zone ) );
		}
	},
	[]( Q_StepZone zone ) {
		s_ShareClock.Leave();
		if ( zone == STEP_ZONE_COMPUTER_THINK ) {
			s_Times.computerOpponents += s_ThinkTime;
			if ( s_Times.thinkCount < HeadlessStepTimes::MAX_THINKS ) {
				s_Times.thinksWhole[s_Times.thinkCount] =
					std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - s_ThinkStart ).count();
				s_Times.thinks[s_Times.thinkCount++] = s_ThinkTime;
			}
		}
	},
};

// Wraps each registered step client to time it (the bench's shares).
struct TimedClient : public SimulationStepClient {
	SimulationStepClient *inner = nullptr;
	double				 *sink = nullptr;
	void				  StepUpdate( uint32_t t, uint32_t value ) override {
		 s_ShareClock.Enter( sink );
		 inner->StepUpdate( t, value );
		 s_ShareClock.Leave();
	}
};

TimedClient s_Timed[SIM_NUM_SLOTS];

double *TimeSinkOf( int32_t slot ) {
	switch ( slot ) {
		case SIM_UNIT_PROXIMITY:
		case SIM_UNITS:
		case SIM_UNIT_BEGIN_STEP: return &s_Times.units;
		case SIM_GROUP_MOVEMENT: return &s_Times.pathing;
		case SIM_BUILDINGS:
		case SIM_BONE_CONTROLLERS:
		case SIM_CATAPULTS: return &s_Times.buildings;
		case SIM_FOG_OF_WAR: return &s_Times.fogOfWar;
		case SIM_MAP_OBJECTS: return &s_Times.objects;
		case SIM_PROJECTILES: return &s_Times.projectiles;
		case SIM_COMPUTER_OPPONENTS: return &s_Times.computerOpponents;
		default: return &s_Times.other;
	}
}

// The unit types a side's extra units cycle through: a worker, then fighters.
const int32_t SIDE_ONE_TYPES[4] = { 0, 1, 2, 1 };
const int32_t SIDE_TWO_TYPES[4] = { 4, 5, 6, 5 };
// The complete buildings placed round the starts: farm and tower, or warpost and barracks (types whose models the
// sample data set holds: a building whose model cannot load is fatal).
const int32_t SIDE_ONE_BUILDINGS[2] = { 2, 3 };
const int32_t SIDE_TWO_BUILDINGS[2] = { 1, 6 };

std::string s_LobbyAddress;
uint16_t	s_LobbyPort = 0;

std::unique_ptr<mm::Kit> ConnectLobby( const mm::callbacks_t &callbacks ) {
	return mm::ConnectTcpLobby( s_LobbyAddress, s_LobbyPort, callbacks, 0x0100007Fu );
}

} // namespace

/*
================
SetLobbyKitFactory
================
*/
bool SetLobbyKitFactory( const std::string &lobby ) {
	if ( !mm::ParseLobbyAddress( lobby, s_LobbyAddress, s_LobbyPort ) ) {
		return false;
	}
	MatchmakingAdapter::SetKitFactory( ConnectLobby );
	return true;
}

/*
================
HeadlessGame::StartProgram

The executable's bindings and start-up in the data set's folder, as the program runs with the "map" or
"replay" option, without sound.
================
*/
bool HeadlessGame::StartProgram( std::string &error ) {
	setenv( "SDL_VIDEODRIVER", "dummy", 0 );
	setenv( "XDG_RUNTIME_DIR", dataDir.string().c_str(), 1 ); // the single-instance lock of this game alone
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );

	std::vector<std::string> args = { "Stormvale", "-NoSound" };
	if ( options.networkMode == 1 ) {
		args.insert( args.end(), { "-map", options.level, "-RoomName", "Runner", "-MaxPlayers", std::to_string( options.roomPlayers ) } );
	} else if ( options.networkMode == 2 ) {
		args.insert( args.end(), { "-ConnectIP", options.joinAddress, "-ConnectPort", std::to_string( options.joinPort ) } );
	} else if ( !options.playReplay.empty() ) {
		args.push_back( "-replay" );
		args.push_back( EnginePath( options.playReplay ).GetNarrow() );
	} else {
		args.push_back( "-map" );
		args.push_back( options.level );
	}
	// a network game's machines each load the mission named on their own command line
	if ( !options.script.empty() && options.playReplay.empty() ) {
		args.push_back( "-script" );
		args.push_back( options.script );
	}
	std::vector<const char *> argv;
	for ( const std::string &a : args ) {
		argv.push_back( a.c_str() );
	}
	win::SetCommandLineFromArguments( "C:\\Game\\Stormvale.exe", static_cast<int>( argv.size() ), argv.data() );

	g_GameSetup.Reset();
	g_GameClock.Clear();
	g_ReplayFile.Finish();
	g_MainFrame.Reset();
	g_ApplicationObject.Reset();
	BindAppServices();
	// the room runs without the menus, in the start-up state
	g_CommandLineServices.runRoom = RunCommandLineRoom;
	s_ReplayPath = options.recordReplay.empty() ? std::string() : EnginePath( options.recordReplay ).GetNarrow();
	g_GameInitServices.getReplayFilePath = []( Q_PathString &path ) {
		path.AssignNarrow( s_ReplayPath.c_str() );
		return true;
	};
	g_GameClock.SetTimeSource( &s_Time );
	s_Time.now = 0;
	// the session's socket: the command line's game ports are 7174 to 7177, a runner takes the one it is given
	g_NetworkSession.SetSocket( options.networkMode != 0 ? NA_UDP : 0u, options.networkMode != 0 ? options.port : 0u );

	if ( !SetWorkingDirectory( EnginePath( dataDir ) ) ) {
		error = "cannot enter the data folder " + dataDir.string();
		return false;
	}
	RefreshBaseDirectory();
	win::HWND hwnd = CreateMainWindow( win::GetModuleHandle( nullptr ) );
	window = hwnd;
	if ( hwnd == nullptr ) {
		error = "cannot create the game window";
		return false;
	}
	started = true;
	if ( !AppStartup( win::GetModuleHandle( nullptr ), hwnd ) ) {
		error = "the game's start-up failed in " + dataDir.string();
		return false;
	}
	OnActivateApp( true );
	return true;
}

/*
================
HeadlessGame::PlaceExtraUnits

Units and complete buildings for every player taking part, on clear ground around its start, in slot order.
================
*/
bool HeadlessGame::PlaceExtraUnits( std::string &error ) {
	for ( uint32_t p = 0; p < players; p++ ) {
		const Player *player = g_PlayerManager.GetPlayer( static_cast<int32_t>( p ) );
		if ( player == nullptr || !player->hasStartPosition ) {
			error = "player " + std::to_string( p ) + " has no start position";
			return false;
		}
		const int32_t *types = p % 2 == 0 ? SIDE_ONE_TYPES : SIDE_TWO_TYPES;
		uint32_t	   placed = 0;
		uint32_t	   buildings = 0;
		// buildings on a coarse ring first, then units on a fine spiral inside it
		for ( uint32_t ring = 1; ring < 40 && buildings < options.buildingsPerPlayer; ring++ ) {
			for ( uint32_t k = 0; k < ring * 6 && buildings < options.buildingsPerPlayer; k++ ) {
				const float angle = 6.2831853f * static_cast<float>( k ) / static_cast<float>( ring * 6 );
				Q_Vector	where = player->startPosition;
				where.x += std::cos( angle ) * ( 20.0f + 12.0f * static_cast<float>( ring ) );
				where.y += std::sin( angle ) * ( 20.0f + 12.0f * static_cast<float>( ring ) );
				if ( g_LevelTerrain == nullptr || !IsPositionClear( where, 6.0f, 1, PLACEMENT_BUILDINGS | PLACEMENT_UNITS | PLACEMENT_OBJECTS, -1, -1, false ) ) {
					continue;
				}
				where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
				const int32_t type = ( p % 2 == 0 ? SIDE_ONE_BUILDINGS : SIDE_TWO_BUILDINGS )[buildings % 2];
				if ( g_BuildingManager.CreateBuilding( type, static_cast<int32_t>( p ), where, Q_Quaternion(), 0 ) != nullptr ) {
					buildings++;
				}
			}
		}
		Q_Vector	   field = player->startPosition;
		const uint32_t partner = ( p ^ 1u ) < players ? p ^ 1u : 0u;
		const Player  *other = g_PlayerManager.GetPlayer( static_cast<int32_t>( partner ) );
		if ( options.unitsForward > 0.0f && partner != p && other != nullptr && other->hasStartPosition ) {
			field.x += ( other->startPosition.x - field.x ) * options.unitsForward;
			field.y += ( other->startPosition.y - field.y ) * options.unitsForward;
		}
		for ( uint32_t ring = 0; ring < 200 && placed < options.unitsPerPlayer; ring++ ) {
			const uint32_t around = ring == 0 ? 1 : ring * 8;
			for ( uint32_t k = 0; k < around && placed < options.unitsPerPlayer; k++ ) {
				const float angle = 6.2831853f * static_cast<float>( k ) / static_cast<float>( around );
				Q_Vector	where = field;
				where.x += std::cos( angle ) * 2.5f * static_cast<float>( ring );
				where.y += std::sin( angle ) * 2.5f * static_cast<float>( ring );
				if ( !IsPositionClear( where, 1.0f, 1, PLACEMENT_BUILDINGS | PLACEMENT_UNITS | PLACEMENT_OBJECTS, -1, -1, false ) ) {
					continue;
				}
				where.z = g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( where.x, where.y ) : 0.0f;
				Q_Matrix at;
				at.SetTranslationXYZ( where.x, where.y, where.z );
				if ( g_UnitManager.CreateUnit( types[placed % 4], static_cast<int32_t>( p ), at, 1.0f, -1, true ) == nullptr ) {
					error = "the unit pool is full after " + std::to_string( CountUnits() ) + " units";
					return false;
				}
				placed++;
			}
		}
		if ( placed < options.unitsPerPlayer ) {
			error = "no room for " + std::to_string( options.unitsPerPlayer ) + " units around the start of player " + std::to_string( p );
			return false;
		}
	}
	return true;
}

/*
================
HeadlessGame::ListInLobby

Once the session hosts, the peer's matchmaking adapter connects to the lobby and opens the staging room with the
match-listing text and the game's port; its answers arrive inside the session's pump.
================
*/
bool HeadlessGame::ListInLobby( std::string &error ) {
	if ( lobbyState == 0 && g_NetworkSession.IsStarted() ) {
		if ( !SetLobbyKitFactory( options.lobby ) || !g_NetworkSession.PrepareMatchmakingAdapter() ) {
			error = "cannot reach the lobby at " + options.lobby;
			return false;
		}
		MatchmakingAdapter *adapter = g_NetworkSession.GetMatchmakingAdapter();
		adapter->AddStatusListener(
			[]( int32_t code, int32_t, void *user ) {
				HeadlessGame	   *self = static_cast<HeadlessGame *>( user );
				MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
				Q_String			listing;
				if ( code == 2 && g_NetworkSession.BuildGameInfo( listing ) ) {
					self->lobbyState = 2;
					a->CreateStagingRoom( g_GameSetup.sessionName, g_GameSetup.playerCount, Q_String(), listing,
										  static_cast<uint16_t>( self->options.port ) );
				} else if ( code == 5 ) {
					self->lobbyState = 3;
				} else if ( code < 0 || code == 0 ) {
					self->lobbyState = -1;
				}
			},
			this );
		lobbyState = 1;
		Q_String nick;
		nick.AssignNarrow( ( "Host" + std::to_string( options.port ) ).c_str() );
		adapter->Connect( nick );
	}
	if ( lobbyState < 0 ) {
		error = "the lobby at " + options.lobby + " did not list the game";
		return false;
	}
	return true;
}

/*
================
HeadlessGame::WaitForNetworkGame

The command-line room runs in the start-up state until the host's start message; the game then loads as
any new game does.
================
*/
bool HeadlessGame::WaitForNetworkGame( std::string &error ) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( options.networkSeconds );
	bool	   computersAdded = options.networkMode != 1 || options.roomComputers == 0;
	bool	   seeded = false;
	while ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME && std::chrono::steady_clock::now() < end ) {
		const int32_t state = g_ApplicationObject.GetState();
		if ( state == APP_STATE_ENTER_MENUS || state == APP_STATE_MENUS ) {
			break;
		}
		DispatchUnlessFatal();
		// the start message carries a seed of the host's clock: every process takes the seed it was given instead
		// (they all get the same), so that one set-up plays the same game on every run
		if ( !seeded && g_GameSetup.startTurnCount != 0 ) {
			g_GameSetup.randomSeed = options.seed;
			seeded = true;
		}
		// the host fills the slots after its own with computers as the staging room's host would (sides and
		// profiles as a local game's); the session's messages take them to every machine and close the slots to
		// joiners
		if ( !computersAdded && g_CommandLineRoom.GetState() == ROOM_WAITING && g_CommandLineRoom.IsHost() ) {
			for ( uint32_t s = 1; s <= options.roomComputers; s++ ) {
				Q_String name;
				name.AssignNarrow( ( "Computer " + std::to_string( s ) ).c_str() );
				g_GameCommandQueue.SendComputerPlayer( static_cast<uint16_t>( s ), name, static_cast<int32_t>( 1 + ( s - 1 ) % 2 ), 0, -1 );
				g_GameCommandQueue.SendSide( static_cast<uint16_t>( s ), static_cast<uint16_t>( s % 2 == 0 ? 1 : 2 ), 0 );
			}
			computersAdded = true;
		}
		if ( !options.lobby.empty() && options.networkMode == 1 && !ListInLobby( error ) ) {
			return false;
		}
		std::this_thread::sleep_for( std::chrono::microseconds( 500 ) );
	}
	if ( g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME ) {
		return true;
	}
	if ( g_CommandLineRoom.GetState() == ROOM_FAILED ) {
		error = "the network game did not start (interface text " + std::to_string( g_CommandLineRoom.GetFailureText() ) + ")";
	} else if ( g_GameSetup.startTurnCount != 0 ) {
		error = "cannot load the level '" + std::string( g_GameSetup.levelName.GetNarrow() ) + "' of the network game";
	} else {
		error = "the network game did not start within " + std::to_string( options.networkSeconds ) + " s";
	}
	// what the start did, for a failure that happens once in many starts
	for ( const std::string &line : g_NetworkSession.GetStartLog() ) {
		error += "\n  start: " + line;
	}
	return false;
}

/*
================
HeadlessGame::Start
================
*/
bool HeadlessGame::Start( const HeadlessGameOptions &given, std::string &error ) {
	Stop();
	options = given;
	if ( options.playReplay.empty() && ( options.players < 2 || options.players > GameSetup::NUM_PLAYER_SLOTS ) ) {
		error = "players must be 2 to " + std::to_string( GameSetup::NUM_PLAYER_SLOTS );
		return false;
	}
	if ( !options.playReplay.empty() ) {
		std::error_code ec;
		if ( !std::filesystem::is_regular_file( options.playReplay, ec ) ) {
			error = "cannot play the replay " + options.playReplay + ": no such file";
			return false;
		}
		options.playReplay = std::filesystem::absolute( options.playReplay ).string();
	}
	if ( !options.recordReplay.empty() ) {
		options.recordReplay = std::filesystem::absolute( options.recordReplay ).string();
	}
	{
		char cwd[4096];
		previousDirectory = getcwd( cwd, sizeof( cwd ) ) != nullptr ? cwd : "";
	}
	if ( options.dataDir.empty() ) {
		dataDir = std::filesystem::temp_directory_path() / ( "qz_headless_" + std::to_string( std::random_device{}() ) );
		ownDataDir = true;
		if ( !BuildSampleData( options.contentDir, dataDir.string(), error ) ) {
			error = "cannot build the data set: " + error;
			return false;
		}
	} else {
		dataDir = std::filesystem::absolute( options.dataDir );
	}
	if ( !StartProgram( error ) ) {
		Stop();
		return false;
	}
	s_StartPositions = -1;
	s_CountStartPositions = g_GameInitServices.countStartPositions;
	if ( s_CountStartPositions != nullptr ) {
		g_GameInitServices.countStartPositions = [] {
			s_StartPositions = s_CountStartPositions();
			return s_StartPositions;
		};
	}

	// the start-up state turns the option into a game setup; the harness's setup goes over it
	s_MainThread = std::this_thread::get_id();
	s_FatalRaised = false;
	s_MainParked = false;
	s_OnFatal = options.onFatal;
	s_WantedPlayers = options.players;
	s_FatalContext = options.playReplay.empty() ? "cannot load the level '" + options.level + "'" : "cannot play the replay " + options.playReplay;
	AddExitCallback( OnGameFatal, nullptr );
	g_AIEnabled = options.aiOff ? 0 : 1;
	DispatchUnlessFatal();
	if ( options.networkMode != 0 ) {
		if ( !WaitForNetworkGame( error ) ) {
			Stop();
			return false;
		}
	} else if ( g_ApplicationObject.GetState() != APP_STATE_NEW_GAME ) {
		error = options.playReplay.empty() ? "no level named" : "cannot play the replay " + options.playReplay;
		Stop();
		return false;
	}
	if ( options.playReplay.empty() && options.networkMode == 0 ) {
		g_GameSetup.randomSeed = options.seed;
		for ( uint32_t p = 0; p < options.players; p++ ) {
			GameSetupSlot &s = g_GameSetup.slots[p];
			if ( p >= 1 ) {
				s = g_GameSetup.slots[1];
				s.playerName.AssignNarrow( ( "Computer " + std::to_string( p ) ).c_str() );
				s.computerProfile = static_cast<int32_t>( 1 + ( p - 1 ) % 2 ); // the sample's two profiles in turn
			}
			if ( p == 0 && options.allComputers ) {
				s.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
				s.computerProfile = 1;
				s.playerName.AssignNarrow( "Computer 0" );
			}
			s.team = static_cast<int32_t>( p );
			s.side = p % 2 == 0 ? 1 : 2;
			s.colour = static_cast<int32_t>( p );
		}
	}
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	while ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME && std::chrono::steady_clock::now() < end ) {
		const int32_t state = g_ApplicationObject.GetState();
		if ( state == APP_STATE_ENTER_MENUS || state == APP_STATE_MENUS ) {
			break;
		}
		DispatchUnlessFatal();
		std::this_thread::sleep_for( std::chrono::microseconds( 200 ) );
	}
	if ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME ) {
		const uint32_t wanted = options.playReplay.empty() ? options.players : static_cast<uint32_t>( g_GameSetup.CountPlayers() );
		if ( s_StartPositions >= 0 && static_cast<uint32_t>( s_StartPositions ) < wanted ) {
			error = std::to_string( wanted ) + " players but the level '" + options.level + "' has " + std::to_string( s_StartPositions ) +
					" start positions";
		} else if ( !options.playReplay.empty() ) {
			error = "cannot play the replay " + options.playReplay;
		} else {
			error = "cannot load the level '" + options.level + "'";
		}
		Stop();
		return false;
	}
	s_WantedPlayers = static_cast<uint32_t>( g_GameSetup.CountPlayers() );
	players = 0;
	for ( int32_t slot = 0; slot < GameSetup::NUM_PLAYER_SLOTS; slot++ ) {
		players += g_GameSetup.slots[slot].takingPart ? 1u : 0u;
	}
	running = true;

	s_Executor.Clear();
	s_Executor.issued = 0;
	s_Computers.steps = 0;
	BindStandIns();
	RegisterContinuationEntry( SAVE_TAG_HEADLESS_HARNESS, SaveHarnessState, LoadHarnessState );
	g_TurnController.SetStateHashing( options.stateHashing );
	s_FatalContext = "cannot place the extra units and buildings on the level '" + options.level + "'";
	if ( !PlaceExtraUnits( error ) ) {
		Stop();
		return false;
	}
	return true;
}

/*
================
HeadlessGame::BindStandIns

The command executor and session players where the game binds none, the computer players' stand-in in the
computer opponent's step slot.
================
*/
void HeadlessGame::BindStandIns() {
	// the stand-ins serve only where the game binds nothing of its own
	ownExecutor = g_NetworkSession.GetExecutor() == nullptr;
	ownPlayers = g_NetworkSession.GetPlayers() == nullptr;
	if ( ownExecutor ) {
		g_NetworkSession.SetExecutor( &s_Executor );
		g_StateHashRegistry.Add( STATE_HASH_COMMANDS, &s_Executor );
	} else if ( g_NetworkSession.GetExecutor() == &g_GameCommandDispatch && !g_GameCommandDispatch.HasHandler( CMD_QUEUE_PRODUCTION ) ) {
		g_GameCommandDispatch.Set( CMD_QUEUE_PRODUCTION, QueueProductionStandIn );
	}
	if ( ownPlayers ) {
		g_NetworkSession.SetPlayers( &s_Executor );
	}
	s_Computers.powerPlayers = options.harnessPowers ? players : 0;
	s_Computers.inner = g_SimulationStep.GetClient( SIM_COMPUTER_OPPONENTS );
	g_SimulationStep.Unregister( SIM_COMPUTER_OPPONENTS );
	g_SimulationStep.Register( SIM_COMPUTER_OPPONENTS, &s_Computers );
}

/*
================
HeadlessGame::UnbindStandIns
================
*/
void HeadlessGame::UnbindStandIns() {
	// the slot and the key back to whoever held them before the stand-in
	if ( g_SimulationStep.GetClient( SIM_COMPUTER_OPPONENTS ) == &s_Computers ) {
		g_SimulationStep.Unregister( SIM_COMPUTER_OPPONENTS );
		if ( s_Computers.inner != nullptr ) {
			g_SimulationStep.Register( SIM_COMPUTER_OPPONENTS, s_Computers.inner );
		}
	}
	s_Computers.inner = nullptr;
	g_StateHashRegistry.RemoveContributor( &s_Executor );
	if ( ownExecutor ) {
		g_NetworkSession.SetExecutor( nullptr );
	}
	if ( ownPlayers ) {
		g_NetworkSession.SetPlayers( nullptr );
	}
	ownExecutor = ownPlayers = false;
}

/*
================
HeadlessGame::SaveGame
================
*/
bool HeadlessGame::SaveGame( const std::string &path, std::string &error ) {
	if ( !running ) {
		error = "no game to save";
		return false;
	}
	if ( !SaveGameToFile( EnginePath( path ), 1.0f ) ) {
		error = "cannot save the game to " + path;
		return false;
	}
	return true;
}

/*
================
HeadlessGame::LoadGame

The file is opened as the game's load does, which restarts the game; frames then run the loader until the
loaded game steps again. The stand-ins leave the step slot and the hash while the game is rebuilt.
================
*/
bool HeadlessGame::LoadGame( const std::string &path, std::string &error ) {
	if ( !running ) {
		error = "no game to load into";
		return false;
	}
	std::error_code ec;
	if ( !std::filesystem::is_regular_file( path, ec ) ) {
		error = "cannot load " + path + ": no such file";
		return false;
	}
	if ( !OpenSavedGame( EnginePath( path ) ) ) {
		error = "cannot load " + path + ": the game refused the file";
		return false;
	}
	UnbindStandIns();
	s_FatalContext = "cannot load the saved game " + path;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	bool	   left = false; // the restart left the running game
	while ( std::chrono::steady_clock::now() < end ) {
		const int32_t state = g_ApplicationObject.GetState();
		if ( state == APP_STATE_ENTER_MENUS || state == APP_STATE_MENUS ) {
			break;
		}
		if ( left && state == APP_STATE_LOCAL_GAME ) {
			break;
		}
		left = left || state != APP_STATE_LOCAL_GAME;
		DispatchUnlessFatal();
		std::this_thread::sleep_for( std::chrono::microseconds( 200 ) );
	}
	if ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME ) {
		running = false;
		error = "cannot load the saved game " + path;
		return false;
	}
	BindStandIns();
	g_TurnController.SetStateHashing( options.stateHashing );
	return true;
}

/*
================
HeadlessGame::Step

Frames of 17 ms run the turn controller until a step is due, then the step runs as the local game's frame
runs it (no picture is drawn).
================
*/
bool HeadlessGame::Step() {
	if ( !running ) {
		return false;
	}
	// a network game's step waits for the other machines' turns: frames go on, a little apart, up to a deadline
	const bool networked = options.networkMode != 0;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( options.networkSeconds );
	for ( uint32_t frames = 0; networked ? std::chrono::steady_clock::now() < deadline : frames < 1000; frames++ ) {
		if ( networked && frames != 0 ) {
			std::this_thread::sleep_for( std::chrono::microseconds( 500 ) );
		}
		s_Time.now += FRAME_MS;
		g_InSimulationStep = 0;
		g_TurnController.Update( s_Time.now );
		if ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME ) {
			running = false;
			return false;
		}
		if ( g_TurnController.IsStepDue( s_Time.now ) ) {
			s_Times = HeadlessStepTimes();
			s_ShareClock.Reset();
			const auto start = std::chrono::steady_clock::now();
			g_InSimulationStep = 1;
			g_TurnController.Step( s_Time.now );
			g_InSimulationStep = 0;
			s_Times.total = std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - start ).count();
			return true;
		}
		if ( g_ReplayFile.IsPlaying() && g_TurnController.IsStalled() ) {
			break;
		}
	}
	running = false;
	return false;
}

/*
================
HeadlessGame::Stop
================
*/
void HeadlessGame::Stop() {
	RemoveExitCallback( OnGameFatal, nullptr );
	if ( started && running && options.networkMode != 0 ) {
		// the others may still wait for turns this machine sent: the session keeps delivering a moment longer
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds( 1500 );
		while ( std::chrono::steady_clock::now() < end && g_NetworkSession.IsStarted() ) {
			g_NetworkSession.Pump();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}
	if ( started ) {
		SetTiming( false );
		g_TurnController.SetStateHashing( false );
		UnregisterContinuationEntry( SAVE_TAG_HEADLESS_HARNESS );
		UnbindStandIns();
		if ( g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME ) {
			GameEnd();
		}
		g_ReplayFile.Finish();
		g_AIEnabled = 1;
		AppShutdown();
		g_MainFrame.Reset();
		win::HWND hwnd = static_cast<win::HWND>( window );
		if ( hwnd != nullptr && win::IsWindow( hwnd ) ) {
			win::DestroyWindow( hwnd );
		}
		win::UnregisterClass( "Stormvale", win::GetModuleHandle( nullptr ) );
		win::ResetMessageQueue();
		UnbindAppServices();
		g_ReplayFile.SetProfileList( nullptr );
		g_NetworkSession.SetSocket( 0, 0 );
		g_GameClock.SetTimeSource( nullptr );
		g_GameSetup.Reset();
		g_GameClock.Clear();
		// The window is gone: the program loses the focus, as it does when it ends. The application object's
		// reset keeps the focus it had, and the next game's activation would then change nothing: that game
		// would never leave its loading state, since frames run the loader only while the program is active.
		OnActivateApp( false );
		g_GameClock.Clear();
		if ( !previousDirectory.empty() ) {
			Q_String dir;
			dir.AssignNarrow( previousDirectory.c_str() );
			SetWorkingDirectory( dir );
		}
		RefreshBaseDirectory();
	}
	window = nullptr;
	started = false;
	running = false;
	if ( ownDataDir ) {
		std::error_code ignored;
		std::filesystem::remove_all( dataDir, ignored );
		ownDataDir = false;
	}
}

uint32_t HeadlessGame::GetStepNumber() const {
	return g_TurnController.GetTurnNumber();
}

uint64_t HeadlessGame::GetStateHash() const {
	return g_TurnController.GetLastStateHash();
}

uint64_t HeadlessGame::ComputeStateHash() const {
	return g_StateHashRegistry.Compute();
}

std::string HeadlessGame::DescribeStateHash() const {
	std::string text;
	g_StateHashRegistry.ComputeEach(
		[]( int32_t key, uint64_t hash, void *context ) {
			char part[48];
			std::snprintf( part, sizeof( part ), " %d:%016llx", key, static_cast<unsigned long long>( hash ) );
			*static_cast<std::string *>( context ) += part;
		},
		&text );
	return text;
}

uint32_t HeadlessGame::CountCommandOrders() const {
	return g_NetworkSession.GetExecutor() == &s_Executor ? s_Executor.issued : ::CountCommandOrders();
}

uint32_t HeadlessGame::CountUnits() const {
	return g_UnitManager.GetActiveUnits().count;
}

uint32_t HeadlessGame::CountBuildings() const {
	uint32_t				n = 0;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		n++;
	}
	return n;
}

const HeadlessStepTimes &HeadlessGame::GetLastStepTimes() const {
	return s_Times;
}

/*
================
HeadlessGame::SetTiming
================
*/
void HeadlessGame::SetTiming( bool on ) {
	g_StepZoneHooks = on ? &s_ZoneHooks : nullptr;
	for ( int32_t slot = 0; slot < SIM_NUM_SLOTS; slot++ ) {
		if ( slot == SIM_TIMED_EVENTS ) {
			continue;
		}
		TimedClient				   &timed = s_Timed[slot];
		SimulationStepClient *const current = g_SimulationStep.GetClient( static_cast<SimulationStepSlot>( slot ) );
		if ( on && current != nullptr && current != &timed ) {
			timed.inner = current;
			timed.sink = TimeSinkOf( slot );
			g_SimulationStep.Unregister( static_cast<SimulationStepSlot>( slot ) );
			g_SimulationStep.Register( static_cast<SimulationStepSlot>( slot ), &timed );
		} else if ( !on && current == &timed ) {
			g_SimulationStep.Unregister( static_cast<SimulationStepSlot>( slot ) );
			g_SimulationStep.Register( static_cast<SimulationStepSlot>( slot ), timed.inner );
			timed.inner = nullptr;
		}
	}
}

/*
================
HeadlessGame::WriteCommand

Indexes are taken modulo what stands now: the local player's units in its list order, enemy units in the active
list, resource objects in the object list, buildings in the all list.
================
*/
void HeadlessGame::WriteCommand( const RunnerCommand &c ) {
	const int32_t	  local = 0;
	const uint32_t	  keys = c.mode == RUNNER_QUEUE ? INPUT_SHIFT_KEYS : 0u; // a plain click, or Shift for the queue
	const uint16_t	  raw = ComputeModifierWord( keys );
	GameCommandQueue &queue = g_GameCommandQueue;

	std::vector<Unit *> own;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		own.push_back( u );
	}
	std::vector<Building *> ownBuildings;
	Q_List<Building>::Node *node = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &node ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &node ) ) {
		if ( b->GetOwner() == local ) {
			ownBuildings.push_back( b );
		}
	}
	auto ownUnit = [&own]( uint32_t index ) { return static_cast<BaseObject *>( own[index % own.size()] )->GetHandle().word; };

	switch ( c.kind ) {
		case RUNNER_SELECT_UNIT:
			if ( !own.empty() ) {
				queue.WriteSelectUnit( ownUnit( c.unit ) );
			}
			break;
		case RUNNER_BOX_SELECT: {
			// as the box selection writes it: up to five units one by one, more as one set of the unit list
			if ( own.empty() ) {
				break;
			}
			const uint32_t count = std::min<uint32_t>( c.target, static_cast<uint32_t>( own.size() ) );
			if ( count < UnitManagerClass::DRAG_BITS_THRESHOLD ) {
				for ( uint32_t k = 0; k < count; k++ ) {
					queue.WriteSelectUnit( ownUnit( c.unit + k ) );
				}
				break;
			}
			Q_BitArray bits;
			bits.Create( static_cast<uint32_t>( own.size() ) );
			for ( uint32_t k = 0; k < count; k++ ) {
				bits.SetBit( static_cast<uint32_t>( ( c.unit + k ) % own.size() ), true );
			}
			queue.WriteSelectUnitSet( static_cast<uint16_t>( local ), static_cast<int32_t>( g_TurnController.GetTurnNumber() + 1 ), bits );
			break;
		}
		case RUNNER_DESELECT:
			if ( !own.empty() ) {
				queue.WriteDeselectUnit( ownUnit( c.unit ) );
			}
			break;
		case RUNNER_SELECT_BUILDING:
			if ( !ownBuildings.empty() ) {
				queue.WriteSelectBuilding( ownBuildings[c.target % ownBuildings.size()]->GetHandle().word );
			}
			break;
		case RUNNER_CLEAR_BUILDING: queue.WriteClearBuildingSelection(); break;
		case RUNNER_ADD_TO_GROUP: queue.WriteAddToControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
		case RUNNER_RECALL_GROUP: queue.WriteSelectControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
		case RUNNER_RALLY_POINT:
			if ( !ownBuildings.empty() ) {
				queue.WriteSetRallyPoint( keys, c.x, c.y, 0.0f, ownBuildings[c.target % ownBuildings.size()]->GetHandle().word );
			}
			break;
		case RUNNER_SELECT_OBJECT: {
			std::vector<Object *> sources;
			for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
				if ( o->ContainsResource() ) {
					sources.push_back( o );
				}
			}
			if ( !sources.empty() ) {
				queue.WriteSelectObject( sources[c.target % sources.size()]->GetHandle().word );
			}
			break;
		}
		case RUNNER_CLEAR_SELECTION: queue.WriteClearUnitSelection(); break;
		case RUNNER_SCRIPT_INPUT:
			queue.WriteScriptInput( static_cast<uint8_t>( c.unit ), static_cast<int32_t>( c.target ), c.x, c.y, 0.0f );
			break;
		case RUNNER_MOVE: queue.WriteMoveToLocation( raw, c.x, c.y, 0.0f, 1.0f ); break;
		case RUNNER_GUARD: queue.WriteGuardLocation( keys, c.x, c.y, 0.0f ); break;
		case RUNNER_CONTROL_GROUP: queue.WriteAssignControlGroup( static_cast<uint16_t>( c.unit % 10 ) ); break;
		case RUNNER_ATTACK: {
			std::vector<Unit *> enemies;
			for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
				if ( OwnerOf( u ) != local && !g_PlayerManager.AreAllies( local, OwnerOf( u ) ) ) {
					enemies.push_back( u );
				}
			}
			if ( !enemies.empty() ) {
				const Unit *t = enemies[c.target % enemies.size()];
				queue.WriteActOnUnit( keys, t->position.x, t->position.y, static_cast<const BaseObject *>( t )->GetHandle().word );
			}
			break;
		}
		case RUNNER_GATHER: {
			std::vector<Object *> sources;
			for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
				if ( o->ContainsResource() ) {
					sources.push_back( o );
				}
			}
			if ( !sources.empty() ) {
				const Object *o = sources[c.target % sources.size()];
				queue.WriteActOnObject( keys, o->position.x, o->position.y, 0.0f, o->GetHandle().word );
			}
			break;
		}
		case RUNNER_BUILD:
			queue.WritePlaceBuilding( keys, static_cast<uint16_t>( c.unit ), c.x, c.y, Q_Quaternion( 1.0f, 0.0f, 0.0f, 0.0f ) );
			break;
		case RUNNER_TRAIN:
		case RUNNER_ACT_ON_BUILDING: {
			std::vector<Building *> buildings;
			Q_List<Building>::Node *it = nullptr;
			for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
				if ( c.kind == RUNNER_ACT_ON_BUILDING || b->GetOwner() == local ) {
					buildings.push_back( b );
				}
			}
			if ( buildings.empty() ) {
				break;
			}
			const Building *b = buildings[c.target % buildings.size()];
			if ( c.kind == RUNNER_TRAIN ) {
				queue.WriteQueueProduction( static_cast<uint16_t>( c.unit ), 1, b->GetHandle().word );
			} else {
				queue.WriteActOnBuilding( keys, b->position.x, b->position.y, 0.0f, b->GetHandle().word, 10 );
			}
			break;
		}
		case RUNNER_RESEARCH:
		case RUNNER_CANCEL:
			if ( !ownBuildings.empty() ) {
				const uint32_t b = ownBuildings[c.target % ownBuildings.size()]->GetHandle().word;
				if ( c.kind == RUNNER_RESEARCH ) {
					queue.WriteQueueProduction( static_cast<uint16_t>( c.unit ), 2, b );
				} else {
					queue.WriteCancelProduction( static_cast<uint16_t>( c.unit ), b );
				}
			}
			break;
		case RUNNER_BUY_GEAR:
			if ( !own.empty() ) {
				const BattleGear *g = g_BattleGearManager.FindUnitGear( own[c.target % own.size()], static_cast<int32_t>( c.unit ) );
				if ( g_BattleGearManager.CanAffordPurchase( static_cast<int32_t>( c.unit ), local ) ) {
					queue.WritePurchaseBattleGear( static_cast<uint16_t>( c.unit ), g != nullptr, g != nullptr ? static_cast<uint16_t>( g->id ) : 0,
												   local );
				}
			}
			break;
		case RUNNER_CAST: {
			uint32_t target = NO_HANDLE;
			uint32_t skip = c.target % 8;
			for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
				if ( OwnerOf( u ) != local && !g_PlayerManager.AreAllies( local, OwnerOf( u ) ) && skip-- == 0 ) {
					target = u->GetHandleWord();
					break;
				}
			}
			queue.WriteCastGlobalSpell( static_cast<uint16_t>( local ), static_cast<uint16_t>( c.unit ), target, c.x, c.y, 0.0f, 1.0f );
			break;
		}
		case RUNNER_USE_GEAR:
		case RUNNER_GEAR_ON_UNIT:
		case RUNNER_GEAR_ON_BUILDING:
		case RUNNER_GEAR_ON_OBJECT:
		case RUNNER_GEAR_AT: {
			// the selection's first unit is the source; the set is the slot's synchronised selection over its unit
			// list (the units' selected flags follow the machine's own player, which the harness does not speak for)
			const Unit *source = g_SelectionManager.GetFirstPlayerUnit( local );
			if ( source == nullptr ) {
				break;
			}
			Q_BitArray bits;
			bits.Create( static_cast<uint32_t>( own.size() ) );
			bits.ClearAll();
			for ( size_t k = 0; k < own.size(); k++ ) {
				if ( g_SelectionManager.IsInPlayerSelection( local, own[k] ) ) {
					bits.SetBit( static_cast<uint32_t>( k ), true );
				}
			}
			const int32_t  key = static_cast<int32_t>( g_TurnController.GetTurnNumber() + 1 );
			const uint16_t gear = static_cast<uint16_t>( c.unit );
			const uint32_t from = source->GetHandleWord();
			if ( c.kind == RUNNER_USE_GEAR ) {
				queue.WriteUseBattleGear( keys, static_cast<uint16_t>( local ), key, from, gear, bits );
			} else if ( c.kind == RUNNER_GEAR_AT ) {
				queue.WriteUseBattleGearAtLocation( keys, static_cast<uint16_t>( local ), key, from, gear, c.x, c.y, 0.0f, bits );
			} else if ( c.kind == RUNNER_GEAR_ON_UNIT ) {
				std::vector<const Unit *> all;
				for ( const Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
					all.push_back( u );
				}
				if ( !all.empty() ) {
					queue.WriteUseBattleGearOnUnit( keys, static_cast<uint16_t>( local ), key, from, gear, all[c.target % all.size()]->GetHandleWord(),
													bits );
				}
			} else if ( c.kind == RUNNER_GEAR_ON_BUILDING ) {
				std::vector<const Building *> all;
				Q_List<Building>::Node		 *bit = nullptr;
				for ( const Building *b = g_BuildingManager.GetFirstBuilding( &bit ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &bit ) ) {
					all.push_back( b );
				}
				if ( !all.empty() ) {
					queue.WriteUseBattleGearOnBuilding( keys, static_cast<uint16_t>( local ), key, from, gear,
														all[c.target % all.size()]->GetHandle().word, bits );
				}
			} else {
				std::vector<const Object *> sources;
				for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
					if ( o->ContainsResource() ) {
						sources.push_back( o );
					}
				}
				if ( !sources.empty() ) {
					queue.WriteUseBattleGearOnObject( keys, static_cast<uint16_t>( local ), key, gear, sources[c.target % sources.size()]->GetHandle().word,
													  bits );
				}
			}
			break;
		}
		case RUNNER_TRIGGER_OBJECT: {
			std::vector<const Object *> all;
			for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
				all.push_back( o );
			}
			if ( !all.empty() ) {
				const Object *o = all[c.target % all.size()];
				queue.WriteTriggerObject( o->GetHandle().word, !o->IsDead() );
			}
			break;
		}
		default: break;
	}
}
