// Older layouts of the level-data, players, fog-of-war, projectiles and pathing records, written by the saved-game
// file writer at each version and read by the game's readers: what the game then writes at its current versions
// is what the writer gives for the same fields at those versions, with the fields the old layout lacks at their
// defaults (or, where the reader keeps them, as they were before the load).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_SinTable.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSection.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "tests/persist/RecordFiles.h"
#include "units/ProjectileManager.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"
#include "world/WorldSaveSections.h"

namespace {

constexpr size_t FADE_BLOCK_BYTES = 84;

uint32_t Bits( float f ) {
	uint32_t b;
	std::memcpy( &b, &f, 4 );
	return b;
}

// A 32 x 32 terrain of cell 1 with players 0, 1 and 2 (local 0), the fog, the corruption grid, the time of day
// and the projectile and pathing pools set up.
class OldSectionRecords : public ::testing::Test {
protected:
	RecordFiles							files;
	Q_Terrain							terrain;
	std::unique_ptr<SavedClassVersions> current = TableWith( {} ); // the table the writers run under

	void SetUp() override {
		BuildSinCosTables();
		g_SavedClassVersions = current.get();
		terrain.CreateVertices( 1.0f, 32.0f, 32.0f );
		g_LevelTerrain = &terrain;
		ResetPlayerConstants();
		g_PlayerServices = {};
		g_GameOptions.gameType = 3;
		g_GameSetup.ResetSlots();
		for ( int32_t s : { 0, 1, 2 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		ASSERT_TRUE( g_FogOfWar.Init( g_SightOffsetTable ) );
		ASSERT_TRUE( g_CorruptionSystem.Init( &terrain ) );
		g_TimeOfDay.Start( 0, nullptr );
		g_ProjectileEngine = nullptr;
		ASSERT_TRUE( g_ProjectileManager.Init() );
		ASSERT_TRUE( g_PathPool.Init() );
		ASSERT_TRUE( g_GroupMove.Init() );
		ASSERT_TRUE( g_DynamicObstacleManager.Init() );
	}
	void TearDown() override {
		g_SavedClassVersions = nullptr;
		g_SavedArrayCounts = SavedArrayCounts();
		g_DynamicObstacleManager.Kill();
		g_GroupMove.Kill();
		g_ProjectileManager.Kill();
		g_TimeOfDay.Kill();
		g_CorruptionSystem.Kill();
		g_FogOfWar.Free();
		g_SightOffsetTable.Free();
		g_PlayerManager.Kill();
		g_LevelTerrain = nullptr;
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
	}

	// Reads the bytes with the entry at the version and the file's player count; true when read whole.
	bool Read( const std::vector<uint8_t> &bytes, SavedClassEntry entry, int32_t version, int32_t slots,
			   const std::function<bool( Q_File & )> &read ) {
		auto table = TableWith( { { entry, version } } );
		g_SavedClassVersions = table.get();
		g_SavedArrayCounts.playerSlots = slots;
		uint64_t   consumed = 0;
		const bool ok = files.Load( bytes, read, &consumed );
		g_SavedArrayCounts = SavedArrayCounts();
		g_SavedClassVersions = current.get();
		EXPECT_EQ( consumed, bytes.size() );
		return ok;
	}
};

template <class FIELDS>
std::vector<uint8_t> Written( void ( SaveFileWriter::*write )( const FIELDS &, int32_t ), const FIELDS &fields, int32_t version ) {
	SaveFileWriter w;
	( w.*write )( fields, version );
	return w.sink.bytes;
}

} // namespace

// Version 1 (and 0) of the time of day is 84 bytes shorter; the loaded record keeps the fade block of a change
// that was running before the load. Section 5 reads it whole through the level-data reader. The sun's position
// and direction are recomputed from the loaded time.
TEST_F( OldSectionRecords, TheTimeOfDayOfVersionOneKeepsTheFadeBlock ) {
	const std::vector<uint8_t>	cellsRecord = files.Save( []( Q_File &f ) { return g_CorruptionSystem.SaveState( f ); } );
	const std::vector<uint32_t> cells( LoadU32( cellsRecord, 0 ), 0u );
	SaveTimeOfDayFields			time;
	time.sunColour = 0xFF8090A0u;
	time.sunIntensity = 0.8f;
	time.timeOfDay = 0.7f;
	time.ambientFactor = 0.6f;
	time.ambientColour = 0xFF102030u;
	time.lastUpdateTime = 4000;
	time.startAmbientFactor = 0.25f;
	time.startSunIntensity = 0.5f;
	time.startAmbientColour = { 0.1f, 0.2f, 0.3f, 1.0f };
	time.endSunColour = { 0.9f, 0.8f, 0.7f, 1.0f };
	time.fadeTimeLeft = 1200;
	for ( int32_t version : { 0, 1, 2, 7 } ) {
		g_TimeOfDay.ChangeSunLightOverTime( 0.3f, Q_Color( 0.0f, 1.0f, 0.0f ), 0.4f, Q_Color( 0.0f, 0.0f, 1.0f ), 9000, 0 );
		const std::vector<uint8_t> before = files.Save( []( Q_File &f ) { return g_TimeOfDay.SaveState( f ); } );
		SaveFileWriter			   section;
		section.LevelDataSection( SaveLevelStateFields(), time, version, cells );
		ASSERT_EQ( section.sink.bytes.size(), 66u + 207u - ( version < 2 ? FADE_BLOCK_BYTES : 0u ) + 4u + 4u * cells.size() + 8u );
		ASSERT_TRUE( Read( section.sink.bytes, SAVED_TIME_OF_DAY, version, 10, LoadLevelDataSection ) ) << version;

		SaveTimeOfDayFields upgraded = time;
		const Q_Vector		sun = g_TimeOfDay.GetSunPosition(), direction = g_TimeOfDay.GetLightDirection();
		upgraded.sunPosition = { sun.x, sun.y, sun.z, sun.w };
		upgraded.sunDirection = { direction.x, direction.y, direction.z, direction.w };
		std::vector<uint8_t> expected = Written( &SaveFileWriter::TimeOfDayRecord, upgraded, 7 );
		if ( version < 2 ) {
			ASSERT_FALSE( std::equal( before.end() - FADE_BLOCK_BYTES, before.end(), expected.end() - FADE_BLOCK_BYTES ) );
			std::copy( before.end() - FADE_BLOCK_BYTES, before.end(), expected.end() - FADE_BLOCK_BYTES );
		}
		EXPECT_EQ( files.Save( []( Q_File &f ) { return g_TimeOfDay.SaveState( f ); } ), expected ) << version;
		EXPECT_FLOAT_EQ( g_TimeOfDay.GetTimeOfDay(), 0.7f );
	}
}

namespace {

// A player of slot 0 with every field away from a fresh player's.
SavePlayerFields FullPlayer() {
	SavePlayerFields p;
	for ( uint32_t i = 0; i < 16; i++ ) {
		p.counters[i] = i == 3 ? 0u : 100u + i; // the fourth counter is not kept
	}
	for ( uint32_t i = 0; i < 10; i++ ) {
		p.unitsLostTo[i] = 10 + i;
		p.buildingsLostTo[i] = 20 + i;
	}
	p.name = "Ann";
	p.neutralMask = 0x4;
	p.allianceMask = 0x2;
	p.startPosition = { 5.0f, 6.0f, 0.0f, 1.0f };
	p.availabilityLevel = 2;
	p.eliminationState = 1;
	p.eliminationTimeLeft = 30000;
	const uint32_t amounts[7] = { 120, 40, 1, 3, 500, 500, 30 };
	std::memcpy( p.amounts, amounts, sizeof( amounts ) );
	p.powerPoints = 150.0f;
	p.lastUpdateTime = 2000;
	p.income[0] = { 120, 500, 40, 900 };
	const uint32_t state[8] = { 0, 0, 1, 0, 0, 1, 120, 40 };
	std::memcpy( p.bufferState, state, sizeof( state ) );
	p.techniques.words = { 1u << 3, 0, 1u << 2 };
	p.secondTechniques.words = { 0, 1u << 5, 0 };
	p.obsoleteLists[0] = { 11, 12 };
	p.battleGear.words = { 0x81u };
	p.cameraPoints[8] = { 5.0f, 6.0f, 7.0f, 1.0f };
	p.eliminationArmed = 1;
	p.score = 5;
	p.rawPopulationCapacity = 30;
	p.holdsPlaceOfPower = 1;
	p.groupSwitch = 0;
	return p;
}

} // namespace

// Player versions: 1 to 3 carry the obsolete lists, 4 on do not; the fields a version lacks come back as a fresh
// player's (elimination armed, score, raw capacity and the place-of-power flag 0, the group switch 1). Per-slot
// statistics of 8 slots leave slots 8 and 9 at 0, of 12 keep the first 10. A 60-bit technique array comes back as
// 69 bits with bits 60 to 68 set.
TEST_F( OldSectionRecords, OlderPlayerRecordsReadWithTheirDefaults ) {
	struct Case {
		const char								 *what;
		int32_t									  version, slots;
		std::function<void( SavePlayerFields & )> written;	// from the full player
		std::function<void( SavePlayerFields & )> upgraded; // from the full player
	};
	const auto noLaterThan = []( int32_t version ) {
		return [version]( SavePlayerFields &p ) {
			p.obsoleteLists[0].clear();
			if ( version < 2 ) {
				p.eliminationArmed = 0;
			}
			if ( version < 3 ) {
				p.score = 0;
			}
			if ( version < 5 ) {
				p.rawPopulationCapacity = 0;
			}
			if ( version < 6 ) {
				p.holdsPlaceOfPower = 0;
			}
			if ( version < 7 ) {
				p.groupSwitch = 1;
			}
		};
	};
	const auto none = []( SavePlayerFields & ) {};
	const Case cases[] = {
		{ "version 1", 1, 10, none, noLaterThan( 1 ) },
		{ "version 2", 2, 10, none, noLaterThan( 2 ) },
		{ "version 3 with the lists", 3, 10, none, noLaterThan( 3 ) },
		{ "version 3 with empty lists", 3, 10, []( SavePlayerFields &p ) { p.obsoleteLists[0].clear(); }, noLaterThan( 3 ) },
		{ "version 4 without the lists", 4, 10, none, noLaterThan( 4 ) },
		{ "version 5", 5, 10, none, noLaterThan( 5 ) },
		{ "version 6", 6, 10, none, noLaterThan( 6 ) },
		{ "version 7", 7, 10, none, noLaterThan( 7 ) },
		{ "statistics of 8 slots", 7, 8,
		  []( SavePlayerFields &p ) {
			  p.unitsLostTo.resize( 8 );
			  p.buildingsLostTo.resize( 8 );
		  },
		  []( SavePlayerFields &p ) {
			  p.obsoleteLists[0].clear();
			  p.unitsLostTo[8] = p.unitsLostTo[9] = 0;
			  p.buildingsLostTo[8] = p.buildingsLostTo[9] = 0;
		  } },
		{ "statistics of 12 slots", 7, 12,
		  []( SavePlayerFields &p ) {
			  p.unitsLostTo.insert( p.unitsLostTo.end(), { 77, 78 } );
			  p.buildingsLostTo.insert( p.buildingsLostTo.end(), { 79, 80 } );
		  },
		  []( SavePlayerFields &p ) { p.obsoleteLists[0].clear(); } },
		{ "60 technique bits", 4, 10, []( SavePlayerFields &p ) { p.techniques = { 60, { 1u << 3, 0 } }; },
		  [noLaterThan]( SavePlayerFields &p ) {
			  noLaterThan( 4 )( p );
			  p.techniques.words = { 1u << 3, 0xF0000000u, 0x1Fu };
		  } },
	};
	for ( const Case &c : cases ) {
		SavePlayerManagerFields written, upgraded;
		written.players = { FullPlayer() };
		c.written( written.players[0] );
		upgraded.players = { FullPlayer() };
		c.upgraded( upgraded.players[0] );
		SaveFileWriter file;
		file.PlayerManagerRecord( written, 2, c.version );
		ASSERT_TRUE( Read( file.sink.bytes, SAVED_PLAYER, c.version, c.slots, LoadPlayersSection ) ) << c.what;
		SaveFileWriter expected;
		expected.PlayerManagerRecord( upgraded, 2, 7 );
		EXPECT_EQ( files.Save( SavePlayersSection ), expected.sink.bytes ) << c.what;
		const Player &p = *g_PlayerManager.GetPlayer( 0 );
		EXPECT_EQ( p.hasKeyBuilding, upgraded.players[0].eliminationArmed != 0 ) << c.what;
		EXPECT_EQ( p.score, upgraded.players[0].score ) << c.what;
		EXPECT_EQ( p.rawPopulationCapacity, upgraded.players[0].rawPopulationCapacity ) << c.what;
		EXPECT_EQ( p.holdsPlaceOfPower, upgraded.players[0].holdsPlaceOfPower != 0 ) << c.what;
		EXPECT_EQ( p.groupMoveOption, upgraded.players[0].groupSwitch != 0 ) << c.what;
	}

	// a manager record of version 1 ends after the local slot and keeps the score limit set up before
	SavePlayerManagerFields manager;
	manager.players = { FullPlayer() };
	manager.scoreLimit = 400;
	SaveFileWriter file;
	file.PlayerManagerRecord( manager, 2, 7 );
	ASSERT_TRUE( Read( file.sink.bytes, SAVED_PLAYER, 7, 10, LoadPlayersSection ) );
	SaveFileWriter old;
	old.PlayerManagerRecord( manager, 1, 7 );
	ASSERT_TRUE( Read( old.sink.bytes, SAVED_PLAYER_MANAGER, 1, 10, LoadPlayersSection ) );
	EXPECT_EQ( files.Save( SavePlayersSection ), file.sink.bytes );
}

namespace {

// A fog record over a plane of `words` words with every list, a share table of `slots` players and a skipped block.
SaveFogFields FullFog( uint32_t words, int32_t slots ) {
	SaveFogFields f;
	f.shroudOn = 0;
	f.keepLineOfSight = 1;
	f.nextSlot = 2;
	f.fogColour = 0xFF202020u;
	f.shroudColour = 0xFF000000u;
	f.sharedPlane.assign( words, 0u );
	f.sharedPlane[1] = 0x00FF00FFu;
	f.share.assign( static_cast<size_t>( slots * slots ), FogOfWar::SHARE_WHEN_ALLIED );
	f.share[1 * slots + 0] = FogOfWar::SHARE_ALWAYS;
	f.share[static_cast<size_t>( slots - 1 ) * slots + 1] = FogOfWar::SHARE_NEVER;
	f.skipped = { 0x01010101u, 0x02020202u };
	f.units = { 0x00100005u };
	f.buildings = { 0x00300002u };
	f.objects = { 0x00400007u };
	f.playerUnits[3] = { 0x00100009u, 0x0010000Au };
	f.playerObjects[9] = { 0x00400001u };
	f.revealed[2] = { { 7, 4.5f, 6.5f }, { 3, 10.0f, 2.0f } };
	return f;
}

} // namespace

// Fog versions: below 3 the skipped block follows the share table, version 1 has no revealed points (they come
// back empty). A share table of 8 players leaves rows and columns 8 and 9 when allied, of 12 keeps the first 10.
TEST_F( OldSectionRecords, OlderFogRecordsReadWithTheirDefaults ) {
	const uint32_t words = LoadU32( files.Save( SaveFogOfWarSection ), 23 );
	struct Case {
		int32_t version, slots;
	};
	for ( const Case &c : { Case{ 0, 10 }, Case{ 1, 10 }, Case{ 2, 10 }, Case{ 3, 10 }, Case{ 3, 8 }, Case{ 2, 12 } } ) {
		const SaveFogFields written = FullFog( words, c.slots );
		SaveFogFields		upgraded = FullFog( words, 10 );
		upgraded.share.assign( 100, FogOfWar::SHARE_WHEN_ALLIED );
		for ( int32_t a = 0; a < 10 && a < c.slots; a++ ) {
			for ( int32_t b = 0; b < 10 && b < c.slots; b++ ) {
				upgraded.share[static_cast<size_t>( a * 10 + b )] = written.share[static_cast<size_t>( a * c.slots + b )];
			}
		}
		if ( c.version < 2 ) {
			upgraded.revealed[2].clear();
		}
		ASSERT_TRUE( Read( Written( &SaveFileWriter::FogOfWarRecord, written, c.version ), SAVED_FOG_OF_WAR, c.version, c.slots,
						   LoadFogOfWarSection ) )
			<< c.version << " " << c.slots;
		EXPECT_EQ( files.Save( SaveFogOfWarSection ), Written( &SaveFileWriter::FogOfWarRecord, upgraded, 3 ) )
			<< c.version << " " << c.slots;
	}
}

namespace {

SaveProjectileManagerFields FullProjectiles() {
	SaveProjectileManagerFields f;
	SaveProjectileFields		a;
	a.slot = a.ownSlot = 4;
	a.engineId = 7;
	a.weapon = 2;
	a.player = 1;
	a.launcher = 0x00200003u;
	a.launcherKind = 2;
	a.firstAttack = 12.5f;
	a.secondAttack = 250;
	SaveProjectileFields b = a;
	b.slot = b.ownSlot = 9;
	b.engineId = -1;
	b.lastByte = 1;
	f.projectiles = { a, b };
	f.launchSlot = 9;
	SaveDeferredLaunchFields d;
	d.weapon = 3;
	d.from = 0x00200004u;
	d.start = { 1.0f, 2.0f, 3.0f, 1.0f };
	d.player = 1;
	d.firstLauncher = 0x00200003u;
	d.firstAttack = 8.0f;
	d.secondAttack = 100;
	d.hops = 2;
	d.word = 0x00200005u;
	d.hits = { 0x00200005u, 0x00200006u };
	d.flag = 1;
	f.deferred = { d };
	return f;
}

} // namespace

// Projectile manager versions: 1 ends after the launch fields (no deferred launches come back), 2 has deferred
// launches without their flag byte (read as 0), 3 with it. Without an engine no engine projectile comes back, so
// every loaded slot is finished and flies none.
TEST_F( OldSectionRecords, OlderProjectileRecordsReadWithTheirDefaults ) {
	for ( int32_t version : { 0, 1, 2, 3 } ) {
		const SaveProjectileManagerFields written = FullProjectiles();
		SaveProjectileManagerFields		  upgraded = FullProjectiles();
		for ( SaveProjectileFields &p : upgraded.projectiles ) {
			p.engineId = -1;
			p.lastByte = 1;
		}
		if ( version < 2 ) {
			upgraded.deferred.clear();
		} else if ( version < 3 ) {
			upgraded.deferred[0].flag = 0;
		}
		ASSERT_TRUE( Read( Written( &SaveFileWriter::ProjectileSection, written, version ), SAVED_PROJECTILE_MANAGER, version,
						   10, []( Q_File &f ) { return g_ProjectileManager.LoadState( f ); } ) )
			<< version;
		EXPECT_EQ( files.Save( []( Q_File &f ) { return g_ProjectileManager.SaveState( f ); } ),
				   Written( &SaveFileWriter::ProjectileSection, upgraded, 3 ) )
			<< version;
	}
}

// Group movement version 1 ends after the last group record; version 2 carries the manager flag, which the game
// reads and drops (it keeps no such flag and writes 0). The group paths and groups come back alike.
TEST_F( OldSectionRecords, GroupMovementOfVersionOneHasNoManagerFlag ) {
	SavePathingFields	written;
	SaveGroupPathFields path;
	path.vectors[0] = { 4.0f, 5.0f, 0.0f, 1.0f };
	path.vectors[1] = { 1.0f, 0.0f, 0.0f, 1.0f };
	path.vectors[2] = { 3.0f, 5.0f, 0.0f, 1.0f };
	path.vectors[3] = { 1.0f, 0.0f, 0.0f, 0.0f };
	path.vectors[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	path.slot = 3;
	path.word1 = ( 2u << 16 ) | 3u;
	path.bytes[1] = 1;
	path.word2 = Bits( 1.5f );
	path.second[0] = { 1.0f, 0.0f, 0.0f, 0.0f };
	path.second[1] = { 2.0f, 3.0f, 0.0f, 1.0f };
	path.units = { 0x00000011u, 0x00000012u };
	path.words[0] = 1;
	written.groupPaths = { path };
	SaveGroupFields group;
	group.target = { 20.0f, 21.0f, 0.0f, 1.0f };
	group.slot = 2;
	group.groupPaths = { 3 };
	written.groups = { group };
	written.managerFlag = 1;
	SavePathingFields upgraded = written;
	upgraded.managerFlag = 0;
	for ( int32_t version : { 1, 2 } ) {
		SaveFileWriter file;
		file.PathingSection( written, version );
		ASSERT_TRUE( Read( file.sink.bytes, SAVED_GROUP_MOVEMENT, version, 10, ReadPathingSection ) ) << version;
		EXPECT_EQ( g_GroupMove.GetUsedCount(), 1u );
		SaveFileWriter expected;
		expected.PathingSection( upgraded, 2 );
		EXPECT_EQ( files.Save( WritePathingSection ), expected.sink.bytes ) << version;
	}
}
