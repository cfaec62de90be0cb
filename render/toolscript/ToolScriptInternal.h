#ifndef RENDER_TOOLSCRIPT_TOOLSCRIPTINTERNAL_H
#define RENDER_TOOLSCRIPT_TOOLSCRIPTINTERNAL_H

#include <cstdint>
#include <cstring>

#include "database/DatLoader.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptGame.h"

/*
===============================================================================

	What the handler files share: the operand reader, the row lookups and
	the record fields the handlers read.

===============================================================================
*/

// Reads a command's operands in order through the executor's cursor. A command without operand bytes has
// none: every read fails (the cursor may still hold an earlier command's bytes).
class ToolScriptOperands {
public:
	ToolScriptOperands( const uint8_t *operands, uint32_t bytes ) {
		ok = g_ToolScriptExecutor.BeginOperands( bytes, operands );
	}
	bool Int( int32_t &out ) {
		uint32_t v = 0;
		if ( !ok || !g_ToolScriptExecutor.ReadOperand32( v ) ) {
			return false;
		}
		out = static_cast<int32_t>( v );
		return true;
	}
	bool Float( float &out ) {
		uint32_t v = 0;
		if ( !ok || !g_ToolScriptExecutor.ReadOperand32( v ) ) {
			return false;
		}
		std::memcpy( &out, &v, sizeof( out ) );
		return true;
	}
	bool Byte( uint8_t &out ) { return ok && g_ToolScriptExecutor.ReadOperand8( out ); }
	bool Pair( uint32_t &a, uint32_t &b ) {
		uint64_t v = 0;
		if ( !ok || !g_ToolScriptExecutor.ReadOperand64( v ) ) {
			return false;
		}
		a = static_cast<uint32_t>( v );
		b = static_cast<uint32_t>( v >> 32 );
		return true;
	}

private:
	bool ok;
};

// The present row of table at index; null for a missing table, an index outside it or an absent row.
template <class R>
inline const R *ToolScriptRow( int table, int32_t index ) {
	if ( table < 0 || table >= DB_NUM_TABLES || g_DatabaseTables[table] == nullptr || index < 0 ||
		 static_cast<uint32_t>( index ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const R *row = static_cast<const R *>( g_DatabaseTables[table] ) + index;
	return row->IsPresent() ? row : nullptr;
}

// The weapon row's values that the attack hits read.
struct ToolScriptWeapon {
	int32_t strikeClass;
	float	heightLimit;
	int32_t uphillPercent;
	int32_t downhillPercent;
	float	areaRadius;
};

// False for -1, an index outside table 29 or an absent row.
bool					 ToolScriptReadWeapon( int32_t weapon, ToolScriptWeapon &out );
// Row of table 84 for the pair, null outside 18 x 16 or without one.
const ImpactRecord		*ToolScriptImpactRow( ToolScriptGame &game, int32_t strikeClass, int32_t targetClass );
// Row of table 87 for the pair, null outside 80 x 7 or without one.
const ElevenValueRecord *ToolScriptSurfaceRow( ToolScriptGame &game, int32_t unitType, int32_t surface );

// Table 87 values read here (values 3 to 7 are the footsteps').
inline int32_t LandingSound( const ElevenValueRecord &r ) { return r.value8; }
inline int32_t ImpactEffect( const ElevenValueRecord &r ) { return r.value9; }
inline int32_t ImpactSound( const ElevenValueRecord &r ) { return r.value10; }
inline int32_t ImpactDecal( const ElevenValueRecord &r ) { return r.value11; }

// Sounds of the handlers: the definition's volume, distances 20 to 40.
void ToolScriptPlaySoundAt( ToolScriptGame &game, int32_t sound, const Q_Vector &p );

// The knock-back pass over a copy of g_FoundUnits (a thrown unit may fire events that query again).
void ToolScriptCopyFoundUnits( int32_t *out, uint32_t capacity, uint32_t &count );

enum : uint32_t {
	TOOLSCRIPT_MAX_FOUND = 1024
};

#endif
