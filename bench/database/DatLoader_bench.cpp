// Load time of a rules database of realistic size: every table at least as
// long as its callers walk (800 unit responses, 1017 dialogue rows, 562 map
// object types ...), 20 rows in each table that nothing reads, strings in
// every string field.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "database/DatLoader.h"
#include "tools/DbWriter.h"

namespace {

// Table 22 has its length set by hand. The others take the larger of minRows and 20: a minRows of
// 0 gives 20 rows, 562 stays 562.
uint32_t RowsOf( int table ) {
	if ( table == 22 ) {
		return 800;
	}
	const uint32_t walk = DbGetTableInfo( table ).minRows;
	return walk > 20 ? walk : 20;
}

// Writes the database once per process; returns its main path.
const std::string &RealisticDatabase() {
	// The library may call a benchmark function several times while it looks for an iteration
	// count, and the static path saves writing the files again. An empty path also means failure:
	// it is assigned only after the main file is written, so a later call tries again.
	static std::string mainPath;
	if ( !mainPath.empty() ) {
		return mainPath;
	}
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qz_db_bench";
	std::filesystem::create_directories( folder );
	std::vector<std::string> names;
	std::vector<uint8_t>	 bytes;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		const DbRowSchema &schema = DbGetTableInfo( t ).Schema();
		DbCsvTable		   source;
		source.header = { "id", "present" };
		for ( int f = 0; f < schema.numFields; f++ ) {
			source.header.push_back( schema.fields[f].name );
		}
		const uint32_t rows = RowsOf( t );
		for ( uint32_t r = 0; r < rows; r++ ) {
			// Rows 9, 19, 29 and so on are written as absent and carry just these two cells; the
			// others get one more cell per schema field.
			std::vector<std::string> cells = { std::to_string( r ), ( r % 10 == 9 ) ? "0" : "1" };
			if ( cells[1] == "1" ) {
				for ( int f = 0; f < schema.numFields; f++ ) {
					// clang-format off
					switch ( schema.fields[f].kind ) {
						case DbFieldKind::String:	cells.push_back( "Row name " + std::to_string( r ) ); break;
						case DbFieldKind::Float:	cells.push_back( "1.5" ); break;
						// The cast keeps row 0 from wrapping: it yields -1 rather than 4294967295,
						// and row 5 yields 4.
						default:					cells.push_back( std::to_string( (int)r - 1 ) ); break;
					}
					// clang-format on
				}
			}
			source.rows.push_back( cells );
		}
		std::string error;
		// The write is tried only if the encoding succeeded. Either failure leaves with mainPath
		// still empty, which callers test.
		if ( !DbEncodeTable( t, source, DB_WRITER_TABLE_VERSION, bytes, error ) ||
			 !DbWriteBytes( ( folder / ( std::string( DbGetTableName( t ) ) + ".tzr" ) ).string(), bytes ) ) {
			return mainPath;
		}
		names.push_back( DbGetTableName( t ) );
	}
	DbEncodeMainFile( names, DB_WRITER_MAIN_VERSION, bytes );
	const std::string path = folder.string() + "\\Korvo.tzp";
	if ( DbWriteBytes( path, bytes ) ) {
		mainPath = path;
	}
	return mainPath;
}

void BM_LoadRealisticDatabase( benchmark::State &state ) {
	const std::string &path = RealisticDatabase();
	if ( path.empty() ) {
		state.SkipWithError( "cannot write the database" );
		return;
	}
	const Q_String enginePath( path.c_str() );
	for ( auto _ : state ) {
		// Load runs again over the tables of the previous round; the one Unload comes after the
		// loop.
		if ( !DatLoader::Load( enginePath ) ) {
			state.SkipWithError( "load failed" );
			break;
		}
		// Row 561 was written as present, since 561 % 10 is 1.
		benchmark::DoNotOptimize( DatLoader::GetObjectType( 561 ) );
	}
	DatLoader::Unload();
}
BENCHMARK( BM_LoadRealisticDatabase )->Unit( benchmark::kMillisecond );

void BM_UnitTypeAccessor( benchmark::State &state ) {
	const std::string &path = RealisticDatabase();
	if ( path.empty() || !DatLoader::Load( Q_String( path.c_str() ) ) ) {
		state.SkipWithError( "load failed" );
		return;
	}
	int sum = 0;
	for ( auto _ : state ) {
		// One iteration is 80 lookups, so divide the reported time by 80 for a single call. The
		// range includes absent rows such as 9, and a record has to come back for those too,
		// because the result is read directly.
		for ( int i = 0; i < 80; i++ ) {
			sum += DatLoader::GetUnitType( i )->field8;
		}
		benchmark::DoNotOptimize( sum );
	}
	DatLoader::Unload();
}
BENCHMARK( BM_UnitTypeAccessor );

} // namespace
