// The sample rules database as the orders read it: animation records, worker, spawner and healer types, and
// the guard radius.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/GameRandom.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "orders/AttackSupport.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/DbWriter.h"
#include "units/UnitManagerClass.h"
#include "units/UnitHealth.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"

namespace {

namespace fs = std::filesystem;

class SampleOrderDataTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_order_db_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		std::string error;
		ASSERT_TRUE( DbWriteDatabase( ( fs::path( QZ_SOURCE_DIR ) / "content" / "database" ).string(), ( dir / "Korvo.tzp" ).string(),
									  error ) )
			<< error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

	void SetUp() override {
		ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Korvo.tzp" ) ) );
		BuildSinCosTables();
		g_UnitServices = {};
		ReseedGameRandom( 5 );
		ASSERT_TRUE( g_UnitManager.Init() );
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		loaded = true;
	}
	void TearDown() override {
		if ( loaded ) {
			g_UnitManager.Kill();
			g_UnitServices = {};
			UninstallUnitOrderAdapter();
			ResetAllUnitStates();
			ResetUnitOrderHandlers();
			g_OrderPool.Destroy();
			g_SuborderPool.DestroySuborders();
		}
		DatLoader::Unload();
	}

	static Unit *Create( int32_t type ) {
		Q_Matrix m;
		m.SetTranslationXYZ( 20.0f + static_cast<float>( type ) * 4.0f, 20.0f, 0.0f );
		return g_UnitManager.CreateUnit( type, type < 4 ? 0 : 1, m, 1.0f, -1, true );
	}

	static fs::path dir;
	bool			loaded = false;
};

fs::path SampleOrderDataTest::dir;

// The attack animations carry the order-reset flag; stances, walking and standing do not; ids without a
// record answer false.
TEST_F( SampleOrderDataTest, AttackAnimationsResetTheOrder ) {
	const struct {
		int32_t animation;
		bool	resets;
	} cases[] = { { 2, true }, { 3, true }, { 12, true }, { 23, true }, { 24, true }, { 22, false }, { 25, false }, { 35, false }, { 36, false }, { 87, false }, { 96, false }, { 99, false }, { 100, false }, { -1, false } };
	for ( const auto &c : cases ) {
		EXPECT_EQ( c.resets, g_UnitOrderAdapter.AnimationResetsOrder( c.animation ) ) << c.animation;
	}
	// Every game animation has its record; the second attack stance falls back to the alert stance and the
	// wounded idle to the idle, every other chain ends at once.
	for ( int32_t id = 0; id < 100; id++ ) {
		const NameNineValueRecord *row = DbRowChecked<NameNineValueRecord>( 57, id );
		ASSERT_NE( nullptr, row ) << id;
		EXPECT_EQ( id == 23 ? 22 : id == 36 ? 35 :
											  -1,
				   row->value6 )
			<< id;
	}
}

TEST_F( SampleOrderDataTest, GuardRadiusIsTheRulesRow ) {
	EXPECT_EQ( 15.0f, g_UnitOrderAdapter.GetGuardRadius() );
	EXPECT_EQ( 15.0f, DatLoader::GetGameConstants( 0 )->field23 );
}

// Units of every sample type as the orders see them: the two worker types, the wolf brought by a level
// spawner (it rests in the spawned-idle order), the champion that heals.
TEST_F( SampleOrderDataTest, WorkerSpawnerAndHealerTypes ) {
	const struct {
		int32_t type;
		bool	worker, spawner, healer;
	} cases[] = { { 0, true, false, false }, { 1, false, false, false }, { 2, false, false, false }, { 3, false, false, true }, { 4, true, false, false }, { 5, false, false, false }, { 6, false, false, false }, { 7, false, false, false }, { 9, false, true, false }, { 10, false, false, false }, { 11, false, false, false }, { 50, false, false, false } };
	for ( const auto &c : cases ) {
		Unit *unit = Create( c.type );
		ASSERT_NE( nullptr, unit ) << c.type;
		EXPECT_EQ( c.worker, g_UnitOrderAdapter.IsWorkerType( unit ) ) << c.type;
		EXPECT_EQ( c.spawner, g_UnitOrderAdapter.HasSpawnerKind( unit ) ) << c.type;
		EXPECT_EQ( c.healer, g_UnitOrderAdapter.CanHeal( unit ) ) << c.type;
		const UnitOrder *head = GetUnitState( unit )->GetCurrentOrder();
		ASSERT_NE( nullptr, head ) << c.type;
		EXPECT_EQ( c.spawner ? UNITORDER_SPAWNED_IDLE : UNITORDER_IDLE, head->type ) << c.type;
		if ( c.healer ) {
			EXPECT_GT( unit->GetHealInterval(), 0.0f );
			EXPECT_GT( unit->GetHealSearchRadius(), unit->GetHealRange() );
			EXPECT_GT( unit->GetHealRange(), 0.0f );
		}
	}
	// The wolf's kind is a generator row that creates wolves.
	const UnitGeneratorTypeRecord *kind =
		DbRowChecked<UnitGeneratorTypeRecord>( 27, UnitTypeValue::AmbientKind( *DatLoader::GetUnitType( 9 ) ) );
	ASSERT_NE( nullptr, kind );
	EXPECT_EQ( 9, kind->field4 );
}

// The weapons the attack suborders choose by: the warlord's war hammer is of kind 2 (the alternate attack
// animations), the sword and the ram's head of kind 1; the champion's chain bolt hops twice, 10 from its first
// target and 6 between links, while its power factor and height limit stay apart from those distances; a weapon
// without a chain has count 0, and no row answers no kind.
TEST_F( SampleOrderDataTest, WeaponKindsAndTheChainWeapon ) {
	const UnitTypeRecord *warlord = DatLoader::GetUnitType( 7 );
	const UnitTypeRecord *ram = DatLoader::GetUnitType( 11 );
	const UnitTypeRecord *champion = DatLoader::GetUnitType( 3 );
	ASSERT_NE( nullptr, warlord );
	ASSERT_NE( nullptr, ram );
	ASSERT_NE( nullptr, champion );
	EXPECT_EQ( 2, AttackSupport::WeaponKind( warlord->field50 ) );
	EXPECT_EQ( 1, AttackSupport::WeaponKind( ram->field50 ) );
	EXPECT_EQ( 1, AttackSupport::WeaponKind( 0 ) );
	EXPECT_EQ( -1, AttackSupport::WeaponKind( 8000 ) );
	EXPECT_FLOAT_EQ( 2.5f, AttackSupport::WeaponRange( ram->field50 ) );

	int32_t count = -1;
	float	reach = -1.0f, hop = -1.0f;
	ASSERT_TRUE( OrderRulesValues::GetWeaponChain( champion->field51, count, reach, hop ) );
	EXPECT_EQ( 2, count );
	EXPECT_FLOAT_EQ( 10.0f, reach );
	EXPECT_FLOAT_EQ( 6.0f, hop );
	const WeaponTypeRecord *bolt = DatLoader::GetWeaponType( champion->field51 );
	EXPECT_FLOAT_EQ( 0.0f, UnitWeaponValue::PowerFactor( *bolt ) );
	EXPECT_FLOAT_EQ( 0.0f, bolt->field22 ) << "the height-difference limit";
	ASSERT_TRUE( OrderRulesValues::GetWeaponChain( 0, count, reach, hop ) );
	EXPECT_EQ( 0, count );
	EXPECT_FALSE( OrderRulesValues::GetWeaponChain( 8000, count, reach, hop ) );
}

} // namespace
