/*
 * Flies the game's projectiles from launch to release, each as a simulation record that decides
 * what happens and a presentation record copied from it for drawing. CreateProjectile rolls the
 * definition's spreads and appends to the live list; Update steps that list through Simulate,
 * which moves, tests hits, runs events and refreshes the copy; Advance carries the copies on to
 * the render time. The state field drives each step: 1 in flight, 2 after the first impact, 3
 * sliding, 4 dying, 5 released by the next Update. Game code joins in through callback slots. Init
 * comes first, as it sets the generator and resets the slots.
 */
#include "effects/Q_ProjectileSystem.h"

#include <cmath>

#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"

// Defined above the default slot objects whose addresses its constructor stores. The constructor
// must not call a slot, as those objects may not be constructed yet.
Q_ProjectileSystem g_ProjectileSystem;

namespace {

// The default objects of the slots.
class DefaultVisible : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override { p.visible = 1; }
};
// Without a game callback the ground is a flat plane at height 0.
class DefaultGround : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override { p.groundHeight = 0.0f; }
};
class DefaultLaunchAngle : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override { p.motion.launchAngle = 45.0f; }
};
class DefaultNothing : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile & ) override {}
};

DefaultVisible	   s_DefaultVisible;
DefaultGround	   s_DefaultGround;
DefaultLaunchAngle s_DefaultLaunchAngle;
DefaultNothing	   s_DefaultNothing;

// The defaults are shared static objects without state. With one for every slot, callbacks[] holds
// no null entry from construction on.
Q_ProjectileCallback *DefaultFor( int32_t slot ) {
	switch ( slot ) {
		case Q_ProjectileSystem::AFTER_STEP:
			return &s_DefaultVisible;
		case Q_ProjectileSystem::UPDATE_GROUND_HEIGHT:
			return &s_DefaultGround;
		case Q_ProjectileSystem::CHOOSE_LAUNCH_ANGLE:
			return &s_DefaultLaunchAngle;
		default:
			return &s_DefaultNothing;
	}
}

// A float as an unsigned count: at least 0, at most the largest float below 2^32 (file values may be anything).
uint32_t ToUnsigned( float v ) {
	// Written as a negated test so that NaN, which fails every comparison, also gives 0.
	if ( !( v > 0.0f ) ) {
		return 0u;
	}
	// Converting a float of 2^32 or more to uint32_t is undefined in C++, so larger values stop at
	// 4294967040 (2^32 - 256).
	return v < 4294967040.0f ? static_cast<uint32_t>( v ) : 4294967040u;
}

// The angle between two directions in radians, 0..pi; 0 when either is zero.
float AngleBetween( const Q_Vector &a, const Q_Vector &b ) {
	const float la = a.GetLength();
	const float lb = b.GetLength();
	if ( la == 0.0f || lb == 0.0f ) {
		return 0.0f;
	}
	return ArcCos( a.Dot( b ) / ( la * lb ) );
}

} // namespace

/* ==== Q_ProjectileImpact ==== */

void Q_ProjectileImpact::SetResponse( int32_t kind ) {
	// Clears every parameter first, so nothing is left over from an earlier response. The bounce
	// values mean a speed loss of 0.4 +- 0.2 and a limit of 4 bounces without spread; the stop
	// value -1 reaches ON_STOP as stopParameter.
	response = kind;
	for ( float &v : parameters ) {
		v = 0.0f;
	}
	if ( kind == BOUNCE ) {
		parameters[0] = 0.4f;
		parameters[1] = 0.2f;
		parameters[2] = 4.0f;
	} else if ( kind == STOP ) {
		parameters[0] = -1.0f;
	}
}

/* ==== Q_ProjectileDefinition ==== */

const Q_ProjectileImpact &Q_ProjectileDefinition::FindImpact( int32_t surfaceKind ) const {
	// The first entry of a kind wins, so a later duplicate has no effect. The reference points
	// into the definition and is valid as long as that is.
	for ( const Q_ProjectileImpact &i : impacts ) {
		if ( i.surfaceKind == surfaceKind ) {
			return i;
		}
	}
	return defaultImpact;
}

// How far the projectile's centre must stay above the ground. Shape 1 uses half the diagonal of
// its box, which is enough in any rotation: sizes 3, 4, 12 give the root of 2.25 + 4 + 36, which
// is 6.5.
float Q_ProjectileDefinition::GetClearance() const {
	if ( shape == 0 ) {
		return size[0];
	}
	if ( shape == 1 ) {
		const float x = size[0] * 0.5f;
		const float y = size[1] * 0.5f;
		const float z = size[2] * 0.5f;
		return SquareRoot( x * x + y * y + z * z );
	}
	return 0.0f;
}

/* ==== Q_Projectile ==== */

void Q_Projectile::Reset() {
	// The assignment below overwrites the whole record, so the list link and the id are carried
	// across it.
	Q_Projectile *const link = liveNext;
	const int32_t		keepId = id;
	*this = Q_Projectile();
	liveNext = link;
	id = keepId;
	velocity.Set( 0.0f, 0.0f, 1.0f );
	target.Set( 1.0f, 1.0f, 1.0f );
	position.Set( 0.0f, 0.0f, 0.0f );
	previousPosition.Set( 0.0f, 0.0f, 0.0f );
	impactNormal.Set( 0.0f, 0.0f, 1.0f );
}

/* ==== Q_ProjectileSystem ==== */

Q_ProjectileSystem::Q_ProjectileSystem()
	: modelManager( nullptr ), random( nullptr ), activeRandom( nullptr ), effectGroup( nullptr ), gravity( DEFAULT_GRAVITY ), nextId( 0 ),
	  commandRunner( nullptr ), soundPlayer( nullptr ), table( nullptr ), tableCount( 0 ), definitionArchive( nullptr ), liveHead( nullptr ), liveTail( nullptr ),
	  liveCount( 0 ) {
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		callbacks[i] = DefaultFor( i );
	}
	// A fixed seed, separate from the game's generator, which Init supplies later.
	presentationRandom.Seed( PRESENTATION_SEED );
	definitionPool.Init( NUM_DEFINITIONS, 0 );
	// A projectile takes two records, so at most NUM_RECORDS / 2 can be alive at once.
	recordPool.Init( NUM_RECORDS, 0 );
	modelPool.Init( NUM_MODEL_INSTANCES, MODEL_INSTANCE_GROWTH );
	impactEffects.reserve( MAX_IMPACT_EFFECTS );
	// Room for the impact effects plus, for each possible projectile, its own effect and one per
	// attachment slot, so that retiring them all at once need not reallocate the list.
	retiredEffects.reserve( MAX_IMPACT_EFFECTS + NUM_RECORDS / 2 * ( 1 + Q_ProjectileVisualKey::NUM_SLOTS ) );
}

Q_ProjectileSystem::~Q_ProjectileSystem() {
	delete[] table;
}

/*
================
Q_ProjectileSystem::Init
================
*/
void Q_ProjectileSystem::Init( Q_ModelManager *models, Q_Random *r, Q_EffectGroup *group ) {
	// Projectiles of the earlier session go first, while the callbacks and managers they were made
	// with are still in place. It also sets nextId back to 0.
	RemoveAll();
	modelManager = models;
	random = r;
	activeRandom = r;
	effectGroup = group;
	presentationRandom.Seed( PRESENTATION_SEED );
	gravity = DEFAULT_GRAVITY;
	// Callbacks set before Init are lost here, so SetCallback belongs after it.
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		callbacks[i] = DefaultFor( i );
	}
}

void Q_ProjectileSystem::SetCallback( Q_ProjectileCallback *callback, int32_t slot ) {
	// Slot 7 cannot be replaced and keeps its default object.
	if ( slot < 0 || slot >= NUM_SLOTS || slot == 7 ) {
		return;
	}
	// Null puts the default back. The object is not owned: the caller keeps it alive while it is
	// in the slot.
	callbacks[slot] = callback != nullptr ? callback : DefaultFor( slot );
}

void Q_ProjectileSystem::SetDefinition( int32_t index, const Q_ProjectileDefinition *definition ) {
	// Indices 0 to 65535 are accepted; others are ignored.
	if ( index < 0 || index > 0xFFFF ) {
		return;
	}
	// The table grows to the highest index set; the gaps are null.
	if ( callerDefinitions.size() <= static_cast<size_t>( index ) ) {
		callerDefinitions.resize( static_cast<size_t>( index ) + 1, nullptr );
	}
	// The pointer itself is stored, so the definition must outlive its entry.
	callerDefinitions[static_cast<size_t>( index )] = definition;
}

void Q_ProjectileSystem::ClearDefinitions() {
	callerDefinitions.clear();
}

// The draw behind the spreads, from -1 to 1. Without a generator it is 0, so spreads have no
// effect and base values are used. Advance switches activeRandom, so the same code draws from a
// different generator there.
float Q_ProjectileSystem::Rand() {
	return activeRandom != nullptr ? activeRandom->GetFloatInRange( -1.0f, 1.0f ) : 0.0f;
}

int32_t Q_ProjectileSystem::VariedInt( float base, float spread ) {
	// Adding 0.5 before the truncating cast rounds positive values to the nearest: base 10, spread
	// 4 and a draw of 0.4 give 12.1, so 12.
	const float v = base + Rand() * spread + 0.5f;
	// NaN fails the comparison and lands on the lower limit. The limits are the outermost floats
	// that lie inside the int32_t range, so the cast below is defined.
	if ( !( v > -2147483520.0f ) ) {
		return -2147483520;
	}
	return v < 2147483520.0f ? static_cast<int32_t>( v ) : 2147483520;
}

uint32_t Q_ProjectileSystem::VariedUnsigned( float base, float spread ) {
	const float v = base + Rand() * spread + 0.5f;
	return ToUnsigned( v );
}

// Milliseconds since launch on a clock that may wrap. Start 4294967290 and now 5 give 11 - 1 = 10,
// so the clock is taken to go from 4294967294 to 0. A start time still ahead of now also takes the
// second branch and gives a huge value, past any ordinary lifetime.
uint32_t Q_ProjectileSystem::ElapsedAt( const Q_Projectile &p, uint32_t now ) {
	return now >= p.startTime ? now - p.startTime : now - p.startTime - 1u;
}

/*
================
Q_ProjectileSystem::CreateProjectile

Two records: the simulation record gets the next id, its presentation record the one after.
================
*/
int32_t Q_ProjectileSystem::CreateProjectile( const Q_Vector &origin, int32_t index, uint32_t startTime, const Q_Vector &target ) {
	// Takes a reference on the definition, which each later failure must give back. On success the
	// simulation record holds it until Release.
	const Q_ProjectileDefinition *definition = AcquireDefinition( index );
	if ( definition == nullptr ) {
		return -1;
	}
	// A projectile needs a lifetime, at least one motion key and two free records. Checking the
	// count here is what allows both Take calls below to be dereferenced untested.
	if ( definition->lifetimeMs == 0 || definition->motionKeys.empty() || recordPool.GetFreeCount() < 2 ) {
		ReleaseDefinition( definition );
		return -1;
	}
	Q_Projectile &sim = *recordPool.Take();
	Q_Projectile &view = *recordPool.Take();
	sim.id = nextId;
	view.id = nextId + 1;
	nextId += 2;
	sim.presentation = nullptr;
	InitProjectile( sim, definition, startTime, target, origin );
	// Set after InitProjectile, whose Reset would wipe it, and before SyncPresentation, which
	// copies it. The launch callbacks have therefore run without the index, and before the
	// projectile is on the live list where FindProjectile looks.
	sim.definitionIndex = index;
	const int32_t viewId = view.id;
	view.Reset();
	view.id = viewId;
	sim.presentation = &view;
	view.simulation = &sim;
	SyncPresentation( sim );
	// onto the live list
	sim.liveNext = nullptr;
	// Appended at the tail, so Update, the saved block and the state hash all go through
	// projectiles in order of creation.
	if ( liveTail != nullptr ) {
		liveTail->liveNext = &sim;
	} else {
		liveHead = &sim;
	}
	liveTail = &sim;
	liveCount++;
	return sim.id;
}

/*
================
Q_ProjectileSystem::InitProjectile
================
*/
bool Q_ProjectileSystem::InitProjectile( Q_Projectile &p, const Q_ProjectileDefinition *definition, uint32_t startTime, const Q_Vector &target,
										 const Q_Vector &origin ) {
	const int32_t id = p.id;
	p.Reset();
	p.id = id;
	if ( definition == nullptr ) {
		return false;
	}
	p.definition = definition;
	p.startTime = startTime;
	// The first of the launch draws; motion, visual, transform, impact and event draws follow.
	// They share one generator, so adding, dropping or reordering a draw changes the outcome of
	// everything after it for the same seed.
	p.swirlDirection = random != nullptr ? static_cast<int32_t>( random->GetInt( 2 ) ) : 0;
	// the first visual's effects start where the projectile does
	p.position = origin;
	p.position.w = 1.0f;
	InitMotion( p );
	InitVisual( p );
	InitTransform( p );
	// No surface has been hit yet, so the fade times come from the impact for kind 0. HandleImpact
	// rolls them again for the real surface.
	p.impact.surfaceKind = 0;
	InitImpactState( p );
	// One number for each event kind, drawn once per flight. RunEvents computes its thresholds
	// from them at every step, and fresh draws there would move an event's time while it is
	// awaited.
	for ( float &r : p.randoms ) {
		r = Rand();
	}
	InitCollision( p );
	p.target = target;
	p.target.w = 1.0f;
	p.origin = origin;
	p.origin.w = 1.0f;
	p.position = p.previousPosition = p.nextPosition = p.origin;
	// UpdateSpin leaves the spin alone at time 0, so the starting rotation has to be set here.
	p.spin = p.transform.now.rotation;
	p.previousSpin = p.spin;
	Call( UPDATE_GROUND_HEIGHT, p );
	// Makes the two heights equal, so the first step sees no jump of the ground.
	p.previousGroundHeight = p.groundHeight;
	// Needs the speed from InitMotion and the position and target set above; the orientation in
	// turn needs the velocity.
	ComputeLaunchVelocity( p );
	UpdateOrientation( p );
	p.previousOrientation = p.orientation;
	p.state = 1;
	Call( ON_LAUNCH, p );
	Call( AFTER_STEP, p );
	return true;
}

// What the hit tests are told, from the definition's collision block and hit options.
void Q_ProjectileSystem::InitCollision( Q_Projectile &p ) {
	// Reads the definition alone and draws nothing, so LoadRecord can call it to rebuild the block
	// without disturbing the random sequence.
	const Q_ProjectileDefinition &d = *p.definition;
	p.collision.shape = d.shape;
	for ( int32_t i = 0; i < 3; i++ ) {
		p.collision.size[i] = d.size[i];
	}
	p.collision.atBone = d.atAttachment != 0;
	p.collision.bone = d.attachment;
	p.collision.collidesWithGround = d.hitOptions[0] != 0;
	p.collision.hitsBuildings = d.hitOptions[1] != 0;
	p.collision.hitsObjects = d.hitOptions[2] != 0;
	p.collision.hitsUnits = d.hitOptions[3] != 0;
	p.collision.hitsTargetWhenPassing = d.hitOptions[4] != 0;
}

// Makes a key current but leaves the speed alone; InitMotion and UpdateMotion roll or take over
// that value themselves. The key must be a valid index, as it is not checked.
void Q_ProjectileSystem::SetMotionKey( Q_Projectile &p, int32_t key ) {
	const Q_ProjectileMotionKey &k = p.definition->motionKeys[static_cast<size_t>( key )];
	p.motion.currentKey = key;
	// -1 marks the last key, after which UpdateMotion has nothing left to do.
	p.motion.nextKey = static_cast<size_t>( key + 1 ) < p.definition->motionKeys.size() ? key + 1 : -1;
	p.motion.type = k.type;
	// Types 0 to 3 become kinds 1 to 4, and type 4 becomes kind 0.
	p.motionKind = k.type == 4 ? 0 : k.type + 1;
	if ( k.type == 0 ) {
		p.motion.useLaunchAngle = k.useLaunchAngle;
		// A starting value that CHOOSE_LAUNCH_ANGLE may replace when the velocity is computed.
		p.motion.launchAngle = 45.0f;
		p.motion.variation = k.variation;
	} else if ( k.type == 4 ) {
		p.motion.turnRate = static_cast<float>( k.turnRate );
	}
}

void Q_ProjectileSystem::InitMotion( Q_Projectile &p ) {
	const Q_KeyBlockArray<Q_ProjectileMotionKey> &keys = p.definition->motionKeys;
	if ( keys.empty() ) {
		return;
	}
	p.motion.speed = ClampFloat( VariedFloat( keys[0].speed, keys[0].speedSpread ), 0.0f, 100.0f );
	SetMotionKey( p, 0 );
	// The next key's speed is rolled one key ahead, so it is already fixed when that key comes
	// into force.
	if ( p.motion.nextKey >= 0 ) {
		const Q_ProjectileMotionKey &n = keys[static_cast<size_t>( p.motion.nextKey )];
		p.motion.nextSpeed = ClampFloat( VariedFloat( n.speed, n.speedSpread ), 0.0f, 100.0f );
	}
	p.horizontalSpeed = p.motion.speed;
}

/*
================
Q_ProjectileSystem::UpdateMotion

The key in force at the elapsed time; true when it changed. A presentation record takes the rolled speeds of
its simulation record (source) and draws nothing.
================
*/
bool Q_ProjectileSystem::UpdateMotion( Q_Projectile &p, const Q_Projectile *source ) {
	if ( p.definition == nullptr || p.motion.nextKey < 0 ) {
		return false;
	}
	const Q_KeyBlockArray<Q_ProjectileMotionKey> &keys = p.definition->motionKeys;
	int32_t										  key = p.motion.currentKey;
	// Goes forward while the following key's time has been reached, so keys must be in rising
	// order of time. With keys at 0, 100 and 200 ms, an elapsed time of 150 ends on the second.
	while ( static_cast<size_t>( key + 1 ) < keys.size() && keys[static_cast<size_t>( key + 1 )].timeMs <= p.elapsed ) {
		key++;
	}
	if ( key == p.motion.currentKey ) {
		return false;
	}
	p.motion.speed = source != nullptr ? source->motion.speed : p.motion.nextSpeed;
	SetMotionKey( p, key );
	if ( p.motion.nextKey >= 0 ) {
		const Q_ProjectileMotionKey &n = keys[static_cast<size_t>( p.motion.nextKey )];
		p.motion.nextSpeed = source != nullptr ? source->motion.nextSpeed : ClampFloat( VariedFloat( n.speed, n.speedSpread ), 0.0f, 100.0f );
	}
	// The caller answers true by computing the launch velocity again, which reads the speed set
	// here.
	p.horizontalSpeed = p.motion.speed;
	return true;
}

// Rolled at launch and again at every impact, since the fade and the two random factors belong to
// the surface last hit. The fade times are in seconds, from 0 to 60.
void Q_ProjectileSystem::InitImpactState( Q_Projectile &p ) {
	const Q_ProjectileDefinition &d = *p.definition;
	const Q_ProjectileImpact	 &r = d.FindImpact( p.impact.surfaceKind );
	uint32_t					  allowed = VariedUnsigned( static_cast<float>( d.impactsBase ), static_cast<float>( d.impactsSpread ) );
	// Kept within 1 to 100: a roll of 0 becomes 1, and 250 becomes 100.
	p.impact.impactsAllowed = allowed == 0 ? 1u : ( allowed > 100 ? 100u : allowed );
	p.impact.fadeDelay = ClampFloat( VariedFloat( r.fadeDelay, r.fadeDelaySpread ), 0.0f, 60.0f );
	p.impact.fadeLength = ClampFloat( VariedFloat( r.fadeLength, r.fadeLengthSpread ), 0.0f, 60.0f );
	// randomA varies the bounce limit and randomB the sinking speed after a skid, both in
	// HandleImpact.
	p.impact.randomA = Rand();
	p.impact.randomB = Rand();
}

/* ==== transform track ==== */

/*
================
Q_ProjectileSystem::RollTransform

A key's values with their spreads rolled, in the order of the key's fields.
================
*/
void Q_ProjectileSystem::RollTransform( const Q_ProjectileTransformKey &k, Q_ProjectileTransformValues &out ) {
	auto variedVector = [this]( const Q_Vector &base, const Q_Vector &other ) {
		// One draw serves all three components, so results lie on the line through base and other:
		// -1 gives other, 0 gives base and 1 the mirror point. For base 10 and other 4 the range
		// is 4 to 16.
		const float r = Rand();
		return Q_Vector( base.x + r * ( base.x - other.x ), base.y + r * ( base.y - other.y ), base.z + r * ( base.z - other.z ) );
	};
	out.speedA = ClampFloat( VariedFloat( k.speedA, k.speedASpread ), 0.0f, 1800.0f );
	// The axis varies only when the speed has a spread. Without one no draw is made, so the number
	// of draws depends on the key's data.
	out.axisA = k.speedASpread == 0.0f ? k.axisA : variedVector( k.axisA, k.axisAOther );
	out.rotation = k.rotation;
	const Q_Quaternion identity;
	// The spread turns the base rotation about the spread's own axis, by a random part of its
	// angle either way. If either quaternion is the identity, the base is used as it is and no
	// draw is made.
	if ( k.rotation != identity && k.rotationSpread != identity ) {
		Q_Vector axis;
		float	 angle = 0.0f;
		k.rotationSpread.GetAxisAngle( axis, angle );
		Q_Quaternion turn;
		turn.SetAxisAngleVector( axis, Rand() * angle );
		out.rotation.Multiply( turn );
	}
	out.speedB = ClampFloat( VariedFloat( k.speedB, k.speedBSpread ), 0.0f, 1800.0f );
	out.axisB = k.speedBSpread == 0.0f ? k.axisB : variedVector( k.axisB, k.axisBOther );
	out.offset = variedVector( k.offset, k.offsetOther );
	out.swirlRadius = ClampFloat( VariedFloat( k.swirlRadius, k.swirlRadiusSpread ), 0.0f, 2.5f );
	const int32_t swirl = VariedInt( static_cast<float>( k.swirlSpeed ), static_cast<float>( k.swirlSpeedSpread ) );
	out.swirlSpeed = swirl < 0 ? 0 : ( swirl > 1800 ? 1800 : swirl );
	const int32_t wobble = VariedInt( static_cast<float>( k.wobbleAngle ), static_cast<float>( k.wobbleAngleSpread ) );
	// Clamped, not wrapped: 400 becomes 359, not 40.
	out.wobbleAngle = wobble < 0 ? 0 : ( wobble >= 360 ? 359 : wobble );
	out.wobbleAmplitude = ClampFloat( VariedFloat( k.wobbleAmplitude, k.wobbleAmplitudeSpread ), 0.0f, 2.5f );
	out.wobbleWavelength = ClampFloat( VariedFloat( k.wobbleWavelength, k.wobbleWavelengthSpread ), 0.0f, 6.0f );
}

void Q_ProjectileSystem::InitTransform( Q_Projectile &p ) {
	Q_ProjectileTransformState						&t = p.transform;
	const Q_KeyBlockArray<Q_ProjectileTransformKey> &keys = p.definition->transformKeys;
	t = Q_ProjectileTransformState();
	if ( keys.empty() ) {
		return;
	}
	t.currentKey = 0;
	t.nextKey = keys.size() > 1 ? 1 : -1;
	t.orientAlongPath = keys[0].orientAlongPath;
	// Rolls up to three keys: the current, the next and the one after. The third lets a
	// presentation record that crosses a key ahead of the simulation go on interpolating with
	// values the simulation will use, without drawing any.
	for ( size_t i = 0; i < 3 && i < keys.size(); i++ ) {
		RollTransform( keys[i], t.rolled[i] );
	}
	t.now = t.rolled[0];
}

/*
================
Q_ProjectileSystem::UpdateTransform

The values at the elapsed time between the current and the next key. A presentation record (source set)
takes the rolled values of its simulation record and draws nothing.
================
*/
void Q_ProjectileSystem::UpdateTransform( Q_Projectile &p, const Q_Projectile *source ) {
	Q_ProjectileTransformState &t = p.transform;
	// On the last key nothing changes any more and the values in now stay as they are.
	if ( p.definition == nullptr || t.currentKey < 0 || t.nextKey < 0 ) {
		return;
	}
	const Q_KeyBlockArray<Q_ProjectileTransformKey> &keys = p.definition->transformKeys;
	// Handles each passed key in turn, so a long step loses no part of the accumulated angles.
	while ( t.nextKey >= 0 && keys[static_cast<size_t>( t.nextKey )].timeMs <= p.elapsed ) {
		const uint32_t t0 = keys[static_cast<size_t>( t.currentKey )].timeMs;
		const uint32_t t1 = keys[static_cast<size_t>( t.nextKey )].timeMs;
		// The angle turned over the finished segment. The speed runs in a straight line between
		// the keys, so it is the mean speed times the time: 500 ms from 100 to 300 degrees a
		// second give 500 * 400 * 0.0005 = 100 degrees. This must happen before rolled[] is
		// shifted below.
		t.accumulatedA += static_cast<float>( t1 - t0 ) * ( t.rolled[0].speedA + t.rolled[1].speedA ) * 0.0005f;
		t.accumulatedB += static_cast<float>( t1 - t0 ) * ( t.rolled[0].speedB + t.rolled[1].speedB ) * 0.0005f;
		t.segmentStart = static_cast<float>( t1 ) / 1000.0f;
		t.currentKey = t.nextKey;
		t.nextKey = static_cast<size_t>( t.currentKey + 1 ) < keys.size() ? t.currentKey + 1 : -1;
		t.orientAlongPath = keys[static_cast<size_t>( t.currentKey )].orientAlongPath;
		t.rolled[0] = t.rolled[1];
		t.rolled[1] = t.rolled[2];
		// rolled[2] belongs to the key two after the current one. The simulation draws it. A
		// presentation record takes it only if its simulation record is on the same key; otherwise
		// it keeps its old value until the next copy.
		const size_t afterNext = static_cast<size_t>( t.currentKey + 2 );
		if ( afterNext < keys.size() ) {
			if ( source == nullptr ) {
				RollTransform( keys[afterNext], t.rolled[2] );
			} else if ( source->transform.currentKey == t.currentKey ) {
				t.rolled[2] = source->transform.rolled[2];
			}
		}
	}
	if ( t.nextKey < 0 ) {
		t.now = t.rolled[0];
		return;
	}
	const uint32_t					   start = keys[static_cast<size_t>( t.currentKey )].timeMs;
	const uint32_t					   end = keys[static_cast<size_t>( t.nextKey )].timeMs;
	// The fraction of the way to the next key: keys at 200 and 600 ms and an elapsed time of 300
	// give 0.25. Two keys at the same time would divide by zero and give 0.
	const float						   f = end > start ? ClampFloat( static_cast<float>( p.elapsed - start ) / static_cast<float>( end - start ), 0.0f, 1.0f ) : 0.0f;
	const Q_ProjectileTransformValues &a = t.rolled[0];
	const Q_ProjectileTransformValues &b = t.rolled[1];
	auto							   lerp = []( float x, float y, float k ) { return x + ( y - x ) * k; };
	t.now.axisA.Lerp( a.axisA, b.axisA, f );
	t.now.axisB.Lerp( a.axisB, b.axisB, f );
	t.now.offset.Lerp( a.offset, b.offset, f );
	t.now.speedA = lerp( a.speedA, b.speedA, f );
	t.now.speedB = lerp( a.speedB, b.speedB, f );
	t.now.swirlRadius = lerp( a.swirlRadius, b.swirlRadius, f );
	t.now.wobbleAmplitude = lerp( a.wobbleAmplitude, b.wobbleAmplitude, f );
	t.now.wobbleWavelength = lerp( a.wobbleWavelength, b.wobbleWavelength, f );
	// Whole numbers are interpolated as floats and then truncated, so 10 to 13 at a fraction of
	// 0.5 gives 11.
	t.now.swirlSpeed = static_cast<int32_t>( lerp( static_cast<float>( a.swirlSpeed ), static_cast<float>( b.swirlSpeed ), f ) );
	t.now.wobbleAngle = static_cast<int32_t>( lerp( static_cast<float>( a.wobbleAngle ), static_cast<float>( b.wobbleAngle ), f ) );
	t.now.rotation.Slerp( a.rotation, b.rotation, f );
}

/*
================
Q_ProjectileSystem::UpdateSpin

Spin about axis B, the base rotation, spin about axis A; frozen at the first impact.
================
*/
void Q_ProjectileSystem::UpdateSpin( Q_Projectile &p ) {
	const Q_ProjectileTransformState &t = p.transform;
	if ( t.currentKey < 0 ) {
		return;
	}
	// From the first impact on the time stands still, and with it the angles, because the
	// transform track is not advanced in those states either.
	const float seconds = static_cast<float>( p.state >= 2 ? p.firstImpactTime : p.elapsed ) / 1000.0f;
	if ( seconds == 0.0f ) {
		return;
	}
	// The part of the angle since the current key, at the mean of the key's speed and the present
	// one, plus the total of the earlier segments. With 100 degrees accumulated, a segment begun
	// at 0.5 s, a time of 1 s and speeds of 300 and 100, that is 100 + 100 = 200 degrees.
	const float	 angleA = ( seconds - t.segmentStart ) * ( t.rolled[0].speedA + t.now.speedA ) * 0.5f + t.accumulatedA;
	const float	 angleB = ( seconds - t.segmentStart ) * ( t.rolled[0].speedB + t.now.speedB ) * 0.5f + t.accumulatedB;
	Q_Quaternion spin;
	spin.SetAxisAngleDegrees( t.now.axisB, angleB );
	spin.Multiply( t.now.rotation );
	spin.RotateAboutAxisDegrees( t.now.axisA, angleA );
	p.spin = spin;
}

/*
================
Q_ProjectileSystem::UpdateOrientation

The frame of the velocity: rows right = F x up, F, up' = right x F, each normalised; kept for a zero velocity.
================
*/
void Q_ProjectileSystem::UpdateOrientation( Q_Projectile &p ) {
	Q_Vector forward( p.velocity.x, p.velocity.y, p.velocity.z );
	if ( forward.LengthSquared() == 0.0f ) {
		return;
	}
	// For a velocity of (0, 5, 0) this gives right (5, 0, 0), normalised below to (1, 0, 0), and
	// up (0, 0, 1).
	Q_Vector right = forward.Cross( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	Q_Vector up = right.Cross( forward );
	for ( Q_Vector *v : { &forward, &right, &up } ) {
		const float length = v->GetLength();
		if ( length > 0.0f ) {
			v->Set( v->x / length, v->y / length, v->z / length );
		}
	}
	p.orientation.SetIdentity();
	p.orientation.SetRows( right, forward, up );
}

/*
================
Q_ProjectileSystem::UpdateOffset

Base offset, swirl and wobble, in the frame of the flight (x right, y along the velocity, z up).
================
*/
void Q_ProjectileSystem::UpdateOffset( Q_Projectile &p ) {
	const Q_ProjectileTransformState &t = p.transform;
	// After the first impact the last offset is kept. HandleImpact relies on it to work back from
	// a position to the path.
	if ( t.currentKey < 0 || p.state >= 2 ) {
		return;
	}
	const float seconds = static_cast<float>( p.elapsed ) / 1000.0f;
	Q_Vector	local = t.now.offset;
	if ( seconds != 0.0f ) {
		if ( t.now.swirlRadius != 0.0f ) {
			// The swirl turns with time: 360 degrees a second after 0.25 s is 90 degrees, which
			// puts the whole radius on z. The swirl direction mirrors z, so the circle runs the
			// other way round.
			const float a = static_cast<float>( t.now.swirlSpeed ) * seconds * Q_DEG_TO_RAD;
			local.x += t.now.swirlRadius * TableCos( a );
			local.z += t.now.swirlRadius * TableSin( p.swirlDirection == 1 || p.swirlDirection == 2 ? -a : a );
		}
		// A wavelength of 0 means no wobble and must not reach the division.
		if ( t.now.wobbleWavelength != 0.0f ) {
			// The wobble follows the distance flown, not the time. With a wavelength of 4, a
			// distance of 1 is a quarter wave and gives the full amplitude. A wobble angle of 0
			// swings it up and down, 90 sideways.
			const float w = t.now.wobbleAmplitude * TableSin( Q_TWO_PI * p.distanceTravelled / t.now.wobbleWavelength );
			const float angle = static_cast<float>( t.now.wobbleAngle ) * Q_DEG_TO_RAD;
			local.z += w * TableCos( angle );
			local.x += w * TableSin( angle );
		}
	}
	// the frame of the velocity: right = F x up, up' = right x F, each normalised
	Q_Vector forward = p.velocity;
	// Without a velocity there is no flight frame, so the local offset is used along the world
	// axes.
	if ( forward.LengthSquared() == 0.0f ) {
		p.offset.Set( local.x, local.y, local.z );
		return;
	}
	Q_Vector right = forward.Cross( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	Q_Vector up = right.Cross( forward );
	for ( Q_Vector *v : { &forward, &right, &up } ) {
		const float length = v->GetLength();
		if ( length > 0.0f ) {
			v->Set( v->x / length, v->y / length, v->z / length );
		}
	}
	// Turns the local offset into world axes: x along right, y along the flight, z along up.
	p.offset.Set( local.x * right.x + local.y * forward.x + local.z * up.x, local.x * right.y + local.y * forward.y + local.z * up.y,
				  local.x * right.z + local.y * forward.z + local.z * up.z );
}

/*
================
Q_ProjectileSystem::ComputeLaunchVelocity

A target straight above or below (ballistic, ground-following) or on the position (straight, homing) has no
direction to fly: the projectile then rises or falls at its speed, or keeps still.
================
*/
void Q_ProjectileSystem::ComputeLaunchVelocity( Q_Projectile &p ) {
	// Aims from the current position, not the launch point, because this runs again whenever a new
	// motion key comes into force.
	const Q_Vector D( p.target.x - p.position.x, p.target.y - p.position.y, p.target.z - p.position.z );
	const float	   h = SquareRoot( D.x * D.x + D.y * D.y );
	float		   speed = p.motion.speed;
	switch ( p.motion.type ) {
		case 0:
			if ( !p.motion.useLaunchAngle ) {
				if ( p.motion.variation != 0.0f ) {
					// The draw may be of either sign: speed 20 with a variation of 0.1 gives 18 to
					// 22.
					speed = speed - Rand() * p.motion.variation * speed;
				}
				if ( h <= 0.0f || speed <= 0.0f ) {
					p.velocity.Set( 0.0f, 0.0f, D.z >= 0.0f ? speed : -speed );
					break;
				}
				// Here speed is the horizontal speed, so the distance fixes the flight time, and
				// the vertical part is chosen to meet the target at that time. With gravity -10, a
				// target 20 away and 5 up, and speed 10, t is 2 and z is 2.5 + 10 = 12.5; after 2
				// s the height is 25 - 20 = 5.
				const float t = h / speed;
				p.velocity.Set( D.x / t, D.y / t, D.z / t - gravity * t * 0.5f );
			} else {
				// The callback must run before the angle is read on the next line.
				Call( CHOOSE_LAUNCH_ANGLE, p );
				float angle = p.motion.launchAngle;
				if ( p.motion.variation != 0.0f ) {
					const float u = random != nullptr ? random->GetFloatInRange( 0.0f, p.motion.variation ) : 0.0f;
					angle = angle - u * angle;
				}
				const float c = TableCos( angle * Q_DEG_TO_RAD );
				const float s = TableSin( angle * Q_DEG_TO_RAD );
				// With a given angle, the launch speed is solved from the parabola through the
				// target. For gravity -10, a level target 10 away and 45 degrees, A is -500, B is
				// 5 and X is -100, so the launch speed is 10. The key's speed plays no part.
				const float A = gravity * h * h * 0.5f;
				float		B = s * c * h;
				if ( D.z != 0.0f ) {
					B -= D.z * c * c;
				}
				const float X = B != 0.0f ? A / B : A;
				// Downward gravity is negative and makes X negative, so the root is taken of its
				// size.
				const float launch = SquareRoot( X < 0.0f ? -X : X );
				Q_Vector	flat( D.x, D.y, 0.0f );
				if ( h > 0.0f ) {
					flat.Set( D.x / h, D.y / h, 0.0f );
				}
				p.velocity.Set( flat.x * c * launch, flat.y * c * launch, s * launch );
			}
			break;
		case 1:
		case 4: {
			// Straight and homing flight start alike, at the full speed toward the target; type 4
			// is then turned by Integrate.
			const float length = D.GetLength();
			if ( length <= 0.0f ) {
				p.velocity.Set( 0.0f, 0.0f, 0.0f );
			} else {
				p.velocity.Set( D.x * speed / length, D.y * speed / length, D.z * speed / length );
			}
			break;
		}
		case 2:
			if ( h <= 0.0f ) {
				p.velocity.Set( 0.0f, 0.0f, 0.0f );
			} else {
				// Flat on purpose: this type has its height set from the ground at every step.
				p.velocity.Set( D.x * speed / h, D.y * speed / h, 0.0f );
			}
			break;
		case 3: {
			const float T = static_cast<float>( p.definition->lifetimeMs ) * 0.001f;
			const float length = D.GetLength();
			if ( length <= 0.0f || T <= 0.0f ) {
				p.velocity.Set( 0.0f, 0.0f, 0.0f );
				break;
			}
			// The length cancels out, leaving pi / T. A level target 10 away and a lifetime of 2 s
			// give a speed of 15.7, enough for one full circle of diameter 10 within the lifetime.
			const float k = Q_PI * length / T / length;
			p.velocity.Set( D.y * k, -D.x * k, D.z * k );
			// From here on origin is the centre of the circle, not the launch point; Integrate
			// steers round it.
			p.origin.Set( ( p.origin.x + p.target.x ) * 0.5f, ( p.origin.y + p.target.y ) * 0.5f, ( p.origin.z + p.target.z ) * 0.5f );
			break;
		}
		default:
			// An unknown type gets a direction to face, but Integrate has no case that moves it.
			p.velocity.Set( 1.0f, 1.0f, 1.0f );
			break;
	}
	p.velocity.w = 1.0f;
}

/*
================
Q_ProjectileSystem::Steer

Turns the velocity toward a direction by at most the limit; nothing within a degree of it.
================
*/
void Q_ProjectileSystem::Steer( Q_Projectile &p, const Q_Vector &toward, float limitRadians ) {
	float a = AngleBetween( p.velocity, toward );
	// Negated so that a NaN angle also leaves the velocity untouched.
	if ( !( a > Q_DEG_TO_RAD ) ) {
		return;
	}
	a = a < limitRadians ? a : limitRadians;
	Q_Vector axis = p.velocity.Cross( toward );
	// Exactly opposite directions have no common plane to turn in, so the velocity is left as it
	// is.
	if ( axis.LengthSquared() == 0.0f ) {
		return;
	}
	Q_Quaternion q;
	// A rotation changes the direction and keeps the speed.
	q.SetAxisAngleVector( axis, a );
	q.RotateVector( p.velocity );
}

/*
================
Q_ProjectileSystem::Integrate
================
*/
void Q_ProjectileSystem::Integrate( Q_Projectile &p, float dt ) {
	// Moves nextPosition, the path without swirl and wobble; the caller adds the offset
	// afterwards. States 3 and 4 have steps of their own, 1 and 2 fly by motion type, and others
	// stand still.
	switch ( p.state ) {
		case 3:
			// Sliding loses horizontal speed at a rate of 1.3 per second: 10 becomes 8.7 in a step
			// of 0.1 s. The vertical speed set by the skid stays constant, so the projectile sinks
			// evenly.
			if ( fabsf( p.velocity.x ) >= 0.001f ) {
				p.velocity.x -= dt * p.velocity.x * 1.3f;
			}
			if ( fabsf( p.velocity.y ) >= 0.001f ) {
				p.velocity.y -= dt * p.velocity.y * 1.3f;
			}
			p.nextPosition.Set( p.nextPosition.x + p.velocity.x * dt, p.nextPosition.y + p.velocity.y * dt, p.nextPosition.z + p.velocity.z * dt );
			return;
		case 4:
			Die( p );
			return;
		case 1:
		case 2:
			break;
		default:
			return;
	}
	switch ( p.motion.type ) {
		case 0: {
			// The old velocity is kept so that the move below can use the mean of both. That makes
			// the path under constant gravity exact for any step length and in line with the
			// flight time assumed at launch.
			const Q_Vector old = p.velocity;
			p.velocity.z += gravity * dt;
			Call( UPDATE_TARGET, p );
			const Q_Vector d( p.target.x - p.nextPosition.x, p.target.y - p.nextPosition.y, p.target.z - p.nextPosition.z );
			// Homing needs the target within range and a positive turn rate. It steers toward the
			// horizontal direction of the target, by at most the turn rate in degrees a second: 90
			// over 0.05 s is 4.5 degrees.
			if ( d.GetLength() <= p.homingRange && p.homingTurnRate > 0.0f ) {
				const Q_Vector t( d.x, d.y, 0.0f );
				const Q_Vector flat( p.velocity.x, p.velocity.y, 0.0f );
				if ( AngleBetween( flat, t ) > Q_DEG_TO_RAD ) {
					Steer( p, t, p.homingTurnRate * dt * Q_DEG_TO_RAD );
				}
			}
			p.nextPosition.Set( p.nextPosition.x + ( old.x + p.velocity.x ) * 0.5f * dt, p.nextPosition.y + ( old.y + p.velocity.y ) * 0.5f * dt,
								p.nextPosition.z + ( old.z + p.velocity.z ) * 0.5f * dt );
			break;
		}
		case 1:
			p.nextPosition.Set( p.nextPosition.x + p.velocity.x * dt, p.nextPosition.y + p.velocity.y * dt, p.nextPosition.z + p.velocity.z * dt );
			break;
		case 2:
			p.nextPosition.Set( p.nextPosition.x + p.velocity.x * dt, p.nextPosition.y + p.velocity.y * dt, p.nextPosition.z + p.velocity.z * dt );
			// Brought forward before the callback, so that it sees the new place when it gives the
			// ground height.
			p.position = p.nextPosition;
			Call( UPDATE_GROUND_HEIGHT, p );
			// The height comes from the ground alone: size[0] above it, with a small gap.
			p.nextPosition.z = p.groundHeight + p.definition->size[0] + 0.01f;
			Call( ON_GROUND_STEP, p );
			Call( PLACE_MARK, p );
			break;
		case 3: {
			// A direction at right angles to the radius from the centre in origin, with z drawn
			// toward the target's height. The speed is kept.
			Q_Vector	d( p.origin.y - p.nextPosition.y, -( p.origin.x - p.nextPosition.x ), p.target.z - p.nextPosition.z );
			const float speed = p.velocity.GetLength();
			const float length = d.GetLength();
			if ( length > 0.0f ) {
				p.velocity.Set( d.x * speed / length, d.y * speed / length, d.z * speed / length );
			}
			p.nextPosition.Set( p.nextPosition.x + p.velocity.x * dt, p.nextPosition.y + p.velocity.y * dt, p.nextPosition.z + p.velocity.z * dt );
			break;
		}
		case 4: {
			// Refreshes a target that may have moved before steering toward it.
			Call( UPDATE_TARGET, p );
			const Q_Vector t( p.target.x - p.nextPosition.x, p.target.y - p.nextPosition.y, p.target.z - p.nextPosition.z );
			Steer( p, t, p.motion.turnRate * dt * Q_DEG_TO_RAD );
			p.nextPosition.Set( p.nextPosition.x + p.velocity.x * dt, p.nextPosition.y + p.velocity.y * dt, p.nextPosition.z + p.velocity.z * dt );
			break;
		}
		default:
			break;
	}
	// Feeds the wobble and the distance events. States 3 and 4 return earlier, so sliding adds
	// nothing.
	p.distanceTravelled += p.velocity.GetLength() * dt;
}

/*
================
Q_ProjectileSystem::Die

Waits the fade delay, fades over the fade length, then ends (state 5).
================
*/
void Q_ProjectileSystem::Die( Q_Projectile &p ) {
	// Runs once a step while the state is 4, counting from deathTime, which must be set together
	// with that state.
	const Q_ProjectileImpact &r = p.definition->FindImpact( p.impact.surfaceKind );
	if ( r.options[0] != 0 ) {
		Call( ON_GROUND_STEP, p );
	}
	const uint32_t e = p.elapsed - p.deathTime;
	const float	   delay = p.impact.fadeDelay * 1000.0f;
	if ( !( static_cast<float>( e ) > delay ) ) {
		return;
	}
	// Signed 64-bit, so the subtraction cannot wrap below zero. With a death at 1000 ms, a delay
	// of 2 s and a fade of 1 s, 3500 ms gives f = 500 and alpha 0.5, and 4000 ms ends it.
	const int64_t f64 = static_cast<int64_t>( p.elapsed ) - static_cast<int64_t>( delay ) - static_cast<int64_t>( p.deathTime );
	const float	  f = f64 > 0 ? static_cast<float>( f64 ) : 0.0f;
	const float	  length = p.impact.fadeLength * 1000.0f;
	// A fade length of 0 goes to alpha 0 at once, and the test below ends it in the same step.
	p.alpha = length > 0.0f ? ClampFloat( 1.0f - f / length, 0.0f, 1.0f ) : 0.0f;
	FadeVisual( p, p.alpha );
	// a visual that could not be made ends as it would with it
	if ( f >= length ) {
		p.state = 5;
	}
}

void Q_ProjectileSystem::KeepAboveGround( Q_Projectile &p ) {
	// Lifts the path, not the drawn position. Shapes 0 and 1 keep their clearance, shape 2 is
	// treated as a point, and other shapes are left where they are.
	const int32_t shape = p.definition->shape;
	if ( shape == 0 || shape == 1 ) {
		const float floor = p.groundHeight + p.definition->GetClearance();
		p.nextPosition.z = p.nextPosition.z > floor ? p.nextPosition.z : floor;
	} else if ( shape == 2 ) {
		p.nextPosition.z = p.nextPosition.z > p.groundHeight ? p.nextPosition.z : p.groundHeight;
	}
}

void Q_ProjectileSystem::RunCommand( int32_t kind, uint32_t size, const uint8_t *command, Q_Projectile &p ) {
	// A command needs at least its four opcode bytes and may not exceed the fixed buffer; kind -1
	// means there is none.
	if ( kind == -1 || commandRunner == nullptr || size < 4 || size > Q_ProjectileImpact::COMMAND_CAPACITY ) {
		return;
	}
	// The opcode is stored low byte first: 10 02 00 00 in hex reads as 0x210. Put together byte by
	// byte, it needs no alignment and does not depend on the machine's byte order. What follows is
	// the payload, which may be empty.
	const uint32_t opcode = static_cast<uint32_t>( command[0] ) | ( static_cast<uint32_t>( command[1] ) << 8 ) |
							( static_cast<uint32_t>( command[2] ) << 16 ) | ( static_cast<uint32_t>( command[3] ) << 24 );
	commandRunner( opcode, command + 4, size - 4, p );
}

/*
================
Q_ProjectileSystem::HandleImpact
================
*/
void Q_ProjectileSystem::HandleImpact( Q_Projectile &p ) {
	// 1
	if ( p.state == 1 ) {
		// Only the first impact sets the time at which spin and offset freeze; later ones find
		// state 2.
		p.state = 2;
		p.firstImpactTime = p.elapsed;
	}
	// 2
	const Q_ProjectileImpact &r = p.definition->FindImpact( p.impactMaterial );
	p.impact.surfaceKind = r.surfaceKind;
	// Must follow the new surface kind, whose fade times it rolls, and come before the response,
	// which uses the two random factors.
	InitImpactState( p );
	// 3
	switch ( r.response ) {
		case Q_ProjectileImpact::BOUNCE: {
			// Lets the game supply impactNormal before the reflection reads it.
			Call( UPDATE_SURFACE_NORMAL, p );
			p.position = p.previousPosition;
			// Back to where the step began. The offset is taken off because nextPosition is the
			// bare path, and the next step adds it again.
			p.nextPosition.Set( p.previousPosition.x - p.offset.x, p.previousPosition.y - p.offset.y, p.previousPosition.z - p.offset.z );
			const float loss = ClampFloat( r.parameters[0] + Rand() * r.parameters[1], 0.0f, 1.0f );
			p.velocity.Set( p.velocity.x * ( 1.0f - loss ), p.velocity.y * ( 1.0f - loss ), p.velocity.z * ( 1.0f - loss ) );
			Q_Vector n = p.impactNormal;
			n.FastNormalize();
			const float speed = p.velocity.GetLength();
			if ( speed > 0.0f ) {
				Q_Vector	u( p.velocity.x / speed, p.velocity.y / speed, p.velocity.z / speed );
				// Mirrors the direction at the surface: (0.6, 0, -0.8) against a normal of (0, 0,
				// 1) gives k = -1.6 and so (0.6, 0, 0.8). The speed after the loss is put back
				// below.
				const float k = 2.0f * u.Dot( n );
				u.Set( u.x - k * n.x, u.y - k * n.y, u.z - k * n.z );
				u.FastNormalize();
				p.velocity.Set( u.x * speed, u.y * speed, u.z * speed );
			}
			KeepAboveGround( p );
			// The allowed number of bounces, rounded. randomA is new at each impact, so with a
			// spread the limit may differ from one bounce to the next. A limit of 4 lets four
			// bounces pass and ends the projectile on the fifth.
			const float	   limit = r.parameters[3] * p.impact.randomA + r.parameters[2] + 0.5f;
			const uint32_t bounceLimit = ToUnsigned( limit );
			p.bounceCount++;
			if ( p.bounceCount > bounceLimit ) {
				p.state = 4;
				p.deathTime = p.elapsed;
				p.velocity.Set( 0.0f, 0.0f, 0.0f );
			}
			break;
		}
		case Q_ProjectileImpact::SKID: {
			Call( UPDATE_SURFACE_NORMAL, p );
			const float keep = 1.0f - ( r.parameters[0] + Rand() * r.parameters[1] );
			p.velocity.Set( p.velocity.x * keep, p.velocity.y * keep, p.velocity.z * keep );
			Q_Vector n = p.impactNormal;
			n.FastNormalize();
			const float speed = p.velocity.GetLength();
			Q_Vector	u = p.velocity;
			if ( speed > 0.0f ) {
				u.Set( u.x / speed, u.y / speed, u.z / speed );
			}
			const float k = 2.0f * u.Dot( n );
			u.Set( u.x - k * n.x, u.y - k * n.y, u.z - k * n.z );
			u.FastNormalize();
			// Degrees between the mirrored direction and the normal: 0 leaves straight off the
			// surface, 90 runs along it. With a threshold of 20, anything under 70, thus leaving
			// at more than 20 degrees, sticks.
			const float	   angle = AngleBetween( u, n ) / Q_DEG_TO_RAD;
			const uint32_t threshold = VariedUnsigned( r.parameters[2], r.parameters[3] );
			bool		   stick = 90.0f - static_cast<float>( threshold ) > angle;
			if ( !stick ) {
				p.velocity.Set( u.x * speed, u.y * speed, u.z * speed );
				// A shallow hit skips on, unless its horizontal speed has dropped below 1.
				stick = SquareRoot( p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y ) < 1.0f;
			}
			if ( stick ) {
				// State 3 takes no further hits and does not reach the fade by itself, so the
				// projectile slides and sinks until its lifetime runs out or it is removed.
				p.state = 3;
				p.velocity.z = -( r.parameters[4] + r.parameters[5] * p.impact.randomB );
			}
			KeepAboveGround( p );
			break;
		}
		case Q_ProjectileImpact::STOP:
			// The range test comes before the cast, which would be undefined outside int32_t; such
			// values and NaN become -1.
			p.stopParameter = r.parameters[0] > -2147483520.0f && r.parameters[0] < 2147483520.0f ? static_cast<int32_t>( r.parameters[0] ) : -1;
			Call( ON_STOP, p );
			break;
		case Q_ProjectileImpact::SCATTER: {
			Q_Vector h;
			// Three separate statements fix the order of the draws; as arguments of one call their
			// order would be up to the compiler. The cross product with the velocity then gives a
			// random axis at right angles to the flight.
			h.x = Rand();
			h.y = Rand();
			h.z = Rand();
			Q_Vector axis = p.velocity.Cross( h );
			uint32_t degrees = VariedUnsigned( r.parameters[0], r.parameters[1] );
			degrees = degrees > 180 ? 180 : degrees;
			if ( axis.LengthSquared() > 0.0f ) {
				axis.FastNormalize();
				Q_Quaternion q;
				q.SetAxisAngleVector( axis, static_cast<float>( degrees ) * Q_DEG_TO_RAD );
				q.RotateVector( p.velocity );
			}
			KeepAboveGround( p );
			break;
		}
		default:
			break;
	}
	// 4
	RunCommand( r.commandKind, r.commandSize, r.command, p );
	// 5
	if ( r.sound != -1 && soundPlayer != nullptr ) {
		// The response has already run, so after a bounce this is the position from before the
		// step.
		soundPlayer( r.sound, p.position );
	}
	// 6
	if ( r.effect != -1 ) {
		StartImpactEffect( p, r.effect );
	}
	// 7
	if ( r.mark != -1 ) {
		// Set before the callback, so that PLACE_MARK can read which mark to put down.
		p.markId = r.mark;
		Call( PLACE_MARK, p );
	}
	// 8
	if ( p.state == 2 ) {
		// Counted only while still in state 2: a skid that stuck or a bounce past its limit has
		// already chosen its state. With one impact allowed, the first ends the flight.
		p.impactCount++;
		if ( p.impactCount >= p.impact.impactsAllowed ) {
			p.state = 4;
			p.deathTime = p.elapsed;
			p.velocity.Set( 0.0f, 0.0f, 0.0f );
		}
	}
}

/*
================
Q_ProjectileSystem::TestCollisions
================
*/
void Q_ProjectileSystem::TestCollisions( Q_Projectile &p ) {
	if ( p.state > 2 ) {
		return;
	}
	// Objects go before the ground, which is tested only when nothing was hit, so one step handles
	// at most one impact.
	Call( TEST_OBJECT_HIT, p );
	if ( !p.hit ) {
		Call( UPDATE_GROUND_HEIGHT, p );
		Call( TEST_GROUND_HIT, p );
	}
	if ( p.hit ) {
		HandleImpact( p );
		// Cleared after handling, or the next step would treat the same hit as a new one.
		p.hit = 0;
	}
}

/*
================
Q_ProjectileSystem::RunEvents
================
*/
void Q_ProjectileSystem::RunEvents( Q_Projectile &p ) {
	for ( const Q_ProjectileEvent &e : p.definition->events ) {
		if ( e.commandKind == -1 ) {
			continue;
		}
		bool run = false;
		if ( e.kind == 0 ) {
			const float	   v = e.base + e.spread * p.randoms[0] + 0.5f;
			// Event times round to whole seconds: 2.2 + 0.5 is cut to 2, so 2000 ms.
			const uint32_t T = ToUnsigned( v ) * 1000u;
			run = p.previousElapsed <= T && T <= p.elapsed;
		} else if ( e.kind == 1 ) {
			const float	   v = e.base + e.spread * p.randoms[1] + 0.5f;
			const uint32_t P = ToUnsigned( v ) * 1000u;
			// a period that rounds to 0 never fires
			run = P > 0 && p.previousElapsed / P < p.elapsed / P;
		} else if ( e.kind == 2 ) {
			const float D = e.base + e.spread * p.randoms[2];
			const float d = p.position.Distance( p.target );
			run = d <= D && d + p.distanceTravelled > D;
		}
		if ( run ) {
			RunCommand( e.commandKind, e.commandSize, e.command, p );
		}
	}
}

/*
================
Q_ProjectileSystem::Simulate
================
*/
void Q_ProjectileSystem::Simulate( Q_Projectile &p, uint32_t now ) {
	p.simulating = 1;
	p.elapsed = ElapsedAt( p, now );
	// No time has passed, so nothing moves and no callback runs; repeated calls with the same time
	// are harmless.
	if ( p.elapsed == p.previousElapsed ) {
		return;
	}
	const float dt = static_cast<float>( p.elapsed - p.previousElapsed ) / 1000.0f;
	// A new motion key starts a fresh flight toward the target from the present position.
	if ( UpdateMotion( p, nullptr ) ) {
		ComputeLaunchVelocity( p );
	}
	UpdateVisual( p );
	// The track stops at the first impact, which keeps the frozen spin constant.
	if ( p.state < 2 ) {
		UpdateTransform( p, nullptr );
	}
	AnimateModel( p );
	// Kept before anything moves: a bounce puts the projectile back to previousPosition.
	p.previousPosition = p.position;
	p.previousGroundHeight = p.groundHeight;
	p.previousSpin = p.spin;
	p.previousOrientation = p.orientation;
	Integrate( p, dt );
	// Orientation and offset are built on the velocity, so they follow Integrate.
	UpdateOrientation( p );
	UpdateSpin( p );
	UpdateOffset( p );
	// The offset is added to the path for this step only, so swirl and wobble do not build up in
	// nextPosition.
	p.position.Set( p.nextPosition.x + p.offset.x, p.nextPosition.y + p.offset.y, p.nextPosition.z + p.offset.z );
	TestCollisions( p );
	RunEvents( p );
	Call( AFTER_STEP, p );
	// Updated after RunEvents, which looks for thresholds between the previous and the present
	// time.
	p.previousElapsed = p.elapsed;
	SyncPresentation( p );
}

void Q_ProjectileSystem::SyncPresentation( Q_Projectile &p ) {
	Q_Projectile *view = p.presentation;
	if ( view == nullptr ) {
		return;
	}
	// The copy below replaces every field, so the record's own id is saved across it, and the
	// links that belong to one record are set again afterwards. Model and effect handles are
	// copied too but stay the simulation record's to release.
	const int32_t id = view->id;
	*view = p;
	view->id = id;
	view->liveNext = nullptr;
	view->gameSlot = nullptr;
	view->simulating = 0;
	view->presentation = nullptr;
	view->simulation = &p;
	// the hit lists and hit count are the simulation record's alone
	view->pierced.Clear();
	view->furtherTargets.Clear();
	view->chainCount = 0;
}

/*
================
Q_ProjectileSystem::Update
================
*/
void Q_ProjectileSystem::Update( uint32_t now ) {
	Q_Projectile *previous = nullptr;
	for ( Q_Projectile *p = liveHead; p != nullptr; ) {
		// Read before the step, because Release clears the link and returns the record to the
		// pool.
		Q_Projectile  *next = p->liveNext;
		const uint32_t e = ElapsedAt( *p, now );
		// Alive while the elapsed time is at most the lifetime. A projectile that finished its
		// fade is released here on the Update after.
		if ( p->definition == nullptr || p->definition->lifetimeMs < e || p->state == 5 ) {
			Release( p, previous );
		} else {
			Simulate( *p, now );
			// Moves on only past records that stay, so it is the true predecessor when the next
			// one is unlinked.
			previous = p;
		}
		p = next;
	}
	ReleaseFinished( impactEffects );
	ReleaseFinished( retiredEffects );
}

/*
================
Q_ProjectileSystem::Advance

The presentation step: the same motion from the last copy, no collisions, no events; what it draws comes from
the presentation generator (the next step's copy overwrites its result).
================
*/
void Q_ProjectileSystem::Advance( uint32_t now ) {
	// Rand draws from the presentation generator until the loop is done. It must be set back at
	// the end, or the next simulation step would continue on the wrong sequence.
	activeRandom = &presentationRandom;
	for ( Q_Projectile *sim = liveHead; sim != nullptr; sim = sim->liveNext ) {
		Q_Projectile *view = sim->presentation;
		if ( view == nullptr ) {
			continue;
		}
		view->simulating = 0;
		// a render time at or before the last step (a paused or lagging clock) leaves the copy where it is
		const uint32_t elapsed = ElapsedAt( *view, now );
		if ( elapsed <= view->previousElapsed ) {
			continue;
		}
		view->elapsed = elapsed;
		const float dt = static_cast<float>( view->elapsed - view->previousElapsed ) / 1000.0f;
		// Passing the simulation record makes the copy take that record's rolled speeds instead of
		// drawing its own.
		if ( UpdateMotion( *view, sim ) ) {
			ComputeLaunchVelocity( *view );
		}
		SyncVisual( *view );
		if ( view->state < 2 ) {
			UpdateTransform( *view, sim );
		}
		view->previousPosition = view->position;
		view->previousGroundHeight = view->groundHeight;
		view->previousSpin = view->spin;
		view->previousOrientation = view->orientation;
		Integrate( *view, dt );
		UpdateOrientation( *view );
		UpdateSpin( *view );
		UpdateOffset( *view );
		view->position.Set( view->nextPosition.x + view->offset.x, view->nextPosition.y + view->offset.y, view->nextPosition.z + view->offset.z );
		Call( AFTER_STEP, *view );
		// The copy goes on from here at the next render call, so several calls between two steps
		// add up rather than start over.
		view->previousElapsed = view->elapsed;
	}
	activeRandom = random;
}

// Off the live list (previous is the record before it, null at the head).
void Q_ProjectileSystem::Unlink( Q_Projectile *p, Q_Projectile *previous ) {
	// The caller must pass the true predecessor, as the list is singly linked and this is not
	// checked.
	Q_Projectile *next = p->liveNext;
	if ( previous != nullptr ) {
		previous->liveNext = next;
	} else {
		liveHead = next;
	}
	// Removing the last record moves the tail back; with a single record both ends become null.
	if ( liveTail == p ) {
		liveTail = previous;
	}
	p->liveNext = nullptr;
	liveCount--;
}

// Off the live list, its resources released (the release callback first), its definition reference dropped and
// both records back in the pool.
void Q_ProjectileSystem::Release( Q_Projectile *p, Q_Projectile *previous ) {
	Unlink( p, previous );
	// Done while the record still has its id, definition and presentation record for the release
	// callback to read.
	ReleaseResources( *p );
	ReleaseDefinition( p->definition );
	Q_Projectile *view = p->presentation;
	p->id = -1;
	p->definition = nullptr;
	p->presentation = nullptr;
	recordPool.GiveBack( p );
	// The presentation record holds no definition reference of its own, so its pointer is cleared
	// without a second release.
	if ( view != nullptr ) {
		view->id = -1;
		view->definition = nullptr;
		view->simulation = nullptr;
		recordPool.GiveBack( view );
	}
}

void Q_ProjectileSystem::RemoveProjectile( int32_t id ) {
	// Released records carry id -1, so negative ids are not looked up.
	if ( id < 0 ) {
		return;
	}
	Q_Projectile *previous = nullptr;
	for ( Q_Projectile *p = liveHead; p != nullptr; previous = p, p = p->liveNext ) {
		if ( p->id == id ) {
			Release( p, previous );
			// The record is back in the pool and its link is cleared, so the walk must stop here.
			return;
		}
	}
}

Q_Projectile *Q_ProjectileSystem::FindProjectile( int32_t id ) {
	if ( id < 0 ) {
		return nullptr;
	}
	// Presentation records are not on the live list, so their ids find nothing. The pointer is
	// good until the projectile is released.
	for ( Q_Projectile *p = liveHead; p != nullptr; p = p->liveNext ) {
		if ( p->id == id ) {
			return p;
		}
	}
	return nullptr;
}

void Q_ProjectileSystem::RemoveAll() {
	while ( liveHead != nullptr ) {
		Release( liveHead, nullptr );
	}
	// the impact effects stop and finish on the retired list
	for ( HQEFFECT h : impactEffects ) {
		Retire( h );
	}
	impactEffects.clear();
	// Ids start again at 0, so an id kept from before may later name a different projectile.
	nextId = 0;
}

/*
================
Q_ProjectileSystem::AddToStateHash
================
*/
void Q_ProjectileSystem::AddToStateHash( StateHash &hash ) const {
	// Walks the simulation records in list order and leaves out the presentation records, which
	// depend on the render times. The order of the values is part of the hash, so two states
	// compare equal only if both were hashed by the same sequence.
	hash.AddFloat( gravity );
	hash.AddI32( nextId );
	hash.AddU32( liveCount );
	for ( const Q_Projectile *q = liveHead; q != nullptr; q = q->liveNext ) {
		const Q_Projectile &p = *q;
		hash.AddI32( p.id );
		hash.AddI32( p.definitionIndex );
		hash.AddI32( p.state );
		hash.AddU32( p.startTime );
		hash.AddU32( p.elapsed );
		hash.AddU32( p.previousElapsed );
		hash.AddFloat( p.distanceTravelled );
		for ( const Q_Vector *v : { &p.velocity, &p.target, &p.origin, &p.position, &p.previousPosition, &p.nextPosition, &p.impactNormal } ) {
			hash.AddFloat( v->x );
			hash.AddFloat( v->y );
			hash.AddFloat( v->z );
		}
		hash.AddU8( p.visible );
		hash.AddFloat( p.groundHeight );
		hash.AddFloat( p.previousGroundHeight );
		hash.AddI32( p.impactMaterial );
		hash.AddU8( p.groundHit );
		hash.AddU32( p.targetHandle );
		hash.AddFloat( p.homingTurnRate );
		hash.AddFloat( p.homingRange );
		hash.AddU32( p.impactCount );
		hash.AddU32( p.bounceCount );
		hash.AddU32( p.firstImpactTime );
		hash.AddU32( p.deathTime );
		hash.AddI32( p.markId );
		hash.AddI32( p.stopParameter );
		hash.AddI32( p.swirlDirection );
		// The count goes in before the handles, so that lists of different lengths do not run into
		// the fields after them.
		hash.AddU32( p.furtherTargets.count );
		for ( uint32_t k = 0; k < p.furtherTargets.count; k++ ) {
			hash.AddU32( p.furtherTargets.handles[k] );
		}
		hash.AddU32( p.chainCount );
		hash.AddU32( p.pierced.count );
		for ( uint32_t k = 0; k < p.pierced.count; k++ ) {
			hash.AddU32( p.pierced.handles[k] );
		}
		hash.AddI32( p.transform.currentKey );
		hash.AddFloat( p.transform.accumulatedA );
		hash.AddFloat( p.transform.accumulatedB );
		// Includes the keys rolled ahead, so a difference in the draws shows before those keys
		// come into force.
		for ( const Q_ProjectileTransformValues &v : p.transform.rolled ) {
			for ( float f : { v.speedA, v.speedB, v.offset.x, v.offset.y, v.offset.z, v.swirlRadius, v.wobbleAmplitude, v.wobbleWavelength } ) {
				hash.AddFloat( f );
			}
			hash.AddI32( v.swirlSpeed );
			hash.AddI32( v.wobbleAngle );
		}
		for ( float f : { p.offset.x, p.offset.y, p.offset.z, p.spin.w, p.spin.x, p.spin.y, p.spin.z } ) {
			hash.AddFloat( f );
		}
		hash.AddI32( p.motion.currentKey );
		hash.AddFloat( p.motion.speed );
		hash.AddFloat( p.motion.nextSpeed );
		hash.AddFloat( p.motion.launchAngle );
		hash.AddU32( p.impact.impactsAllowed );
		hash.AddFloat( p.impact.fadeDelay );
		hash.AddFloat( p.impact.fadeLength );
		hash.AddI32( p.impact.surfaceKind );
		hash.AddFloat( p.impact.randomA );
		hash.AddFloat( p.impact.randomB );
		for ( float r : p.randoms ) {
			hash.AddFloat( r );
		}
		hash.AddI32( p.visual.currentKey );
		hash.AddI32( p.visual.kind );
		for ( float f : p.visual.scales ) {
			hash.AddFloat( f );
		}
		// A projectile without a model adds nothing here.
		if ( p.visual.model != nullptr ) {
			p.visual.model->AddToStateHash( hash );
		}
	}
}
