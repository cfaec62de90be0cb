/*
 * Serialises one projectile definition, with form.version both stored in the chunk header and used
 * to decide which fields exist. The data goes out in a single pass: lifetime, motion, visual and
 * transform keys, collision block, impacts, then events. Where a record's layout varies, its
 * selector (type, kind, shape, response or trigger) is written before the fields it governs, so a
 * reader knows what follows. The helpers append to the one sink owned by
 * WriteProjectileDefinition, so their call order is the file order.
 */
#include "tools/ProjectileWriter.h"

#include <cstring>

#include "tools/ByteSink.h"

namespace {

// Counts and angles kept as floats, written as their 32-bit words (clamped into range).
uint32_t AsU32( float v ) {
	// Written as a negated comparison so that NaN also lands here and becomes 0, along with zero
	// and negatives.
	if ( !( v > 0.0f ) ) {
		return 0u;
	}
	// 4294967040 is the largest float below 2^32. Converting a float outside the integer's range
	// is undefined, hence the clamp before the cast; fractions are truncated.
	return v < 4294967040.0f ? static_cast<uint32_t>( v ) : 4294967040u;
}

uint32_t AsS32( float v ) {
	// The bounds are the floats nearest to the ends of the int32 range that still lie inside it.
	// NaN fails the comparison and takes the lower bound.
	if ( !( v > -2147483520.0f ) ) {
		return static_cast<uint32_t>( -2147483520 );
	}
	return static_cast<uint32_t>( v < 2147483520.0f ? static_cast<int32_t>( v ) : 2147483520 );
}

void WriteCommand( ByteSink &out, const std::vector<uint8_t> &command ) {
	out.U32( static_cast<uint32_t>( command.size() ) );
	out.Bytes( command.data(), command.size() );
}

// An impact record in the layout of a file version: the command from 2, the fade from 5, the options from 6.
void WriteImpact( ByteSink &out, const ProjectileImpactForm &i, int32_t version ) {
	out.U32( static_cast<uint32_t>( i.surfaceKind ) );
	out.U32( static_cast<uint32_t>( i.commandKind ) );
	if ( version >= 2 ) {
		WriteCommand( out, i.command );
	}
	out.U32( 0 ); // value A
	out.U32( 0 ); // value B
	out.U32( static_cast<uint32_t>( i.sound ) );
	out.U32( static_cast<uint32_t>( i.effect ) );
	out.U32( static_cast<uint32_t>( i.mark ) );
	if ( version >= 5 ) {
		for ( float f : i.fade ) {
			out.F32( f );
		}
	}
	if ( version >= 6 ) {
		out.Bytes( i.options, 6 );
	}
	out.U32( static_cast<uint32_t>( i.response ) );
	// The response decides how many parameter words follow and whether each is a float or an
	// integer: 0 writes four, 1 six, 2 one and 3 two. Any other response ends the record here.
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

// The 56-byte default impact of version 1: eight words, then six parameter words.
void WritePackedImpact( ByteSink &out, const ProjectileImpactForm &i ) {
	for ( int32_t w : { i.surfaceKind, i.commandKind, 0, 0, i.sound, i.effect, i.mark, i.response } ) {
		out.U32( static_cast<uint32_t>( w ) );
	}
	for ( int k = 0; k < 6; k++ ) {
		// Uses the same word types as WriteImpact, with 0, 1, 4 and 5 as floats and 2 and 3 as
		// integers for responses 0 and 1. Unlike there, all six words are written whatever the
		// response, which keeps the record at its fixed size.
		const bool asFloat = ( i.response == 0 || i.response == 1 ) && ( k < 2 || k >= 4 );
		if ( asFloat ) {
			out.F32( i.parameters[k] );
		} else if ( i.response == 2 && k == 0 ) {
			out.U32( AsS32( i.parameters[0] ) );
		} else {
			out.U32( AsU32( i.parameters[k] ) );
		}
	}
}

void WriteVisualKey( ByteSink &out, const ProjectileVisualKeyForm &k ) {
	out.F32( static_cast<float>( k.timeMs ) );
	out.U32( k.version );
	out.U32( static_cast<uint32_t>( k.kind ) );
	// Kinds other than 0 and 1 have no id word, so the scale follows the kind directly.
	if ( k.kind == 0 || k.kind == 1 ) {
		out.U32( static_cast<uint32_t>( k.id ) );
	}
	// Version 2 adds a flag byte to the key for kind 1 only, but to every slot whatever the kind.
	if ( k.version == 2 && k.kind == 1 ) {
		out.U8( k.alwaysShown );
	}
	out.F32( k.scale );
	out.F32( k.scaleSpread );
	out.U32( static_cast<uint32_t>( k.slots.size() ) );
	for ( const ProjectileVisualSlotForm &s : k.slots ) {
		out.U32( static_cast<uint32_t>( s.effect ) );
		out.U32( static_cast<uint32_t>( s.attachment ) );
		if ( k.version == 2 ) {
			out.U8( s.alwaysShown );
		}
	}
}

} // namespace

/*
============
WriteProjectileDefinition
============
*/
std::vector<uint8_t> WriteProjectileDefinition( const ProjectileDefinitionForm &form ) {
	ByteSink	  out;
	const int32_t version = form.version;
	out.ChunkHeader( "PROJ", static_cast<float>( version ) );
	out.U32( form.lifetimeMs );
	out.U32( static_cast<uint32_t>( form.motionKeys.size() ) );
	for ( const ProjectileMotionKeyForm &k : form.motionKeys ) {
		out.F32( static_cast<float>( k.timeMs ) );
		out.U32( 1 );
		out.U32( static_cast<uint32_t>( k.type ) );
		out.F32( k.speed );
		out.F32( k.speedSpread );
		// Types other than 0, 3 and 4 add nothing after the speed spread.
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
	if ( !form.visualKeys.empty() ) {
		// Explicit keys take precedence; visualKind and visualId are then ignored.
		out.U32( static_cast<uint32_t>( form.visualKeys.size() ) );
		for ( const ProjectileVisualKeyForm &k : form.visualKeys ) {
			WriteVisualKey( out, k );
		}
	} else if ( form.visualKind == -1 ) {
		out.U32( 0 );
	} else {
		// Without explicit keys, visualKind and visualId stand for a single key. Version 1 leaves
		// out the flag bytes, and the fields not set here keep the form's defaults.
		ProjectileVisualKeyForm k;
		k.version = 1;
		k.kind = form.visualKind;
		k.id = form.visualId;
		out.U32( 1 );
		WriteVisualKey( out, k );
	}
	out.U32( static_cast<uint32_t>( form.transformKeys.size() ) );
	for ( const ProjectileTransformKeyForm &k : form.transformKeys ) {
		// Reads exactly four floats through the pointer, so each array passed must hold at least
		// that many.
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
	// Shape 0 writes only the first size; shape 1 writes every size, each followed by two zero
	// words. Other shapes add no data.
	if ( form.shape == 0 ) {
		out.F32( form.size[0] );
	} else if ( form.shape == 1 ) {
		for ( float s : form.size ) {
			out.F32( s );
			out.U32( 0 );
			out.U32( 0 );
		}
	}
	if ( version >= 3 ) {
		out.U8( form.atAttachment );
		out.U32( static_cast<uint32_t>( form.attachment ) );
	}
	// The hit options are split: the first byte goes here in every version, the other five follow
	// the zero words below from version 4.
	out.U8( form.hitOptions[0] );
	out.U32( form.impactsBase );
	out.U32( form.impactsSpread );
	for ( int i = 0; i < 4; i++ ) {
		out.U32( 0 );
	}
	if ( version >= 4 ) {
		out.Bytes( &form.hitOptions[1], 5 );
	}
	if ( version == 1 ) {
		WritePackedImpact( out, form.defaultImpact );
	} else {
		// Versions 2 and 3 both use layout 2 for the default impact; later versions pass through
		// and gain the fade at 5 and the options at 6.
		WriteImpact( out, form.defaultImpact, version <= 3 ? 2 : version );
	}
	out.U32( static_cast<uint32_t>( form.impacts.size() ) );
	for ( const ProjectileImpactForm &i : form.impacts ) {
		// In version 1 these do not share the packed form of the default impact: with response 2
		// an entry takes 36 bytes instead of 56.
		WriteImpact( out, i, version );
	}
	out.U32( static_cast<uint32_t>( form.events.size() ) );
	for ( const ProjectileEventForm &e : form.events ) {
		out.U32( static_cast<uint32_t>( e.commandKind ) );
		if ( version >= 2 ) {
			WriteCommand( out, e.command );
		}
		out.U32( static_cast<uint32_t>( e.trigger ) );
		// Trigger 2 stores its values as floats, 0 and 1 as signed integers, so a base of 1500.7
		// becomes 1500 there. The spread exists from version 2, and other triggers store neither
		// value.
		if ( e.trigger == 2 ) {
			out.F32( e.base );
			if ( version >= 2 ) {
				out.F32( e.spread );
			}
		} else if ( e.trigger == 0 || e.trigger == 1 ) {
			out.U32( AsS32( e.base ) );
			if ( version >= 2 ) {
				out.U32( AsS32( e.spread ) );
			}
		}
	}
	return out.bytes;
}
