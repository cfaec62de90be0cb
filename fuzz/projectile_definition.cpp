// Projectile definitions ("PROJ", versions 1 to 6): what reads is written again at version 6 (visual keys at
// key version 2), read back into a record the definition pool gave back and took again, and written to the same
// bytes; a definition read is then flown for a few steps and released.

#include <cstdlib>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "fuzz/FuzzSupport.h"
#include "tools/ProjectileWriter.h"

namespace {

// Copies one impact into the writer's form, for the default impact and the listed ones alike. The
// command is taken by its size, not up to a terminator, so zero bytes inside it are kept. The four
// fade values go in as delay, delay spread, length, length spread.
ProjectileImpactForm FormOf( const Q_ProjectileImpact &i ) {
	ProjectileImpactForm f;
	f.surfaceKind = i.surfaceKind;
	f.commandKind = i.commandKind;
	f.command.assign( i.command, i.command + i.commandSize );
	f.sound = i.sound;
	f.effect = i.effect;
	f.mark = i.mark;
	f.fade[0] = i.fadeDelay;
	f.fade[1] = i.fadeDelaySpread;
	f.fade[2] = i.fadeLength;
	f.fade[3] = i.fadeLengthSpread;
	for ( int k = 0; k < 6; k++ ) {
		f.options[k] = i.options[k];
		f.parameters[k] = i.parameters[k];
	}
	f.response = i.response;
	return f;
}

// Rebuilds the writer's form from a loaded definition, field by field. A field added to the
// definition has to be copied here as well: one left at the form's default comes out the same on
// both sides of the comparison, so its loss on reading would go unnoticed.
std::vector<uint8_t> Written( const Q_ProjectileDefinition &d ) {
	ProjectileDefinitionForm f;
	f.lifetimeMs = d.lifetimeMs;
	for ( const Q_ProjectileMotionKey &k : d.motionKeys ) {
		ProjectileMotionKeyForm m;
		m.timeMs = k.timeMs;
		m.type = k.type;
		m.speed = k.speed;
		m.speedSpread = k.speedSpread;
		m.useLaunchAngle = k.useLaunchAngle;
		m.variation = k.variation;
		m.turnRate = k.turnRate;
		f.motionKeys.push_back( m );
	}
	for ( const Q_ProjectileTransformKey &k : d.transformKeys ) {
		ProjectileTransformKeyForm t;
		auto					   vec = []( const Q_Vector &v, float *out ) {
			  out[0] = v.x;
			  out[1] = v.y;
			  out[2] = v.z;
			  out[3] = v.w;
		};
		// The quaternion is laid out with w first, whereas the vectors above put w last.
		auto rot = []( const Q_Quaternion &q, float *out ) {
			out[0] = q.w;
			out[1] = q.x;
			out[2] = q.y;
			out[3] = q.z;
		};
		t.timeMs = k.timeMs;
		t.orientAlongPath = k.orientAlongPath;
		vec( k.axisA, t.axisA );
		t.speedA = k.speedA;
		vec( k.axisAOther, t.axisAOther );
		t.speedASpread = k.speedASpread;
		rot( k.rotation, t.rotation );
		rot( k.rotationSpread, t.rotationSpread );
		vec( k.axisB, t.axisB );
		t.speedB = k.speedB;
		vec( k.axisBOther, t.axisBOther );
		t.speedBSpread = k.speedBSpread;
		vec( k.offset, t.offset );
		vec( k.offsetOther, t.offsetOther );
		t.swirlRadius = k.swirlRadius;
		t.swirlRadiusSpread = k.swirlRadiusSpread;
		t.swirlSpeed = k.swirlSpeed;
		t.swirlSpeedSpread = k.swirlSpeedSpread;
		t.wobbleAngle = k.wobbleAngle;
		t.wobbleAngleSpread = k.wobbleAngleSpread;
		t.wobbleAmplitude = k.wobbleAmplitude;
		t.wobbleAmplitudeSpread = k.wobbleAmplitudeSpread;
		t.wobbleWavelength = k.wobbleWavelength;
		t.wobbleWavelengthSpread = k.wobbleWavelengthSpread;
		f.transformKeys.push_back( t );
	}
	for ( const Q_ProjectileVisualKey &k : d.visualKeys ) {
		ProjectileVisualKeyForm v;
		v.timeMs = k.timeMs;
		v.kind = k.kind;
		v.id = k.id;
		v.alwaysShown = k.alwaysShown;
		v.scale = k.scale;
		v.scaleSpread = k.scaleSpread;
		for ( const Q_ProjectileVisualSlot &slot : k.slots ) {
			// Filled by position, so the order must follow the form's members: effect, attachment,
			// then the shown flag.
			v.slots.push_back( ProjectileVisualSlotForm{ slot.effect, slot.attachment, slot.alwaysShown } );
		}
		f.visualKeys.push_back( v );
	}
	f.shape = d.shape;
	for ( int k = 0; k < 3; k++ ) {
		f.size[k] = d.size[k];
	}
	f.atAttachment = d.atAttachment;
	f.attachment = d.attachment;
	for ( int k = 0; k < 6; k++ ) {
		f.hitOptions[k] = d.hitOptions[k];
	}
	f.impactsBase = d.impactsBase;
	f.impactsSpread = d.impactsSpread;
	f.defaultImpact = FormOf( d.defaultImpact );
	for ( const Q_ProjectileImpact &i : d.impacts ) {
		f.impacts.push_back( FormOf( i ) );
	}
	for ( const Q_ProjectileEvent &e : d.events ) {
		ProjectileEventForm ev;
		ev.commandKind = e.commandKind;
		ev.command.assign( e.command, e.command + e.commandSize );
		ev.trigger = e.kind;
		ev.base = e.base;
		ev.spread = e.spread;
		f.events.push_back( ev );
	}
	return WriteProjectileDefinition( f );
}

// Loads into whatever record the caller passes, fresh or used before; the pool check depends on
// that.
bool Read( const std::vector<uint8_t> &bytes, Q_ProjectileDefinition &d ) {
	Q_File file;
	return file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && d.Load( file );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_ProjectileDefinition d;
	if ( !d.Load( file ) ) {
		return 0;
	}
	const std::vector<uint8_t> once = Written( d );
	Q_ProjectileDefinition	   again;
	// These bytes came from a definition that loaded, so a refusal here is a failure, unlike a
	// refusal of the input above.
	if ( !Read( once, again ) ) {
		abort();
	}
	const std::vector<uint8_t>					twice = Written( again );
	// a pooled record is reused without being torn down: the next load must leave nothing of the last
	static Q_RecordPool<Q_ProjectileDefinition> pool;
	// The pool outlives the input, so it is set up only while it holds nothing.
	if ( pool.GetTotal() == 0 ) {
		pool.Init( 1, 0 );
	}
	Q_ProjectileDefinition *third = pool.Take();
	if ( third == nullptr || !Read( once, *third ) ) {
		abort();
	}
	pool.GiveBack( third );
	third = pool.Take();
	// The record still carries the load of the first bytes when it is read into again. If Load
	// appended to the key lists without emptying them, two motion keys would become four and the
	// written bytes would differ.
	if ( third == nullptr || !Read( twice, *third ) || Written( *third ) != twice ) {
		abort();
	}
	// Without this the next input could find the pool empty and abort at its first Take.
	pool.GiveBack( third );
	// fly it: a few steps with the default callbacks
	if ( !SinCosTablesBuilt() ) {
		BuildSinCosTables();
	}
	static Q_Random			  random;
	static Q_ProjectileSystem system;
	system.Init( &random );
	// The system is static but the definition is a local, so the pointer set here must be cleared
	// before the function returns.
	system.SetDefinition( 0, &d );
	system.CreateProjectile( Q_Vector( 1.0f, 2.0f, 3.0f ), 0, 0, Q_Vector( 9.0f, -4.0f, 0.0f ) );
	// Ten rounds, with Advance 50 past each Update: 100 then 150, 200 then 250, up to 1000 then
	// 1050.
	for ( uint32_t t = 100; t <= 1000; t += 100 ) {
		system.Update( t );
		system.Advance( t + 50 );
	}
	// Projectiles go first, while the definition they were made from is still set.
	system.RemoveAll();
	system.ClearDefinitions();
	return 0;
}
