/*
 * Writes the simulation state of the weather to a byte stream and restores it from there.
 * WriteContinuation puts out a version, a set-up flag and, if that is set, one block of fixed
 * size. ReadContinuation reads the block in the same order into locals, checks it and only then
 * stores it, so a rejected payload leaves the weather as it was. Sound and effect handles, flash
 * state and the cloud layer are not part of it. A field added to one method needs its counterpart
 * at the same place in the other.
 */
#include <initializer_list>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "terrain/WeatherSystem.h"

namespace {

// Any other number is refused on reading, since the block carries no names or lengths by which a
// different layout could be told apart. A change of layout therefore needs a new number.
constexpr uint32_t WEATHER_CONTINUATION_VERSION = 1;

} // namespace

/*
================
WeatherSystem::WriteContinuation
================
*/
void WeatherSystem::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( WEATHER_CONTINUATION_VERSION );
	out.WriteU8( initialised ? 1 : 0 );
	if ( !initialised ) {
		return;
	}
	const auto vec = [&out]( const Q_Vector &v ) {
		const float f[4] = { v.x, v.y, v.z, v.w };
		out.WriteFloatArray( f, 4 );
	};
	out.WriteU8( active ? 1 : 0 );
	// These 29 floats are known only by their position. ReadContinuation repeats the order in its
	// fields array and has the count as a literal 29.
	const float values[] = { minHumidity, maxHumidity, initialHumidity, targetHumidity, currentHumidity, minWindSpeed,
							 maxWindSpeed, initialWindSpeed, targetWindSpeed, currentWindSpeed, directionVariance, rainThreshold,
							 lightningThreshold, dropRateLow, dropRate, emissionInterval, dropRateHigh, rainAmountLow,
							 rainAmount, rainAmountHigh, lightningLow, lightningFrequency, lightningHigh, windEventLow,
							 windEventRate, windEventHigh, humidityRate, windSpeedRate, turnRate };
	out.WriteFloatArray( values, sizeof( values ) / sizeof( values[0] ) );
	vec( baseDirection );
	vec( currentDirection );
	vec( targetDirection );
	out.WriteS32( rainRow );
	out.WriteS32( windRow );
	const uint8_t flags[4] = { lightningEnabled, humidityHold, windSpeedHold, directionHold };
	out.WriteBytes( flags, 4 );
	out.WriteU32( lastStepTime );
	for ( int32_t c : { humidityCountdown, lightningCountdown, windSpeedCountdown, directionCountdown, windEventCountdown } ) {
		out.WriteS32( c );
	}
	for ( const GustPattern *g : { &currentGust, &previousGust } ) {
		const float f[4] = { g->wavelength, g->frequency, g->amplitude, g->driftSpeed };
		out.WriteFloatArray( f, 4 );
	}
	out.WriteU32( gustChangeTime );
	out.WriteU32( nextGustChange );
	out.WriteU32( lastBurstUpdate );
	for ( const WindBurst &b : bursts ) {
		vec( b.position );
		const float f[6] = { b.radius, b.strength, b.decay, b.innerLimit, b.outerLimit, b.growth };
		out.WriteFloatArray( f, 6 );
	}
	out.WriteS32( freeCount );
	out.WriteS32( activeCount );
	// Both lists go out whole whatever the counts are, which keeps the block's size fixed; entries
	// past a count are leftovers.
	out.WriteBytes( freeList, MAX_BURSTS );
	out.WriteBytes( activeList, MAX_BURSTS );
	vec( g_WindVector );
}

/*
================
WeatherSystem::ReadContinuation

A payload of a weather that was not set up, or for one that is not set up now, changes nothing.
================
*/
bool WeatherSystem::ReadContinuation( Q_ByteReader &in ) {
	uint32_t version = 0;
	uint8_t	 saved = 0;
	in.ReadU32( version );
	in.ReadU8( saved );
	if ( !in.IsOk() || version != WEATHER_CONTINUATION_VERSION ) {
		return false;
	}
	// Nothing follows the flag in this case, so the whole payload has been read.
	if ( saved == 0 ) {
		return true;
	}
	const auto vec = [&in]( Q_Vector &v ) {
		float f[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
		in.ReadFloatArray( f, 4 );
		v = Q_Vector( f[0], f[1], f[2], f[3] );
	};
	uint8_t on = 0;
	in.ReadU8( on );
	float values[29];
	in.ReadFloatArray( values, 29 );
	Q_Vector directions[3];
	for ( Q_Vector &d : directions ) {
		vec( d );
	}
	int32_t rows[2] = { -1, -1 };
	in.ReadS32( rows[0] );
	in.ReadS32( rows[1] );
	uint8_t flags[4] = {};
	in.ReadBytes( flags, 4 );
	uint32_t stepTime = 0;
	in.ReadU32( stepTime );
	int32_t countdowns[5] = {};
	for ( int32_t &c : countdowns ) {
		in.ReadS32( c );
	}
	GustPattern gusts[2];
	for ( GustPattern &g : gusts ) {
		float f[4] = {};
		in.ReadFloatArray( f, 4 );
		g = GustPattern{ f[0], f[1], f[2], f[3] };
	}
	uint32_t times[3] = {};
	for ( uint32_t &t : times ) {
		in.ReadU32( t );
	}
	WindBurst savedBursts[MAX_BURSTS];
	for ( WindBurst &b : savedBursts ) {
		vec( b.position );
		float f[6] = {};
		in.ReadFloatArray( f, 6 );
		b.radius = f[0];
		b.strength = f[1];
		b.decay = f[2];
		b.innerLimit = f[3];
		b.outerLimit = f[4];
		b.growth = f[5];
	}
	int32_t counts[2] = { 0, 0 };
	in.ReadS32( counts[0] );
	in.ReadS32( counts[1] );
	int8_t lists[2][MAX_BURSTS] = {};
	in.ReadBytes( lists[0], MAX_BURSTS );
	in.ReadBytes( lists[1], MAX_BURSTS );
	Q_Vector wind;
	vec( wind );
	// One test after all the reads is enough, because nothing has been stored yet. The counts must
	// add up to the pool, as a burst is either free or active.
	if ( !in.IsOk() || counts[0] < 0 || counts[1] < 0 || counts[0] + counts[1] != MAX_BURSTS ) {
		return false;
	}
	// No slot may occur twice across the two lists; with the count test this makes them a complete
	// split of the pool. A slot listed as both free and active would let AddWindBurst overwrite a
	// burst still in use. Entries past the counts are not checked, since they are not used.
	bool seen[MAX_BURSTS] = {};
	for ( int32_t l = 0; l < 2; l++ ) {
		for ( int32_t i = 0; i < counts[l]; i++ ) {
			const int8_t slot = lists[l][i];
			if ( slot < 0 || slot >= MAX_BURSTS || seen[slot] ) {
				return false;
			}
			seen[slot] = true;
		}
	}
	// Tested after the reads and checks, so that the payload is consumed and a damaged one still
	// reports failure even when nothing is restored.
	if ( !initialised ) {
		return true;
	}
	active = on != 0;
	float *const fields[] = { &minHumidity, &maxHumidity, &initialHumidity, &targetHumidity, &currentHumidity, &minWindSpeed,
							  &maxWindSpeed, &initialWindSpeed, &targetWindSpeed, &currentWindSpeed, &directionVariance,
							  &rainThreshold, &lightningThreshold, &dropRateLow, &dropRate, &emissionInterval, &dropRateHigh,
							  &rainAmountLow, &rainAmount, &rainAmountHigh, &lightningLow, &lightningFrequency, &lightningHigh,
							  &windEventLow, &windEventRate, &windEventHigh, &humidityRate, &windSpeedRate, &turnRate };
	for ( size_t i = 0; i < 29; i++ ) {
		*fields[i] = values[i];
	}
	baseDirection = directions[0];
	currentDirection = directions[1];
	targetDirection = directions[2];
	// Only the row numbers come back; the effect, sounds and volumes taken from those rows stay as
	// Init loaded them.
	rainRow = rows[0];
	windRow = rows[1];
	lightningEnabled = flags[0] != 0;
	humidityHold = flags[1] != 0;
	windSpeedHold = flags[2] != 0;
	directionHold = flags[3] != 0;
	lastStepTime = stepTime;
	humidityCountdown = countdowns[0];
	lightningCountdown = countdowns[1];
	windSpeedCountdown = countdowns[2];
	directionCountdown = countdowns[3];
	windEventCountdown = countdowns[4];
	currentGust = gusts[0];
	previousGust = gusts[1];
	gustChangeTime = times[0];
	nextGustChange = times[1];
	lastBurstUpdate = times[2];
	for ( int32_t i = 0; i < MAX_BURSTS; i++ ) {
		bursts[i] = savedBursts[i];
		freeList[i] = lists[0][i];
		activeList[i] = lists[1][i];
	}
	freeCount = counts[0];
	activeCount = counts[1];
	// Saved along with the members because it keeps the value of the last active Update until the
	// next one.
	g_WindVector = wind;
	return true;
}
