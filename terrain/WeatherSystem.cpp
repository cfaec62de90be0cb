/*
 * Simulates humidity, wind, gusts, bursts and the lightning schedule in steps, and holds the state
 * that the frame code reads. Init copies database rows into plain structs; InitWithRows fills the
 * fields from them and registers the step and hash clients. Update then moves each value towards
 * its target, picks a new target when a countdown runs out, and derives the rain values and
 * g_WindVector. Its random draws come from g_WeatherRandom in a fixed order and AddToStateHash
 * covers the result, so a draw added, dropped or moved changes the weather that follows.
 */
#include "terrain/WeatherSystem.h"

#include <initializer_list>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_Math.h"
#include "base/Q_Quaternion.h"
#include "base/Q_SinTable.h"
#include "base/Q_Timer.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "database/ValueRecords.h"

// Defined ahead of g_WeatherServices and so constructed before it; the constructor therefore must
// not reach a service call.
WeatherSystem		 g_WeatherSystem;
// A callback may be null: it is tested before each call, and a missing one only skips its part.
WeatherServices		 g_WeatherServices = {};
WeatherLevelSettings g_LevelWeatherSettings;
// Wind direction times a strength of 0..5, refreshed by each active Update and zeroed by Reset.
Q_Vector			 g_WindVector( 0.0f, 0.0f, 0.0f );

static constexpr float	 DEG_TO_RAD = 0.017453292f;
static constexpr float	 RAD_TO_DEG = 57.29578f;
static constexpr float	 TWO_PI = 6.2831855f;
static constexpr float	 PI = 3.1415927f;
// Table steps per radian at ten steps per degree: 3.1415927 x 572.9578 = 1800, half a turn.
static constexpr float	 GUST_TENTHS = 572.9578f;
// A held value this close to its target counts as arrived. The update methods copy the target on
// arrival, so the difference is then exactly 0.
static constexpr float	 HOLD_EPSILON = 1e-8f;
// The wait before the first event once a rate rises from 0, and the interval at which an idle
// lightning schedule is armed again.
static constexpr int32_t FIRST_EVENT_MS = 4000;

static float AbsFloat( float v ) {
	return v < 0.0f ? -v : v;
}

static float Clamp( float v, float lo, float hi ) {
	if ( v < lo ) {
		return lo;
	}
	if ( v > hi ) {
		return hi;
	}
	return v;
}

// Fraction of the way from a threshold percent to 100, 0..1; 0 when the threshold is 100 or more.
static float ThresholdFraction( float value, float threshold ) {
	// The negated test also catches a NaN threshold and keeps the divisor above 0. A value of 75
	// with a threshold of 50 gives 25 / 50 = 0.5.
	if ( !( threshold < 100.0f ) ) {
		return 0.0f;
	}
	const float d = ( value - threshold ) / ( 100.0f - threshold );
	return Clamp( d, 0.0f, 1.0f );
}

// Milliseconds of truncate( seconds x 1000 ), kept within 0..2^30 (seconds >= 0).
static int32_t SecondsToMs( float seconds ) {
	const float ms = seconds * 1000.0f;
	// Casting a float beyond the int32_t range is undefined, so large values and NaN take the
	// limit before the cast. 2.5 seconds gives 2500.
	if ( !( ms < static_cast<float>( WeatherSystem::SCHEDULE_LIMIT ) ) ) {
		return WeatherSystem::SCHEDULE_LIMIT;
	}
	return static_cast<int32_t>( ms );
}

// h = truncate( 120000 / rate ), kept within 1..2^30 so a rate near 0 cannot overflow.
static int32_t ScheduleBase( float rate ) {
	// A rate of 12 gives 10000 ms. A rate of 0 divides to infinity and takes the upper limit; a
	// negative rate or NaN takes the lower one.
	const float q = 120000.0f / rate;
	if ( !( q >= 1.0f ) ) {
		return 1;
	}
	if ( !( q < static_cast<float>( WeatherSystem::SCHEDULE_LIMIT ) ) ) {
		return WeatherSystem::SCHEDULE_LIMIT;
	}
	return static_cast<int32_t>( q );
}

// The directed angle about +z from a to b, 0..2 pi; 0 when either has no horizontal length.
static float DirectedAngleTo( const Q_Vector &a, const Q_Vector &b ) {
	const float la = SquareRoot( a.x * a.x + a.y * a.y );
	const float lb = SquareRoot( b.x * b.x + b.y * b.y );
	if ( !( la > 0.0f ) || !( lb > 0.0f ) ) {
		return 0.0f;
	}
	const float dot = ( a.x * b.x + a.y * b.y ) / ( la * lb );
	// ArcCos gives 0..pi only, so the sign of the cross product tells the side. From (1, 0) to (0,
	// -1) the dot product is 0 and the cross product -1: pi / 2 becomes 3 pi / 2.
	const float cross = a.x * b.y - a.y * b.x;
	const float angle = ArcCos( dot );
	return cross < 0.0f ? TWO_PI - angle : angle;
}

// The sine-table entry at n truncated, taken modulo 3600; values beyond any index read entry 0.
static float SinAt( float n ) {
	// The bounds are the outermost floats that fit an int32_t on the positive side, so the cast is
	// defined; NaN fails the test too.
	if ( !( n > -2147483520.0f && n < 2147483520.0f ) ) {
		return TableSinTenths( 0 );
	}
	return TableSinTenths( static_cast<int32_t>( n ) );
}

// The handles must be 0 before the body runs, because ResetState and StopRain would otherwise call
// a service with an undefined handle. Gusts and bursts are set in the body since ResetState leaves
// them alone.
WeatherSystem::WeatherSystem()
	: baseDirection( 0.0f, 0.0f, 0.0f, 1.0f ), currentDirection( 0.0f, 0.0f, 0.0f, 1.0f ), targetDirection( 0.0f, 0.0f, 0.0f, 1.0f ),
	  lightningPosition( 0.0f, 0.0f, 0.0f, 1.0f ), playerClouds( true ), levelClouds( true ), terrain( nullptr ), flashPhase( 0 ),
	  rainEffectType( -1 ), rainEffect( 0 ), rainSound( -1 ), rainSoundInstance( 0 ), windSoundWeak( -1 ), windSoundStrong( -1 ),
	  strongWindPlaying( false ), windSoundInstance( 0 ) {
	stepClient.owner = this;
	hashClient.owner = this;
	registered = false;
	for ( WindBurst &b : bursts ) {
		b = WindBurst{};
	}
	currentGust = GustPattern{};
	previousGust = GustPattern{};
	gustChangeTime = 0;
	nextGustChange = 0;
	lastBurstUpdate = 0;
	ClearBursts();
	ResetState();
}

WeatherSystem::~WeatherSystem() {
	Reset();
}

/*
================
WeatherSystem::ClearBursts

Every burst cleared and on the free list in pool order.
================
*/
void WeatherSystem::ClearBursts() {
	// Sets up the rule that AddWindBurst and UpdateWindBursts keep: a slot is on exactly one of
	// the two lists, and freeCount + activeCount = MAX_BURSTS.
	for ( int32_t i = 0; i < MAX_BURSTS; i++ ) {
		bursts[i] = WindBurst{};
		bursts[i].position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		freeList[i] = static_cast<int8_t>( i );
		activeList[i] = -1;
	}
	freeCount = MAX_BURSTS;
	activeCount = 0;
}

/*
================
WeatherSystem::ResetState
================
*/
void WeatherSystem::ResetState() {
	// The effect and loops are stopped without a fade while their handles are still known.
	// playerClouds, the bursts, the gust patterns and g_WindVector are not touched by this method.
	StopRain( 0 );
	if ( windSoundInstance != 0 && g_WeatherServices.stopSound ) {
		g_WeatherServices.stopSound( windSoundInstance, 0 );
	}
	windSoundInstance = 0;
	rainEffectType = -1;
	rainSound = -1;
	rainRow = -1;
	windRow = -1;
	windSoundWeak = -1;
	windSoundStrong = -1;
	strongWindPlaying = false;
	cloudLayer.Destroy();
	active = true;
	initialised = false;
	minHumidity = maxHumidity = initialHumidity = targetHumidity = currentHumidity = 0.0f;
	minWindSpeed = maxWindSpeed = initialWindSpeed = targetWindSpeed = currentWindSpeed = 0.0f;
	baseDirection.Set( 0.0f, 0.0f, 0.0f );
	currentDirection.Set( 0.0f, 0.0f, 0.0f );
	targetDirection.Set( 0.0f, 0.0f, 0.0f );
	directionVariance = 0.0f;
	rainThreshold = lightningThreshold = 0.0f;
	lightningEnabled = true;
	dropRateLow = dropRate = emissionInterval = dropRateHigh = 0.0f;
	rainAmountLow = rainAmount = rainAmountHigh = 0.0f;
	rainVolumeLow = rainVolume = rainVolumeHigh = 0.0f;
	lightningLow = lightningFrequency = lightningHigh = 0.0f;
	thunderNear = thunderMiddle = thunderFar = -1;
	windEventsEnabled = false;
	windVolumeLow = windVolumeHigh = 0.0f;
	windEventLow = windEventRate = windEventHigh = 0.0f;
	windEventSoundA = windEventSoundB = 0;
	lastStepTime = 0;
	lastFrameTime = 0;
	humidityPeriod = windSpeedPeriod = directionPeriod = PERIOD;
	humiditySpread = windSpeedSpread = directionSpread = PERIOD_SPREAD;
	humidityRate = windSpeedRate = turnRate = DEFAULT_RATE;
	humidityHold = windSpeedHold = directionHold = false;
	humidityCountdown = lightningCountdown = windSpeedCountdown = directionCountdown = windEventCountdown = 0;
	flashWait = 0;
	distanceClass = 0;
	thunderDelay = 10000;
	flashRequested = false;
	forcedFlash = 0;
	flashRunning = false;
	thunderPending = false;
	positionedFlash = false;
	lightningPosition.Set( 0.0f, 0.0f, 0.0f );
	flashPhase = 0;
	terrain = nullptr;
	levelClouds = true;
	hasCloudRow = false;
	cloudRow = WeatherCloudRow{};
}

/*
================
WeatherSystem::Reset
================
*/
void WeatherSystem::Reset() {
	// Only an instance that registered itself takes the entries out, so destroying one that was
	// never set up leaves another's clients in place.
	if ( registered ) {
		g_SimulationStep.Unregister( SIM_WEATHER );
		g_StateHashRegistry.RemoveContributor( &hashClient );
		registered = false;
	}
	ResetState();
	g_WindVector.Set( 0.0f, 0.0f, 0.0f );
}

/*
================
WeatherSystem::Init

Rows outside their tables, or absent, count as -1.
================
*/
bool WeatherSystem::Init( const WeatherLevelSettings &level, int32_t detail ) {
	// Locals that InitWithRows reads through the pointers below; a pointer left null means there
	// is no such row.
	WeatherRainRow		   rain;
	WeatherWindRow		   wind;
	WeatherCloudRow		   cloud;
	const WeatherRainRow  *rainRowPtr = nullptr;
	const WeatherWindRow  *windRowPtr = nullptr;
	const WeatherCloudRow *cloudRowPtr = nullptr;
	auto				   inTable = []( int32_t table, int32_t row ) {
		  return row >= 0 && g_DatabaseTables[table] != nullptr && static_cast<uint32_t>( row ) < g_DatabaseTableLengths[table];
	};
	if ( inTable( 46, level.rainRow ) ) {
		const WeatherTypeRecord *r = DatLoader::GetTable46Row( level.rainRow );
		if ( r->IsPresent() ) {
			rain.effectType = r->value1;
			rain.sound = r->value2;
			rain.rainThreshold = r->value3;
			rain.lightningEnabled = r->value4;
			rain.lightningThreshold = r->value5;
			rain.lightningLow = r->value6;
			rain.lightningHigh = r->value7;
			rain.volumeLow = DbFloat( r->value8 );
			rain.volumeHigh = DbFloat( r->value9 );
			rain.dropRateLow = r->value10;
			rain.dropRateHigh = r->value11;
			rain.amountLow = DbFloat( r->value12 );
			rain.amountHigh = DbFloat( r->value13 );
			rain.thunderNear = r->value14;
			rain.thunderMiddle = r->value15;
			rain.thunderFar = r->value16;
			rainRowPtr = &rain;
		}
	}
	if ( inTable( 82, level.windRow ) ) {
		const NineValueRecord *r = DatLoader::GetTable82Row( level.windRow );
		// Unlike an absent rain row, an absent wind row is still passed on; InitWithRows reads
		// this flag and sets windRow to -1.
		wind.present = r->IsPresent();
		wind.weakSound = r->value1;
		wind.strongSound = r->value2;
		wind.volumeLow = DbFloat( r->value3 );
		wind.volumeHigh = DbFloat( r->value4 );
		wind.eventsEnabled = r->value5;
		wind.eventRateLow = r->value6;
		wind.eventRateHigh = r->value7;
		wind.eventSoundA = r->value8;
		wind.eventSoundB = r->value9;
		windRowPtr = &wind;
	}
	// The cloud brightness does not depend on the level settings: row 0 is always the one taken.
	if ( inTable( 16, 0 ) ) {
		const NameFourValueRecord *r = DatLoader::GetWeatherRow( 0 );
		if ( r->IsPresent() ) {
			cloud.minBrightness = DbFloat( r->value1 );
			cloud.maxBrightness = DbFloat( r->value2 );
			cloudRowPtr = &cloud;
		}
	}
	WeatherLevelSettings settings = level;
	if ( rainRowPtr == nullptr ) {
		settings.rainRow = -1;
	}
	if ( windRowPtr == nullptr ) {
		settings.windRow = -1;
	}
	// The pointers lead to locals that end with this method; InitWithRows copies the values and
	// keeps no pointer to them.
	return InitWithRows( settings, detail, rainRowPtr, windRowPtr, cloudRowPtr, g_GameClock.GetGameTime(),
						 g_GameClock.GetRenderTime() );
}

/*
================
WeatherSystem::InitWithRows
================
*/
bool WeatherSystem::InitWithRows( const WeatherLevelSettings &level, int32_t detail, const WeatherRainRow *rain,
								  const WeatherWindRow *wind, const WeatherCloudRow *cloud, uint32_t stepTime,
								  uint32_t frameTime ) {
	// Reset comes first so that fields without a row keep their defaults: with no rain row the
	// lightning rates stay 0 and UpdateRain returns at rainRow -1. It also withdraws an earlier
	// registration.
	Reset();
	lastStepTime = stepTime;
	lastFrameTime = frameTime;
	// Countdowns of 0 make the first Update pick targets for humidity, wind speed and direction at
	// once.
	humidityCountdown = lightningCountdown = windSpeedCountdown = directionCountdown = windEventCountdown = 0;

	minHumidity = level.minHumidity;
	maxHumidity = level.maxHumidity;
	initialHumidity = level.initialHumidity;
	targetHumidity = currentHumidity = initialHumidity;
	minWindSpeed = level.minWindSpeed;
	maxWindSpeed = level.maxWindSpeed;
	initialWindSpeed = level.initialWindSpeed;
	targetWindSpeed = currentWindSpeed = initialWindSpeed;
	baseDirection.CopyFrom( level.windDirection );
	currentDirection.CopyFrom( level.windDirection );
	targetDirection.CopyFrom( level.windDirection );
	directionVariance = level.directionVariance;
	terrain = level.terrain;
	levelClouds = level.clouds;

	rainRow = rain != nullptr ? level.rainRow : -1;
	if ( rain != nullptr ) {
		rainEffectType = rain->effectType;
		rainSound = rain->sound;
		rainThreshold = static_cast<float>( rain->rainThreshold );
		rainVolumeLow = rain->volumeLow;
		rainVolumeHigh = rain->volumeHigh;
		// Kept within 1..256 and later only divided, so the rate stays above 0 and 1000 / dropRate
		// is finite.
		dropRateLow = static_cast<float>( rain->dropRateLow < 1 ? 1 : ( rain->dropRateLow > 256 ? 256 : rain->dropRateLow ) );
		dropRateHigh = static_cast<float>( rain->dropRateHigh < 1 ? 1 : ( rain->dropRateHigh > 256 ? 256 : rain->dropRateHigh ) );
		rainAmountLow = rain->amountLow;
		rainAmountHigh = rain->amountHigh;
		lightningEnabled = rain->lightningEnabled != 0;
		lightningThreshold = static_cast<float>( rain->lightningThreshold );
		lightningLow = static_cast<float>( rain->lightningLow );
		lightningHigh = static_cast<float>( rain->lightningHigh );
		thunderNear = rain->thunderNear;
		thunderMiddle = rain->thunderMiddle;
		thunderFar = rain->thunderFar;
	}
	windRow = wind != nullptr ? level.windRow : -1;
	if ( wind != nullptr ) {
		if ( wind->present ) {
			windSoundWeak = wind->weakSound;
			windSoundStrong = wind->strongSound;
			strongWindPlaying = false;
			windVolumeLow = wind->volumeLow;
			windVolumeHigh = wind->volumeHigh;
			windEventsEnabled = wind->eventsEnabled != 0;
			windEventLow = static_cast<float>( wind->eventRateLow );
			windEventHigh = static_cast<float>( wind->eventRateHigh );
			windEventSoundA = wind->eventSoundA;
			windEventSoundB = wind->eventSoundB;
		} else {
			windRow = -1;
		}
	}

	hasCloudRow = cloud != nullptr;
	if ( cloud != nullptr ) {
		cloudRow = *cloud;
	}
	// Reads terrain, levelClouds and the cloud row, so it has to follow their assignment.
	ResetCloudLayer();

	// Lower detail thins the rain: detail 1 divides by 4, so a rate of 200 becomes 50 and the
	// emission interval grows from 5 to 20 ms. From detail 4 upwards nothing is divided.
	const int32_t divisor = 5 - detail;
	if ( divisor > 1 ) {
		dropRateHigh = dropRateHigh / static_cast<float>( divisor );
		dropRateLow = dropRateLow / static_cast<float>( divisor );
	}
	humidityHold = windSpeedHold = directionHold = false;
	gustChangeTime = 0;
	// the bursts' clock starts with the level: the last level's (the menu scene's) would enter the first step
	lastBurstUpdate = stepTime;
	// Both patterns must be filled from the start, because GetGustAt can blend them before
	// UpdateGustPattern has made its first choice.
	previousGust = { 20.0f, PI / 20.0f, 50.0f, 60.0f };
	// An absolute step time, not a wait: a level that starts later than this picks a new pattern
	// in its first Update.
	nextGustChange = 1000;
	currentGust = { 20.0f, PI / 20.0f, 50.0f, 10.0f };
	ClearBursts();
	initialised = true;

	// The entries are cleared by id, whichever instance holds them, so that the new clients
	// replace the old ones.
	g_SimulationStep.Unregister( SIM_WEATHER );
	g_StateHashRegistry.Remove( STATE_HASH_WEATHER );
	g_SimulationStep.Register( SIM_WEATHER, &stepClient );
	g_StateHashRegistry.Add( STATE_HASH_WEATHER, &hashClient );
	registered = true;
	return true;
}

/*
================
WeatherSystem::ResetCloudLayer

The brightness range is the cloud row's (row 0 of table 16: the terrain holds none) when a terrain is loaded.
================
*/
void WeatherSystem::ResetCloudLayer() {
	cloudLayer.Init( 0.99f );
	if ( hasCloudRow && terrain != nullptr ) {
		cloudLayer.SetMinBrightness( cloudRow.minBrightness );
		cloudLayer.SetMaxBrightness( cloudRow.maxBrightness );
	}
	// Clouds need the consent of both the level and the player.
	cloudLayer.SetEnabled( levelClouds && playerClouds );
}

/*
================
WeatherSystem::SetActive
================
*/
void WeatherSystem::SetActive( bool on ) {
	// The targets drop to 0 with the current values, so after switching on again the weather stays
	// dry and calm until a countdown runs out or a setter is called.
	if ( !on ) {
		targetHumidity = currentHumidity = 0.0f;
		targetWindSpeed = currentWindSpeed = 0.0f;
		if ( g_WeatherServices.setCloudTexture ) {
			g_WeatherServices.setCloudTexture( nullptr );
		}
	} else {
		GiveCloudTexture();
	}
	active = on;
}

void WeatherSystem::GiveCloudTexture() const {
	if ( g_WeatherServices.setCloudTexture ) {
		g_WeatherServices.setCloudTexture( cloudLayer.GetTexture() );
	}
}

/*
================
WeatherSystem setters
================
*/
void WeatherSystem::SetMinHumidity( float value ) {
	// The bounds 99 here and 1 in SetMaxHumidity leave room to push the other limit: a minimum of
	// 99 with a maximum of 50 moves the maximum to 100. Either setter thus leaves the minimum
	// below the maximum.
	minHumidity = Clamp( value, 0.0f, 99.0f );
	if ( minHumidity >= maxHumidity ) {
		maxHumidity = minHumidity + 1.0f;
	}
}

void WeatherSystem::SetMaxHumidity( float value ) {
	maxHumidity = Clamp( value, 1.0f, 100.0f );
	if ( minHumidity >= maxHumidity ) {
		minHumidity = maxHumidity - 1.0f;
	}
}

void WeatherSystem::SetHumidity( float value ) {
	if ( !active ) {
		return;
	}
	// The current value may jump outside the level's range, but without a hold the target stays
	// inside it: with a range of 20..60, a value of 80 gives a current humidity of 80 and a target
	// of 60.
	currentHumidity = targetHumidity = Clamp( value, 0.0f, 100.0f );
	if ( !humidityHold ) {
		targetHumidity = Clamp( targetHumidity, minHumidity, maxHumidity );
	}
}

/*
================
WeatherSystem::SetDesiredHumidity

A countdown of 0 gives the whole difference as the rate, reached at the next step.
================
*/
void WeatherSystem::SetDesiredHumidity( float value, bool hold, float seconds ) {
	if ( !active ) {
		return;
	}
	humidityHold = hold;
	// A hold widens the permitted targets from the level's range to 0..100. Update ends the hold
	// once the value has arrived.
	targetHumidity = hold ? Clamp( value, 0.0f, 100.0f ) : Clamp( value, minHumidity, maxHumidity );
	if ( seconds >= 0.0f ) {
		humidityCountdown = SecondsToMs( seconds );
	} else {
		// Only a negative time takes a draw from g_WeatherRandom.
		humidityCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
	}
	// The rate is per step, with a step counted as 100 ms: from 40 to 60 in 10 seconds is 20 / 100
	// = 0.2.
	const float steps = static_cast<float>( humidityCountdown ) / 100.0f;
	humidityRate = steps > 0.0f ? ( targetHumidity - currentHumidity ) / steps : targetHumidity - currentHumidity;
}

void WeatherSystem::SetWindSpeed( float value ) {
	if ( !active ) {
		return;
	}
	currentWindSpeed = targetWindSpeed = Clamp( value, 0.0f, 100.0f );
	if ( !windSpeedHold ) {
		targetWindSpeed = Clamp( targetWindSpeed, minWindSpeed, maxWindSpeed );
	}
}

void WeatherSystem::SetDesiredWindSpeed( float value, bool hold, float seconds ) {
	if ( !active ) {
		return;
	}
	// Works like SetDesiredHumidity. The countdown and target are set before the rate, which is
	// the distance divided by the number of steps.
	windSpeedHold = hold;
	if ( seconds >= 0.0f ) {
		windSpeedCountdown = SecondsToMs( seconds );
	} else {
		windSpeedCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
	}
	targetWindSpeed = hold ? Clamp( value, 0.0f, 100.0f ) : Clamp( value, minWindSpeed, maxWindSpeed );
	const float steps = static_cast<float>( windSpeedCountdown ) / 100.0f;
	windSpeedRate = steps > 0.0f ? ( targetWindSpeed - currentWindSpeed ) / steps : targetWindSpeed - currentWindSpeed;
}

void WeatherSystem::SetWindDirection( const Q_Vector &v ) {
	if ( !active ) {
		return;
	}
	currentDirection.CopyFrom( v );
	targetDirection.CopyFrom( v );
}

void WeatherSystem::SetDesiredWindDirection( const Q_Vector &v, bool hold ) {
	if ( !active ) {
		return;
	}
	directionHold = hold;
	directionCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
	// Stored before NewTurnRate, which takes the sign of the turn from it. No arrival time can be
	// given here: the wind turns at the ordinary slow rate.
	targetDirection.CopyFrom( v );
	NewTurnRate();
}

void WeatherSystem::FlashLightning( uint8_t forced, const Q_Vector *position ) {
	if ( !active ) {
		return;
	}
	// A nonzero value gets past UpdateThunder even where the rain row disables lightning. Clearing
	// flashRunning makes the next UpdateThunder draw a new distance and thunder delay, even if a
	// flash is still under way.
	forcedFlash = forced;
	flashRequested = true;
	flashRunning = false;
	positionedFlash = position != nullptr;
	if ( position != nullptr ) {
		lightningPosition.CopyFrom( *position );
	} else {
		lightningPosition.Set( 0.0f, 0.0f, 0.0f );
	}
}

/*
================
WeatherSystem queries
================
*/
float WeatherSystem::GetRainIntensity() const {
	return ThresholdFraction( currentHumidity, rainThreshold );
}

float WeatherSystem::GetWindStrength() const {
	// Maps 0..100 to 0..5: a speed of 50 gives 2.5.
	return Clamp( currentWindSpeed / 100.0f, 0.0f, 1.0f ) * 5.0f;
}

float WeatherSystem::GustOf( const GustPattern &pattern, const Q_Vector &point, bool clamp ) const {
	const float t = static_cast<float>( lastStepTime );
	const float s = t * pattern.driftSpeed * 0.001f;
	const float ox = currentDirection.x * s;
	const float oy = currentDirection.y * s;
	// A product of two sines over x and y, shifted along the wind as time passes. At time 0 and a
	// frequency of pi / 20, the point (10, 10) reads both near index 900, which is 90 degrees, so
	// the gust is close to the full amplitude.
	float		g = SinAt( ( ox + point.x ) * pattern.frequency * GUST_TENTHS ) * SinAt( ( oy + point.y ) * pattern.frequency * GUST_TENTHS );
	if ( clamp ) {
		g = Clamp( g, -1.0f, 1.0f );
	}
	return g * pattern.amplitude;
}

float WeatherSystem::GetGustAt( const Q_Vector &point ) const {
	float g = GustOf( currentGust, point, true );
	// For 500 ms after a change the old pattern passes into the new one, so the wind does not
	// jump: after 125 ms a quarter of the difference has been applied.
	if ( lastStepTime < gustChangeTime + 500u ) {
		const float old = GustOf( previousGust, point, false );
		g = old + ( g - old ) * static_cast<float>( lastStepTime - gustChangeTime ) / 500.0f;
	}
	// Keeps the gust plus the current speed within 0..100: at a speed of 30 the gust may lie
	// between -30 and 70.
	return Clamp( g, -currentWindSpeed, 100.0f - currentWindSpeed );
}

float WeatherSystem::GetLocalWindSpeed( const Q_Vector &point ) const {
	return GetGustAt( point ) + currentWindSpeed;
}

float WeatherSystem::GetLocalWindStrength( const Q_Vector &point ) const {
	return Clamp( GetLocalWindSpeed( point ) / 100.0f, 0.0f, 1.0f ) * 5.0f;
}

void WeatherSystem::GetWindAt( const Q_Vector &point, Q_Vector &out ) const {
	// The steady wind is scaled to at most 5 x 0.0028571428, about 0.0143, times the direction;
	// the burst push is added unscaled.
	const float k = GetLocalWindStrength( point ) * 0.0028571428f;
	Q_Vector	push;
	GetBurstPushAt( point, push );
	out.Set( currentDirection.x * k + push.x, currentDirection.y * k + push.y, currentDirection.z * k + push.z );
}

void WeatherSystem::GetBurstPushAt( const Q_Vector &point, Q_Vector &out ) const {
	out.Set( 0.0f, 0.0f, 0.0f );
	for ( int32_t i = 0; i < activeCount; i++ ) {
		const WindBurst &b = bursts[activeList[i]];
		const float		 dy = b.position.y - point.y;
		const float		 dx = b.position.x - point.x;
		const float		 d2 = dy * dy + dx * dx;
		// Squares are compared to avoid a root. Only a ring 2 units wide is pushed: a radius of 3
		// gives limits of 9 and 25. The strict tests leave out the centre, which has no horizontal
		// direction, and a burst just added, whose limits are both 0. Height counts for the push
		// but not for the distance.
		if ( b.innerLimit < d2 && d2 < b.outerLimit ) {
			Q_Vector v( point.x - b.position.x, point.y - b.position.y, point.z - b.position.z );
			v.FastNormalize();
			out.Set( out.x + v.x * b.strength, out.y + v.y * b.strength, out.z + v.z * b.strength );
		}
	}
}

/*
================
WeatherSystem::AddWindBurst
================
*/
void WeatherSystem::AddWindBurst( const Q_Vector &position, float growth, float strength, float decay ) {
	// With the pool used up the new burst is dropped without notice.
	if ( freeCount == 0 || activeCount >= MAX_BURSTS ) {
		return;
	}
	// Slots are taken from the front and returned at the end, so the same sequence of bursts
	// always gets the same slots.
	const int8_t index = freeList[0];
	for ( int32_t i = 1; i < freeCount; i++ ) {
		freeList[i - 1] = freeList[i];
	}
	freeCount--;
	WindBurst &b = bursts[index];
	b.radius = 0.0f;
	b.strength = 0.0f;
	b.innerLimit = 0.0f;
	b.outerLimit = 0.0f;
	b.position.CopyFrom( position );
	b.growth = growth;
	b.strength = strength;
	b.decay = decay;
	activeList[activeCount++] = index;
}

/*
================
WeatherSystem::NewRate

0.005 .. 0.011 per step (one draw).
================
*/
float WeatherSystem::NewRate() {
	// The result stays above 0, so the callers only have to add a sign. At the middle rate of
	// 0.008 a change of 1 takes 125 steps.
	return g_WeatherRandom.GetFloatInRange( -0.003f, 0.003f ) + 0.008f;
}

/*
================
WeatherSystem::Update
================
*/
void WeatherSystem::Update( uint32_t stepTime ) {
	const int32_t elapsed = static_cast<int32_t>( stepTime - lastStepTime );
	// Stored before the test for active, so that time spent inactive is not charged to the
	// countdowns when the system is switched on again.
	lastStepTime = stepTime;
	if ( !active ) {
		return;
	}
	// Holds end ahead of the updates, so a countdown that expires in this same step can already
	// pick a target in the level's own range.
	if ( humidityHold && AbsFloat( currentHumidity - targetHumidity ) < HOLD_EPSILON ) {
		humidityHold = false;
	}
	if ( windSpeedHold && AbsFloat( currentWindSpeed - targetWindSpeed ) < HOLD_EPSILON ) {
		windSpeedHold = false;
	}
	if ( directionHold && AbsFloat( currentDirection.x - targetDirection.x ) < HOLD_EPSILON &&
		 AbsFloat( currentDirection.y - targetDirection.y ) < HOLD_EPSILON &&
		 AbsFloat( currentDirection.z - targetDirection.z ) < HOLD_EPSILON ) {
		directionHold = false;
	}
	// Humidity goes first because cloud cover and lightning read it, and wind speed goes before
	// the events and gusts that depend on it. The order also decides which draw of g_WeatherRandom
	// each method receives.
	UpdateHumidity( elapsed );
	UpdateCloudCover();
	UpdateLightning( elapsed );
	UpdateWindSpeed( elapsed );
	UpdateWindDirection( elapsed );
	UpdateWindEvents( elapsed );
	UpdateGustPattern( stepTime );
	UpdateWindBursts( stepTime );

	const float d = ThresholdFraction( currentHumidity, rainThreshold );
	dropRate = dropRateLow + ( dropRateHigh - dropRateLow ) * d;
	// Without a rain row the rates are 0, and the test avoids the division.
	emissionInterval = dropRate > 0.0f ? 1000.0f / dropRate : 0.0f;
	rainAmount = rainAmountLow + ( rainAmountHigh - rainAmountLow ) * d;

	Q_Vector wind( currentDirection.x, currentDirection.y, currentDirection.z );
	wind.FastNormalize();
	const float strength = GetWindStrength();
	g_WindVector.Set( wind.x * strength, wind.y * strength, wind.z * strength );
}

/*
================
WeatherSystem::UpdateHumidity
================
*/
void WeatherSystem::UpdateHumidity( int32_t elapsed ) {
	humidityCountdown -= elapsed;
	if ( humidityCountdown <= 0 ) {
		// The draws come in the order countdown, target, rate. A hold keeps its target and so
		// takes one draw fewer.
		humidityCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
		if ( humidityHold ) {
			targetHumidity = Clamp( targetHumidity, 0.0f, 100.0f );
		} else {
			targetHumidity = Clamp( g_WeatherRandom.GetFloatInRange( minHumidity, maxHumidity ), minHumidity, maxHumidity );
		}
		const float rate = NewRate();
		// From here on the ordinary slow rate replaces one that SetDesiredHumidity worked out,
		// held or not.
		humidityRate = targetHumidity > currentHumidity ? rate : -rate;
	}
	currentHumidity = Clamp( currentHumidity + humidityRate, 0.0f, 100.0f );
	// Stops at the target instead of passing it: 59.996 plus a rate of 0.008 is 60.004, which
	// becomes a target of 60. If the two were equal when the rate was chosen, it is negative and
	// the second test restores the value in each step.
	if ( ( humidityRate > 0.0f && currentHumidity > targetHumidity ) || ( !( humidityRate > 0.0f ) && currentHumidity < targetHumidity ) ) {
		currentHumidity = targetHumidity;
	}
}

void WeatherSystem::UpdateWindSpeed( int32_t elapsed ) {
	// Same scheme and order of draws as UpdateHumidity, with its own countdown, hold and limits.
	windSpeedCountdown -= elapsed;
	if ( windSpeedCountdown <= 0 ) {
		windSpeedCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
		if ( windSpeedHold ) {
			targetWindSpeed = Clamp( targetWindSpeed, 0.0f, 100.0f );
		} else {
			targetWindSpeed = Clamp( g_WeatherRandom.GetFloatInRange( minWindSpeed, maxWindSpeed ), minWindSpeed, maxWindSpeed );
		}
		const float rate = NewRate();
		windSpeedRate = targetWindSpeed > currentWindSpeed ? rate : -rate;
	}
	currentWindSpeed = Clamp( currentWindSpeed + windSpeedRate, 0.0f, 100.0f );
	if ( ( windSpeedRate > 0.0f && currentWindSpeed > targetWindSpeed ) ||
		 ( !( windSpeedRate > 0.0f ) && currentWindSpeed < targetWindSpeed ) ) {
		currentWindSpeed = targetWindSpeed;
	}
}

/*
================
WeatherSystem::NewTurnRate

One draw; positive when the target lies less than 180 degrees counter-clockwise.
================
*/
void WeatherSystem::NewTurnRate() {
	const float rate = NewRate();
	// The sign takes the shorter way round: a target 270 degrees counter-clockwise lies 90 degrees
	// clockwise, so the rate becomes negative.
	const float angle = DirectedAngleTo( currentDirection, targetDirection ) * RAD_TO_DEG;
	turnRate = angle < 180.0f ? rate : -rate;
}

void WeatherSystem::UpdateWindDirection( int32_t elapsed ) {
	directionCountdown -= elapsed;
	if ( directionCountdown <= 0 ) {
		directionCountdown = static_cast<int32_t>( 115000u + g_WeatherRandom.GetInt( PERIOD_SPREAD ) );
		if ( !directionHold ) {
			// New targets start from baseDirection and not from the current one, so the wind stays
			// around the level's direction instead of wandering off. A variance of 40 allows 20
			// degrees to either side; with 0 no angle is drawn.
			Q_Vector v( baseDirection.x, baseDirection.y, 0.0f );
			v.FastNormalize();
			if ( directionVariance > 0.0f ) {
				const float	 a = g_WeatherRandom.GetFloatInRange( -directionVariance / 2.0f, directionVariance / 2.0f );
				Q_Quaternion q;
				q.SetAxisAngle( 0.0f, 0.0f, 1.0f, a * DEG_TO_RAD );
				q.RotateVector( v );
			}
			targetDirection.Set( v.x, v.y, 0.0f );
		}
		NewTurnRate();
	}
	Q_Quaternion q;
	// Turns by turnRate degrees per call, whatever time has passed.
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, turnRate * DEG_TO_RAD );
	q.Normalize();
	q.RotateVector( currentDirection );
	// Passing the target shows as the remaining angle falling in the other half circle: with 0.002
	// degrees left, a turn of 0.008 leaves 359.994, and the target is copied. The same test keeps
	// the wind in place once it has arrived.
	const float angle = DirectedAngleTo( currentDirection, targetDirection ) * RAD_TO_DEG;
	if ( ( turnRate > 0.0f && ( angle < 0.0f || angle > 180.0f ) ) || ( !( turnRate > 0.0f ) && angle < 180.0f ) ) {
		currentDirection.CopyFrom( targetDirection );
	}
}

/*
================
WeatherSystem::UpdateCloudCover
================
*/
void WeatherSystem::UpdateCloudCover() {
	// Clouds gather from half the rain threshold on, ahead of the rain. With a threshold of 60
	// they start at 30, and a humidity of 65 gives 35 / 70 = 0.5.
	const float b = rainThreshold * 0.5f;
	float		coverage;
	if ( currentHumidity < b ) {
		coverage = 0.0f;
	} else if ( !( b < 100.0f ) ) {
		coverage = 1.0f;
	} else {
		coverage = ( currentHumidity - b ) / ( 100.0f - b );
	}
	cloudLayer.Update( coverage, false );
}

/*
================
WeatherSystem::UpdateLightning
================
*/
void WeatherSystem::UpdateLightning( int32_t elapsed ) {
	lightningCountdown -= elapsed;
	const float d = ThresholdFraction( currentHumidity, lightningThreshold );
	// The old rate shows a rise from 0. The wait then starts afresh, so the first flash does not
	// depend on how much of the idle countdown was left.
	const float old = lightningFrequency;
	lightningFrequency = lightningLow + ( lightningHigh - lightningLow ) * d;
	if ( old == 0.0f && lightningFrequency != 0.0f ) {
		lightningCountdown = FIRST_EVENT_MS;
		return;
	}
	if ( lightningCountdown > 0 ) {
		return;
	}
	if ( lightningFrequency != 0.0f ) {
		positionedFlash = false;
		lightningPosition.Set( 0.0f, 0.0f, 0.0f );
		// This only asks for the flash: UpdateThunder takes it up in a later frame, or drops it if
		// lightning is disabled. The next wait is drawn in both cases.
		flashRequested = true;
		flashRunning = false;
		const int32_t h = ScheduleBase( lightningFrequency );
		// The wait is the draw plus half of h, rounded up. A rate of 12 gives h = 10000, and a
		// draw of 3000 then gives 3000 + 10000 - 5000 = 8000 ms.
		lightningCountdown = static_cast<int32_t>( g_WeatherRandom.GetInt( static_cast<uint32_t>( h ) ) ) + h - h / 2;
		return;
	}
	// Armed again even without a rate, so the countdown cannot run down without end.
	lightningCountdown = FIRST_EVENT_MS;
}

/*
================
WeatherSystem::UpdateWindEvents
================
*/
void WeatherSystem::UpdateWindEvents( int32_t elapsed ) {
	// Follows the scheme of UpdateLightning, with the wind speed in place of the humidity. The
	// draw for the next wait advances g_WeatherRandom for the methods that run after it.
	windEventCountdown -= elapsed;
	const float d = Clamp( currentWindSpeed / 100.0f, 0.0f, 1.0f );
	const float old = windEventRate;
	windEventRate = windEventLow + ( windEventHigh - windEventLow ) * d;
	if ( old == 0.0f && windEventRate != 0.0f ) {
		windEventCountdown = FIRST_EVENT_MS;
		return;
	}
	if ( windEventCountdown > 0 ) {
		return;
	}
	if ( windEventRate != 0.0f ) {
		const int32_t h = ScheduleBase( windEventRate );
		windEventCountdown = static_cast<int32_t>( g_WeatherRandom.GetInt( static_cast<uint32_t>( h ) ) ) + h - h / 2;
	} else if ( windEventCountdown < -SCHEDULE_LIMIT ) {
		windEventCountdown = -SCHEDULE_LIMIT; // keeps running down without wrapping
	}
}

/*
================
WeatherSystem::UpdateGustPattern

Equal or crossed wind-speed limits give c = 0; a zero wavelength gives an angular frequency of 0.
================
*/
void WeatherSystem::UpdateGustPattern( uint32_t stepTime ) {
	if ( stepTime < nextGustChange ) {
		return;
	}
	// The blend starts at the scheduled time rather than at stepTime: a step that comes 60 ms late
	// begins 60 / 500 of the way in.
	gustChangeTime = nextGustChange;
	previousGust = currentGust;
	nextGustChange = stepTime + static_cast<uint32_t>( g_WeatherRandom.GetIntInRange( 1000, 3000 ) );
	// The draws do not depend on c, so their number is the same in calm and in storm.
	const float w = g_WeatherRandom.GetFloatInRange( 20.0f, 60.0f );
	const float a = g_WeatherRandom.GetFloatInRange( 50.0f, 200.0f );
	const float s = g_WeatherRandom.GetFloatInRange( 10.0f, 60.0f );
	// c scales the pattern by where the speed lies between its limits: with limits of 10 and 60 a
	// speed of 35 gives 0.5, and a draw of 40 makes a wavelength of 20. At the minimum speed there
	// are no gusts.
	const float c = maxWindSpeed > minWindSpeed ? ( currentWindSpeed - minWindSpeed ) / ( maxWindSpeed - minWindSpeed ) : 0.0f;
	currentGust.wavelength = c * w;
	// GustOf adds the shift to the point, so with c above 0 the minus sign makes the pattern
	// travel with the wind.
	currentGust.driftSpeed = c * -s;
	currentGust.amplitude = c * a;
	currentGust.frequency = currentGust.wavelength != 0.0f ? PI / currentGust.wavelength : 0.0f;
}

/*
================
WeatherSystem::UpdateWindBursts
================
*/
void WeatherSystem::UpdateWindBursts( uint32_t stepTime ) {
	const uint32_t dt = Q_Timer::DifferenceMilliseconds( lastBurstUpdate, stepTime );
	lastBurstUpdate = stepTime;
	if ( dt == 0 ) {
		return;
	}
	int32_t kept = 0;
	for ( int32_t i = 0; i < activeCount; i++ ) {
		WindBurst &b = bursts[activeList[i]];
		// decay and growth are per second and dt is in milliseconds, hence the 0.001: a strength
		// of 2 with a decay of 4 is used up after 500 ms.
		b.strength -= static_cast<float>( dt ) * b.decay * 0.001f;
		if ( b.strength <= 0.0f ) {
			// There is room at the end of the free list because the two lists together hold
			// MAX_BURSTS slots.
			freeList[freeCount++] = activeList[i];
			continue;
		}
		b.radius += static_cast<float>( dt ) * b.growth * 0.001f;
		b.innerLimit = b.radius * b.radius;
		b.outerLimit = ( b.radius + 2.0f ) * ( b.radius + 2.0f );
		// Survivors move down in place and keep their order. kept never passes i, so no entry is
		// overwritten before it is read.
		activeList[kept++] = activeList[i];
	}
	activeCount = kept;
}

/*
================
WeatherSystem::AddToStateHash
================
*/
void WeatherSystem::AddToStateHash( StateHash &hash ) const {
	auto addVector = [&hash]( const Q_Vector &v ) {
		hash.AddFloat( v.x );
		hash.AddFloat( v.y );
		hash.AddFloat( v.z );
		hash.AddFloat( v.w );
	};
	// Covers the simulation values that WriteContinuation saves, except the free list. Flash,
	// sound and cloud state is left out; the flash distance and thunder delay, for instance, come
	// from g_PresentationRandom.
	hash.AddBool( active );
	hash.AddBool( initialised );
	const float values[] = { minHumidity, maxHumidity, initialHumidity, targetHumidity, currentHumidity, minWindSpeed,
							 maxWindSpeed, initialWindSpeed, targetWindSpeed, currentWindSpeed, directionVariance, rainThreshold,
							 lightningThreshold, dropRateLow, dropRate, emissionInterval, dropRateHigh, rainAmountLow,
							 rainAmount, rainAmountHigh, lightningLow, lightningFrequency, lightningHigh, windEventLow,
							 windEventRate, windEventHigh, humidityRate, windSpeedRate, turnRate };
	for ( float v : values ) {
		hash.AddFloat( v );
	}
	addVector( baseDirection );
	addVector( currentDirection );
	addVector( targetDirection );
	hash.AddI32( rainRow );
	hash.AddI32( windRow );
	hash.AddBool( lightningEnabled );
	hash.AddBool( humidityHold );
	hash.AddBool( windSpeedHold );
	hash.AddBool( directionHold );
	hash.AddU32( lastStepTime );
	const int32_t countdowns[] = { humidityCountdown, lightningCountdown, windSpeedCountdown, directionCountdown, windEventCountdown };
	for ( int32_t c : countdowns ) {
		hash.AddI32( c );
	}
	for ( const GustPattern *g : { &currentGust, &previousGust } ) {
		hash.AddFloat( g->wavelength );
		hash.AddFloat( g->frequency );
		hash.AddFloat( g->amplitude );
		hash.AddFloat( g->driftSpeed );
	}
	hash.AddU32( gustChangeTime );
	hash.AddU32( nextGustChange );
	hash.AddU32( lastBurstUpdate );
	hash.AddI32( activeCount );
	// The order of the active bursts counts, not their slot numbers. Slots on the free list may
	// hold old values and are left out.
	for ( int32_t i = 0; i < activeCount; i++ ) {
		const WindBurst &b = bursts[activeList[i]];
		addVector( b.position );
		hash.AddFloat( b.radius );
		hash.AddFloat( b.strength );
		hash.AddFloat( b.decay );
		hash.AddFloat( b.innerLimit );
		hash.AddFloat( b.outerLimit );
		hash.AddFloat( b.growth );
	}
	addVector( g_WindVector );
}
