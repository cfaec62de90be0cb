/*
 * Builds small effects, single particles and bare motion records, steps them through chosen
 * millisecond times and checks positions, sizes and the device calls a recorder kept. The particle
 * tests play a form, take a particle from the pool and Init it against the played effect's
 * definition record. The render tests fill the group's list through Update or AddToRenderList,
 * clear the recorded calls, then read the indexed draws that Render made. Pools and group are
 * shared state, so the tests that play an effect per case return their particle and release the
 * group before the next case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/effects/engine/EffectPlayFixture.h"

namespace {

// A bare element of any type with the counts a test gives it; it records what the renderer asked.
struct FakeElement : Q_EffectElement {
	int		 type = TYPE_PARTICLE;
	// The defaults describe one quad: four corners, six indices, two triangles.
	uint32_t vertices = 4, indexCount = 6, triangles = 2;
	// Counts WriteGeometry calls, which tells a skipped element (0) from a batched one (1), since
	// the fake leaves the buffers untouched.
	int		 writes = 0;

	int		 GetType() const override { return type; }
	void	 Update( uint32_t ) override {}
	void	 GetRenderState( uint32_t, Q_EffectBatch &key ) override { key.tint = 0xFF000000u; }
	void	 WriteGeometry( Q_EffectVertex *, uint16_t *, uint32_t ) override { writes++; }
	uint32_t GetVertexCount() const override { return vertices; }
	uint32_t GetIndexCount() const override { return indexCount; }
	uint32_t GetPrimitiveCount() const override { return triangles; }
};

// The primitive counts of the indexed draws recorded.
std::vector<uint32_t> DrawnTriangles( gfx::Recorder &calls ) {
	std::vector<uint32_t> out;
	for ( const gfx::Call &c : calls.Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ) ) {
		// Argument 2 of this recorded call is its primitive count, so { 510, 90 } reads as two
		// draws in the order they were made.
		out.push_back( c.args[2] );
	}
	return out;
}

// Files a single key in the caller's definition and returns that same object, not a copy, so
// &Motion( d, k ) is the address of the caller's d. Allocate has to come first to give keys[0] its
// storage, and FileKeys runs once the key is written.
Q_MotionDefinition &Motion( Q_MotionDefinition &m, const Q_MotionKey &key ) {
	m.keys.Allocate( 1 );
	m.keys.keys[0] = key;
	m.keys.FileKeys();
	return m;
}

} // namespace

/*
===============================================================================

	Element base and motion

===============================================================================
*/

TEST_F( EffectPlayTest, LifetimesAreScaledAndTruncated ) {
	// The middle case separates truncation from rounding: 999 * 0.5 is 499.5 and has to give 499,
	// not 500.
	struct Case {
		uint32_t lifetime;
		float	 scale;
		uint32_t expected;
	} const cases[] = { { 1000, 1.5f, 1500 }, { 999, 0.5f, 499 }, { 0, 2.0f, 0 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.lifetime );
		EffectForm form = ParticleForm1( 2, 1, 1000, c.lifetime );
		Q_Effect  *e = Play( form );
		// The scale has to be set before Init: the lifetime is read straight after it, with no
		// Update in between.
		e->SetTimeScale( c.scale );
		Q_ParticleElement *p = Q_ElementPools::TakeParticle();
		p->Init( e->GetDefinitionRecord()->GetParticle( 0 ), 1000, e, nullptr, true );
		EXPECT_EQ( p->GetLifetime(), c.expected );
		Q_ElementPools::Return( p );
		group.ReleaseAll();
	}
}

TEST_F( EffectPlayTest, SurfacesOutsideTheTableTakeTheDefaultEntry ) {
	Q_EffectElementDefinition d;
	d.actions[0] = 7;
	// A surface's entry sits one past its number, because entry 0 is the default: surface 3 reads
	// actions[4].
	d.actions[1 + 3] = 9;
	const struct {
		int32_t surface;
		int32_t expected;
	} cases[] = { { 3, 9 }, { 14, 7 }, { 15, 7 }, { -1, 7 }, { 0, 7 } };
	// Surface 3 finds its 9. The others fall back to the 7 of entry 0: -1 below the table, 14 and
	// 15 at its upper end, and 0, whose own slot the test leaves unfilled.
	for ( const auto &c : cases ) {
		EXPECT_EQ( Q_EffectElement::ActionIndex( d, c.surface ), c.expected ) << c.surface;
	}
}

TEST_F( EffectPlayTest, AFinishSpawnsAMovingEmitterOnlyBelow64Emitters ) {
	EffectForm form = ParticleForm1( 2, 1, 1000, 500 );
	form.particles[0].element.action = Q_EffectElement::ACTION_FINISH_EMITTER;
	// The default action is index 0, which names the one moving emitter pushed below.
	form.particles[0].element.actions[0] = 0;
	MovingEmitterForm moving;
	moving.emitter.spawnedKind = 2;
	moving.emitter.count = 1;
	moving.emitter.keys.push_back( form.pathEmitters[0].emitter.keys[0] );
	moving.motion.keys.push_back( MotionKeyForm() );
	form.movingEmitters.push_back( moving );
	// Both rounds have to end at 64: 63 held plus the one spawned, or 64 held and none spawned.
	for ( uint32_t held : { 63u, 64u } ) {
		SCOPED_TRACE( held );
		Q_Effect *e = Play( form );
		// Played effects already own an emitter, so the padding counts up from what is there
		// instead of adding a fixed number.
		while ( e->GetEmitterCount() < held ) {
			Q_MovingEmitter *extra = Q_EmitterPools::TakeMoving();
			ASSERT_NE( extra, nullptr );
			e->GetEmitters().Append( extra );
		}
		Q_ParticleElement *p = Q_ElementPools::TakeParticle();
		p->Init( e->GetDefinitionRecord()->GetParticle( 0 ), 1000, e, FirstEmitter( e ), true );
		p->Finish( 1600, 1500, -1, true );
		EXPECT_TRUE( p->IsFinished() );
		EXPECT_EQ( e->GetEmitterCount(), 64u );
		Q_ElementPools::Return( p );
		group.ReleaseAll();
	}
	// Nothing here returns a moving emitter by hand, so the full count shows that ReleaseAll gave
	// back the padding and the spawned one alike.
	EXPECT_EQ( Q_EmitterPools::GetFreeMovingCount(), 512u );
}

TEST_F( EffectPlayTest, MotionSteps ) {
	// gravity alone: 4.9 units in the first second
	{
		Q_MotionKey k;
		k.gravityFactor = 1.0f;
		Q_MotionDefinition d;
		Q_ElementMotion	   m;
		m.Init( &Motion( d, k ), 10000, 1000, false, true );
		// One step of a whole second has to use half the acceleration times the time squared: 0.5
		// * 9.8 = 4.9. Moving by the final speed alone would give 9.8, by the starting speed 0.
		m.Update( 2000, 0.0f, nullptr, nullptr );
		EXPECT_NEAR( m.position.z, -4.9f, 1e-4f );
		EXPECT_NEAR( m.velocity.z, -9.8f, 1e-4f );
		// the same time again changes nothing
		const Q_Vector p = m.position, v = m.velocity;
		m.Update( 2000, 0.0f, nullptr, nullptr );
		EXPECT_EQ( m.position.z, p.z );
		EXPECT_EQ( m.velocity.z, v.z );
		// Times are unsigned, so a plain 1500 - 2000 would wrap to more than four billion
		// milliseconds; an earlier time has to be caught before any such step is taken.
		m.Update( 1500, 0.0f, nullptr, nullptr ); // earlier: nothing
		EXPECT_EQ( m.position.z, p.z );
	}
	// friction larger than the speed stops, never turns back
	{
		Q_MotionKey		   k;
		Q_MotionDefinition d;
		d.collisionResponse = 6;
		d.groundFriction = 100.0f;
		Q_ElementMotion m;
		m.Init( &Motion( d, k ), 10000, 1000, false, true );
		m.velocity.Set( 1.0f, 0.0f, 0.0f );
		// A 100 ms step at friction 100 asks for far more than the speed of 1 that is left, so the
		// velocity has to end at exactly zero and the element counts as glued.
		m.Update( 1100, 0.0f, nullptr, nullptr );
		EXPECT_TRUE( m.velocity.IsZero() );
		EXPECT_TRUE( m.IsGlued() );
	}
}

TEST_F( EffectPlayTest, BouncesKeepLessSpeedUntilTheLimit ) {
	Q_MotionKey		   k;
	Q_MotionDefinition d;
	d.collisionResponse = 2;
	d.bounceDamping = 0.5f;
	d.bounceLimit = 5;
	Q_ElementMotion m;
	m.Init( &Motion( d, k ), 100000, 1000, false, true );
	// Each bounce keeps the damping times what remains of the limit: 10 * 0.5 * (1 - 1/5) = 4
	// after the first, 10 * 0.5 * (1 - 2/5) = 3 after the second, and nothing at the fifth.
	const float kept[] = { 4.0f, 3.0f, 2.0f, 1.0f, 0.0f };
	uint32_t	now = 1000;
	for ( float speed : kept ) {
		SCOPED_TRACE( speed );
		// Height and speed are set afresh each round, so only the number of earlier bounces can
		// change the result. UpdateTransform carries the new position into the world position
		// before the step.
		m.position.Set( 0.0f, 0.0f, 1.0f );
		m.velocity.Set( 0.0f, 0.0f, -10.0f );
		m.UpdateTransform();
		// In 200 ms at speed 10 the element would cover 2 units from height 1, so every step
		// crosses the ground.
		now += 200;
		m.Update( now, 0.0f, nullptr, nullptr );
		EXPECT_NEAR( m.velocity.GetLength(), speed, 1e-3f );
		EXPECT_GE( m.velocity.z, 0.0f );
		EXPECT_NEAR( m.worldPosition.z, 0.0f, 1e-4f );
	}
}

TEST_F( EffectPlayTest, AFrozenElementKeepsItsHitPoint ) {
	Q_MotionKey k;
	k.gravityFactor = 1.0f;
	Q_MotionDefinition d;
	d.collisionResponse = 5;
	Q_ElementMotion m;
	m.Init( &Motion( d, k ), 100000, 1000, false, true );
	// From height 0.5 at speed 5 the ground is met in about 0.1 s, well inside the 500 ms step.
	m.position.Set( 1.0f, 2.0f, 0.5f );
	m.velocity.Set( 1.0f, 0.0f, -5.0f );
	m.UpdateTransform();
	m.Update( 1500, 0.0f, nullptr, nullptr );
	ASSERT_TRUE( m.frozen );
	const Q_Vector hit = m.worldPosition;
	EXPECT_NEAR( hit.z, 0.0f, 1e-4f );
	// Gravity and the sideways speed of 1 would both show here if the frozen element still moved.
	for ( uint32_t t : { 1600u, 3000u } ) {
		m.Update( t, 0.0f, nullptr, nullptr );
		EXPECT_NEAR( m.worldPosition.x, hit.x, 1e-5f );
		EXPECT_NEAR( m.worldPosition.z, hit.z, 1e-5f );
	}
}

TEST_F( EffectPlayTest, WanderReturnsToZeroAtTheEndOfLife ) {
	Q_MotionKey k;
	k.wanderDistance = 1.0f;
	k.wanderInterval = 100;
	Q_MotionDefinition d;
	Q_ElementMotion	   m;
	m.Init( &Motion( d, k ), 1000, 1000, false, true );
	float largest = 0.0f;
	// Steps of 50 ms sample the middle of each 100 ms wander interval as well as its ends, and the
	// last one falls exactly on the end of life at 2000.
	for ( uint32_t t = 1050; t <= 2000; t += 50 ) {
		m.Update( t, 0.0f, nullptr, nullptr );
		largest = std::max( largest, m.orbitOffset.GetLength() );
	}
	// Without this check a motion that did not wander at all would pass the next one.
	EXPECT_GT( largest, 0.0f );
	EXPECT_NEAR( m.orbitOffset.GetLength(), 0.0f, 1e-5f );
}

/*
===============================================================================

	Particles

===============================================================================
*/

TEST_F( EffectPlayTest, ParticleCornersSizesAndFacing ) {
	EffectForm form = ParticleForm1( 2, 1, 1000, 5000 );
	form.particles[0].keys[0].size[0] = 2.0f;
	form.particles[0].keys[0].size[1] = 1.0f;
	form.particles[0].element.motion.keys[0].orientationMode = 4;
	Q_Effect		  *e = Play( form );
	Q_ParticleElement *p = Q_ElementPools::TakeParticle();
	p->Init( e->GetDefinitionRecord()->GetParticle( 0 ), 1000, e, nullptr, true );
	// mode 4 with no angles keeps the facing of a first use
	EXPECT_EQ( p->GetFacing().y, 1.0f );
	Q_EffectVertex v[4];
	uint16_t	   i[6];
	// The last argument is the first vertex's place in the shared buffer; it is added to every
	// index, hence 10 to 13 below.
	p->WriteGeometry( v, i, 10 );
	std::vector<std::pair<float, float>> corners;
	for ( const Q_EffectVertex &c : v ) {
		// The particle faces along y, so its quad lies in the xz plane, reaching half of 2 by 1
		// each way from the centre.
		EXPECT_NEAR( c.y, 0.0f, 1e-5f );
		corners.emplace_back( std::fabs( c.x ), std::fabs( c.z ) );
	}
	for ( const auto &c : corners ) {
		EXPECT_NEAR( c.first, 1.0f, 1e-5f );
		EXPECT_NEAR( c.second, 0.5f, 1e-5f );
	}
	EXPECT_NEAR( std::fabs( v[1].x - v[0].x ), 2.0f, 1e-5f ); // c0 to c1 is the width
	EXPECT_NEAR( std::fabs( v[2].z - v[0].z ), 1.0f, 1e-5f ); // c0 to c2 the height
	const uint16_t expected[6] = { 10, 11, 12, 11, 13, 12 };
	EXPECT_TRUE( std::equal( i, i + 6, expected ) );
	// taken again from the pool, it keeps the facing its last use left
	p->SetFacing( Q_Vector( 1.0f, 0.0f, 0.0f ) );
	Q_ElementPools::Return( p );
	Q_ParticleElement *again = nullptr;
	// No order of reuse is assumed: other particles go straight back until the same one turns up,
	// within 4096 tries.
	for ( uint32_t n = 0; n < 4096 && again != p; n++ ) {
		again = Q_ElementPools::TakeParticle();
		if ( again != p ) {
			Q_ElementPools::Return( again );
		}
	}
	ASSERT_EQ( again, p );
	p->Init( e->GetDefinitionRecord()->GetParticle( 0 ), 1000, e, nullptr, true );
	EXPECT_EQ( p->GetFacing().x, 1.0f );
	Q_ElementPools::Return( p );
}

TEST_F( EffectPlayTest, UniformSizesDrawSquareParticles ) {
	EffectForm form = ParticleForm1( 2, 20, 1000, 5000 );
	form.particles[0].uniformSize = 1;
	form.particles[0].randomSizePerKey = 1;
	// The two ranges differ, so sizes drawn separately for width and height would not match.
	form.particles[0].keys[0].sizeRange[0] = 0.5f;
	form.particles[0].keys[0].sizeRange[1] = 0.9f;
	Q_Effect *e = Play( form );
	group.Update( 1050 );
	group.Update( 1100 );
	const std::vector<Q_ParticleElement *> live = Particles( FirstEmitter( e ) );
	ASSERT_EQ( live.size(), 20u );
	bool varied = false;
	for ( Q_ParticleElement *p : live ) {
		EXPECT_EQ( p->GetSize().x, p->GetSize().y );
		varied = varied || p->GetSize().x != 1.0f;
	}
	// Guards against a range that is ignored, where every particle would be an equal 1 by 1.
	EXPECT_TRUE( varied );
}

TEST_F( EffectPlayTest, AModelsScaleFlagsRescalingFromATenthOff ) {
	EffectForm form = ParticleForm1( 2, 1, 1000, 5000 );
	form.particles[0].keys[0].source = 1;
	const struct {
		float scale;
		bool  rescaled;
	} cases[] = { { 2.0f, true }, { 1.05f, false }, { 0.9f, true } };
	// A scale of 0.9 is a full tenth off and counts as rescaled; 1.05 is only half that far.
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.scale );
		// For a model the third size value is the scale. The form is changed before Play because
		// each round loads it again.
		form.particles[0].keys[0].size[2] = c.scale;
		Q_Effect		  *e = Play( form );
		Q_ParticleElement *p = Q_ElementPools::TakeParticle();
		p->Init( e->GetDefinitionRecord()->GetParticle( 0 ), 1000, e, nullptr, true );
		Q_EffectBatch key;
		p->GetRenderState( 1000, key );
		EXPECT_EQ( key.model, 1 );
		EXPECT_EQ( key.depthWrite, 1 );
		Q_EffectBatch batch;
		p->DrawModel( batch );
		// Scaling the model matrix also stretches the normals, which would upset the lighting
		// unless the device normalizes them again.
		EXPECT_EQ( batch.normalizeNormals != 0, c.rescaled );
		// The length of a matrix row is the scale whatever the rotation.
		const Q_Vector row( batch.modelMatrix.m[0], batch.modelMatrix.m[1], batch.modelMatrix.m[2] );
		EXPECT_NEAR( row.GetLength(), c.scale, 1e-4f );
		Q_ElementPools::Return( p );
		group.ReleaseAll();
	}
}

/*
===============================================================================

	The render queue

===============================================================================
*/

TEST_F( EffectPlayTest, BatchesSplitWhereTheBuffersFillInDistanceOrder ) {
	EffectForm		form = ParticleForm1( 2, 300, 1000, 5000 );
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	key.spawnShape = 5;
	key.extents[0] = key.extents[1] = key.extents[2] = 6.0f;
	Play( form );
	group.Update( 1050 ); // spawned at 1000: queued from the next update on
	group.Render( 1050 );
	group.Update( 1100 );
	ASSERT_EQ( group.GetRenderCount(), 300u );
	group.SortRenderList();
	float last = 1e30f;
	// Farthest first: the distance may only fall from one node to the next.
	for ( Q_List<Q_EffectElement>::Node *n = group.GetRenderList().GetHeadNode(); n != nullptr; n = n->next ) {
		EXPECT_LE( n->data->GetCameraDistance(), last );
		last = n->data->GetCameraDistance();
	}
	Calls().Clear();
	group.Render( 1100 );
	// 255 quads fill 1020 vertices: the next would reach 1024
	EXPECT_EQ( DrawnTriangles( Calls() ), ( std::vector<uint32_t>{ 510, 90 } ) );
	EXPECT_EQ( group.GetRenderCount(), 0u );
}

TEST_F( EffectPlayTest, AlternatingTexturesCostABatchEachAndRecycleTheQueue ) {
	EffectForm form = ParticleForm1( 2, 600, 1000, 5000 );
	form.particles.push_back( form.particles[0] );
	form.particles[1].keys[0].uv.texture = 6;
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	// The definitions have to be taken in turn; random picks would put equal textures side by
	// side, and those would share a batch.
	key.randomPick = 0;
	key.definitionCount = 2;
	key.definitions[1] = 1;
	key.spawnShape = 1; // evenly along a line: sorted order alternates
	key.evenlySpaced = 1;
	key.lineLength = 600.0f;
	Play( form )->SetPosition( Q_Vector( 400.0f, 0.0f, 0.0f ) ); // all on one side of the camera
	group.Update( 1050 );
	group.Render( 1050 );
	group.Update( 1100 );
	ASSERT_EQ( group.GetRenderCount(), 600u );
	Calls().Clear();
	group.Render( 1100 );
	const std::vector<uint32_t> drawn = DrawnTriangles( Calls() );
	EXPECT_EQ( drawn.size(), 600u );
	EXPECT_EQ( Q_EffectRenderQueue::Global().GetUsedCount(), 0u );
}

TEST_F( EffectPlayTest, AModelSplitsTheSpritesAroundIt ) {
	EffectForm form = ParticleForm1( 2, 1, 1000, 5000 );
	form.particles.push_back( form.particles[0] );
	form.particles[1].keys[0].source = 1;
	Q_Effect		  *e = Play( form );
	Q_ParticleElement *made[3];
	// The model lies between the sprites, so joining these in one batch would draw the near sprite
	// before the model behind it.
	const float		   distance[3] = { 30.0f, 20.0f, 10.0f };
	for ( int n = 0; n < 3; n++ ) {
		made[n] = Q_ElementPools::TakeParticle();
		made[n]->Init( e->GetDefinitionRecord()->GetParticle( n == 1 ? 1 : 0 ), 1000, e, nullptr, true );
		// No Update runs here to work out the distance, so it is set by hand.
		made[n]->SetCameraDistance( distance[n] );
		group.AddToRenderList( made[n] );
	}
	Calls().Clear();
	group.Render( 1000 );
	EXPECT_EQ( DrawnTriangles( Calls() ), ( std::vector<uint32_t>{ 2, 2 } ) );
	for ( Q_ParticleElement *p : made ) {
		Q_ElementPools::Return( p );
	}
}

TEST_F( EffectPlayTest, LightsAndOversizedElementsAreNotDrawn ) {
	FakeElement light, huge, plain;
	light.type = Q_EffectElement::TYPE_LIGHT;
	// 1024 vertices is already too many: a batch has to stay below that number.
	huge.vertices = 1024;
	huge.indexCount = 3000;
	huge.triangles = 1000;
	group.AddToRenderList( &light );
	group.AddToRenderList( &huge );
	// The plain quad shows that skipping the other two does not end the pass.
	group.AddToRenderList( &plain );
	Calls().Clear();
	group.Render( 1000 );
	EXPECT_EQ( light.writes, 0 );
	EXPECT_EQ( huge.writes, 0 );
	EXPECT_EQ( plain.writes, 1 );
	EXPECT_EQ( DrawnTriangles( Calls() ), ( std::vector<uint32_t>{ 2 } ) );
}

TEST_F( EffectPlayTest, AnEmptyListTouchesNoState ) {
	Calls().Clear();
	group.Render( 1000 );
	EXPECT_TRUE( Calls().GetCalls().empty() );
}

TEST_F( EffectPlayTest, DrawingRestoresEveryStateItChanges ) {
	FakeElement plain;
	group.AddToRenderList( &plain );
	// The setter returns the previous mode, so setting and putting back is how the current one is
	// read.
	const uint32_t cull = Q_Rasterizer::SetCullMode( gfx::D3DCULL_CCW );
	Q_Rasterizer::SetCullMode( cull );
	const bool lighting = Q_Rasterizer::EnableLighting( true );
	group.Render( 1000 );
	EXPECT_EQ( Q_Rasterizer::SetCullMode( cull ), cull );
	EXPECT_TRUE( Q_Rasterizer::EnableLighting( lighting ) );
	// Makes sure something was drawn, as an idle Render would leave the states alone too.
	EXPECT_EQ( plain.writes, 1 );
}
