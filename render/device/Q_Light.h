#ifndef QZ_RENDER_DEVICE_Q_LIGHT_H
#define QZ_RENDER_DEVICE_Q_LIGHT_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

class Q_File;

namespace gfx {
struct D3DLIGHT9;
}

/*
===============================================================================

	Q_Light

	A point, spot or directional light of the fixed-function pipeline, with an
	intensity that scales its colours and range when it is sent to the device,
	and a priority (unsigned) by which light lists are ordered. The game's
	dynamic lights derive from it and override its virtual operations. A light
	writes and reads itself as a 137-byte record, version 1, field by field
	little-endian; the active flag belongs to the light manager and is not
	saved.

===============================================================================
*/

class Q_Light {
public:
	enum Type : uint32_t {
		POINT = 1,
		SPOT = 2,
		DIRECTIONAL = 3
	};

	static constexpr uint32_t RECORD_VERSION = 1;
	static constexpr uint32_t RECORD_SIZE = 137;
	static constexpr float	  MAX_RANGE = 1.8446743e19f;

	Q_Light();
	virtual ~Q_Light() {}

	// Reset through the virtual slot, then the type; a directional light gets position 0, the largest
	// range, falloff 0 and no cone. Always true.
	virtual bool Init( uint32_t type );
	// Every field to its default.
	virtual void Reset();
	// The record; false at the first failed write.
	virtual bool Save( Q_File &file ) const;
	// Reset, then the record; false for another version or a short record (fields read so far stay).
	virtual bool Load( Q_File &file );
	// Ignored for directional lights.
	virtual void SetPosition( const Q_Vector &position );
	// Ignored for point lights; a zero vector gives (0, 1, 0), any other is normalised.
	virtual void SetDirection( const Q_Vector &direction );
	// Ignored for directional lights; clamped to 0 .. MAX_RANGE.
	virtual void SetRange( float range );
	// The comparisons look at the priority only.
	virtual bool NotEqual( const Q_Light &other ) const;
	virtual bool Equal( const Q_Light &other ) const;
	virtual bool Less( const Q_Light &other ) const;
	virtual bool Greater( const Q_Light &other ) const;

	// Every saved field to its default (the active flag is the light manager's).
	void SetDefaults();
	// The on flag (the record's first byte): a light that is off takes no device slot in the game's
	// per-frame activation.
	void SetEnabled( bool on ) { ownerFlag = on; }
	bool IsEnabled() const { return ownerFlag; }
	void SetIntensity( float intensity );	 // clamped to 0..1
	void SetAmbientColor( uint32_t packed ); // red, green, blue; alpha kept
	void SetAttenuation0( float a );		 // negative values become 0
	void SetAttenuation1( float a );
	void SetAttenuation2( float a );
	// Spot lights only; angles clamped to 0..pi, the other angle follows to keep inner <= outer.
	void SetInnerConeAngle( float angle );
	void SetOuterConeAngle( float angle );
	void SetFalloff( float falloff );
	// The device description: colours and range and falloff scaled by the intensity.
	void FillD3DLight( gfx::D3DLIGHT9 &out ) const;

	bool		 ownerFlag;
	bool		 active;
	uint32_t	 priority;
	float		 intensity;
	uint32_t	 type;
	Q_ColorFloat diffuse;
	Q_ColorFloat specular;
	Q_ColorFloat ambient;
	Q_Vector	 position;
	Q_Vector	 direction;
	float		 range;
	float		 attenuation0;
	float		 attenuation1;
	float		 attenuation2;
	float		 innerConeAngle;
	float		 outerConeAngle;
	float		 falloff;
};

#endif
