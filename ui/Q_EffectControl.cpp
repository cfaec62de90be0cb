#include "ui/Q_EffectControl.h"

#include "effects/engine/Q_Effect.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_ControlDefinitions.h"

namespace {

// The interface effect context: one group effect per handle.
class GroupEffects : public Q_InterfaceEffects {
public:
	Q_InterfaceEffectHandle AcquireEffect( int32_t id ) override {
		return id >= 0 ? g_InterfaceEffectContext.CreateEffectByIndex( static_cast<uint32_t>( id ), false ) : nullptr;
	}
	void ReleaseEffect( Q_InterfaceEffectHandle effect ) override { g_InterfaceEffectContext.ReleaseEffect( Handle( effect ) ); }
	void Restart( Q_InterfaceEffectHandle effect, uint32_t time ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->Kill( time );
			e->Start( time );
		}
	}
	void SetPosition( Q_InterfaceEffectHandle effect, const Q_Vector &v ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->SetPosition( v );
		}
	}
	void SetOrientation( Q_InterfaceEffectHandle effect, const Q_Quaternion &q ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->SetOrientation( q );
		}
	}
	void SetAlpha( Q_InterfaceEffectHandle effect, float a ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->SetAlpha( a );
		}
	}
	void Stop( Q_InterfaceEffectHandle effect, uint32_t time ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->Stop( time );
		}
	}
	void Kill( Q_InterfaceEffectHandle effect, uint32_t time ) override {
		if ( Q_Effect *e = Q_EffectGroup::Get( Handle( effect ) ) ) {
			e->Kill( time );
		}
	}

private:
	static HQEFFECT Handle( Q_InterfaceEffectHandle h ) { return static_cast<HQEFFECT>( h ); }
};

GroupEffects		g_GroupEffects;
Q_InterfaceEffects *g_Effects = &g_GroupEffects;

} // namespace

void Q_SetInterfaceEffects( Q_InterfaceEffects *effects ) {
	g_Effects = effects != nullptr ? effects : &g_GroupEffects;
}

Q_InterfaceEffects &Q_GetInterfaceEffects() {
	return *g_Effects;
}

Q_EffectControl::Q_EffectControl()
	: referenceId( -1 ), running( nullptr ), effectPosition( 0.0f, 0.0f, 0.0f, 1.0f ), alpha( 1.0f ),
	  effectColor( 0xFFFFFFFFu ), effectId( -1 ) {}

Q_EffectControl::Q_EffectControl( const Q_EffectControl &other ) : Q_EffectControl() {
	*this = other;
}

/*
================
Q_EffectControl::operator=

Each control runs its own effect: the copy starts one of the other's id.
================
*/
Q_EffectControl &Q_EffectControl::operator=( const Q_EffectControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	ReleaseResources();
	effectPosition = other.effectPosition;
	effectOrientation = other.effectOrientation;
	alpha = other.alpha;
	effectColor = other.effectColor;
	orientation = other.orientation;
	SetEffect( other.effectId );
	return *this;
}

void Q_EffectControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || definition->GetType() != CONTROL_EFFECT ) {
		return;
	}
	const Q_EffectControlDefinition *d = static_cast<const Q_EffectControlDefinition *>( definition );
	SetEffect( d->EffectId );
	SetOrientation( d->Orientation );
}

void Q_EffectControl::ReleaseResources() {
	if ( running != nullptr ) {
		Q_GetInterfaceEffects().ReleaseEffect( running );
	}
	running = nullptr;
	referenceId = -1;
	effectId = -1;
}

void Q_EffectControl::SetPositionVector( const Q_Vector &v ) {
	position = v;
	effectPosition = v;
	if ( running != nullptr ) {
		Q_GetInterfaceEffects().SetPosition( running, v );
	}
}

void Q_EffectControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		alpha = c.GetAlpha();
		if ( running != nullptr ) {
			Q_GetInterfaceEffects().SetAlpha( running, alpha );
		}
	}
}

void Q_EffectControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		alpha = c.GetAlpha();
		if ( running != nullptr ) {
			Q_GetInterfaceEffects().SetAlpha( running, alpha );
		}
	}
}

void Q_EffectControl::SetEffect( int32_t id ) {
	if ( id == effectId ) {
		return;
	}
	Q_InterfaceEffects &effects = Q_GetInterfaceEffects();
	effectId = id;
	referenceId = id;
	if ( running != nullptr ) {
		effects.ReleaseEffect( running );
		running = nullptr;
	}
	if ( id == -1 ) {
		return;
	}
	running = effects.AcquireEffect( id );
	if ( running == nullptr ) {
		return;
	}
	effects.Restart( running, currentTime );
	effects.SetPosition( running, effectPosition );
	effects.SetOrientation( running, effectOrientation );
	effects.SetAlpha( running, alpha );
}

void Q_EffectControl::SetOrientation( const Q_Quaternion &q ) {
	orientation = q;
	effectOrientation = q;
	if ( running != nullptr ) {
		Q_GetInterfaceEffects().SetOrientation( running, q );
	}
}

void Q_EffectControl::Stop() {
	if ( running != nullptr ) {
		Q_GetInterfaceEffects().Stop( running, currentTime );
	}
}

void Q_EffectControl::Kill() {
	if ( running != nullptr ) {
		Q_GetInterfaceEffects().Kill( running, currentTime );
	}
}
