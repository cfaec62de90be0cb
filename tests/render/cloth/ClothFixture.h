#ifndef TESTS_RENDER_CLOTH_CLOTHFIXTURE_H
#define TESTS_RENDER_CLOTH_CLOTHFIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "render/cloth/Q_Cloth.h"
#include "render/device/Q_Material.h"
#include "tools/ClothWriter.h"

// A cloth read from bytes (no device: no buffers), with a small material pool for the versions that take one.
class ClothFileTest : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables(); // the shapes' rotations read the tables
		Q_MaterialManager::Init( 8, 1 );
	}
	void TearDown() override {
		cloth.Clear();
		Q_MaterialManager::Kill();
	}

	bool Read( const std::vector<uint8_t> &bytes ) {
		cloth.Clear();
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		return cloth.Read( in );
	}
	bool Read( const ClothForm &form ) { return Read( ClothBytes( form ) ); }
	// Read and finished as the pool does (loaded, material applied).
	bool Load( const ClothForm &form ) {
		if ( !Read( form ) ) {
			return false;
		}
		cloth.FinishLoad();
		return true;
	}

	Q_Cloth cloth;
};

#endif
