#include "base/Q_Math.h"
#include "effects/Q_ProjectileSystem.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelManager.h"

/*
===============================================================================

	What a projectile shows over its life, keyed by its definition's visual
	keys: a model or an effect with up to four attached effects, and a scale
	between keys. Only the simulation step makes and lets go of models and
	effects, so each is made and let go exactly once; the presentation step
	only interpolates the scale from what the simulation step rolled.

===============================================================================
*/

namespace {

// The key in force at a time (the first one before any), the one after it (-1 after the last) and the fraction
// between them; -1 without keys.
int32_t VisualKeyAt( const Q_ProjectileDefinition &d, uint32_t time, int32_t &next, float &fraction ) {
	const Q_KeyBlockArray<Q_ProjectileVisualKey> &keys = d.visualKeys;
	next = -1;
	fraction = 0.0f;
	if ( keys.empty() ) {
		return -1;
	}
	uint32_t key = 0;
	while ( key + 1 < keys.size() && keys[key + 1].timeMs <= time ) {
		key++;
	}
	if ( key + 1 < keys.size() ) {
		next = static_cast<int32_t>( key + 1 );
		const uint32_t start = keys[key].timeMs;
		const uint32_t end = keys[key + 1].timeMs;
		if ( end > start && time > start ) {
			fraction = ClampFloat( static_cast<float>( time - start ) / static_cast<float>( end - start ), 0.0f, 1.0f );
		}
	}
	return static_cast<int32_t>( key );
}

float Lerp( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

} // namespace

float Q_ProjectileSystem::RollScale( const Q_ProjectileVisualKey &k ) {
	return ClampFloat( VariedFloat( k.scale, k.scaleSpread ), 0.0f, 10.0f );
}

/*
================
Q_ProjectileSystem::StartVisualEffect

An effect of the projectile's visual, culled by the view unless always shown, started at the projectile's
time; null when the index is -1 or it cannot be made.
================
*/
HQEFFECT Q_ProjectileSystem::StartVisualEffect( const Q_Projectile &p, int32_t index, bool alwaysShown ) {
	if ( effectGroup == nullptr || index < 0 ) {
		return nullptr;
	}
	HQEFFECT  h = effectGroup->CreateEffectByIndex( static_cast<uint32_t>( index ), !alwaysShown );
	Q_Effect *e = Q_EffectGroup::Get( h );
	if ( h == nullptr || e == nullptr ) {
		return nullptr;
	}
	e->SetPosition( p.position );
	e->Start( p.startTime + p.elapsed );
	if ( alwaysShown ) {
		e->SetShown( true );
	}
	return h;
}

/*
================
Q_ProjectileSystem::SetUpVisual

A model key replaces the model (an effect of an earlier key keeps running); an effect key retires the old
effect and starts its own (a model of an earlier key stays, undrawn). A model the archives lack leaves none.
The model plays its first animation from the projectile's time here, in the step, not when it is drawn.
================
*/
void Q_ProjectileSystem::SetUpVisual( Q_Projectile &p, int32_t key ) {
	const Q_ProjectileVisualKey &k = p.definition->visualKeys[static_cast<uint32_t>( key )];
	Q_ProjectileVisualState		&v = p.visual;
	const uint32_t				 time = p.startTime + p.elapsed;
	v.kind = k.kind;
	if ( k.kind == 0 ) {
		if ( v.model != nullptr ) {
			v.model->Release();
			modelPool.GiveBack( v.model );
			v.model = nullptr;
		}
		Q_ModelInstance *m = modelPool.Take();
		if ( m == nullptr ) {
			return;
		}
		if ( modelManager == nullptr || !m->Init( k.id, modelManager, 0, nullptr, nullptr ) ) {
			m->Release();
			modelPool.GiveBack( m );
			return;
		}
		v.model = m;
		if ( const Q_Model *model = m->GetModel() ) {
			const int32_t animation = model->GetFirstAnimationId();
			if ( animation != -1 ) {
				m->PlayAnimation( animation, time, false, false, false );
			}
		}
		m->Animate( time, false, false, -1 );
	} else if ( k.kind == 1 ) {
		Retire( v.effect );
		v.effect = StartVisualEffect( p, k.id, k.alwaysShown != 0 );
	}
}

/*
================
Q_ProjectileSystem::SetUpAttached

A slot whose effect index is the previous key's keeps its running effect; any other is retired and started
afresh.
================
*/
void Q_ProjectileSystem::SetUpAttached( Q_Projectile &p, int32_t key, int32_t previousKey ) {
	const Q_KeyBlockArray<Q_ProjectileVisualKey> &keys = p.definition->visualKeys;
	const Q_ProjectileVisualKey					 &k = keys[static_cast<uint32_t>( key )];
	for ( uint32_t s = 0; s < Q_ProjectileVisualKey::NUM_SLOTS; s++ ) {
		if ( previousKey >= 0 && keys[static_cast<uint32_t>( previousKey )].slots[s].effect == k.slots[s].effect ) {
			continue;
		}
		HQEFFECT &h = p.visual.attached[s];
		Retire( h );
		h = nullptr;
		if ( k.slots[s].effect != -1 ) {
			h = StartVisualEffect( p, k.slots[s].effect, k.slots[s].alwaysShown != 0 );
		}
	}
}

/*
================
Q_ProjectileSystem::InitVisual

The first key's visual at elapsed 0, then the scales of the first three keys rolled.
================
*/
void Q_ProjectileSystem::InitVisual( Q_Projectile &p ) {
	Q_ProjectileVisualState &v = p.visual;
	v = Q_ProjectileVisualState();
	int32_t		  next;
	float		  f;
	const int32_t key = VisualKeyAt( *p.definition, 0, next, f );
	if ( key < 0 ) {
		return;
	}
	const Q_KeyBlockArray<Q_ProjectileVisualKey> &keys = p.definition->visualKeys;
	v.currentKey = key;
	v.nextKey = next;
	SetUpVisual( p, key );
	SetUpAttached( p, key, -1 );
	v.scales[0] = RollScale( keys[static_cast<uint32_t>( key )] );
	if ( next >= 0 ) {
		v.scales[1] = RollScale( keys[static_cast<uint32_t>( next )] );
		if ( static_cast<uint32_t>( next + 1 ) < keys.size() ) {
			v.scales[2] = RollScale( keys[static_cast<uint32_t>( next + 1 )] );
		}
	}
	v.scale = v.scales[0];
}

/*
================
Q_ProjectileSystem::UpdateVisual

The simulation step's visual track: each key passed moves the rolled scales on and rolls the key after next;
the visual and attached effects of the key reached are set up once.
================
*/
void Q_ProjectileSystem::UpdateVisual( Q_Projectile &p ) {
	Q_ProjectileVisualState &v = p.visual;
	if ( p.definition == nullptr || v.currentKey < 0 || v.nextKey < 0 ) {
		return;
	}
	const Q_KeyBlockArray<Q_ProjectileVisualKey> &keys = p.definition->visualKeys;
	int32_t										  next;
	float										  f;
	const int32_t								  key = VisualKeyAt( *p.definition, p.elapsed, next, f );
	if ( key < 0 ) {
		return;
	}
	if ( key != v.currentKey ) {
		const int32_t previous = v.currentKey;
		for ( int32_t k = v.currentKey; k < key; k++ ) {
			v.scales[0] = v.scales[1];
			v.scales[1] = v.scales[2];
			if ( static_cast<uint32_t>( k + 3 ) < keys.size() ) {
				v.scales[2] = RollScale( keys[static_cast<uint32_t>( k + 3 )] );
			}
		}
		v.currentKey = key;
		v.nextKey = next;
		SetUpVisual( p, key );
		SetUpAttached( p, key, previous );
	}
	v.scale = next >= 0 ? Lerp( v.scales[0], v.scales[1], f ) : v.scales[0];
}

/*
================
Q_ProjectileSystem::SyncVisual

The presentation step: the scale between the keys the simulation record rolled, also when the frame has
reached a key the simulation step has not; nothing is made, let go or rolled.
================
*/
void Q_ProjectileSystem::SyncVisual( Q_Projectile &view ) {
	const Q_ProjectileVisualState &v = view.visual;
	if ( view.definition == nullptr || v.currentKey < 0 || v.nextKey < 0 ) {
		return;
	}
	int32_t		  next;
	float		  f;
	const int32_t key = VisualKeyAt( *view.definition, view.elapsed, next, f );
	float		  scale = v.scales[0];
	if ( key == v.currentKey ) {
		scale = Lerp( v.scales[0], v.scales[1], f );
	} else if ( key == v.currentKey + 1 ) {
		scale = next >= 0 ? Lerp( v.scales[1], v.scales[2], f ) : v.scales[1];
	} else if ( key > v.currentKey ) {
		scale = v.scales[2];
	}
	view.visual.scale = scale;
}

// The model advances on the step clock; only the simulation step animates it.
void Q_ProjectileSystem::AnimateModel( Q_Projectile &p ) {
	if ( p.visual.kind == 0 && p.visual.model != nullptr ) {
		p.visual.model->Animate( p.startTime + p.elapsed, false, false, -1 );
	}
}

// The dying fade on the model (its children and cloth with it) or the effect, and on the attached effects.
void Q_ProjectileSystem::FadeVisual( Q_Projectile &p, float alpha ) {
	Q_ProjectileVisualState &v = p.visual;
	if ( v.kind == 0 && v.model != nullptr ) {
		v.model->SetOpacity( 0, alpha, true );
	} else if ( v.kind == 1 ) {
		if ( Q_Effect *e = Q_EffectGroup::Get( v.effect ) ) {
			e->SetAlpha( alpha );
		}
	}
	for ( HQEFFECT h : v.attached ) {
		if ( Q_Effect *e = Q_EffectGroup::Get( h ) ) {
			e->SetAlpha( alpha );
		}
	}
}
