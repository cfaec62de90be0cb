#ifndef ORDERS_STATESUPPORT_H
#define ORDERS_STATESUPPORT_H

#include <cmath>
#include <cstdint>

#include "base/Q_Vector.h"

class UnitState;

// Helpers the special-state handlers share.
namespace StateSupport {

// A float of milliseconds as whole ms, toward zero; 0 for a non-finite or negative value.
inline uint32_t ToWholeMs( float ms ) {
	if ( !( ms > 0.0f ) || !std::isfinite( ms ) ) {
		return 0;
	}
	if ( ms >= 4294967040.0f ) {
		return 0xFFFFFF00u;
	}
	return static_cast<uint32_t>( ms );
}

inline bool IsFinite( const Q_Vector &v ) {
	return std::isfinite( v.x ) && std::isfinite( v.y ) && std::isfinite( v.z );
}

// Plays a game animation mapped through the unit's type, the model choosing the variant.
void	 PlayAnimation( UnitState &s, int32_t animation );
// The current animation is the mapped form of animation.
bool	 IsPlaying( UnitState &s, int32_t animation );
// The current animation has finished or completed a loop pass.
bool	 IsAnimationDone( UnitState &s );
// Milliseconds since the state time.
uint32_t TimeInState( const UnitState &s );
// The corpse: state 3, substate 3, the mesh posed at once and the player's unit sight marked.
void	 GoToCorpse( UnitState &s );

void HandleSummoning( UnitState &s );
void HandleDying( UnitState &s );
void HandleStunned( UnitState &s );
void HandleOneOff( UnitState &s );
void HandleKnockedBack( UnitState &s );
void HandleSpiderInTree( UnitState &s );
void HandleSpiderDescending( UnitState &s );
void HandleEggSac( UnitState &s );
void HandleCaughtInWeb( UnitState &s );
void HandleAnimationOnce( UnitState &s );
void HandleAnimationLooped( UnitState &s );

} // namespace StateSupport

#endif
