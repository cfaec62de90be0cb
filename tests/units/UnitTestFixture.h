/*
 * Gives unit tests their own table of 80 unit types and a freshly initialised global unit manager.
 * SetUp puts the table in database slot 24, clears the unit services and seeds the game random
 * before Init; TearDown kills the manager while that table is still in place, then restores the
 * old one.
 */
#ifndef TESTS_UNITS_UNITTESTFIXTURE_H
#define TESTS_UNITS_UNITTESTFIXTURE_H

#include <gtest/gtest.h>

#include "app/GameRandom.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"

// A database of unit types held in memory for the duration of a test, and a set-up unit manager.
class UnitFixture : public ::testing::Test {
protected:
	static constexpr int32_t SOLDIER = 1;
	static constexpr int32_t WORKER = 2;
	static constexpr int32_t BIG = 3;

	UnitTypeRecord types[80] = {};

	void SetUp() override {
		BuildSinCosTables();
		for ( int32_t t = 0; t < 80; t++ ) {
			UnitTypeRecord &r = types[t];
			r.id = static_cast<uint32_t>( t );
			r.present = 0;
			r.field6 = -1;
			r.field7 = -1;
			r.field17 = -1;
			r.field27 = r.field28 = r.field29 = r.field30 = -1;
			r.field50 = -1;
			r.field51 = -1;
			r.field71 = -1;
			r.field113 = 0;
		}
		MakeType( SOLDIER, 100, 10.0f );
		MakeType( WORKER, 40, 8.0f ).field70 = 1;
		MakeType( BIG, 150, 12.0f );
		savedTable = g_DatabaseTables[24];
		savedLength = g_DatabaseTableLengths[24];
		g_DatabaseTables[24] = types;
		g_DatabaseTableLengths[24] = 80;
		g_UnitServices = {};
		// A fixed seed gives every test the same random sequence.
		ReseedGameRandom( 77 );
		ASSERT_TRUE( g_UnitManager.Init() );
	}

	void TearDown() override {
		g_UnitManager.Kill();
		g_UnitServices = {};
		g_DatabaseTables[24] = savedTable;
		g_DatabaseTableLengths[24] = savedLength;
	}

	// Returns the table entry itself, so a caller can set further fields in place, as SetUp does
	// with field70 of WORKER.
	UnitTypeRecord &MakeType( int32_t t, int32_t health, float sight ) {
		UnitTypeRecord &r = types[t];
		r.present = 1;
		r.field40 = health;
		r.field13 = sight;
		r.field14 = t;
		return r;
	}

	Unit *Create( int32_t type, int32_t player, float x = 10.0f, float y = 10.0f, int32_t slot = -1 ) {
		Q_Matrix m;
		m.SetTranslationXYZ( x, y, 0.0f );
		return g_UnitManager.CreateUnit( type, player, m, 1.0f, slot, true );
	}

	DatabaseRecord *savedTable = nullptr;
	uint32_t		savedLength = 0;
};

#endif
