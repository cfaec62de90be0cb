/*
 * Tests what the projectile system holds and gives back: definition records, projectile records,
 * model instances and effects. The fixture writes an archive to a temporary directory and sets up
 * a table of 35 kinds over it; a kind is read at its first shot, counted for each projectile using
 * it and given back with the last one. A second fixture adds a small effect pool, so tests can
 * dress projectiles with effects and follow these from retired to released. The rest checks the
 * presentation transform and the loading of visual keys. Free counts are compared before and
 * after, so a leak shows as a difference.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleProjectiles.h"

namespace {

// The load runs only if the open succeeded, and either failure gives false.
bool LoadBytes( const std::vector<uint8_t> &bytes, Q_ProjectileDefinition &d ) {
	Q_File file;
	return file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && d.Load( file );
}

// A projectiles archive of 36 entries: the samples 0..9, a broken entry 10, then arrows up to 35 (one past the
// table of 35, so that an entry exists that the table must never read).
class ProjectileTableTest : public ::testing::Test {
protected:
	static constexpr int32_t BROKEN = 10;
	static constexpr int32_t ENTRIES = 36;

	void SetUp() override {
		namespace fs = std::filesystem;
		dir = fs::temp_directory_path() / ( "qz_projectile_table_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		ArchiveWriter writer;
		AddSampleProjectileEntries( "Projectiles", writer );
		// 13 bytes: the 12 of the header and one of the four lifetime bytes, so the read runs out
		// of data.
		const uint8_t broken[] = { 'T', 'S', 'M', 'R', 'P', 'R', 'O', 'J', 0, 0, 0x40, 0x40, 1 };
		writer.AddEntry( "Broken.prj", broken, sizeof( broken ) );
		const std::vector<uint8_t> arrow = WriteProjectileDefinition( SampleProjectileForm( 0 ) );
		// Entries are numbered in the order they are added, so entry i is kind i. They hold the
		// same arrow, yet each index counts as a kind of its own and takes its own definition
		// record.
		for ( int32_t i = BROKEN + 1; i < ENTRIES; i++ ) {
			writer.AddEntry( "Arrow" + std::to_string( i ) + ".prj", arrow.data(), arrow.size() );
		}
		ASSERT_TRUE( writer.Write( ( dir / "Projectiles_Demo.ZAR" ).string() ) );
		archive = OpenArchive( EnginePathOf( dir / "Projectiles_Demo.ZAR" ), false );
		ASSERT_NE( archive, nullptr );
		BuildSinCosTables();
		system.Init( &random );
		ASSERT_NE( system.InitDefinitionTable( 35, archive ), nullptr );
	}
	// The system goes first because its table reads from the archive, and the archive is closed
	// before its directory is removed.
	void TearDown() override {
		system.Shutdown();
		system.ClearDefinitions();
		CloseArchive( archive );
		std::error_code ignored;
		std::filesystem::remove_all( dir, ignored );
	}
	// Gives the new id, or -1 if no projectile was created. All shots start at time 0.
	int32_t Shoot( int32_t index ) { return system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 1.0f ), index, 0, Q_Vector( 10.0f, 0.0f, 1.0f ) ); }

	std::filesystem::path dir;
	Q_ArchiveHandle		  archive = nullptr;
	// Declared before the system, which is given its address, so it is destroyed after it.
	Q_Random			  random;
	Q_ProjectileSystem	  system;
};

TEST_F( ProjectileTableTest, AKindIsReadOncePerRunOfUsesAndGivenBackWithItsLastProjectile ) {
	const uint32_t free = system.GetFreeDefinitionCount();
	ASSERT_EQ( free, Q_ProjectileSystem::NUM_DEFINITIONS );
	const int32_t a = Shoot( 3 );
	const int32_t b = Shoot( 3 );
	ASSERT_NE( a, -1 );
	ASSERT_NE( b, -1 );
	// Both shots point at the same record: the second one adds a reference and takes nothing from
	// the free records.
	EXPECT_EQ( system.FindProjectile( a )->definition, system.FindProjectile( b )->definition );
	EXPECT_EQ( system.GetDefinitionReferences( 3 ), 2u );
	EXPECT_EQ( system.GetFreeDefinitionCount(), free - 1 );
	system.RemoveProjectile( a );
	EXPECT_EQ( system.GetDefinitionReferences( 3 ), 1u );
	EXPECT_EQ( system.FindProjectile( b )->definition->archiveIndex, 3 );
	// its end of life drops the last reference
	system.Update( 6000 );
	EXPECT_EQ( system.FindProjectile( b ), nullptr );
	EXPECT_EQ( system.GetDefinitionReferences( 3 ), 0u );
	EXPECT_EQ( system.GetFreeDefinitionCount(), free );
	// the next use reads it again into a reused record
	const int32_t c = Shoot( 3 );
	ASSERT_NE( c, -1 );
	EXPECT_EQ( system.FindProjectile( c )->motion.type, 4 );
	EXPECT_EQ( system.GetDefinitionReferences( 3 ), 1u );
	system.RemoveAll();
	EXPECT_EQ( system.GetDefinitionReferences( 3 ), 0u );
	EXPECT_EQ( system.GetFreeDefinitionCount(), free );
}

TEST_F( ProjectileTableTest, IndicesOutsideTheTableAndBrokenEntriesGiveNoProjectileAndKeepNothing ) {
	const uint32_t free = system.GetFreeDefinitionCount();
	// Index 35 has an entry in the archive but lies just past the table. The broken kind is tried
	// twice, to show that a failed read leaves nothing behind that changes the next try.
	for ( int32_t index : { 35, -1, 1000, BROKEN, BROKEN } ) {
		SCOPED_TRACE( index );
		EXPECT_EQ( Shoot( index ), -1 );
		EXPECT_EQ( system.GetDefinitionReferences( index ), 0u );
		EXPECT_EQ( system.GetFreeDefinitionCount(), free ); // a failed read gives its record back; the next tries again
	}
	EXPECT_NE( Shoot( 34 ), -1 );
	// The table goes while the shot of kind 34 is still live; the RemoveAll at the end then runs
	// without a table.
	system.FreeDefinitionTable();
	EXPECT_EQ( Shoot( 0 ), -1 );
	system.RemoveAll();
}

TEST_F( ProjectileTableTest, The33rdKindAtOnceGetsNoProjectileUntilAKindIsGivenBack ) {
	// Leaving out the broken entry gives 34 usable kinds, more than the 32 definition records.
	// From position 10 on, a kind is its position plus 1, so the extra kind at position 32 is 33.
	std::vector<int32_t> kinds;
	for ( int32_t i = 0; i < 35; i++ ) {
		if ( i != BROKEN ) {
			kinds.push_back( i );
		}
	}
	std::vector<int32_t> ids;
	for ( uint32_t k = 0; k < Q_ProjectileSystem::NUM_DEFINITIONS; k++ ) {
		ids.push_back( Shoot( kinds[k] ) );
		ASSERT_NE( ids.back(), -1 ) << kinds[k];
	}
	const int32_t extra = kinds[Q_ProjectileSystem::NUM_DEFINITIONS];
	EXPECT_EQ( Shoot( extra ), -1 );
	EXPECT_EQ( system.GetDefinitionReferences( extra ), 0u );
	EXPECT_NE( Shoot( kinds[0] ), -1 ); // a loaded kind is still had
	// This shot was the single user of its kind, so removing it frees a definition record, which
	// the extra kind then takes. Kind 0 has two shots by now and would have kept its record.
	system.RemoveProjectile( ids[1] );
	EXPECT_NE( Shoot( extra ), -1 );
	EXPECT_EQ( system.GetFreeDefinitionCount(), 0u );
	system.RemoveAll();
	EXPECT_EQ( system.GetFreeDefinitionCount(), Q_ProjectileSystem::NUM_DEFINITIONS );
}

TEST_F( ProjectileTableTest, TheRecordPoolNeverGrowsAndAShotItCannotHoldDropsItsReference ) {
	Q_ProjectileDefinition caller;
	caller.motionKeys.push_back( Q_ProjectileMotionKey() );
	// Index 50 lies outside the table of 35. A definition set by the caller takes no definition
	// record, so any change of that free count below would come from kind 0.
	system.SetDefinition( 50, &caller );
	for ( uint32_t i = 0; i < Q_ProjectileSystem::NUM_RECORDS / 2; i++ ) {
		ASSERT_NE( system.CreateProjectile( Q_Vector(), 50, 0, Q_Vector( 5.0f, 0.0f, 0.0f ) ), -1 ) << i;
	}
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), 50, 0, Q_Vector( 5.0f, 0.0f, 0.0f ) ), -1 );
	// The definition of kind 0 can be had, but no projectile record is left. The reference must be
	// dropped again, or kind 0 would hold its record with no projectile to give it back.
	EXPECT_EQ( Shoot( 0 ), -1 );
	EXPECT_EQ( system.GetDefinitionReferences( 0 ), 0u );
	EXPECT_EQ( system.GetFreeDefinitionCount(), Q_ProjectileSystem::NUM_DEFINITIONS );
	EXPECT_EQ( system.GetFreeRecordCount(), 0u );
	// Also needed before the test ends, so that no projectile still uses the caller's definition
	// when that goes out of scope.
	system.RemoveAll();
	EXPECT_EQ( system.GetFreeRecordCount(), Q_ProjectileSystem::NUM_RECORDS );
	EXPECT_NE( Shoot( 0 ), -1 );
	EXPECT_EQ( system.FindProjectile( 0 )->id, 0 ); // ids start again
	system.RemoveAll();
}

// A small effect pool and blank effect definitions: projectiles are handed effects and a model instance as the
// visual track hands them out.
class ProjectileResourcesTest : public ProjectileTableTest {
protected:
	// Enough for the largest test, which has three dressed shots with three effects each, 9 at
	// once.
	static constexpr uint32_t EFFECTS = 16;

	void SetUp() override {
		// Clears away an effect system left running by another test, so that the pool has the
		// sizes set here.
		EffectSystem::Kill();
		EffectPoolSizes sizes;
		sizes.definitions = 4;
		sizes.effects = EFFECTS;
		sizes.pathEmitters = 16;
		sizes.movingEmitters = 16;
		sizes.particles = 16;
		sizes.batches = 8;
		ASSERT_TRUE( EffectSystem::Init( sizes ) );
		blank = Q_EffectDefinition::AcquireBlank();
		ASSERT_NE( blank, nullptr );
		ProjectileTableTest::SetUp();
		// Runs after the base SetUp and sets the system up again, now with the effect group. The
		// definition table from the base stays usable, since Dressed shoots kind 0 from it.
		system.Init( nullptr, &random, &group );
	}
	// The reverse of the setup: the system lets go of its effects first, then the group releases
	// them, then the blank definition they were made from goes, and the effect system last.
	void TearDown() override {
		ProjectileTableTest::TearDown();
		group.ReleaseAll();
		Q_EffectDefinition::Release( blank );
		EffectSystem::Kill();
	}
	// A shot of kind 0 holding a model instance, an effect and two attached effects.
	int32_t Dressed() {
		const int32_t id = Shoot( 0 );
		Q_Projectile *p = system.FindProjectile( id );
		// EXPECT and not ASSERT, because ASSERT needs a function that returns void.
		EXPECT_NE( p, nullptr );
		p->visual.kind = 1;
		p->visual.model = system.TakeModelInstance();
		p->visual.effect = group.CreateEffect( blank, false );
		p->visual.attached[0] = group.CreateEffect( blank, false );
		p->visual.attached[1] = group.CreateEffect( blank, false );
		// The effects come from one pool, so if the last one was created the pool had room for all
		// three.
		EXPECT_NE( p->visual.attached[1], nullptr );
		return id;
	}

	Q_EffectGroup	   group;
	HQEFFECTDEFINITION blank = nullptr;
};

// Counts the release callbacks and what was already let go when each ran.
class ReleaseProbe : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override {
		calls++;
		// Together with retiredBefore this records the state during the latest call, showing
		// whether the callback still sees the projectile whole.
		modelHeld = p.visual.model != nullptr;
		retiredBefore = system->GetRetiredEffectCount();
	}
	Q_ProjectileSystem *system = nullptr;
	int					calls = 0;
	bool				modelHeld = false;
	uint32_t			retiredBefore = 0;
};

TEST_F( ProjectileResourcesTest, ReleaseRunsTheCallbackFirstThenRetiresEveryEffectOnce ) {
	ReleaseProbe probe;
	probe.system = &system;
	system.SetCallback( &probe, Q_ProjectileSystem::ON_RELEASE );
	const uint32_t models = system.GetFreeModelInstanceCount();
	const int32_t  id = Dressed();
	EXPECT_EQ( system.GetFreeModelInstanceCount(), models - 1 );
	system.RemoveProjectile( id );
	// Removing the same id again must do nothing: a second release would raise the probe's count
	// or retire the effects twice.
	system.RemoveProjectile( id );
	EXPECT_EQ( probe.calls, 1 );
	EXPECT_TRUE( probe.modelHeld );
	EXPECT_EQ( probe.retiredBefore, 0u );
	// One for the effect visual and two for the attached effects. The model instance goes back at
	// once, while the effects stay in the group until they finish.
	EXPECT_EQ( system.GetRetiredEffectCount(), 3u );
	EXPECT_EQ( system.GetFreeModelInstanceCount(), models );
	EXPECT_EQ( group.GetEffectCount(), 3u ); // stopped, finishing
	// The probe is local, and the system is shut down later in TearDown, so the callback must not
	// point at it any longer.
	system.SetCallback( nullptr, Q_ProjectileSystem::ON_RELEASE );
}

TEST_F( ProjectileResourcesTest, RemoveAllAndResetLeaveNothingReferencedTakenOrUnreleased ) {
	// The second round uses the same system, so it also shows that the first left it ready for new
	// shots.
	for ( bool reset : { false, true } ) {
		SCOPED_TRACE( reset ? "Reset" : "RemoveAll" );
		for ( int i = 0; i < 3; i++ ) {
			Dressed();
		}
		ASSERT_EQ( system.GetDefinitionReferences( 0 ), 3u );
		ASSERT_EQ( group.GetEffectCount(), 9u );
		if ( reset ) {
			system.Reset();
		} else {
			system.RemoveAll();
		}
		EXPECT_EQ( system.GetLiveCount(), 0u );
		EXPECT_EQ( system.GetDefinitionReferences( 0 ), 0u );
		EXPECT_EQ( system.GetFreeDefinitionCount(), Q_ProjectileSystem::NUM_DEFINITIONS );
		EXPECT_EQ( system.GetFreeModelInstanceCount(), system.GetModelInstanceTotal() );
		EXPECT_EQ( system.GetFreeRecordCount(), Q_ProjectileSystem::NUM_RECORDS );
		if ( !reset ) {
			// stopped and kept until they finish; a reset releases them
			EXPECT_EQ( system.GetRetiredEffectCount(), 9u );
			system.Reset();
		}
		EXPECT_EQ( system.GetRetiredEffectCount(), 0u );
		EXPECT_EQ( group.GetEffectCount(), 0u );
		// All 16 effects are back in the pool, so none was merely dropped from the group's count.
		EXPECT_EQ( Q_Effect::GetFreeCount(), EFFECTS );
	}
}

TEST_F( ProjectileResourcesTest, FinishedEffectsAreReleasedAtTheEndOfAStep ) {
	const int32_t id = Dressed();
	system.RemoveProjectile( id );
	ASSERT_EQ( system.GetRetiredEffectCount(), 3u );
	// The group is updated first so that effects can finish, then the system's step collects the
	// finished ones. The loop stops as soon as none is left, and after 1000 ms at the latest.
	for ( uint32_t t = 100; t <= 1000 && system.GetRetiredEffectCount() > 0; t += 100 ) {
		group.Update( t );
		system.Update( t );
	}
	EXPECT_EQ( system.GetRetiredEffectCount(), 0u );
	EXPECT_EQ( group.GetEffectCount(), 0u );
}

// Drawing places the effect visual and the attached effects at the presentation record, visible or not.
TEST_F( ProjectileResourcesTest, DrawingPlacesTheEffectsAtThePresentationRecord ) {
	const int32_t id = Dressed();
	system.Update( 100 );
	system.Advance( 180 );
	Q_Projectile *p = system.FindProjectile( id );
	for ( uint8_t visible : { 1, 0 } ) {
		SCOPED_TRACE( static_cast<int>( visible ) );
		p->presentation->visible = visible;
		// Moved in both rounds, so effects that stayed where the last draw put them would fail,
		// also when the projectile is not visible.
		p->presentation->position.x += 1.0f;
		system.Draw( true );
		for ( HQEFFECT h : { p->visual.effect, p->visual.attached[0], p->visual.attached[1] } ) {
			const Q_Vector &at = Q_EffectGroup::Get( h )->GetPosition();
			EXPECT_EQ( at.x, p->presentation->position.x );
			EXPECT_EQ( at.y, p->presentation->position.y );
		}
	}
	system.RemoveAll();
}

TEST_F( ProjectileTableTest, ThePresentationTransformIsThePresentationRecordsTransform ) {
	Q_ProjectileDefinition spinning;
	spinning.motionKeys.push_back( Q_ProjectileMotionKey() );
	Q_ProjectileTransformKey k;
	k.orientAlongPath = 1;
	k.axisA.Set( 1.0f, 0.0f, 0.0f );
	k.speedA = 90.0f;
	spinning.transformKeys.push_back( k );
	system.SetDefinition( 40, &spinning );
	// The direction is (0.6, 0.8, 0) and the default speed 10, so y is 0.8 after the step to 100
	// ms and 1.2 once Advance has gone to 150.
	const int32_t id = system.CreateProjectile( Q_Vector(), 40, 0, Q_Vector( 3.0f, 4.0f, 0.0f ) );
	ASSERT_NE( id, -1 );
	system.Update( 100 );
	system.Advance( 150 );
	const Q_Projectile *p = system.FindProjectile( id );
	Q_Matrix			viaSimulation, own, fromPresentation;
	p->GetPresentationTransform( viaSimulation );
	p->GetTransform( own );
	p->presentation->GetTransform( fromPresentation );
	for ( int i = 0; i < 16; i++ ) {
		EXPECT_EQ( viaSimulation.m[i], fromPresentation.m[i] ) << i;
	}
	EXPECT_NE( own.m[13], fromPresentation.m[13] ); // the presentation record has moved on
	Q_Matrix previous;
	p->presentation->GetPreviousTransform( previous );
	// The presentation record keeps the transform it had before Advance, and that is where the
	// step left the simulated record.
	EXPECT_EQ( previous.m[13], own.m[13] );
	system.RemoveAll();
}

// Visual keys of both key versions, in a version-6 file and as the samples of versions 1 and 4 hold them.
TEST( ProjectileVisualKeys, BothKeyVersionsRoundTripAndAFifthSlotIsDropped ) {
	// The loop covers what the two key versions have in common and where they differ: version 1
	// does not hold alwaysShown, so the 1 set in the form comes back as 0.
	for ( uint32_t keyVersion : { 1u, 2u } ) {
		SCOPED_TRACE( keyVersion );
		ProjectileDefinitionForm f = SampleProjectileForm( 0 );
		ProjectileVisualKeyForm	 model, effect, none, odd;
		model.version = effect.version = none.version = odd.version = keyVersion;
		model.kind = 0;
		model.id = 7;
		model.scale = 2.0f;
		model.scaleSpread = 0.5f;
		// One slot more than a loaded key has room for. The effects are 10 to 14 with attachments
		// 0 to 4, so the last pair, 14 and 4, is the one dropped.
		for ( int32_t s = 0; s < 5; s++ ) {
			model.slots.push_back( ProjectileVisualSlotForm{ 10 + s, s, 1 } );
		}
		effect.timeMs = 100;
		effect.kind = 1;
		effect.id = 3;
		effect.alwaysShown = 1;
		none.timeMs = 200;
		odd.timeMs = 300;
		odd.kind = 5; // outside -1..1: read as none
		odd.slots.push_back( ProjectileVisualSlotForm{ 4, -1, 1 } );
		// Loading sorts by time: model at 0, effect at 100, none at 200 and odd at 300 become the
		// keys 0 to 3.
		f.visualKeys = { effect, model, odd, none }; // out of time order in the file
		Q_ProjectileDefinition d;
		ASSERT_TRUE( LoadBytes( WriteProjectileDefinition( f ), d ) );
		ASSERT_EQ( d.visualKeys.size(), 4u );
		const Q_ProjectileVisualKey &m = d.visualKeys[0];
		EXPECT_EQ( m.kind, 0 );
		EXPECT_EQ( m.id, 7 );
		EXPECT_EQ( m.scale, 2.0f );
		EXPECT_EQ( m.scaleSpread, 0.5f );
		for ( uint32_t s = 0; s < Q_ProjectileVisualKey::NUM_SLOTS; s++ ) {
			EXPECT_EQ( m.slots[s].effect, static_cast<int32_t>( 10 + s ) );
			EXPECT_EQ( m.slots[s].attachment, static_cast<int32_t>( s ) );
			EXPECT_EQ( m.slots[s].alwaysShown, keyVersion == 2 ? 1 : 0 );
		}
		const Q_ProjectileVisualKey &e = d.visualKeys[1];
		EXPECT_EQ( e.timeMs, 100u );
		EXPECT_EQ( e.kind, 1 );
		EXPECT_EQ( e.id, 3 );
		EXPECT_EQ( e.alwaysShown, keyVersion == 2 ? 1 : 0 );
		EXPECT_EQ( e.slots[0].effect, -1 );
		EXPECT_EQ( d.visualKeys[2].kind, -1 );
		EXPECT_EQ( d.visualKeys[2].scale, 1.0f );
		// The unknown kind is replaced and the id is -1, but the key's slot with effect 4 is kept.
		EXPECT_EQ( d.visualKeys[3].kind, -1 );
		EXPECT_EQ( d.visualKeys[3].id, -1 );
		EXPECT_EQ( d.visualKeys[3].slots[0].effect, 4 );
		// The kind of the definition is that of the earliest key, the model's 0, though the effect
		// key comes first in the file.
		EXPECT_EQ( d.visualKind, 0 );
		// the key pool holds exactly the announced keys
		EXPECT_EQ( d.visualKeys.GetCapacity(), 4u );
	}
	// Each row gives a sample, its first motion type, its number of visual keys and the resulting
	// kind. Sample 1 has no visual keys, so its kind is -1.
	struct {
		int		 index;
		int32_t	 type;
		uint32_t keys;
		int32_t	 kind;
	} samples[] = { { 8, 3, 1, 1 }, { 9, 2, 2, 0 }, { 0, 0, 1, 1 }, { 2, 0, 1, 0 }, { 1, 1, 0, -1 } };
	for ( const auto &c : samples ) {
		SCOPED_TRACE( c.index );
		Q_ProjectileDefinition d;
		ASSERT_TRUE( LoadBytes( WriteProjectileDefinition( SampleProjectileForm( c.index ) ), d ) );
		EXPECT_EQ( d.motionKeys[0].type, c.type );
		EXPECT_EQ( d.visualKeys.size(), c.keys );
		EXPECT_EQ( d.visualKind, c.kind );
	}
}

TEST( ProjectileVisualKeys, ACountBeyondTheBytesLeftFailsBeforeItsPoolIsSetUp ) {
	ProjectileDefinitionForm f = SampleProjectileForm( 9 );
	std::vector<uint8_t>	 bytes = WriteProjectileDefinition( f );
	Q_ProjectileDefinition	 d;
	ASSERT_TRUE( LoadBytes( bytes, d ) );
	// the visual key count follows the header, the lifetime, the motion count and one straight motion key
	// (time, version, type, speed, spread)
	const size_t at = 12 + 4 + 4 + 20;
	// Guards the offset: if the layout changed, the loop below would damage some other field and
	// could fail for the wrong reason.
	ASSERT_EQ( bytes[at], 2 );
	// 3 is just one more than the keys stored, the other two are far beyond the file. The capacity
	// check shows that a huge count is refused before memory is set aside for it.
	for ( uint32_t count : { 3u, 0x10000u, 0xFFFFFFFFu } ) {
		SCOPED_TRACE( count );
		for ( int b = 0; b < 4; b++ ) {
			bytes[at + b] = static_cast<uint8_t>( count >> ( 8 * b ) );
		}
		EXPECT_FALSE( LoadBytes( bytes, d ) );
		EXPECT_LE( d.visualKeys.GetCapacity(), 3u );
	}
}

} // namespace
