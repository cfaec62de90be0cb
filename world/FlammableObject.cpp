/*
 * Raises, decays and shows the fire of one object. AddFireValue changes the value over time,
 * clamps it and notices when a fire starts or stops; SetFireValue writes it directly. UpdateFire
 * is the periodic step: it picks the sound, deals damage, refreshes the flames and then lets the
 * value sink through AddFireValue. CreateFireEmitters has to run before flames can show or
 * SpreadFire can throw, since both work from the emitter array it builds. Effects, alerts, rain
 * and projectiles are reached through g_FireServices.
 */
#include "world/FlammableObject.h"

#include "app/GameRandom.h"
#include "app/StateHash.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

FireServices  g_FireServices = {};
FireConstants g_FireConstants = { 0, 10.0f, 30.0f };

static constexpr int32_t SOUND_FIRE_HIGH = 121;
static constexpr int32_t SOUND_FIRE_MID = 122;
static constexpr int32_t SOUND_FIRE_LOW = 123;
static constexpr float	 SOUND_FADE = 2.0f;
static constexpr float	 STEP_SECONDS = 0.1f;
static constexpr float	 TWO_PI = 6.2831855f;

FireEmitter::FireEmitter() : position( 0.0f, 0.0f, 0.0f, 1.0f ), bone( -1 ), effect( 0 ), kind( -1 ), startFraction( 0.0f ), fullFraction( 0.0f ) {}

// The emitter kind of a bone's flag word, -1 for none; 0x100 before 0x40 before 0x80.
static int32_t FireKind( uint32_t flags ) {
	if ( flags & WorldModel::BONE_FIRE_LOW ) {
		return FlammableObject::KIND_LOW;
	}
	if ( flags & WorldModel::BONE_FIRE_MID ) {
		return FlammableObject::KIND_MID;
	}
	if ( flags & WorldModel::BONE_FIRE_HIGH ) {
		return FlammableObject::KIND_HIGH;
	}
	return -1;
}

FlammableObject::FlammableObject() : emitters( nullptr ) {
	ClearFireState();
}

FlammableObject::~FlammableObject() {
	FreeFireEmitters();
}

// Sets start values without releasing anything. The emitter pointer is overwritten, so an existing
// array must go through FreeFireEmitters first, as in ResetFire; the constructor owns nothing yet.
void FlammableObject::ClearFireState() {
	fireValue = 0.0f;
	fireShown = false;
	emitterEffects = false;
	emitterCount = 0;
	emitters = nullptr;
	lastSpreadTime = 0;
	spreadInterval = 0;
	fireSourcePlayer = -1;
}

// Releases the array only. The effect handles stored in it are lost with it, which is why
// CreateFireEmitters calls KillFireEffects before this.
void FlammableObject::FreeFireEmitters() {
	delete[] emitters;
	emitters = nullptr;
	emitterCount = 0;
}

void FlammableObject::ResetFire() {
	FreeFireEmitters();
	ClearFireState();
}

/*
================
FlammableObject::AddFireValue

The one way fire grows and shrinks. A resisted increase is never below 1.0 per second. The local owner's
console hears of starts and stops; the source is the slot that started the fire, -1 once another slot feeds it.
================
*/
void FlammableObject::AddFireValue( float rate, uint32_t elapsedMs, bool resisted, int32_t source ) {
	if ( rate == 0.0f || !CanBurn() || IsDead() ) {
		return;
	}
	const bool wasBurning = fireValue > 0.0f;
	if ( resisted && rate > 0.0f ) {
		// Resistance is subtracted: a rate of 20 against 5 gives 15, while 5.5 against 5 gives
		// 0.5, which the floor lifts to 1.0.
		rate -= GetFireResistance();
		if ( rate < 1.0f ) {
			rate = 1.0f;
		}
	}
	// The rate is per second and the time in milliseconds, so 100 ms at rate 15 adds 1.5. The
	// clamp below lands on exactly 0, which the start and stop tests rely on.
	fireValue += static_cast<float>( static_cast<uint64_t>( elapsedMs ) ) * 0.001f * rate;
	const float top = GetMaxFireValue();
	if ( fireValue < 0.0f ) {
		fireValue = 0.0f;
	} else if ( fireValue > top ) {
		fireValue = top;
	}
	const bool isBurning = fireValue > 0.0f;
	const bool started = !wasBurning && isBurning;
	const bool stopped = wasBurning && !isBurning;
	if ( GetOwner() == g_PlayerManager.GetLocalPlayerSlot() ) {
		if ( started && g_FireServices.addFireAlert != nullptr ) {
			g_FireServices.addFireAlert( GetHandle() );
		} else if ( stopped && g_FireServices.removeFireAlert != nullptr ) {
			g_FireServices.removeFireAlert( GetHandle() );
		}
	}
	// Decay and rain pass -1 and so leave the source alone. Once a second slot has turned it to
	// -1, this method keeps it there until the fire goes out and is lit again.
	if ( started ) {
		fireSourcePlayer = source;
	} else if ( stopped ) {
		fireSourcePlayer = -1;
	} else if ( source != -1 && source != fireSourcePlayer ) {
		fireSourcePlayer = -1;
	}
}

// Asks neither CanBurn nor IsDead and raises no alert. A source of -1 keeps the old one.
void FlammableObject::SetFireValue( float value, int32_t source ) {
	const float top = GetMaxFireValue();
	fireValue = value < 0.0f ? 0.0f : ( value > top ? top : value );
	if ( source != -1 ) {
		fireSourcePlayer = source;
	}
}

float FlammableObject::GetFireFraction() const {
	const float top = GetMaxFireValue();
	return top > 0.0f ? fireValue / top : 0.0f;
}

/*
================
FlammableObject::UpdateFire

One 100 ms update: the fire sound by strength (stopped only when the value passes no threshold), damage,
effects, then decay and rain.
================
*/
void FlammableObject::UpdateFire() {
	UpdateFireOf( *this );
}

template <class SELF>
void FlammableObject::UpdateFireOf( SELF &self ) {
	if ( !self.CanBurn() ) {
		return;
	}
	if ( self.fireValue > self.GetFireThreshold3() ) {
		self.PlayAttachedSound( SOUND_FIRE_HIGH, SOUND_FADE );
	} else if ( self.fireValue > self.GetFireThreshold2() ) {
		self.PlayAttachedSound( SOUND_FIRE_MID, SOUND_FADE );
	} else if ( self.fireValue > self.GetFireThreshold1() ) {
		self.PlayAttachedSound( SOUND_FIRE_LOW, SOUND_FADE );
	} else {
		self.StopAttachedSound( SOUND_FADE );
	}
	if ( self.fireValue > 0.0f ) {
		// A fire value of 20 takes 2 hit points per step. Damage comes before the effects, so an
		// object that IsDead reports dead afterwards loses its flames in this same step.
		self.AddHitPoints( -( self.fireValue * STEP_SECONDS ), true );
	}
	UpdateFireEffectsOf( self );
	// A fire that reaches 0 here is still shown until the next step, when the effects pass ends
	// its flames. Rain of intensity 0.5 with a factor of 4 takes off 0.2 per step on top of the
	// decay.
	if ( self.fireValue > 0.0f ) {
		self.AddFireValue( -self.GetFireDecayRate(), 100, false, -1 );
		const float rain = g_FireServices.getRainIntensity != nullptr ? g_FireServices.getRainIntensity() : 0.0f;
		self.AddFireValue( -( rain * static_cast<float>( g_FireConstants.rainFactor ) ), 100, false, -1 );
	}
}

/*
================
FlammableObject::UpdateFireEffects

Emitters show between their start and full fractions; a band of no width is at full size.
================
*/
void FlammableObject::UpdateFireEffects() {
	UpdateFireEffectsOf( *this );
}

template <class SELF>
void FlammableObject::UpdateFireEffectsOf( SELF &self ) {
	if ( !self.CanBurn() ) {
		return;
	}
	if ( self.IsDead() ) {
		if ( self.fireShown ) {
			self.KillFireEffects();
			self.fireShown = false;
		}
		return;
	}
	self.fireShown = self.fireValue > 0.0f;
	// emitterEffects outlives the fire by one pass, so the loop below runs once more to end the
	// effects and then the flag is cleared.
	if ( !self.fireShown && !self.emitterEffects ) {
		return; // out, and every emitter without an effect already
	}
	const float f = self.GetFireFraction();
	for ( uint32_t i = 0; i < self.emitterCount; i++ ) {
		FireEmitter &e = self.emitters[i];
		if ( !self.fireShown || f < e.startFraction ) {
			if ( e.effect != 0 && g_FireServices.killEffect != nullptr ) {
				g_FireServices.killEffect( e.effect );
			}
			e.effect = 0;
			continue;
		}
		float intensity = 1.0f;
		// The width test guards the division. With start 0.2 and full 0.6, a fraction of 0.3 gives
		// 0.1 / 0.4 = 0.25.
		if ( f <= e.fullFraction && e.fullFraction > e.startFraction ) {
			intensity = ( f - e.startFraction ) / ( e.fullFraction - e.startFraction );
		}
		self.SetEmitterIntensity( i, intensity );
	}
	if ( !self.fireShown ) {
		self.emitterEffects = false;
	}
}

// Objects step their fire through their own slots.
template void FlammableObject::UpdateFireOf<Object>( Object &self );

void FlammableObject::SetEmitterIntensity( uint32_t index, float intensity ) {
	if ( index >= emitterCount ) {
		return;
	}
	FireEmitter &e = emitters[index];
	emitterEffects = true;
	// A handle of 0 means no effect yet or a refused one, so creation is tried again on the next
	// call. Intensity 0 to 1 becomes scale 0.25 to 1; 0.5 gives 0.625.
	if ( e.effect == 0 ) {
		e.effect = g_FireServices.createEffect != nullptr ? g_FireServices.createEffect( e.kind, e.position, e.rotation ) : 0u;
	}
	if ( e.effect != 0 && g_FireServices.setEffectScale != nullptr ) {
		g_FireServices.setEffectScale( e.effect, 0.25f + 0.75f * intensity );
	}
}

void FlammableObject::KillFireEffects() {
	for ( uint32_t i = 0; i < emitterCount; i++ ) {
		if ( emitters[i].effect != 0 && g_FireServices.killEffect != nullptr ) {
			g_FireServices.killEffect( emitters[i].effect );
		}
		emitters[i].effect = 0;
	}
	emitterEffects = false;
}

/*
================
FlammableObject::CreateFireEmitters

One emitter per fire bone of the current model, in bone order, at the bone's world position.
================
*/
void FlammableObject::CreateFireEmitters() {
	if ( !CanBurn() ) {
		return;
	}
	KillFireEffects();
	FreeFireEmitters();
	const WorldModel *model = GetModelInstance();
	if ( model == nullptr ) {
		return;
	}
	const uint32_t bones = model->GetBoneCount();
	uint32_t	   count = 0;
	// Counting first gives the array its exact size. A model with 70 fire bones gets emitters for
	// the first 64, and the second loop stops there.
	for ( uint32_t b = 0; b < bones; b++ ) {
		count += FireKind( model->GetBoneFlags( b ) ) != -1 ? 1u : 0u;
	}
	count = count < MAX_EMITTERS ? count : MAX_EMITTERS;
	if ( count == 0 ) {
		return;
	}
	emitters = new FireEmitter[count];
	emitterCount = count;
	uint32_t n = 0;
	for ( uint32_t b = 0; b < bones && n < count; b++ ) {
		const int32_t kind = FireKind( model->GetBoneFlags( b ) );
		if ( kind == -1 ) {
			continue;
		}
		FireEmitter &e = emitters[n++];
		Q_Vector	 local( 0.0f, 0.0f, 0.0f, 1.0f );
		model->GetBonePosition( b, local );
		// The bone position is turned by the object's orientation, then moved by its position. It
		// is stored once; new effects and thrown projectiles start from the stored value.
		orientation.RotateVector( local );
		e.position.Set( local.x + position.x, local.y + position.y, local.z + position.z );
		e.rotation = orientation;
		e.bone = static_cast<int32_t>( b );
		e.kind = kind;
	}
	RandomizeEmitterRanges();
}

/*
================
FlammableObject::RandomizeEmitterRanges

Each kind's band between its thresholds; the first emitter of a kind starts at the band's threshold.
================
*/
void FlammableObject::RandomizeEmitterRanges() {
	const float t1 = GetFireThreshold1();
	const float t2 = GetFireThreshold2();
	const float t3 = GetFireThreshold3();
	bool		seen[3] = {};
	for ( uint32_t i = 0; i < emitterCount; i++ ) {
		FireEmitter &e = emitters[i];
		float		 base, width;
		int32_t		 k;
		if ( e.kind == KIND_LOW ) {
			base = t1, width = t2 - t1, k = 0;
		} else if ( e.kind == KIND_MID ) {
			base = t2, width = t3 - t2, k = 1;
		} else {
			base = t3, width = 1.0f - t3, k = 2;
		}
		const float half = width * 0.5f;
		// With thresholds 0.1 and 0.5 the low band has width 0.4 and half 0.2. Its first emitter
		// starts at 0.1, later ones between 0.1 and 0.3, and full size follows 0.2 to 0.6 after
		// the start, capped at 1.0.
		float		start = base;
		if ( seen[k] ) {
			start += g_PresentationRandom.GetFloatInRange( 0.0f, half );
		}
		seen[k] = true;
		const float span = g_PresentationRandom.GetFloatInRange( width - half, width + half );
		e.startFraction = start;
		e.fullFraction = start + span > 1.0f ? 1.0f : start + span;
	}
}

/*
================
FlammableObject::SpreadFire

Throws count burning projectiles from random mid-band emitters, each throw's three draws in order.
================
*/
void FlammableObject::SpreadFire( uint32_t count ) {
	if ( !CanBurn() || !( GetFireFraction() > GetFireThreshold1() ) ) {
		return;
	}
	uint32_t candidates[MAX_EMITTERS];
	uint32_t candidateCount = 0;
	for ( uint32_t i = 0; i < emitterCount; i++ ) {
		if ( emitters[i].kind == KIND_MID ) {
			candidates[candidateCount++] = i;
		}
	}
	if ( candidateCount == 0 ) {
		return;
	}
	for ( uint32_t throwIndex = 0; throwIndex < count; throwIndex++ ) {
		// The draws come before the null test below, so g_ObjectRandom advances equally per throw
		// with or without a launch service. Reordering them would change which number becomes
		// distance, angle or emitter.
		const float		   d = g_ObjectRandom.GetFloatInRange( g_FireConstants.spreadMinDistance, g_FireConstants.spreadMaxDistance );
		const float		   angle = g_ObjectRandom.GetFloatInRange( 0.0f, TWO_PI );
		const FireEmitter &e = emitters[candidates[g_ObjectRandom.GetInt( candidateCount )]];
		Q_Quaternion	   turn;
		turn.SetYawPitch( angle, 0.0f );
		Q_Vector direction( 1.0f, 0.0f, 0.0f, 0.0f );
		turn.RotateVector( direction );
		const Q_Vector target( e.position.x + d * direction.x, e.position.y + d * direction.y, e.position.z + d * direction.z, 1.0f );
		if ( g_FireServices.launchProjectile == nullptr ) {
			continue;
		}
		const ObjectHandle projectile = g_FireServices.launchProjectile( SPREAD_PROJECTILE, target, e.position, NATURE_SLOT, GetHandle(), 0, 1000, 0 );
		if ( !projectile.IsNone() && g_FireServices.setProjectileIgnoredObject != nullptr ) {
			g_FireServices.setProjectileIgnoredObject( projectile, GetHandle() );
		}
	}
}

// Effect handles and the start and full fractions stay out, because they come from presentation
// services and g_PresentationRandom and can differ where the simulation agrees.
void FlammableObject::AddFireStateToHash( StateHash &hash ) const {
	hash.AddFloat( fireValue );
	hash.AddI32( fireSourcePlayer );
	hash.AddU32( lastSpreadTime );
	hash.AddU32( spreadInterval );
	hash.AddU32( emitterCount );
	for ( uint32_t i = 0; i < emitterCount; i++ ) {
		hash.AddI32( emitters[i].bone );
		hash.AddI32( emitters[i].kind );
		hash.AddFloat( emitters[i].position.x );
		hash.AddFloat( emitters[i].position.y );
		hash.AddFloat( emitters[i].position.z );
	}
}
