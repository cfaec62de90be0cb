/*
 * Times g_ToolScriptExecutor on two commands, an attack hit and a knock-back, with QuietGame
 * standing in for the real game. Each benchmark packs its command words into bytes with Command
 * and hands them to Execute with the attacker as owner. The handlers and the game pointer are
 * global state, so they are set up before the timed loop and taken down after it, while the stub
 * still exists. The attack hit also needs the one-record database tables that Tables installs.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/GameRandom.h"
#include "database/DatLoader.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"

namespace {

// A quiet game: two units for the attack hit, 200 found by every query; changes are only counted.
struct Unit {
	Q_Vector position;
	int32_t	 slot;
};

class QuietGame : public ToolScriptGame {
public:
	Unit			  attacker{ Q_Vector( 0.0f, 0.0f, 1.0f ), 0 };
	Unit			  target{ Q_Vector( 1.0f, 0.0f, 0.0f ), 1 };
	// GetUnitBySlot indexes this directly, so a unit's slot must equal its position here.
	// QueryUnits passes out pointers into the storage, so it must not grow during a query.
	std::vector<Unit> found;
	uint64_t		  changes = 0;

	// Every non-null owner counts as a unit; the accessors cast it to Unit without a check.
	ToolScriptOwnerKind GetOwnerKind( void *o ) override { return o != nullptr ? TSOWNER_UNIT : TSOWNER_NONE; }
	bool				GetPosition( void *o, Q_Vector &out ) override {
		   out = static_cast<Unit *>( o )->position;
		   return true;
	}
	int32_t	 GetUnitType( void	*) override { return 1; }
	int32_t	 GetMeleeWeapon( void  *) override { return 0; }
	float	 GetUnitHealth( void	*) override { return 50.0f; }
	float	 GetAttackDamage( void *, bool, bool ) override { return 12.0f; }
	uint32_t RestartActionTimer( void * ) override { return 500; }
	bool	 GetBoneWorldPosition( void *o, int32_t, Q_Vector &out ) override { return GetPosition( o, out ); }
	// Reports the same suborder every time; GetUnitByHandle then ignores the handle and returns
	// target.
	bool	 GetCurrentSuborder( void *, int32_t &type, int32_t &handle ) override {
		type = 12;
		handle = 1;
		return true;
	}
	void   *GetUnitByHandle( int32_t ) override { return &target; }
	void   *GetUnitBySlot( int32_t s ) override { return &found[static_cast<size_t>( s )]; }
	int32_t GetImpact( int32_t, int32_t ) override { return 0; }
	void	ApplyUnitDamage( void *, void *, float, uint32_t, int32_t ) override { changes++; }
	void	KnockBack( void *, const Q_Vector &, float, float, bool ) override { changes++; }
	void	PlaySound3D( int32_t, const Q_Vector &, int32_t, float, float, float ) override { changes++; }
	void	PlayEffect( int32_t, const Q_Vector &, const Q_Quaternion	 &) override { changes++; }
	// The four area values are ignored, so the callback count depends only on the size of found.
	void	QueryUnits( float, float, float, float, ToolScriptUnitCallback callback, int32_t user ) override {
		   for ( Unit &u : found ) {
			   callback( &u, u.slot, user );
		   }
	}
};

// Copies the words in host byte order, four bytes each: { 4, 0, 2 } gives 12 bytes.
std::vector<uint8_t> Command( std::vector<int32_t> words ) {
	std::vector<uint8_t> bytes( words.size() * 4 );
	std::memcpy( bytes.data(), words.data(), bytes.size() );
	return bytes;
}

struct Tables {
	std::vector<WeaponTypeRecord> weapons = std::vector<WeaponTypeRecord>( 1 );
	std::vector<ImpactRecord>	  impacts = std::vector<ImpactRecord>( 1 );
	Tables() {
		weapons[0].present = 1;
		weapons[0].field10 = 1;
		weapons[0].field22 = 2.0f;
		weapons[0].field23 = 10;
		weapons[0].field24 = 10;
		impacts[0].present = 1;
		impacts[0].value3 = 1;
		impacts[0].value4 = 2;
		impacts[0].value5 = -1;
		// The global tables borrow the vectors' storage, so the vectors must not be resized while
		// installed. The destructor clears the entries before its members are freed.
		g_DatabaseTables[29] = weapons.data();
		g_DatabaseTableLengths[29] = 1;
		g_DatabaseTables[84] = impacts.data();
		g_DatabaseTableLengths[84] = 1;
	}
	~Tables() {
		g_DatabaseTables[29] = nullptr;
		g_DatabaseTableLengths[29] = 0;
		g_DatabaseTables[84] = nullptr;
		g_DatabaseTableLengths[84] = 0;
	}
};

// 1000 attack hits on a unit through the executor.
void BM_AttackHits( benchmark::State &state ) {
	Tables	  tables;
	QuietGame game;
	InitToolScriptHandlers();
	SetToolScriptGame( &game );
	// A fixed seed gives every run the same starting point in the random sequence.
	ReseedGameRandom( 1 );
	const std::vector<uint8_t> hit = Command( { 4, 0, 2 } );
	for ( auto _ : state ) {
		// One iteration is 1000 hits, so a reported 250 microseconds means 250 nanoseconds per
		// hit.
		for ( int i = 0; i < 1000; i++ ) {
			g_ToolScriptExecutor.Execute( hit.data(), static_cast<uint32_t>( hit.size() ), &game.attacker, TOOLSCRIPT_FROM_STEP );
		}
	}
	benchmark::DoNotOptimize( game.changes );
	SetToolScriptGame( nullptr );
	KillToolScriptHandlers();
}
BENCHMARK( BM_AttackHits )->Unit( benchmark::kMicrosecond );

// One knock-back from a bone over 200 found units.
void BM_KnockBack200( benchmark::State &state ) {
	QuietGame game;
	for ( int32_t i = 0; i < 200; i++ ) {
		game.found.push_back( Unit{ Q_Vector( static_cast<float>( i ), 0.0f, 0.0f ), i } );
	}
	InitToolScriptHandlers();
	SetToolScriptGame( &game );
	ReseedGameRandom( 1 );
	float	r = 8.0f, range = 6.0f, angle = 45.0f, variance = 10.0f;
	int32_t w[4];
	// The bit patterns are copied because the command carries raw words: 8.0f must arrive as
	// 0x41000000, where a cast would store the integer 8.
	std::memcpy( &w[0], &r, 4 );
	std::memcpy( &w[1], &range, 4 );
	std::memcpy( &w[2], &angle, 4 );
	std::memcpy( &w[3], &variance, 4 );
	const std::vector<uint8_t> knock = Command( { 42, 0, w[0], w[1], w[2], w[3] } );
	for ( auto _ : state ) {
		g_ToolScriptExecutor.Execute( knock.data(), static_cast<uint32_t>( knock.size() ), &game.attacker, TOOLSCRIPT_FROM_STEP );
	}
	benchmark::DoNotOptimize( game.changes );
	SetToolScriptGame( nullptr );
	KillToolScriptHandlers();
}
BENCHMARK( BM_KnockBack200 )->Unit( benchmark::kMicrosecond );

} // namespace
