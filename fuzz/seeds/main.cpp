// fuzz_seeds <folder>: writes each target's seed corpus into <folder>/<target>/ with the tools/ writers
// and the sample-data builder, so that no seed is a checked-in binary.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/RealTimeSource.h"
#include "app/TurnController.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "app/ReplayFile.h"
#include "base/Q_BitArray.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "fuzz/FuzzSupport.h"
#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "net/Q_NetAddress.h"
#include "platform/sound/Vorbis.h"
#include "platform/win/Registry.h"
#include "qz/SourceDir.h"
#include "effects/DynamicLight.h"
#include "render/device/Q_Light.h"
#include "effects/DecalPool.h"
#include "effects/Q_ProjectileSystem.h"
#include "render/models/Q_ModelInstance.h"
#include "tests/app/TurnControllerTestSupport.h"
#include "tests/render/modeldata/ModelFixture.h"
#include "tests/render/models/AttachmentFixture.h"
#include "tools/ProfileWriter.h"
#include "tools/AdpcmEncoder.h"
#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/DbWriter.h"
#include "tools/Implode.h"
#include "tools/KeyBindingWriter.h"
#include "tools/MathWriters.h"
#include "tools/ModelWriters.h"
#include "tools/PathingWriter.h"
#include "tools/RouteTableWriter.h"
#include "tools/MeshWriters.h"
#include "tools/SampleData.h"
#include "tools/SampleModels.h"
#include "tools/SampleProjectiles.h"
#include "tools/TerrainWriter.h"
#include "tools/TextTableWriter.h"
#include "tools/TextureWriters.h"
#include "tools/MaterialWriter.h"
#include "tools/WaveGenerators.h"
#include "tools/WaterWriter.h"
#include "tools/WaveWriter.h"
#include "tools/SessionMessages.h"
#include "tools/StagingMessages.h"
#include "platform/matchmaking/LobbyLines.h"
#include "tools/LobbyEvents.h"
#include "tools/TransportPackets.h"
#include "tools/RunnerCommands.h"
#include "tools/LevelWriter.h"
#include "tools/PathingSaveWriter.h"
#include "tools/UnitStateWriter.h"
#include "tools/UVAnimationWriter.h"
#include "tools/ClothWriter.h"
#include "tools/SampleScreens.h"
#include "tests/ui/ScreenFixtures.h"
#include "tools/EffectWriter.h"
#include "tools/SampleEffects.h"
#include "orders/UnitOrder.h"
#include "orders/UnitSuborder.h"
#include "tests/terrain/TerrainFixture.h"
#include "units/ScriptUnitGenerators.h"
#include "audio/AudioManager.h"
#include "units/UnitManagerClass.h"
#include "tests/persist/SaveFixture.h"
#include "buildings/GhostBuilding.h"
#include "buildings/VisualBuilding.h"
#include "world/ObjectVisibilityCuller.h"
#include "tools/SaveFileWriter.h"
#include "world/BaseObject.h"
#include "world/FlammableObject.h"
#include "app/SavedClassVersions.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptGroupTable.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "platform/movie/Bink.h"
#include "qz/FontFolder.h"
#include "tools/CursorWriter.h"
#include "tools/FontBuilder.h"
#include "tools/SampleFonts.h"
#include "fuzz/BuildingSections.h"
#include "fuzz/GameFileWorld.h"
#include "fuzz/UnitSections.h"
#include "fuzz/WorldSections.h"

// The profile list's seeds (fuzz/seeds/ComputerSeeds.cpp), written with version words as replays store it.
bool ComputerProfileSeedFiles( std::vector<std::pair<std::string, std::vector<uint8_t>>> &out );
// A computer player in a seed's game, with a launched war party; and the computer players taken away again.
bool AddSeedComputerPlayer( int32_t slot );
// Kills the computer players' manager and then the order pools, both of which
// AddSeedComputerPlayer initialised. Call it only after the last save that is to contain the
// player.
void RemoveSeedComputerPlayers();

namespace {

// The corpus folder, taken from the command line by main before the first seed function runs. Seed
// puts it in front of every path it makes.
std::string s_out;
// Failures are counted rather than ending the run, so one target that cannot be seeded does not
// keep the others from being written. main turns a count above zero into exit code 1. A few
// functions call abort() instead when a writer fails.
int			s_failures = 0;

// Writes one corpus file as <s_out>/<target>/<name>. Both names go into the path unchanged, so a
// name must be a plain file name, and two seeds of one target need different names. A file that
// cannot be written is reported and counted, but create_directories is the throwing form, so a
// folder that cannot be made ends the program.
void Seed( const std::string &target, const std::string &name, const std::vector<uint8_t> &bytes ) {
	const std::string folder = s_out + "/" + target;
	std::filesystem::create_directories( folder );
	if ( !FuzzWriteFile( folder + "/" + name, bytes.data(), bytes.size() ) ) {
		std::fprintf( stderr, "fuzz_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str() );
		s_failures++;
	}
}

// Puts a target's selector byte in front of its data. The data is copied, so the caller can go on
// using the bytes without the prefix.
std::vector<uint8_t> Prefixed( uint8_t first, const std::vector<uint8_t> &rest ) {
	std::vector<uint8_t> bytes( 1, first );
	bytes.insert( bytes.end(), rest.begin(), rest.end() );
	return bytes;
}

// Makes text that repeats itself almost completely: each line is 50 characters, a digit from 0 to
// 6, a full stop and a newline, so 40 lines of 53 bytes give 2120 bytes. Callers also cut short
// pieces from the front of it, the longest of them 300 bytes.
std::vector<uint8_t> SampleText() {
	std::string text;
	for ( int i = 0; i < 40; i++ ) {
		text += "The river keeps the ford; the ford keeps the road " + std::to_string( i % 7 ) + ".\n";
	}
	return std::vector<uint8_t>( text.begin(), text.end() );
}

// Two modes, three dictionary sizes and two inputs give twelve packed seeds, seed0 to seed11. The
// repetitive text gives the packer long matches to find, while the noise leaves it with hardly
// any.
void ExplodeSeeds() {
	const std::vector<uint8_t> text = SampleText();
	std::vector<uint8_t>	   noise( 600 );
	// The noise comes from a linear congruential generator with a fixed start, so each run writes
	// the same corpus. The top byte of the state is taken because the low bits of such a generator
	// repeat after short periods.
	uint32_t				   x = 12345;
	for ( uint8_t &b : noise ) {
		x = x * 1103515245u + 12345u;
		b = static_cast<uint8_t>( x >> 24 );
	}
	int n = 0;
	for ( implodeMode_t mode : { IMPLODE_BINARY, IMPLODE_ASCII } ) {
		for ( int dictBits = 4; dictBits <= 6; dictBits++ ) {
			for ( const std::vector<uint8_t> *data : std::initializer_list<const std::vector<uint8_t> *>{ &text, &noise } ) {
				std::vector<uint8_t> packed;
				Implode( data->data(), data->size(), mode, dictBits, packed );
				// The prefix spreads over the byte range and wraps: n = 6 gives 222, n = 7 gives
				// 259, which is stored as 3.
				Seed( "explode", "seed" + std::to_string( n ), Prefixed( static_cast<uint8_t>( n * 37 ), packed ) );
				n++;
			}
		}
	}
}

// Builds three archives, one with folder names, one flat without packed tables, and one holding
// the sample text tables. The tables themselves also become seeds of the text_table target here,
// because they are already at hand.
void ArchiveSeeds() {
	const std::vector<uint8_t> text = SampleText();
	ArchiveWriter			   tree;
	// The entries differ in folder depth, letter case, storage mode and length. readme.txt has a
	// length of zero, so one entry exists without any data.
	tree.AddEntry( "Levels\\Ford.lvl", text.data(), text.size() );
	tree.AddEntry( "Levels\\ford2.lvl", text.data(), 100, ARCHIVE_STORED );
	tree.AddEntry( "Models\\Hut\\hut.mdl", text.data(), 300, ARCHIVE_COMPRESSED, IMPLODE_ASCII, 4 );
	tree.AddEntry( "readme.txt", text.data(), 0 );
	tree.AddUnusedEntry();
	tree.SetIndexList( { 1, 2, 3 } );
	std::vector<uint8_t> bytes;
	tree.Build( bytes );
	Seed( "archive", "tree", Prefixed( 0, bytes ) );

	ArchiveWriter flat;
	flat.SetPackTables( false );
	// Even entries are compressed and odd ones stored, with lengths from 50 for Entry0 to 100 for
	// Entry5. Each starts one byte later in the text, so no two entries begin with the same bytes.
	for ( int i = 0; i < 6; i++ ) {
		const std::string name = "Entry" + std::to_string( i ) + ".bin";
		flat.AddEntry( name, text.data() + i, 50 + i * 10, i % 2 ? ARCHIVE_STORED : ARCHIVE_COMPRESSED );
	}
	// The same buffer serves all three archives, so it is emptied before each further Build.
	bytes.clear();
	flat.Build( bytes );
	Seed( "archive", "flat", Prefixed( 1, bytes ) );

	// The sample data set's text archive, as the game reads it.
	std::vector<std::vector<uint8_t>> tables;
	std::string						  error;
	if ( BuildSampleTextTables( std::string( QZ_SOURCE_DIR ) + "/content/text", tables, error ) ) {
		ArchiveWriter sample;
		// The archive takes at most eight tables, which also keeps the number after "Table0" to
		// one digit. The loop below is not limited in this way and offers every table to
		// text_table.
		for ( uint32_t n = 0; n < tables.size() && n < 8; n++ ) {
			sample.AddEntry( "Table0" + std::to_string( n ) + ".tbl", tables[n].data(), tables[n].size() );
		}
		bytes.clear();
		sample.Build( bytes );
		Seed( "archive", "text", Prefixed( 1, bytes ) );
		for ( uint32_t n = 0; n < tables.size(); n++ ) {
			// Tables of 16 bytes or fewer get no text_table seed of their own, though the archive
			// above still holds them if they are among the first eight.
			if ( tables[n].size() > 16 ) {
				Seed( "text_table", "sample" + std::to_string( n ), tables[n] );
			}
		}
	} else {
		std::fprintf( stderr, "fuzz_seeds: %s\n", error.c_str() );
		s_failures++;
	}
}

// The ids are out of order and 1 occurs twice, one string is empty and one entry is in the ANSI
// form. A lookup of id 1 therefore has two candidates, "Ford" and "second of one id".
void TextTableSeeds() {
	TextTableWriter writer;
	writer.AddEntry( 1, u"Ford" );
	writer.AddEntry( 7, u"" );
	writer.AddAnsiEntry( 3, "Hut" );
	writer.AddEntry( 1, u"second of one id" );
	Seed( "text_table", "mixed", writer.Build() );
}

// The leading byte names the form that follows: 0 a bare chunk header, 1 a vector spline, 2 a
// quaternion spline, 3 an oriented box.
void ChunkSeeds() {
	ByteSink header;
	header.ChunkHeader( "TEXT", 1.0f );
	Seed( "chunk_forms", "header", Prefixed( 0, header.bytes ) );

	Q_VectorSpline path;
	path.SetArcLengthMode( true );
	// The keys lie on a parabola, (0,0), (10,1), (20,4), (30,9) and (40,16), so the distances
	// between neighbouring keys are unequal and the arc length is not proportional to the key
	// number.
	for ( int i = 0; i < 5; i++ ) {
		path.AddKey( Q_Vector( 10.0f * (float)i, (float)( i * i ), 0.0f ) );
	}
	// The tangents are prepared after the last key has been added and before FormOf takes the
	// path's form, so the form reflects all five keys.
	path.PrepareTangents( true );
	for ( bool table : { true, false } ) {
		// The form is taken afresh in each pass. The second pass then clears both the flag and the
		// contents of the table; they must agree, or the written record would announce something
		// it does not contain.
		VectorSplineForm form = VectorSplineForm::FormOf( path );
		if ( !table ) {
			form.tablePresent = false;
			form.table.clear();
		}
		ByteSink sink;
		WriteVectorSpline( sink, form );
		Seed( "chunk_forms", table ? "path_table" : "path_no_table", Prefixed( 1, sink.bytes ) );
	}

	Q_QuaternionSpline turn;
	// The two keys given by numbers are unit quaternions, as rotations must be: the components of
	// (0.5, 0.5, 0.5, 0.5) have squares of 0.25, which add up to 1.
	turn.AddKey( Q_Quaternion() );
	turn.AddKey( Q_Quaternion( 0.0f, 1.0f, 0.0f, 0.0f ) );
	turn.AddKey( Q_Quaternion( 0.5f, 0.5f, 0.5f, 0.5f ) );
	ByteSink q;
	WriteQuaternionSpline( q, QuaternionSplineForm::FormOf( turn ) );
	Seed( "chunk_forms", "rotation", Prefixed( 2, q.bytes ) );

	ByteSink box;
	WriteOrientedBox( box, Q_OrientedBox( Q_Vector( 1, 2, 3 ), Q_Vector( 4, 5, 6 ) ) );
	Seed( "chunk_forms", "box", Prefixed( 3, box.bytes ) );
}

// Table files of the sample database, each behind its table number; the main file behind 147.
void DatabaseSeeds() {
	const std::string folder = FuzzHostPath( "seed_database" );
	std::string		  error;
	// The database is written as real files into the scratch folder and each table is then read
	// back from its .tzr file. If the writing fails there is nothing to read, so the function
	// stops here with one failure counted.
	if ( !DbWriteDatabase( std::string( QZ_SOURCE_DIR ) + "/content/database", folder + "/Korvo.tzp", error ) ) {
		std::fprintf( stderr, "fuzz_seeds: database: %s\n", error.c_str() );
		s_failures++;
		return;
	}
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		const std::vector<uint8_t> bytes = FuzzReadFile( folder + "/" + DbGetTableName( t ) + ".tzr" );
		// Tables with rows only: the empty ones are all alike.
		if ( bytes.size() > 32 ) {
			Seed( "database", std::string( "table_" ) + DbGetTableName( t ), Prefixed( static_cast<uint8_t>( t ), bytes ) );
		}
	}
	// The main file takes the number just past the last table, so the prefix byte alone tells it
	// from every table file.
	Seed( "database", "main", Prefixed( static_cast<uint8_t>( DB_NUM_TABLES ), FuzzReadFile( folder + "/Korvo.tzp" ) ) );
}

// Writes the setup to a scratch file and returns the file's bytes. The file is closed before the
// same path is read. A failure is counted and whatever was read is still returned, so the caller
// goes on to its other seeds.
std::vector<uint8_t> StoredSetup( GameSetup &setup ) {
	const std::string path = FuzzHostPath( "seed_setup.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !setup.Write( file, true ) || !file.Close() ) {
		s_failures++;
	}
	return FuzzReadFile( path );
}

void SetupAndReplaySeeds() {
	GameSetup setup;
	setup.Reset();
	// This seed has to be written before the fields below are set, since one setup object serves
	// both seeds.
	Seed( "game_setup", "reset", StoredSetup( setup ) );
	setup.levelName.AssignNarrow( "Levels\\Ford.lvl" );
	setup.randomSeed = 777;
	setup.slots[0].takingPart = 1;
	setup.slots[0].playerName.AssignNarrow( "Ayla" );
	setup.slots[0].playerType = GameSetup::PLAYER_TYPE_HUMAN;
	setup.slots[1].takingPart = 1;
	setup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	// These bytes are used twice, as a game_setup seed and as the setup inside the replay below,
	// so the two always agree.
	const std::vector<uint8_t> stored = StoredSetup( setup );
	Seed( "game_setup", "two_players", stored );

	// Header, setup, profiles, then records: a turn message, a player-left marker and the end marker.
	ByteSink replay;
	// The replay begins with seven 32-bit words, 28 bytes, the first of them the magic number. The
	// stored setup follows directly, with no length in front of it.
	for ( uint32_t word : { ReplayFile::MAGIC, 0u, 2u, 0xFFFFFFFFu, 0u, 0u, 0u } ) {
		replay.U32( word );
	}
	replay.Bytes( stored.data(), stored.size() );
	std::vector<std::pair<std::string, std::vector<uint8_t>>> profileSeeds;
	if ( !ComputerProfileSeedFiles( profileSeeds ) ) {
		s_failures++;
	}
	// The last pair is "two_profiles". ComputerProfileSeedFiles appends both of its pairs even
	// when it returns false, so back() has an element here in either case.
	const std::vector<uint8_t> &profileBytes = profileSeeds.back().second;
	replay.Bytes( profileBytes.data(), profileBytes.size() );
	const std::vector<std::vector<uint32_t>> records = { { 99, 0, 0, 0, 0 }, { 100, 2, 1 }, { 100, 3 } };
	for ( const auto &record : records ) {
		// Each record is preceded by its length in bytes, not in words: the three records of 5, 3
		// and 2 words are written as 20, 12 and 8.
		replay.U32( static_cast<uint32_t>( record.size() * 4 ) );
		for ( uint32_t word : record ) {
			replay.U32( word );
		}
	}
	Seed( "replay", "three_records", replay.bytes );
}

// A turn message: header (99, 0, turn, 0), the commands, the sync word.
std::vector<uint8_t> TurnMessage( uint8_t first, int32_t turn, const std::vector<uint8_t> &commands, uint32_t crc ) {
	// The leading byte lies in front of the message itself and is read by the fuzz target. A turn
	// without commands comes to 21 bytes: that byte, four header words and the sync word.
	ByteSink m;
	m.U8( first );
	m.U32( 99 );
	m.U32( 0 );
	m.U32( static_cast<uint32_t>( turn ) );
	m.U32( 0 );
	m.Bytes( commands.data(), commands.size() );
	m.U32( crc );
	return m.bytes;
}

// Seeds four targets: runner_commands, command_stream, selection and sync_records. The command
// bytes are partly built by hand and partly taken from the game's global queue. That queue is
// shared state, so it is reset before each use and once more when the work is done.
void CommandSeeds() {
	Seed( "runner_commands", "generated", WriteRunnerCommands( GenerateRunnerCommands( 3, 6, 80 ) ) );
	Seed( "runner_commands", "version-2", WriteRunnerCommands( GenerateRunnerCommands( 3, 6, 80 ), 2 ) );
	Seed( "runner_commands", "empty", WriteRunnerCommands( {} ) );
	// a build order far off the map, then a record so that the game steps on
	Seed( "runner_commands", "build_far_off_the_map",
		  WriteRunnerCommands( { { 2, RUNNER_SELECT_UNIT, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f },
								 { 2, RUNNER_BUILD, RUNNER_REPLACE, 1, 0, 1e30f, 1e30f },
								 { 3, RUNNER_MOVE, RUNNER_QUEUE, 0, 0, -1e30f, NAN } } ) );
	Seed( "command_stream", "empty", TurnMessage( 0, 3, {}, 0 ) );
	Seed( "command_stream", "other_player_networked", TurnMessage( 0x11, 3, {}, 0x12345678u ) );
	std::vector<uint8_t> all;
	for ( uint32_t id = 0; id <= CMD_MAX_ID; id++ ) {
		const uint32_t size = GetGameCommandSize( id );
		// A size of zero marks an id that has no command, so gaps in the id range produce neither
		// a seed nor bytes in the joined message.
		if ( size == 0 ) {
			continue;
		}
		// The command is all zeros except for its id, which takes the first two bytes with the low
		// byte first. Every field behind the id is therefore zero in these seeds.
		std::vector<uint8_t> command( size );
		PutLE16( command.data(), static_cast<uint16_t>( id ) );
		// These commands are longer than GetGameCommandSize says: a unit set follows the fixed
		// part. The set here takes four words, 16 bytes, and without it the reader would take the
		// start of the next command for the set.
		if ( IsUnitSetCommand( id ) ) {
			ByteSink set;
			set.U32( 2 );
			set.U32( 40 );
			set.U32( 0x00000005u );
			set.U32( 0 );
			command.insert( command.end(), set.bytes.begin(), set.bytes.end() );
		}
		Seed( "command_stream", "command" + std::to_string( id ), TurnMessage( 1, 3, command, 0 ) );
		// The single commands are also strung together, so one message carries every known id in
		// ascending order and tests where each command ends and the next one begins.
		all.insert( all.end(), command.begin(), command.end() );
	}
	Seed( "command_stream", "every_command", TurnMessage( 0x12, 4, all, 0 ) );
	// Script input: the skip, every latch kind (a minimap click with its point), and a kind outside the list.
	std::vector<uint8_t> inputs;
	for ( uint8_t kind : { 0, 43, 62, 63, 85, 86, 90, 91, 95, 101, 44, 255 } ) {
		// The fields are put at fixed offsets: the id at 0, the kind at 2, one more byte at 3, and
		// the point's three floats at bytes 7 to 18. Offset 7 is not aligned for a float, hence
		// the memcpy.
		std::vector<uint8_t> command( GetGameCommandSize( CMD_SCRIPT_INPUT ) );
		PutLE16( command.data(), static_cast<uint16_t>( CMD_SCRIPT_INPUT ) );
		command[2] = kind;
		command[3] = 4;
		const float point[3] = { 56.0f, 60.0f, 0.0f };
		memcpy( command.data() + 7, point, sizeof( point ) );
		inputs.insert( inputs.end(), command.begin(), command.end() );
	}
	Seed( "command_stream", "script_input", TurnMessage( 0x01, 3, inputs, 0 ) );
	// The right-click orders as the game mouse writes them: real targets, points and modifier masks.
	{
		GameCommandQueue &q = g_GameCommandQueue;
		q.Reset();
		// Each key mask is cut down to at most one bit, 1, 4 or 16, so a command carries the bit
		// of a single key rather than all the bits that the constant stands for.
		const uint32_t ctrl = INPUT_CTRL_KEYS & 1u, shift = INPUT_SHIFT_KEYS & 4u, alt = INPUT_ALT_KEYS & 16u;
		Q_Quaternion   turned;
		turned.SetIdentity();
		q.WriteActOnLocation( 0, 40.0f, 50.0f, 2.0f, 0 );
		q.WriteActOnLocation( ctrl | shift, 41.0f, 52.0f, 2.5f, 2 );
		q.WriteActOnUnit( alt, 30.0f, 31.0f, 0x00010020u );
		q.WriteActOnBuilding( 0, 20.0f, 21.0f, 1.0f, 0x00210001u, 0 );
		q.WriteActOnObject( shift, 22.0f, 23.0f, 1.5f, 0x0041000Cu );
		q.WritePlaceBuilding( shift, 2, 52.0f, 43.6f, turned );
		q.WriteEnterBuilding( 0, 0x00210001u );
		q.WriteGuardTarget( 0, 0x00010021u, 0 );
		q.WriteGuardLocation( 0, 44.0f, 45.0f, 1.0f );
		// The queue's used bytes are copied into a vector before the next Reset, because the
		// second batch of orders is written through the same queue.
		Seed( "command_stream", "mouse_orders",
			  TurnMessage( 0x01, 3, std::vector<uint8_t>( q.GetBuffer(), q.GetBuffer() + q.GetUsed() ), 0 ) );
		q.Reset();
		q.WriteIssueOrderType10AtLocation( 0, 46.0f, 47.0f, 1.0f );
		q.WriteIssueOrderType21AtLocation( 0, 48.0f, 49.0f );
		q.WriteResetUnitAnimation();
		q.WriteForceAttackUnit( ComputeModifierWord( ctrl, true, true, false, false ), 0x00010020u );
		q.WriteSetOrderSecondFlag( ComputeModifierWord( shift, true, true, false, false ), NO_HANDLE );
		q.WriteSetRallyPoint( 0, 60.0f, 61.0f, 0.0f, 0x00210001u );
		q.WriteSetRallyTarget( 0, 0x00010021u, 0x00210001u );
		q.WriteFireCatapult( 0, 70.0f, 71.0f, 0.0f );
		q.WriteAimAtUnit( 0x00010020u );
		q.WriteAimAtBuilding( 0x00220002u );
		Seed( "command_stream", "mouse_modes",
			  TurnMessage( 0x01, 3, std::vector<uint8_t>( q.GetBuffer(), q.GetBuffer() + q.GetUsed() ), 0 ) );
		// The queue is left empty, so none of these orders can turn up in the selection payloads
		// built from the same queue below.
		q.Reset();
	}

	// Selection: the payload of a select-by-bits command as the queue writes it (word dropped).
	struct SelectionSeed {
		const char *name;
		uint16_t	slot;
		int32_t		key;
		uint32_t	bits;
	};
	const SelectionSeed selections[] = {
		{ "selection_recent", 0, 80, 30 },
		{ "selection_old", 1, 20, 12 },
		{ "selection_unknown_key", 2, 500, 8 },
		{ "selection_bad_slot", 12, 80, 40 },
		{ "selection_empty", 0, 79, 0 },
	};
	for ( const SelectionSeed &s : selections ) {
		Q_BitArray set;
		// The set has s.bits bits, and every third one from bit 0 is set: with 8 bits these are 0,
		// 3 and 6. With 0 bits the loop does not run and the set stays empty.
		set.Create( s.bits );
		set.ClearAll();
		for ( uint32_t i = 0; i < s.bits; i += 3 ) {
			set.SetBit( i, true );
		}
		g_GameCommandQueue.Reset();
		g_GameCommandQueue.WriteSelectUnitSet( s.slot, s.key, set );
		const uint8_t *b = g_GameCommandQueue.GetBuffer();
		// The queue was reset just before, so its buffer holds this one command. Starting at b + 2
		// leaves out the two-byte command word.
		Seed( "selection", s.name, std::vector<uint8_t>( b + 2, b + g_GameCommandQueue.GetUsed() ) );
	}
	g_GameCommandQueue.Reset();

	ByteSink ops;
	// Each operation is an opcode and two operand bytes. Twelve turns with four operations each,
	// and a release in turns 0, 3, 6 and 9, make 12 * 12 + 4 * 3 = 156 bytes.
	for ( int turn = 0; turn < 12; turn++ ) {
		ops.U8( 0 );
		ops.U8( static_cast<uint32_t>( turn ) );
		ops.U8( 0 ); // begin
		ops.U8( 1 );
		ops.U8( 40 );
		ops.U8( 0 ); // append
		ops.U8( 2 );
		ops.U8( static_cast<uint32_t>( turn ) );
		ops.U8( 0 ); // find
		ops.U8( 3 );
		ops.U8( 0xFF );
		ops.U8( 0xFF ); // crc of turn -1
		// Only every third turn is released, so records of other turns remain while new ones are
		// begun.
		if ( turn % 3 == 0 ) {
			ops.U8( 4 );
			ops.U8( static_cast<uint32_t>( turn ) );
			ops.U8( 0 ); // release
		}
	}
	Seed( "sync_records", "turns", ops.bytes );
}

// Points the registry functions at a scratch store file, writes one key with three values, and
// takes the store's bytes as the seed. The redirection is global, so both ways out of this
// function set the store file back to nullptr.
void RegistrySeeds() {
	using namespace win;
	const std::string store = FuzzHostPath( "seed_registry.dat" );
	SetRegistryStoreFile( store.c_str() );
	HKEY  key = nullptr;
	DWORD disposition = 0;
	if ( RegCreateKeyEx( HKEY_CURRENT_USER, "Software\\Stormvale\\Video", 0, "Class", REG_OPTION_NON_VOLATILE,
						 KEY_ALL_ACCESS, nullptr, &key, &disposition ) != ERROR_SUCCESS ) {
		s_failures++;
		SetRegistryStoreFile( nullptr );
		return;
	}
	const uint8_t dword[4] = { 1, 0, 0, 0 };
	RegSetValueEx( key, "Width", 0, REG_DWORD, dword, 4 );
	// This value has an empty name. Its length of 8 counts the terminating zero after the seven
	// letters of "Default".
	RegSetValueEx( key, "", 0, REG_SZ, reinterpret_cast<const uint8_t *>( "Default" ), 8 );
	// Only three of the four bytes are stored, which gives a binary value whose length is not a
	// multiple of four.
	RegSetValueEx( key, "a", 0, REG_BINARY, dword, 3 );
	// The key is closed and the store file is let go before the file is read for the seed.
	RegCloseKey( key );
	SetRegistryStoreFile( nullptr );
	Seed( "registry", "store", FuzzReadFile( store ) );
}

void ProfileSeeds() {
	// The CRLF text names one section twice in different case and one key twice in different case.
	// It also has spaces around an equals sign, a quoted value, a comment and a section without
	// keys.
	const std::string text =
		"; the game's settings\r\n[VideoState]\r\nWidth=1024\r\nHeight = 768\r\nName=\"Quoted\"\r\n\r\n"
		"[videostate]\r\nWidth=1\r\n[Sound]\r\nVolume=-12\r\nvolume=3\r\n[Empty]\r\n";
	Seed( "profile", "crlf", std::vector<uint8_t>( text.begin(), text.end() ) );
	// This text uses bare newlines, a line with no equals sign, a section header without its
	// closing bracket, and a last line that does not end in a newline.
	const std::string lf = "[A]\nk=v\n[B]\nx='y'\nno equals sign\n[C\nz=1";
	Seed( "profile", "lf", std::vector<uint8_t>( lf.begin(), lf.end() ) );
}

// The sample's computer profiles as the folder holds them, one file each and both together (0x1E between files).
void ComputerProfileSeeds() {
	std::vector<uint8_t> both;
	for ( const char *name : { "Bold.ini", "Careful.ini" } ) {
		const std::vector<uint8_t> bytes = FuzzReadFile( std::string( QZ_SOURCE_DIR ) + "/content/aiprofiles/" + name );
		if ( bytes.empty() ) {
			std::fprintf( stderr, "fuzz_seeds: the computer profile %s cannot be read\n", name );
			s_failures++;
		}
		Seed( "computer_profiles", name, bytes );
		// The separator goes in only when something already stands in front of it, so the joined
		// seed neither starts nor ends with 0x1E.
		if ( !both.empty() ) {
			both.push_back( 0x1E );
		}
		both.insert( both.end(), bytes.begin(), bytes.end() );
	}
	Seed( "computer_profiles", "both", both );
	// The values cover one of three digits, a negative number, a word where a number is expected,
	// and nothing at all. The name contains printf conversions, which would be noticed if a name
	// were ever used as a format string.
	const std::string odd = "[AIPlayerSettings]\nName=%s%n\nAggressiveness=150\nCleverness=-3\nExploration=abc\nHarassment=\n";
	Seed( "computer_profiles", "odd_values", std::vector<uint8_t>( odd.begin(), odd.end() ) );
}


// The sample models, then the rich test forms of each version and small skeletons of both forms.
void ModelSeeds() {
	std::vector<SampleModelFiles> models;
	std::string					  error;
	// A failed build is counted but does not end the function. The loop below takes whatever
	// models are in the list, and the hand-made forms after it do not depend on the samples.
	if ( !BuildSampleModels( std::string( QZ_SOURCE_DIR ) + "/content/models", models, error ) ) {
		std::fprintf( stderr, "fuzz_seeds: models: %s\n", error.c_str() );
		s_failures++;
	}
	for ( const SampleModelFiles &files : models ) {
		Seed( "model", "sample_" + files.name, files.model );
		Seed( "skeleton", "sample_" + files.name, files.skeleton );
	}
	for ( float version : { 1.0f, 1.1f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f } ) {
		ByteSink sink;
		WriteModel( sink, RichModel( version ) );
		// One half is added before the cast because many of these versions have no exact float:
		// 1.3f lies slightly below 1.3, and a product just under 13 would otherwise be cut to 12.
		Seed( "model", "rich_" + std::to_string( static_cast<int>( version * 10.0f + 0.5f ) ), sink.bytes );
	}
	ByteSink plain;
	WriteModel( plain, ModelForm() );
	Seed( "model", "empty", plain.bytes );

	for ( float version : { 1.0f, 2.0f } ) {
		SkeletonForm form;
		form.version = version;
		// The two extra values belong to the old form only, so they are filled in only for
		// versions below the skeleton's old-form limit.
		if ( version < Q_Skeleton::OLD_FORM_VERSION ) {
			form.oldValues = { 1, 2 };
		}
		form.bones = { { "root", 1, -1, { 0, 0 } }, { "hip", 2, 0, { 1, 2 } }, { "prop", 4, -1, { 0, 0 } } };
		// The lists run in step with the bones: three bones, three bind positions and, further
		// down, three tracks in the same order.
		form.bindPositions = { Q_Vector( 0, 0, 0 ), Q_Vector( 0, 1, 0 ), Q_Vector( 1, 0, 0 ) };
		SkeletalAnimationForm walk;
		walk.name = "walk";
		walk.duration = 2.0f;
		// The root track has one position and one rotation for each of its three times. The prop
		// track has positions but no rotations, and the hip's track between them is left without
		// keys, so the seed contains all three kinds.
		BoneTrackForm root;
		root.times = { 0.0f, 1.0f, 2.0f };
		root.positions = { Q_Vector( 0, 0, 0 ), Q_Vector( 1, 0, 0 ), Q_Vector( 2, 0, 0.5f ) };
		root.rotations = { Q_Quaternion(), Q_Quaternion(), Q_Quaternion( 0.7071f, 0.0f, 0.7071f, 0.0f ) };
		BoneTrackForm prop;
		prop.times = { 0.0f, 2.0f };
		prop.positions = { Q_Vector( 1, 0, 0 ), Q_Vector( 1, 1, 0 ) };
		walk.tracks = { root, BoneTrackForm(), prop };
		form.animations = { walk };
		ByteSink sink;
		WriteSkeleton( sink, form );
		Seed( "skeleton", version < 2.0f ? "old_form" : "three_bones", sink.bytes );
	}
}

// A pool block of two decals without a type (a typed decal needs the decal table) and an empty one.
void DecalBlockSeeds() {
	DecalPool pool;
	pool.Init( 16, DecalPool::FORMAT_CODE, 64, nullptr, nullptr, true );
	// The first pass saves the untouched pool and then claims two decals; the second pass saves
	// those and leaves through the break, before any decal is claimed again.
	for ( int n = 0; n < 2; n++ ) {
		const std::string path = FuzzHostPath( "seed_decal_block.bin" );
		Q_File			  file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !pool.SaveState( file ) || !file.Close() ) {
			abort();
		}
		Seed( "decal_block", n == 0 ? "empty" : "two", FuzzReadFile( path ) );
		if ( n > 0 ) {
			break;
		}
		// Slot 3 is claimed before slot 1, so the order of claiming differs from the order of the
		// slots. The position follows the slot, with x = 12 for slot 3 and x = 4 for slot 1, which
		// tells the records apart.
		for ( uint32_t slot : { 3u, 1u } ) {
			Decal *d = pool.ClaimSlot( slot );
			if ( d == nullptr ) {
				abort();
			}
			d->ActivateHandle();
			d->SetPosition( Q_Vector( 4.0f * slot, 5.0f, 1.0f ) );
			d->lifetime = 5000;
			d->noHeightCut = 1;
		}
	}
}

void LightSeeds() {
	const uint32_t types[] = { Q_Light::POINT, Q_Light::SPOT, Q_Light::DIRECTIONAL };
	// The same setters are applied to each type, so the record of a point light also comes from a
	// light whose direction and cone angle were set.
	for ( uint32_t type : types ) {
		Q_Light light;
		light.Init( type );
		light.SetIntensity( 0.5f );
		light.SetPosition( Q_Vector( 1.0f, 2.0f, 3.0f ) );
		light.SetDirection( Q_Vector( 0.0f, -1.0f, 0.0f ) );
		light.SetRange( 40.0f );
		light.SetOuterConeAngle( 1.0f );
		// The priority depends on the type, so the records can be told apart by more than their
		// type word.
		light.priority = type * 7;
		const std::string path = FuzzHostPath( "seed_light.bin" );
		Q_File			  file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !light.Save( file ) || !file.Close() ) {
			s_failures++;
		}
		Seed( "light", "type" + std::to_string( type ), FuzzReadFile( path ) );
	}
	// The level section's records: the light's, then the object part's.
	for ( uint32_t type : types ) {
		// A dynamic light takes its handle and kind first and its type in a second call. The
		// remaining values are set after both.
		DynamicLight light;
		light.InitHandle( type, OBJECT_KIND_LIGHT );
		light.Init( type );
		light.SetPosition( Q_Vector( 10.0f, 20.0f, 3.0f ) );
		light.SetDirection( Q_Vector( 1.0f, 0.0f, -1.0f ) );
		light.SetRange( 24.0f );
		light.SetEnabled( true );
		light.priority = 100 - type;
		const std::string path = FuzzHostPath( "seed_dynamic_light.bin" );
		Q_File			  file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !light.Save( file ) || !file.Close() ) {
			s_failures++;
		}
		Seed( "dynamic_light", "type" + std::to_string( type ), FuzzReadFile( path ) );
	}
}

// Records saved by model instances of the attachment fixture, behind the model byte (0 holder, 1 clothed).
void ModelRecordSeeds() {
	// The fixture's world supplies the model files and has to stay open while instances of them
	// are in use. If it cannot be opened no record can be made, and the function ends with one
	// failure.
	attach::World	  world;
	const std::string folder = FuzzHostPath( "attachments" );
	std::filesystem::create_directories( folder );
	if ( !world.Open( folder ) ) {
		s_failures++;
		return;
	}
	// Saves one instance and writes its bytes behind the model number, so that the target knows
	// which model the record belongs to. Every call uses the same scratch file and reads it back
	// before the next call.
	auto save = [&]( const Q_ModelInstance &instance, uint8_t model, const std::string &name ) {
		const std::string path = FuzzHostPath( "seed_record.bin" );
		Q_File			  file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !instance.Save( file ) || !file.Close() ) {
			s_failures++;
			return;
		}
		std::vector<uint8_t> bytes = FuzzReadFile( path );
		Seed( "model_record", name, Prefixed( model, bytes ) );
		// The older record is derived from this one: its first byte becomes 1 and the four bytes
		// at offsets 19 to 22 are cut out. The test is for the exact name, so this happens once,
		// for the holder model.
		if ( name == "playing" ) {
			bytes[0] = 1; // version 1: no update time
			bytes.erase( bytes.begin() + 19, bytes.begin() + 23 );
			Seed( "model_record", "version1", Prefixed( model, bytes ) );
		}
	};
	for ( uint8_t model = 0; model < 2; model++ ) {
		const char	   *name = model ? "clothed.qmd" : "holder.qmd";
		Q_ModelInstance idle;
		Q_ModelInstance playing;
		if ( !world.InitModel( idle, name ) || !world.InitModel( playing, name ) ) {
			s_failures++;
			continue;
		}
		save( idle, model, std::string( "idle" ) + ( model ? "_clothed" : "" ) );
		// The playing instance is taken through an animation start, a scale, a step, a transform
		// and the attachment switches before it is saved, whereas the idle instance is saved just
		// as InitModel leaves it.
		playing.SetAnimation( attach::SWING, 0, 0, false, 0, false, false );
		playing.SetScale( Q_Vector( 1.5f, 1.5f, 1.5f ), false );
		playing.Animate( 100, false, false, -1 );
		playing.SetTransform( 150, Q_Matrix( Q_Vector( 3.0f, 4.0f, 0.0f ) ) );
		playing.SetChildModelVisible( true, 1, false, false );
		playing.SetClothAttachmentEnabled( true, 1, false );
		// Only the clothed model is paused, so the corpus has one record that is playing and one
		// that is paused.
		if ( model == 1 ) {
			playing.PauseAnimation( false );
		}
		save( playing, model, model ? "paused_clothed" : "playing" );
	}
	// The instances were local to the loop body, so they have all been destroyed by the time the
	// world closes.
	world.Close();
}

// Wave files behind the target's variant byte: PCM of both sizes, ADPCM mono and stereo, extra chunks.
void SoundSeeds() {
	const std::vector<int16_t> mono = GenerateTone( 440.0, 0.05, 11025, 1, 0.5 );
	const std::vector<int16_t> stereo = GenerateNoise( 0.05, 11025, 2, 0.4, 2.0, 7 );
	Seed( "wave", "pcm16", Prefixed( 0x10, BuildPcm16Wave( mono, 1, 11025 ) ) );
	Seed( "wave", "pcm16_stereo_probe", Prefixed( 0x23, BuildPcm16Wave( stereo, 2, 11025 ) ) );
	std::vector<uint8_t> bytes8( mono.size() );
	for ( size_t i = 0; i < mono.size(); i++ ) {
		// Signed 16-bit samples become unsigned 8-bit ones: the shift keeps the high byte and 128
		// moves silence to the middle. So -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
		bytes8[i] = static_cast<uint8_t>( ( mono[i] >> 8 ) + 128 );
	}
	Seed( "wave", "pcm8", Prefixed( 0x42, BuildPcm8Wave( bytes8, 1, 11025 ) ) );
	Seed( "wave", "adpcm", Prefixed( 0x04, BuildAdpcmWave( mono, 1, 11025 ) ) );
	Seed( "wave", "adpcm_stereo", Prefixed( 0x66, BuildAdpcmWave( stereo, 2, 11025, 128 ) ) );
	// Two further chunks are placed around the usual ones, a LIST chunk of ten bytes in front and
	// a cue chunk of four bytes behind. A reader has to step over both by their stored lengths.
	// The fact value is the number of mono samples.
	WaveDescription described;
	described.before.push_back( { "LIST", std::vector<uint8_t>( 10, 'x' ) } );
	described.after.push_back( { "cue ", std::vector<uint8_t>( 4, 0 ) } );
	described.hasFact = true;
	described.fact = static_cast<uint32_t>( mono.size() );
	Seed( "wave", "chunks", Prefixed( 0x08, BuildWave( described, SampleBytes( mono ) ) ) );

	int n = 0;
	for ( const std::vector<int16_t> *samples : { &mono, &stereo } ) {
		// The channel count is found by comparing pointers, since the vectors do not carry it. The
		// encoder is given samples per channel, so the interleaved stereo length is divided by
		// two.
		const int			 channels = samples == &mono ? 1 : 2;
		std::vector<uint8_t> ogg;
		if ( !ov::EncodeVorbis( samples->data(), static_cast<uint32_t>( samples->size() / channels ), channels, 11025,
								0.1f, 99 + n, ogg ) ) {
			std::fprintf( stderr, "fuzz_seeds: cannot encode the ogg seed\n" );
			s_failures++;
			continue;
		}
		Seed( "ogg", "channels" + std::to_string( channels ), Prefixed( static_cast<uint8_t>( 3 + n * 40 ), ogg ) );
		// n counts the encoded files only, since a failure skips this line. It varies the
		// encoder's argument and the prefix byte, which is 3 for the first file and 43 for the
		// second.
		n++;
	}
}

// Small movies of the test-movie writer: with a tone and silent, played with and without a sound device.
void MovieSeeds() {
	struct Movie {
		const char *name;
		// rate and divisor together form the frame rate: 25 / 1 is 25 frames a second, and 30000 /
		// 1001 is about 29.97. A tone of 0 makes the silent movie.
		uint32_t	width, height, rate, divisor, frames, tone;
		uint8_t		first;
	} movies[] = {
		{ "toned", 160, 64, 25, 1, 5, 440, 0x80 },
		{ "silent", 144, 32, 30000, 1001, 4, 0, 0x03 },
	};
	for ( const Movie &m : movies ) {
		const std::string path = FuzzHostPath( std::string( "seed_" ) + m.name + ".webm" );
		if ( !bink::WriteTestMovie( path.c_str(), m.width, m.height, m.rate, m.divisor, m.frames, m.tone ) ) {
			std::fprintf( stderr, "fuzz_seeds: cannot write the movie seed %s\n", m.name );
			s_failures++;
			continue;
		}
		// The movie exists only as a file, so it is read back before it goes into the corpus
		// behind the byte that chooses how it is played.
		Seed( "movie", m.name, Prefixed( m.first, FuzzReadFile( path ) ) );
	}
}

// Region sections behind columns - 1 and rows - 1 of their terrain, and bit grids behind their size.
void PathingSeeds() {
	for ( int32_t version : { 100, 101 } ) {
		RegionsForm form;
		form.version = version;
		form.headerValue1 = 7;
		form.headerValue2 = 9;
		RegionForm a;
		a.id = 0;
		a.maxX = 1;
		RegionNeighbourForm n;
		n.neighbourId = 1;
		n.extra = { 5, 6 };
		n.x1 = n.x2 = 4.0f;
		n.y2 = 2.0f;
		// n is used for both directions: region 0 gets the neighbour 1 with two extra values, then
		// the same record is pointed at 0 with no extra values and added to region 1. The
		// coordinates stay the same, so the two links describe one border.
		a.neighbours.push_back( n );
		RegionForm b;
		b.id = 1;
		b.minX = 2;
		b.maxX = 3;
		b.maxY = 1;
		n.neighbourId = 0;
		n.extra.clear();
		b.neighbours.push_back( n );
		form.regions = { a, b };
		MetaRegionForm m;
		m.members = { 0, 1 };
		form.metaRegions = { m };
		// The presence flag is set for version 101 only. The two matrices are filled in for both
		// versions.
		form.matrices = version == 101;
		form.matrixA = { 1 };
		form.matrixB = { 0 };
		// Each row is a list of pairs of value and run length, and the lengths must add up to the
		// number of columns: 2 + 1 + 1 = 4 in the first row and 4 in the second. This agrees with
		// the bytes 3 and 1 written below, columns and rows less one.
		form.rows = { { { 0, 2 }, { 1, 1 }, { 0xffff, 1 } }, { { 1, 4 } } };
		ByteSink sink;
		sink.U8( 3 );
		sink.U8( 1 );
		WriteRegions( sink, form );
		Seed( "regions", "v" + std::to_string( version ), sink.bytes );
	}
	const uint16_t wide[] = { 0, 0, 0, 1, 1, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff };
	RegionsForm	   one;
	one.regions.resize( 1 );
	one.metaRegions.resize( 1 );
	// The second row is made of two parts, the five cells of 0xffff from the end of wide and a run
	// of five zeros. Together they cover the ten columns that the leading byte 9 stands for.
	one.rows = { RunsOfRow( wide, 10 ), RunsOfRow( wide + 5, 5 ) };
	one.rows[1].push_back( { 0, 5 } );
	ByteSink sink;
	sink.U8( 9 );
	sink.U8( 1 );
	WriteRegions( sink, one );
	Seed( "regions", "runs", sink.bytes );

	for ( uint32_t size : { 1u, 5u, 33u } ) {
		std::vector<uint8_t> bits( size * 3 );
		for ( size_t i = 0; i < bits.size(); i++ ) {
			// Since 7 and 3 have no common factor, the test is true for every third i: 0, 3, 6 and
			// so on. The widths 1, 5 and 33 include one just past 32.
			bits[i] = static_cast<uint8_t>( ( i * 7 ) % 3 == 0 );
		}
		ByteSink grid;
		grid.U8( size );
		grid.U8( 3 );
		WriteBitGrid( grid, size, 3, bits );
		Seed( "bit_grid", "grid" + std::to_string( size ), grid.bytes );
	}
	// Route tables of the fuzz target's deck: both classes, and one class only.
	const CollisionMeshSource	deck = MakeDeckMesh( 0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 4, FACE_FLAG_SURFACE_9 | FACE_FLAG_SURFACE_7, 0 );
	std::vector<RouteTableForm> tables = BuildRouteTables( deck );
	ByteSink					routes;
	WriteRouteTables( routes, tables );
	Seed( "route_tables", "deck", routes.bytes );
	// Dropping the last table turns the full set into one with a single class, which makes the
	// second seed.
	tables.pop_back();
	ByteSink oneClass;
	WriteRouteTables( oneClass, tables );
	Seed( "route_tables", "one_class", oneClass.bytes );
}

// Writes each UTF-16 unit with its low byte first, behind the selector byte: the letter A becomes
// 41 00. No terminator is added, so the text ends where the input ends.
std::vector<uint8_t> Utf16( uint8_t first, const std::u16string &text ) {
	std::vector<uint8_t> bytes( 1, first );
	for ( char16_t c : text ) {
		bytes.push_back( static_cast<uint8_t>( c ) );
		bytes.push_back( static_cast<uint8_t>( c >> 8 ) );
	}
	return bytes;
}

void NetSeeds() {
	Q_NetAddress ipx, udp;
	ipx.SetFromString( u"01-02-03-04,0a-0b-0c-0d-0e-0f", NA_IPX, 5 );
	udp.SetFromString( u"10.0.0.1", NA_UDP, 6112 );
	for ( const Q_NetAddress *address : { &ipx, &udp } ) {
		// The buffer has the selector byte, room for an address of the IPX length and six more
		// bytes. It is filled with 0xAB beforehand, so bytes that Write does not touch keep a
		// visible value. The UDP address is given the same room.
		std::vector<uint8_t> wire( 1 + Q_NetAddress::IPX_WIRE_BYTES + 6, 0xAB );
		wire[0] = 0;
		address->Write( wire.data() + 1, Q_NetAddress::IPX_WIRE_BYTES );
		Seed( "net_address", address == &ipx ? "wire_ipx" : "wire_udp", wire );
	}
	Seed( "net_address", "text_ipx", Utf16( 1, u"01-02-03-04,0a-0b-0c-0d-0e-0f" ) );
	Seed( "net_address", "text_udp", Utf16( 2, u"192.168.1.20" ) );
	Seed( "net_address", "text_udp_short", Utf16( 2, u"127.1" ) );

	// Three turns sent (a 400-byte one among them), pumped and collected; an oversized send, turns off and on, a
	// drop of the local player, a fresh session and a leave.
	ByteSink ops;
	for ( uint32_t length : { 2u, 200u, 0u } ) {
		// The length byte counts pairs of bytes, since a send can be longer than a byte can
		// express: 200 stands for 400 bytes, and 0 is a send without data.
		ops.U8( 1 );
		ops.U8( length );
		for ( uint32_t i = 0; i < length * 2u; i++ ) {
			ops.U8( i );
		}
	}
	for ( uint32_t b : { 0u, 2u, 2u, 4u, 0u, 2u, 4u, 1u, 2u, 3u, 2u, 5u, 1u, 1u, 7u, 7u, 0u, 2u } ) {
		ops.U8( b );
	}
	ops.U8( 1 );
	ops.U8( 250 );
	// 250 pairs are 500 bytes, more than the 400 of the longest send above. This is the oversized
	// send, and its bytes must all be present, or the operations after it would be taken as its
	// data.
	for ( uint32_t i = 0; i < 500; i++ ) {
		ops.U8( 0 );
	}
	ops.U8( 6 );
	ops.U8( 0 );
	Seed( "net_peer", "turns", ops.bytes );
}

// Terrain records of every version, stored and imploded, with channels, sets and a material.
void TerrainSeeds() {
	for ( int version = 100; version <= 104; version++ ) {
		for ( int implode = 0; implode < 2; implode++ ) {
			TerrainForm form;
			form.version = version;
			form.worldWidth = form.worldHeight = 16.0f; // 8 x 8 cells
			form.name = "Seed";
			form.implode = implode != 0;
			// A grid of 8 x 8 cells has 9 x 9 corners, so there are 81 heights. They run through
			// 0, 2, 4, 1, 3 over and over, which gives slopes without any randomness.
			std::vector<float> heights( 81 );
			for ( size_t i = 0; i < heights.size(); i++ ) {
				heights[i] = static_cast<float>( ( i * 7 ) % 5 );
			}
			FillTerrainVertices( form, heights );
			form.composition.data.assign( 81, 3 );
			form.extension.values.assign( 1, 1 );
			form.tileWidth = form.tileHeight = 8;
			// The versions up to 102 carry index records and one fixed material, the later ones
			// texture channels, coordinate sets and material slots. Each branch fills in only what
			// its versions use.
			if ( version <= 102 ) {
				form.ignoredBitCounts = { 0, 40 };
				TerrainIndexRecordForm record;
				record.indices.assign( 4, 2 );
				form.indexRecords.push_back( record );
				form.fixedMaterial = TerrainMaterialHeader( 2.0f );
			} else {
				TerrainTextureChannelForm channel;
				channel.indices = { 1, -1, 2, 3 };
				form.channels.push_back( channel );
				TerrainCoordinateSetForm set;
				set.coordinates.assign( 50, 0.5f );
				set.hasOffsets = 1;
				set.offsetsU.assign( 4, 1.0f );
				set.offsetsV.assign( 4, 1.0f );
				form.sets.push_back( set );
				TerrainMaterialSlotForm slot;
				// The stage lists hold indices into form.channels and form.sets. Index 0 is valid
				// in both because one channel and one set were added just above.
				slot.stageChannels = { 0 };
				slot.stageSets = { 0 };
				slot.material = TerrainMaterialHeader( 2.0f );
				form.materials.push_back( slot );
			}
			Seed( "terrain", "v" + std::to_string( version ) + ( implode ? "_imploded" : "_stored" ), TerrainBytes( form ) );
		}
	}
	// This form keeps its default version and uses the indexed kind of channel. The index table
	// has 256 entries, so the channel's slot 255 names the last of them.
	TerrainForm indexed;
	indexed.worldWidth = indexed.worldHeight = 16.0f;
	FillTerrainVertices( indexed, {} );
	indexed.composition.data.assign( 81, 0 );
	indexed.extension.values.assign( 1, 1 );
	indexed.tileWidth = indexed.tileHeight = 8;
	indexed.indexed = 1;
	indexed.indexManager.assign( 256, 5 );
	TerrainIndexedChannelForm channel;
	channel.slots = { 0, 1, 2, 255 };
	indexed.indexedChannels.push_back( channel );
	Seed( "terrain", "v104_indexed", TerrainBytes( indexed ) );
}

// Water records 100 and 101, stored and imploded, with channels of each coordinate count, a wave, an
// emitter and a material.
void WaterSeeds() {
	for ( int32_t version : { 100, 101 } ) {
		for ( int implode = 0; implode < 2; implode++ ) {
			WaterForm form;
			form.version = version;
			form.cellsAcross = 12;
			form.cellsDown = 8;
			form.implode = implode != 0;
			// 12 x 8 cells have 13 x 9 corners, 117 vertices. Flag 1 goes to multiples of 11 and
			// flag 2 to multiples of 13. Within this range only vertex 0 is a multiple of both,
			// and it gets flag 1 because that test comes first.
			for ( uint32_t i = 0; i < 13 * 9; i++ ) {
				WaterVertexForm v;
				v.flags = i % 11 == 0 ? 1u : ( i % 13 == 0 ? 2u : 0u );
				form.vertices.push_back( v );
			}
			// There is one channel for each coordinate count from 1 to 4. The one with three
			// coordinates is also the only one that is shared and the only one of record version
			// 102.
			for ( uint32_t count : { 2u, 3u, 1u, 4u } ) {
				WaterChannelForm channel;
				channel.version = count == 3 ? 102 : 101;
				channel.coordinateCount = count;
				channel.shared = count == 3 ? 1 : 0;
				channel.indices = { 0, 1, -1, 2, 3, -1 };
				form.channels.push_back( channel );
			}
			form.waves.push_back( WaterWaveForm() );
			form.waves[0].version = version;
			form.emitters.push_back( WaterEmitterForm() );
			form.ripples.randomDrops = 1;
			form.blockCellsAcross = form.blockCellsDown = 8;
			// The material is first written as a complete record of its own and then embedded in
			// the water record as plain bytes.
			ByteSink material;
			WriteMaterial( material, 2.0f, MaterialRecord() );
			form.material = material.bytes;
			Seed( "water", "v" + std::to_string( version ) + ( implode ? "_imploded" : "_stored" ), WaterBytes( form ) );
		}
	}
}

// The audio section as the manager writes it, behind the version byte: sources enabled and disabled, with
// and without the speech byte.
void AudioSectionSeeds() {
	AudioManager			 *m = new AudioManager();
	const AmbientSourceRecord records[2] = { { 1, 1, 0, 1, -1.0f, 20.0f, 40.0f, 0.0f }, { 2, 1, 1, 1, 0.5f, 10.0f, 30.0f, 0.0f } };
	const Q_Vector			  points[2] = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 5.0f, 5.0f, 0.0f ) };
	std::vector<uint8_t>	  bytes;
	m->WriteSaveSection( bytes );
	// The first section is written before any source is set up, and the buffer is emptied before
	// it is used for the second.
	Seed( "audio_section", "no_sources", Prefixed( 2, bytes ) );
	m->SetUpAmbientSources( records, 2, points, 2 );
	// One of the two sources is switched off and speech is disabled, so the saved section differs
	// from the state that follows SetUpAmbientSources.
	m->SetAmbientSourceEnabled( 2, false, 0.0f );
	m->SetSpeechEnabled( false );
	bytes.clear();
	m->WriteSaveSection( bytes );
	Seed( "audio_section", "two_sources", Prefixed( 2, bytes ) );
	// The version 1 section is the version 2 section without its last byte, the speech byte. The
	// prefix has to change with it, because it tells the reader which of the two layouts to
	// expect.
	bytes.pop_back();
	Seed( "audio_section", "version_1", Prefixed( 1, bytes ) );
	delete m;
}

// The program's arguments as the game takes them, zero bytes between them.
void ProgramArgumentSeeds() {
	const std::vector<std::vector<std::string>> lists = {
		{ "-map", "Highlands.stv" },
		{ "-RoomName", "Friday", "-MaxPlayers", "2" },
		{ "-ConnectIP", "127.0.0.1", "-ConnectPort", "7175" },
		{ "--help" },
		{ "-map" },
		{ "--bogus", "x" },
	};
	int n = 0;
	for ( const std::vector<std::string> &list : lists ) {
		std::vector<uint8_t> bytes;
		for ( const std::string &word : list ) {
			// The zero is a separator and not a terminator: it goes in front of each word but the
			// first. So "-map" and "x" would give six bytes, and a single word has no zero at all.
			if ( !bytes.empty() ) {
				bytes.push_back( 0 );
			}
			bytes.insert( bytes.end(), word.begin(), word.end() );
		}
		Seed( "program_arguments", "list" + std::to_string( n++ ), bytes );
	}
}

} // namespace

// Shadow edge lists: a closed cube under a light straight down and a point light, two faces back to back, and a
// cube with one triangle gone (open).
void ShadowEdgeListSeeds() {
	const uint16_t		  quads[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
	std::vector<uint16_t> cube;
	for ( const auto &q : quads ) {
		// Each square is split along the diagonal from its first to its third corner. This gives
		// 12 triangles with 36 indices. The corners are listed so that the cross product of a
		// triangle's edges points out of the cube.
		cube.insert( cube.end(), { q[0], q[1], q[2], q[0], q[2], q[3] } );
	}
	std::vector<Q_Vector> corners;
	for ( int i = 0; i < 8; i++ ) {
		// The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5, binary
		// 101, is therefore (1, -1, 1). The corner numbers in quads rely on this order.
		corners.push_back( Q_Vector( ( i & 1 ) ? 1.0f : -1.0f, ( i & 2 ) ? 1.0f : -1.0f, ( i & 4 ) ? 1.0f : -1.0f ) );
	}
	auto write = []( const char *name, bool directional, const Q_Vector &light, const std::vector<uint16_t> &triangles,
					 const std::vector<Q_Vector> &positions ) {
		// The layout is the light's kind and vector, three counts, the corner indices, the vertex
		// map and the positions. For the whole cube this is 25 bytes of head, 72 of indices, 32 of
		// map and 96 of positions, 225 in all.
		ByteSink sink;
		sink.U8( directional ? 1 : 0 );
		sink.F32( light.x );
		sink.F32( light.y );
		sink.F32( light.z );
		sink.U32( static_cast<uint32_t>( triangles.size() / 3 ) );
		// The position count is written twice, once as the length of the map and once as the
		// number of positions. They are equal because the map written below sends each index to
		// itself.
		sink.U32( static_cast<uint32_t>( positions.size() ) ); // an identity map
		sink.U32( static_cast<uint32_t>( positions.size() ) );
		for ( uint16_t c : triangles ) {
			sink.U8( c & 0xFF );
			sink.U8( c >> 8 );
		}
		for ( size_t i = 0; i < positions.size(); i++ ) {
			sink.U32( static_cast<uint32_t>( i ) );
		}
		for ( const Q_Vector &p : positions ) {
			sink.F32( p.x );
			sink.F32( p.y );
			sink.F32( p.z );
		}
		Seed( "shadow_edge_list", name, sink.bytes );
	};
	write( "cube_down", true, Q_Vector( 0.0f, 0.0f, -1.0f ), cube, corners );
	write( "cube_point", false, Q_Vector( 3.0f, 2.0f, 5.0f ), cube, corners );
	// The pillow is two triangles over the same three corners in opposite order, so every edge
	// belongs to two faces although the body has no volume.
	write( "pillow", true, Q_Vector( 0.0f, 0.0f, -1.0f ), { 0, 1, 2, 0, 2, 1 },
		   { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) } );
	std::vector<uint16_t> open = cube;
	// Removing the last three indices takes away one triangle and leaves eleven. Its three edges
	// then belong to one face each, so the shape is no longer closed.
	open.resize( open.size() - 3 );
	write( "open", true, Q_Vector( 0.0f, 0.0f, -1.0f ), open, corners );
}

// Meshes of every version (the later ones with per-triangle values) and two weight files.
// Cloth files of the three versions (the sample banner among them) and one shape record of each kind.
void ClothSeeds() {
	for ( int32_t version : { 100, 101, 102 } ) {
		// Each version gets a large cloth and a small one. Self-collision is switched on in the
		// version 101 banner alone, and the small cloth differs in its last argument for version
		// 100.
		ClothForm banner = MakeBannerCloth( 9, 9, 0.4f, true );
		banner.version = version;
		banner.uvAnimations[0] = 0;
		banner.selfCollision = version == 101 ? 1 : 0;
		Seed( "cloth_file", "banner_v" + std::to_string( version ), ClothBytes( banner ) );
		ClothForm small = MakeBannerCloth( 3, 2, 1.0f, version != 100 );
		small.version = version;
		Seed( "cloth_file", "small_v" + std::to_string( version ), ClothBytes( small ) );
	}
	for ( int32_t kind = 0; kind <= 4; kind++ ) {
		RigidShapeRecordForm shape;
		shape.kind = kind;
		shape.radius = 0.5f;
		shape.length = 3.0f;
		// The kind is stored in the record and repeated as the leading byte. Radius and length are
		// set for all five kinds, whether or not a kind has a use for them.
		Seed( "rigid_shape", "kind" + std::to_string( kind ), Prefixed( static_cast<uint8_t>( kind ), RigidShapeBytes( shape ) ) );
	}
}

void MeshSeeds() {
	for ( float version : { 1.0f, 1.1f, 2.0f } ) {
		MeshForm m;
		m.version = version;
		m.name = "seed";
		m.dimensions = { 2 };
		// The mesh has four vertices but only three positions and two texture coordinates. The
		// maps share them: vertices 0 and 3 both use position 0 and also texture coordinate 0,
		// while vertices 1 and 2 share coordinate 1.
		m.components[MESH_POSITIONS].values.vectors = { Q_Vector( 0, 0, 0 ), Q_Vector( 1, 0, 0 ), Q_Vector( 0, 1, 0 ) };
		m.components[MESH_POSITIONS].vertexMap = { 0, 1, 2, 0 };
		m.components[MESH_POSITIONS].meshAnimatedCount = 1;
		m.components[MESH_TEXTURE_SET_0].values.floats = { 0, 0, 1, 1 };
		m.components[MESH_TEXTURE_SET_0].vertexMap = { 0, 1, 1, 0 };
		// The indices name mapped vertices rather than positions, which is why 3 is allowed
		// although there are only three positions.
		m.triangles = { 0, 1, 2, 2, 1, 3 };
		MeshAnimationForm a;
		a.flags = 0x1 | 0x100 | 0x10000;
		// Three key times go with the animation's own base positions and two further frames. The
		// single animated vertex has z = 1 in the base, then 2 and 3 in the frames.
		a.keyTimes = { 0.0f, 0.5f, 1.0f };
		a.animatedCounts[MESH_POSITIONS] = 1;
		a.ownBase[MESH_POSITIONS].vectors = { Q_Vector( 0, 0, 1 ) };
		a.frames.resize( 2 );
		a.frames[0].components[MESH_POSITIONS].vectors = { Q_Vector( 0, 0, 2 ) };
		a.frames[1].components[MESH_POSITIONS].vectors = { Q_Vector( 0, 0, 3 ) };
		m.animations.push_back( a );
		// The flag follows the version, as the values exist only from 1.1 on. There is one value
		// for each of the two triangles.
		m.hasTriangleValues = version >= 1.1f;
		m.triangleValues = { 1, 2 };
		ByteSink sink;
		WriteMesh( sink, m );
		Seed( "mesh", "v" + std::to_string( static_cast<int>( version * 10.0f ) ), sink.bytes );
	}
	for ( float version : { 1.0f, 7.5f } ) {
		WeightsForm w;
		w.version = version;
		// The first vertex has the single weight 1.0 and the second has 0.5 and 0.5, so the
		// weights of each vertex add up to 1.
		w.ranges = { 0, 1, 1, 2 };
		w.bones = { 0, 0, 1 };
		w.weights = { 1.0f, 0.5f, 0.5f };
		w.references = { Q_Vector( 0, 0, 0 ), Q_Vector( 0, 0, 1 ) };
		ByteSink sink;
		WriteWeights( sink, w );
		Seed( "vertex_weights", "v" + std::to_string( static_cast<int>( version * 10.0f ) ), sink.bytes );
	}
}

// Datagrams of every transport type, each framed as flags (bit 1: live handle) and length.
void TransportSeeds() {
	using namespace transport;
	const std::vector<Bytes> all = {
		Connectionless( Bytes{ 1, 2, 3 } ),
		Refusal( 1, 1, 1 ),
		Request( 2, 9, 9 ),
		Reply( 1, 1, 2, 2 ),
		Confirm( 5, 0, 0, 1, 1, 256, 144 ),
		Confirm( 6, 0, 0, 1, 1, 256, 144 ),
		Close( 7, 0, 1, 7, 0 ),
		CloseAck( 0, 1 ),
		Unreliable( 0, Bytes{ 4, 5 }, { 100 } ),
		Sequenced( 11, 0, 0, Bytes{ 6 }, { 100 } ),
		Acks( 0, { 100, 101 } ),
	};
	std::vector<uint8_t> every;
	for ( size_t i = 0; i < all.size(); i++ ) {
		// The frame is a flag byte, here 2, and a length of one byte, so a datagram must stay
		// below 256 bytes to be framed correctly.
		std::vector<uint8_t> one{ 2, static_cast<uint8_t>( all[i].size() ) };
		one.insert( one.end(), all[i].begin(), all[i].end() );
		// The file is named after the datagram's first byte, so two entries with the same first
		// byte would claim the same file.
		Seed( "transport", "type" + std::to_string( all[i][0] ), one );
		every.insert( every.end(), one.begin(), one.end() );
	}
	// The fragments of a 40-byte payload go only into the joined stream and get no files of their
	// own, since they make sense only in sequence.
	for ( const Bytes &f : Fragments( 0, 0, Bytes( 40, 9 ), 16 ) ) {
		every.push_back( 2 );
		every.push_back( static_cast<uint8_t>( f.size() ) );
		every.insert( every.end(), f.begin(), f.end() );
	}
	Seed( "transport", "all", every );
}

// Texture files behind the target's reader byte (even: TGA, odd: DDS), and material files of each version.
void TextureSeeds() {
	std::vector<uint32_t> image( 64 );
	for ( size_t i = 0; i < image.size(); i++ ) {
		// Pixel i has 4 * i in each colour channel and full alpha. The largest value is 4 * 63 =
		// 252, which fits in a byte, so no channel spills into the next one.
		image[i] = 0xFF000000u | static_cast<uint32_t>( i * 0x040404u );
	}
	for ( uint8_t depth : { 16, 24, 32 } ) {
		TgaFile tga;
		// The low bits of the TGA descriptor state the number of alpha bits, which is 8 for 32-bit
		// pixels and 0 for the other depths here.
		tga.descriptor = depth == 32 ? 8 : 0;
		tga.id = { 'q', 'z' };
		tga.SetImage( 8, 8, depth, image );
		Seed( "texture", "tga" + std::to_string( depth ), Prefixed( 0, tga.Build() ) );
	}
	const uint32_t codes[3] = { DDS_CODE_DXT1, DDS_CODE_DXT3, DDS_CODE_DXT5 };
	for ( int k = 0; k < 3; k++ ) {
		DdsFile dds;
		// The DXT formats store blocks of 4 x 4 pixels. An image of 6 x 6 does not fill its last
		// blocks, so the reader has to handle edges that are cut off.
		dds.SetDxtImage( codes[k], 6, 6, 0, std::vector<uint32_t>( image.begin(), image.begin() + 36 ) );
		Seed( "texture", "dds" + std::to_string( k ), Prefixed( 1, dds.Build() ) );
	}
	MaterialRecord record;
	record.stages[0].texture = 0;
	record.stages[0].colorOp = 4;
	record.stages[0].maxAnisotropy = 2.5f;
	for ( float version : { 1.0f, 2.0f, 1.5f } ) {
		ByteSink sink;
		WriteMaterial( sink, version, record );
		Seed( "material", "v" + std::to_string( static_cast<int>( version * 10 ) ), sink.bytes );
	}
	// The version 3 record has separate stages and samplers and its own writer, so it cannot be
	// part of the loop above.
	MaterialRecord3 record3;
	record3.stages[0].colorOp = 5;
	record3.samplers[0].texture = 3;
	ByteSink sink;
	WriteMaterial3( sink, record3 );
	Seed( "material", "v30", sink.bytes );
}

// The internet screens' listeners: a visit of the lobby and a game room as the lobby's event lines.
void LobbyListenerSeeds() {
	const auto seed = [&]( const std::string &name, const std::string &text ) {
		Seed( "lobby_listeners", name, std::vector<uint8_t>( text.begin(), text.end() ) );
	};
	seed( "visit", WriteLobbyEvents( SampleLobbyEvents( 6, 4 ) ) );
	// The crowd has many more players and rooms than the visit, and the last seed below has none
	// of either.
	seed( "crowd", WriteLobbyEvents( SampleLobbyEvents( 40, 30 ) ) );
	seed( "quiet", WriteLobbyEvents( SampleLobbyEvents( 0, 0 ) ) );
}

// Lobby lines: a client's session of commands and the events a lobby answers with.
void LobbySeeds() {
	const auto seed = [&]( const std::string &name, const std::string &text ) {
		Seed( "lobby_lines", name, std::vector<uint8_t>( text.begin(), text.end() ) );
	};
	const std::string				 rs = "\x1e"; // the match listing's separator
	// Every field ends with the separator, including the last, so a listing can be put together by
	// plain appending.
	const std::string				 listing = "1" + rs + "Friday" + rs + "Sample.stv" + rs + "0" + rs + "1" + rs;
	std::string						 session;
	const std::vector<mm::command_t> commands = {
		{ "nick", { "Ann" } },
		{ "title", {} },
		{ "host", { "Friday", "4", "", listing, "7175" } },
		{ "say", { "2", "hello" } },
		{ "list", {} },
		{ "players", { "2" } },
		{ "join", { "1", "" } },
		{ "tell", { "Ann", "hi" } },
		{ "launch", {} },
		{ "leave", { "2" } },
		{ "bye", {} },
	};
	for ( const mm::command_t &c : commands ) {
		// Each command is written twice, once into the running session and once into a file of its
		// own named after its verb. The verbs in the list must therefore be different.
		session += mm::WriteCommand( c );
		seed( "command_" + c.verb, mm::WriteCommand( c ) );
	}
	seed( "session", session );
	mm::event_t listed;
	listed.slot = mm::SLOT_SERVER_UPDATE;
	listed.server.id = 1;
	listed.server.name = "Friday";
	listed.server.publicAddress = 0x0100007Fu;
	listed.server.publicPort = 7175;
	listed.server.keys = { { "listing", listing }, { "maxplayers", "4" } };
	mm::event_t chat;
	chat.slot = mm::SLOT_ROOM_MESSAGE;
	chat.room = 2;
	chat.name = "Ann";
	chat.text = "hello";
	// The two events are joined as plain text, a server update that carries the listing among its
	// keys and a chat line in a room.
	seed( "events", mm::WriteEvent( listed ) + mm::WriteEvent( chat ) );
}

// The lobby server's connection records (fuzz/lobby_server.cpp): a host and a joiner sending their visits' lines
// with rounds between, a flood of short lines, one that resets while the server still holds output for it and one
// that ends its stream after its goodbye.
void LobbyServerSeeds() {
	const auto bytes = []( std::string &out, int connection, const std::string &text ) {
		// A record's length is a single byte, so longer text is cut into pieces of at most 255
		// bytes: 600 bytes become 255, 255 and 90. Empty text produces no record at all.
		for ( size_t at = 0; at < text.size(); at += 255 ) {
			const std::string piece = text.substr( at, 255 );
			// The shift binds more tightly than the or. The low two bits hold the connection and
			// the action sits above them, so sending on connection 1 gives 1 | 4 = 5.
			out += static_cast<char>( connection | 1 << 2 );
			out += static_cast<char>( piece.size() );
			out += piece;
		}
	};
	// Appends an operation that carries no text. The default of -1 means that no value follows; a
	// value of 0 is written, since it is a real operand.
	const auto op = []( std::string &out, int connection, int action, int value = -1 ) {
		out += static_cast<char>( connection | action << 2 );
		if ( value >= 0 ) {
			out += static_cast<char>( value );
		}
	};
	const std::vector<mm::command_t> host = SampleLobbyCommands( "Ann", true ), joiner = SampleLobbyCommands( "Bea", false );
	std::string						 visit;
	op( visit, 0, 0 );
	op( visit, 1, 0 );
	// The loop runs to the end of the longer list, so the commands of the two visits alternate
	// until one runs out and the other finishes alone.
	for ( size_t i = 0; i < host.size() || i < joiner.size(); i++ ) {
		if ( i < host.size() ) {
			bytes( visit, 0, mm::WriteCommand( host[i] ) );
		}
		if ( i < joiner.size() ) {
			bytes( visit, 1, mm::WriteCommand( joiner[i] ) );
		}
		op( visit, 0, 2, 1 );
		// i % 2 and 1 - i % 2 are always different, so in each round action 3 goes to one
		// connection and action 4 to the other, and they change places in the next round.
		op( visit, i % 2, 3 );
		op( visit, 1 - i % 2, 4, 2 );
	}
	op( visit, 0, 5 );
	op( visit, 1, 5 );
	op( visit, 0, 2, 50 );
	Seed( "lobby_server", "visit", std::vector<uint8_t>( visit.begin(), visit.end() ) );

	// Only the host's first seven commands are taken, so the sequence stops partway through its
	// visit. Both the flood and the reset seed reuse these lines.
	const std::string hostLines = WriteLobbyCommands( std::vector<mm::command_t>( host.begin(), host.begin() + 7 ) );
	std::string		  flood;
	op( flood, 0, 0 );
	op( flood, 1, 0 );
	bytes( flood, 1, hostLines );
	for ( int i = 0; i < 40; i++ ) {
		// Each text is exactly 255 bytes and so fills one record. For odd i it is one long line of
		// 254 letters, for even i it is 255 newlines and thus 255 empty lines.
		bytes( flood, 0, std::string( 254, i % 2 ? 'x' : '\n' ) + "\n" );
		op( flood, 0, 2, 0 );
	}
	// This text is three times the line limit and holds no newline, so the server is given a line
	// that never ends.
	bytes( flood, 0, std::string( 3 * mm::MAX_LINE, 'y' ) );
	op( flood, 0, 2, 0 );
	Seed( "lobby_server", "flood", std::vector<uint8_t>( flood.begin(), flood.end() ) );

	std::string reset;
	op( reset, 0, 0 );
	op( reset, 1, 0 );
	op( reset, 2, 0 );
	bytes( reset, 0, hostLines );
	bytes( reset, 1, WriteLobbyCommands( joiner ) );
	op( reset, 0, 2, 1 );
	// Each pass introduces the third connection again and has it tell Ann 200 characters, 4000 in
	// all. Connection 0 is then ended by action 6, and the server goes on running on connection 1
	// afterwards.
	for ( int i = 0; i < 20; i++ ) {
		bytes( reset, 2, mm::WriteCommand( { "hello", { "stvl", "9001", "1" } } ) + mm::WriteCommand( { "nick", { "Cid" } } ) + mm::WriteCommand( { "tell", { "Ann", std::string( 200, 'w' ) } } ) );
		op( reset, 2, 2, 1 );
	}
	op( reset, 0, 6 );
	op( reset, 1, 2, 120 );
	Seed( "lobby_server", "reset", std::vector<uint8_t>( reset.begin(), reset.end() ) );
}

// What a lobby server sends the game's client (fuzz/lobby_client.cpp): a visit's events, the server's end kept
// open (first byte 0) or closed after them (1).
void LobbyClientSeeds() {
	const auto seed = [&]( const std::string &name, uint8_t first, const std::string &text ) {
		Seed( "lobby_client", name, Prefixed( first, std::vector<uint8_t>( text.begin(), text.end() ) ) );
	};
	seed( "visit", 0, WriteLobbyEvents( SampleLobbyEvents( 6, 4 ) ) );
	seed( "crowd", 1, WriteLobbyEvents( SampleLobbyEvents( 40, 30 ) ) );
	seed( "closed", 1, "" );
	// The run of y has no newline, so it joins the first event's text into one overlong line. The
	// events after it are ordinary lines again.
	seed( "long_line", 0, std::string( 3 * mm::MAX_LINE, 'y' ) + WriteLobbyEvents( SampleLobbyEvents( 1, 1 ) ) );
}

// Staging-room messages of every type, as host (first byte 0) and as client (1); records {choice, length, bytes}.
void StagingSeeds() {
	using namespace staging;
	SlotRecord record;
	record.slot = 1;
	const std::vector<Bytes> all = {
		Words( 0, { 7 } ),
		Words( 1, { 7 } ),
		Text( 2, u"hi" ),
		Words( 3, {} ),
		Text( 4, u"pw" ),
		Text( 5, u"Sample" ),
		Words( 6, { 1, 0 } ),
		Text( 7, u"lobby" ),
		StartGame( 12, 5 ),
		Words( 9, { 1 } ),
		Words( 10, { 1 } ),
		Ready( 1, 1 ),
		PlayerName( 1, u"Bo" ),
		Words( 13, { 1, 2 } ),
		Side( 1, 2, 0 ),
		Words( 15, { 1, 2 } ),
		Words( 16, { 1, 3 } ),
		Words( 17, { 1, 2 } ),
		staging::Level( u"Sample.stv" ),
		Words( 19, { 3 } ),
		Text( 20, u"Game" ),
		Words( 21, { 4 } ),
		Words( 22, { 30 } ),
		Words( 23, { 2 } ),
		Words( 27, { 2 } ),
		Words( 28, { 0 } ),
		Byte( 29, 1 ),
		Byte( 30, 1 ),
		Byte( 31, 1 ),
		Byte( 32, 1 ),
		ComputerPlayer( 2, { 1, 2, 3 }, 1, u"Cpu" ),
		Words( 35, { 1 } ),
		MovementPreference( 1, 1 ),
		Slot( record ),
		ReadyCheck( 0, 1, 0 ),
		Words( 39, { 1, 1 } ),
		Settings( FullSettings() ),
	};
	for ( uint8_t role = 0; role < 2; role++ ) {
		std::vector<uint8_t> every( 1, role );
		for ( const Bytes &m : all ) {
			// sent by the other machine, then handled as from slot 1
			for ( const uint8_t choice : { uint8_t( 0 ), uint8_t( 3 ) } ) {
				std::vector<uint8_t> one{ role, choice, static_cast<uint8_t>( m.size() ) };
				one.insert( one.end(), m.begin(), m.end() );
				if ( choice == 0 ) {
					Seed( "session_messages", ( role ? "client_type" : "host_type" ) + std::to_string( m[0] ), one );
				}
				// The first byte of one is the role. It is skipped because the joined stream
				// already begins with it and states it only once.
				every.insert( every.end(), one.begin() + 1, one.end() );
			}
		}
		Seed( "session_messages", role ? "client_all" : "host_all", every );
	}
	std::vector<std::u16string> fields = SampleListingFields();
	// The lambda refers to fields rather than copying it, so changes made to the fields between
	// calls appear in the next listing.
	const auto					listing = [&]( const std::string &name ) {
		 const std::u16string text = Listing( fields );
		 std::vector<uint8_t> bytes;
		 for ( const char16_t c : text ) {
			 bytes.push_back( static_cast<uint8_t>( c ) );
			 bytes.push_back( static_cast<uint8_t>( c >> 8 ) );
		 }
		 Seed( "game_info", name, bytes );
	};
	listing( "sample" );
	{
		// the LAN browser's announcers: a count byte, then the texts as the session names them, 0 between
		std::vector<uint8_t> lan{ 3 };
		for ( const char16_t c : Listing( fields ) ) {
			// Only the low byte of each character is kept here, unlike the listing above, which
			// stores both bytes.
			lan.push_back( static_cast<uint8_t>( c ) );
		}
		Seed( "lan_announcement", "three", lan );
		// The same texts follow, and only the count byte changes from 3 to 70, so the count is far
		// larger than in the first seed.
		lan[0] = 70;
		Seed( "lan_announcement", "seventy", lan );
		// the staging rows: 4 players, local slot 1 on a client; the host and the client playing
		std::vector<uint8_t> rows{ 4, 2, 3, 3, 1, 1, 0, 1, 0, 0, 3, 3, 1, 2, 1, 0, 0, 0 };
		Seed( "staging_sync", "two_players", rows );
		// The second seed changes three bytes of the first and keeps all the rest, so any
		// difference in the target's behaviour comes from these.
		rows[0] = 6;
		rows[1] = 0x81;
		rows[5] = 9;
		Seed( "staging_sync", "host_of_six", rows );
	}
	fields[12] = u"8";
	listing( "full" );
	// The change to field 12 is still in place, so this listing differs from the sample in two
	// fields.
	fields[15] = u"9000";
	listing( "other_version" );
}

// Session messages of every type, each framed as flags (bit 0: connectionless) and length.
void SessionSeeds() {
	using namespace session;
	const std::vector<std::pair<uint8_t, Bytes>> all = {
		{ 1, EnumerationRequest( 2, 9001 ) },
		{ 1, EnumerationReply( 2, 9001, 0, 0, { 'n' } ) },
		{ 0, JoinDescription( {}, {} ) },
		{ 0, Identity( 3, 1, 2, { 4 } ) },
		{ 0, TwoWords( 4, 1, 0 ) },
		{ 0, TwoWords( 5, 1, 0 ) },
		{ 0, Block( 6, { 1 } ) },
		{ 0, Block( 7, { 1 } ) },
		{ 0, Block( 8, { 1 } ) },
		{ 0, PlayerList( { { 2, Bytes( 7 ), 0, 0 } } ) },
		{ 0, TwoWords( 10, 1, 0 ) },
		{ 0, PlayerAnnouncement( 1, Bytes( 7 ), {} ) },
		{ 0, Welcome( 0 ) },
		{ 0, Identity( 16, 1, 2, { 4 } ) },
		{ 0, TwoWords( 17, 1, 0 ) },
		{ 0, OneWord( 18, 0 ) },
		{ 0, ConnectivityReport( 0, 8, { 0 }, std::vector<uint32_t>( 8 ) ) },
		{ 0, RelayedTurn( 1, 0, { 1 } ) },
		{ 1, Block( 22, { 1 } ) },
		{ 0, Block( 23, { 1 } ) },
		{ 0, Block( 24, { 1 } ) },
		{ 0, FileOffer( 1, 10, 0, "f" ) },
		{ 0, OneWord( 26, 1 ) },
		{ 0, FileEnd( 27, 1, 0 ) },
		{ 0, FileChunk( 1, { 1 } ) },
		{ 1, OneWord( 30, 1 ) },
		{ 1, OneWord( 31, 1 ) },
		{ 0, OneWord( 32, 1 ) },
		{ 0, OneWord( 33, 0 ) },
	};
	std::vector<uint8_t> every;
	for ( const auto &[flags, m] : all ) {
		// The length is one byte, so each message must be shorter than 256 bytes. The framed
		// message is used for its own seed and for the joined stream.
		std::vector<uint8_t> one{ flags, static_cast<uint8_t>( m.size() ) };
		one.insert( one.end(), m.begin(), m.end() );
		Seed( "session", "type" + std::to_string( m[0] ), one );
		every.insert( every.end(), one.begin(), one.end() );
	}
	Seed( "session", "all", every );
	// Flag bits 1 (the host flags the joiner) and 2 (six seconds pass): a stall with reports, relayed turns
	// for the flagged joiner, and an offered file with its chunks, past its size at the end.
	const std::vector<std::pair<uint8_t, Bytes>> stall = {
		{ 2, RelayedTurn( 1, 0, { 1 } ) },
		{ 2, RelayedTurn( 1, 1, { 2 } ) },
		{ 4, ConnectivityReport( 0, 8, { 1u << 1 }, std::vector<uint32_t>( 8, 0xFFFFFFFFu ) ) },
		{ 0, ConnectivityReport( 0, 0xFFFFFFF0u, {}, std::vector<uint32_t>( 8 ) ) },
		{ 0, FileOffer( 5, 8, 0, "seed.lvl" ) },
		{ 0, FileChunk( 5, { 1, 2, 3, 4 } ) },
		{ 0, FileChunk( 5, { 5, 6, 7, 8, 9 } ) },
		{ 0, FileEnd( 29, 5, 1 ) },
		{ 6, RelayedTurn( 1, 2, { 3 } ) },
	};
	// Flag values combine: the last record's 6 is bit 1 and bit 2 together. The two file chunks
	// bring 4 and 5 bytes, 9 in total, against the 8 that the offer announced, and this is how the
	// file runs past its size.
	std::vector<uint8_t> stalled;
	for ( const auto &[flags, m] : stall ) {
		stalled.push_back( flags );
		stalled.push_back( static_cast<uint8_t>( m.size() ) );
		stalled.insert( stalled.end(), m.begin(), m.end() );
	}
	Seed( "session", "stall_relay_files", stalled );
}

// Two multiplayer level files for the map catalogue: a 32-bit length, the first file, the second.
void MapCatalogueSeeds() {
	// Joins two level files behind the length of the first. The length is needed because the
	// second file is simply appended, and nothing else marks where it starts.
	const auto pair = []( const LevelForm &a, const LevelForm &b ) {
		const std::vector<uint8_t> first = LevelBytes( a ), second = LevelBytes( b );
		std::vector<uint8_t>	   bytes( 4 );
		const uint32_t			   n = static_cast<uint32_t>( first.size() );
		for ( int i = 0; i < 4; i++ ) {
			// The length is written with its low byte first: 300, which is 0x12C, becomes 2C 01 00
			// 00.
			bytes[i] = static_cast<uint8_t>( n >> ( 8 * i ) );
		}
		bytes.insert( bytes.end(), first.begin(), first.end() );
		bytes.insert( bytes.end(), second.begin(), second.end() );
		return bytes;
	};
	LevelForm two, eight, nine;
	two.name = "Ridge";
	two.maxPlayers = 2;
	two.modeBits = 0x7;
	two.picture.assign( 128 * 128, 0xF81F );
	eight.name = "Plain";
	eight.maxPlayers = 8;
	eight.modeBits = 0x1;
	nine.name = "Crowd";
	nine.maxPlayers = 9;
	// older is a copy of two, so it has to be made after two is complete. It then differs only in
	// the two version numbers.
	LevelForm older = two;
	older.version = 116;
	older.headerVersion = 101;
	Seed( "map_catalogue", "two_and_eight", pair( two, eight ) );
	Seed( "map_catalogue", "nine_is_left_out", pair( nine, two ) );
	Seed( "map_catalogue", "older_form", pair( older, eight ) );
}

// Level files of several versions around a 4 x 4-cell terrain, with records in every list.
void LevelSeeds() {
	for ( int32_t version : { 100, 107, 110, 116, 119, 121, 124 } ) {
		LevelForm f;
		f.version = version;
		f.name = "Seed";
		// A terrain of 4 x 4 cells has 5 x 5 corners, hence the 25 heights, all of them 1. The
		// category's grids below have one entry per cell, 16.
		f.terrain = TerrainBytes( PatchedTerrainForm( 4, 4, std::vector<float>( 25, 1.0f ) ) );
		f.cameraGrid.assign( 9, 1 );
		f.names = { "one", "two" };
		f.players.resize( 2 );
		f.placed.resize( 2 );
		f.placed[1].pairs = { 1, 2, 3, 4 };
		f.effects.resize( 1 );
		f.sounds.resize( 2 );
		f.markers.resize( 2 );
		LevelCategoryForm walker;
		walker.name = "PATHING_CATEGORY_WALKER";
		walker.grid = std::vector<bool>( 16, true );
		walker.gridWidth = walker.gridHeight = 4;
		walker.first = std::vector<bool>( 16, false );
		f.categories = { walker };
		f.waterFlag = 1;
		f.water.resize( 2 );
		f.water[1].id = 2;
		f.sunKeys.resize( 2 );
		f.lightsPresent = true;
		f.lights.resize( 1 );
		f.lights[0].keys.resize( 1 );
		f.decalsPresent = true;
		f.decals.resize( 1 );
		f.boundaries.resize( 1 );
		f.sparePresent = true;
		f.spare = 1;
		Seed( "level", "v" + std::to_string( version ), LevelBytes( f ) );
	}
}

// Makes one order or suborder record with the given number of words. The words start at
// 0x3F800000, the bit pattern of 1.0f, and count up from there, so a word that is read as a float
// is still a finite number close to 1.
UnitStateRecordEntry UnitStateEntry( int32_t poolIndex, int32_t type, int32_t words ) {
	UnitStateRecordEntry e;
	e.poolIndex = poolIndex;
	e.unitHandle = 5;
	e.type = type;
	e.issueTime = 1000u + static_cast<uint32_t>( poolIndex );
	for ( int32_t w = 0; w < words; w++ ) {
		e.words.push_back( 0x3F800000u + static_cast<uint32_t>( w ) );
	}
	return e;
}

void UnitStateSeeds() {
	auto bytes = []( const UnitStateRecordForm &form ) {
		ByteSink sink;
		WriteUnitStateRecord( sink, form );
		return sink.bytes;
	};
	UnitStateRecordForm resting;
	resting.unitHandle = 5;
	// The number of stored words depends on the order type and is asked of UnitOrder, so the
	// record stays right if a type's storage changes.
	resting.orders = { UnitStateEntry( 0, UNITORDER_IDLE, UnitOrder::GetStoredWords( UNITORDER_IDLE ) ) };
	Seed( "unit_state", "resting", bytes( resting ) );
	UnitStateRecordForm spawned = resting;
	spawned.orders[0].type = UNITORDER_SPAWNED_IDLE;
	spawned.state = 7;
	Seed( "unit_state", "spawned", bytes( spawned ) );
	// Every order type in full queues of nine before the resting order, every suborder type, a chain and a lock.
	for ( int32_t first = 1; first < NUM_UNITORDER_TYPES; first += 9 ) {
		// Type numbers are taken in blocks of nine starting at 1, 10, 19 and so on. The inner test
		// also stops at the end of the types, so the last queue may be shorter than the others.
		UnitStateRecordForm full = resting;
		full.orders.clear();
		for ( int32_t t = first; t < first + 9 && t < NUM_UNITORDER_TYPES; t++ ) {
			// The type is visible in the other fields too: type 12 gets the pool index 112 and,
			// through UnitStateEntry, the issue time 1112.
			full.orders.push_back( UnitStateEntry( 100 + t, t, UnitOrder::GetStoredWords( t ) ) );
		}
		full.orders.push_back( UnitStateEntry( 9999, UNITORDER_IDLE, UnitOrder::GetStoredWords( UNITORDER_IDLE ) ) );
		for ( int32_t t = 0; t < NUM_UNITSUBORDER_TYPES; t++ ) {
			UnitStateRecordEntry e = UnitStateEntry( 200 + t, t, UnitSuborder::GetStoredWords( t ) );
			// The suborders are spread over the queue's first three orders in turn.
			e.orderIndex = t % 3;
			full.suborders.push_back( e );
		}
		full.state = 1;
		full.chainActive = true;
		full.chainTargets = { 6, 7 };
		full.animationLocked = true;
		full.lockSuborderIndex = 2;
		Seed( "unit_state", "orders" + std::to_string( first ), bytes( full ) );
	}
}

// Saved clusters (a unit and a building in one cluster, a lone unit) and a group of two formations.
void PathingSaveSeeds() {
	SavedClusterMemberForm unit;
	unit.handle = 3;
	SavedClusterMemberForm building = unit;
	building.handle = 0x00200001u;
	building.kind = 1;
	SavedClusterMemberForm lone = unit;
	lone.handle = 9;
	// The member lists must repeat the handles of the member records: the first cluster holds the
	// unit 3 and the building, the second holds only the unit 9.
	const std::vector<SavedClusterForm> clusters = { { 4, { 3, 0x00200001u }, 77 }, { 1500, { 9 }, 5 } };
	SavedFormationForm					a;
	a.id = 1;
	a.members = { 3, 4, 5 };
	SavedFormationForm b = a;
	b.id = 500;
	b.members = { 6, 7 };
	SavedGroupForm g;
	g.id = 2;
	// The group lists its formations in the reverse of the order in which they are written below,
	// so a reader has to find them by id and not by position.
	g.formationIds = { 500, 1 };
	ByteSink sink;
	WriteSavedClusters( sink, { unit, building, lone }, clusters );
	WriteSavedGroupMoves( sink, { a, b }, { g } );
	Seed( "pathing_save", "clusters_and_groups", sink.bytes );
	ByteSink empty;
	WriteSavedClusters( empty, {}, {} );
	WriteSavedGroupMoves( empty, {}, {} );
	Seed( "pathing_save", "empty", empty.bytes );
}

// UV animations of every version and shape with the modes that play differently; texture animations with
// and without frames.
void AnimationSeeds() {
	UVAnimationRecord grid;
	// Eight frames in four columns make two rows. A cell is therefore 1/4 wide and 1/2 high, which
	// matches the sizes set below.
	grid.frameCount = 8;
	grid.columns = 4;
	grid.frameTime = 100;
	grid.frameTimeRange = 20;
	grid.cellWidth = 0.25f;
	grid.cellHeight = 0.5f;
	grid.playbackMode = 2;
	grid.cornerRandomisation = 3;
	for ( float version : { 1.0f, 2.0f, 3.0f, 1.5f } ) {
		Seed( "uv_animation", "grid_v" + std::to_string( static_cast<int>( version * 10 ) ), UVAnimationBytes( version, grid ) );
	}
	UVAnimationRecord pairs = grid;
	pairs.shape = 1;
	pairs.texelGap = 1;
	pairs.startFrameMode = 1;
	Seed( "uv_animation", "pairs_v30", UVAnimationBytes( 3.0f, pairs ) );
	// The scrolling record starts from the defaults and not from grid, so it takes over none of
	// the grid's frame or cell values.
	UVAnimationRecord scroll;
	scroll.playbackMode = 5;
	scroll.scrollU = 0.5f;
	scroll.scrollV = -0.25f;
	scroll.scrollRangeU = 0.1f;
	scroll.addressMode = 3;
	Seed( "uv_animation", "scroll_v20", UVAnimationBytes( 2.0f, scroll ) );

	TextureAnimationRecord frames;
	frames.frameTime = 40;
	frames.playbackMode = 4;
	// Texture 8 occurs twice, so two frames refer to one and the same texture.
	frames.textures = { 8, 9, 8, 1011 };
	Seed( "texture_animation", "frames", TextureAnimationBytes( 1.0f, frames ) );
	Seed( "texture_animation", "empty", TextureAnimationBytes( 1.0f, TextureAnimationRecord() ) );
}

// Tool-script commands as model files carry them: opcode and operands from the model writer's command form,
// each behind its size byte, after the owner, suborder and flag bytes.
void ToolScriptSeeds() {
	auto command = []( uint32_t opcode, const CommandBytes &operands ) {
		CommandBytes c;
		c.U32( opcode );
		c.bytes.insert( c.bytes.end(), operands.bytes.begin(), operands.bytes.end() );
		// The size byte counts the opcode and the operands but not itself. The knock-back command
		// has a 4-byte opcode and five 4-byte operands, so its size byte is 24.
		std::vector<uint8_t> out( 1, static_cast<uint8_t>( c.bytes.size() ) );
		out.insert( out.end(), c.bytes.begin(), c.bytes.end() );
		return out;
	};
	struct SeedForm {
		const char	*name;
		uint8_t		 owner, suborder, flags;
		uint32_t	 opcode;
		CommandBytes operands;
	};
	const SeedForm forms[] = {
		{ "attack_hit_unit", 1, 3, 2, 4, CommandBytes().U32( 0 ).U32( 2 ) },
		{ "attack_hit_object", 1, 2, 0, 4, CommandBytes().U32( 0 ).U32( 1 ) },
		{ "attack_hit_building", 1, 1, 0, 4, CommandBytes().U32( 0 ).U32( 1 ) },
		{ "knock_back", 1, 0, 16, 42, CommandBytes().U32( 1 ).F32( 2.0f ).F32( 5.0f ).F32( 45.0f ).F32( 10.0f ) },
		{ "impact_effects", 1, 0, 32, 6, CommandBytes().U32( 2 ) },
		{ "landing", 1, 0, 8, 5, CommandBytes() },
		{ "launch", 1, 2, 0, 13, CommandBytes().U32( 1 ) },
		{ "launch_at_point", 1, 1, 4, 33, CommandBytes().U32( 1 ) },
		{ "order_building", 1, 1, 0, 40, CommandBytes() },
		{ "decal", 1, 0, 1, 15, CommandBytes().U32( 3 ) },
		{ "camera_shake", 3, 0, 1, 21, CommandBytes().F32( 0.5f ).F32( 2.0f ) },
		{ "passage", 3, 0, 0, 25, CommandBytes().U8( 1 ) },
		{ "drop_units", 3, 0, 0, 32, CommandBytes().U32( 0 ).F32( 3.0f ) },
		{ "texture_flags", 2, 0, 0, 12, CommandBytes().U8( 1 ).U64( 0x0000000200000001ull ) },
		{ "sound", 0, 0, 0, 26, CommandBytes().U32( 4 ).U32( 0 ) },
		{ "catapult", 6, 0, 0, 35, CommandBytes() },
	};
	// The joined seed has one header for all the commands, the same three bytes as
	// "attack_hit_unit". Each single seed brings the header from its own row instead.
	std::vector<uint8_t> all = { 1, 3, 2 };
	for ( const SeedForm &f : forms ) {
		std::vector<uint8_t>	   bytes = { f.owner, f.suborder, f.flags };
		const std::vector<uint8_t> c = command( f.opcode, f.operands );
		bytes.insert( bytes.end(), c.begin(), c.end() );
		Seed( "toolscript", f.name, bytes );
		all.insert( all.end(), c.begin(), c.end() );
	}
	Seed( "toolscript", "every_handler", all );
}

// Hero records as a saved game keeps them: two players' records, and one whose type is out of range.
void StoredTypeRecordSeeds() {
	std::vector<uint8_t> bytes;
	const int32_t		 types[3] = { 3, 7, 80 };
	for ( int32_t i = 0; i < 3; i++ ) {
		StoredTypeRecord r;
		r.type = types[i];
		// The values grow with the index: the experience is 120, 240 and 360 and the level 2, 3
		// and 4, so records that were swapped would be noticed.
		r.experience = 120.0f * static_cast<float>( i + 1 );
		r.level = static_cast<uint32_t>( i + 2 );
		r.previousThreshold = 100.0f;
		r.nextThreshold = 250.0f;
		r.kills = static_cast<uint32_t>( 4 * i );
		r.levelHealthBonus = 20;
		r.levelDamageBonus = 0.5f;
		uint8_t record[StoredTypeRecord::BYTES];
		UnitManagerClass::WriteStoredTypeRecord( r, record );
		// The records follow each other without a count or separator. Each one is
		// StoredTypeRecord::BYTES long, which is all that divides them.
		bytes.insert( bytes.end(), record, record + sizeof( record ) );
	}
	Seed( "stored_type_records", "two_heroes_and_a_bad_type", bytes );
}

// Saved generators: none, and three (a walker with units and waypoints, a defender, an attacker) after a
// deletion that leaves the free list out of id order.
// The clock and the turn controller after a few steps of a game with a time limit, each behind its section byte.
void SmallSectionSeeds() {
	// The fake clock is a local object, but g_GameClock keeps hold of it as its time source. That
	// is why the source is set back to nullptr before this function returns.
	FakeRealTime time;
	time.now = 0;
	g_GameClock.SetTimeSource( &time );
	g_TurnController.StartGame();
	g_TurnController.SetSpeed( 7 );
	g_TurnController.SetTimeLeft( 90000 );
	// Twelve steps of 100 milliseconds take the game to 1200, so the clock and the turn controller
	// are saved in the middle of a game and not in their starting state.
	for ( int32_t i = 0; i < 12; i++ ) {
		time.now += 100;
		g_TurnController.Step( time.now );
	}
	const std::string path = FuzzHostPath( "seed_small_section.bin" );
	for ( uint8_t which : { 0, 1 } ) {
		Q_File file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) ||
			 !( which == 0 ? g_GameClock.SaveState( file ) : g_TurnController.SaveState( file ) ) || !file.Close() ) {
			abort();
		}
		std::vector<uint8_t> bytes = FuzzReadFile( path );
		// The section's number goes in front of the data. It is also the index into the SECTIONS
		// table of the save_small_sections target.
		bytes.insert( bytes.begin(), which );
		Seed( "save_small_sections", which == 0 ? "clock" : "turn_controller", bytes );
	}
	// the objective tree of three levels, the mouse in a targeting mode and a version 2 mouse, the cameras
	g_Objectives.AddMainObjective( 10 );
	g_Objectives.AddChildObjective( 10, 11 );
	g_Objectives.AddChildObjective( 11, 12 );
	g_Objectives.SetObjectiveDescription( 12, 40 );
	g_GameMouse.SetMode( GameMouse::MODE_PATROL );
	CameraArea area;
	area.worldWidth = area.worldHeight = 128.0f;
	// The camera gets its area first, before it is asked to scroll and to shake.
	g_GameCamera.InitArea( area );
	g_GameCamera.ScrollTo( 20.0f, 30.0f, 1.0f );
	g_GameCamera.StartJitter( 2.0f, 3, 1.0f );
	g_ScriptCamera.LockPosition( 1.0f, 2.0f, 3.0f, 1.0f );
	// One row for each remaining section. The lambdas capture nothing, so they convert to plain
	// function pointers. The cameras' row writes two objects into one section, the game camera
	// first, as the target reads them.
	const struct {
		uint8_t		which;
		const char *name;
		bool ( *write )( Q_File &file );
	} more[] = {
		{ 2, "objectives", []( Q_File &f ) { return g_Objectives.SaveState( f ); } },
		{ 3, "mouse", []( Q_File &f ) { return g_GameMouse.SaveState( f ); } },
		{ 4, "cameras", []( Q_File &f ) { return g_GameCamera.SaveState( f ) && g_ScriptCamera.SaveState( f ); } },
	};
	for ( const auto &m : more ) {
		Q_File file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !m.write( file ) || !file.Close() ) {
			abort();
		}
		std::vector<uint8_t> bytes = FuzzReadFile( path );
		bytes.insert( bytes.begin(), m.which );
		Seed( "save_small_sections", m.name, bytes );
	}
	// All of these are global objects that GameFileSeeds uses again later, so they are returned to
	// an empty state here.
	g_Objectives.Reset();
	g_GameMouse.Reset();
	g_GameCamera.Kill();
	g_ScriptCamera.Reset();
	g_TurnController.Reset();
	g_GameClock.Clear();
	g_GameClock.SetTimeSource( nullptr );
}

void UnitGeneratorSeeds() {
	SetUpUnitGenerators();
	std::vector<uint8_t> empty;
	WriteUnitGenerators( empty );
	// The empty seed is taken right after the setup, before the first generator is created.
	Seed( "unit_generators", "none", empty );
	const Q_Vector at( 30.0f, 30.0f, 0.0f, 1.0f );
	const int32_t  walker = CreateUnitGenerator( at, 0, 1, 7, 500, 2, 5 );
	const int32_t  gone = CreateUnitGenerator( at, 1, 2, 0, 1000, 1, 1 );
	const int32_t  defender = CreateUnitGenerator( at, 1, 2, 0, 1000, 1, 3 );
	// The second generator is deleted while a later one still exists, and the attacker is created
	// after that, so there is a freed place before it is made.
	DeleteUnitGenerator( gone );
	const int32_t  attacker = CreateUnitGenerator( at, 2, 3, 0, 0, 0, 4 );
	UnitGenerator *w = GetUnitGenerator( walker );
	w->SetEnabled( true );
	w->SetGenerating( true );
	// Two unit handles are attached directly to the walker's list. No units need to exist for
	// this, as only the generators are written.
	w->units.Append( 0x00010005u );
	w->units.Append( 0x00010009u );
	GeneratorWaypoint p;
	p.x = 40.0f;
	p.optionB = 1;
	// p is reused for both waypoints. The second call sees x = 40 from before and y = 12 as well,
	// so the two points differ in y.
	w->SetModeWalk( p, 0, 1, false );
	p.y = 12.0f;
	w->SetModeWalk( p, 1, 0, true );
	GetUnitGenerator( defender )->SetModeDefend( p, 6.0f, 1, 1 );
	GetUnitGenerator( attacker )->SetModeAttack( UnitGenerator::MODE_ATTACK_PLAYER, 0, 0, 1 );
	std::vector<uint8_t> three;
	WriteUnitGenerators( three );
	Seed( "unit_generators", "walker_defender_attacker", three );
	ResetUnitGenerators();
}

// The sample projectile definitions (versions 1, 4 and 6), and the skipping stone's visual keys in every other
// file version.
void ProjectileSeeds() {
	for ( int n = 0; n < SAMPLE_NUM_PROJECTILES; n++ ) {
		Seed( "projectile_definition", "sample" + std::to_string( n ), WriteProjectileDefinition( SampleProjectileForm( n ) ) );
	}
	for ( int32_t version : { 1, 2, 3, 5, 6 } ) {
		// Sample 9 is rebuilt for each version, and only the version number changes, so the writer
		// leaves out or adds whatever that version calls for.
		ProjectileDefinitionForm f = SampleProjectileForm( 9 );
		f.version = version;
		Seed( "projectile_definition", "stone_v" + std::to_string( version ), WriteProjectileDefinition( f ) );
	}
}

// Projectile blocks: empty, and an arrow and a boulder in flight after a few steps (one after its first bounce).
void ProjectileBlockSeeds() {
	Q_Random			   random;
	Q_ProjectileSystem	   system;
	Q_ProjectileDefinition definitions[3];
	system.Init( &random );
	// The definitions are written and loaded back instead of being filled in by hand. The system
	// is given a pointer to each, so the array has to stay alive for as long as the system uses
	// it.
	for ( int32_t i = 0; i < 3; i++ ) {
		const std::vector<uint8_t> bytes = WriteProjectileDefinition( SampleProjectileForm( i ) );
		Q_File					   file;
		if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) || !definitions[i].Load( file ) ) {
			abort();
		}
		system.SetDefinition( i, &definitions[i] );
	}
	// The first pass saves the empty system, the second one creates two projectiles beforehand.
	// They use definitions 0 and 2, so definition 1 is loaded but has no projectile.
	for ( int n = 0; n < 2; n++ ) {
		if ( n == 1 ) {
			system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 1.0f ), 0, 0, Q_Vector( 8.0f, 0.0f, 0.0f ) );
			system.CreateProjectile( Q_Vector( 0.0f, 2.0f, 1.0f ), 2, 0, Q_Vector( 5.0f, 2.0f, 0.0f ) );
			// Seven updates from 100 to 700 bring both projectiles into mid-flight before the
			// block is saved.
			for ( uint32_t t = 100; t <= 700; t += 100 ) {
				system.Update( t );
			}
		}
		const std::string path = FuzzHostPath( "seed_projectile_block.bin" );
		Q_File			  file;
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !system.Save( file ) || !file.Close() ) {
			abort();
		}
		Seed( "projectile_block", n == 0 ? "empty" : "arrow_boulder", FuzzReadFile( path ) );
		// the block with the continuation payload of its projectiles after it
		if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !system.Save( file ) || !system.SaveContinuation( file ) || !file.Close() ) {
			abort();
		}
		Seed( "projectile_block", n == 0 ? "empty_continued" : "arrow_boulder_continued", FuzzReadFile( path ) );
	}
	// The system is emptied and made to forget its definitions while they still exist. Locals are
	// destroyed in reverse order, so the definitions would otherwise go before the system that
	// points to them.
	system.Reset();
	system.ClearDefinitions();
}

// The sample effect definitions, and forms of the other versions of their records: particles of 1.0 and
// 1.01, a trail of 0.02, motion keys of 1.0 and of a version that stores nothing, a UVAD chunk without record.
void EffectDefinitionSeeds() {
	for ( int n = 0; n < SAMPLE_NUM_EFFECTS; n++ ) {
		Seed( "effect_definition", "sample" + std::to_string( n ), EffectDefinitionBytes( SampleEffectForm( n ) ) );
	}
	// A copy of a valid sample is changed in single places, so the records of older versions stand
	// next to current ones in the same file.
	EffectForm older = SampleEffectForm( 0 );
	older.particles[0].version = 1.0f;
	older.particles[0].element.motion.keys[0].version = 1.0f;
	older.particles[0].keys[1].uvVersion = 1.5f;
	older.movingEmitters.push_back( MovingEmitterForm() );
	older.movingEmitters[0].motion.keys.resize( 2 );
	older.movingEmitters[0].motion.keys[1].version = 2.0f;
	older.movingEmitters[0].motion.keys[1].time = 1.0f;
	Seed( "effect_definition", "older_records", EffectDefinitionBytes( older ) );
	EffectForm trail = SampleEffectForm( 2 );
	trail.trails[0].version = 0.02f;
	// The trail's effect also receives a particle taken from another sample, which is then given
	// version 1.01 and a first key with a different source and a model number.
	trail.particles.push_back( SampleEffectForm( 1 ).particles[0] );
	trail.particles[0].version = 1.01f;
	trail.particles[0].keys[0].source = 1;
	trail.particles[0].keys[0].model = 3;
	Seed( "effect_definition", "trail_v002_model_key", EffectDefinitionBytes( trail ) );
}

// Saved games of every format version (the old block, bare section 24), a game of twelve slots, blocks
// with entries; the base object records as their classes save them; continuation blocks on their own.
class SeedBurner : public FlammableObject {
public:
	// The overrides make the class concrete with as little as possible: the scale is stored, the
	// getters return constants and the other calls do nothing. A record can thus be saved without
	// a model, a culler or a sound behind the object.
	void		SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void		SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void		UpdateCullingCell() override {}
	void		UpdateProximityEntry() override {}
	int32_t		GetOwner() const override { return 0; }
	float		GetFireThreshold1() const override { return 0.2f; }
	float		GetFireThreshold2() const override { return 0.4f; }
	float		GetFireThreshold3() const override { return 0.6f; }
	float		GetFireResistance() const override { return 1.0f; }
	float		GetFireDecayRate() const override { return 1.0f; }
	float		GetMaxFireValue() const override { return 100.0f; }
	bool		CanBurn() const override { return true; }
	bool		IsDead() const override { return false; }
	WorldModel *GetModelInstance() const override { return nullptr; }
	void		AddHitPoints( float, bool ) override {}
	void		PlayAttachedSound( int32_t, float ) override {}
	void		StopAttachedSound( float ) override {}

	// Puts the object into a burning state by setting its fields directly, with no simulation.
	// emitterCount and the length of the new array must agree, since the count is all that tells
	// how many emitters there are.
	void Ignite() {
		fireValue = 30.0f;
		emitterCount = 2;
		emitters = new FireEmitter[2];
		emitters[0].kind = KIND_LOW;
		emitters[1].kind = KIND_MID;
		emitters[1].startFraction = 0.5f;
		fireSourcePlayer = 2;
	}
};

template <class T>
std::vector<uint8_t> SavedRecord( const T &object ) {
	// Used for each of the base object classes. ModelRecordSeeds uses the same scratch file name,
	// which does no harm because each use reads the file straight after writing it. A failure is
	// counted and the bytes are returned all the same.
	const std::string host = FuzzHostPath( "seed_record.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( host ) ) || !object.SaveState( file ) || !file.Close() ) {
		s_failures++;
	}
	return FuzzReadFile( host );
}

void SaveSeeds() {
	for ( int32_t format = 1; format <= 5; format++ ) {
		SaveFileShape shape;
		shape.formatVersion = format;
		shape.settings.levelName = "Levels\\Seed.lvl";
		Seed( "save_open", "format_" + std::to_string( format ), BuildEmptySave( shape ) );
	}
	SaveFileShape wide;
	wide.slotCount = 12;
	wide.tableVersion = 1;
	wide.settingsVersion = 1;
	Seed( "save_open", "twelve_slots_table_1", BuildEmptySave( wide ) );
	SaveFileWriter withBlock;
	WriteOpeningSections( withBlock, SaveFileShape() );
	WriteEmptySections( withBlock, 5 );
	// The second argument is the number of entries that follow, and it has to match: two here,
	// none and three in the continuation seeds below.
	withBlock.BlockHead( 1, 2 );
	// An entry's payload starts with a version word, the bytes 1, 0, 0, 0. Tag 10 then has the one
	// further byte that ReadSmall in the save_continuation target expects.
	withBlock.Entry( 5, { 1, 0, 0, 0, 9 } );
	withBlock.Entry( 10, { 1, 0, 0, 0, 7 } );
	withBlock.Marker();
	Seed( "save_open", "block_entries", withBlock.sink.bytes );

	PositionProxy proxy;
	proxy.position = Q_Vector( 1.0f, 2.0f, 3.0f );
	proxy.handle = ObjectHandle::Make( 3, OBJECT_KIND_UNIT );
	// The prefix follows the save_base_records target: its low two bits pick the class, 0 the
	// position proxy, 1 the footprint and 2 the flammable object. With bit 2 clear the record is
	// read with version 2 of the base object.
	Seed( "save_base_records", "proxy", Prefixed( 0, SavedRecord( proxy ) ) );
	std::vector<uint8_t> shortRecord = SavedRecord( proxy );
	// The older record is the beginning of the newer one, so cutting it to the version 1 length is
	// enough. The prefix 4 sets bit 2, which makes the target use its version 1 class table.
	shortRecord.resize( BaseObject::RECORD_BYTES_V1 );
	Seed( "save_base_records", "proxy_version_1", Prefixed( 4, shortRecord ) );
	FootprintProxy footprint;
	footprint.ownerHandle = 7;
	Seed( "save_base_records", "footprint_proxy", Prefixed( 1, SavedRecord( footprint ) ) );
	SeedBurner cold;
	Seed( "save_base_records", "flammable_cold", Prefixed( 2, SavedRecord( cold ) ) );
	SeedBurner burning;
	burning.Ignite();
	Seed( "save_base_records", "flammable_burning", Prefixed( 2, SavedRecord( burning ) ) );

	SaveFileWriter empty;
	empty.BlockHead( 1, 0 );
	empty.Marker();
	Seed( "save_continuation", "empty", empty.sink.bytes );
	SaveFileWriter entries;
	entries.BlockHead( 1, 3 );
	entries.Entry( 10, { 1, 0, 0, 0, 7 } );
	entries.Entry( 11, { 1, 0, 0, 0 } );
	SaveFileWriter generators;
	// The payload states its version and the number of generators. Each of the 17 has 624 state
	// words and two more values, 626 words or 2504 bytes, so the entry takes 8 + 17 * 2504 = 42576
	// bytes.
	generators.U32( 1 );
	generators.U32( 17 );
	for ( int32_t g = 0; g < 17; g++ ) {
		for ( int32_t i = 0; i < 624; i++ ) {
			// The words are simple arithmetic in i and g, so each generator starts from a
			// different state. The largest product, 623 * 69069, is about 43 million and fits in
			// an int.
			generators.U32( static_cast<uint32_t>( i * 69069 + g ) );
		}
		generators.S32( 1 + g );
		generators.S32( 623 - g );
	}
	// The payload was built with a second writer because an entry is handed over as finished
	// bytes. Tag 11 above is one the target does not register, so it has to be skipped to reach
	// this entry.
	entries.Entry( 0xFFFF0000u, generators.sink.bytes );
	entries.Marker();
	Seed( "save_continuation", "three_entries", entries.sink.bytes );
}

// Player profiles from the profile writer, and last-used lists naming the listed profile, another or none.
void PlayerProfileSeeds() {
	Seed( "player_profile", "defaults", WriteProfileFile( ProfileFileContents() ) );
	ProfileFileContents progress;
	// Bit 20 is the last of the 21 mission bits, and bit 59 below is the last of the 60 battle
	// gear bits, so both ends of the first set and the end of the second are in use.
	progress.missions = ProfileBits::Make( 21, { 0, 5, 20 } );
	progress.battleGear = ProfileBits::Make( 60, { 1, 33, 59 } );
	// 1065353216 is 0x3F800000, the bit pattern of the float 1.0 written as an integer.
	progress.unitTypeRecords = { { 4, 1065353216, 2, 0, 0, 3, 10, 0 }, { 7, 0, 1, 0, 0, 0, 0, 0 } };
	progress.keys.assign( 242, { 30, 4, 1 } );
	progress.multiplayerName1 = u"Nick";
	Seed( "player_profile", "progress", WriteProfileFile( progress ) );
	ProfileFileContents odd;
	odd.missions = ProfileBits::Make( 0 );
	// 243 is one more than the 242 keys of the seed before. The other fields hold an empty mission
	// set, a playlist length of 40 and a detail choice of 9.
	odd.keyCount = 243;
	odd.playlistLengths[0] = 40;
	odd.detailChoices[1] = 9;
	Seed( "player_profile", "repaired", WriteProfileFile( odd ) );
	// the settings applied: a leading byte (bit 0 display change, bit 1 forced, bit 2 twice), then the file
	auto settings = []( uint8_t how, const ProfileFileContents &contents ) {
		std::vector<uint8_t> bytes = WriteProfileFile( contents );
		bytes.insert( bytes.begin(), how );
		return bytes;
	};
	Seed( "profile_settings", "defaults_forced", settings( 2, ProfileFileContents() ) );
	ProfileFileContents dark;
	dark.brightness = 0;
	dark.width = 800;
	dark.height = 600;
	dark.depth = 16;
	Seed( "profile_settings", "dark_800", settings( 1 | 4, dark ) );
	ProfileFileContents strange;
	strange.brightness = 250;
	strange.width = -1;
	strange.height = 7;
	strange.depth = 99;
	strange.sound[4] = 0;
	strange.switches[0] = 0;
	Seed( "profile_settings", "out_of_range", settings( 1 | 2, strange ) );
	// not a profile file: the bytes over the default settings (width 1024, height 768, depth 32, brightness 100)
	Seed( "profile_settings", "raw_settings", { 1, 0x00, 0x04, 0x00, 0x03, 32, 0, 1, 100, 1, 1, 1, 1, 1, 1, 1, 1, 1 } );
	Seed( "profiles_dat", "listed", WriteLastProfileFile( u"Player" ) );
	// This differs from the listed name in letter case only, so it shows whether the comparison of
	// names pays attention to case.
	Seed( "profiles_dat", "other_case", WriteLastProfileFile( u"pLAYER" ) );
	Seed( "profiles_dat", "unknown", WriteLastProfileFile( u"Nobody" ) );
	Seed( "profiles_dat", "empty", WriteLastProfileFile( u"" ) );
}

// Fonts: a small one built in code (two tables, one glyph on a page that does not exist), none, and the
// built monospace face at one height; cursors: the sample's arrow, cross and menu pointer.
void FontAndCursorSeeds() {
	FontTableSource small;
	small.designHeight = 8;
	small.spacing = 1;
	small.spaceWidth = 3;
	small.lineGap = 2;
	small.pageWidth = small.pageHeight = 8;
	// One page of 8 x 8 pixels with four bytes each, 256 bytes, all of them set to 0xFF.
	small.pages.assign( 1, std::vector<uint8_t>( 8 * 8 * 4, 0xFF ) );
	// The characters are given out of alphabetical order. Z is placed on page 1 although page 0 is
	// the only one, and this is the glyph whose page does not exist.
	for ( uint16_t c : { u'B', u'A', u'Z' } ) {
		FontGlyphSource g;
		g.code = c;
		g.page = c == u'Z' ? 1 : 0;
		g.width = 5;
		g.u1 = g.v1 = 0.5f;
		small.glyphs.push_back( g );
	}
	// The second table is a copy with another design height, so the file holds two sizes of the
	// same glyphs.
	FontTableSource larger = small;
	larger.designHeight = 16;
	Seed( "font", "small", WriteFontFile( { small, larger } ) );
	Seed( "font", "none", WriteFontFile( {} ) );
	std::vector<FontTableSource> built;
	std::string					 error;
	// If the font cannot be built, the seed is left out without counting a failure, so the two
	// hand-made fonts are enough for this target.
	if ( BuildFontTables( std::string( QZ_FONT_FOLDER ) + "/DejaVuSansMono.ttf", { 10 }, built, error ) ) {
		Seed( "font", "mono10", WriteFontFile( built ) );
	}
	for ( int entry : { 0, 33, SAMPLE_MENU_CURSOR } ) {
		Seed( "cursor", "entry" + std::to_string( entry ), WriteCursorFile( SampleCursor( entry ) ) );
	}
	Seed( "cursor", "v101", WriteCursorFile( SampleCursor( 0 ), 1.01f ) );
}

// Screen templates of every version with one element of every kind, a version between two, and the sample
// data's layouts and cards.
void ScreenTemplateSeeds() {
	Q_ScreenTemplate full;
	BuildFullTemplate( full, false );
	for ( float version : { 1.00f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f, 1.055f, 1.06f, 1.07f, 1.08f, 1.09f } ) {
		// The name uses the version times 1000, because 1.05 and 1.055 would both be cut to 105 if
		// the factor were 100.
		Seed( "screen_template", "full_v" + std::to_string( static_cast<int>( version * 1000 ) ), ScreenTemplateBytes( version, full ) );
	}
	std::vector<SampleScreen> entries, cards;
	std::string				  error;
	// The full templates above have already been written at this point, so a failure here costs
	// only the sample layouts and cards.
	if ( !BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) {
		std::fprintf( stderr, "screen seeds: %s\n", error.c_str() );
		s_failures++;
		return;
	}
	for ( const SampleScreen &s : entries ) {
		Seed( "screen_template", "entry_" + s.name, s.bytes );
	}
	for ( const SampleScreen &s : cards ) {
		Seed( "screen_template", "card_" + s.name, s.bytes );
	}
}

// The scripts' section without scripts (every version) and one interface's block with events and
// positions, written by the same writers; script names for the path builder.
bool ScriptSeedSaveWord( const BattleScriptInterface *, Q_File &file ) {
	// The word must be four bytes long, because the load function of the script_section target
	// reads exactly one such word at this place. Its value has no effect there.
	const uint32_t word = 7;
	return file.Write( &word, 4, 1, false );
}

void ScriptSeeds() {
	// The scheduler is started before the script manager, and at the end the manager is killed
	// first and the scheduler after it.
	g_ScriptThreadScheduler.Init();
	g_ScriptManager.Init();
	Q_String name;
	name.AssignNarrow( "HALL_1" );
	g_ScriptManager.RegisterScriptName( name, 0x10002 );
	g_ScriptManager.StartCountdown( 5000, name );
	g_ScriptManager.SetEventTypeEnabled( 4, false );
	const std::string path = FuzzHostPath( "seed_scripts.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !g_ScriptManager.Save( file ) || !file.Close() ) {
		s_failures++;
	}
	std::vector<uint8_t> section = FuzzReadFile( path );
	// The low bits of the prefix are the section's version, 3 here. The two older sections below
	// are made from these bytes by editing them.
	Seed( "script_section", "manager_v3", Prefixed( 3, section ) );
	if ( section.size() >= 4 ) {
		// Version 2 lacks the last four bytes, so it is the version 3 section with its end cut
		// off.
		section.resize( section.size() - 4 );
		Seed( "script_section", "manager_v2", Prefixed( 2, section ) );
		// Version 1 has a further list after its first word. The twelve inserted bytes are a count
		// of 1 and a pair of words, and the rest of the version 2 section follows them.
		std::vector<uint8_t> v1( section.begin(), section.begin() + 4 );
		const uint8_t		 pairs[12] = { 1, 0, 0, 0, 9, 9, 9, 9, 8, 8, 8, 8 };
		v1.insert( v1.end(), pairs, pairs + 12 );
		v1.insert( v1.end(), section.begin() + 4, section.end() );
		Seed( "script_section", "manager_v1", Prefixed( 1, v1 ) );
	}
	BattleScriptInterface iface;
	iface.Init();
	iface.SetSaveFunction( ScriptSeedSaveWord );
	iface.RegisterCountdownGameTimer( 3, 2.5f );
	iface.RegisterCountdownGameTimer( 4, 0.0f );
	iface.SetScriptStatus( 9 );
	if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !iface.Save( file ) || !file.Close() ) {
		s_failures++;
	}
	// The prefix is 4 | 3 = 7: bit 2 chooses the interface's block and the two low bits stay at 3.
	Seed( "script_section", "interface", Prefixed( 4 | 3, FuzzReadFile( path ) ) );
	// with three script groups and a unit group of two
	iface.ScriptGroupInitialize();
	for ( uint32_t g = 0; g < 3; g++ ) {
		unsigned int id = 0;
		iface.ScriptGroupCreateGroup( id );
		// Group g gets g + 1 units, so the groups have 1, 2 and 3 members. They all start at
		// 0x10000, which means that this unit belongs to all three groups.
		for ( uint32_t m = 0; m <= g; m++ ) {
			iface.ScriptGroupAddUnit( 0x10000 + m, id );
		}
	}
	if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !iface.Save( file ) || !file.Close() ) {
		s_failures++;
	}
	std::vector<uint8_t> grouped = FuzzReadFile( path );
	// The groups' part is three header words, then for each group its members and two more words:
	// 3 + 3 + 4 + 5 = 15 words, or 60 bytes. It stands at the very end of the block, so its start
	// is found by counting back from there.
	const size_t		 groupsBytes = 4 * ( 3 + ( 1 + 1 + 1 ) + ( 1 + 2 + 1 ) + ( 1 + 3 + 1 ) ); // the header, then 1, 2 and 3 members
	if ( grouped.size() >= groupsBytes + 4 ) {
		// The four bytes in front of the groups' part are the count of the empty unit group. They
		// are replaced with a count of 2 and the handles 0x00010005 and 0x00010006, so the block
		// grows by eight bytes.
		const size_t  at = grouped.size() - groupsBytes - 4;
		const uint8_t members[12] = { 2, 0, 0, 0, 5, 0, 1, 0, 6, 0, 1, 0 };
		grouped.erase( grouped.begin() + static_cast<std::ptrdiff_t>( at ), grouped.begin() + static_cast<std::ptrdiff_t>( at + 4 ) );
		grouped.insert( grouped.begin() + static_cast<std::ptrdiff_t>( at ), members, members + 12 );
		// the seed must read as the target reads it
		ResetScriptGroups();
		// The edited block is loaded into a fresh interface to prove that the edit hit the right
		// place. The script groups are game-wide and had to be reset first, or the groups made
		// above would still be there to be counted.
		BattleScriptInterface check;
		check.Init();
		check.SetLoadFunction( []( BattleScriptInterface *, Q_File &f ) {
			uint32_t word = 0;
			return f.Read( &word, 4, 1 );
		} );
		Q_File seeded;
		if ( !seeded.OpenMemory( grouped.data(), static_cast<unsigned int>( grouped.size() ), false ) || !check.Load( seeded ) ||
			 check.GetUnitGroupCount() != 2 || g_ScriptGroups.groupCount != 3 ) {
			std::fprintf( stderr, "script seeds: the grouped interface block does not read back\n" );
			s_failures++;
		}
		// The seed is written even when the check fails. The failure has been counted by then and
		// shows in the exit code.
		Seed( "script_section", "interface_groups", Prefixed( 4 | 3, grouped ) );
	}
	ResetScriptGroups();
	g_ScriptManager.Kill();
	g_ScriptThreadScheduler.Kill();
	for ( const char *n : { "SampleMission", "Dark_Side_Tutorial.dll", "a.b.dll", "..\\x", "C:\\x" } ) {
		std::vector<uint8_t> bytes;
		// Each ASCII character becomes two bytes, the second of them zero. The script_name target
		// puts its 16-bit characters together from such pairs, low byte first.
		for ( const char *c = n; *c != 0; c++ ) {
			bytes.push_back( static_cast<uint8_t>( *c ) );
			bytes.push_back( 0 );
		}
		Seed( "script_name", n[0] == '.' || n[1] == ':' ? "refused" + std::to_string( bytes.size() ) : std::string( "name" ) + std::to_string( bytes.size() ), bytes );
	}
}

// The map-objects and units sections over the world the world seeds left: empty, then objects (one deleted,
// one limited, a gathered source) and units of two players, one hidden, one hidden and shown again, one deleted.
void UnitSectionSeeds() {
	// Needs the world that WorldSectionSeeds has set up, so it must run after it.
	// BuildingSectionSeeds sets the units up once more, because this function takes them down at
	// its end.
	UnitSections::SetUpUnits();
	const std::string path = FuzzHostPath( "seed_units_section.bin" );
	// Writes the present state of the section under the given name. A failed save leaves the seed
	// out and is not counted.
	auto			  write = [&]( const char *name ) {
		 Q_File out;
		 if ( out.OpenWrite( FuzzEnginePath( path ) ) && UnitSections::Write( out ) && out.Close() ) {
			 Seed( "save_units_objects", name, FuzzReadFile( path ) );
		 }
	};
	write( "empty" );
	Object *objects[4] = {};
	for ( int32_t i = 0; i < 4; i++ ) {
		// The types go 1, 2, 3, 1 and x goes 4, 7, 10, 13. The third object gets 0 where the
		// others get 9.
		objects[i] = g_ObjectManager.CreateObject( 1 + i % 3, i == 2 ? 0 : 9, Q_Vector( 4.0f + 3.0f * static_cast<float>( i ), 20.0f, 0.0f ), Q_Quaternion() );
	}
	if ( objects[0] != nullptr && objects[1] != nullptr ) {
		g_ObjectManager.DeleteObject( objects[0] );
		objects[1]->RemoveResource( 15.0f );
	}
	Unit *units[5] = {};
	for ( int32_t i = 0; i < 5; i++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( 6.0f + 2.0f * static_cast<float>( i ), 8.0f, 0.0f );
		// The five units have the types 1, 2, 3, 1, 2 and belong to players 0 and 1 in turn, so
		// units 0, 2 and 4 are player 0's.
		units[i] = g_UnitManager.CreateUnit( 1 + i % 3, i % 2, m, 1.0f, -1, true );
	}
	if ( units[0] != nullptr && units[2] != nullptr && units[4] != nullptr ) {
		g_UnitManager.DeleteUnit( units[2] );
		// The first unit is hidden and brought back at once, so it has gone through both steps but
		// is visible when saved. Unit 4 is hidden and stays so.
		g_UnitManager.StoreUnit( units[0], 1 );
		g_UnitManager.RestoreUnit( units[0] );
		g_UnitManager.StoreUnit( units[4], 3 );
		units[1]->meleeAttackers.Append( units[3]->GetHandleWord() );
		units[1]->experience = 12.0f;
	}
	StoredTypeRecord r;
	r.type = 3;
	r.kills = 2;
	g_UnitManager.AddStoredTypeRecord( 1, r );
	write( "played" );
	// two models fastened to units (records 3 and 0), one of them on a unit that is gone
	for ( int32_t index : { 3, 0 } ) {
		DynamicModelAttachment *a = g_DynamicModelAttachmentManager.TakeByIndex( index );
		if ( a != nullptr && units[1] != nullptr && units[2] != nullptr ) {
			a->SetModelInstance( g_DynamicAttachmentServices.createModel( 7 ) );
			a->SetModel( 7 );
			a->SetBone( index );
			a->SetScale( Q_Vector( 1.0f, 1.0f, 1.0f, 1.0f ) );
			a->SetUnit( ( index == 3 ? units[1] : units[2] )->GetObjectHandle() );
		}
	}
	write( "attachments" );
	// The attachments are removed before the units they refer to, and the object types go last,
	// after the objects that use them.
	g_DynamicModelAttachmentManager.Kill();
	g_UnitManager.Kill();
	g_VisualObjectManager.Kill();
	g_ObjectManager.Kill();
	ClearObjectTypes();
}

// The world sections, first empty, then with an epicentre, a path, a group move, decals and player changes.
void WorldSectionSeeds() {
	// Both are static because the world keeps using them after this function has returned: the
	// unit and building seeds that follow work in the same world.
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	const std::string		  path = FuzzHostPath( "seed_world_section.bin" );
	{
		Q_File out;
		// The class table is written to a file and read back, so the world is set up with a table
		// that came through the normal loading path. If either step fails, the function ends and
		// writes no seeds.
		if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !table.Write( out ) || !out.Close() ) {
			return;
		}
		Q_File in;
		if ( !in.OpenRead( FuzzEnginePath( path ) ) || !table.Read( in ) ) {
			return;
		}
	}
	WorldSections::SetUp( table, terrain );
	auto write = [&]( const char *name ) {
		// Each call writes one seed for each of the six sections, all from the same state. A
		// section that cannot be saved is passed over and the loop goes on to the next.
		for ( int32_t i = 0; i < 6; i++ ) {
			Q_File out;
			if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !WorldSections::Write( WorldSections::SECTIONS[i], out ) || !out.Close() ) {
				continue;
			}
			std::vector<uint8_t> bytes = FuzzReadFile( path );
			// The prefix is the position in WorldSections::SECTIONS and not the section's number,
			// because the target uses its first byte as an index into that list. The file name has
			// the real number.
			bytes.insert( bytes.begin(), static_cast<uint8_t>( i ) );
			Seed( "save_world_sections", std::string( name ) + "_" + std::to_string( WorldSections::SECTIONS[i] ), bytes );
		}
	};
	write( "empty" );
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, true, 0 );
	g_CorruptionSystem.AddEpicenter( 20.0f, 12.0f, false, 0 );
	// The epicentres and the change of light are both followed by an update, so the sections are
	// saved with their changes already under way. The light change is given 2000 and updated at
	// 700.
	g_CorruptionSystem.Update( 500 );
	g_TimeOfDay.ChangeSunLightOverTime( 0.5f, Q_Color( 0.2f, 0.2f, 0.3f ), 0.8f, Q_Color( 1.0f, 0.9f, 0.8f ), 2000, 0 );
	g_TimeOfDay.Update( 700 );
	if ( Decal *d = g_DecalPool.ClaimSlot( 2 ) ) {
		d->ActivateHandle();
		d->SetPosition( Q_Vector( 5.0f, 5.0f, 1.0f ) );
	}
	Path *p = g_PathPool.AllocatePath();
	for ( int32_t i = 0; i < 3; i++ ) {
		p->AppendNewWaypoint( Q_Vector( 4.0f + i, 6.0f, 0.0f ), WAYPOINT_GROUND );
	}
	FormationPool &pool = g_GroupMove.GetFormationPool();
	Formation	  *f = pool.GetByHandle( pool.TakeById( 3 ) );
	const uint32_t members[2] = { 0x00000011u, 0x00000012u };
	// The formation is passed as its own source, so its other values stay as they are and only the
	// two members are brought in.
	f->LoadState( *f, members, 2 );
	MoveGroup *g = g_GroupMove.TakeGroup( 4 );
	// The group refers to the formation by handle, so the formation has to be taken from its pool
	// first.
	g->AddFormation( f->handle );
	if ( Player *player = g_PlayerManager.GetPlayer( 1 ) ) {
		player->AddFood( 50, true, 100 );
	}
	g_FogOfWar.ShareLOS( 1, 0, true );
	g_FogOfWar.AddRevealCircle( 2, 8.0f, 8.0f, 3 );
	write( "played" );
}

// The buildings section over the units' world: empty, then a hall with a paid queue and a rally point, a hall
// under construction, a tower with its two weapons and a garrison, a deleted hall, a catapult, the buildings'
// images, a planned building, a flashing site hint listed for drawing and the remembered image of a hall deleted
// under the fog.
void BuildingSectionSeeds() {
	// The order of the setup counts: the units come first, then the buildings, their images and
	// the powers, each building on what the calls before it prepared.
	UnitSections::SetUpUnits();
	BuildingSections::SetUpBuildings();
	BuildingSections::SetUpImages();
	BuildingSections::SetUpPowers();
	const std::string path = FuzzHostPath( "seed_buildings_section.bin" );
	auto			  write = [&]( const char *name ) {
		 Q_File out;
		 if ( out.OpenWrite( FuzzEnginePath( path ) ) && BuildingSections::Write( out ) && out.Close() ) {
			 Seed( "save_buildings_powers", name, FuzzReadFile( path ) );
		 }
	};
	write( "empty" );
	const Q_Quaternion turn;
	Building		  *gone = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 0, Q_Vector( 4.0f, 4.0f, 0.0f ), turn, 1 );
	Building		  *hall = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 0, Q_Vector( 10.0f, 10.0f, 0.0f ), turn, 1 );
	Building		  *site = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 1, Q_Vector( 20.0f, 10.0f, 0.0f ), turn, 0 );
	Building		  *tower = g_BuildingManager.CreateBuilding( BuildingSections::TOWER, 0, Q_Vector( 10.0f, 20.0f, 0.0f ), turn, 1 );
	g_BuildingManager.CreateBuilding( CatapultManager::TYPE_GIANT, 1, Q_Vector( 24.0f, 24.0f, 0.0f ), turn, 1 );
	if ( gone != nullptr && hall != nullptr && site != nullptr && tower != nullptr ) {
		// The first hall is deleted after the others were created, so it leaves a gap in front of
		// buildings that still exist.
		g_BuildingManager.DeleteBuilding( gone );
		// The hall gets two queue items for different unit types and a rally point that has no
		// target object, only a position.
		hall->GetQueue().AddItem( 1, ProductionQueue::KIND_UNIT, 30, 5, 0 );
		hall->GetQueue().AddItem( 2, ProductionQueue::KIND_UNIT, 20, 0, 1 );
		hall->AddGatherPoint( Q_Vector( 12.0f, 12.0f, 0.0f, 1.0f ), 0xFFFFFFFFu, true, false, false );
		Q_Matrix m;
		m.SetTranslationXYZ( 12.0f, 20.0f, 0.0f );
		Unit *u = g_UnitManager.CreateUnit( 1, 1, m, 1.0f, -1, true );
		// The controller is tested because a building type need not have a weapon in that place.
		// The same enemy unit serves as the tower's forced target and as its melee attacker.
		if ( u != nullptr && tower->boneControllers[0] != nullptr ) {
			tower->boneControllers[0]->SetForcedTarget( u );
			tower->AddMeleeAttacker( u->GetHandleWord() );
		}
	}
	// the local player remembers a hall it saw, deleted where it cannot see
	if ( Building *seen = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 1, Q_Vector( 28.0f, 6.0f, 0.0f ), turn, 1 ) ) {
		if ( seen->visualBuilding != nullptr ) {
			seen->visualBuilding->SetSeen( true );
		}
		// The point is reported as hidden only while this one hall is being deleted, so its
		// remembered image stays behind. The function pointer is cleared again at once, because it
		// is shared by everything that is drawn.
		g_BuildingDrawServices.isPointVisible = []( float, float ) { return false; };
		g_BuildingManager.DeleteBuilding( seen );
		g_BuildingDrawServices.isPointVisible = nullptr;
	}
	g_GhostBuildingManager.Create( BuildingSections::HALL, 0, Q_Vector( 6.0f, 26.0f, 0.0f ), turn, 0 );
	if ( GhostBuilding *hint = g_GhostBuildingManager.Create( BuildingSections::TOWER, 0, Q_Vector( 14.0f, 26.0f, 0.0f ), turn, 1 ) ) {
		hint->SetFlash( 500, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3 );
		// The hint is put into the culler's visible list by hand, since no culling pass runs here.
		// The list is emptied after the draw lists are built, so no pointer to the hint remains in
		// it.
		Q_List<void> &view = g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT );
		view.Append( static_cast<BaseObject *>( hint ) );
		g_GhostBuildingManager.BuildDrawLists();
		view.RemoveAll();
	}
	write( "played" );
	// timed events of both pools, a growing area with a hit, a cast with an orbiting object
	g_GameEventQueue.AddImpactBlast( 900, Q_Vector( 3.0f, 4.0f, 0.0f ), 2 );
	g_GameEventQueue.AddUnitAnimation( 700, ObjectHandle::None(), 5, 1 );
	g_GameEventQueue.AddSound( 800, 12, 0.5f );
	if ( GrowingMagicRadius *area = g_GrowingMagicRadiusManager.CreateDamageUnits( 1, Q_Vector( 5.0f, 5.0f, 0.0f ), 4.0f, 2.0f, 7.0f, true ) ) {
		area->unitsHit.Append( 0x00000003u );
	}
	if ( GlobalSpellCast *cast = g_GlobalSpellManager.TakeFreeCast() ) {
		cast->spellType = 8;
		cast->player = 1;
		OrbitEntry orbit;
		orbit.object = 0x02000004u;
		cast->objects.Append( orbit );
	}
	write( "powers" );
	// The powers are shut down before the buildings, and the units come last, so whatever refers
	// to a unit is gone before the units are.
	g_GameEventQueue.Kill();
	g_GlobalSpellManager.Shutdown();
	g_TechniqueManager.Shutdown();
	g_PlaceOfPowerManager.Shutdown();
	g_GrowingMagicRadiusManager.Shutdown();
	g_BattleGearManager.Shutdown();
	g_GameplayEffectManager.Free();
	g_BuildingManager.Kill();
	g_GhostBuildingManager.Kill();
	g_VisualBuildingManager.Kill();
	g_CatapultManager.Kill();
	g_BoneControllerPool.Kill();
	g_UnitManager.Kill();
}

// Whole saved games written by SaveGameToFile over the small world of every saved manager: an empty game, then
// one played a little (an epicentre, a path, a decal, objects, units of two players with a move order, a hidden
// unit, buildings with a queue and a weapon target, a generator, a selection, timed events, objectives, the
// mouse, the camera and a computer player with a launched war party), and that game again without continuation
// entries.
void GameFileSeeds() {
	// Static for the same reason as in WorldSectionSeeds: the game's world goes on referring to
	// both after the setup.
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	{
		const std::string path = FuzzHostPath( "seed_game_file_versions.bin" );
		Q_File			  out, in;
		if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !table.Write( out ) || !out.Close() || !in.OpenRead( FuzzEnginePath( path ) ) ||
			 !table.Read( in ) ) {
			s_failures++;
			return;
		}
	}
	GameFileWorld::SetUp( table, terrain );
	SetUpUnitGenerators();
	static FakeRealTime time; // the clock keeps it after this function
	time.now = 0;
	g_GameClock.SetTimeSource( &time );
	g_TurnController.StartGame();
	// Four steps of 100 milliseconds are played before the first save, so even the empty game has
	// some turns behind it.
	for ( int32_t i = 0; i < 4; i++ ) {
		time.now += 100;
		g_TurnController.Step( time.now );
	}
	const std::string  host = FuzzHostPath( "seed_game.sav" );
	const Q_PathString path = FuzzEnginePath( host );
	// All the saves go through the same file, which is read back before the next save replaces it.
	// A save that fails is reported with its seed's name and counted.
	auto			   save = [&]( const char *name ) {
		  if ( SaveGameToFile( path, 1.0f ) ) {
			  Seed( "save_game_file", name, FuzzReadFile( host ) );
		  } else {
			  std::fprintf( stderr, "fuzz_seeds: cannot save the game seed %s\n", name );
			  s_failures++;
		  }
	};
	save( "empty" );
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, true, 0 );
	g_CorruptionSystem.Update( 500 );
	if ( Decal *d = g_DecalPool.ClaimSlot( 2 ) ) {
		d->ActivateHandle();
		d->SetPosition( Q_Vector( 5.0f, 5.0f, 1.0f ) );
	}
	Path *p = g_PathPool.AllocatePath();
	for ( int32_t i = 0; i < 3; i++ ) {
		p->AppendNewWaypoint( Q_Vector( 4.0f + static_cast<float>( i ), 6.0f, 0.0f ), WAYPOINT_GROUND );
	}
	if ( Player *player = g_PlayerManager.GetPlayer( 1 ) ) {
		player->AddFood( 50, true, 100 );
	}
	g_FogOfWar.AddRevealCircle( 2, 8.0f, 8.0f, 3 );
	for ( int32_t i = 0; i < 3; i++ ) {
		g_ObjectManager.CreateObject( 1 + i, i == 2 ? 0 : 9, Q_Vector( 4.0f + 3.0f * static_cast<float>( i ), 20.0f, 0.0f ), Q_Quaternion() );
	}
	Unit *units[5] = {};
	for ( int32_t i = 0; i < 5; i++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( 6.0f + 2.0f * static_cast<float>( i ), 8.0f, 0.0f );
		units[i] = g_UnitManager.CreateUnit( 1 + i % 3, i % 2, m, 1.0f, -1, true );
	}
	const Q_Quaternion turn;
	Building		  *hall = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 0, Q_Vector( 10.0f, 14.0f, 0.0f ), turn, 1 );
	Building		  *tower = g_BuildingManager.CreateBuilding( BuildingSections::TOWER, 1, Q_Vector( 22.0f, 20.0f, 0.0f ), turn, 1 );
	g_BuildingManager.CreateBuilding( BuildingSections::HALL, 1, Q_Vector( 24.0f, 8.0f, 0.0f ), turn, 0 );
	if ( units[0] != nullptr && units[1] != nullptr && units[4] != nullptr && hall != nullptr && tower != nullptr ) {
		// The move order goes through a service pointer that may be unset. In that case the unit
		// simply stays without an order and the rest of the game is still built.
		if ( g_UnitServices.issueMove != nullptr ) {
			g_UnitServices.issueMove( units[0], Q_Vector( 20.0f, 20.0f, 0.0f ) );
		}
		// The hidden unit is stored after all the units exist, and it belongs to player 0 like the
		// one that was given the move order.
		g_UnitManager.StoreUnit( units[4], 3 );
		hall->GetQueue().AddItem( 1, ProductionQueue::KIND_UNIT, 30, 5, 0 );
		if ( tower->boneControllers[0] != nullptr ) {
			tower->boneControllers[0]->SetForcedTarget( units[0] );
		}
		g_SelectionManager.AddUnit( units[0], false );
		g_SelectionManager.AddUnit( units[2], false );
	}
	const int32_t generator = CreateUnitGenerator( Q_Vector( 28.0f, 28.0f, 0.0f, 1.0f ), 1, 2, 0, 1000, 1, 3 );
	if ( UnitGenerator *g = GetUnitGenerator( generator ) ) {
		g->SetEnabled( true );
	}
	g_GameEventQueue.AddSound( 800, 12, 0.5f );
	g_Objectives.AddMainObjective( 10 );
	g_Objectives.AddChildObjective( 10, 11 );
	g_GameMouse.SetMode( GameMouse::MODE_PATROL );
	CameraArea area;
	area.worldWidth = area.worldHeight = 32.0f;
	g_GameCamera.InitArea( area );
	g_GameCamera.ScrollTo( 12.0f, 14.0f, 1.0f );
	// a computer player with a launched war party, its order records bound (section 17)
	if ( !AddSeedComputerPlayer( 1 ) ) {
		std::fprintf( stderr, "fuzz_seeds: no computer player in the game seed\n" );
		s_failures++;
	}
	// Eight further steps let the game run with everything in place before it is saved. Together
	// with the first four they bring the fake time to 1200.
	for ( int32_t i = 0; i < 8; i++ ) {
		time.now += 100;
		g_TurnController.Step( time.now );
	}
	save( "played" );
	// Nothing saved after this line has continuation entries, so the full "played" save must come
	// before it.
	ClearContinuationEntries(); // the sections alone behind an empty block: most of the file's bytes are the entries'
	save( "played_sections" );
	// a regression: the selection's active type word outside the unit types (the section must refuse it)
	const int32_t activeType = g_SelectionManager.GetCurrentType();
	// The odd type word is in place only for this one save. The old value was read beforehand and
	// is put back right after, so the clean-up below meets a normal selection.
	g_SelectionManager.SetCurrentType( 0x4000 );
	save( "regression_selection_type" );
	g_SelectionManager.SetCurrentType( activeType );
	RemoveSeedComputerPlayers();
	ResetUnitGenerators();
	g_Objectives.Reset();
	g_GameMouse.Reset();
	g_GameCamera.Kill();
	g_TurnController.Reset();
	g_GameClock.Clear();
	// The time source is taken away from the clock here, as in SmallSectionSeeds, so the clock no
	// longer uses the fake time after the seeds are done.
	g_GameClock.SetTimeSource( nullptr );
	UnbindSaveGame();
}

// Typed replay names as the dialog's edit gives them, two bytes a character.
void ReplayNameSeeds() {
	for ( const char *name : { "final", "final.svy", "final.SVY", "..\\..\\x", "C:\\x", "a b", ".hidden" } ) {
		std::vector<uint8_t> bytes;
		std::string			 file;
		for ( const char *c = name; *c != 0; c++ ) {
			bytes.push_back( static_cast<uint8_t>( *c ) );
			bytes.push_back( 0 );
			// The name also serves as the seed's file name, so anything but a letter becomes an
			// underscore: "C:\x" turns into C__x. Without this, the dots and backslashes would act
			// as parts of a path on some systems.
			file += ( ( *c >= 'a' && *c <= 'z' ) || ( *c >= 'A' && *c <= 'Z' ) ) ? *c : '_';
		}
		Seed( "replay_name", file, bytes );
	}
}

// Key-binding records: the whole table, short and long counts, a count the bytes cannot hold, and a record with
// the bytes of the profile's next block after it.
void KeyBindingSeeds() {
	Seed( "key_bindings", "table", WriteKeyBindingTable( { { 0, { 197, 0, 1 } }, { 32, { 33, 3, 1 } }, { 241, { 30, 48, 0 } } } ) );
	Seed( "key_bindings", "empty", WriteKeyBindingRecord( 0, {} ) );
	// The counts run from none over 10 to 300, and in these records the number of entries agrees
	// with the count.
	Seed( "key_bindings", "ten", WriteKeyBindingRecord( 10, std::vector<KeyBindingEntry>( 10, { 2, 12, 1 } ) ) );
	Seed( "key_bindings", "long", WriteKeyBindingRecord( 300, std::vector<KeyBindingEntry>( 300, { 57, 0, 1 } ) ) );
	// This count promises 0x80000000 entries where only three follow, so a reader must not
	// multiply or allocate by it before checking the bytes that are left.
	Seed( "key_bindings", "short", WriteKeyBindingRecord( 0x80000000u, std::vector<KeyBindingEntry>( 3 ) ) );
	std::vector<uint8_t> followed = WriteKeyBindingRecord( 2, { { 28, 0, 1 }, { 1, 0, 0 } } );
	// Eight foreign bytes follow the two entries. A reader has to stop after its own record and
	// leave them alone.
	followed.insert( followed.end(), { 1, 2, 3, 4, 5, 6, 7, 8 } );
	Seed( "key_bindings", "followed", followed );
}

// The computer players' section seeds (fuzz/seeds/ComputerSeeds.cpp: the names there clash with the staging
// messages' here).
bool ComputerSectionSeedFiles( std::vector<std::pair<std::string, std::vector<uint8_t>>> &out );

void ComputerSectionSeeds() {
	std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
	if ( !ComputerSectionSeedFiles( seeds ) ) {
		s_failures++;
	}
	for ( const auto &[name, bytes] : seeds ) {
		Seed( "save_ai_section", name, bytes );
	}
	// Both functions append to the list they are given. Without the clear, the section seeds would
	// be written a second time, under the profile target.
	seeds.clear();
	if ( !ComputerProfileSeedFiles( seeds ) ) {
		s_failures++;
	}
	for ( const auto &[name, bytes] : seeds ) {
		Seed( "replay_ai_profiles", name, bytes );
	}
}

// Returns 0 when every seed was written, 1 when at least one failure was counted, and 2 when the
// folder argument is missing or there are too many arguments.
int main( int argc, char **argv ) {
	if ( argc != 2 ) {
		std::fprintf( stderr, "usage: fuzz_seeds <folder>\n" );
		return 2;
	}
	s_out = argv[1];
	ExplodeSeeds();
	ProgramArgumentSeeds();
	ArchiveSeeds();
	TextTableSeeds();
	KeyBindingSeeds();
	ChunkSeeds();
	DatabaseSeeds();
	SetupAndReplaySeeds();
	CommandSeeds();
	RegistrySeeds();
	ProfileSeeds();
	ComputerProfileSeeds();
	ModelSeeds();
	LightSeeds();
	DecalBlockSeeds();
	SoundSeeds();
	PathingSeeds();
	NetSeeds();
	TerrainSeeds();
	WaterSeeds();
	MeshSeeds();
	ClothSeeds();
	ShadowEdgeListSeeds();
	TransportSeeds();
	TextureSeeds();
	SessionSeeds();
	StagingSeeds();
	LobbySeeds();
	LobbyListenerSeeds();
	LobbyServerSeeds();
	LobbyClientSeeds();
	LevelSeeds();
	MapCatalogueSeeds();
	UnitStateSeeds();
	ModelRecordSeeds();
	PathingSaveSeeds();
	AnimationSeeds();
	AudioSectionSeeds();
	ToolScriptSeeds();
	StoredTypeRecordSeeds();
	UnitGeneratorSeeds();
	SmallSectionSeeds();
	ProjectileSeeds();
	ProjectileBlockSeeds();
	EffectDefinitionSeeds();
	PlayerProfileSeeds();
	ScreenTemplateSeeds();
	FontAndCursorSeeds();
	SaveSeeds();
	ScriptSeeds();
	MovieSeeds();
	// These three have to stay in this order. The world seeds set up the world that the unit seeds
	// use, and the building seeds then set up units and buildings in it again.
	WorldSectionSeeds();
	UnitSectionSeeds();
	BuildingSectionSeeds();
	ReplayNameSeeds();
	ComputerSectionSeeds();
	// This one runs last: it builds a complete game out of the same global managers, clears the
	// continuation entries and unbinds the saving at its end.
	GameFileSeeds();
	return s_failures == 0 ? 0 : 1;
}
