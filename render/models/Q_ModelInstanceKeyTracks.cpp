#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"

/*
===============================================================================

	Model instance key tracks

	Per mesh, child, effect and cloth attachment one track of keys that
	change visibility and colours while a variant plays, plus one material
	and one texture track. Presentation only: set up when an animation
	becomes current, advanced and applied in SetTransform at frame time.
	A track of 0 keys is never advanced or applied; items beyond the
	instance's counts are ignored.

===============================================================================
*/

static const Q_Color kWhite( 0xFFFFFFFFu );

static float Blend( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

/*
================
BlendTarget

A colour lerp of the two keys' colours, or white at their blended alpha, or nothing, as the key says.
================
*/
static void BlendTarget( const Q_ColorState &key, const Q_ColorState &next, uint32_t i, float f, Q_Color &target ) {
	if ( key.flags[2 * i] ) {
		target.Lerp( key.colors[i], next.colors[i], f );
	} else if ( key.flags[2 * i + 1] ) {
		target = kWhite;
		target.SetAlpha( Blend( key.colors[i].GetAlpha(), next.colors[i].GetAlpha(), f ) );
	}
}

/*
================
Q_ModelInstance::SetUpTrack

Keys, duration and inverse, flags, key pair and history cleared (the speed stays); then playing from
`position`, clock based at `time`.
================
*/
void Q_ModelInstance::SetUpTrack( Q_AnimationClock &clock, uint32_t keyCount, const float *keyTimes, float duration, uint32_t time,
								  float position ) const {
	clock.Init( keyCount, duration, keyTimes );
	clock.playing = 1;
	clock.paused = 0;
	clock.looping = looping;
	clock.lastTime = time;
	if ( keyCount > 0 ) {
		clock.SetPosition( position );
	}
}

template <class KEY>
static uint32_t KeyCountOf( const Q_KeyList<KEY> *keys ) {
	return keys != nullptr ? keys->GetCount() : 0;
}

template <class KEY>
static const float *KeyTimesOf( const Q_KeyList<KEY> *keys ) {
	return keys != nullptr && !keys->times.empty() ? keys->times.data() : nullptr;
}

/*
================
Q_ModelInstance::SetUpKeyTracks

Every track of the new variant, with the variant's duration.
================
*/
void Q_ModelInstance::SetUpKeyTracks( uint32_t time, float position ) {
	const float duration = GetAnimationDuration( animationIndex, variantIndex );
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		const Q_KeyList<Q_MeshKey> *keys = i < meshCount ? variant->GetMeshKeys( i ) : nullptr;
		SetUpTrack( meshTracks[i], KeyCountOf( keys ), KeyTimesOf( keys ), duration, time, position );
	}
	Q_AnimationClock fresh;
	fresh.speed = speed;
	KeepAppliedSpeedIfCurrent();
	childTracks.resize( childCount, fresh );
	effectTracks.resize( effectCount, fresh );
	clothTracks.resize( clothCount, fresh );
	for ( uint32_t i = 0; i < childCount; i++ ) {
		const Q_KeyList<Q_ChildKey> *keys = variant->GetChildKeys( i );
		SetUpTrack( childTracks[i], KeyCountOf( keys ), KeyTimesOf( keys ), duration, time, position );
	}
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		const Q_KeyList<Q_EffectKey> *keys = variant->GetEffectKeys( i );
		SetUpTrack( effectTracks[i], KeyCountOf( keys ), KeyTimesOf( keys ), duration, time, position );
	}
	for ( uint32_t i = 0; i < clothCount; i++ ) {
		const Q_KeyList<Q_MeshKey> *keys = variant->GetClothKeys( i );
		SetUpTrack( clothTracks[i], KeyCountOf( keys ), KeyTimesOf( keys ), duration, time, position );
	}
	SetUpTrack( materialTrack, KeyCountOf( &variant->materialKeys ), KeyTimesOf( &variant->materialKeys ), duration, time, position );
	SetUpTrack( textureTrack, KeyCountOf( &variant->stageKeys ), KeyTimesOf( &variant->stageKeys ), duration, time, position );
}

/*
================
Q_ModelInstance::SetUpMeshTracks

Tracks of meshes made while a variant plays (a detail change): based at the last frame's time, stopped or
paused like the animation, at the animation's position.
================
*/
void Q_ModelInstance::SetUpMeshTracks( uint32_t time ) {
	if ( variant == nullptr ) {
		return;
	}
	const float duration = GetAnimationDuration( animationIndex, variantIndex );
	const float position = GetAnimationTime();
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		const Q_KeyList<Q_MeshKey> *keys = i < meshCount ? variant->GetMeshKeys( i ) : nullptr;
		SetUpTrack( meshTracks[i], KeyCountOf( keys ), KeyTimesOf( keys ), duration, time, position );
		meshTracks[i].playing = IsAnimationPlaying() ? 1 : 0;
		meshTracks[i].paused = IsAnimationPaused() ? 1 : 0;
	}
}

/*
================
Q_ModelInstance::ApplyMeshKey
================
*/
void Q_ModelInstance::ApplyMeshKey( uint32_t i, const Q_MeshKey &key, const Q_MeshKey &next, float f ) {
	if ( key.switchPresent ) {
		const uint8_t shown = key.shown ? 1 : 0;
		if ( meshVisibleAnimation[i] != shown ) {
			meshVisibleAnimation[i] = shown;
			UpdateCasterVisibility( false );
		}
	}
	if ( !key.colorsPresent ) {
		return;
	}
	Q_MeshColors &colors = meshColors[i];
	Q_Color		 *targets[5] = { &colors.diffuseModulation, &colors.specularModulation, &colors.ambientModulation,
								 &colors.emissiveModulation, &colors.tintModulation };
	for ( uint32_t t = 0; t < 5; t++ ) {
		BlendTarget( key.colors, next.colors, t, f, *targets[t] );
	}
	if ( key.colors.flags[10] ) {
		colors.power = Blend( key.colors.value, next.colors.value, f );
	}
}

/*
================
ReleaseTime

The key time a release takes effect from: the first key of the run of releasing keys that ends at `key`
(key 0 when the run reaches the start); the key's own time when it does not release.
================
*/
template <class KEY>
static float ReleaseTime( const Q_KeyList<KEY> &keys, const KEY *key ) {
	size_t k = static_cast<size_t>( key - keys.keys.data() );
	if ( key->trigger ) {
		while ( k > 0 && keys.keys[k - 1].triggerPresent && keys.keys[k - 1].trigger ) {
			k--;
		}
	}
	return k < keys.times.size() ? keys.times[k] : 0.0f;
}

/*
================
Q_ModelInstance::ApplyChildKey

The five modulation colours of every mesh of the child, and its power factor.
================
*/
void Q_ModelInstance::ApplyChildKey( uint32_t child, const Q_ChildKey &key, const Q_ChildKey &next, float f ) {
	if ( !key.colorsPresent ) {
		return;
	}
	Q_ModelInstance &c = children[child];
	for ( uint32_t m = 0; m < c.meshCount; m++ ) {
		Q_MeshColors &colors = c.meshColors[m];
		Q_Color		 *targets[5] = { &colors.diffuseModulation, &colors.specularModulation, &colors.ambientModulation,
									 &colors.emissiveModulation, &colors.tintModulation };
		for ( uint32_t t = 0; t < 5; t++ ) {
			BlendTarget( key.colors, next.colors, t, f, *targets[t] );
		}
		if ( key.colors.flags[10] ) {
			colors.powerFactor = Blend( key.colors.value, next.colors.value, f );
		}
	}
}

/*
================
Q_ModelInstance::ApplyClothKey

The cloth's five colours and its factor; the cloth is marked changed.
================
*/
void Q_ModelInstance::ApplyClothKey( uint32_t cloth, const Q_MeshKey &key, const Q_MeshKey &next, float f ) {
	const Q_ClothServices &s = g_ClothServices;
	if ( !key.colorsPresent || s.getKeyColor == nullptr || s.setKeyColor == nullptr ) {
		return;
	}
	Q_Cloth *c = cloths[cloth];
	for ( uint32_t t = 0; t < 5; t++ ) {
		Q_Color color = s.getKeyColor( c, t );
		BlendTarget( key.colors, next.colors, t, f, color );
		s.setKeyColor( c, t, color );
	}
	if ( key.colors.flags[10] && s.setKeyFactor != nullptr ) {
		s.setKeyFactor( c, Blend( key.colors.value, next.colors.value, f ) );
	}
	if ( s.markChanged != nullptr ) {
		s.markChanged( c );
	}
}

/*
================
Q_ModelInstance::ApplyEffectKey

The effect colour by colour lerp, or its own hue at the blended alpha; the second colour by lerp or by
its alpha; the effect's alpha by a value blend.
================
*/
void Q_ModelInstance::ApplyEffectKey( Q_ModelEffect &effect, const Q_EffectKey &key, const Q_EffectKey &next, float f ) {
	if ( !key.colorsPresent ) {
		return;
	}
	const Q_EffectState &a = key.state;
	const Q_EffectState &b = next.state;
	for ( uint32_t i = 0; i < 2; i++ ) {
		if ( !a.flags[2 * i] && !a.flags[2 * i + 1] ) {
			continue;
		}
		Q_Color color = i == 0 ? effect.GetColor() : effect.GetSecondColor();
		if ( a.flags[2 * i] ) {
			color.Lerp( a.colors[i], b.colors[i], f );
		} else {
			color.SetAlpha( Blend( a.colors[i].GetAlpha(), b.colors[i].GetAlpha(), f ) );
		}
		if ( i == 0 ) {
			effect.SetColor( color );
		} else {
			effect.SetSecondColor( color );
		}
	}
	if ( a.flags[4] ) {
		effect.SetAlpha( Blend( a.value, b.value, f ) );
	}
}

/*
================
CurrentKeys

The clock advanced to `time`; the current key and the next (never past the last). False without keys.
================
*/
template <class KEY>
static bool CurrentKeys( Q_AnimationClock &clock, const Q_KeyList<KEY> *keys, uint32_t time, const KEY *&key, const KEY *&next ) {
	const uint32_t n = KeyCountOf( keys );
	if ( clock.keyCount == 0 || n == 0 || keys->keys.size() < n ) {
		return false;
	}
	if ( static_cast<int32_t>( time - clock.lastTime ) >= 0 ) {
		clock.Advance( time, true );
	}
	const uint32_t a = clock.keyA < n ? clock.keyA : n - 1;
	const uint32_t b = clock.keyB < n ? clock.keyB : n - 1;
	key = &keys->keys[a];
	next = &keys->keys[b];
	return true;
}

/*
================
Q_ModelInstance::ApplyKeyTracks

Meshes, then children, effect and cloth attachments, then the material and the texture track.
================
*/
void Q_ModelInstance::ApplyKeyTracks( uint32_t time ) {
	if ( variant == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		const Q_MeshKey *key = nullptr;
		const Q_MeshKey *next = nullptr;
		if ( CurrentKeys( meshTracks[i], variant->GetMeshKeys( i ), time, key, next ) ) {
			ApplyMeshKey( i, *key, *next, meshTracks[i].keyFactor );
		}
	}
	for ( uint32_t i = 0; i < childCount && i < childTracks.size(); i++ ) {
		const Q_KeyList<Q_ChildKey> *keys = variant->GetChildKeys( i );
		const Q_ChildKey			*key = nullptr;
		const Q_ChildKey			*next = nullptr;
		if ( !CurrentKeys( childTracks[i], keys, time, key, next ) ) {
			continue;
		}
		if ( key->switchPresent && i < childAnimationMask.size() ) {
			childAnimationMask[i] = key->on ? 1 : 0;
			UpdateChildShadow( i );
		}
		if ( key->triggerPresent ) {
			SetChildFollowsBone( static_cast<int32_t>( i ), key->trigger, ReleaseTime( *keys, key ) );
		}
		ApplyChildKey( i, *key, *next, childTracks[i].keyFactor );
	}
	Q_EffectSystem *system = manager != nullptr ? manager->GetEffectSystem() : nullptr;
	for ( uint32_t i = 0; i < effectCount && i < effectTracks.size(); i++ ) {
		const Q_KeyList<Q_EffectKey> *keys = variant->GetEffectKeys( i );
		const Q_EffectKey			 *key = nullptr;
		const Q_EffectKey			 *next = nullptr;
		if ( !CurrentKeys( effectTracks[i], keys, time, key, next ) ) {
			continue;
		}
		if ( key->switchPresent && i < effectAnimationMask.size() ) {
			effectAnimationMask[i] = key->on ? 1 : 0;
		}
		if ( key->triggerPresent ) {
			SetEffectFollowsBone( static_cast<int32_t>( i ), key->trigger, ReleaseTime( *keys, key ) );
		}
		Q_ModelEffect *effect = system != nullptr ? GetEffect( static_cast<int32_t>( i ) ) : nullptr;
		if ( effect != nullptr ) {
			ApplyEffectKey( *effect, *key, *next, effectTracks[i].keyFactor );
		}
	}
	for ( uint32_t i = 0; i < clothCount && i < clothTracks.size(); i++ ) {
		const Q_MeshKey *key = nullptr;
		const Q_MeshKey *next = nullptr;
		if ( cloths[i] == nullptr || !CurrentKeys( clothTracks[i], variant->GetClothKeys( i ), time, key, next ) ) {
			continue;
		}
		if ( key->switchPresent && i < clothAnimationMask.size() ) {
			clothAnimationMask[i] = key->shown ? 1 : 0;
		}
		ApplyClothKey( i, *key, *next, clothTracks[i].keyFactor );
	}
	const Q_MaterialKey *material = nullptr;
	const Q_MaterialKey *nextMaterial = nullptr;
	if ( CurrentKeys( materialTrack, &variant->materialKeys, time, material, nextMaterial ) ) {
		SetMaterial( material->materialSet, false, material->children != 0 );
	}
	const Q_StageKey *stages = nullptr;
	const Q_StageKey *nextStages = nullptr;
	if ( CurrentKeys( textureTrack, &variant->stageKeys, time, stages, nextStages ) ) {
		for ( uint32_t s = 0; s < SLOTS; s++ ) {
			if ( stages->stageFlags[s] ) {
				SetTexture( stages->textureSets[s], static_cast<int32_t>( s ), false, stages->children[s] != 0 );
			}
		}
	}
}
