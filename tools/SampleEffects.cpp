/*
 * Defines the sample particle, trail and light effects in code and serialises them into archive
 * entries. One function composes each effect from element definitions and the emitters that spawn
 * them; Emitter and ParticleKey fill the parts they have in common. SampleEffectForm picks an
 * effect by number, SampleEffectAnimation supplies the texture frames, and AddSampleEffectEntries
 * writes both sets. The forms refer to each other by index, so the order of names, enumerators and
 * pushed definitions matters.
 */
#include "tools/SampleEffects.h"

#include "tools/ArchiveWriter.h"

namespace {

// Indexed by effect number: the order must match the cases of SampleEffectForm, or an effect is
// stored under another's name.
const char *const kNames[SAMPLE_NUM_EFFECTS] = { "DustPuff", "TorchFire", "ArrowTrail", "GroundRing", "SparkLight",
												 "Sparks", "SwordShards", "MagicBolt", "TorchLight" };

// These values are offsets, added both to the first effect texture and to the first effect
// animation entry, and they also follow the order of the names in AddSampleEffectEntries.
// Reordering them means reordering all three.
enum {
	ANIMATION_DUST,
	ANIMATION_FLAME,
	ANIMATION_RING,
	ANIMATION_RIBBON
};

// An emitter at the effect's origin spawning definition 0 of a kind.
PathEmitterForm Emitter( const char *name, int32_t kind, uint32_t mode, uint32_t count ) {
	PathEmitterForm e;
	e.emitter.name = ByteSink::Widen( name );
	e.emitter.spawnedKind = kind;
	e.emitter.emissionMode = mode;
	e.emitter.count = count;
	EmitterKeyForm key;
	key.definitionCount = 1;
	// Definition 0 is the first form the effect pushes to the list of the spawned kind. The
	// callers pass 2 with particles, 4 with trails and 5 with lights.
	key.definitions[0] = 0;
	e.emitter.keys.push_back( key );
	// There is one key and one path key from the start, because the effects adjust keys[0] and
	// path[0] directly.
	e.path.push_back( PathKeyForm() );
	return e;
}

ParticleKeyForm ParticleKey( float time, float size, uint32_t color, uint32_t animation ) {
	ParticleKeyForm k;
	k.time = time;
	// Only the first two sizes are set; SwordShards, which spawns models, fills its key by hand to
	// set the third.
	k.size[0] = k.size[1] = size;
	k.color = color;
	k.uv = SampleEffectAnimation( animation );
	return k;
}

// 0: a burst of 12 dust particles thrown out of a small sphere, growing from 0.3 to 1.0 and fading.
EffectForm DustPuff() {
	EffectForm e;
	e.duration = 1000;
	ParticleForm p;
	p.element.name = u"dust";
	// Lifetime and range add up to the effect's duration, 800 + 200 = 1000, as they do in Sparks
	// with 1200 + 300 = 1500.
	p.element.lifetime = 800;
	p.element.lifetimeRange = 200;
	MotionKeyForm drift;
	drift.gravityFactor = 0.1f;
	drift.drag = 1.5f;
	p.element.motion.keys.push_back( drift );
	// The top byte of the colour is the alpha: it falls from 0xC0 (192) to 0 while the other three
	// bytes stay the same, so the dust fades without changing hue.
	p.keys.push_back( ParticleKey( 0.0f, 0.3f, 0xC0A08860u, ANIMATION_DUST ) );
	p.keys.push_back( ParticleKey( 1.0f, 1.0f, 0x00A08860u, ANIMATION_DUST ) );
	e.particles.push_back( p );
	PathEmitterForm emitter = Emitter( "puff", 2, 2, 12 );
	emitter.emitter.keys[0].speed = 1.5f;
	emitter.emitter.keys[0].speedVariance = 0.5f;
	emitter.emitter.keys[0].spawnShape = 4;
	emitter.emitter.keys[0].radius = 0.3f;
	emitter.emitter.keys[0].directionMode = 2;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 1: a looping flame: additive particles rising and wandering, shrinking as they fade.
EffectForm TorchFire() {
	EffectForm e;
	e.duration = 2000;
	e.looping = 1;
	ParticleForm p;
	p.element.name = u"flame";
	p.element.lifetime = 600;
	p.element.lifetimeRange = 150;
	MotionKeyForm rise;
	// The negative factor turns gravity round, which makes the flame rise.
	rise.gravityFactor = -0.3f;
	rise.wanderDistance = 0.2f;
	rise.wanderInterval = 150;
	p.element.motion.keys.push_back( rise );
	// The loop variable is a copy, so the additive flag, which ParticleKey does not take, can be
	// set before the key is stored.
	for ( ParticleKeyForm k : { ParticleKey( 0.0f, 0.25f, 0xFFFFC040u, ANIMATION_FLAME ),
								ParticleKey( 1.0f, 0.1f, 0x00FF6010u, ANIMATION_FLAME ) } ) {
		k.additive = 1;
		p.keys.push_back( k );
	}
	e.particles.push_back( p );
	PathEmitterForm emitter = Emitter( "flame", 2, 0, 30 );
	emitter.emitter.keys[0].interval = 50;
	emitter.emitter.keys[0].speed = 0.5f;
	emitter.emitter.keys[0].speedVariance = 0.2f;
	emitter.emitter.keys[0].coneAngleZ = 0.3f;
	emitter.emitter.keys[0].coneAngleX = 0.3f;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 2: a two-sided ribbon behind a trail flying along x at 3 a second; the segments stay where they are laid
// and thin and fade over 400 ms, each showing the whole texture.
EffectForm ArrowTrail() {
	EffectForm e;
	e.duration = 1500;
	TrailSegmentForm segment;
	segment.element.name = u"ribbon segment";
	segment.element.lifetime = 400;
	segment.element.motion.inheritVelocity = 0;
	// The first key keeps the form's default time and colour; the second sets the end of the life,
	// with zero width and zero alpha.
	TrailSegmentKeyForm wide, thin;
	wide.width = 0.12f;
	thin.time = 1.0f;
	thin.width = 0.0f;
	thin.color = 0x00FFFFFFu;
	segment.keys = { wide, thin };
	e.trailSegments.push_back( segment );
	TrailForm trail;
	trail.element.name = u"ribbon";
	trail.element.lifetime = 1500;
	trail.mode = 1;
	trail.sideCount = 2;
	trail.texturePerSegment = 1;
	TrailKeyForm key;
	// A segment every 40 ms at 3 units a second puts them 0.12 apart. With 400 ms of life about 10
	// exist at once, a ribbon of about 1.2 units.
	key.segmentInterval = 40;
	key.definitionCount = 1;
	key.definitions[0] = 0;
	key.uv = SampleEffectAnimation( ANIMATION_RIBBON );
	trail.keys.push_back( key );
	e.trails.push_back( trail );
	PathEmitterForm emitter = Emitter( "trail", 4, 2, 1 );
	emitter.emitter.keys[0].speed = 3.0f;
	// The quaternion is stored with w first: w = cos 45° and z = -sin 45° make a turn of -90°
	// about z, which takes (0, 1, 0) to (1, 0, 0).
	emitter.path[0].rotation[0] = 0.70710678f; // the launch axis turned from y to x
	emitter.path[0].rotation[3] = -0.70710678f;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 3: one flat ring on the ground, spinning as it grows and fades.
EffectForm GroundRing() {
	EffectForm e;
	e.duration = 1200;
	ParticleForm p;
	p.element.name = u"ring";
	// As long as the effect's duration, so the single ring grows from 0.5 to 2.0 over the whole
	// effect.
	p.element.lifetime = 1200;
	MotionKeyForm spin;
	spin.orientationMode = 4;
	spin.spinRate = 0.5f;
	p.element.motion.keys.push_back( spin );
	p.keys.push_back( ParticleKey( 0.0f, 0.5f, 0xFFE0D090u, ANIMATION_RING ) );
	p.keys.push_back( ParticleKey( 1.0f, 2.0f, 0x00E0D090u, ANIMATION_RING ) );
	e.particles.push_back( p );
	e.pathEmitters.push_back( Emitter( "ring", 2, 2, 1 ) );
	return e;
}

// 4: a point light flaring orange and going out.
EffectForm SparkLight() {
	EffectForm e;
	e.duration = 500;
	LightForm light;
	light.element.name = u"spark";
	light.element.lifetime = 500;
	light.loop = 0;
	LightKeyForm on, off;
	on.diffuse[0] = 1.0f;
	on.diffuse[1] = 0.6f;
	on.diffuse[2] = 0.2f;
	on.range = 6.0f;
	off.time = 1.0f;
	off.intensity = 0.0f;
	off.diffuse[0] = off.diffuse[1] = off.diffuse[2] = 0.0f;
	// The range stays at 6 in both keys, so the light goes out through intensity and colour and
	// does not shrink.
	off.range = 6.0f;
	light.keys = { on, off };
	e.lights.push_back( light );
	e.pathEmitters.push_back( Emitter( "spark", 5, 2, 1 ) );
	return e;
}

// 5: a burst of 16 small additive particles thrown up and out, bouncing on the ground (at most 3 times).
EffectForm Sparks() {
	EffectForm e;
	e.duration = 1500;
	ParticleForm p;
	p.element.name = u"spark";
	p.element.lifetime = 1200;
	p.element.lifetimeRange = 300;
	p.element.motion.collisionResponse = 2;
	p.element.motion.bounceLimit = 3;
	p.element.motion.bounceDamping = 0.3f;
	MotionKeyForm fall;
	fall.gravityFactor = 1.0f;
	p.element.motion.keys.push_back( fall );
	// The green and blue bytes fall along with the alpha, so the sparks turn from pale yellow to
	// orange as they vanish.
	for ( ParticleKeyForm k : { ParticleKey( 0.0f, 0.12f, 0xFFFFE080u, ANIMATION_RING ), ParticleKey( 1.0f, 0.05f, 0x00FF8020u, ANIMATION_RING ) } ) {
		k.additive = 1;
		p.keys.push_back( k );
	}
	e.particles.push_back( p );
	PathEmitterForm emitter = Emitter( "sparks", 2, 2, 16 );
	emitter.emitter.keys[0].speed = 4.0f;
	emitter.emitter.keys[0].speedVariance = 1.0f;
	emitter.emitter.keys[0].coneAngleZ = 1.2f;
	emitter.emitter.keys[0].coneAngleX = 1.2f;
	// Here w and x are both 0.7071, a turn of +90° about x, which takes (0, 1, 0) to (0, 0, 1).
	// SwordShards uses the same turn.
	emitter.path[0].rotation[0] = 0.70710678f; // the cone's axis turned from y up to z
	emitter.path[0].rotation[1] = 0.70710678f;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 6: "sword shards": four small copies of the sword model (entry 25) flung up, tumbling and falling.
EffectForm SwordShards() {
	EffectForm e;
	e.duration = 1500;
	ParticleForm p;
	p.element.name = u"sword shards";
	p.element.lifetime = 1200;
	p.element.motion.randomInitialSpin = 1;
	MotionKeyForm tumble;
	tumble.gravityFactor = 1.0f;
	tumble.spinRate = 1.5f;
	tumble.spinRateVariance = 1.0f;
	p.element.motion.keys.push_back( tumble );
	ParticleKeyForm shard;
	// With this source the key names a model instead of a texture animation, which is why it does
	// not come from ParticleKey.
	shard.source = 1;
	shard.model = 25;
	shard.size[0] = shard.size[1] = 0.5f;
	shard.size[2] = 0.3f;
	p.keys.push_back( shard );
	e.particles.push_back( p );
	PathEmitterForm emitter = Emitter( "shards", 2, 2, 4 );
	emitter.emitter.keys[0].speed = 3.0f;
	emitter.emitter.keys[0].coneAngleZ = 0.8f;
	emitter.emitter.keys[0].coneAngleX = 0.8f;
	emitter.path[0].rotation[0] = 0.70710678f;
	emitter.path[0].rotation[1] = 0.70710678f;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 7: "magic bolt": a 4-sided additive tube homing from the effect's origin on its target point, its
// segments leaving at 4 a second; it lasts while its emitter emits (2 s).
EffectForm MagicBolt() {
	EffectForm e;
	e.duration = 2000;
	TrailSegmentForm segment;
	segment.element.name = u"bolt segment";
	segment.element.lifetime = 1000;
	segment.element.motion.inheritVelocity = 0;
	TrailSegmentKeyForm core;
	core.width = 0.12f;
	core.color = 0xFFA0C0FFu;
	core.additive = 1;
	// Copied after the core is complete, so that colour and additive blending carry over; only the
	// time and the width, 0.12 to 0.08, differ.
	TrailSegmentKeyForm end = core;
	end.time = 1.0f;
	end.width = 0.08f;
	segment.keys = { core, end };
	e.trailSegments.push_back( segment );
	TrailForm trail;
	trail.element.name = u"bolt";
	trail.element.lifetime = 2000;
	trail.mode = 2;
	trail.segmentDirectionMode = 0;
	trail.continuous = 1;
	trail.sideCount = 4;
	TrailKeyForm key;
	// Segments 40 ms apart with 1000 ms of life make about 25 at once, and at 4 units a second
	// each can travel about 4 units.
	key.segmentInterval = 40;
	key.segmentSpeed = 4.0f;
	key.definitionCount = 1;
	key.definitions[0] = 0;
	key.uv = SampleEffectAnimation( ANIMATION_RIBBON );
	trail.keys.push_back( key );
	e.trails.push_back( trail );
	PathEmitterForm emitter = Emitter( "bolt", 4, 1, 1 );
	// The bolt lasts as long as its emitter emits, so this has to agree with the effect's duration
	// and the trail's lifetime.
	emitter.emitter.lifetime = 2000;
	emitter.emitter.keys[0].speed = 0.0f;
	e.pathEmitters.push_back( emitter );
	return e;
}

// 8: the torch fire with a flickering orange point light above it (intensity 1.0, 0.6, 1.0 every 300 ms).
EffectForm TorchLight() {
	// Starting from the finished torch means that changes to TorchFire show up here too. Its
	// particle and the light below are both definition 0, each in the list of its own kind.
	EffectForm e = TorchFire();
	LightForm  light;
	light.element.name = u"torch glow";
	light.element.lifetime = 300;
	light.loop = 1;
	LightKeyForm key;
	key.diffuse[0] = 1.0f;
	key.diffuse[1] = 0.7f;
	key.diffuse[2] = 0.3f;
	key.range = 5.0f;
	// The copies share colour and range. The first and last keys are equal, so the loop closes
	// without a jump; the dim key at 0.5 falls 150 ms into the 300 ms cycle.
	LightKeyForm dim = key, bright = key;
	dim.time = 0.5f;
	dim.intensity = 0.6f;
	bright.time = 1.0f;
	light.keys = { key, dim, bright };
	e.lights.push_back( light );
	PathEmitterForm emitter = Emitter( "glow", 5, 0, 1 );
	emitter.emitter.keys[0].speed = 0.0f;
	emitter.path[0].position[2] = 0.4f;
	e.pathEmitters.push_back( emitter );
	return e;
}

} // namespace

/*
============
SampleEffectAnimation
============
*/
UVAnimationRecord SampleEffectAnimation( uint32_t i ) {
	UVAnimationRecord r;
	r.texture = SAMPLE_EFFECT_FIRST_TEXTURE + i;
	switch ( i ) {
		case ANIMATION_DUST: // 2 x 2 frames, once
			// Four frames of 200 ms take 800 ms, the dust's base lifetime. The flame's three
			// frames take 300 ms, so they run twice in its base lifetime of 600 ms.
			r.frameCount = 4;
			r.columns = 2;
			r.cellWidth = r.cellHeight = 0.5f;
			r.frameTime = 200;
			break;
		case ANIMATION_FLAME: // 3 frames across, looping
			r.frameCount = 3;
			r.columns = 3;
			r.cellWidth = 1.0f / 3.0f;
			r.frameTime = 100;
			r.playbackMode = 1;
			break;
		default: // the whole texture
			break;
	}
	return r;
}

EffectForm SampleEffectForm( int index ) {
	switch ( index ) {
		case 0:
			return DustPuff();
		case 1:
			return TorchFire();
		case 2:
			return ArrowTrail();
		case 3:
			return GroundRing();
		case 5:
			return Sparks();
		case 6:
			return SwordShards();
		case 7:
			return MagicBolt();
		case 8:
			return TorchLight();
		default:
			// Number 4 arrives here along with every number that has no case, so a new effect
			// needs its own case as well as a name and a higher count.
			return SparkLight();
	}
}

/*
============
AddSampleEffectEntries
============
*/
void AddSampleEffectEntries( const std::string &kind, ArchiveWriter &writer ) {
	if ( kind == "Effects" ) {
		for ( int i = 0; i < SAMPLE_NUM_EFFECTS; i++ ) {
			const std::vector<uint8_t> bytes = EffectDefinitionBytes( SampleEffectForm( i ) );
			// The loop index is at once the entry number, the name's index and the effect number,
			// which keeps the three in step.
			writer.SetEntry( i, std::string( "Effects\\" ) + kNames[i] + ".eft", bytes.data(), bytes.size() );
		}
	} else if ( kind == "UVAs" ) {
		const char *const names[SAMPLE_NUM_EFFECT_ANIMATIONS] = { "Dust", "Flame", "Ring", "Ribbon" };
		for ( uint32_t i = 0; i < SAMPLE_NUM_EFFECT_ANIMATIONS; i++ ) {
			const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, SampleEffectAnimation( i ) );
			// The entry is offset from the first animation while the record's texture is offset
			// from the first texture, both by the same i.
			writer.SetEntry( static_cast<int>( SAMPLE_EFFECT_FIRST_ANIMATION + i ), std::string( "UVAs\\Effect" ) + names[i] + ".uva",
							 bytes.data(), bytes.size() );
		}
	}
}
