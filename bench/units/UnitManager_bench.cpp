/*
 * Times the unit manager's update over NUM_UNITS standing units of type 1, dealt out to eight
 * players. A static type table replaces database table 24 during the run, and the saved pointer
 * and length go back only after Kill has ended the units made from it.
 */
#include <benchmark/benchmark.h>

#include "app/GameRandom.h"
#include "database/DatLoader.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"

// UpdateUnits over 1000 idle units of one type.
static void BM_UpdateUnitsThousandIdle( benchmark::State &state ) {
	static UnitTypeRecord types[80] = {};
	for ( int32_t t = 0; t < 80; t++ ) {
		types[t].present = t == 1 ? 1 : 0;
		types[t].field40 = 100;
		types[t].field13 = 10.0f;
		types[t].field6 = types[t].field7 = types[t].field17 = -1;
		types[t].field27 = types[t].field28 = types[t].field29 = types[t].field30 = -1;
		types[t].field50 = types[t].field51 = types[t].field71 = -1;
	}
	DatabaseRecord *saved = g_DatabaseTables[24];
	const uint32_t	savedLength = g_DatabaseTableLengths[24];
	g_DatabaseTables[24] = types;
	g_DatabaseTableLengths[24] = 80;
	ReseedGameRandom( 1 );
	g_UnitManager.Init();
	// Forty units fill a row: unit 85 stands at x 5, y 2 and belongs to player 5.
	for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( static_cast<float>( i % 40 ), static_cast<float>( i / 40 ), 0.0f );
		g_UnitManager.CreateUnit( 1, static_cast<int32_t>( i % 8 ), m, 1.0f, -1, false );
	}
	uint32_t time = 0;
	for ( auto _ : state ) {
		time += 100;
		g_UnitManager.UpdateUnits( time );
	}
	g_UnitManager.Kill();
	g_DatabaseTables[24] = saved;
	g_DatabaseTableLengths[24] = savedLength;
}
BENCHMARK( BM_UpdateUnitsThousandIdle );
