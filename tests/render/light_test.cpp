/*
 * Checks a light's setters, the Direct3D description made from it, its comparisons and its binary
 * record. A table drives the first part: a row's light goes through Init, is changed, and is then
 * looked at together with the filled D3DLIGHT9, because some rules (scaling by intensity, the
 * attenuation fallback, the zero alpha) show in the description alone. The record part builds the
 * bytes by hand, loads them, saves them and compares, then cuts them short. Both Init and Load
 * first reset the light through the virtual Reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Math.h"
#include "base/Q_String.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Light.h"
#include "tools/ByteSink.h"

using gfx::D3DLIGHT9;

namespace {

// Counts the resets that reach an override through the virtual slot.
class CountingLight : public Q_Light {
public:
	void Reset() override {
		resets++;
		Q_Light::Reset();
	}
	int resets = 0;
};

struct LightCase {
	const char												 *name;
	uint32_t												  type;
	std::function<void( Q_Light & )>						  change;
	std::function<void( const Q_Light &, const D3DLIGHT9 & )> check;
};

// clang-format off
const LightCase LIGHT_CASES[] = {
	{ "directional Init", Q_Light::DIRECTIONAL, []( Q_Light & l ) {
		  l.SetPosition( Q_Vector( 1.0f, 2.0f, 3.0f ) );		// ignored
		  l.SetRange( 5.0f );								// ignored
		  l.SetInnerConeAngle( 1.0f );						// spot only
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  EXPECT_EQ( l.position.x, 0.0f );
		  EXPECT_EQ( l.range, 1.8446743e19f );
		  EXPECT_EQ( l.falloff, 0.0f );
		  EXPECT_EQ( l.innerConeAngle, 0.0f );
		  EXPECT_EQ( l.outerConeAngle, 0.0f );
		  EXPECT_EQ( d.Type, gfx::D3DLIGHT_DIRECTIONAL );
		  EXPECT_EQ( d.Range, 1.8446743e19f );
		  EXPECT_EQ( d.Attenuation0, 0.0f );		// directional: no attenuation even with (0, 1, 0)
		  EXPECT_EQ( d.Attenuation1, 0.0f );
		  EXPECT_EQ( d.Diffuse.r, 1.0f );
		  EXPECT_EQ( d.Diffuse.a, 0.0f );
	  } },
	{ "zero direction on a spot", Q_Light::SPOT, []( Q_Light & l ) {
		  l.SetDirection( Q_Vector( 3.0f, 0.0f, 4.0f ) );
		  // The first call gives the light another direction, so the check can tell a zero vector
		  // falling back to (0, 1, 0) from one that is ignored.
		  l.SetDirection( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  EXPECT_EQ( l.direction.x, 0.0f );
		  EXPECT_EQ( l.direction.y, 1.0f );
		  EXPECT_EQ( l.direction.z, 0.0f );
		  EXPECT_EQ( d.Direction.y, 1.0f );
	  } },
	{ "direction normalised", Q_Light::SPOT, []( Q_Light & l ) { l.SetDirection( Q_Vector( 3.0f, 0.0f, 4.0f ) ); },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  EXPECT_NEAR( l.direction.x, 0.6f, 1e-3f );
		  EXPECT_NEAR( l.direction.z, 0.8f, 1e-3f );
	  } },
	{ "direction of a point light", Q_Light::POINT, []( Q_Light & l ) {
		  l.SetDirection( Q_Vector( 0.0f, 0.0f, 0.0f ) );
		  l.SetDirection( Q_Vector( 1.0f, 0.0f, 0.0f ) );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  // Setting a direction has no effect on a point light, so both calls leave the default
		  // (0, 1, 0).
		  EXPECT_EQ( l.direction.x, 0.0f );
		  EXPECT_EQ( l.direction.y, 1.0f );
	  } },
	{ "inner above outer raises outer", Q_Light::SPOT, []( Q_Light & l ) { l.SetInnerConeAngle( 1.0f ); },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  // The setters keep the inner angle at or below the outer: 1.0 is above the default outer
		  // 0.3926, so the outer is lifted with it. Theta gets the inner angle and Phi the outer.
		  EXPECT_EQ( l.innerConeAngle, 1.0f );
		  EXPECT_EQ( l.outerConeAngle, 1.0f );
		  EXPECT_EQ( d.Theta, 1.0f );
		  EXPECT_EQ( d.Phi, 1.0f );
	  } },
	{ "outer below inner lowers inner", Q_Light::SPOT, []( Q_Light & l ) { l.SetOuterConeAngle( 0.1f ); },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  EXPECT_EQ( l.innerConeAngle, 0.1f );
		  EXPECT_EQ( l.outerConeAngle, 0.1f );
	  } },
	{ "angles clamped to 0..pi", Q_Light::SPOT, []( Q_Light & l ) {
		  l.SetOuterConeAngle( 5.0f );
		  l.SetInnerConeAngle( -1.0f );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  EXPECT_EQ( l.outerConeAngle, Q_PI );
		  EXPECT_EQ( l.innerConeAngle, 0.0f );
	  } },
	{ "cone setters on a point light", Q_Light::POINT, []( Q_Light & l ) {
		  l.SetInnerConeAngle( 1.0f );
		  l.SetOuterConeAngle( 2.0f );
		  l.SetFalloff( 3.0f );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  EXPECT_EQ( l.innerConeAngle, 0.1963f );
		  EXPECT_EQ( l.outerConeAngle, 0.3926f );
		  EXPECT_EQ( l.falloff, 1.0f );
	  } },
	{ "attenuation all zero", Q_Light::POINT, []( Q_Light & l ) {
		  // Negative values become 0, and attenuation 1 has to be cleared explicitly because its
		  // default is 1.
		  l.SetAttenuation0( -2.0f );
		  l.SetAttenuation1( 0.0f );
		  l.SetAttenuation2( -1.0f );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  EXPECT_EQ( l.attenuation0, 0.0f );
		  EXPECT_EQ( l.attenuation2, 0.0f );
		  // Direct3D divides by the attenuation sum, so three zeroes get a constant 0.01 in the
		  // description; the light's own fields stay 0.
		  EXPECT_EQ( d.Attenuation0, 0.01f );
		  EXPECT_EQ( d.Attenuation1, 0.0f );
		  EXPECT_EQ( d.Attenuation2, 0.0f );
	  } },
	{ "own attenuation", Q_Light::SPOT, []( Q_Light & l ) { l.SetAttenuation2( 0.5f ); },
	  []( const Q_Light &, const D3DLIGHT9 & d ) {
		  EXPECT_EQ( d.Attenuation0, 0.0f );
		  EXPECT_EQ( d.Attenuation1, 1.0f );
		  EXPECT_EQ( d.Attenuation2, 0.5f );
	  } },
	{ "intensity scales colours range and falloff", Q_Light::SPOT, []( Q_Light & l ) {
		  l.SetIntensity( 0.5f );
		  l.SetFalloff( 2.0f );
		  l.diffuse = Q_ColorFloat( 1.0f, 0.5f, 0.25f, 0.75f );
		  l.specular = Q_ColorFloat( 0.5f, 0.5f, 0.5f, 1.0f );
		  // The colour is packed as alpha, red, green, blue: red 0xFF gives 1.0, blue 0x33 gives
		  // 0.2, and the alpha 0x80 is not taken over.
		  l.SetAmbientColor( 0x80FF0033 );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  // The default range 10 times the intensity 0.5; falloff and the colours are halved in
		  // the same way, but the cone angles below are not.
		  EXPECT_EQ( d.Range, 5.0f );
		  EXPECT_EQ( d.Falloff, 1.0f );
		  EXPECT_EQ( d.Diffuse.g, 0.25f );
		  EXPECT_EQ( d.Diffuse.a, 0.0f );
		  EXPECT_EQ( d.Specular.r, 0.25f );
		  EXPECT_EQ( d.Specular.a, 0.0f );
		  EXPECT_EQ( l.ambient.r, 1.0f );
		  EXPECT_FLOAT_EQ( l.ambient.b, 0x33 / 255.0f );
		  EXPECT_EQ( l.ambient.a, 0.0f );				// alpha kept
		  EXPECT_EQ( d.Ambient.r, 0.5f );
		  EXPECT_EQ( d.Theta, 0.1963f );
		  EXPECT_EQ( d.Phi, 0.3926f );
	  } },
	{ "intensity and range clamps", Q_Light::POINT, []( Q_Light & l ) {
		  l.SetIntensity( 7.0f );
		  l.SetRange( -3.0f );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & ) {
		  EXPECT_EQ( l.intensity, 1.0f );
		  EXPECT_EQ( l.range, 0.0f );
	  } },
	{ "range above the largest", Q_Light::POINT, []( Q_Light & l ) {
		  l.SetIntensity( -1.0f );
		  l.SetRange( 1e30f );
	  },
	  []( const Q_Light & l, const D3DLIGHT9 & d ) {
		  EXPECT_EQ( l.intensity, 0.0f );
		  EXPECT_EQ( l.range, 1.8446743e19f );
		  EXPECT_EQ( d.Diffuse.r, 0.0f );
	  } },
};
// clang-format on

TEST( LightTest, SettersClampAndTheDeviceDescriptionFollows ) {
	for ( const LightCase &c : LIGHT_CASES ) {
		SCOPED_TRACE( c.name );
		CountingLight light;
		light.range = 99.0f; // Init resets first
		EXPECT_TRUE( light.Init( c.type ) );
		// One reset, and through the virtual slot: a call bound to Q_Light::Reset would leave the
		// count at 0.
		EXPECT_EQ( light.resets, 1 );
		EXPECT_EQ( light.type, c.type );
		if ( c.type != Q_Light::DIRECTIONAL ) {
			EXPECT_EQ( light.range, 10.0f );
		}
		c.change( light );
		D3DLIGHT9 d = {};
		light.FillD3DLight( d );
		// The type is passed on as a number, so Q_Light's constants must keep Direct3D's values: 1
		// point, 2 spot, 3 directional.
		EXPECT_EQ( (uint32_t)d.Type, c.type );
		c.check( light, d );
	}
}

TEST( LightTest, ComparisonsLookAtTheUnsignedPriorityOnly ) {
	Q_Light a, b;
	// As a signed number this would be negative and sort below 1. The different intensity of b
	// must not matter to the comparisons.
	a.priority = 0x80000000u;
	b.priority = 1;
	b.intensity = 0.25f;
	EXPECT_TRUE( a.Greater( b ) );
	EXPECT_TRUE( b.Less( a ) );
	EXPECT_TRUE( a.NotEqual( b ) );
	EXPECT_FALSE( a.Equal( b ) );
	b.priority = a.priority;
	EXPECT_TRUE( a.Equal( b ) );
	EXPECT_FALSE( a.NotEqual( b ) );
	EXPECT_FALSE( a.Less( b ) );
	EXPECT_FALSE( a.Greater( b ) );
}

// The record of a spot light, built field by field.
ByteSink ReferenceRecord( uint32_t version ) {
	// The fields before the colours take 4 + 1 + 4 + 4 + 4 = 17 bytes, three colours of 20 bytes
	// end at 77, two vectors of 16 at 109, and seven floats at 137. The offsets in the cut test
	// below are these same sums, so a new field shifts those after it.
	ByteSink s;
	s.U32( version );
	s.U8( 1 );			  // owner's flag
	s.U32( 0xFFFFFFF0u ); // priority
	s.F32( 0.75f );		  // intensity
	s.U32( 2 );			  // spot
	const float colors[3][4] = { { 1.0f, 0.5f, 0.25f, 0.125f }, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.0f, 0.0f, 1.0f, 1.0f } };
	for ( const auto &c : colors ) {
		// Each colour has one more float before its four channels; the comparison of the saved
		// bytes holds Save to writing the same 1.0 there.
		s.F32( 1.0f );
		for ( float f : c ) {
			s.F32( f );
		}
	}
	for ( float f : { 1.0f, 2.0f, 3.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f } ) { // position, direction
		s.F32( f );
	}
	// range, attenuation 0-2, cone angles and falloff, stored as they stand (a negative range too)
	for ( float f : { -4.0f, 0.0f, 0.0f, 0.0f, 2.5f, 1.5f, 3.0f } ) {
		s.F32( f );
	}
	return s;
}

TEST( LightTest, LoadsTheRecordFieldByFieldAndSaveWritesItAgain ) {
	const ByteSink record = ReferenceRecord( 1 );
	ASSERT_EQ( record.Size(), Q_Light::RECORD_SIZE );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( record.bytes.data(), (unsigned)record.Size(), false ) );
	CountingLight light;
	// Set before Load to show that the reset inside it leaves this field alone.
	light.active = true;
	ASSERT_TRUE( light.Load( file ) );
	EXPECT_EQ( light.resets, 1 );
	EXPECT_TRUE( light.active ); // the manager's, not the record's
	EXPECT_TRUE( light.ownerFlag );
	EXPECT_EQ( light.priority, 0xFFFFFFF0u );
	EXPECT_EQ( light.intensity, 0.75f );
	EXPECT_EQ( light.type, 2u );
	EXPECT_EQ( light.diffuse, Q_ColorFloat( 1.0f, 0.5f, 0.25f, 0.125f ) );
	EXPECT_EQ( light.specular, Q_ColorFloat( 0.1f, 0.2f, 0.3f, 0.4f ) );
	EXPECT_EQ( light.ambient, Q_ColorFloat( 0.0f, 0.0f, 1.0f, 1.0f ) );
	EXPECT_EQ( light.position.z, 3.0f );
	EXPECT_EQ( light.position.w, 1.0f );
	EXPECT_EQ( light.direction.y, -1.0f );
	EXPECT_EQ( light.direction.w, 0.0f );
	EXPECT_EQ( light.range, -4.0f );
	EXPECT_EQ( light.attenuation1, 0.0f );
	EXPECT_EQ( light.innerConeAngle, 2.5f ); // above the outer angle: no setter runs
	EXPECT_EQ( light.outerConeAngle, 1.5f );
	EXPECT_EQ( light.falloff, 3.0f );
	file.Close();

	Q_String path;
	path.AssignNarrow( "LightRecord.bin" );
	Q_File out;
	ASSERT_TRUE( out.OpenWrite( path ) );
	ASSERT_TRUE( light.Save( out ) );
	ASSERT_TRUE( out.Close() );
	std::ifstream			   in( "LightRecord.bin", std::ios::binary );
	// The extra parentheses keep this from being parsed as a function declaration.
	const std::vector<uint8_t> saved( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::remove( "LightRecord.bin" );
	EXPECT_EQ( saved, record.bytes );
}

TEST( LightTest, OtherVersionsAndShortRecordsFail ) {
	{
		const ByteSink record = ReferenceRecord( 2 );
		Q_File		   file;
		ASSERT_TRUE( file.OpenMemory( record.bytes.data(), (unsigned)record.Size(), false ) );
		CountingLight light;
		// Init accounts for the first of the two resets counted below. The type and priority set
		// here show that a refused record leaves the defaults, not the former light.
		light.Init( Q_Light::DIRECTIONAL );
		light.priority = 9;
		EXPECT_FALSE( light.Load( file ) );
		EXPECT_EQ( light.resets, 2 );
		EXPECT_EQ( light.priority, 0u ); // reset before the version was read
		EXPECT_EQ( light.type, (uint32_t)Q_Light::POINT );
	}
	// cut at every field boundary: false, and the fields before the cut are kept
	const ByteSink record = ReferenceRecord( 1 );
	const uint32_t boundaries[] = { 0, 4, 5, 9, 13, 17, 37, 57, 77, 93, 109, 113, 117, 121, 125, 129, 133 };
	for ( uint32_t cut : boundaries ) {
		// One byte past a boundary cuts inside the next field, except at 4, where the one-byte
		// flag is then complete. An incomplete field must keep its default just as a missing one
		// does.
		for ( uint32_t size : { cut, cut + 1 } ) {
			if ( size >= Q_Light::RECORD_SIZE ) {
				continue;
			}
			SCOPED_TRACE( size );
			Q_File file;
			ASSERT_TRUE( file.OpenMemory( record.bytes.data(), size, false ) );
			Q_Light light;
			EXPECT_FALSE( light.Load( file ) );
			// Each limit is the offset where the field ends: diffuse runs from 17 to 37, so a size
			// of 18 still gives the default green of 1.0 and 37 gives the record's 0.5. The values
			// after the colons are a new light's defaults.
			EXPECT_EQ( light.ownerFlag, size >= 5 );
			EXPECT_EQ( light.priority, size >= 9 ? 0xFFFFFFF0u : 0u );
			EXPECT_EQ( light.type, size >= 17 ? 2u : 1u );
			EXPECT_EQ( light.diffuse.g, size >= 37 ? 0.5f : 1.0f );
			EXPECT_EQ( light.ambient.b, size >= 77 ? 1.0f : 0.0f );
			EXPECT_EQ( light.direction.y, size >= 109 ? -1.0f : 1.0f );
			EXPECT_EQ( light.range, size >= 113 ? -4.0f : 10.0f );
			EXPECT_EQ( light.outerConeAngle, size >= 133 ? 1.5f : 0.3926f );
		}
	}
}

} // namespace
