/*
 * Holds the settings of one light, turns them into a Direct3D light structure and stores them as a
 * binary record. The type decides which setters act: a directional light ignores position and
 * range, a point light ignores direction, and cone angles and falloff need a spot light. Init
 * therefore has to choose the type before the setters run. The setters clamp their input, while
 * Load writes the fields directly.
 */
#include "render/device/Q_Light.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_Math.h"
#include "platform/gfx/D3DTypes.h"

#include <cstring>

namespace {

float ClampAngle( float a ) {
	return a < 0.0f ? 0.0f : a > Q_PI ? Q_PI :
										a;
}

// The first of the five floats is read and skipped; WriteColor puts 1.0 there. Reading into a
// local array leaves the colour untouched on a short read.
bool ReadColor( Q_ByteReader &reader, Q_ColorFloat &c ) {
	float v[5];
	if ( !reader.ReadFloatArray( v, 5 ) ) {
		return false;
	}
	c = Q_ColorFloat( v[1], v[2], v[3], v[4] );
	return true;
}

bool ReadVector( Q_ByteReader &reader, Q_Vector &out ) {
	float v[4];
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	out = Q_Vector( v[0], v[1], v[2], v[3] );
	return true;
}

void WriteColor( Q_ByteWriter &writer, const Q_ColorFloat &c ) {
	const float v[5] = { 1.0f, c.r, c.g, c.b, c.a };
	writer.WriteFloatArray( v, 5 );
}

void WriteVector( Q_ByteWriter &writer, const Q_Vector &p ) {
	const float v[4] = { p.x, p.y, p.z, p.w };
	writer.WriteFloatArray( v, 4 );
}

} // namespace

// The active flag is set here and not in SetDefaults, so Reset, Init and Load leave it as it was.
Q_Light::Q_Light() : active( false ) {
	SetDefaults();
}

/*
================
Q_Light::SetDefaults
================
*/
void Q_Light::SetDefaults() {
	ownerFlag = false;
	priority = 0;
	intensity = 1.0f;
	type = POINT;
	diffuse = Q_ColorFloat( 1.0f, 1.0f, 1.0f, 0.0f );
	specular = Q_ColorFloat( 0.0f, 0.0f, 0.0f, 0.0f );
	ambient = Q_ColorFloat( 0.0f, 0.0f, 0.0f, 0.0f );
	position = Q_Vector( 0.0f, 0.0f, 0.0f );
	direction = Q_Vector( 0.0f, 1.0f, 0.0f );
	range = 10.0f;
	attenuation0 = 0.0f;
	attenuation1 = 1.0f;
	attenuation2 = 0.0f;
	// Angles are in radians, about 11.2 and 22.5 degrees, and start with the inner cone inside the
	// outer one as the setters keep it.
	innerConeAngle = 0.1963f;
	outerConeAngle = 0.3926f;
	falloff = 1.0f;
}

/*
================
Q_Light::Init
================
*/
bool Q_Light::Init( uint32_t lightType ) {
	Reset();
	type = lightType;
	// These fields are assigned directly because the setters ignore them for a directional light.
	if ( type == DIRECTIONAL ) {
		position = Q_Vector( 0.0f, 0.0f, 0.0f );
		range = MAX_RANGE;
		falloff = 0.0f;
		innerConeAngle = 0.0f;
		outerConeAngle = 0.0f;
	}
	return true;
}

void Q_Light::Reset() {
	SetDefaults();
}

void Q_Light::SetPosition( const Q_Vector &p ) {
	if ( type != DIRECTIONAL ) {
		position = p;
	}
}

void Q_Light::SetDirection( const Q_Vector &d ) {
	if ( type == POINT ) {
		return;
	}
	direction = d;
	// A zero vector has no direction to normalise, so it becomes +y.
	if ( d.x == 0.0f && d.y == 0.0f && d.z == 0.0f ) {
		direction.x = 0.0f;
		direction.y = 1.0f;
		direction.z = 0.0f;
	} else {
		direction.FastNormalize();
	}
}

void Q_Light::SetRange( float r ) {
	if ( type != DIRECTIONAL ) {
		range = r < 0.0f ? 0.0f : r > MAX_RANGE ? MAX_RANGE :
												  r;
	}
}

// The four comparisons look at priority alone: two lights with different colours or positions are
// equal when their priorities match.
bool Q_Light::NotEqual( const Q_Light &other ) const {
	return priority != other.priority;
}

bool Q_Light::Equal( const Q_Light &other ) const {
	return priority == other.priority;
}

bool Q_Light::Less( const Q_Light &other ) const {
	return priority < other.priority;
}

bool Q_Light::Greater( const Q_Light &other ) const {
	return priority > other.priority;
}

void Q_Light::SetIntensity( float x ) {
	intensity = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f :
											 x;
}

// Changes red, green and blue; the ambient alpha keeps its value.
void Q_Light::SetAmbientColor( uint32_t packed ) {
	const Q_Color c( packed );
	ambient.r = c.GetRedFloat();
	ambient.g = c.GetGreenFloat();
	ambient.b = c.GetBlueFloat();
}

void Q_Light::SetAttenuation0( float a ) {
	attenuation0 = a < 0.0f ? 0.0f : a;
}

void Q_Light::SetAttenuation1( float a ) {
	attenuation1 = a < 0.0f ? 0.0f : a;
}

void Q_Light::SetAttenuation2( float a ) {
	attenuation2 = a < 0.0f ? 0.0f : a;
}

void Q_Light::SetInnerConeAngle( float a ) {
	if ( type != SPOT ) {
		return;
	}
	innerConeAngle = ClampAngle( a );
	// Keeps inner <= outer by moving the other angle: with outer at 0.3926, setting inner to 0.5
	// makes both 0.5.
	if ( innerConeAngle > outerConeAngle ) {
		outerConeAngle = innerConeAngle;
	}
}

void Q_Light::SetOuterConeAngle( float a ) {
	if ( type != SPOT ) {
		return;
	}
	outerConeAngle = ClampAngle( a );
	// The same rule from the other side: with inner at 0.1963, setting outer to 0.1 lowers both to
	// 0.1.
	if ( outerConeAngle < innerConeAngle ) {
		innerConeAngle = outerConeAngle;
	}
}

void Q_Light::SetFalloff( float f ) {
	if ( type == SPOT ) {
		falloff = f;
	}
}

/*
================
Q_Light::FillD3DLight
================
*/
void Q_Light::FillD3DLight( gfx::D3DLIGHT9 &out ) const {
	// The type number is cast unchanged, so the light type values must agree with D3DLIGHTTYPE.
	out.Type = (gfx::D3DLIGHTTYPE)type;
	out.Diffuse = { diffuse.r * intensity, diffuse.g * intensity, diffuse.b * intensity, 0.0f };
	out.Specular = { specular.r * intensity, specular.g * intensity, specular.b * intensity, 0.0f };
	out.Ambient = { ambient.r * intensity, ambient.g * intensity, ambient.b * intensity, 0.0f };
	out.Position = { position.x, position.y, position.z };
	out.Direction = { direction.x, direction.y, direction.z };
	// Intensity shortens the reach as well as dimming the colours: range 10 at intensity 0.5 gives
	// 5. The stored fields stay unscaled, so repeated calls do not accumulate.
	out.Range = range * intensity;
	out.Falloff = falloff * intensity;
	out.Theta = innerConeAngle;
	out.Phi = outerConeAngle;
	if ( type == DIRECTIONAL ) {
		out.Attenuation0 = out.Attenuation1 = out.Attenuation2 = 0.0f;
	} else if ( attenuation0 == 0.0f && attenuation1 == 0.0f && attenuation2 == 0.0f ) {
		// Direct3D divides by a0 + a1*d + a2*d*d, which would be 0 with all three at 0. The 0.01
		// keeps the divisor above zero and gives a constant factor of 100.
		out.Attenuation0 = 0.01f;
		out.Attenuation1 = out.Attenuation2 = 0.0f;
	} else {
		out.Attenuation0 = attenuation0;
		out.Attenuation1 = attenuation1;
		out.Attenuation2 = attenuation2;
	}
}

/*
================
Q_Light::Save
================
*/
bool Q_Light::Save( Q_File &file ) const {
	Q_ByteWriter writer( file );
	// The order and widths of these writes must match the reads in Load; a changed layout needs a
	// new RECORD_VERSION, since Load rejects other versions.
	writer.WriteU32( RECORD_VERSION );
	writer.WriteU8( ownerFlag ? 1 : 0 );
	writer.WriteU32( priority );
	writer.WriteFloat( intensity );
	writer.WriteU32( type );
	WriteColor( writer, diffuse );
	WriteColor( writer, specular );
	WriteColor( writer, ambient );
	WriteVector( writer, position );
	WriteVector( writer, direction );
	const float tail[7] = { range, attenuation0, attenuation1, attenuation2, innerConeAngle, outerConeAngle, falloff };
	writer.WriteFloatArray( tail, 7 );
	return writer.Flush();
}

/*
================
Q_Light::Load

Each field is stored as soon as it is read whole; the values are taken as they stand.
================
*/
bool Q_Light::Load( Q_File &file ) {
	// Starting from the defaults gives every field a defined value when the record is rejected or
	// ends early.
	Reset();
	Q_ByteReader reader( file );
	uint32_t	 version;
	if ( !reader.ReadU32( version ) || version != RECORD_VERSION ) {
		return false;
	}
	uint8_t flag;
	if ( !reader.ReadU8( flag ) ) {
		return false;
	}
	ownerFlag = flag != 0;
	// The chain stops at the first failed read, so fields after it keep their defaults.
	if ( !reader.ReadU32( priority ) || !reader.ReadFloat( intensity ) || !reader.ReadU32( type ) ||
		 !ReadColor( reader, diffuse ) || !ReadColor( reader, specular ) || !ReadColor( reader, ambient ) ||
		 !ReadVector( reader, position ) || !ReadVector( reader, direction ) ) {
		return false;
	}
	// Same order as the tail array in Save. Reading one float at a time keeps those that arrived
	// before a short read.
	float *const tail[7] = { &range, &attenuation0, &attenuation1, &attenuation2, &innerConeAngle, &outerConeAngle,
							 &falloff };
	for ( float *f : tail ) {
		if ( !reader.ReadFloat( *f ) ) {
			return false;
		}
	}
	return true;
}
