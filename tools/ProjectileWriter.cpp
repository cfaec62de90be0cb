#include "tools/ProjectileWriter.h"

#include <cstring>

#include "tools/ByteSink.h"

namespace {

// Counts and angles kept as floats, written as their 32-bit words (clamped into range).
uint32_t AsU32( float v ) {
	if ( !( v > 0.0f ) ) {
		return 0u;
	}
	return v < 4294967040.0f ? static_cast<uint32_t>( v ) : 4294967040u;
}

uint32_t AsS32( float v ) {
	if ( !( v > -2147483520.0f ) ) {
		return static_cast<uint32_t>( -2147483520 );
	}
	return static_cast<uint32_t>( v < 2147483520.0f ? static_cast<int32_t>( v ) : 2147483520 );
}

void WriteCommand( ByteSink &out, const std::vector<uint8_t> &command ) {
	out.U32( static_cast<uint32_t>( command.size() ) );
	out.Bytes( command.data(), command.size() );
}

void WriteImpact( ByteSink &out, const ProjectileImpactForm &i ) {
	out.U32( static_cast<uint32_t>( i.surfaceKind ) );
	out.U32( static_cast<uint32_t>( i.commandKind ) );
	WriteCommand( out, i.command );
	out.U32( 0 ); // value A
	out.U32( 0 ); // value B
	out.U32( static_cast<uint32_t>( i.sound ) );
	out.U32( static_cast<uint32_t>( i.effect ) );
	out.U32( static_cast<uint32_t>( i.mark ) );
	for ( float f : i.fade ) {
		out.F32( f );
	}
	out.Bytes( i.options, 6 );
	out.U32( static_cast<uint32_t>( i.response ) );
	switch ( i.response ) {
		case 0:
			out.F32( i.parameters[0] );
			out.F32( i.parameters[1] );
			out.U32( AsU32( i.parameters[2] ) );
			out.U32( AsU32( i.parameters[3] ) );
			break;
		case 1:
			out.F32( i.parameters[0] );
			out.F32( i.parameters[1] );
			out.U32( AsU32( i.parameters[2] ) );
			out.U32( AsU32( i.parameters[3] ) );
			out.F32( i.parameters[4] );
			out.F32( i.parameters[5] );
			break;
		case 2:
			out.U32( AsS32( i.parameters[0] ) );
			break;
		case 3:
			out.U32( AsU32( i.parameters[0] ) );
			out.U32( AsU32( i.parameters[1] ) );
			break;
		default:
			break;
	}
}

} // namespace

/*
============
WriteProjectileDefinition
============
*/
std::vector<uint8_t> WriteProjectileDefinition( const ProjectileDefinitionForm &form ) {
	ByteSink out;
	out.ChunkHeader( "PROJ", 6.0f );
	out.U32( form.lifetimeMs );
	out.U32( static_cast<uint32_t>( form.motionKeys.size() ) );
	for ( const ProjectileMotionKeyForm &k : form.motionKeys ) {
		out.F32( static_cast<float>( k.timeMs ) );
		out.U32( 1 );
		out.U32( static_cast<uint32_t>( k.type ) );
		out.F32( k.speed );
		out.F32( k.speedSpread );
		if ( k.type == 0 ) {
			out.U8( k.useLaunchAngle );
			out.F32( k.variation );
		} else if ( k.type == 3 ) {
			out.U32( 0 );
			out.U32( 0 );
		} else if ( k.type == 4 ) {
			out.U32( k.turnRate );
		}
	}
	// visual keys
	if ( form.visualKind == -1 ) {
		out.U32( 0 );
	} else {
		out.U32( 1 );
		out.F32( 0.0f );
		out.U32( 1 );
		out.U32( static_cast<uint32_t>( form.visualKind ) );
		if ( form.visualKind == 0 || form.visualKind == 1 ) {
			out.U32( static_cast<uint32_t>( form.visualId ) );
		}
		out.F32( 1.0f );
		out.F32( 0.0f );
		out.U32( 0 );
	}
	out.U32( static_cast<uint32_t>( form.transformKeys.size() ) );
	for ( const ProjectileTransformKeyForm &k : form.transformKeys ) {
		auto four = [&out]( const float *v ) {
			for ( int i = 0; i < 4; i++ ) {
				out.F32( v[i] );
			}
		};
		out.F32( static_cast<float>( k.timeMs ) );
		out.U32( 1 );
		out.U8( k.orientAlongPath );
		four( k.axisA );
		out.F32( k.speedA );
		four( k.axisAOther );
		out.F32( k.speedASpread );
		four( k.rotation );
		four( k.rotationSpread );
		four( k.axisB );
		out.F32( k.speedB );
		four( k.axisBOther );
		out.F32( k.speedBSpread );
		four( k.offset );
		four( k.offsetOther );
		out.F32( k.swirlRadius );
		out.F32( k.swirlRadiusSpread );
		out.U32( static_cast<uint32_t>( k.swirlSpeed ) );
		out.U32( static_cast<uint32_t>( k.swirlSpeedSpread ) );
		out.U32( static_cast<uint32_t>( k.wobbleAngle ) );
		out.U32( static_cast<uint32_t>( k.wobbleAngleSpread ) );
		out.F32( k.wobbleAmplitude );
		out.F32( k.wobbleAmplitudeSpread );
		out.F32( k.wobbleWavelength );
		out.F32( k.wobbleWavelengthSpread );
	}
	// collision block
	out.U32( static_cast<uint32_t>( form.shape ) );
	if ( form.shape == 0 ) {
		out.F32( form.size[0] );
	} else if ( form.shape == 1 ) {
		for ( float s : form.size ) {
			out.F32( s );
			out.U32( 0 );
			out.U32( 0 );
		}
	}
	out.U8( form.atAttachment );
	out.U32( static_cast<uint32_t>( form.attachment ) );
	out.U8( form.hitOptions[0] );
	out.U32( form.impactsBase );
	out.U32( form.impactsSpread );
	for ( int i = 0; i < 4; i++ ) {
		out.U32( 0 );
	}
	out.Bytes( &form.hitOptions[1], 5 );
	WriteImpact( out, form.defaultImpact );
	out.U32( static_cast<uint32_t>( form.impacts.size() ) );
	for ( const ProjectileImpactForm &i : form.impacts ) {
		WriteImpact( out, i );
	}
	out.U32( static_cast<uint32_t>( form.events.size() ) );
	for ( const ProjectileEventForm &e : form.events ) {
		out.U32( static_cast<uint32_t>( e.commandKind ) );
		WriteCommand( out, e.command );
		out.U32( static_cast<uint32_t>( e.trigger ) );
		if ( e.trigger == 2 ) {
			out.F32( e.base );
			out.F32( e.spread );
		} else if ( e.trigger == 0 || e.trigger == 1 ) {
			out.U32( AsS32( e.base ) );
			out.U32( AsS32( e.spread ) );
		}
	}
	return out.bytes;
}
