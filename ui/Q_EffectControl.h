#ifndef UI_Q_EFFECTCONTROL_H
#define UI_Q_EFFECTCONTROL_H

#include "base/Q_Quaternion.h"
#include "ui/Q_Control.h"

/*
===============================================================================

	Q_EffectControl

	An engine effect placed on a screen. The effect runs in the interface
	effect context, which the window manager advances and the frame draws;
	the control creates it, keeps it at its animated position, orientation
	and alpha (the colour's alpha while enabled, the secondary colour's
	while disabled) and stops or kills it on request. It belongs to the 3D
	pass, draws nothing itself, takes no focus and sends nothing.

	The context is reached through Q_InterfaceEffects so that it can be
	replaced; by default it is g_InterfaceEffectContext. Every operation on
	the running effect is skipped while there is none.

===============================================================================
*/

typedef void *Q_InterfaceEffectHandle;

// What an effect control plays its effect in.
class Q_InterfaceEffects {
public:
	virtual ~Q_InterfaceEffects() = default;
	// A running copy of the effect definition; null when it cannot be had.
	virtual Q_InterfaceEffectHandle AcquireEffect( int32_t id ) = 0;
	virtual void					ReleaseEffect( Q_InterfaceEffectHandle effect ) = 0;
	virtual void					Restart( Q_InterfaceEffectHandle effect, uint32_t time ) = 0;
	virtual void					SetPosition( Q_InterfaceEffectHandle effect, const Q_Vector &position ) = 0;
	virtual void					SetOrientation( Q_InterfaceEffectHandle effect, const Q_Quaternion &q ) = 0;
	virtual void					SetAlpha( Q_InterfaceEffectHandle effect, float alpha ) = 0;
	// Stops emitting; what was emitted finishes.
	virtual void					Stop( Q_InterfaceEffectHandle effect, uint32_t time ) = 0;
	// Ends it at once.
	virtual void					Kill( Q_InterfaceEffectHandle effect, uint32_t time ) = 0;
};

// The context effect controls use (null: the interface effect context).
void				Q_SetInterfaceEffects( Q_InterfaceEffects *effects );
Q_InterfaceEffects &Q_GetInterfaceEffects();

class Q_EffectControl : public Q_Control {
public:
	Q_EffectControl();
	Q_EffectControl( const Q_EffectControl &other );
	Q_EffectControl &operator=( const Q_EffectControl &other );
	~Q_EffectControl() override = default;

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetPositionVector( const Q_Vector &v ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 13; }
	bool	Is3D() const override { return true; }
	bool	CanFocus() const override { return false; }

	// The present id keeps the running effect; another replaces it (-1: none).
	void SetEffect( int32_t id );
	void SetOrientation( const Q_Quaternion &q );
	void Stop();
	void Kill();

	int32_t					GetEffectId() const { return effectId; }
	Q_InterfaceEffectHandle GetRunningEffect() const { return running; }
	float					GetAlpha() const { return alpha; }
	const Q_Quaternion	   &GetOrientation() const { return orientation; }

private:
	int32_t					referenceId;
	Q_InterfaceEffectHandle running;
	Q_Vector				effectPosition;
	Q_Quaternion			effectOrientation;
	float					alpha;
	Q_Color					effectColor;
	int32_t					effectId;
	Q_Quaternion			orientation;
};

#endif
