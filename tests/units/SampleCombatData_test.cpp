/*
 * Builds the sample database from the content directory into a temporary one, loads it through the
 * real loader and checks the values combat reads from it. Both tests keep the same order: write,
 * load, read, unload, delete. The loaded tables are global, so the unload must come before another
 * test uses them.
 */
#include <filesystem>
#include <random>
#include <string>

#include "UnitTestFixture.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/DbWriter.h"
#include "units/ProjectileBehaviors.h"
#include "units/UnitTypeFields.h"
#include "world/ObjectType.h"

namespace fs = std::filesystem;

// The sample rules database as the combat code reads it.
TEST( SampleCombatData, UnitsAreNoFixturesWeaponsReachAndTheWallStopsShots ) {
	// The random suffix keeps test runs that happen at the same time from writing into each
	// other's directory.
	const fs::path dir = fs::temp_directory_path() / ( "qz_combat_db_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( dir );
	std::string error;
	ASSERT_TRUE( DbWriteDatabase( ( fs::path( QZ_SOURCE_DIR ) / "content" / "database" ).string(), ( dir / "Korvo.tzp" ).string(), error ) )
		<< error;
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Korvo.tzp" ) ) );
	uint32_t present = 0;
	// Ids without a row give null and are skipped. The count of rows found guards against an empty
	// table, with which the loop would pass without checking anything.
	for ( int32_t t = 0; t < 80; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		if ( row != nullptr ) {
			present++;
			EXPECT_EQ( UnitTypeValue::FixtureId( *row ), -1 ) << "type " << t << " would never be a target";
		}
	}
	EXPECT_GT( present, 0u );
	// the bow's range test: 3 to 18
	const WeaponTypeRecord *bow = DbRowChecked<WeaponTypeRecord>( 29, 1 );
	ASSERT_NE( bow, nullptr );
	EXPECT_EQ( bow->field20, 3.0f );
	EXPECT_EQ( bow->field21, 18.0f );
	// the guard leash of the rules row
	const GameConstantsRecord *rules = DbRowChecked<GameConstantsRecord>( 31, 0 );
	ASSERT_NE( rules, nullptr );
	EXPECT_EQ( rules->field23, 15.0f );
	// Object types are loaded after the database and cleared before it is unloaded.
	LoadObjectTypes();
	const ObjectTypeValues *wall = GetObjectTypeValues( 7 );
	const ObjectTypeValues *rock = GetObjectTypeValues( 2 );
	ASSERT_NE( wall, nullptr );
	ASSERT_NE( rock, nullptr );
	EXPECT_TRUE( wall->blocksShots );
	EXPECT_FALSE( rock->blocksShots );
	EXPECT_FALSE( wall->detectsHidden );
	ClearObjectTypes();
	DatLoader::Unload();
	// With an error code the removal does not throw, so a file that cannot be deleted does not
	// fail the test.
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}

// The sample weapons that fly projectiles: the boulder's blast, the piercing spear and the chain bolt, whose
// projectile row homes.
TEST( SampleCombatData, ProjectileWeaponsCarryTheirAreaPierceAndChainValues ) {
	const fs::path dir = fs::temp_directory_path() / ( "qz_projectile_db_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( dir );
	std::string error;
	ASSERT_TRUE( DbWriteDatabase( ( fs::path( QZ_SOURCE_DIR ) / "content" / "database" ).string(), ( dir / "Korvo.tzp" ).string(), error ) )
		<< error;
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Korvo.tzp" ) ) );
	// Weapons 5, 6 and 7 carry the same numbers as the rows built by hand in ProjectileFixture, so
	// a change to the sample values needs the same change there.
	EXPECT_EQ( ProjectileWeapon::AreaRadius( 5 ), 4.0f );
	EXPECT_TRUE( ProjectileWeapon::AreaFalloff( 5 ) );
	EXPECT_EQ( ProjectileWeapon::AreaDamage( 5 ), 30.0f );
	EXPECT_EQ( ProjectileWeapon::PierceCount( 6 ), 3 );
	EXPECT_EQ( ProjectileWeapon::ChainFalloff( 7 ), 0.25f );
	float turnRate = 0.0f, range = 0.0f;
	// Homing is looked up by projectile definition, not by weapon, so weapon 7 is first turned
	// into its definition. The two outputs are checked only once the call reports success.
	ASSERT_TRUE( ProjectileWeapon::Homing( ProjectileWeapon::Definition( 7 ), turnRate, range ) );
	EXPECT_EQ( turnRate, 180.0f );
	EXPECT_EQ( range, 4.0f );
	DatLoader::Unload();
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}
