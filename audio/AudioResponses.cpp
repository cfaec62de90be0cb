#include <cstring>

#include "app/GameOptions.h"
#include "audio/AudioManager.h"
#include "base/Q_ByteReader.h"
#include "database/DatLoader.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"

/*
===============================================================================

	Unit voice responses, the level's ambient sources and the audio section
	of a saved game.

	A response's chance, variant and volume draw from the sound engine's
	generator: machines whose sound differs (one with "NoSound", one whose
	set is still talking) must not part their game generators.

===============================================================================
*/

namespace {

constexpr int32_t  TABLE_UNIT_RESPONSES = 22;
constexpr int32_t  TABLE_SPEECH_SETS = 106;
constexpr float	   RESPONSE_MIN_DISTANCE = 20.0f;
constexpr float	   RESPONSE_MAX_DISTANCE = 40.0f;
// Key (4) and disabled (1) of each saved source.
constexpr uint32_t SAVED_SOURCE_BYTES = 5;

float Bits( int32_t v ) {
	return DbFloat( v );
}

} // namespace

/*
================
AudioManager::LoadUnitResponses

The variants are the row's (file, weight) pairs up to the first with file -1 or a weight not above 0;
their weights become running sums over the total.
================
*/
void AudioManager::LoadUnitResponses() {
	std::memset( responses, 0, sizeof( responses ) );
	std::memset( speechSets, 0, sizeof( speechSets ) );
	std::memset( responseSlots, 0, sizeof( responseSlots ) );
	for ( uint32_t i = 0; i < AUDIO_UNIT_RESPONSES; i++ ) {
		const UnitResponseRecord *row = DbRowChecked<UnitResponseRecord>( TABLE_UNIT_RESPONSES, (int32_t)i );
		if ( row == nullptr ) {
			continue;
		}
		UnitResponse &r = responses[i];
		r.event = row->value1;
		r.speechSet = row->value2;
		r.volumeLow = Bits( row->value3 );
		r.volumeHigh = Bits( row->value4 );
		r.chance = Bits( row->value5 );
		const int32_t *pairs = &row->value6;
		int32_t		   weights[AUDIO_RESPONSE_VARIANTS] = {};
		int64_t		   total = 0;
		uint32_t	   n = 0;
		while ( n < AUDIO_RESPONSE_VARIANTS && pairs[n * 2] != -1 && pairs[n * 2 + 1] > 0 ) {
			r.files[n] = pairs[n * 2];
			weights[n] = pairs[n * 2 + 1];
			total += weights[n];
			n++;
		}
		int64_t running = 0;
		for ( uint32_t k = 0; k < n; k++ ) {
			running += weights[k];
			r.weights[k] = (float)( (double)running / (double)total );
		}
		r.variantCount = n;
	}
	for ( int32_t i = 0; i < AUDIO_SPEECH_SETS; i++ ) {
		const TwoValueRecord *row = DbRowChecked<TwoValueRecord>( TABLE_SPEECH_SETS, i );
		if ( row != nullptr ) {
			speechSets[i].slot = row->value1;
			speechSets[i].priority = row->value2;
		}
	}
}

uint32_t AudioManager::PlayUnitResponse( int32_t speechSet, int32_t event ) {
	return PlayResponse( speechSet, event, nullptr );
}

uint32_t AudioManager::PlayUnitResponse3D( int32_t speechSet, int32_t event, const Q_Vector &position ) {
	return PlayResponse( speechSet, event, &position );
}

/*
================
AudioManager::PlayResponse

A speech set outside the table plays nothing; a slot outside the 32 is none.
================
*/
uint32_t AudioManager::PlayResponse( int32_t speechSet, int32_t event, const Q_Vector *position ) {
	if ( !Active() || speechSet < 0 || speechSet >= AUDIO_SPEECH_SETS ) {
		return 0;
	}
	const SpeechSet &set = speechSets[speechSet];
	const int32_t	 slot = set.slot >= 0 && set.slot < AUDIO_RESPONSE_SLOTS ? set.slot : -1;
	if ( slot >= 0 && responseSlots[slot] != 0 ) {
		if ( Q_SoundInstancePool::IsActive( responseSlots[slot] ) ) {
			return 0;
		}
		responseSlots[slot] = 0;
	}
	UnitResponse *entry = nullptr;
	for ( UnitResponse &r : responses ) {
		if ( r.speechSet == speechSet && r.event == event ) {
			entry = &r;
			break;
		}
	}
	if ( entry == nullptr ) {
		return 0;
	}
	Q_Random &random = Q_Sound::GetRandom();
	if ( random.GetFloatInRange( 0.0f, 1.0f ) > entry->chance ) {
		return 0;
	}
	const float r = random.GetFloatInRange( 0.0f, 1.0f );
	int32_t		file = -1;
	for ( uint32_t k = 0; k < entry->variantCount; k++ ) {
		if ( entry->weights[k] >= r ) {
			file = entry->files[k];
			break;
		}
	}
	if ( file < 0 ) {
		return 0;
	}
	float volume = entry->volumeLow;
	if ( entry->volumeLow != entry->volumeHigh ) {
		if ( entry->volumeLow > entry->volumeHigh ) {
			std::swap( entry->volumeLow, entry->volumeHigh );
		}
		volume = random.GetFloatInRange( entry->volumeLow, entry->volumeHigh );
	}
	const uint32_t played =
		position == nullptr ? PlaySpeech( file, set.priority, false, volume, 0.0f, 0.0f ) : PlaySpeech3D( file, set.priority, false, volume, *position, RESPONSE_MIN_DISTANCE, RESPONSE_MAX_DISTANCE, 0.0f );
	if ( slot >= 0 ) {
		responseSlots[slot] = played;
	}
	return played;
}

// ---------------------------------------------------------------- ambient sources

/*
================
AudioManager::SetUpLevelAudio

The level keeps its minimum and maximum distances as the bits of floats. No sound starts here: the time
of day starts them.
================
*/
void AudioManager::SetUpLevelAudio() {
	if ( !Active() ) {
		return;
	}
	ClearLevelAudio();
	if ( !g_GameOptions.GetMapSoundsEnabled() ) {
		return;
	}
	const std::vector<LevelSoundRecord> &sounds = g_Level.GetSounds();
	const std::vector<Q_Vector>			&points = g_Level.GetSoundPositions();
	std::vector<AmbientSourceRecord>	 records( sounds.size() );
	for ( size_t i = 0; i < sounds.size(); i++ ) {
		const LevelSoundRecord &s = sounds[i];
		AmbientSourceRecord	   &r = records[i];
		r.key = s.value;
		r.pointCount = s.positionCount > 0 ? (uint32_t)s.positionCount : 0u;
		r.daySound = s.daySound;
		r.nightSound = s.nightSound;
		r.volume = s.volume;
		r.minDistance = Bits( s.parameter1 );
		r.maxDistance = Bits( s.parameter2 );
		r.heightOffset = s.heightOffset;
	}
	SetUpAmbientSources( records.data(), (uint32_t)records.size(), points.data(), (uint32_t)points.size() );
}

/*
================
AudioManager::SetUpAmbientSources

Each source takes the next point count points; a source whose points run past the array ends the list.
================
*/
void AudioManager::SetUpAmbientSources( const AmbientSourceRecord *records, uint32_t count, const Q_Vector *points,
										uint32_t pointCount ) {
	uint32_t next = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		const AmbientSourceRecord &r = records[i];
		if ( r.pointCount > pointCount - next ) {
			break;
		}
		AmbientSource s;
		s.key = r.key;
		s.daySound = r.daySound;
		s.nightSound = r.nightSound;
		s.cue = 0;
		s.dayPlaying = s.nightPlaying = s.disabled = 0;
		s.volume = r.volume;
		s.minDistance = r.minDistance;
		s.maxDistance = r.maxDistance;
		s.points.assign( points + next, points + next + r.pointCount );
		for ( Q_Vector &p : s.points ) {
			p.z += r.heightOffset;
			p.w = 1.0f;
		}
		next += r.pointCount;
		ambientSources.push_back( std::move( s ) );
	}
}

void AudioManager::ClearLevelAudio() {
	for ( AmbientSource &s : ambientSources ) {
		if ( s.cue != 0 ) {
			StopSound( s.cue, 0.0f );
			s.cue = 0;
		}
	}
	ambientSources.clear();
}

void AudioManager::PlayAmbientSource( AmbientSource &source, bool day, float fade ) {
	if ( !source.disabled ) {
		source.cue = PlaySoundAlong( day ? source.daySound : source.nightSound, (uint32_t)source.points.size(),
									 source.points.data(), fade, source.volume, source.minDistance, source.maxDistance );
	}
	source.dayPlaying = day ? 1 : 0;
	source.nightPlaying = day ? 0 : 1;
}

void AudioManager::StopAmbientSource( AmbientSource &source, float fade ) {
	if ( source.cue != 0 ) {
		StopSound( source.cue, fade );
	}
}

void AudioManager::EnableAmbientSource( AmbientSource &source, bool on, float fade ) {
	if ( on ) {
		source.disabled = 0;
		if ( source.dayPlaying ) {
			PlayAmbientSource( source, true, fade );
		} else if ( source.nightPlaying ) {
			PlayAmbientSource( source, false, fade );
		}
	} else {
		StopAmbientSource( source, fade );
		source.disabled = 1;
	}
}

void AudioManager::SetAmbientSourceEnabled( int32_t key, bool on, float fade ) {
	for ( AmbientSource &s : ambientSources ) {
		if ( s.key == key ) {
			EnableAmbientSource( s, on, fade );
			return;
		}
	}
}

/*
================
AudioManager::SwitchAmbientSounds

Repeated switches in one direction change nothing.
================
*/
void AudioManager::SwitchAmbientSounds( bool day, float fade ) {
	for ( AmbientSource &s : ambientSources ) {
		if ( s.cue == 0 ) {
			PlayAmbientSource( s, day, fade );
			continue;
		}
		const bool same = s.daySound == s.nightSound;
		if ( day ? ( s.dayPlaying || same ) : ( !s.dayPlaying || same ) ) {
			continue;
		}
		StopAmbientSource( s, fade );
		PlayAmbientSource( s, day, fade );
	}
}

// ---------------------------------------------------------------- the saved game's audio section

void AudioManager::WriteSaveSection( std::vector<uint8_t> &out ) const {
	const auto u32 = [&out]( uint32_t v ) {
		for ( int b = 0; b < 4; b++ ) {
			out.push_back( (uint8_t)( v >> ( 8 * b ) ) );
		}
	};
	u32( (uint32_t)ambientSources.size() );
	for ( const AmbientSource &s : ambientSources ) {
		u32( (uint32_t)s.key );
		out.push_back( s.disabled );
	}
	out.push_back( speechEnabled ? 1 : 0 );
}

/*
================
AudioManager::ReadSaveSection

The whole section is read before anything is applied, so a short one changes nothing; the count is
checked against the bytes left and keys no source has are ignored.
================
*/
bool AudioManager::ReadSaveSection( const uint8_t *data, uint32_t size, uint32_t version ) {
	Q_ByteReader in( data, data != nullptr ? size : 0u );
	uint32_t	 count = 0;
	if ( !in.ReadCount( count, SAVED_SOURCE_BYTES ) ) {
		return false;
	}
	std::vector<std::pair<int32_t, uint8_t>> entries( count );
	for ( auto &[key, disabled] : entries ) {
		if ( !in.ReadS32( key ) || !in.ReadU8( disabled ) ) {
			return false;
		}
	}
	uint8_t speech = speechEnabled ? 1 : 0;
	if ( version > 1 && !in.ReadU8( speech ) ) {
		return false;
	}
	for ( const auto &[key, disabled] : entries ) {
		SetAmbientSourceEnabled( key, disabled == 0, 0.0f );
	}
	speechEnabled = speech != 0;
	return true;
}
