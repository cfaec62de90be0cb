#include "ProjectileFixture.h"
#include "app/ObjectHandlePools.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t CRATE = 3;  // owned, freely destroyable
constexpr int32_t STATUE = 4; // unowned, not freely destroyable

} // namespace

// Map objects in a blast: owned ones are hit only when they belong to the attacker's enemies, unowned ones
// that are not freely destroyable only when a unit that may attack them is the attacker.
class AreaDamageObjectsTest : public ProjectileFixture {
protected:
	void SetUp() override {
		ProjectileFixture::SetUp();
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new WorldModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		ObjectTypeValues crate = MakeObjectTypeValues();
		crate.maxHealth = 100;
		crate.destroyable = true;
		crate.owned = true;
		crate.categories[0] = 0;
		DefineObjectType( CRATE, &crate );
		ObjectTypeValues statue = crate;
		statue.destroyable = false;
		statue.owned = false;
		DefineObjectType( STATUE, &statue );
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		ProjectileFixture::TearDown();
		g_WorldModelServices = {};
	}
	static Object *Put( int32_t type, float x, float y, int32_t owner ) {
		return g_ObjectManager.CreateObject( type, owner, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
	}
};

TEST_F( AreaDamageObjectsTest, OwnedObjectsOfNeutralsAndAlliesAreSparedUnlessThereIsNoAttacker ) {
	Unit   *attacker = Place( 0, 10.0f, 10.0f );
	Object *enemy = Put( CRATE, 30.0f, 30.0f, 1 );
	Object *ally = Put( CRATE, 30.5f, 30.0f, 2 );
	Object *neutral = Put( CRATE, 30.0f, 30.5f, 9 );
	Object *statue = Put( STATUE, 29.5f, 30.0f, -1 );
	ASSERT_NE( statue, nullptr );
	ASSERT_FALSE( g_PlayerManager.AreEnemies( 0, 9 ) ) << "slot 9 is nobody's enemy";
	const float full = enemy->GetHealth();
	ASSERT_GT( full, 0.0f );
	ApplyAreaDamage( attacker, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_LT( enemy->GetHealth(), full );
	EXPECT_EQ( ally->GetHealth(), full );
	EXPECT_EQ( neutral->GetHealth(), full );
	// no attacker: every owned object is hit, the statue that only units may attack is not
	const float enemyBefore = enemy->GetHealth();
	ApplyAreaDamage( nullptr, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_LT( enemy->GetHealth(), enemyBefore );
	EXPECT_LT( ally->GetHealth(), full );
	EXPECT_LT( neutral->GetHealth(), full );
	EXPECT_EQ( statue->GetHealth(), full );
}
