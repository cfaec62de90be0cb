/*
 * Writes small archives into a fresh temporary directory and installs them as the sources of the
 * texture, UV animation and texture animation tables. SetUp installs the textures and starts the
 * effect system; a test then passes its raw entries to a setter before it uses the matching table.
 * TearDown unwinds this from the users down to the files. A separate helper opens a file straight
 * over bytes in memory, with no archive involved.
 */
#ifndef TESTS_EFFECTS_ENGINE_ANIMATIONFIXTURE_H
#define TESTS_EFFECTS_ENGINE_ANIMATIONFIXTURE_H

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "render/device/Q_TextureManager.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleWeather.h"
#include "tools/UVAnimationWriter.h"

// The recording rasterizer with a textures archive (3: 256 x 128, 5: 4 x 4, 6: 2 x 2, the rest unused) and
// archives of UV and texture animations that each test fills; the effect system's pools of 4 and 2.
class AnimationArchives : public RecordingRasterizerTest {
protected:
	static constexpr uint32_t TEXTURE_WIDE = 3;
	static constexpr uint32_t TEXTURE_SMALL = 5;
	static constexpr uint32_t TEXTURE_TINY = 6;
	static constexpr uint32_t TEXTURE_COUNT = 8;

	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		// The random suffix keeps test processes that run side by side out of each other's
		// directory.
		dir = std::filesystem::temp_directory_path() / ( "qz_uvanim_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter textures;
		AddTexture( textures, TEXTURE_WIDE, 256, 128 );
		AddTexture( textures, TEXTURE_SMALL, 4, 4 );
		AddTexture( textures, TEXTURE_TINY, 2, 2 );
		textureArchive = Write( textures, "Textures.ZAR" );
		ASSERT_NE( textureArchive, nullptr );
		Q_TextureManager::InitTable( TEXTURE_COUNT, textureArchive );
		EffectSystem::Init( 4, 2 );
	}
	void TearDown() override {
		// Killing the system gives back textures its objects still hold, so the texture table
		// stays until afterwards. The archives close once the tables are freed, and before their
		// directory goes, as some platforms refuse to delete an open file.
		EffectSystem::Kill();
		Q_UVAnimation::FreeTable();
		Q_TextureAnimation::FreeTable();
		Q_TextureManager::FreeTable();
		RecordingRasterizerTest::TearDown();
		CloseAllArchives();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}

	static void AddTexture( ArchiveWriter &writer, uint32_t entry, uint32_t width, uint32_t height ) {
		const std::vector<uint8_t> tga = SampleTga( width, height, std::vector<uint32_t>( width * height, 0xFF808080u ) );
		writer.SetEntry( static_cast<int>( entry ), "t" + std::to_string( entry ) + ".tga", tga.data(), tga.size() );
	}

	// Returns null when the file can't be written. Callers don't close the handle; TearDown closes
	// all archives.
	Q_ArchiveHandle Write( const ArchiveWriter &writer, const std::string &name ) {
		const std::filesystem::path host = dir / name;
		if ( !writer.Write( host.string() ) ) {
			return nullptr;
		}
		return OpenArchive( EnginePathOf( host ), false );
	}

	// An archive of the given entries (an empty one left unused) as the UV-animation cache's source.
	void SetUVAnimations( const std::vector<std::vector<uint8_t>> &entries ) {
		ArchiveWriter writer;
		for ( size_t i = 0; i < entries.size(); i++ ) {
			if ( entries[i].empty() ) {
				// An empty element still takes up its number: { a, {}, b } gives a at 0, an unused
				// entry 1 and b at 2.
				writer.AddUnusedEntry();
			} else {
				writer.SetEntry( static_cast<int>( i ), "uva" + std::to_string( i ) + ".uva", entries[i].data(), entries[i].size() );
			}
		}
		Q_ArchiveHandle archive = Write( writer, "UVAs.ZAR" );
		ASSERT_NE( archive, nullptr );
		Q_UVAnimation::SetSource( static_cast<uint32_t>( entries.size() ), archive );
	}

	void SetTextureAnimations( const std::vector<std::vector<uint8_t>> &entries ) {
		ArchiveWriter writer;
		for ( size_t i = 0; i < entries.size(); i++ ) {
			// Here an empty element is passed on with size 0, not marked unused.
			writer.SetEntry( static_cast<int>( i ), "tanm" + std::to_string( i ) + ".tan", entries[i].data(), entries[i].size() );
		}
		Q_ArchiveHandle archive = Write( writer, "TextureAnimations.ZAR" );
		ASSERT_NE( archive, nullptr );
		Q_TextureAnimation::SetSource( static_cast<uint32_t>( entries.size() ), archive );
	}

	std::filesystem::path dir;
	Q_ArchiveHandle		  textureArchive = nullptr;
};

// A memory file over bytes.
struct MemoryFile {
	// Copies the bytes, so a temporary may be passed. The file is opened over this copy, which
	// must not be resized while the file is open.
	explicit MemoryFile( const std::vector<uint8_t> &bytes ) : data( bytes ) {
		file.OpenMemory( data.data(), static_cast<unsigned int>( data.size() ), false );
	}
	~MemoryFile() { file.Close(); }
	uint64_t Position() {
		uint64_t p = 0;
		file.Tell( &p );
		return p;
	}
	std::vector<uint8_t> data;
	Q_File				 file;
};

#endif
