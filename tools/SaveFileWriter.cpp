/*
 * Writes the parts of a save file, field by field, into one growing byte sink. The caller puts the
 * parts in order and passes version numbers, which decide the fields a record carries; nothing is
 * read back or checked here. Markers store the sink's current size, so the parts must be written
 * in their final order from the start of the file. Some calls take an error argument that
 * deliberately puts a wrong marker or length into the output.
 */
#include "tools/SaveFileWriter.h"

namespace {

// The engine's string file form: narrow flag 0, length + 1 (0 when empty), UTF-16 with its terminator.
void WriteString( ByteSink &sink, const std::string &text ) {
	sink.U8( 0 );
	// Empty text ends after the zero count, without a terminator: five bytes in all.
	if ( text.empty() ) {
		sink.U32( 0 );
		return;
	}
	const std::u16string wide = ByteSink::Widen( text );
	// Counts UTF-16 units, not the bytes of the text given. A text of two units has the count 3
	// and takes 1 + 4 + 4 + 2 = 11 bytes.
	sink.U32( static_cast<uint32_t>( wide.size() + 1 ) );
	for ( char16_t c : wide ) {
		sink.U8( c & 0xFF );
		sink.U8( c >> 8 );
	}
	sink.U8( 0 );
	sink.U8( 0 );
}

// Low byte first, the same order as the string units above.
void U16( ByteSink &sink, uint16_t value ) {
	sink.U8( value & 0xFF );
	sink.U8( value >> 8 );
}

} // namespace

// The magic goes out before the tag, the reverse of the parameter order. Both are exactly four
// bytes, with no terminator.
void SaveFileWriter::Header( float version, const char tag[4], const char magic[4] ) {
	sink.Bytes( magic, 4 );
	sink.Bytes( tag, 4 );
	sink.F32( version );
}

void SaveFileWriter::FormatVersion( int32_t version ) {
	S32( version );
}

// Writes the groups without their sizes, each closed by a marker. Groups count from 1 for
// wrongMarkerGroup, so 0 leaves every marker right and 2 makes the second one too large by 1.
void SaveFileWriter::ClassTable( int32_t tableVersion, const std::vector<std::vector<int32_t>> &groups,
								 int32_t wrongMarkerGroup ) {
	S32( tableVersion );
	for ( size_t g = 0; g < groups.size(); g++ ) {
		for ( int32_t value : groups[g] ) {
			S32( value );
		}
		Marker( static_cast<int32_t>( g + 1 ) == wrongMarkerGroup ? 1 : 0 );
	}
}

void SaveFileWriter::ArrayCounts( int32_t slots, int32_t unused, int32_t corruption, int32_t timers,
								  int32_t scriptPlayers, int32_t boneMotions ) {
	S32( slots );
	S32( unused );
	S32( corruption );
	S32( timers );
	S32( scriptPlayers );
	S32( boneMotions );
}

// The version gates at the end add up: version 3 writes the time limit switch, the difficulty and
// the experience switch, but not the byte of version 4. The slots carry no count of their own
// here.
void SaveFileWriter::GameSettings( const SaveSettingsFields &f, int32_t version, int32_t slotCount ) {
	WriteString( sink, f.levelName );
	WriteString( sink, f.scriptName );
	WriteString( sink, f.replayName );
	sink.U32( f.randomSeed );
	S32( f.lockWord );
	sink.U8( f.loaderByte );
	sink.U8( f.scriptedMission );
	S32( f.gameSpeed );
	S32( f.playerCount );
	S32( f.setupWord1 );
	U16( sink, f.timeLimit );
	S32( f.setupWord2 );
	S32( f.rateIndex );
	sink.U8( f.handicapsOn );
	sink.U8( f.setupByte2 );
	sink.U8( f.setupByte3 );
	sink.U8( f.setupByte4 );
	for ( int32_t i = 0; i < slotCount; i++ ) {
		S32( f.slotWord );
		// Slots from the eleventh on are just the slot word and 128 zero bytes; the first ten have
		// the full layout below.
		if ( i >= 10 ) {
			Zeros( 128 );
			continue;
		}
		WriteString( sink, f.slotName );
		sink.U8( 0 ); // in use
		sink.U8( 0 ); // slot byte 1
		S32( 0 );	  // handicap index
		S32( 0 );	  // requested handicap
		S32( f.slotSide );
		sink.U8( 0 ); // slot byte 2
		S32( 0 );	  // slot word 2
		S32( -1 );	  // slot word 3
		S32( 0 );	  // player kind
		S32( 0 );	  // computer-opponent profile
		sink.U8( 0 ); // slot byte 3
	}
	if ( version >= 2 ) {
		sink.U8( f.timeLimitOn );
	}
	if ( version >= 3 ) {
		S32( f.difficultyLevel );
		sink.U8( f.experienceAllowed );
	}
	if ( version >= 4 ) {
		sink.U8( f.computerOpponentsOff );
	}
}

void SaveFileWriter::Zeros( size_t count ) {
	sink.bytes.insert( sink.bytes.end(), count, 0 );
}

// Stores the offset at which the marker itself begins, plus the error. At offset 100 it writes
// 100, or 101 with an error of 1, and the size is taken before the eight bytes are added.
void SaveFileWriter::Marker( int64_t error ) {
	sink.U64( static_cast<uint64_t>( static_cast<int64_t>( sink.Size() ) + error ) );
}

// The count is the caller's word; it isn't compared with the entries that follow.
void SaveFileWriter::BlockHead( int32_t version, uint32_t count ) {
	S32( version );
	sink.U32( count );
}

// The error changes the stated length alone. A payload of 12 bytes with an error of -2 is
// announced as 10, and all 12 bytes still follow.
void SaveFileWriter::Entry( uint32_t tag, const std::vector<uint8_t> &payload, int32_t lengthError ) {
	sink.U32( tag );
	sink.U32( static_cast<uint32_t>( static_cast<int64_t>( payload.size() ) + lengthError ) );
	Raw( payload );
}

namespace {

void F4( ByteSink &sink, const SaveFloat4 &v ) {
	for ( float f : v ) {
		sink.F32( f );
	}
}

// Writes no count, so the number of words must be one the reader already expects; List is the form
// that carries its count.
void Words( ByteSink &sink, const std::vector<uint32_t> &words ) {
	for ( uint32_t w : words ) {
		sink.U32( w );
	}
}

// Count, then the words.
void List( ByteSink &sink, const std::vector<uint32_t> &words ) {
	sink.U32( static_cast<uint32_t>( words.size() ) );
	Words( sink, words );
}

// Writes the number of set bits, the number of bits, then the words rounded up. With 40 bits and
// the single word 5 that is 2, 40, 5, 0. Words absent from the vector count as zero.
void Bits( ByteSink &sink, const SaveBitsFields &b ) {
	const uint32_t count = ( b.bits + 31 ) / 32;
	uint32_t	   set = 0;
	for ( uint32_t i = 0; i < b.bits; i++ ) {
		if ( i / 32 < b.words.size() && ( ( b.words[i / 32] >> ( i & 31 ) ) & 1u ) != 0 ) {
			set++;
		}
	}
	sink.U32( set );
	sink.U32( b.bits );
	for ( uint32_t w = 0; w < count; w++ ) {
		sink.U32( w < b.words.size() ? b.words[w] : 0u );
	}
}

} // namespace

void SaveFileWriter::TimeOfDayRecord( const SaveTimeOfDayFields &f, int32_t version ) {
	sink.U32( f.sunColour );
	sink.U8( f.shadowsOn );
	F4( sink, f.sunPosition );
	F4( sink, f.sunDirection );
	sink.U32( f.shadowColour );
	sink.F32( f.sunIntensity );
	sink.U8( f.levelFlag );
	sink.U8( f.fading );
	sink.F32( f.timeOfDay );
	sink.F32( f.levelValue );
	sink.F32( f.storedWords[0] );
	sink.F32( f.storedWords[1] );
	for ( float w : f.windows ) {
		sink.F32( w );
	}
	sink.U32( f.fadeDuration );
	sink.F32( f.ambientFactor );
	sink.U32( f.ambientColour );
	sink.U32( f.changeStartTime );
	sink.U32( f.lastUpdateTime );
	// Version 1 ends here; the start and end values of the fade belong to later versions.
	if ( version < 2 ) {
		return;
	}
	sink.F32( f.startAmbientFactor );
	sink.F32( f.startSunIntensity );
	F4( sink, f.startAmbientColour );
	F4( sink, f.startSunColour );
	sink.F32( f.endAmbientFactor );
	sink.F32( f.endSunIntensity );
	F4( sink, f.endAmbientColour );
	F4( sink, f.endSunColour );
	sink.U32( f.fadeTimeLeft );
}

// The version given applies to the embedded time-of-day record alone; the fields around it are the
// same for every version.
void SaveFileWriter::LevelDataSection( const SaveLevelStateFields &l, const SaveTimeOfDayFields &time, int32_t timeVersion,
									   const std::vector<uint32_t> &cells ) {
	sink.F32( l.cloudDrift );
	F4( sink, l.vectorF );
	sink.F32( l.cloudU );
	sink.F32( l.cloudV );
	S32( l.rainRow );
	sink.U32( l.lastCloudUpdate );
	sink.U32( l.cloudInterval );
	sink.U8( l.clouds );
	sink.F32( l.wind );
	F4( sink, l.secondWind );
	sink.U8( l.environmentByte );
	S32( 0 ); // lights
	TimeOfDayRecord( time, timeVersion );
	List( sink, cells );
	sink.U32( 0 ); // corruption sources
	sink.U32( 0 ); // cleansing records
}

void SaveFileWriter::PlayerRecord( const SavePlayerFields &f, int32_t version ) {
	for ( uint32_t c : f.counters ) {
		sink.U32( c );
	}
	// These two lists go out without a count, so a vector of another length would shift every
	// field after it.
	Words( sink, f.unitsLostTo );
	Words( sink, f.buildingsLostTo );
	S32( f.slot );
	sink.U32( f.neutralMask );
	sink.U32( f.allianceMask );
	sink.U8( f.active );
	sink.U8( f.computer );
	sink.U8( f.defeated );
	sink.U32( f.colour );
	WriteString( sink, f.name );
	S32( f.side );
	F4( sink, f.startPosition );
	sink.U8( f.hasBuilt );
	sink.U8( f.buildingsChanged );
	sink.U8( f.unitsChanged );
	S32( f.availabilityLevel );
	S32( f.eliminationState );
	S32( f.eliminationTimeLeft );
	for ( uint32_t a : f.amounts ) {
		sink.U32( a );
	}
	sink.F32( f.powerPoints );
	sink.U32( f.lastUpdateTime );
	F4( sink, f.powerCentre );
	sink.U8( f.powerCentreValid );
	sink.F32( f.powerCentreReach );
	sink.U32( static_cast<uint32_t>( f.income.size() ) );
	for ( const SaveIncomeEntry &e : f.income ) {
		sink.U32( e.foodAmount );
		sink.U32( e.foodTime );
		sink.U32( e.oreAmount );
		sink.U32( e.oreTime );
	}
	for ( uint32_t w : f.bufferState ) {
		sink.U32( w );
	}
	Bits( sink, f.techniques );
	Bits( sink, f.secondTechniques );
	// The one group of fields that newer versions drop, and it sits mid-record. Version 3 has
	// these lists, version 4 doesn't, and the fields after them simply move up.
	if ( version <= 3 ) {
		for ( const std::vector<int32_t> &list : f.obsoleteLists ) {
			S32( static_cast<int32_t>( list.size() ) );
			for ( int32_t v : list ) {
				S32( v );
			}
		}
	}
	Bits( sink, f.battleGear );
	sink.U32( static_cast<uint32_t>( f.cameraPoints.size() ) );
	for ( const SaveFloat4 &p : f.cameraPoints ) {
		F4( sink, p );
	}
	// From here on each version appends to what the earlier ones wrote, so version 5 ends with the
	// elimination switch, the score and the population capacity.
	if ( version >= 2 ) {
		sink.U8( f.eliminationArmed );
	}
	if ( version >= 3 ) {
		sink.U32( f.score );
	}
	if ( version >= 5 ) {
		sink.U32( f.rawPopulationCapacity );
	}
	if ( version >= 6 ) {
		sink.U8( f.holdsPlaceOfPower );
	}
	if ( version >= 7 ) {
		sink.U8( f.groupSwitch );
	}
}

void SaveFileWriter::PlayerManagerRecord( const SavePlayerManagerFields &f, int32_t managerVersion, int32_t playerVersion ) {
	S32( static_cast<int32_t>( f.players.size() ) );
	for ( const SavePlayerFields &p : f.players ) {
		// The slot appears twice for each player: here ahead of the record, and again inside it
		// after the loss lists.
		S32( p.slot );
		PlayerRecord( p, playerVersion );
	}
	S32( f.localSlot );
	if ( managerVersion >= 2 ) {
		S32( f.scoreLimit );
	}
}

void SaveFileWriter::FogOfWarRecord( const SaveFogFields &f, int32_t version ) {
	sink.U8( f.fogOn );
	sink.U8( f.shroudOn );
	sink.U8( f.keepLineOfSight );
	sink.U32( f.nextSlot );
	S32( f.words[0] );
	S32( f.words[1] );
	sink.U32( f.fogColour );
	sink.U32( f.shroudColour );
	List( sink, f.sharedPlane );
	for ( int32_t v : f.share ) {
		S32( v );
	}
	// Dropped from version 3 on, while the reveal points at the end begin with version 2, so
	// version 2 is the one that holds both.
	if ( version < 3 ) {
		List( sink, f.skipped );
	}
	List( sink, f.units );
	List( sink, f.buildings );
	List( sink, f.objects );
	// Grouped by player rather than by kind: units, buildings and objects of player 0, then those
	// of player 1, up to player 9.
	for ( int32_t s = 0; s < 10; s++ ) {
		List( sink, f.playerUnits[s] );
		List( sink, f.playerBuildings[s] );
		List( sink, f.playerObjects[s] );
	}
	if ( version < 2 ) {
		return;
	}
	// Each list has its own count, but the number of lists isn't written.
	for ( const std::vector<SaveRevealPoint> &points : f.revealed ) {
		sink.U32( static_cast<uint32_t>( points.size() ) );
		for ( const SaveRevealPoint &p : points ) {
			U16( sink, p.key );
			sink.F32( p.x );
			sink.F32( p.z );
		}
	}
}

void SaveFileWriter::ProjectileSection( const SaveProjectileManagerFields &f, int32_t version ) {
	// the engine's block: version 1, no projectiles, next id 0, gravity 0
	S32( 1 );
	S32( 0 );
	S32( 0 );
	sink.F32( 0.0f );
	sink.U32( static_cast<uint32_t>( f.projectiles.size() ) );
	for ( const SaveProjectileFields &p : f.projectiles ) {
		sink.U32( p.slot );
		S32( p.engineId );
		S32( p.ownSlot );
		S32( p.weapon );
		S32( p.player );
		sink.U32( p.launcher );
		U16( sink, p.launcherKind );
		// The first attack value is a float and the second a raw word; the launch values further
		// down are both floats.
		sink.F32( p.firstAttack );
		sink.U32( p.secondAttack );
		sink.U8( p.lastByte );
	}
	S32( f.launchSlot );
	sink.U32( f.launcher );
	S32( f.launchWeapon );
	sink.F32( f.launchAttack[0] );
	sink.F32( f.launchAttack[1] );
	// Version 1 stops after the launch values, even when deferred launches are given.
	if ( version < 2 ) {
		return;
	}
	sink.U32( static_cast<uint32_t>( f.deferred.size() ) );
	for ( const SaveDeferredLaunchFields &d : f.deferred ) {
		S32( d.weapon );
		sink.U32( d.from );
		F4( sink, d.start );
		S32( d.player );
		sink.U32( d.firstLauncher );
		sink.F32( d.firstAttack );
		sink.U32( d.secondAttack );
		sink.U32( d.hops );
		sink.U32( d.word );
		List( sink, d.hits );
		// Sits inside the loop, so in version 3 the flag follows each launch's hit list rather
		// than ending the section.
		if ( version >= 3 ) {
			sink.U8( d.flag );
		}
	}
}

void SaveFileWriter::PathingSection( const SavePathingFields &f, int32_t groupMoveVersion ) {
	sink.U32( 0 ); // paths
	sink.U32( static_cast<uint32_t>( f.groupPaths.size() ) );
	for ( const SaveGroupPathFields &g : f.groupPaths ) {
		sink.U32( g.slot );
		for ( const SaveFloat4 &v : g.vectors ) {
			F4( sink, v );
		}
		sink.U32( g.word1 );
		sink.U8( g.bytes[0] );
		sink.U8( g.bytes[1] );
		// The same slot a second time; the groups below repeat theirs in the same way, after the
		// target.
		sink.U32( g.slot );
		sink.U32( g.word2 );
		F4( sink, g.second[0] );
		F4( sink, g.second[1] );
		List( sink, g.units );
		for ( uint32_t w : g.words ) {
			sink.U32( w );
		}
	}
	sink.U32( static_cast<uint32_t>( f.groups.size() ) );
	for ( const SaveGroupFields &g : f.groups ) {
		sink.U32( g.slot );
		F4( sink, g.target );
		sink.U32( g.slot );
		List( sink, g.groupPaths );
	}
	// The flag goes between the groups and the three closing counts, so it can't be moved to the
	// end like the version fields of other records.
	if ( groupMoveVersion >= 2 ) {
		sink.U8( f.managerFlag );
	}
	sink.U32( 0 ); // obstacle records
	sink.U32( 0 ); // clusters
	sink.U32( 0 ); // areas
}
