// Tool-script commands, as model files carry them, through the game's handlers over a game that answers
// from the input. First byte: the owner's kind (0 none, then unit, building, map object, visual building,
// visual object, other); second: the owner's suborder type; third: flags (bit 0 from a frame, bit 1 the
// target dies, bit 2 attacking a point, bit 3 under water, bit 4 a thrown unit runs the next command).
// Then commands, each a size byte and that many bytes (opcode and operands).

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GameRandom.h"
#include "database/DatLoader.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"

namespace {

// One record serves as owner, unit, building or target; the handlers see it only as an untyped
// pointer.
struct Thing {
	ToolScriptOwnerKind kind = TSOWNER_UNIT;
	Q_Vector			position;
	float				health = 10.0f;
	int32_t				slot = 0;
};

// Answers come from the flag and suborder bytes and from nine fixed objects, the owner and eight
// units. Beyond the flag bits listed at the top, 32 grants gameplay effects, 64 makes launches
// fail and 128 makes decals fail.
class FuzzGame : public ToolScriptGame {
public:
	Thing						owner;
	Thing						units[8];
	uint8_t						suborder = 0;
	uint8_t						flags = 0;
	const std::vector<uint8_t> *nested = nullptr;
	int							depth = 0;

	Thing *T( void *o ) { return static_cast<Thing *>( o ); }
	// Compares addresses before anything is read through the pointer. Null matches none of the
	// nine objects and aborts too, so the fallback values after a Known test are never returned,
	// and a handler has to deal with a missing owner before asking about it.
	bool   Known( void *o ) {
		  if ( o == &owner ) {
			  return true;
		  }
		  for ( Thing &u : units ) {
			  if ( o == &u ) {
				  return true;
			  }
		  }
		  abort(); // a handler made up an object
	}

	ToolScriptOwnerKind GetOwnerKind( void *o ) override { return Known( o ) ? T( o )->kind : TSOWNER_NONE; }
	// There is no Known test here: null or a unit simply has no parent.
	void			   *GetParentObject( void *o ) override { return o == &owner ? &units[0] : nullptr; }
	bool				GetPosition( void *o, Q_Vector &out ) override {
		   out = Known( o ) ? T( o )->position : out;
		   return true;
	}
	bool	GetDisplayedTransform( void *o, Q_Vector &p, Q_Quaternion	 &) override { return GetPosition( o, p ); }
	// Released lies below dead: health -6 counts as both, -5 to 0 only as dead.
	bool	IsReleased( void *o ) override { return Known( o ) && T( o )->health < -5.0f; }
	int32_t GetHandle( void *o ) override { return Known( o ) ? T( o )->slot : -1; }
	int32_t GetTargetClass( void *o ) override { return Known( o ) ? T( o )->slot % 20 - 2 : -1; }
	int32_t GetUnitType( void *o ) override { return Known( o ) ? T( o )->slot * 11 - 1 : -1; }
	int32_t GetUnitPlayer( void *o ) override { return Known( o ) ? T( o )->slot & 1 : -1; }
	// Gives -1 to 2, while the weapon table has rows 0 and 1, so both ends lie outside it.
	int32_t GetMeleeWeapon( void * ) override { return suborder % 4 - 1; }
	int32_t GetRangedWeapon( void * ) override { return suborder % 3 - 1; }
	int32_t GetMeleeHitEffect( void * ) override { return 3; }
	int32_t GetLaunchEffect( void * ) override { return 4; }
	float	GetAttackDamage( void *, bool, bool ) override { return 7.0f; }
	float	GetUnitHealth( void *o ) override { return Known( o ) ? T( o )->health : 0.0f; }
	bool	HasGameplayEffect( void *, int32_t ) override { return ( flags & 32 ) != 0; }
	bool	IsDead( void *o ) override { return Known( o ) && T( o )->health <= 0.0f; }
	bool	IsDeathStarting( void *o ) override { return IsDead( o ); }
	// The position is written even when the answer is false. Bones 0 to 7 exist; bone -1 or 8 does
	// not.
	bool	GetBoneWorldPosition( void *o, int32_t bone, Q_Vector &out ) override {
		   out = Q_Vector( static_cast<float>( bone ), 0.0f, 0.0f );
		   return Known( o ) && bone >= 0 && bone < 8;
	}
	// The handle runs from 0 to 8, and 8 names no unit, so a suborder can point at nothing. With
	// the top bit of the byte set there is no suborder, though both outputs are still filled.
	bool GetCurrentSuborder( void *o, int32_t &type, int32_t &handle ) override {
		Known( o );
		type = 9 + suborder % 5;
		handle = suborder % 9;
		return ( suborder & 0x80 ) == 0;
	}
	int32_t GetCurrentOrderType( void * ) override { return 14 + ( suborder & 1 ); }
	bool	GetOrderMatrix( void *, Q_Matrix &m ) override {
		   m = Q_Matrix();
		   return true;
	}
	bool	IsAttackingPoint( void	  *) override { return ( flags & 4 ) != 0; }
	void   *GetFirstTarget( void   *) override { return ( suborder & 2 ) != 0 ? &units[1] : nullptr; }
	int32_t GetTargetCount( void * ) override { return 8; }
	void   *GetTarget( void *, int32_t i ) override { return i >= 0 && i < 8 ? &units[i] : nullptr; }
	void   *GetUnitByHandle( int32_t h ) override { return h >= 0 && h < 8 ? &units[h] : nullptr; }
	void   *GetObjectByHandle( int32_t h ) override { return GetUnitByHandle( h ); }
	void   *GetBuildingByHandle( int32_t h ) override { return GetUnitByHandle( h ); }
	void   *GetUnitBySlot( int32_t s ) override { return GetUnitByHandle( s ); }
	void	ApplyUnitDamage( void *, void *t, float, uint32_t, int32_t ) override {
		   if ( Known( t ) && ( flags & 2 ) != 0 ) {
			   T( t )->health = 0.0f;
		   }
	}
	void KnockBack( void *u, const Q_Vector &, float, float, bool ) override {
		Known( u );
		// The next command runs inside the handler that is still throwing the unit, so that
		// handler must hold no state a nested Execute would overwrite. The depth test stops at one
		// level; without it a nested throw would start the same command again without end.
		if ( ( flags & 16 ) != 0 && nested != nullptr && depth == 0 ) {
			depth++;
			g_ToolScriptExecutor.Execute( nested->data(), static_cast<uint32_t>( nested->size() ), &owner, TOOLSCRIPT_FROM_STEP );
			depth--;
		}
	}
	// The area is ignored: units are offered in slot order, dead and released ones included, until
	// the callback returns true.
	void QueryUnits( float, float, float, float, ToolScriptUnitCallback callback, int32_t user ) override {
		for ( Thing &u : units ) {
			if ( callback( &u, u.slot, user ) ) {
				break;
			}
		}
	}
	void *CreateBuilding( int32_t, int32_t, const Q_Vector &, const Q_Quaternion &, int32_t, bool ) override {
		return &units[2];
	}
	bool IsBuildingDead( void *o ) override { return IsDead( o ); }
	bool GetCatapultShot( void *o, Q_Vector &p, int32_t &v ) override {
		v = 1;
		return GetPosition( o, p );
	}
	int32_t LaunchProjectile( int32_t, const Q_Vector &, const Q_Vector &, int32_t, void *, float, uint32_t, bool ) override {
		return ( flags & 64 ) != 0 ? -1 : 9;
	}
	int32_t LaunchProjectileAtTarget( int32_t, void *t, const Q_Vector &, int32_t, void *, float, uint32_t, bool ) override {
		Known( t );
		return ( flags & 64 ) != 0 ? -1 : 9;
	}
	int32_t CreateEffect( int32_t ) override { return 5; }
	int32_t CreateDecal( uint32_t, int32_t ) override { return ( flags & 128 ) != 0 ? -1 : 6; }
	bool	IsUnitVisibleToLocal( void	  *) override { return true; }
	bool	IsPointVisibleToLocal( float, float ) override { return true; }
	bool	GetCameraTarget( bool, Q_Vector &t ) override {
		   t = Q_Vector( 20.0f, 0.0f, 0.0f );
		   return true;
	}
	bool	IsUnderWater( float, float ) override { return ( flags & 8 ) != 0; }
	float	GetWaterDepth( float, float ) override { return ( flags & 8 ) != 0 ? 1.0f : 0.0f; }
	int32_t GetImpact( int32_t s, int32_t t ) override {
		if ( s < 0 || s >= 18 || t < 0 || t >= 16 ) {
			abort(); // lookups stay inside 18 x 16
		}
		// Results run from -1 to 2: indices 1 and 2 give 2, indices 17 and 15 give -1.
		return ( s + t ) % 4 - 1;
	}
	int32_t GetSurfaceEffect( int32_t t, int32_t s ) override {
		if ( t < 0 || t >= 80 || s < 0 || s >= 7 ) {
			abort(); // and inside 80 x 7
		}
		return ( t + s ) % 3 - 1;
	}
};

// Small tables for the rows the handlers read: weapons, impacts, surfaces, decals, event settings.
struct Tables {
	std::vector<WeaponTypeRecord>  weapons = std::vector<WeaponTypeRecord>( 2 );
	std::vector<ImpactRecord>	   impacts = std::vector<ImpactRecord>( 2 );
	std::vector<ElevenValueRecord> surfaces = std::vector<ElevenValueRecord>( 2 );
	std::vector<DecalTypeRecord>   decals = std::vector<DecalTypeRecord>( 1 );
	// The global tables get raw pointers into these vectors, so the vectors must not be resized
	// and the object must live as long as handlers can run. The lengths repeat the vector sizes by
	// hand.
	Tables() {
		weapons[0].present = 1;
		// The highest first index that GetImpact accepts.
		weapons[0].field10 = 17;
		weapons[0].field22 = 2.0f;
		weapons[0].field23 = 10;
		weapons[1].present = 1;
		weapons[1].field10 = 40; // a strike class beyond the lookup
		weapons[1].field30 = 1.5f;
		for ( ImpactRecord &r : impacts ) {
			r.present = 1;
			r.value3 = 1;
			r.value4 = 2;
			r.value5 = 3;
		}
		for ( ElevenValueRecord &r : surfaces ) {
			r.present = 1;
			r.value8 = 1;
			r.value9 = 2;
			r.value10 = 3;
			r.value11 = 0;
		}
		decals[0].present = 1;
		g_DatabaseTables[29] = weapons.data();
		g_DatabaseTableLengths[29] = 2;
		g_DatabaseTables[84] = impacts.data();
		g_DatabaseTableLengths[84] = 2;
		g_DatabaseTables[87] = surfaces.data();
		g_DatabaseTableLengths[87] = 2;
		g_DatabaseTables[49] = decals.data();
		g_DatabaseTableLengths[49] = 1;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static Tables	tables;
	static FuzzGame game;
	if ( size < 3 ) {
		return 0;
	}
	InitToolScriptHandlers();
	SetToolScriptGame( &game );
	// With a fixed seed, the same input draws the same random numbers on every run.
	ReseedGameRandom( 3 );
	game.owner = Thing();
	game.owner.kind = static_cast<ToolScriptOwnerKind>( data[0] % 7 );
	for ( int32_t i = 0; i < 8; i++ ) {
		game.units[i] = Thing();
		game.units[i].slot = i;
		// Gives -6, 1, -5, 2, -4, 3, -3, 4 for slots 0 to 7: odd slots live, even ones are dead,
		// and slot 0 is also released.
		game.units[i].health = static_cast<float>( ( i * 7 ) % 13 ) - 6.0f;
	}
	game.suborder = data[1];
	game.flags = data[2];
	const Q_ToolScriptSource		  source = ( game.flags & 1 ) != 0 ? TOOLSCRIPT_FROM_FRAME : TOOLSCRIPT_FROM_STEP;
	// Kind 0 passes no owner at all, yet a nested command still runs with game.owner.
	void							 *owner = data[0] % 7 == 0 ? nullptr : &game.owner;
	std::vector<std::vector<uint8_t>> commands;
	for ( size_t at = 3; at < size && commands.size() < 32; ) {
		const size_t n = data[at++];
		// A size of 5 with 3 bytes left takes 3. A size of 0 makes an empty command, which is
		// still executed.
		const size_t take = n < size - at ? n : size - at;
		commands.emplace_back( data + at, data + at + take );
		at += take;
	}
	for ( size_t i = 0; i < commands.size(); i++ ) {
		// The list no longer grows here, so pointers into it hold. A command may run twice: nested
		// in the one before it, then in its own turn.
		game.nested = i + 1 < commands.size() ? &commands[i + 1] : nullptr;
		const int32_t r = g_ToolScriptExecutor.Execute( commands[i].data(), static_cast<uint32_t>( commands[i].size() ), owner, source );
		if ( r != 0 && r != TOOLSCRIPT_EMPTY && r != TOOLSCRIPT_REFUSED ) {
			abort(); // every handler returns 0
		}
	}
	// The game is detached before the handlers are shut down, the reverse of the set-up order.
	SetToolScriptGame( nullptr );
	KillToolScriptHandlers();
	return 0;
}
