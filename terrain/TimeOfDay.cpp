/*
 * Keeps the time of day as a fraction of one day and derives from it the sun's path, its light,
 * the ambient sounds and the level effects. The light comes either from the level's sun keys at
 * the current time or from a timed change that Update blends toward a target; while a change runs,
 * sounds and effects are not switched. Update only advances such a change, and the clock itself
 * moves through SetTimeOfDay or a load. Results go out through a table of function pointers, where
 * a null entry skips that output. The rest builds shadow bounds and the shadow overlay, and
 * exports, saves and loads the state.
 */
#include "terrain/TimeOfDay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"

TimeOfDay		  g_TimeOfDay;
TimeOfDayServices g_TimeOfDayServices = {};

static constexpr float	  DEFAULT_DAY_LENGTH = 3600.0f;
static constexpr float	  WINDOW_SECONDS = 30.0f;
static constexpr float	  KEY_EPSILON = 0.0001f;
static constexpr uint32_t DAWN_DUSK_FADE_MS = 30000;
static constexpr uint32_t DAY_NIGHT_FADE_MS = 2000;
static constexpr uint32_t SHADOW_ALPHA = 0x88;

// The remainder of t / 1 with the sign of t: a negative edge stays negative.
static float ModOne( float t ) {
	return std::fmod( t, 1.0f );
}

// The value used when there are no sun keys: white at full intensity.
static LevelLightKey DefaultKey() {
	LevelLightKey k = {};
	k.time = 0.0f;
	k.colour = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	k.intensity = 1.0f;
	return k;
}

TimeOfDay::TimeOfDay()
	: initialised( false ), sunPosition( 0.0f, 0.0f, 0.0f, 1.0f ), lightDirection( 0.0f, 0.0f, 0.0f, 1.0f ), sunLight( false ), shadowsEnabled( true ),
	  ambientIntensity( 0.0f ), diffuseIntensity( 0.0f ), started( false ), levelFlag( 0 ), changing( false ), timeOfDay( 0.5f ), levelValue( 0.0f ),
	  keyCount( 0 ), startAmbientIntensity( 0.0f ), startDiffuseIntensity( 0.0f ), targetAmbientIntensity( 0.0f ), targetDiffuseIntensity( 0.0f ),
	  worldWidth( 0.0f ), worldHeight( 0.0f ) {
	// Reset fills the members that the list above leaves out, such as the day length, dawn and
	// dusk windows and shadow colour.
	Reset();
}

TimeOfDay::~TimeOfDay() {
	Stop();
	keyCount = 0;
}

/*
================
TimeOfDay::Init
================
*/
bool TimeOfDay::Init() {
	initialised = true;
	return true;
}

/*
================
TimeOfDay::Kill

Nothing of a game survives: stopped, defaults, no keys, no world size.
================
*/
void TimeOfDay::Kill() {
	Stop();
	keyCount = 0;
	worldWidth = worldHeight = 0.0f;
	initialised = false;
}

void TimeOfDay::SetWorldSize( float w, float h ) {
	worldWidth = w;
	worldHeight = h;
}

float TimeOfDay::GetHalfWidth() const {
	// The window is 30 seconds wide in total, expressed as a fraction of the day. A day of 3600
	// gives a half width of about 0.00417, so the day length must be above 0.
	return WINDOW_SECONDS / dayLength * 0.5f;
}

/*
================
TimeOfDay::Reset
================
*/
void TimeOfDay::Reset() {
	// The light is released first. Sun keys, world size and the current light colours and
	// intensities are not touched here; Kill drops the keys and the size itself.
	ReleaseResources();
	// The day length must be set before SetDusk and SetDawn, which divide by it to place the
	// window edges.
	dayLength = DEFAULT_DAY_LENGTH;
	timeOfDay = 0.5f;
	storedWords[0] = 0.5f;
	storedWords[1] = 0.0f;
	SetDusk( 0.75f );
	SetDawn( 0.25f );
	lastChangeUpdate = 0;
	changing = false;
	keyTimeA = keyTimeB = keyBlend = 0.0f;
	changeDuration = 0;
	changeRemaining = 0;
	changeStartTime = 0;
	shadowColour = Q_Color( static_cast<unsigned int>( SHADOW_ALPHA << 24 ) );
}

void TimeOfDay::Stop() {
	started = false;
	Reset();
}

void TimeOfDay::CreateResources() {
	// Any earlier light is released first, so a repeated Start never holds two. The flag becomes
	// true only when the service exists and reports success.
	ReleaseResources();
	sunLight = g_TimeOfDayServices.createSunLight != nullptr && g_TimeOfDayServices.createSunLight();
}

void TimeOfDay::ReleaseResources() {
	if ( sunLight && g_TimeOfDayServices.releaseSunLight != nullptr ) {
		g_TimeOfDayServices.releaseSunLight();
	}
	sunLight = false;
}

void TimeOfDay::SendLight() const {
	if ( !sunLight || g_TimeOfDayServices.updateSunLight == nullptr ) {
		return;
	}
	// The intensities scale float copies, so the stored colours stay unscaled and can be sent
	// again or blended later.
	Q_ColorFloat ambient( ambientColour );
	Q_ColorFloat diffuse( diffuseColour );
	ambient *= ambientIntensity;
	diffuse *= diffuseIntensity;
	g_TimeOfDayServices.updateSunLight( sunPosition, lightDirection, ambient, diffuse );
}

/*
================
TimeOfDay::Start

Without a level the defaults stay.
================
*/
void TimeOfDay::Start( uint32_t stepTime, const LevelTimeOfDay *level ) {
	started = true;
	lastChangeUpdate = stepTime;
	CreateResources();
	if ( level != nullptr ) {
		ambientIntensity = level->ambientIntensity;
		ambientColour = level->ambientColour;
	}
	// All three read the current time, so the light, sounds and effects match it from the first
	// moment on. Without a level the ambient light keeps its present values.
	UpdateSun();
	UpdateAmbientSounds();
	UpdateLevelEffects();
}

/*
================
TimeOfDay::StartLevel

The level data step: start, then the level's settings in their order.
================
*/
void TimeOfDay::StartLevel( uint32_t stepTime, const LevelTimeOfDay &level ) {
	Start( stepTime, &level );
	SetDawn( level.dawn );
	SetDusk( level.dusk );
	SetDayLength( level.dayLength );
	SetLevelFlag( level.levelFlag );
	SetLevelValue( level.levelValue );
	SetSunKeys( level.keys, level.keyCount );
	// The time comes last because setting it recomputes the sun, sounds and effects from the dawn,
	// dusk and keys stored above.
	SetTimeOfDay( level.timeOfDay );
}

void TimeOfDay::SetDawn( float t ) {
	const float h = GetHalfWidth();
	// The edges are wrapped separately. Dawn 0.25 with a day of 3600 gives about 0.2458 and
	// 0.2542.
	dawn = ModOne( t );
	dawnStart = ModOne( t - h );
	dawnEnd = ModOne( t + h );
}

void TimeOfDay::SetDusk( float t ) {
	const float h = GetHalfWidth();
	dusk = ModOne( t );
	duskStart = ModOne( t - h );
	duskEnd = ModOne( t + h );
}

/*
================
TimeOfDay::SetDayLength

A length that is not above 0 would make the windows infinite; it keeps the current length.
================
*/
void TimeOfDay::SetDayLength( float length ) {
	if ( length > 0.0f ) {
		dayLength = length;
	}
}

void TimeOfDay::SetSunKeys( const LevelLightKey *list, uint32_t count ) {
	// The list is copied and cut off at MAX_KEYS; a null list leaves no keys. Keys must arrive in
	// rising time order, as FindSunKeys stops at the first later one. The light changes only at
	// the next sun update.
	keyCount = 0;
	for ( uint32_t i = 0; list != nullptr && i < count && keyCount < MAX_KEYS; i++ ) {
		keys[keyCount++] = list[i];
	}
}

void TimeOfDay::SetTimeOfDay( float t ) {
	t = t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
	// A running change is dropped before the updates below, because they branch on this flag: left
	// set, the sun would not follow the new time and the sounds and effects would not switch.
	changing = false;
	timeOfDay = t;
	UpdateSun();
	UpdateAmbientSounds();
	UpdateLevelEffects();
}

void TimeOfDay::SetSunLight( float ai, const Q_Color &ambient, float di, const Q_Color &diffuse ) {
	// The values hold until the next sun update, which takes the diffuse part from the keys again
	// but leaves the ambient part alone.
	changing = false;
	ambientColour = ambient;
	diffuseColour = diffuse;
	ambientIntensity = ai;
	diffuseIntensity = di;
	SendLight();
}

void TimeOfDay::ChangeSunLightOverTime( float ai, const Q_Color &ambient, float di, const Q_Color &diffuse, uint32_t durationMs, uint32_t stepTime ) {
	// The change starts from the light as it is now, so a new change begun halfway through another
	// goes on without a jump.
	startAmbientIntensity = ambientIntensity;
	startDiffuseIntensity = diffuseIntensity;
	startAmbientColour.SetFromColor( ambientColour );
	startDiffuseColour.SetFromColor( diffuseColour );
	targetAmbientIntensity = ai;
	targetDiffuseIntensity = di;
	targetAmbientColour.SetFromColor( ambient );
	targetDiffuseColour.SetFromColor( diffuse );
	changing = true;
	changeDuration = changeRemaining = durationMs;
	changeStartTime = lastChangeUpdate = stepTime;
}

bool TimeOfDay::IsNearDawn() const {
	const float d = timeOfDay - dawn;
	// The comparison is strict and works on both sides. With dawn 0.25 and a day of 3600, 0.253 is
	// near dawn and 0.255 is not.
	return ( d < 0.0f ? -d : d ) < GetHalfWidth();
}

bool TimeOfDay::IsNearDusk() const {
	const float d = timeOfDay - dusk;
	return ( d < 0.0f ? -d : d ) < GetHalfWidth();
}

float TimeOfDay::GetDayProgress() const {
	return IsDay() ? ( timeOfDay - dawn ) / ( dusk - dawn ) : 0.0f;
}

float TimeOfDay::GetNightProgress() const {
	if ( !IsNight() ) {
		return 0.0f;
	}
	// The night runs across the end of the day, so times after midnight add the part before it.
	// With dusk 0.75 and dawn 0.25, time 0.9 gives 0.15 / 0.5 = 0.3 and time 0.1 gives 0.35 / 0.5
	// = 0.7.
	const float d = timeOfDay >= dusk ? timeOfDay - dusk : timeOfDay + ( 1.0f - dusk );
	return d / ( 1.0f - dusk + dawn );
}

/*
================
TimeOfDay::ComputeSun

From x = W at dawn to x = 0 at dusk and back over the night, at y = 0 and height H.
================
*/
void TimeOfDay::ComputeSun( Q_Vector &position, Q_Vector &direction ) const {
	const Q_Vector centre( worldWidth * 0.5f, worldHeight * 0.5f, 0.0f );
	float		   x;
	if ( IsDay() ) {
		// Day and night meet at the same x at dusk and dawn, so the sun does not jump when one
		// takes over from the other.
		x = worldWidth - worldWidth * GetDayProgress();
	} else {
		x = worldWidth * GetNightProgress();
	}
	position = Q_Vector( x, 0.0f, worldHeight );
	// The light points from the sun to the middle of the ground. With width and height 1000 at
	// progress 0.5, the sun is at ( 500, 0, 1000 ) and the direction is ( 0, 500, -1000 ) before
	// normalizing.
	direction = centre - position;
	direction.FastNormalize();
}

/*
================
TimeOfDay::FindSunKeys

Key A the last key at or before t; key B the first at or after it, else the head taken at time 1.
================
*/
bool TimeOfDay::FindSunKeys( float t, float &factor, LevelLightKey &a, LevelLightKey &b ) const {
	// With fewer than two keys the outputs are left alone, so callers must fill them with defaults
	// first.
	if ( keyCount < 2 ) {
		return false;
	}
	// A time before the first key finds that key on both sides, so its values hold unblended until
	// its time is reached.
	a = keys[0];
	for ( uint32_t i = 0; i < keyCount && keys[i].time <= t; i++ ) {
		a = keys[i];
	}
	bool found = false;
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		if ( keys[i].time >= t ) {
			b = keys[i];
			found = true;
			break;
		}
	}
	if ( !found ) {
		b = keys[0];
		// Only the copy gets time 1; the stored key is unchanged. With keys at 0.2 and 0.8, time
		// 0.9 blends 0.8 toward the first key with factor ( 0.9 - 0.8 ) / ( 1 - 0.8 ) = 0.5.
		b.time = 1.0f;
	}
	const float span = a.time - b.time;
	// Keys at practically the same time would divide by nearly 0. The factor then keeps the
	// caller's value, which is why callers start it at 0 and get key A.
	if ( ( span < 0.0f ? -span : span ) > KEY_EPSILON ) {
		factor = ( t - a.time ) / ( b.time - a.time );
	}
	return true;
}

Q_Color TimeOfDay::GetSunColorAt( float t ) const {
	// A single key applies at any time of day; FindSunKeys would refuse it and the default white
	// would be returned.
	if ( keyCount == 1 ) {
		return keys[0].colour;
	}
	LevelLightKey a = DefaultKey();
	LevelLightKey b = DefaultKey();
	float		  factor = 0.0f;
	FindSunKeys( t, factor, a, b );
	Q_Color out;
	out.Lerp( a.colour, b.colour, factor );
	return out;
}

float TimeOfDay::GetSunIntensityAt( float t ) const {
	if ( keyCount == 1 ) {
		return keys[0].intensity;
	}
	LevelLightKey a = DefaultKey();
	LevelLightKey b = DefaultKey();
	float		  factor = 0.0f;
	FindSunKeys( t, factor, a, b );
	return a.intensity + ( b.intensity - a.intensity ) * factor;
}

/*
================
TimeOfDay::UpdateSun

While a change runs, the key times and blend stay 0: the values at time 0.
================
*/
void TimeOfDay::UpdateSun() {
	ComputeSun( sunPosition, lightDirection );
	if ( !changing ) {
		// Only the diffuse light follows the keys. The ambient light is sent as it was last set.
		diffuseColour = GetSunColorAt( timeOfDay );
		diffuseIntensity = GetSunIntensityAt( timeOfDay );
	} else {
		Q_Color c;
		c.Lerp( GetSunColorAt( keyTimeA ), GetSunColorAt( keyTimeB ), keyBlend );
		diffuseColour = c;
		diffuseIntensity = GetSunIntensityAt( keyTimeA ) + ( GetSunIntensityAt( keyTimeB ) - GetSunIntensityAt( keyTimeA ) ) * keyBlend;
	}
	SendLight();
}

void TimeOfDay::UpdateAmbientSounds() {
	if ( changing || g_TimeOfDayServices.switchAmbientSounds == nullptr ) {
		return;
	}
	// Around dawn the day sounds already begin, and around dusk the night sounds, both with the
	// long fade; otherwise the short one is used. Dawn is tested first and wins where the windows
	// overlap.
	if ( IsNearDawn() ) {
		g_TimeOfDayServices.switchAmbientSounds( true, DAWN_DUSK_FADE_MS );
	} else if ( IsNearDusk() ) {
		g_TimeOfDayServices.switchAmbientSounds( false, DAWN_DUSK_FADE_MS );
	} else {
		g_TimeOfDayServices.switchAmbientSounds( IsDay(), DAY_NIGHT_FADE_MS );
	}
}

void TimeOfDay::UpdateLevelEffects() {
	if ( changing || g_TimeOfDayServices.switchLevelEffects == nullptr ) {
		return;
	}
	// The dawn window counts as day before dawn itself is reached; dusk gets no such lead.
	g_TimeOfDayServices.switchLevelEffects( IsNearDawn() || IsDay() );
}

/*
================
TimeOfDay::Update

When the remaining time is at most the elapsed time, the targets apply and the change stops, so every
duration (0 included) ends on its target.
================
*/
void TimeOfDay::Update( uint32_t stepTime ) {
	if ( !changing ) {
		return;
	}
	// Unsigned subtraction gives the right span even when the step time wraps.
	const uint32_t elapsed = stepTime - lastChangeUpdate;
	float		   t;
	// This branch also takes a duration of 0, so the division below never sees one set that way.
	if ( changeRemaining <= elapsed ) {
		changeRemaining = 0;
		t = 1.0f;
	} else {
		changeRemaining -= elapsed;
		// A duration of 1000 with 250 elapsed leaves 750 and gives t = 0.25; a further 800 exceeds
		// the rest and gives t = 1. The clamp covers a loaded remainder larger than its duration.
		t = 1.0f - static_cast<float>( changeRemaining ) / static_cast<float>( changeDuration );
		t = t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
	}
	Q_ColorFloat a;
	Q_ColorFloat d;
	// Blending always goes from the start values rather than the last result, so rounding to
	// stored colours does not add up over many steps.
	a.Lerp( startAmbientColour, targetAmbientColour, t );
	d.Lerp( startDiffuseColour, targetDiffuseColour, t );
	ambientIntensity = startAmbientIntensity + ( targetAmbientIntensity - startAmbientIntensity ) * t;
	diffuseIntensity = startDiffuseIntensity + ( targetDiffuseIntensity - startDiffuseIntensity ) * t;
	ambientColour = a.ToColor();
	diffuseColour = d.ToColor();
	SendLight();
	lastChangeUpdate = stepTime;
	if ( changeRemaining == 0 ) {
		changing = false;
		changeDuration = 0;
	}
}

/*
================
TimeOfDay::ExtendShadowBounds

To the terrain hit along the light, or to the map's edge without one; never farther than the shadow length.
================
*/
void TimeOfDay::ExtendShadowBounds( const Q_Vector &point, Q_Vector &min, Q_Vector &max ) const {
	const Q_Vector &d = lightDirection;
	Q_Vector		hit;
	if ( g_TimeOfDayServices.castTerrainRay != nullptr && g_TimeOfDayServices.castTerrainRay( point, d, hit ) ) {
		// The box only grows here, so that it holds the hit as well as what it held before.
		max = Q_Vector( std::max( max.x, hit.x ), std::max( max.y, hit.y ), std::max( max.z, hit.z ), 1.0f );
		min = Q_Vector( std::min( min.x, hit.x ), std::min( min.y, hit.y ), std::min( min.z, hit.z ), 1.0f );
	} else if ( d.z < 0.0f ) {
		if ( d.x > 0.0f ) {
			max.x = worldWidth;
		} else if ( d.x < 0.0f ) {
			min.x = 0.0f;
		}
		if ( d.y > 0.0f ) {
			max.y = worldHeight;
		} else if ( d.y < 0.0f ) {
			min.y = 0.0f;
		}
	}
	// The limit is measured from the point on the side the light points to. With d.x above 0 and
	// point.x = 100, max.x ends at 100 + SHADOW_LENGTH at most, even if the caller's box reached
	// farther. Height is not limited.
	if ( d.x > 0.0f && max.x - point.x > SHADOW_LENGTH ) {
		max.x = point.x + SHADOW_LENGTH;
	} else if ( d.x < 0.0f && point.x - min.x > SHADOW_LENGTH ) {
		min.x = point.x - SHADOW_LENGTH;
	}
	if ( d.y > 0.0f && max.y - point.y > SHADOW_LENGTH ) {
		max.y = point.y + SHADOW_LENGTH;
	} else if ( d.y < 0.0f && point.y - min.y > SHADOW_LENGTH ) {
		min.y = point.y - SHADOW_LENGTH;
	}
}

/*
================
TimeOfDay::FillShadowQuad

Four rows of seven vertices over the viewport. With the fog on, the view ray through each vertex's
pixel (the steps truncated) is cast from the camera eye onto the terrain; the fog factor at the hit,
or NO_HIT_FOG_FACTOR without a hit, blends the fog colour toward the shadow colour.
================
*/
void TimeOfDay::FillShadowQuad( float viewportWidth, float viewportHeight, Q_Vector *positions, Q_Color *colours ) const {
	const TimeOfDayServices &s = g_TimeOfDayServices;
	// Seven columns leave six gaps and four rows leave three. Both output arrays must hold 28
	// entries.
	const float				 sx = viewportWidth / 6.0f;
	const float				 sy = viewportHeight / 3.0f;
	Q_Color					 fog;
	const bool				 fogOn = s.getFogColour != nullptr && s.getFogColour( fog );
	Q_Vector				 eye;
	// The eye is fetched once for all rays. If any of these services is absent or the eye is
	// unavailable, the fog is still blended, with the no-hit factor at every vertex.
	const bool				 rays = fogOn && s.getPixelRay != nullptr && s.castTerrainRay != nullptr && s.getCameraEye != nullptr &&
					  s.getCameraEye( eye );
	// Converting a negative float to unsigned is undefined, so sizes that are not above 0 give
	// step 0. At width 800 the step is 133, so the last column's ray uses pixel 798 although its
	// vertex lies at 800.
	const uint32_t px = sx > 0.0f ? static_cast<uint32_t>( sx ) : 0;
	const uint32_t py = sy > 0.0f ? static_cast<uint32_t>( sy ) : 0;
	for ( uint32_t i = 0; i < 4; i++ ) {
		for ( uint32_t j = 0; j < 7; j++ ) {
			const uint32_t v = i * 7 + j;
			positions[v] = Q_Vector( static_cast<float>( j ) * sx, static_cast<float>( i ) * sy, 0.0001f, 1.0000009536743164f );
			if ( !fogOn ) {
				colours[v] = shadowColour;
				continue;
			}
			float	 factor = NO_HIT_FOG_FACTOR;
			Q_Vector direction, hit;
			if ( rays && s.getPixelRay( viewportWidth, viewportHeight, j * px, i * py, direction ) &&
				 s.castTerrainRay( eye, direction, hit ) ) {
				factor = s.getTerrainFogFactor != nullptr ? s.getTerrainFogFactor( hit.x, hit.y ) : NO_HIT_FOG_FACTOR;
			}
			// Factor 1 gives the plain shadow colour and factor 0 the plain fog colour.
			colours[v].Lerp( fog, shadowColour, factor );
		}
	}
}

/*
================
TimeOfDay::FillShadowQuadIndices

Three bands of 18 strip indices, joined by repeated indices.
================
*/
void TimeOfDay::FillShadowQuadIndices( uint16_t *indices ) {
	uint32_t n = 0;
	for ( uint16_t r = 0; r < 3; r++ ) {
		const uint16_t a = static_cast<uint16_t>( 7 * r );
		// Band 0 is 0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6, 13, then 13, 13, 7, 7. The output
		// must hold 54 indices.
		indices[n++] = a;
		indices[n++] = static_cast<uint16_t>( a + 7 );
		indices[n++] = static_cast<uint16_t>( a + 1 );
		for ( uint16_t j = 0; j <= 4; j++ ) {
			indices[n++] = static_cast<uint16_t>( a + 8 + j );
			indices[n++] = static_cast<uint16_t>( a + 2 + j );
		}
		indices[n++] = static_cast<uint16_t>( a + 13 );
		// The repeated indices form triangles without area, which carry the strip to the next band
		// unseen. The band's even length of 18 also keeps the winding the same in each band.
		indices[n++] = static_cast<uint16_t>( a + 13 );
		indices[n++] = static_cast<uint16_t>( a + 13 );
		indices[n++] = static_cast<uint16_t>( a + 7 );
		indices[n++] = static_cast<uint16_t>( a + 7 );
	}
}

static uint32_t FloatWord( float f ) {
	uint32_t w;
	static_assert( sizeof( w ) == sizeof( f ) );
	// Copying the bits keeps the exact value, so even -0 and 0 give different words, and avoids
	// reading a float through an integer pointer.
	memcpy( &w, &f, sizeof( w ) );
	return w;
}

/*
================
TimeOfDay::GetStateWords

The simulation fields in their order; returns the number of words (at most capacity are written).
================
*/
uint32_t TimeOfDay::GetStateWords( uint32_t *out, uint32_t capacity ) const {
	const uint32_t words[] = {
		started,
		levelFlag,
		changing,
		FloatWord( timeOfDay ),
		FloatWord( levelValue ),
		FloatWord( storedWords[0] ),
		FloatWord( storedWords[1] ),
		FloatWord( duskStart ),
		FloatWord( dusk ),
		FloatWord( duskEnd ),
		FloatWord( dawnStart ),
		FloatWord( dawn ),
		FloatWord( dawnEnd ),
		FloatWord( dayLength ),
		FloatWord( keyTimeA ),
		FloatWord( keyTimeB ),
		FloatWord( keyBlend ),
		changeDuration,
		changeRemaining,
		changeStartTime,
		lastChangeUpdate,
		FloatWord( ambientIntensity ),
		ambientColour.value,
		diffuseColour.value,
		FloatWord( diffuseIntensity ),
		FloatWord( startAmbientIntensity ),
		FloatWord( startDiffuseIntensity ),
		FloatWord( startAmbientColour.r ),
		FloatWord( startAmbientColour.g ),
		FloatWord( startAmbientColour.b ),
		FloatWord( startAmbientColour.a ),
		FloatWord( startDiffuseColour.r ),
		FloatWord( startDiffuseColour.g ),
		FloatWord( startDiffuseColour.b ),
		FloatWord( startDiffuseColour.a ),
		FloatWord( targetAmbientIntensity ),
		FloatWord( targetDiffuseIntensity ),
		FloatWord( targetAmbientColour.r ),
		FloatWord( targetAmbientColour.g ),
		FloatWord( targetAmbientColour.b ),
		FloatWord( targetAmbientColour.a ),
		FloatWord( targetDiffuseColour.r ),
		FloatWord( targetDiffuseColour.g ),
		FloatWord( targetDiffuseColour.b ),
		FloatWord( targetDiffuseColour.a ),
		shadowColour.value,
	};
	const uint32_t count = sizeof( words ) / sizeof( words[0] );
	// The return value can exceed the capacity, which tells the caller that the output was cut.
	// With capacity 0 nothing is written, so the call just asks for the size.
	for ( uint32_t i = 0; i < count && i < capacity; i++ ) {
		out[i] = words[i];
	}
	return count;
}

/*
===============================================================================

	Saved record

	Layout of the current version (7); versions below 2 end before the fade
	block, which then keeps its values.

===============================================================================
*/

static void WriteColorFloat( Q_ByteWriter &out, const Q_ColorFloat &c ) {
	out.WriteFloat( c.r );
	out.WriteFloat( c.g );
	out.WriteFloat( c.b );
	out.WriteFloat( c.a );
}

static bool ReadColorFloat( Q_ByteReader &in, Q_ColorFloat &c ) {
	// Reading stops at the first component that fails, leaving the later ones unchanged.
	return in.ReadFloat( c.r ) && in.ReadFloat( c.g ) && in.ReadFloat( c.b ) && in.ReadFloat( c.a );
}

static void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

static bool ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	float f[4];
	// The vector is assigned only when all four components were read.
	if ( !in.ReadFloatArray( f, 4 ) ) {
		return false;
	}
	v = Q_Vector( f[0], f[1], f[2], f[3] );
	return true;
}

bool TimeOfDay::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( diffuseColour.value );
	out.WriteBool( shadowsEnabled );
	WriteVector( out, sunPosition );
	WriteVector( out, lightDirection );
	out.WriteU32( shadowColour.value );
	out.WriteFloat( diffuseIntensity );
	out.WriteU8( levelFlag );
	out.WriteBool( changing );
	out.WriteFloat( timeOfDay );
	out.WriteFloat( levelValue );
	out.WriteFloat( storedWords[0] );
	out.WriteFloat( storedWords[1] );
	// The order of this array must match the index of each assignment in LoadState.
	const float windows[] = { duskStart, dusk, duskEnd, dawnStart, dawn, dawnEnd, dayLength, keyTimeA, keyTimeB, keyBlend };
	out.WriteFloatArray( windows, 10 );
	out.WriteU32( changeDuration );
	out.WriteFloat( ambientIntensity );
	out.WriteU32( ambientColour.value );
	out.WriteU32( changeStartTime );
	out.WriteU32( lastChangeUpdate );
	out.WriteFloat( startAmbientIntensity );
	out.WriteFloat( startDiffuseIntensity );
	WriteColorFloat( out, startAmbientColour );
	WriteColorFloat( out, startDiffuseColour );
	out.WriteFloat( targetAmbientIntensity );
	out.WriteFloat( targetDiffuseIntensity );
	WriteColorFloat( out, targetAmbientColour );
	WriteColorFloat( out, targetDiffuseColour );
	// The remaining time closes the fade block, so it too is absent from records below version 2.
	out.WriteU32( changeRemaining );
	return out.Flush();
}

/*
================
TimeOfDay::LoadState

A time of day not yet started is started first. No version is refused. Applying the record recomputes only
the sun's position and direction and sends the light: the loaded colours and intensities stand, so a
running change continues where it was.
================
*/
bool TimeOfDay::LoadState( Q_File &file ) {
	if ( !started ) {
		// Starting creates the sun light, without which SendLight returns at once. The values it
		// sets are replaced by the record below.
		Start( 0, nullptr );
	}
	const int32_t version = GetSavedClassVersion( SAVED_TIME_OF_DAY );
	{
		Q_ByteReader in( file );
		float		 windows[10];
		in.ReadU32( diffuseColour.value );
		in.ReadBool( shadowsEnabled );
		ReadVector( in, sunPosition );
		ReadVector( in, lightDirection );
		in.ReadU32( shadowColour.value );
		in.ReadFloat( diffuseIntensity );
		in.ReadU8( levelFlag );
		in.ReadBool( changing );
		in.ReadFloat( timeOfDay );
		in.ReadFloat( levelValue );
		in.ReadFloat( storedWords[0] );
		in.ReadFloat( storedWords[1] );
		if ( in.ReadFloatArray( windows, 10 ) ) {
			duskStart = windows[0];
			dusk = windows[1];
			duskEnd = windows[2];
			dawnStart = windows[3];
			dawn = windows[4];
			dawnEnd = windows[5];
			dayLength = windows[6];
			keyTimeA = windows[7];
			keyTimeB = windows[8];
			keyBlend = windows[9];
		}
		in.ReadU32( changeDuration );
		in.ReadFloat( ambientIntensity );
		in.ReadU32( ambientColour.value );
		in.ReadU32( changeStartTime );
		in.ReadU32( lastChangeUpdate );
		// Older records do not hold these fields; reading them anyway would consume bytes that
		// belong to whatever follows.
		if ( version >= 2 ) {
			in.ReadFloat( startAmbientIntensity );
			in.ReadFloat( startDiffuseIntensity );
			ReadColorFloat( in, startAmbientColour );
			ReadColorFloat( in, startDiffuseColour );
			in.ReadFloat( targetAmbientIntensity );
			in.ReadFloat( targetDiffuseIntensity );
			ReadColorFloat( in, targetAmbientColour );
			ReadColorFloat( in, targetDiffuseColour );
			in.ReadU32( changeRemaining );
		}
		if ( !in.IsOk() ) {
			return false;
		}
	}
	// The position and direction just read are replaced by ones computed from the loaded time and
	// the current world size, so the size must be set before a load.
	ComputeSun( sunPosition, lightDirection );
	SendLight();
	// Both calls do nothing if the loaded record is in the middle of a change.
	UpdateAmbientSounds();
	UpdateLevelEffects();
	return true;
}
