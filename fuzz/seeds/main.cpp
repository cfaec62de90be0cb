// fuzz_seeds <folder>: writes each target's seed corpus into <folder>/<target>/ with the tools/ writers
// and the sample-data builder, so that no seed is a checked-in binary.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "base/Q_File.h"
#include "base/Q_OrientedBox.h"
#include "fuzz/FuzzProfiles.h"
#include "fuzz/FuzzSupport.h"
#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "platform/win/Registry.h"
#include "qz/SourceDir.h"
#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/DbWriter.h"
#include "tools/Implode.h"
#include "tools/MathWriters.h"
#include "tools/SampleData.h"
#include "tools/TextTableWriter.h"
#include "tools/TransportPackets.h"

namespace {

std::string s_out;
int			s_failures = 0;

void Seed( const std::string &target, const std::string &name, const std::vector<uint8_t> &bytes ) {
	const std::string folder = s_out + "/" + target;
	std::filesystem::create_directories( folder );
	if ( !FuzzWriteFile( folder + "/" + name, bytes.data(), bytes.size() ) ) {
		std::fprintf( stderr, "fuzz_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str() );
		s_failures++;
	}
}

std::vector<uint8_t> Prefixed( uint8_t first, const std::vector<uint8_t> &rest ) {
	std::vector<uint8_t> bytes( 1, first );
	bytes.insert( bytes.end(), rest.begin(), rest.end() );
	return bytes;
}

std::vector<uint8_t> SampleText() {
	std::string text;
	for ( int i = 0; i < 40; i++ ) {
		text += "The river keeps the ford; the ford keeps the road " + std::to_string( i % 7 ) + ".\n";
	}
	return std::vector<uint8_t>( text.begin(), text.end() );
}

void ExplodeSeeds() {
	const std::vector<uint8_t> text = SampleText();
	std::vector<uint8_t>	   noise( 600 );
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
				Seed( "explode", "seed" + std::to_string( n ), Prefixed( static_cast<uint8_t>( n * 37 ), packed ) );
				n++;
			}
		}
	}
}

void ArchiveSeeds() {
	const std::vector<uint8_t> text = SampleText();
	ArchiveWriter			   tree;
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
	for ( int i = 0; i < 6; i++ ) {
		const std::string name = "Entry" + std::to_string( i ) + ".bin";
		flat.AddEntry( name, text.data() + i, 50 + i * 10, i % 2 ? ARCHIVE_STORED : ARCHIVE_COMPRESSED );
	}
	bytes.clear();
	flat.Build( bytes );
	Seed( "archive", "flat", Prefixed( 1, bytes ) );

	// The sample data set's text archive, as the game reads it.
	std::vector<std::vector<uint8_t>> tables;
	std::string						  error;
	if ( BuildSampleTextTables( std::string( QZ_SOURCE_DIR ) + "/content/text", tables, error ) ) {
		ArchiveWriter sample;
		for ( uint32_t n = 0; n < tables.size() && n < 8; n++ ) {
			sample.AddEntry( "Table0" + std::to_string( n ) + ".tbl", tables[n].data(), tables[n].size() );
		}
		bytes.clear();
		sample.Build( bytes );
		Seed( "archive", "text", Prefixed( 1, bytes ) );
		for ( uint32_t n = 0; n < tables.size(); n++ ) {
			if ( tables[n].size() > 16 ) {
				Seed( "text_table", "sample" + std::to_string( n ), tables[n] );
			}
		}
	} else {
		std::fprintf( stderr, "fuzz_seeds: %s\n", error.c_str() );
		s_failures++;
	}
}

void TextTableSeeds() {
	TextTableWriter writer;
	writer.AddEntry( 1, u"Ford" );
	writer.AddEntry( 7, u"" );
	writer.AddAnsiEntry( 3, "Hut" );
	writer.AddEntry( 1, u"second of one id" );
	Seed( "text_table", "mixed", writer.Build() );
}

void ChunkSeeds() {
	ByteSink header;
	header.ChunkHeader( "TEXT", 1.0f );
	Seed( "chunk_forms", "header", Prefixed( 0, header.bytes ) );

	Q_VectorSpline path;
	path.SetArcLengthMode( true );
	for ( int i = 0; i < 5; i++ ) {
		path.AddKey( Q_Vector( 10.0f * (float)i, (float)( i * i ), 0.0f ) );
	}
	path.PrepareTangents( true );
	for ( bool table : { true, false } ) {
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
	Seed( "database", "main", Prefixed( static_cast<uint8_t>( DB_NUM_TABLES ), FuzzReadFile( folder + "/Korvo.tzp" ) ) );
}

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
	Seed( "game_setup", "reset", StoredSetup( setup ) );
	setup.levelName.AssignNarrow( "Levels\\Ford.lvl" );
	setup.randomSeed = 777;
	setup.slots[0].takingPart = 1;
	setup.slots[0].playerName.AssignNarrow( "Ayla" );
	setup.slots[0].playerType = GameSetup::PLAYER_TYPE_HUMAN;
	setup.slots[1].takingPart = 1;
	setup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	const std::vector<uint8_t> stored = StoredSetup( setup );
	Seed( "game_setup", "two_players", stored );

	// Header, setup, profiles, then records: a turn message, a player-left marker and the end marker.
	ByteSink replay;
	for ( uint32_t word : { ReplayFile::MAGIC, 0u, 2u, 0xFFFFFFFFu, 0u, 0u, 0u } ) {
		replay.U32( word );
	}
	replay.Bytes( stored.data(), stored.size() );
	FuzzProfileList profiles;
	profiles.profiles = { { 50, 50, 50, 50, 30, 50, 50, 50, 50, 50, 50 } };
	const std::string path = FuzzHostPath( "seed_profiles.bin" );
	Q_File			  file;
	if ( !file.OpenWrite( FuzzEnginePath( path ) ) || !profiles.WriteWithVersion( file ) || !file.Close() ) {
		s_failures++;
	}
	const std::vector<uint8_t> profileBytes = FuzzReadFile( path );
	replay.Bytes( profileBytes.data(), profileBytes.size() );
	const std::vector<std::vector<uint32_t>> records = { { 99, 0, 0, 0, 0 }, { 100, 2, 1 }, { 100, 3 } };
	for ( const auto &record : records ) {
		replay.U32( static_cast<uint32_t>( record.size() * 4 ) );
		for ( uint32_t word : record ) {
			replay.U32( word );
		}
	}
	Seed( "replay", "three_records", replay.bytes );
}

// A turn message: header (99, 0, turn, 0), the commands, the sync word.
std::vector<uint8_t> TurnMessage( uint8_t first, int32_t turn, const std::vector<uint8_t> &commands, uint32_t crc ) {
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

void CommandSeeds() {
	Seed( "command_stream", "empty", TurnMessage( 0, 3, {}, 0 ) );
	Seed( "command_stream", "other_player_networked", TurnMessage( 0x11, 3, {}, 0x12345678u ) );
	std::vector<uint8_t> all;
	for ( uint32_t id = 0; id <= CMD_MAX_ID; id++ ) {
		const uint32_t size = GetGameCommandSize( id );
		if ( size == 0 ) {
			continue;
		}
		std::vector<uint8_t> command( size );
		PutLE16( command.data(), static_cast<uint16_t>( id ) );
		if ( IsUnitSetCommand( id ) ) {
			ByteSink set;
			set.U32( 2 );
			set.U32( 40 );
			set.U32( 0x00000005u );
			set.U32( 0 );
			command.insert( command.end(), set.bytes.begin(), set.bytes.end() );
		}
		Seed( "command_stream", "command" + std::to_string( id ), TurnMessage( 1, 3, command, 0 ) );
		all.insert( all.end(), command.begin(), command.end() );
	}
	Seed( "command_stream", "every_command", TurnMessage( 0x12, 4, all, 0 ) );

	ByteSink ops;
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
		if ( turn % 3 == 0 ) {
			ops.U8( 4 );
			ops.U8( static_cast<uint32_t>( turn ) );
			ops.U8( 0 ); // release
		}
	}
	Seed( "sync_records", "turns", ops.bytes );
}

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
	RegSetValueEx( key, "", 0, REG_SZ, reinterpret_cast<const uint8_t *>( "Default" ), 8 );
	RegSetValueEx( key, "a", 0, REG_BINARY, dword, 3 );
	RegCloseKey( key );
	SetRegistryStoreFile( nullptr );
	Seed( "registry", "store", FuzzReadFile( store ) );
}

void ProfileSeeds() {
	const std::string text =
		"; the game's settings\r\n[VideoState]\r\nWidth=1024\r\nHeight = 768\r\nName=\"Quoted\"\r\n\r\n"
		"[videostate]\r\nWidth=1\r\n[Sound]\r\nVolume=-12\r\nvolume=3\r\n[Empty]\r\n";
	Seed( "profile", "crlf", std::vector<uint8_t>( text.begin(), text.end() ) );
	const std::string lf = "[A]\nk=v\n[B]\nx='y'\nno equals sign\n[C\nz=1";
	Seed( "profile", "lf", std::vector<uint8_t>( lf.begin(), lf.end() ) );
}

} // namespace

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
		std::vector<uint8_t> one{ 2, static_cast<uint8_t>( all[i].size() ) };
		one.insert( one.end(), all[i].begin(), all[i].end() );
		Seed( "transport", "type" + std::to_string( all[i][0] ), one );
		every.insert( every.end(), one.begin(), one.end() );
	}
	for ( const Bytes &f : Fragments( 0, 0, Bytes( 40, 9 ), 16 ) ) {
		every.push_back( 2 );
		every.push_back( static_cast<uint8_t>( f.size() ) );
		every.insert( every.end(), f.begin(), f.end() );
	}
	Seed( "transport", "all", every );
}

int main( int argc, char **argv ) {
	if ( argc != 2 ) {
		std::fprintf( stderr, "usage: fuzz_seeds <folder>\n" );
		return 2;
	}
	s_out = argv[1];
	ExplodeSeeds();
	ArchiveSeeds();
	TextTableSeeds();
	ChunkSeeds();
	DatabaseSeeds();
	SetupAndReplaySeeds();
	CommandSeeds();
	RegistrySeeds();
	ProfileSeeds();
	TransportSeeds();
	return s_failures == 0 ? 0 : 1;
}
