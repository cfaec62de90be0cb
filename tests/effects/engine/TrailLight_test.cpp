/*
 * Lays trails, steps their segments and runs light elements through chosen millisecond times, then
 * checks start times, geometry, device lights and pool counts. Most tests load an effect without
 * starting it, take a trail or light from the pool, Init it against the effect's record and call
 * Update by hand; a trail also needs Start first. Tests about emitters or the render list play the
 * effect and step the whole group instead, clearing the list between updates. The pools and the
 * light manager are shared, so the fixture gives back the elements it took, and several tests
 * compare counts before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Q_SinTable.h"
#include "effects/engine/Q_LightElement.h"
#include "effects/engine/Q_TrailElement.h"
#include "effects/engine/Q_TrailSegmentElement.h"
#include "render/device/Q_LightManager.h"
#include "tests/effects/engine/EffectPlayFixture.h"
#include "tools/SampleEffects.h"

namespace {

// What a test varies on its single trail. Started at 1000, the defaults lay segments at 1000, 1100
// and so on up to 1900, and each segment far outlives the trail.
struct TrailSetup {
	uint32_t mode = 1;
	uint32_t interval = 100;
	uint32_t trailLifetime = 1000;
	uint32_t segmentLifetime = 5000;
	// Two sides make a flat ribbon, three or more a closed tube, fewer draw nothing.
	uint32_t sides = 2;
	uint8_t	 continuous = 0;
	float	 speed = 0.0f;
	// The whole span of the random width offset: 0.2 around a width of 0.5 gives 0.4 to 0.6.
	float	 widthRange = 0.0f;
};

// One segment definition (width 0.5, staying where it is laid) and one trail of one key naming it, spawned by
// a path emitter of the given emission mode and lifetime at the effect's origin.
EffectForm TrailEffect( const TrailSetup &s, uint32_t emissionMode = 2, uint32_t emitterLifetime = 1000 ) {
	EffectForm e;
	e.duration = 5000;
	TrailSegmentForm segment;
	segment.element.lifetime = s.segmentLifetime;
	segment.element.motion.inheritVelocity = 0;
	TrailSegmentKeyForm width;
	width.width = 0.5f;
	width.widthRange = s.widthRange;
	segment.keys.push_back( width );
	e.trailSegments.push_back( segment );
	TrailForm trail;
	trail.element.lifetime = s.trailLifetime;
	trail.mode = s.mode;
	trail.continuous = s.continuous;
	trail.sideCount = s.sides;
	TrailKeyForm key;
	key.segmentInterval = s.interval;
	key.segmentSpeed = s.speed;
	key.definitionCount = 1;
	key.definitions[0] = 0;
	key.uv.texture = 5;
	trail.keys.push_back( key );
	e.trails.push_back( trail );
	PathEmitterForm emitter;
	emitter.emitter.spawnedKind = 4;
	emitter.emitter.emissionMode = emissionMode;
	emitter.emitter.count = 1;
	emitter.emitter.lifetime = emitterLifetime;
	EmitterKeyForm k;
	// The trail stays where it is spawned; tests that need distance between segments set a
	// velocity on its motion.
	k.speed = 0.0f;
	k.interval = 100;
	k.definitionCount = 1;
	k.definitions[0] = 0;
	emitter.emitter.keys.push_back( k );
	emitter.path.push_back( PathKeyForm() );
	e.pathEmitters.push_back( emitter );
	return e;
}

std::vector<uint32_t> StartTimes( Q_TrailElement &trail ) {
	std::vector<uint32_t> out;
	// Goes from head to tail, which is oldest to newest. A head cap that has joined the list is
	// reported as well.
	for ( Q_List<Q_TrailSegmentElement>::Node *n = trail.GetSegments().GetHeadNode(); n != nullptr; n = n->next ) {
		out.push_back( n->data->GetStartTime() );
	}
	return out;
}

} // namespace

// The effect (not started: no emitter runs) and trails and lights driven by hand; 8 light elements.
class TrailLightTest : public EffectPlayTest {
protected:
	void SetUp() override {
		EffectPlayTest::SetUp();
		BuildSinCosTables();
		Q_ElementPools::Init( 4096, 2048, 128, 8 );
	}
	void TearDown() override {
		// These elements were started with a null emitter, so no emitter gives them back. It
		// happens before the base TearDown, while the effect they were started on still exists.
		for ( Q_EffectElement *e : taken ) {
			Q_ElementPools::Return( e );
		}
		taken.clear();
		EffectPlayTest::TearDown();
	}
	// CreateEffect yields a handle, which Get turns into the effect; passing false leaves it
	// unstarted.
	Q_Effect	   *Effect( const EffectForm &form ) { return Q_EffectGroup::Get( group.CreateEffect( Load( form ), false ) ); }
	Q_TrailElement *StartTrail( Q_Effect *fx, uint32_t time = 1000 ) {
		Q_TrailElement *t = Q_ElementPools::TakeTrail();
		// A fatal ASSERT needs a function returning void, so this one can only record the failure.
		EXPECT_NE( t, nullptr );
		taken.push_back( t );
		t->Init( fx->GetDefinitionRecord()->GetTrail( 0 ), time, fx, nullptr, true );
		t->Start( time );
		return t;
	}
	Q_LightElement *StartLight( Q_Effect *fx, uint32_t time = 1000 ) {
		Q_LightElement *l = Q_ElementPools::TakeLight();
		EXPECT_NE( l, nullptr );
		taken.push_back( l );
		l->Init( fx->GetDefinitionRecord()->GetLight( 0 ), time, fx, nullptr, true );
		return l;
	}
	static void Run( Q_TrailElement &t, uint32_t from, uint32_t to, uint32_t step ) {
		// The end time is included when the step lands on it: 1050 to 1990 by 20 updates at 1990
		// as well.
		for ( uint32_t now = from; now <= to; now += step ) {
			t.Update( now );
		}
	}

	std::vector<Q_EffectElement *> taken;
};

/*
===============================================================================

	Trails

===============================================================================
*/

TEST_F( TrailLightTest, SegmentsAreDueBeforeTheSpawnLimitOnly ) {
	Q_Effect	   *fx = Effect( TrailEffect( TrailSetup() ) );
	Q_TrailElement *t = StartTrail( fx );
	Run( *t, 1050, 1990, 20 );
	// Segments carry the time they were due, not the time of the update that laid them: no update
	// runs at 1100, yet the one at 1110 lays a segment stamped 1100.
	const std::vector<uint32_t> expected = { 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900 };
	EXPECT_EQ( StartTimes( *t ), expected );
	t->Update( 2050 ); // the lifetime is over: the head cap joins the list, no segment at 2000
	const std::vector<uint32_t> after = StartTimes( *t );
	EXPECT_EQ( std::count( after.begin(), after.end(), 2000u ), 0 );
	EXPECT_EQ( t->GetHeadCap(), nullptr );
	EXPECT_FALSE( t->IsEmitting() );
	// The ten segments and the former head cap.
	EXPECT_EQ( after.size(), 11u );
}

TEST_F( TrailLightTest, SegmentsBeyondTheLimitAreSkippedUntilOldOnesDie ) {
	TrailSetup s;
	s.interval = 10;
	// The first segment, laid at 1000, dies at 4000, so the trail is full well before any place
	// comes free.
	s.segmentLifetime = 3000;
	s.trailLifetime = 10000;
	Q_Effect	   *fx = Effect( TrailEffect( s ) );
	Q_TrailElement *t = StartTrail( fx );
	Run( *t, 1010, 3600, 10 );
	std::vector<uint32_t> times = StartTimes( *t );
	ASSERT_EQ( times.size(), Q_TrailElement::MAX_SEGMENTS );
	// The last segment to fit is number 253 counted from zero, stamped 3530; those due later up to
	// 3600 were dropped.
	EXPECT_EQ( times.back(), 1000u + 253u * 10u );
	Run( *t, 3610, 4100, 10 );
	times = StartTimes( *t );
	EXPECT_LE( times.size(), Q_TrailElement::MAX_SEGMENTS );
	// nothing was queued while the trail was full: the first due after the first death (at 4000) is the one of
	// that update, 3990
	EXPECT_EQ( std::count_if( times.begin(), times.end(), []( uint32_t v ) { return v >= 3540 && v < 3990; } ), 0 );
	// The eleven updates from 4000 to 4100 each free one place and fill it, giving 3990 to 4090,
	// so 3990 is the eleventh from the end.
	EXPECT_EQ( times[times.size() - 11], 3990u );
	EXPECT_EQ( times.back(), 4090u );
}

TEST_F( TrailLightTest, ModesAfterTheEmitterStops ) {
	struct Case {
		uint32_t mode;
		bool	 spawnsAfterStop;
	} const cases[] = { { 0, false }, { 1, true }, { 7, false } }; // a mode above 2 acts as 0
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.mode );
		TrailSetup s;
		s.mode = c.mode;
		// In the longest case the trail runs until 1800 and its last segment dies by 2100, so
		// everything is over before the loop ends at 2400.
		s.trailLifetime = 800;
		s.segmentLifetime = 300;
		// Taken before Play, so the comparison at the end covers everything the effect uses.
		const uint32_t freeTrails = Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL );
		const uint32_t freeSegments = Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT );
		Q_Effect	  *fx = Play( TrailEffect( s, 1, 300 ) );
		uint32_t	   latest = 0;
		bool		   alive = false;
		for ( uint32_t now = 1020; now <= 2400; now += 20 ) {
			group.Update( now );
			// Looked up on every step because the emitter may be gone, and its trail with it, by
			// any later update.
			Q_Emitter *emitter = FirstEmitter( fx );
			alive = emitter != nullptr && emitter->GetElementCount() > 0;
			if ( alive ) {
				Q_TrailElement *t = static_cast<Q_TrailElement *>( emitter->GetElements().GetHeadNode()->data );
				for ( uint32_t v : StartTimes( *t ) ) {
					latest = std::max( latest, v );
				}
				if ( now == 1400 ) {
					// The emitter's life ended at 1300, but a segment laid at 1200 lives for 300
					// ms, until 1500.
					EXPECT_FALSE( t->GetSegments().IsEmpty() ); // segments outlive the stop
				}
			}
			// The list points at segments that a later update may return to the pool, and no
			// Render runs here to empty it.
			group.GetRenderList().ClearNodes();
		}
		EXPECT_FALSE( alive );
		// The limit of 1340 leaves a small margin after the stop at 1300. Only a trail that goes
		// on laying can have a segment stamped 1400 or later.
		EXPECT_EQ( latest > 1340, c.spawnsAfterStop ) << latest;
		// Checked before ReleaseAll, so trail and segments have to come back through their own end
		// of life.
		EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL ), freeTrails );
		EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT ), freeSegments );
		group.ReleaseAll();
	}
}

TEST_F( TrailLightTest, HomingLifetimeIsTheWayToTheTarget ) {
	// At speed 2 the 3 units to the target take 1500 ms, which replaces the 700 of the definition.
	// The start moves back to 501, so the life ends at 2001, one millisecond after the trail was
	// started. Speed 0 gives no travel time, and both values stay as defined.
	struct Case {
		float	 speed;
		uint32_t lifetime;
		uint32_t start;
	} const cases[] = { { 0.0f, 700, 2000 }, { 2.0f, 1500, 2000 - 1500 + 1 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.speed );
		TrailSetup s;
		s.mode = 2;
		s.speed = c.speed;
		s.trailLifetime = 700;
		Q_Effect *fx = Effect( TrailEffect( s ) );
		// The target has to be set before the trail starts, because lifetime and start time are
		// read without any Update.
		fx->SetTargetPoint( Q_Vector( 0.0f, 3.0f, 0.0f ) );
		Q_TrailElement *t = StartTrail( fx, 2000 );
		EXPECT_EQ( t->GetLifetime(), c.lifetime );
		EXPECT_EQ( t->GetStartTime(), c.start );
	}
}

TEST_F( TrailLightTest, AKeyWithoutADefinitionSpawnsNothingButMovesTheTimeOn ) {
	struct Case {
		uint32_t count;
		int32_t	 index;
	} const cases[] = { { 0, 0 }, { 1, 1 } }; // no index; an index past the one segment definition
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.count );
		EffectForm	 form = TrailEffect( TrailSetup() );
		// Copied before the first key is spoiled, so the later key still names a valid definition.
		TrailKeyForm later = form.trails[0].keys[0];
		later.time = 0.5f;
		form.trails[0].keys[0].definitionCount = c.count;
		form.trails[0].keys[0].definitions[0] = c.index;
		form.trails[0].keys.push_back( later );
		Q_TrailElement *t = StartTrail( Effect( form ) );
		EXPECT_EQ( t->GetHeadCap(), nullptr ); // the first key names no definition: no caps
		Run( *t, 1050, 1990, 20 );
		// The later key takes over at half the life, 1000 + 0.5 * 1000 = 1500. The five due times
		// from 1000 to 1400 are passed over and not made up afterwards.
		const std::vector<uint32_t> expected = { 1500, 1600, 1700, 1800, 1900 };
		EXPECT_EQ( StartTimes( *t ), expected );
	}
}

TEST_F( TrailLightTest, TheSegmentsTextureFollowsTheKeys ) {
	EffectForm	 form = TrailEffect( TrailSetup() );
	TrailKeyForm later = form.trails[0].keys[0];
	later.time = 0.5f;
	later.uv.texture = 6;
	form.trails[0].keys.push_back( later );
	Q_TrailElement *t = StartTrail( Effect( form ) );
	Run( *t, 1050, 1450, 50 );
	// The last update so far was at 1450, just short of the second key at 1500.
	const HQTEXTURE first = t->GetAnimator().GetAnimation()->texture;
	ASSERT_NE( first, nullptr );
	Run( *t, 1500, 1600, 50 );
	ASSERT_NE( t->GetAnimator().GetAnimation(), nullptr );
	EXPECT_NE( t->GetAnimator().GetAnimation()->texture, first );
	Q_EffectBatch key;
	t->GetSegments().GetTailNode()->data->GetRenderState( 1600, key );
	// The newest segment asks for the texture the trail's animator shows now.
	EXPECT_EQ( key.texture, t->GetAnimator().GetAnimation()->texture );
	EXPECT_EQ( key.depthWrite, 0 );
}

TEST_F( TrailLightTest, TheTailCapSlidesFromTheRemovedSegmentToTheOldest ) {
	TrailSetup s;
	// Segments live 300 ms while the trail goes on, so the oldest is removed with the trail still
	// laying new ones.
	s.segmentLifetime = 300;
	s.trailLifetime = 10000;
	Q_TrailElement *t = StartTrail( Effect( TrailEffect( s ) ) );
	// Without movement all segments would lie on one spot and the distances below would prove
	// nothing.
	t->GetMotion().velocity.Set( 1.0f, 0.0f, 0.0f );
	Run( *t, 1050, 1250, 50 );
	Q_TrailSegmentElement *first = t->GetSegments().GetHeadNode()->data;
	ASSERT_EQ( first->GetStartTime(), 1000u );
	EXPECT_EQ( first->GetPredecessor(), nullptr );
	// Copied now, because the next update removes this segment from the trail.
	const Q_Vector removedAt = first->GetMotion().worldPosition;
	t->Update( 1300 ); // the first segment's life is over
	Q_TrailSegmentElement *oldest = t->GetSegments().GetHeadNode()->data;
	ASSERT_EQ( oldest->GetStartTime(), 1100u );
	// The tail cap takes the removed segment's place as predecessor, so the strip up to the oldest
	// segment is still drawn.
	EXPECT_EQ( oldest->GetPredecessor(), t->GetTailCap() );
	// The cap has as long to slide as lay between the two segments: 1100 - 1000 = 100 ms.
	EXPECT_EQ( t->GetFadeTime(), 100u );
	EXPECT_LT( t->GetAnchor().Distance( removedAt ), 1e-5f );
	t->Update( 1350 );
	// At 1350 the cap has used 50 of its 100 ms and stands halfway.
	const Q_Vector expected = removedAt + ( oldest->GetMotion().worldPosition - removedAt ).Scaled( 0.5f );
	EXPECT_LT( t->GetTailCap()->GetMotion().worldPosition.Distance( expected ), 1e-4f );
	EXPECT_FLOAT_EQ( t->GetTailCap()->GetCapFraction(), 0.5f );
}

TEST_F( TrailLightTest, FinishingATrailGivesBackEverySegment ) {
	// Counted before the trail starts, since its two caps come from the same pool as the segments.
	const uint32_t	freeSegments = Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT );
	Q_TrailElement *t = StartTrail( Effect( TrailEffect( TrailSetup() ) ) );
	Run( *t, 1050, 1550, 50 );
	// Six segments, laid at 1000 to 1500, and the head and tail caps.
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT ), freeSegments - 6 - 2 );
	t->Finish( 1600, 1600, -1, true );
	EXPECT_TRUE( t->IsFinished() );
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT ), freeSegments );
}

/*
===============================================================================

	Trail segments

===============================================================================
*/

TEST_F( TrailLightTest, CountsBySideCount ) {
	// A tube of n sides has 2n + 2 vertices, 6n indices and 2n triangles: for 3 that is 8, 18 and
	// 6. A ribbon reports 6 vertices too, but has a single quad of 6 indices and 2 triangles.
	struct Case {
		uint32_t sides, vertices, indices, triangles;
	} const cases[] = { { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 2, 6, 6, 2 }, { 3, 8, 18, 6 }, { 4, 10, 24, 8 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.sides );
		TrailSetup s;
		s.sides = c.sides;
		Q_TrailElement *t = StartTrail( Effect( TrailEffect( s ) ) );
		// The update at 1050 lays the segment of 1000 and the one at 1150 that of 1100.
		Run( *t, 1050, 1150, 50 );
		ASSERT_EQ( t->GetSegments().GetCount(), 2u );
		for ( Q_List<Q_TrailSegmentElement>::Node *n = t->GetSegments().GetHeadNode(); n != nullptr; n = n->next ) {
			EXPECT_EQ( n->data->GetVertexCount(), c.vertices );
			EXPECT_EQ( n->data->GetIndexCount(), c.indices );
			EXPECT_EQ( n->data->GetPrimitiveCount(), c.triangles );
		}
	}
}

TEST_F( TrailLightTest, GeometryOfRibbonsAndTubes ) {
	struct Case {
		uint32_t			  sides;
		// With base 10, four sides use two rows of five vertices, 10 to 14 and 15 to 19. The first
		// side is 10, 11, 15 and 11, 16, 15; the last joins 13, 14, 18 and 19, starting from
		// another corner.
		std::vector<uint16_t> indices;
	} const cases[] = {
		{ 2, { 10, 11, 12, 11, 13, 12 } },
		{ 4, { 10, 11, 15, 11, 16, 15, 11, 12, 16, 12, 17, 16, 12, 13, 17, 13, 18, 17, 19, 18, 14, 18, 13, 14 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.sides );
		TrailSetup s;
		s.sides = c.sides;
		Q_TrailElement *t = StartTrail( Effect( TrailEffect( s ) ) );
		t->GetMotion().velocity.Set( 1.0f, 0.0f, 0.0f );
		Run( *t, 1050, 1150, 50 );
		ASSERT_EQ( t->GetSegments().GetCount(), 2u );
		Q_TrailSegmentElement *oldest = t->GetSegments().GetHeadNode()->data;
		Q_TrailSegmentElement *second = t->GetSegments().GetTailNode()->data;
		ASSERT_EQ( oldest->GetPredecessor(), nullptr );
		ASSERT_EQ( second->GetPredecessor(), oldest );
		// Both buffers are larger than the biggest case needs, 10 vertices and 24 indices, and
		// filled with marker values, so that a write past the end shows.
		std::vector<Q_EffectVertex> vertices( 16 );
		std::vector<uint16_t>		indices( 32, 0xFFFF );
		for ( Q_EffectVertex &v : vertices ) {
			v.x = -99.0f;
		}
		oldest->WriteGeometry( vertices.data(), indices.data(), 10 ); // no predecessor: nothing
		EXPECT_EQ( vertices[0].x, -99.0f );
		EXPECT_EQ( indices[0], 0xFFFF );
		second->WriteGeometry( vertices.data(), indices.data(), 10 );
		// A ribbon fills four vertices, fewer than the six it reports; a tube of four sides fills
		// all ten.
		const uint32_t written = c.sides == 2 ? 4u : 2u * c.sides + 2u;
		EXPECT_NE( vertices[written - 1].x, -99.0f );
		EXPECT_EQ( vertices[written].x, -99.0f );
		EXPECT_EQ( std::vector<uint16_t>( indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>( c.indices.size() ) ), c.indices );
		EXPECT_EQ( indices[c.indices.size()], 0xFFFF );
		// the corners lie at the width around the segment; a tube repeats its first corner last
		const uint32_t rows = c.sides == 2 ? 2u : c.sides + 1u;
		for ( uint32_t i = 0; i < rows; i++ ) {
			const Q_Vector p( vertices[i].x, vertices[i].y, vertices[i].z );
			// The width is the distance from the centre to a corner, so a ribbon is twice as broad
			// from edge to edge.
			EXPECT_NEAR( p.Distance( second->GetMotion().worldPosition ), 0.5f, 1e-3f ) << i;
		}
		if ( c.sides > 2 ) {
			EXPECT_EQ( vertices[c.sides].x, vertices[0].x );
			EXPECT_EQ( vertices[c.sides].z, vertices[0].z );
		}
	}
}

TEST_F( TrailLightTest, WidthOffsetsStayInTheirRange ) {
	struct Case {
		float range;
	} const cases[] = { { 0.0f }, { 0.2f } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.range );
		TrailSetup s;
		s.widthRange = c.range;
		Q_TrailElement *t = StartTrail( Effect( TrailEffect( s ) ) );
		Run( *t, 1050, 1950, 50 );
		for ( Q_List<Q_TrailSegmentElement>::Node *n = t->GetSegments().GetHeadNode(); n != nullptr; n = n->next ) {
			if ( c.range == 0.0f ) {
				// Without a range the width has to be exact, not merely close.
				EXPECT_EQ( n->data->GetWidth(), 0.5f );
			} else {
				EXPECT_GE( n->data->GetWidth(), 0.4f );
				EXPECT_LE( n->data->GetWidth(), 0.6f );
			}
		}
	}
}

TEST_F( TrailLightTest, SegmentsAreQueuedWithAPredecessorOnly ) {
	Q_Effect	  *fx = Play( TrailEffect( TrailSetup() ) );
	Q_EffectGroup &g = group;
	for ( uint32_t now = 1020; now <= 1220; now += 20 ) {
		// Cleared before each update, so after the loop the list holds the entries of the last one
		// only.
		g.GetRenderList().ClearNodes();
		g.Update( now );
	}
	// The cast holds because the form's one emitter spawns trails.
	Q_TrailElement *t = static_cast<Q_TrailElement *>( FirstEmitter( fx )->GetElements().GetHeadNode()->data );
	uint32_t		withPredecessor = 0;
	for ( Q_List<Q_TrailSegmentElement>::Node *n = t->GetSegments().GetHeadNode(); n != nullptr; n = n->next ) {
		withPredecessor += n->data->GetPredecessor() != nullptr ? 1u : 0u;
	}
	// the segments with a predecessor and the head cap; never the trail itself
	EXPECT_EQ( g.GetRenderCount(), withPredecessor + 1u );
	for ( Q_List<Q_EffectElement>::Node *n = g.GetRenderList().GetHeadNode(); n != nullptr; n = n->next ) {
		EXPECT_EQ( n->data->GetType(), Q_EffectElement::TYPE_TRAIL_SEGMENT );
	}
}

// 341 sides fill 684 vertices and 2046 indices of the queue's 1024 and 2048; 342 need 2052 indices and are never
// drawn.
TEST_F( TrailLightTest, TubesLargerThanTheBuffersAreNotDrawn ) {
	struct Case {
		uint32_t sides;
		bool	 drawn;
	} const cases[] = { { 341, true }, { 342, false } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.sides );
		TrailSetup s;
		s.sides = c.sides;
		Play( TrailEffect( s ) );
		for ( uint32_t now = 1020; now <= 1300; now += 20 ) {
			group.GetRenderList().ClearNodes();
			group.Update( now );
		}
		// Shows that the oversized tube does reach the list, so a missing draw comes from Render
		// leaving it out.
		ASSERT_GT( group.GetRenderCount(), 0u );
		Calls().Clear();
		group.Render( 1300 );
		// A tube of 341 sides has to produce a draw; one of 342 has to produce none.
		EXPECT_EQ( Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ).empty(), !c.drawn );
		group.ReleaseAll();
	}
}

/*
===============================================================================

	Light elements

===============================================================================
*/

namespace {

EffectForm LightEffect( const std::vector<LightKeyForm> &keys, uint8_t loop = 0, uint32_t lifetime = 1000 ) {
	EffectForm e;
	e.duration = 1000;
	LightForm light;
	light.element.lifetime = lifetime;
	light.loop = loop;
	light.keys = keys;
	e.lights.push_back( light );
	return e;
}

LightKeyForm LightKey( float time, uint8_t enabled, float intensity = 0.8f, float range = 4.0f ) {
	LightKeyForm k;
	k.time = time;
	k.enabled = enabled;
	// Values hold from one key to the next instead of blending, so a test can expect the exact
	// numbers it gave.
	k.interpolate = 0;
	k.intensity = intensity;
	k.range = range;
	return k;
}

} // namespace

TEST_F( TrailLightTest, ADisabledKeySwitchesTheLightOffAndKeepsIt ) {
	// The second key takes over at half the life of 1000 ms, at 1500.
	Q_LightElement *l = StartLight( Effect( LightEffect( { LightKey( 0.0f, 1 ), LightKey( 0.5f, 0 ) } ) ) );
	// Init already takes the light from the manager, before any Update.
	ASSERT_NE( l->GetLight(), nullptr );
	l->Update( 1200 );
	// A device index of 0 or more means the light holds a device slot; -1 means it holds none.
	EXPECT_GE( Q_LightManager::GetDeviceIndex( l->GetLight() ), 0 );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 1u );
	HQLIGHT held = l->GetLight();
	l->Update( 1700 );
	// Switching off gives up only the device slot. The handle stays the same, so the element still
	// owns its light.
	EXPECT_EQ( l->GetLight(), held );
	EXPECT_EQ( Q_LightManager::GetDeviceIndex( held ), -1 );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 0u );
	l->Update( 2100 ); // over: the light goes back
	EXPECT_TRUE( l->IsFinished() );
	EXPECT_EQ( l->GetLight(), nullptr );
	// The old handle no longer leads to a light once the element's life is over.
	EXPECT_EQ( Q_LightManager::GetLight( held ), nullptr );
}

TEST_F( TrailLightTest, WithoutALightTheElementStillMovesAndAges ) {
	std::vector<HQLIGHT> filler;
	// Takes lights until the manager has none left and returns a null handle, so the element
	// started below gets nothing from Init.
	while ( HQLIGHT h = Q_LightManager::CreateLight( Q_Light::POINT ) ) {
		filler.push_back( h );
	}
	Q_LightElement *l = StartLight( Effect( LightEffect( { LightKey( 0.0f, 1 ) } ) ) );
	EXPECT_EQ( l->GetLight(), nullptr );
	l->GetMotion().velocity.Set( 1.0f, 0.0f, 0.0f );
	l->Update( 1500 );
	EXPECT_FALSE( l->IsFinished() );
	// Half a second at speed 1.
	EXPECT_NEAR( l->GetMotion().worldPosition.x, 0.5f, 1e-4f );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 0u );
	l->Update( 2000 );
	EXPECT_TRUE( l->IsFinished() );
	// The manager is shared beyond this test, so the lights that filled it have to go back.
	for ( HQLIGHT h : filler ) {
		Q_LightManager::DestroyLight( h );
	}
}

TEST_F( TrailLightTest, AlphaScalesIntensityAndSizeScalesRange ) {
	// Each scale touches one value only: alpha 0.5 turns 0.8 into 0.4 and leaves the range, size 2
	// turns 4 into 8 and leaves the intensity.
	struct Case {
		float alpha, size, intensity, range;
	} const cases[] = { { 1.0f, 1.0f, 0.8f, 4.0f }, { 0.5f, 1.0f, 0.4f, 4.0f }, { 1.0f, 2.0f, 0.8f, 8.0f }, { 0.5f, 2.0f, 0.4f, 8.0f } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( testing::Message() << c.alpha << " " << c.size );
		Q_Effect *fx = Effect( LightEffect( { LightKey( 0.0f, 1 ) } ) );
		// Both scales are set on the effect before its light starts.
		fx->SetAlpha( c.alpha );
		fx->SetSizeScale( c.size );
		Q_LightElement *l = StartLight( fx );
		l->Update( 1100 );
		const Q_Light *light = Q_LightManager::GetLight( l->GetLight() );
		ASSERT_NE( light, nullptr );
		EXPECT_FLOAT_EQ( light->intensity, c.intensity );
		EXPECT_FLOAT_EQ( light->range, c.range );
		// Ends this round's light before the next one. The element itself stays taken until
		// TearDown, so the four rounds use four of the eight.
		l->Finish( 1100, 1100, -1, false );
	}
}

TEST_F( TrailLightTest, ALoopingLightRestarts ) {
	struct Case {
		// With a life of 1000 ms, 1500 ms after the start is one pass and a half, and the new pass
		// begins at 2000, where the first ended. After 2500 ms more than two passes have gone by,
		// and the light begins afresh at the current time.
		uint32_t at, start;
	} const cases[] = { { 1000 + 2500, 1000 + 2500 }, { 1000 + 1500, 1000 + 1000 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.at );
		Q_LightElement *l = StartLight( Effect( LightEffect( { LightKey( 0.0f, 1 ) }, 1 ) ) );
		l->Update( c.at );
		EXPECT_FALSE( l->IsFinished() );
		EXPECT_EQ( l->GetStartTime(), c.start );
		l->Finish( c.at, c.at, -1, false );
	}
}

TEST_F( TrailLightTest, TheSparkLightReachesTheDeviceLightSlots ) {
	// Cleared before Play, so the light calls found below come from this effect.
	Calls().Clear();
	Play( SampleEffectForm( 4 ) );
	group.Update( 1020 );
	// One update is enough for the light to be active and sent to the device.
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 1u );
	EXPECT_FALSE( Calls().Filter( gfx::OP_SETLIGHT ).empty() );
	EXPECT_FALSE( Calls().Filter( gfx::OP_LIGHTENABLE ).empty() );
	for ( uint32_t now = 1040; now <= 1700; now += 20 ) {
		group.Update( now );
		group.GetRenderList().ClearNodes();
	}
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 0u );
	// Every light element is free again although ReleaseAll was not called, so the light came back
	// when its own life ended.
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_LIGHT ), Q_ElementPools::GetCount( Q_EffectElement::TYPE_LIGHT ) );
}
