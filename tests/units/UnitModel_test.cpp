/*
 * Checks how a unit reads and drives its model, and separately how the table of unit pairs loads
 * its rows. A test fills a fake model with bones, points and animations, then creates the unit,
 * whose model request picks the fake up from a single global slot. Creation reads the skeleton and
 * motions, so these must be set beforehand. The unit's answers are then compared with what the
 * fake was given or what it recorded of the calls made on it. Service tables and the fallback list
 * are global, so they are saved and put back around the model tests.
 */
#include <cstring>
#include <map>
#include <vector>

#include "app/GameClock.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "units/UnitPresentation.h"
#include "tests/units/UnitTestFixture.h"
#include "units/UnitVersusUnitTable.h"
#include "world/WorldModel.h"

namespace {

// A unit model of bones, attachment points and animations given by the test.
class FakeUnitModel : public WorldModel {
public:
	struct Bone {
		uint32_t flags;
		Q_Vector position;
	};
	struct Motion {
		float	 length;
		Q_Vector displacement;
	};
	std::vector<Bone>								bones;
	// Keyed by attachment kind; a point's place in the vector is its index.
	std::map<int32_t, std::vector<WorldModelPoint>> points;
	std::map<int32_t, uint32_t>						variants; // animation id -> variant count
	// Kept apart from variants, so a test can give a motion to an animation the model does not
	// have.
	std::map<int32_t, Motion>						motions;
	bool											finished = true;
	// A bone without an entry answers with a default-built quaternion.
	std::map<uint32_t, Q_Quaternion>				rotations; // bone -> model-space rotation
	// The bone that kind 2, index 0 hangs on. -1 means none, and the value is not checked against
	// bones, so a test can name a bone that does not exist.
	int32_t											box2Bone = -1;

	// Written by both play calls before they look at whether the animation exists. An unchanged
	// value therefore shows that the model was not called at all.
	int32_t played = -1;
	// -1 after a plain PlayAnimation, the requested variant after PlayAnimationVariant.
	int32_t playedVariant = -1;
	bool	restarted = false;
	float	speed = -1.0f;
	Q_Color tint;

	uint32_t GetBoneCount() const override { return static_cast<uint32_t>( bones.size() ); }
	uint32_t GetBoneFlags( uint32_t b ) const override { return b < bones.size() ? bones[b].flags : 0u; }
	bool	 GetBonePosition( uint32_t b, Q_Vector &out ) const override {
		if ( b >= bones.size() ) {
				// The output stays untouched on failure; the tests on missing bones depend on
				// that.
				return false;
		}
		out = bones[b].position;
		return true;
	}
	bool GetBoneRotation( uint32_t b, Q_Quaternion &out ) const override {
		if ( b >= bones.size() ) {
			return false;
		}
		auto it = rotations.find( b );
		out = it != rotations.end() ? it->second : Q_Quaternion();
		return true;
	}
	int32_t GetAttachmentPointBone( int32_t kind, int32_t index ) const override {
		return kind == 2 && index == 0 ? box2Bone : -1;
	}
	bool GetAttachmentPoint( int32_t kind, int32_t index, WorldModelPoint &out ) const override {
		auto it = points.find( kind );
		if ( it == points.end() || index < 0 || static_cast<size_t>( index ) >= it->second.size() ) {
			return false;
		}
		out = it->second[static_cast<size_t>( index )];
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override {
		auto it = points.find( kind );
		return it != points.end() ? static_cast<uint32_t>( it->second.size() ) : 0u;
	}
	bool HasAnimation( int32_t id ) const override { return variants.count( id ) != 0; }
	bool PlayAnimation( int32_t id, uint32_t, bool restart ) override {
		played = id;
		playedVariant = -1;
		restarted = restart;
		return HasAnimation( id );
	}
	// Leaves restarted as it was, so that field speaks only of the last plain PlayAnimation.
	bool PlayAnimationVariant( int32_t id, int32_t variant, uint32_t ) override {
		played = id;
		playedVariant = variant;
		return HasAnimation( id );
	}
	uint32_t GetAnimationVariantCount( int32_t id ) const override {
		auto it = variants.find( id );
		return it != variants.end() ? it->second : 0u;
	}
	bool  IsAnimationFinished( uint32_t ) const override { return finished; }
	float GetAnimationLengthOf( int32_t id ) const override {
		auto it = motions.find( id );
		return it != motions.end() ? it->second.length : 0.0f;
	}
	void GetAnimationDisplacementOf( int32_t id, Q_Vector &out ) const override {
		auto it = motions.find( id );
		out = it != motions.end() ? it->second.displacement : Q_Vector( 0.0f, 0.0f, 0.0f );
	}
	void SetAnimationSpeed( float s ) override { speed = s; }
	void SetTintColor( const Q_Color &c ) override { tint = c; }
	// Only the animation last asked for enters the hash; speed and tint do not.
	void AddToStateHash( StateHash &hash ) const override { hash.AddI32( played ); }
};

// The model the next unit gets; null makes the model layer fail.
FakeUnitModel *s_NextModel = nullptr;

// Hands the waiting model over once and empties the slot. A unit created afterwards gets null, and
// so has no model, unless the test fills the slot again.
WorldModel *CreateFake( int32_t ) {
	FakeUnitModel *m = s_NextModel;
	s_NextModel = nullptr;
	return m;
}

// Ends the fake's life: a pointer taken with Fake() must not be used after the unit's model has
// been released.
void ReleaseFake( WorldModel *m ) {
	delete m;
}

// What every unit reports as its state; SetUp resets it to -1 so that one test's state does not
// reach the next.
int32_t s_State = -1;

int32_t FakeState( const Unit * ) {
	return s_State;
}

class UnitModelTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		saved = g_WorldModelServices;
		g_WorldModelServices.createModel = CreateFake;
		g_WorldModelServices.releaseModel = ReleaseFake;
		s_State = -1;
		g_UnitServices.getState = FakeState;
		// Tests write into this global table, so the whole of it is copied here and restored in
		// TearDown.
		std::copy( std::begin( g_AnimationFallbacks ), std::end( g_AnimationFallbacks ), savedFallbacks );
	}

	void TearDown() override {
		std::copy( std::begin( savedFallbacks ), std::end( savedFallbacks ), g_AnimationFallbacks );
		// The base teardown runs while the fake services are still installed, so any model
		// released during it reaches ReleaseFake. The real services come back last.
		UnitFixture::TearDown();
		// A model that no unit took still belongs to the slot and is freed here; deleting null
		// does nothing.
		delete s_NextModel;
		s_NextModel = nullptr;
		g_WorldModelServices = saved;
	}

	// A unit whose model has the animations given (one variant each) and a top bone at height 2.
	Unit *CreateWith( FakeUnitModel *m, int32_t type = SOLDIER ) {
		// Only a model without bones gets the default one, so a test's own skeleton stays as
		// given.
		if ( m->bones.empty() ) {
			m->bones.push_back( { 1u, Q_Vector( 0.0f, 0.0f, 2.0f ) } );
		}
		// Must come before Create, which asks for the model while it builds the unit.
		s_NextModel = m;
		Unit *u = Create( type, 0 );
		EXPECT_NE( u, nullptr );
		return u;
	}

	// Each animation gets one variant; an empty list gives a model that has no animations. The
	// caller owns the result until it is passed to CreateWith.
	static FakeUnitModel *ModelWith( std::initializer_list<int32_t> animations ) {
		FakeUnitModel *m = new FakeUnitModel;
		for ( int32_t a : animations ) {
			m->variants[a] = 1;
		}
		return m;
	}

	// The cast holds only for units whose model came from CreateFake; a unit without a model gives
	// null.
	static FakeUnitModel *Fake( Unit *u ) { return static_cast<FakeUnitModel *>( u->GetModel() ); }

	WorldModelServices saved{};
	int32_t			   savedFallbacks[Unit::NUM_GAME_ANIMATIONS] = {};
};

TEST_F( UnitModelTest, AnchorIsTheFirstFlaggedBoneElseBoneZeroAndTopHeightScales ) {
	FakeUnitModel *flagged = ModelWith( {} );
	// The flag value 32 (bit 5) marks the anchor and 1 (bit 0) the top bone. Bone 2 therefore
	// gives anchor height 1.5 and bone 1 gives top height 3, which a scale of 2 turns into 6.
	flagged->bones = { { 0u, Q_Vector( 0.0f, 0.0f, 0.5f ) }, { 1u, Q_Vector( 0.0f, 0.0f, 3.0f ) }, { 32u, Q_Vector( 0.0f, 0.0f, 1.5f ) } };
	Unit *a = CreateWith( flagged );
	EXPECT_EQ( a->anchorBone, 2 );
	EXPECT_FLOAT_EQ( a->anchorHeight, 1.5f );
	EXPECT_FLOAT_EQ( a->topHeight, 3.0f );
	a->SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ) );
	EXPECT_FLOAT_EQ( a->scaledTopHeight, 6.0f );

	FakeUnitModel *plain = ModelWith( {} );
	// No bone has bit 5 and box 2 names none, so bone 0 becomes the anchor with its height of
	// 0.25.
	plain->bones = { { 0u, Q_Vector( 0.0f, 0.0f, 0.25f ) }, { 1u, Q_Vector( 0.0f, 0.0f, 3.0f ) } };
	Unit *b = CreateWith( plain );
	EXPECT_EQ( b->anchorBone, 0 );
	EXPECT_FLOAT_EQ( b->anchorHeight, 0.25f );
}

// A unit's hash takes in what its model hashes of itself (what plays, its clocks).
TEST_F( UnitModelTest, AUnitsHashFollowsItsModel ) {
	Unit	 *u = CreateWith( ModelWith( { 35, 36 } ) );
	StateHash before;
	u->AddStateToHash( before );
	// Played on the model directly, past the unit, so the unit's own fields stay the same and only
	// the model's part of the hash can differ.
	ASSERT_TRUE( Fake( u )->PlayAnimation( 36, 0, true ) );
	StateHash after;
	u->AddStateToHash( after );
	EXPECT_NE( before.Get(), after.Get() );
}

TEST_F( UnitModelTest, WithoutAnAnchorFlagTheBoneOfBoundingBox2AnchorsTheShadow ) {
	struct Case {
		int32_t boxBone, anchor;
	} cases[] = {
		{ 2, 2 },  // box 2 hangs on bone 2
		{ -1, 0 }, // box 2 names no bone
		{ 9, 0 },  // a bone the skeleton lacks
	};
	for ( const Case &c : cases ) {
		FakeUnitModel *m = ModelWith( {} );
		// Bone 2 has no flags here, so it can become the anchor only through box 2. Index 9 is
		// past the three bones and falls back to bone 0.
		m->bones = { { 0u, Q_Vector( 0.0f, 0.0f, 0.25f ) }, { 1u, Q_Vector( 0.0f, 0.0f, 3.0f ) }, { 0u, Q_Vector( 0.0f, 0.0f, 1.25f ) } };
		m->box2Bone = c.boxBone;
		Unit *u = CreateWith( m );
		EXPECT_EQ( u->anchorBone, c.anchor ) << c.boxBone;
		EXPECT_FLOAT_EQ( u->anchorHeight, c.anchor == 2 ? 1.25f : 0.25f ) << c.boxBone;
	}
	FakeUnitModel *flagged = ModelWith( {} ); // a flagged bone wins over box 2
	flagged->bones = { { 0u, Q_Vector() }, { 32u, Q_Vector( 0.0f, 0.0f, 1.0f ) }, { 1u, Q_Vector( 0.0f, 0.0f, 2.0f ) } };
	flagged->box2Bone = 2;
	EXPECT_EQ( CreateWith( flagged )->anchorBone, 1 );
}

TEST_F( UnitModelTest, BonesByFlagBitFollowTheChosenMatrixAndWorldRotationsAreTheUnits ) {
	FakeUnitModel *m = ModelWith( {} );
	// 0x28 holds bits 3 and 5, 0x8 holds bit 3 alone. Bones 1 and 2 thus share bit 3, and the
	// lower index has to win.
	m->bones = { { 1u, Q_Vector( 0.0f, 0.0f, 2.0f ) }, { 0x28u, Q_Vector( 1.0f, 0.0f, 0.5f ) }, { 0x8u, Q_Vector( 0.0f, 3.0f, 0.0f ) } };
	m->rotations[1].SetAxisAngle( 1.0f, 0.0f, 0.0f, 0.5f );
	Unit *u = CreateWith( m );
	u->position.Set( 10.0f, 20.0f, 1.0f );
	u->orientation.SetAxisAngle( 0.0f, 0.0f, 1.0f, 1.5707964f ); // +x turns to +y
	u->renderPosition.Set( 30.0f, 40.0f, 2.0f );
	u->renderOrientation = Q_Quaternion();

	EXPECT_EQ( u->FindBoneByFlagBit( 3 ), 1 ); // the first bone holding bit 3
	Q_Vector p;
	// With false the game placement counts: the quarter turn takes (1, 0, 0.5) to (0, 1, 0.5), and
	// adding (10, 20, 1) gives (10, 21, 1.5).
	ASSERT_TRUE( u->GetBoneWorldPositionByMask( 3, p, false ) );
	EXPECT_NEAR( p.x, 10.0f, 1e-4f );
	EXPECT_NEAR( p.y, 21.0f, 1e-4f );
	EXPECT_NEAR( p.z, 1.5f, 1e-4f );
	// With true the render placement counts: it has no turn, so (1, 0) is simply added to (30,
	// 40).
	ASSERT_TRUE( u->GetBoneWorldPositionByMask( 3, p, true ) );
	EXPECT_NEAR( p.x, 31.0f, 1e-5f );
	EXPECT_NEAR( p.y, 40.0f, 1e-5f );
	ASSERT_TRUE( u->GetBoneModelPositionByMask( 5, p ) );
	EXPECT_FLOAT_EQ( p.x, 1.0f );
	// Bone 2 at (0, 3, 0) turns to (-3, 0, 0), hence x = 7. Without the last argument the game
	// placement is used.
	ASSERT_TRUE( u->GetBoneWorldPosition( 2, p ) );
	EXPECT_NEAR( p.x, 7.0f, 1e-4f );
	EXPECT_NEAR( p.y, 20.0f, 1e-4f );

	Q_Quaternion q;
	ASSERT_TRUE( u->GetBoneModelRotationByMask( 5, q ) );
	EXPECT_TRUE( q == m->rotations[1] );
	// The world rotation is the unit's orientation alone: the half radian that bone 1 is turned
	// about x does not enter it.
	ASSERT_TRUE( u->GetBoneWorldRotationByMask( 5, q, false ) );
	EXPECT_TRUE( q == u->orientation );
	ASSERT_TRUE( u->GetBoneWorldRotationByMask( 5, q, true ) );
	EXPECT_TRUE( q == u->renderOrientation );
	ASSERT_TRUE( u->GetBoneWorldRotation( 0, q ) );
	EXPECT_TRUE( q == u->orientation );

	// No bone with the bit, a bit beyond 31, a bone past the skeleton: false and the answer untouched.
	const Q_Vector	   untouched( 5.0f, 6.0f, 7.0f );
	const Q_Quaternion still( 0.0f, 1.0f, 0.0f, 0.0f );
	p = untouched;
	q = still;
	EXPECT_FALSE( u->GetBoneWorldPositionByMask( 4, p, false ) );
	EXPECT_FALSE( u->GetBoneWorldPositionByMask( 40, p, false ) );
	EXPECT_FALSE( u->GetBoneWorldPosition( 3, p ) );
	EXPECT_FALSE( u->GetBoneWorldPosition( -1, p ) );
	EXPECT_FALSE( u->GetBoneWorldRotationByMask( 4, q, true ) );
	EXPECT_FALSE( u->GetBoneWorldRotation( 3, q ) );
	EXPECT_FLOAT_EQ( p.x, untouched.x );
	EXPECT_TRUE( q == still );

	// The slot was emptied by the previous unit, so this one is created without a model.
	Unit *bare = Create( SOLDIER, 0 ); // no model
	EXPECT_EQ( bare->FindBoneByFlagBit( 0 ), -1 );
	EXPECT_FALSE( bare->GetBoneModelRotationByMask( 0, q ) );
}

// The units reach their shadow decal through the presentation's decal entries: a fake keeps the decals made.
struct FakeShadowDecal {
	int32_t	 type = -1;
	uint32_t time = 0;
	float	 sizeX = 0.0f, sizeY = 0.0f;
	bool	 visible = false;
	Q_Vector at;
	float	 alpha = 0.0f;
};
std::map<uint32_t, FakeShadowDecal> s_ShadowDecals;
// Handles count up and are not reused, so a released handle cannot come to name a later decal.
uint32_t							s_NextShadowDecal = 1;

TEST_F( UnitModelTest, TheTypesGroundDecalComesWithTheUnitFollowsItsAnchorAndGoesWithIt ) {
	// Its destructor clears the entries even when a failed ASSERT leaves the test early, so later
	// tests do not call into this fake.
	struct ServiceGuard {
		ServiceGuard() {
			s_ShadowDecals.clear();
			g_UnitPresentation.createShadowDecal = []( int32_t type, uint32_t time, float x, float y, uint32_t ) {
				FakeShadowDecal d;
				d.type = type, d.time = time, d.sizeX = x, d.sizeY = y;
				s_ShadowDecals[s_NextShadowDecal] = d;
				return s_NextShadowDecal++;
			};
			g_UnitPresentation.updateDecal = []( uint32_t h, bool visible, const Q_Vector &at, float, float alpha ) {
				// Looked up with find, since operator[] would add an entry for an unknown handle
				// and spoil the counts checked below.
				auto it = s_ShadowDecals.find( h );
				if ( it == s_ShadowDecals.end() ) {
					return false;
				}
				it->second.visible = visible, it->second.at = at, it->second.alpha = alpha;
				return true;
			};
			g_UnitPresentation.releaseDecal = []( uint32_t h ) { s_ShadowDecals.erase( h ); };
		}
		~ServiceGuard() {
			g_UnitPresentation.createShadowDecal = nullptr;
			g_UnitPresentation.updateDecal = nullptr;
			g_UnitPresentation.releaseDecal = nullptr;
		}
	} services;
	// The type's values must be set before the unit is created, because creation makes the decal
	// from them. A field89 of -1, as for BIG, means no decal.
	types[SOLDIER].field89 = 3;
	types[SOLDIER].field88 = 2.5f; // x
	types[SOLDIER].field87 = 1.5f; // y
	types[BIG].field89 = -1;
	Unit *u = CreateWith( ModelWith( {} ) );
	ASSERT_NE( u->shadowDecal, Unit::NO_HANDLE );
	ASSERT_EQ( s_ShadowDecals.count( u->shadowDecal ), 1u );
	const FakeShadowDecal &d = s_ShadowDecals[u->shadowDecal];
	EXPECT_EQ( d.type, 3 );
	EXPECT_EQ( d.time, g_GameClock.GetRenderTime() );
	EXPECT_FLOAT_EQ( d.sizeX, 2.5f );
	EXPECT_FLOAT_EQ( d.sizeY, 1.5f );
	EXPECT_EQ( Create( BIG, 0 )->shadowDecal, Unit::NO_HANDLE );
	EXPECT_EQ( s_ShadowDecals.size(), 1u );

	// The frame's update places and shows the decal.
	u->shadowAnchor.Set( 12.0f, 13.0f, 0.0f );
	// The decal takes x and y from the shadow anchor but z from the render position: 4, not the
	// anchor's 0.
	u->renderPosition.z = 4.0f;
	u->modelAlpha = 0.5f;
	u->UpdateShadowDecal( true );
	const FakeShadowDecal &placed = s_ShadowDecals[u->shadowDecal];
	EXPECT_TRUE( placed.visible );
	EXPECT_FLOAT_EQ( placed.at.x, 12.0f );
	EXPECT_FLOAT_EQ( placed.at.y, 13.0f );
	EXPECT_FLOAT_EQ( placed.at.z, 4.0f );
	EXPECT_FLOAT_EQ( placed.alpha, 0.5f );
	// Hiding keeps the decal and its handle; only the visible flag changes.
	u->UpdateShadowDecal( false );
	EXPECT_FALSE( s_ShadowDecals[u->shadowDecal].visible );

	// A conversion makes the new type's decal (none here, then a fresh one); deleting the unit frees it.
	const uint32_t first = u->shadowDecal;
	u->ChangeTypeAndPlayer( BIG, 0, -1, false );
	EXPECT_EQ( u->shadowDecal, Unit::NO_HANDLE );
	EXPECT_EQ( s_ShadowDecals.count( first ), 0u );
	u->ChangeTypeAndPlayer( SOLDIER, 0, -1, false );
	EXPECT_EQ( s_ShadowDecals.count( u->shadowDecal ), 1u );
	EXPECT_EQ( s_ShadowDecals.size(), 1u );
	g_UnitManager.DeleteUnit( u );
	EXPECT_TRUE( s_ShadowDecals.empty() );
}

TEST_F( UnitModelTest, AModelTheLayerCannotMakeLeavesTheUnitWithoutOne ) {
	s_NextModel = nullptr;
	Unit *u = Create( SOLDIER, 0 );
	ASSERT_NE( u, nullptr );
	EXPECT_EQ( u->GetModel(), nullptr );
	EXPECT_EQ( u->anchorBone, -1 );
}

TEST_F( UnitModelTest, MapAnimationIdWalksTheFallbacksToWhatTheModelHas ) {
	// The model lacks 64, so 65 needs two steps, 65 to 64 to 35. The loop between 40 and 41 has to
	// end in -1 rather than run on.
	Unit *u = CreateWith( ModelWith( { 35, 22, 96 } ) );
	g_AnimationFallbacks[40] = 41; // a loop of ids the model lacks
	g_AnimationFallbacks[41] = 40;
	struct Case {
		int32_t in, out;
	} cases[] = {
		{ 36, 35 }, // wounded idle -> idle
		{ 23, 22 }, // combat stance -> the first stance
		{ 65, 35 }, // through 64
		{ 87, 96 }, // run -> walk
		{ 22, 22 }, // the model has it
		{ 50, -1 }, // no fallback
		{ 40, -1 }, // the loop is cut
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( u->MapAnimationId( c.in ), c.out ) << c.in;
	}
}

TEST_F( UnitModelTest, IdleAfterCombatPassesThroughTheStanceAndType31SkipsTheModel ) {
	Unit		  *u = CreateWith( ModelWith( { 22, 24, 35 } ) );
	FakeUnitModel *m = Fake( u );
	// Coming from stance 22, a request for idle 35 first gives 24. That is held until the model
	// reports it finished, and only then does 35 come through.
	u->currentAnimation = 22;
	EXPECT_EQ( u->MapAnimationId( 35 ), 24 );
	u->currentAnimation = 24;
	m->finished = false;
	EXPECT_EQ( u->MapAnimationId( 35 ), 24 );
	m->finished = true;
	EXPECT_EQ( u->MapAnimationId( 35 ), 35 );

	Unit *special = CreateWith( ModelWith( {} ) );
	// The model has no animations, yet 87 gives 96: for this type the answer does not depend on
	// what the model has.
	special->unitType = 31;
	special->SetRunAnimationOverride( 23 );
	EXPECT_EQ( special->MapAnimationId( 87 ), 35 ); // override 23, then the type's answer
	special->SetRunAnimationOverride( -1 );
	EXPECT_EQ( special->MapAnimationId( 87 ), 96 );
	EXPECT_EQ( special->MapAnimationId( 50 ), -1 );
}

TEST_F( UnitModelTest, AWoundedUnitIdlesWoundedOnlyFromThePlainIdles ) {
	// Both models have every animation expected below, so no answer comes from a fallback for a
	// missing one.
	Unit *u = CreateWith( ModelWith( { 22, 23, 24, 35, 36, 64, 65, 66 } ) );
	Unit *w = CreateWith( ModelWith( { 35, 36, 78, 83 } ), WORKER );
	struct Case {
		const char *name;
		Unit	   *unit;
		float		healthShare;
		int32_t		current, override, in, out;
		float		food;
	} cases[] = {
		{ "idle", u, 0.1f, -1, -1, 35, 36, 0.0f },
		{ "combat idle 64", u, 0.1f, -1, -1, 64, 65, 0.0f },
		{ "override to 64", u, 0.1f, -1, 64, 35, 65, 0.0f },
		{ "stance after combat", u, 0.1f, 22, -1, 35, 24, 0.0f },
		{ "combat idles", u, 0.1f, -1, -1, 66, 66, 0.0f },
		{ "stance", u, 0.1f, -1, -1, 23, 23, 0.0f },
		{ "above the threshold", u, 0.5f, -1, -1, 35, 35, 0.0f },
		{ "healthy", u, 1.0f, -1, -1, 35, 35, 0.0f },
		{ "carrying", w, 0.1f, -1, -1, 35, 78, 2.0f },
		{ "worker without load", w, 0.1f, -1, -1, 35, 36, 0.0f },
	};
	for ( const Case &c : cases ) {
		// Each row sets health, current animation, override and load anew, since rows share a unit
		// and would otherwise inherit the previous row's state. A share of 0.1 counts as wounded,
		// 0.5 does not.
		c.unit->health = c.unit->GetMaxHealth() * c.healthShare;
		c.unit->currentAnimation = c.current;
		c.unit->SetIdleAnimationOverride( c.override );
		c.unit->carriedFood = c.food;
		EXPECT_EQ( c.unit->MapAnimationId( c.in ), c.out ) << c.name;
	}
}

TEST_F( UnitModelTest, CarryingWorkersWalkAndIdleWithTheirLoad ) {
	Unit *u = CreateWith( ModelWith( { 78, 81, 83, 86, 96, 35 } ), WORKER );
	u->carriedFood = 3.0f;
	EXPECT_EQ( u->MapAnimationId( 96 ), 81 );
	EXPECT_EQ( u->MapAnimationId( 35 ), 78 );
	// The food is cleared before the ore is set, so each load is checked alone. Food gives 81 and
	// 78, ore gives 86 and 83.
	u->carriedFood = 0.0f;
	u->carriedOre = 2.0f;
	EXPECT_EQ( u->MapAnimationId( 87 ), 86 );
	EXPECT_EQ( u->MapAnimationId( 35 ), 83 );
	u->carriedOre = 0.0f;
	EXPECT_EQ( u->MapAnimationId( 96 ), 96 );
}

TEST_F( UnitModelTest, PlayAnimationHonoursVariantRawAndRestartAndIgnoresIdsOutOfRange ) {
	FakeUnitModel *model = ModelWith( { 35, 50 } );
	model->variants[50] = 3;
	Unit		  *u = CreateWith( model );
	FakeUnitModel *m = Fake( u );

	// Variants count from 0, so with three of them 2 is the last valid one.
	EXPECT_TRUE( u->PlayAnimation( 50, 2, 0 ) );
	EXPECT_EQ( m->played, 50 );
	EXPECT_EQ( m->playedVariant, 2 );
	EXPECT_TRUE( u->PlayAnimation( 50, 3, 1 ) ); // no variant 3: the model picks
	EXPECT_EQ( m->playedVariant, -1 );
	EXPECT_TRUE( m->restarted );

	u->SetIdleAnimationOverride( 50 );
	EXPECT_TRUE( u->PlayAnimation( 35, -1, 0, true ) ); // raw: no override
	EXPECT_EQ( m->played, 35 );
	EXPECT_FALSE( m->restarted );

	// A value no call below asks for: if it survives, none of the three refused requests reached
	// the model. The first is refused because the override turns 35 into 120.
	m->played = -7;
	u->SetIdleAnimationOverride( 120 );
	EXPECT_FALSE( u->PlayAnimation( 35, -1, 0 ) );
	EXPECT_FALSE( u->PlayAnimation( -1, -1, 0 ) );
	EXPECT_FALSE( u->PlayAnimation( 77, -1, 0 ) ); // mapped to -1
	EXPECT_EQ( m->played, -7 );
	EXPECT_EQ( u->currentAnimation, 35 );
}

TEST_F( UnitModelTest, PlaybackSpeedIsTheBaseTimesTheFactorsUnlessKnockedBackOrFrozen ) {
	Unit		  *u = CreateWith( ModelWith( { 35 } ) );
	FakeUnitModel *m = Fake( u );
	u->animationSpeedFactorA = 2.0f;
	u->animationSpeedFactorB = 1.5f;
	u->slopeSpeedFactor = 0.5f;
	// 3 x 2 x 1.5 x 0.5 = 4.5.
	u->SetAnimationSpeedBase( 3.0f );
	EXPECT_FLOAT_EQ( m->speed, 4.5f );
	// In state 4 the factors drop out and the model gets the bare base of 3.
	s_State = 4;
	u->UpdateAnimationSpeed();
	EXPECT_FLOAT_EQ( m->speed, 3.0f );
	s_State = -1;
	u->animationSpeedFrozen = 1;
	// While frozen, the new base is not passed on and the model keeps its 3.
	u->SetAnimationSpeedBase( 5.0f );
	EXPECT_FLOAT_EQ( m->speed, 3.0f );
	u->animationSpeedFrozen = 0;
	u->PlayAnimation( 35, -1, 0 ); // every start plays at base 1
	EXPECT_FLOAT_EQ( u->animationSpeedBase, 1.0f );
	EXPECT_FLOAT_EQ( m->speed, 1.5f );
}

TEST_F( UnitModelTest, MoveAnimationsAreMeasuredFromRootDisplacementAndMissingOnesStayZero ) {
	FakeUnitModel *model = ModelWith( { 35, 96, 81 } );
	// A displacement of 6 in 2 seconds gives a walk speed of 3.
	model->motions[96] = { 2.0f, Q_Vector( 0.0f, 6.0f, 0.0f ) };
	// A length of zero must give speed 0, not a division by it.
	model->motions[81] = { 0.0f, Q_Vector( 0.0f, 6.0f, 0.0f ) };
	model->motions[87] = { 1.0f, Q_Vector( 0.0f, 9.0f, 0.0f ) }; // the model does not have 87
	// Set beforehand to show that creating the unit overwrites it: the model lacks 87, so the run
	// speed becomes 0 instead of staying 12.
	g_UnitManager.SetAnimationSpeed( UnitManagerClass::SPEED_RUN, SOLDIER, 12.0f );
	Unit *u = CreateWith( model );
	EXPECT_FLOAT_EQ( g_UnitManager.GetAnimationSpeed( UnitManagerClass::SPEED_WALK, SOLDIER ), 3.0f );
	EXPECT_FLOAT_EQ( g_UnitManager.GetAnimationSpeed( UnitManagerClass::SPEED_RUN, SOLDIER ), 0.0f );
	EXPECT_FLOAT_EQ( g_UnitManager.GetAnimationSpeed( UnitManagerClass::SPEED_CARRY_FOOD, SOLDIER ), 0.0f );
	EXPECT_FLOAT_EQ( g_UnitManager.GetWalkAnimationSpeed( u ), 3.0f );
}

TEST_F( UnitModelTest, HitBoxKeepsItsOffsetFromTheTopBoneUnrotated ) {
	FakeUnitModel *model = ModelWith( {} );
	model->points[4] = { { Q_Vector( 0.5f, 0.0f, 1.5f ), Q_Vector( 1.0f, 0.5f, 0.25f ) } };
	Unit *u = CreateWith( model );
	ASSERT_FLOAT_EQ( u->scaledTopHeight, 2.0f );
	u->position.Set( 10.0f, 20.0f, 0.0f );
	// With the unit turned a quarter, a rotated offset would put the centre at (10, 20.5). The
	// expected (10.5, 20) shows that only the box's orientation follows the unit, not its offset.
	u->orientation.SetAxisAngle( 0.0f, 0.0f, 1.0f, 1.5707964f );
	EXPECT_EQ( u->GetHitBoxCount( 4 ), 1u );
	Q_OrientedBox box;
	u->GetHitBox( box, 0 );
	EXPECT_NEAR( box.center.x, 10.5f, 1e-5f );
	EXPECT_NEAR( box.center.y, 20.0f, 1e-5f );
	EXPECT_NEAR( box.center.z, u->position.z + 1.5f, 1e-5f );
	EXPECT_FLOAT_EQ( box.extents.x, 1.0f );
	EXPECT_FLOAT_EQ( box.extents.z, 0.25f );
	EXPECT_FLOAT_EQ( box.orientation.z, u->orientation.z );
}

TEST_F( UnitModelTest, RaysHitPickBoxesThatAreNotBuried ) {
	FakeUnitModel *model = ModelWith( {} );
	// The box reaches 0.5 to each side and from 0 to 2 in height, so the ray at x = 12 passes 1.5
	// beside its edge at 10.5.
	model->points[1] = { { Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.5f, 0.5f, 1.0f ) } };
	Unit *u = CreateWith( model );
	u->position.Set( 10.0f, 10.0f, 0.0f );
	const Q_Ray down( Q_Vector( 10.0f, 10.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	const Q_Ray beside( Q_Vector( 12.0f, 10.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	EXPECT_TRUE( u->IsHitByRay( down ) );
	EXPECT_FALSE( u->IsHitByRay( beside ) );
	// The top is now at 2 - 2.5 = -0.5. The ray still points straight at the box, so it is the
	// ground above that makes the answer false.
	u->position.z = -2.5f; // the box's top lies below the flat ground at 0
	EXPECT_FALSE( u->IsHitByRay( down ) );
}

TEST_F( UnitModelTest, HeightSnapFollowsTheGroundOrTheArc ) {
	Unit *u = CreateWith( ModelWith( {} ) );
	u->position.z = 4.0f;
	u->followsGround = 0;
	u->SnapHeightToGround();
	EXPECT_FLOAT_EQ( u->position.z, 4.0f );
	u->followsGround = 1;
	u->SnapHeightToGround();
	EXPECT_FLOAT_EQ( u->position.z, 0.0f );
	// Asked at the arc's own start time, the height is its starting 7. A running arc thus wins
	// over followsGround, which is still 1.
	u->ballisticArc.Start( g_GameClock.GetGameTime(), Q_Vector( 10.0f, 10.0f, 7.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1000 );
	u->SnapHeightToGround();
	EXPECT_NEAR( u->position.z, 7.0f, 1e-4f );
}

// Rows of table 110 hold the type words in columns the row class declares as floats.
FourValueRecord VersusRow( int32_t attacker, int32_t target, float multiplier, int32_t blocked ) {
	FourValueRecord r{};
	r.present = 1;
	// The bits are copied because an assignment would convert the number: 1 would be stored as
	// 1.0f, whose bits read back as a different integer.
	std::memcpy( &r.value1, &attacker, 4 );
	std::memcpy( &r.value2, &target, 4 );
	std::memcpy( &r.value3, &multiplier, 4 );
	r.value4 = blocked;
	return r;
}

TEST( UnitVersusUnitTableTest, PairsWithoutARowDealFullDamage ) {
	// Rows left zeroed have present 0 and are skipped. Row 4 shows the same with data in it: the
	// pair (4, 5) keeps 1.0 and stays unblocked.
	static FourValueRecord rows[UnitVersusUnitTable::NUM_ROWS] = {};
	rows[0] = VersusRow( 1, 2, 0.5f, 0 );
	rows[1] = VersusRow( 3, 3, 0.0f, 1 );
	rows[2] = VersusRow( 1, 2, 0.25f, 0 ); // a later row wins
	rows[3] = VersusRow( 80, 1, 9.0f, 1 ); // out of range: skipped
	rows[4] = VersusRow( 4, 5, 2.0f, 1 );
	rows[4].present = 0;
	DatabaseRecord *savedTable = g_DatabaseTables[110];
	const uint32_t	savedLength = g_DatabaseTableLengths[110];
	g_DatabaseTables[110] = rows;
	g_DatabaseTableLengths[110] = UnitVersusUnitTable::NUM_ROWS;

	UnitVersusUnitTable table;
	EXPECT_FLOAT_EQ( table.GetMultiplier( 1, 2 ), 1.0f ); // before Load
	ASSERT_TRUE( table.Load() );
	// The pair has a direction: (1, 2) has a row while (2, 1) answers 1.0. Type 79 is the last one
	// in range; -1 and 80 lie outside and get the neutral answer.
	struct Case {
		int32_t attacker, target;
		float	multiplier;
		bool	blocked;
	} cases[] = {
		{ 1, 2, 0.25f, false },
		{ 2, 1, 1.0f, false },
		{ 3, 3, 0.0f, true },
		{ 4, 5, 1.0f, false },
		{ 0, 1, 1.0f, false },
		{ 79, 79, 1.0f, false },
		{ -1, 2, 1.0f, false },
		{ 1, 80, 1.0f, false },
	};
	for ( const Case &c : cases ) {
		EXPECT_FLOAT_EQ( table.GetMultiplier( c.attacker, c.target ), c.multiplier ) << c.attacker << "," << c.target;
		EXPECT_EQ( table.IsBlocked( c.attacker, c.target ), c.blocked ) << c.attacker << "," << c.target;
	}
	// Freeing twice must do no harm, and afterwards the pair (3, 3), blocked while loaded, is no
	// longer blocked.
	table.Free();
	table.Free();
	EXPECT_FALSE( table.IsBlocked( 3, 3 ) );

	g_DatabaseTables[110] = savedTable;
	g_DatabaseTableLengths[110] = savedLength;
}

} // namespace
