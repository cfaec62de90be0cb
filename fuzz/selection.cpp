// Selection snapshots decoding a unit-set command's payload: player slot (16 bits), snapshot key (32 bits),
// then the stored unit set, against units of three players whose lists changed between the snapshots. The decoded
// units then go through the selection's executor side (the player's list, its groups and recalls) and the local
// side (adding, groups with the input's numbers, recalls beyond the limit).

#include <cstdint>

#include "app/GameRandom.h"
#include "base/Q_BitArray.h"
#include "base/Q_List.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "fuzz/FuzzSupport.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "units/UnitManagerClass.h"

namespace {

UnitTypeRecord g_Types[80] = {};

bool SetUp() {
	BuildSinCosTables();
	for ( int32_t t = 0; t < 80; t++ ) {
		UnitTypeRecord &r = g_Types[t];
		r.id = static_cast<uint32_t>( t );
		r.present = t < 4 ? 1 : 0;
		r.field6 = r.field7 = r.field17 = r.field50 = r.field51 = r.field71 = r.field80 = -1;
		r.field27 = r.field28 = r.field29 = r.field30 = -1;
		r.field40 = 100;
		r.field13 = 10.0f;
	}
	g_DatabaseTables[24] = g_Types;
	g_DatabaseTableLengths[24] = 80;
	ReseedGameRandom( 5 );
	if ( !g_UnitManager.Init() ) {
		return false;
	}
	// Keys 1 to 80: units created every step, some deleted, so old keys name lists that no longer exist.
	Unit	*made[120] = {};
	uint32_t count = 0;
	for ( uint32_t key = 1; key <= 80; key++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( 10.0f + static_cast<float>( key ), 10.0f, 0.0f );
		made[count] = g_UnitManager.CreateUnit( static_cast<int32_t>( key % 4 ), static_cast<int32_t>( key % 3 ), m, 1.0f, -1, true );
		count += made[count] != nullptr ? 1 : 0;
		if ( key % 5 == 0 && count > 2 ) {
			g_UnitManager.DeleteUnit( made[count - 3] );
			made[count - 3] = nullptr;
		}
		g_UnitManager.TakeSelectionSnapshots( key );
	}
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool ready = SetUp();
	if ( !ready || size < 6 ) {
		return 0;
	}
	const int32_t  player = static_cast<int16_t>( data[0] | ( data[1] << 8 ) );
	const uint32_t key = data[2] | ( data[3] << 8 ) | ( data[4] << 16 ) | ( static_cast<uint32_t>( data[5] ) << 24 );
	Q_BitArray	   bits;
	uint32_t	   used = 0;
	if ( !bits.ReadFromMemory( data + 6, static_cast<uint32_t>( size - 6 ), &used ) ) {
		return 0;
	}
	Q_List<Unit> out;
	g_UnitManager.DecodeSelection( player, key, bits, out );
	for ( Q_List<Unit>::Node *n = out.GetHeadNode(); n != nullptr; n = n->next ) {
		FuzzTouch( n->data, sizeof( Unit ) );
	}
	// The words of the set as the command decoder hands them out.
	g_UnitManager.DecodeSelection( player, key, bits.GetWords(), bits.GetSize(), out );

	// Group numbers from the key's bytes, -2 to 13: outside -1..9 nothing may change.
	SelectionManager &sm = g_SelectionManager;
	sm.Init();
	const int32_t slot = static_cast<int32_t>( data[0] % 12 ) - 1;
	const int32_t a = static_cast<int32_t>( data[2] % 16 ) - 2, b = static_cast<int32_t>( data[3] % 16 ) - 2;
	for ( Q_List<Unit>::Node *n = out.GetHeadNode(); n != nullptr; n = n->next ) {
		sm.AddPlayerUnit( slot, n->data );
		sm.AddUnit( n->data, ( data[4] & 1 ) != 0 );
	}
	sm.AssignControlGroup( slot, a, true );
	sm.AddToControlGroup( slot, b, ( data[4] & 2 ) != 0 );
	sm.SelectControlGroup( slot, a );
	sm.AssignGroup( a, slot );
	sm.AddToGroup( b, slot );
	sm.RecallGroup( b, slot );
	if ( Unit *first = sm.GetFirstPlayerUnit( slot ) ) {
		sm.RemoveFromAllSelections( first );
	}
	sm.SortUnits();
	sm.ClearPlayerUnits( slot );
	sm.ClearSelection();
	sm.Kill();
	g_GameCommandQueue.Reset();
	return 0;
}
