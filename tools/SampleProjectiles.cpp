#include "tools/SampleProjectiles.h"

#include "tools/ArchiveWriter.h"

/*
============
SampleProjectileForm
============
*/
ProjectileDefinitionForm SampleProjectileForm( int index ) {
	ProjectileDefinitionForm f;
	ProjectileMotionKeyForm	 key;
	f.defaultImpact.response = 2; // stop where it strikes
	f.defaultImpact.parameters[0] = -1.0f;
	switch ( index ) {
		case 0: { // arrow: a trail shown wherever it flies; it stops where it strikes with a hit and a puff of dust
			f.lifetimeMs = 4000;
			key.type = 0;
			key.speed = 20.0f;
			f.shape = 0;
			f.size[0] = 0.1f;
			ProjectileVisualKeyForm trail;
			trail.kind = 1;
			trail.id = SAMPLE_EFFECT_ARROW_TRAIL;
			trail.alwaysShown = 1;
			f.visualKeys.push_back( trail );
			f.defaultImpact.sound = SAMPLE_SOUND_SWORD_HIT;
			f.defaultImpact.effect = SAMPLE_EFFECT_DUST_PUFF;
			break;
		}
		case 1: // spear
			f.lifetimeMs = 4000;
			key.type = 1;
			key.speed = 16.0f;
			f.shape = 0;
			f.size[0] = 0.15f;
			break;
		case 2: { // boulder: the sword model shedding dust; it bounces and lies a while before it fades
			f.lifetimeMs = 8000;
			key.type = 0;
			key.speed = 10.0f;
			f.shape = 2;
			ProjectileVisualKeyForm model;
			model.kind = 0;
			model.id = SAMPLE_MODEL_SWORD;
			model.slots.push_back( ProjectileVisualSlotForm{ SAMPLE_EFFECT_DUST_PUFF, 0, 0 } );
			f.visualKeys.push_back( model );
			f.impactsBase = 3;
			f.defaultImpact.response = 0;
			f.defaultImpact.parameters[0] = 0.4f;
			f.defaultImpact.parameters[1] = 0.2f;
			f.defaultImpact.parameters[2] = 4.0f;
			f.defaultImpact.fade[0] = 2.0f;
			f.defaultImpact.fade[2] = 1.0f;
			break;
		}
		case 3: { // homing bolt: scatters off what it strikes; a small blast now and then and once near its target
			f.lifetimeMs = 5000;
			key.type = 4;
			key.speed = 15.0f;
			key.turnRate = 180;
			f.shape = 0;
			f.size[0] = 0.1f;
			f.defaultImpact.response = 3;
			f.defaultImpact.parameters[0] = 45.0f;
			f.defaultImpact.parameters[1] = 15.0f;
			f.defaultImpact.parameters[2] = 0.0f;
			ProjectileEventForm periodic;
			periodic.commandKind = 0;
			periodic.command = { 37, 0, 0, 0 };
			periodic.trigger = 1;
			periodic.base = 0.5f;
			ProjectileEventForm near = periodic;
			near.trigger = 2;
			near.base = 2.0f;
			f.events = { periodic, near };
			break;
		}
		case 4: // catapult shots: they fall onto the ground only and raise their blast where they land
		case 5:
		case 6: {
			f.lifetimeMs = 10000;
			key.type = 0;
			key.speed = 25.0f;
			f.shape = 2;
			for ( int n = 1; n < 4; n++ ) {
				f.hitOptions[n] = 0;
			}
			const uint32_t opcode = index == 4 ? 35u : ( index == 5 ? 36u : 37u ); // large (delayed), medium, small
			f.defaultImpact.commandKind = 0;
			f.defaultImpact.command = { static_cast<uint8_t>( opcode ), 0, 0, 0 };
			break;
		}
		case 8: { // spark: an old file whose glowing effect circles between origin and target
			f.version = 1;
			f.lifetimeMs = 3000;
			key.type = 3;
			key.speed = 8.0f;
			f.shape = 2;
			ProjectileVisualKeyForm glow;
			glow.version = 1;
			glow.kind = 1;
			glow.id = 0;
			glow.scale = 0.5f;
			glow.scaleSpread = 0.1f;
			glow.slots.push_back( ProjectileVisualSlotForm{ 1, -1, 0 } );
			f.visualKeys.push_back( glow );
			break;
		}
		case 9: { // skipping stone: runs along the ground, shown as a model that sheds a trail
			f.version = 4;
			f.lifetimeMs = 5000;
			key.type = 2;
			key.speed = 12.0f;
			f.shape = 0;
			f.size[0] = 0.2f;
			f.defaultImpact.response = 1; // skids: loss, its spread, skid angle, its spread, sink speed, its spread
			f.defaultImpact.parameters[0] = 0.2f;
			f.defaultImpact.parameters[1] = 0.1f;
			f.defaultImpact.parameters[2] = 30.0f;
			f.defaultImpact.parameters[3] = 10.0f;
			f.defaultImpact.parameters[4] = 0.5f;
			f.defaultImpact.parameters[5] = 0.1f;
			ProjectileVisualKeyForm stone;
			stone.kind = 0;
			stone.id = 0;
			stone.slots.push_back( ProjectileVisualSlotForm{ 0, -1, 1 } );
			ProjectileVisualKeyForm later = stone;
			later.timeMs = 2500;
			later.scale = 0.8f;
			f.visualKeys.push_back( stone );
			f.visualKeys.push_back( later );
			break;
		}
		case 7: // the catapult's launch ball, straight up out of view
		default:
			f.lifetimeMs = 4000;
			key.type = 1;
			key.speed = 40.0f;
			f.shape = 2;
			for ( uint8_t &o : f.hitOptions ) {
				o = 0;
			}
			break;
	}
	f.motionKeys.push_back( key );
	return f;
}

/*
============
AddSampleProjectileEntries
============
*/
void AddSampleProjectileEntries( const std::string &archiveKind, ArchiveWriter &writer ) {
	if ( archiveKind != "Projectiles" ) {
		return;
	}
	static const char *const names[SAMPLE_NUM_PROJECTILES] = { "Arrow.prj", "Spear.prj", "Boulder.prj",
															   "Bolt.prj", "CatapultShot.prj", "CatapultHeavyShot.prj",
															   "CatapultLightShot.prj", "CatapultBall.prj",
															   "Spark.prj", "SkippingStone.prj" };
	for ( int i = 0; i < SAMPLE_NUM_PROJECTILES; i++ ) {
		const std::vector<uint8_t> bytes = WriteProjectileDefinition( SampleProjectileForm( i ) );
		writer.AddEntry( names[i], bytes.data(), bytes.size() );
	}
}
