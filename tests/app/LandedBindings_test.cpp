// The game start's switches, the local player's view of buildings and objects, and the side's resource notices,
// through the executable's bindings in the running sample game.

#include "SampleGameFixture.h"

#include "base/Q_Ray.h"
#include "app/GameClock.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "buildings/VisualBuilding.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "effects/EffectInstance.h"
#include "effects/EffectInstanceManager.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectRecords.h"
#include "hud/SelectionManager.h"
#include "main/LandedBindings.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "orders/WorkerServices.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PowersServices.h"
#include "terrain/WeatherSystem.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/VisualModelInstance.h"
#include "world/VisualObject.h"

namespace {

constexpr int32_t TABLE_SIDES = 19;

Unit *FirstUnitOf( int32_t player ) {
	Unit *it = nullptr;
	return g_UnitManager.GetFirstPlayerUnit( player, &it );
}

// The first building of a player's, in pool order; null when it has none.
Building *AnyBuildingOf( int32_t player ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player ) {
			return b;
		}
	}
	return nullptr;
}

} // namespace

using LandedBindingsTest = SampleGameTest;

// A game's start switches sync checking back on after an earlier game stopped it, and switches power accumulation
// on after a script had turned it off; the switch then decides whether a player's gains count.
TEST_F( LandedBindingsTest, TheGameStartTurnsSyncChecksAndPowerAccumulationOn ) {
	StopSyncChecking();
	SetFateAccumulation( false );
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	EXPECT_TRUE( IsSyncChecking() ) << "the start empties the sync records and checks again";
	EXPECT_TRUE( g_NetworkSession.AreTurnsActive() );
	EXPECT_TRUE( IsFateAccumulationOn() );

	Player *p = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( p, nullptr );
	const float before = p->powerPoints;
	p->AccumulatePower( 500.0f, p->startPosition, false );
	const float gained = p->powerPoints;
	EXPECT_GT( gained, before ) << "accumulation on: a gain counts";
	SetFateAccumulation( false );
	p->AccumulatePower( 500.0f, p->startPosition, false );
	EXPECT_EQ( p->powerPoints, gained ) << "accumulation off: the gain is dropped";
	SetFateAccumulation( true );
}

// The local player sees its own buildings always and the other player's only where its fog is open; a click that
// clears the objects' selection takes the interface's selected object with it.
TEST_F( LandedBindingsTest, TheLocalViewOfBuildingsAndTheObjectSelection ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_BuildingServices.isVisibleToLocalPlayer, nullptr );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Building	 *own = AnyBuildingOf( local );
	Building	 *other = AnyBuildingOf( 1 - local );
	ASSERT_NE( own, nullptr );
	ASSERT_NE( other, nullptr );
	EXPECT_TRUE( g_BuildingServices.isVisibleToLocalPlayer( own ) );
	EXPECT_EQ( g_BuildingServices.isVisibleToLocalPlayer( other ), g_FogOfWar.IsPointVisible( local, other->position.x, other->position.y ) );
	EXPECT_FALSE( g_BuildingServices.isVisibleToLocalPlayer( other ) ) << "the other base lies in the fog at the start";

	Object *o = g_ObjectManager.GetFirst();
	ASSERT_NE( o, nullptr );
	ASSERT_NE( g_ObjectServices.selectObject, nullptr );
	g_ObjectServices.selectObject( o->GetHandle() );
	ASSERT_TRUE( o->IsSelected() );
	ASSERT_EQ( g_SelectionManager.GetSelectedObject(), o->GetHandle() );
	// a click without Shift on the empty sky: the selection is cleared and nothing is picked
	g_ObjectManager.ClickSelect( Q_Ray( Q_Vector( o->position.x, o->position.y, o->position.z + 5000.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) ) );
	EXPECT_FALSE( o->IsSelected() );
	EXPECT_TRUE( g_SelectionManager.GetSelectedObject().IsNone() ) << "the interface still holds the object";
}

// A worker's notices come from its side's row: the exhausted ones from the food and ore columns, none for running
// low (the row has no such column), and none for a unit without a type.
TEST_F( LandedBindingsTest, AWorkersResourceNoticesComeFromItsSidesRow ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_WorkerServices.getSideNotice, nullptr );
	const Unit *u = FirstUnitOf( 0 );
	ASSERT_NE( u, nullptr );
	ASSERT_NE( u->GetTypeRecord(), nullptr );
	const SideRecord *side = DbRowChecked<SideRecord>( TABLE_SIDES, u->GetTypeRecord()->field8 );
	ASSERT_NE( side, nullptr );
	const struct {
		int32_t notice;
		int32_t expected;
	} cases[] = {
		{ WORKER_NOTICE_FOOD_EXHAUSTED, side->field48 },
		{ WORKER_NOTICE_ORE_EXHAUSTED, side->field49 },
		{ WORKER_NOTICE_FOOD_LOW, -1 },
		{ WORKER_NOTICE_ORE_LOW, -1 },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( g_WorkerServices.getSideNotice( u, c.notice ), c.expected ) << "notice " << c.notice;
	}
	EXPECT_EQ( g_WorkerServices.getSideNotice( nullptr, WORKER_NOTICE_FOOD_EXHAUSTED ), -1 );
}

// The catapult's shake test projects through the frame's camera: the point looked at lands inside the render
// area, a point behind the eye projects nowhere.
TEST_F( LandedBindingsTest, TheCatapultsScreenTestsUseTheFramesCamera ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	g_AppServices.applyCamera( false );
	ASSERT_NE( g_CatapultServices.projectToScreen, nullptr );
	ASSERT_NE( g_CatapultServices.getRenderAreaSize, nullptr );
	float width = 0.0f, height = 0.0f;
	g_CatapultServices.getRenderAreaSize( width, height );
	ASSERT_GT( width, 0.0f );
	ASSERT_GT( height, 0.0f );
	Q_Vector eye, target;
	ASSERT_TRUE( OverviewView( eye, target ) );
	float x = -1.0f, y = -1.0f;
	ASSERT_TRUE( g_CatapultServices.projectToScreen( target, x, y ) );
	EXPECT_GE( x, 0.0f );
	EXPECT_LT( x, width );
	EXPECT_GE( y, 0.0f );
	EXPECT_LT( y, height );
	Q_Vector behind( eye.x + ( eye.x - target.x ), eye.y + ( eye.y - target.y ), eye.z + ( eye.z - target.z ), 1.0f );
	EXPECT_FALSE( g_CatapultServices.projectToScreen( behind, x, y ) );
}

// A gameplay effect's model appears on the unit's bone with the effect's opacity and goes back to the pool when the
// effect removes it; a second removal and a model without a matching bone change nothing.
TEST_F( LandedBindingsTest, AnEffectsModelAppearsOnTheUnitAndGoesOnRemoval ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_PowersServices.attachModel, nullptr );
	ASSERT_NE( g_PowersServices.removeModel, nullptr );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( archer->position.x + 3.0f, archer->position.y, archer->position.z );
	Unit *swordsman = g_UnitManager.CreateUnit( 1, 0, at, 1.0f, -1, true );
	ASSERT_NE( swordsman, nullptr );
	int32_t bit = -1, missing = -1;
	for ( int32_t b = 0; b < 32; b++ ) {
		const bool has = swordsman->FindBoneByFlagBit( static_cast<uint32_t>( b ) ) >= 0;
		bit = bit < 0 && has ? b : bit;
		missing = missing < 0 && !has ? b : missing;
	}
	ASSERT_GE( bit, 0 );
	ASSERT_GE( missing, 0 );
	const uint32_t used = g_DynamicModelAttachmentManager.GetUsedCount();

	void *kept = g_PowersServices.attachModel( swordsman, 25, bit, 0.4f );
	ASSERT_NE( kept, nullptr );
	ASSERT_EQ( swordsman->GetAttachmentCount(), 1u );
	DynamicModelAttachment *a = swordsman->GetAttachment( 0 );
	EXPECT_EQ( a, kept );
	EXPECT_NE( a->GetModelInstance(), nullptr ) << "the model is made";
	EXPECT_FLOAT_EQ( a->GetOpacity(), 0.4f );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), used + 1 );

	EXPECT_EQ( g_PowersServices.attachModel( swordsman, 25, missing, 1.0f ), nullptr ) << "no bone of that flag";
	EXPECT_EQ( swordsman->GetAttachmentCount(), 1u );

	g_PowersServices.removeModel( swordsman, kept );
	EXPECT_EQ( swordsman->GetAttachmentCount(), 0u );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), used );
	g_PowersServices.removeModel( swordsman, kept );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), used ) << "a second removal releases nothing";
	g_UnitManager.DeleteUnit( swordsman );
}

// A place of power's new owner, or none, places its host's drawn model again at the host so the owner's colour
// attachments show at once; a handle that names no host changes nothing.
TEST_F( LandedBindingsTest, ACapturedPlaceOfPowerRefreshesItsHostsModel ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_PowersServices.showPlaceOfPowerOwner, nullptr );
	Building *b = AnyBuildingOf( 0 );
	ASSERT_NE( b, nullptr );
	ASSERT_NE( b->visualBuilding, nullptr );
	VisualModelInstance *model = dynamic_cast<VisualModelInstance *>( b->visualBuilding->GetModel() );
	ASSERT_NE( model, nullptr );
	const uint32_t host = static_cast<BaseObject *>( b )->GetHandle().word;
	PlaceOfPower  *place = g_PlaceOfPowerManager.CreateAtBuilding( 0, host );
	ASSERT_NE( place, nullptr );
	for ( const int32_t owner : { 0, -1 } ) {
		Q_Matrix away;
		away.SetTranslationXYZ( 0.0f, 0.0f, -500.0f );
		model->GetInstance().SetTransform( g_GameClock.GetGameTime(), away );
		place->owner = owner;
		place->RefreshColours();
		const Q_Matrix &w = model->GetInstance().GetWorldMatrix();
		EXPECT_NEAR( w.m[12], b->position.x, 0.01f ) << "owner " << owner;
		EXPECT_NEAR( w.m[13], b->position.y, 0.01f ) << "owner " << owner;
		EXPECT_NEAR( w.m[14], b->position.z, 0.01f ) << "owner " << owner;
	}
	g_PlaceOfPowerManager.Release( place );
	g_PowersServices.showPlaceOfPowerOwner( 0xFFFFFFFFu, 1 );
}

// An orbiting object's drawn model moves and turns for the frame and hides where the local player does not see,
// while the map object itself stays where the simulation put it.
TEST_F( LandedBindingsTest, AnOrbitingObjectsDrawnModelIsPlacedForTheFrame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_PowersServices.placeDrawnObject, nullptr );
	VisualObject *v = nullptr;
	Object		 *o = g_ObjectManager.GetFirst();
	for ( ; o != nullptr && v == nullptr; o = v == nullptr ? g_ObjectManager.GetNext( o ) : o ) {
		v = dynamic_cast<VisualObject *>( o->GetCompanion() );
	}
	ASSERT_NE( v, nullptr );
	const Q_Vector	   before = o->position;
	const Q_Vector	   to( o->position.x + 2.0f, o->position.y - 1.0f, o->position.z + 3.0f );
	const Q_Quaternion heading( 0.7071068f, 0.0f, 0.0f, 0.7071068f );
	g_PowersServices.placeDrawnObject( static_cast<BaseObject *>( o )->GetHandle().word, to, heading, false );
	EXPECT_NEAR( v->position.x, to.x, 0.001f );
	EXPECT_NEAR( v->position.y, to.y, 0.001f );
	EXPECT_NEAR( v->position.z, to.z, 0.001f );
	EXPECT_TRUE( v->IsHidden() );
	EXPECT_EQ( o->position.x, before.x ) << "the simulation's object is not moved";
	EXPECT_EQ( o->position.y, before.y );
	g_PowersServices.placeDrawnObject( static_cast<BaseObject *>( o )->GetHandle().word, to, heading, true );
	EXPECT_FALSE( v->IsHidden() );
}

// The rain update writes its limit, interval, amount and box into the rain effect's first emitter and its first
// emission key; a zero interval keeps the key's own, a negative amount or box becomes 0.
TEST_F( LandedBindingsTest, TheRainUpdateReachesTheEffectsFirstEmitter ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_WeatherServices.setRainEmitter, nullptr );
	ASSERT_NE( g_WeatherServices.createEffect, nullptr );
	uint32_t				 effect = 0;
	Q_PathEmitterDefinition *emitter = nullptr;
	for ( int32_t type = 0; type < 64 && emitter == nullptr; type++ ) {
		effect = g_WeatherServices.createEffect( type );
		const EffectInstance	 *instance = effect != 0 ? g_EffectInstanceManager.GetEffect( effect ) : nullptr;
		const Q_Effect			 *e = instance != nullptr ? instance->GetEffect() : nullptr;
		const Q_EffectDefinition *d = e != nullptr ? e->GetDefinitionRecord() : nullptr;
		emitter = d != nullptr ? d->GetPathEmitter( 0 ) : nullptr;
		if ( emitter == nullptr || emitter->keys.At( 0 ) == nullptr ) {
			emitter = nullptr;
			if ( effect != 0 ) {
				g_WeatherServices.releaseEffect( effect );
			}
		}
	}
	ASSERT_NE( emitter, nullptr ) << "no sample effect with a path emitter";
	Q_EmitterKey	  *key = emitter->keys.At( 0 );
	const uint32_t	   count = emitter->count;
	const Q_EmitterKey saved = *key;

	g_WeatherServices.setRainEmitter( effect, RainEmitterSettings{ 256u, 0, 2.5f, 30.0f, 12.0f } );
	EXPECT_EQ( emitter->count, 256u );
	EXPECT_EQ( key->interval, saved.interval ) << "a zero interval keeps the key's";
	EXPECT_FLOAT_EQ( key->speed, 2.5f );
	EXPECT_GE( key->speedVariance, 0.0f );
	EXPECT_LE( key->speedVariance, 5.0f );
	EXPECT_FLOAT_EQ( key->extents.x, 30.0f );
	EXPECT_FLOAT_EQ( key->extents.y, 12.0f );
	EXPECT_FLOAT_EQ( key->extents.z, 0.0f );

	g_WeatherServices.setRainEmitter( effect, RainEmitterSettings{ 256u, 40, -1.0f, -3.0f, 5.0f } );
	EXPECT_EQ( key->interval, 40u );
	EXPECT_FLOAT_EQ( key->speed, 0.0f );
	EXPECT_FLOAT_EQ( key->speedVariance, 0.0f ) << "the variance stays within twice the amount";
	EXPECT_FLOAT_EQ( key->extents.x, 0.0f );

	*key = saved;
	emitter->count = count;
	g_WeatherServices.releaseEffect( effect );
}

// The rain's wrap reads the rain effect's emitters: the box its update set, the live particles' own positions
// (a move through the view is the particle's), nothing past the last emitter or for a released effect.
TEST_F( LandedBindingsTest, TheRainWrapSeesTheEffectsLiveParticles ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_WeatherServices.getRainElement, nullptr );
	uint32_t				 effect = 0;
	Q_PathEmitterDefinition *emitter = nullptr;
	for ( int32_t type = 0; type < 64 && emitter == nullptr; type++ ) {
		effect = g_WeatherServices.createEffect( type );
		const EffectInstance	 *instance = effect != 0 ? g_EffectInstanceManager.GetEffect( effect ) : nullptr;
		const Q_Effect			 *e = instance != nullptr ? instance->GetEffect() : nullptr;
		const Q_EffectDefinition *d = e != nullptr ? e->GetDefinitionRecord() : nullptr;
		emitter = d != nullptr && d->GetPathEmitterCount() == 1 ? d->GetPathEmitter( 0 ) : nullptr;
		if ( emitter == nullptr || emitter->emissionMode != Q_EmitterDefinition::EMIT_CONTINUOUS || emitter->keys.At( 0 ) == nullptr ||
			 emitter->keys.At( 0 )->time != 0.0f ) {
			emitter = nullptr;
			if ( effect != 0 ) {
				g_WeatherServices.releaseEffect( effect );
			}
		}
	}
	ASSERT_NE( emitter, nullptr ) << "no sample effect with one continuous path emitter";
	Q_EmitterKey	  *key = emitter->keys.At( 0 );
	const uint32_t	   count = emitter->count;
	const Q_EmitterKey saved = *key;
	g_WeatherServices.setRainEmitter( effect, RainEmitterSettings{ 64u, 20, 2.5f, 30.0f, 12.0f } );
	g_WeatherServices.setEffectPosition( effect, Q_Vector( 20.0f, 20.0f, 5.0f ) );
	RainElementView view = {};
	const uint32_t	start = g_GameClock.GetRenderTime(); // the effect's clock
	for ( uint32_t frame = 1; frame <= 40 && view.count == 0; frame++ ) {
		g_EffectInstanceManager.MarkVisible( *g_EffectInstanceManager.GetEffect( effect ) ); // as the culler does in view
		g_EffectInstanceManager.Update( start + frame * 25 );
		ASSERT_TRUE( g_WeatherServices.getRainElement( effect, 0, view ) ) << "frame " << frame;
	}
	EXPECT_FLOAT_EQ( view.boxX, 30.0f );
	EXPECT_FLOAT_EQ( view.boxY, 12.0f );
	ASSERT_GT( view.count, 0u ) << "the emitter spawned nothing in a second";
	Q_Vector *first = view.particles[0];
	first->x += 100.0f;
	RainElementView again = {};
	ASSERT_TRUE( g_WeatherServices.getRainElement( effect, 0, again ) );
	ASSERT_GT( again.count, 0u );
	EXPECT_EQ( again.particles[0], first ) << "the view points at the particle itself";
	EXPECT_FALSE( g_WeatherServices.getRainElement( effect, 1, again ) ) << "one emitter";

	*key = saved;
	emitter->count = count;
	g_WeatherServices.releaseEffect( effect );
	EXPECT_FALSE( g_WeatherServices.getRainElement( effect, 0, again ) ) << "released";
}
