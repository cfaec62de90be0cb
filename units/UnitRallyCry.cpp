// Rally cry: chains of cries that boost a unit's weapon damage, grow an effect above it and open its line
// of sight for a while. The chain and the boost run on the step time; the effect's fade on render time.

#include "app/GameClock.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"

// Counts a unit's cries in timed chains and turns them into a weapon damage factor, an effect and
// a line-of-sight reveal. RallyCry adds a cry and, once the chain is long enough, starts the boost
// and the effect; UpdateRallyCry closes the chain, ends the boost and later lets the unit cry
// again. The two share cryCount, canCry and lastCryTime, and the step's waits run from the last
// counted cry. UpdateCryEffectFade then takes the effect away on render time.
static constexpr uint32_t DYING_FADE_MS = 500;

static int32_t CurrentOrderType( const Unit *u ) {
	// Without the service the answer is -1, and RallyCry then refuses, because it wants order type
	// 0.
	return g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( u ) : -1;
}

static int32_t CurrentSuborderType( const Unit *u ) {
	return g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
}

static uint32_t Seconds( uint32_t s ) {
	return s * 1000u;
}

static uint32_t Seconds( int32_t s ) {
	// A negative count becomes 0; cast straight to unsigned it would turn into a huge wait.
	return s > 0 ? static_cast<uint32_t>( s ) * 1000u : 0u;
}

/*
================
Unit::RallyCry

A first cry after a pause longer than the window end counts, but the chain resets at the next step.
================
*/
bool Unit::RallyCry() {
	const UnitHealthRules &r = g_UnitHealthRules;
	// 1
	if ( CurrentOrderType( this ) != 0 || r.cryChainLimit <= 0 || canCry == 0 ) {
		return false;
	}
	// Read before lastCryTime is rewritten below, so step 3 still tests the pause before this cry.
	const uint32_t t = g_GameClock.GetTimeSince( lastCryTime );
	bool		   counted = false;
	// 2
	if ( cryCount == 0 || ( Seconds( r.cryWindowStart ) <= t && t <= Seconds( r.cryWindowEnd ) ) ) {
		cryCount++;
		const uint32_t limit = static_cast<uint32_t>( r.cryChainLimit );
		if ( r.cryBoostCount <= cryCount && cryCount <= limit ) {
			UpdateCryEffect();
			StartCryBoost();
		}
		if ( cryCount >= limit ) {
			canCry = 0;
		}
		g_FogOfWar.EnableUnitLOS( handle );
		cryRevealed = 1;
		lastCryTime = g_GameClock.GetGameTime();
		criedThisRound = 1;
		counted = true;
	}
	// 3
	if ( t > Seconds( r.cryWindowEnd ) ) {
		canCry = 0;
	}
	return counted;
}

/*
================
Unit::UpdateRallyCry
================
*/
void Unit::UpdateRallyCry() {
	const UnitHealthRules &r = g_UnitHealthRules;
	// 1
	if ( CurrentSuborderType( this ) != 0 && canCry != 0 ) {
		// With fewer cries than cryBoostCount the wait below is 0, so this same call clears the
		// count and sets canCry again.
		canCry = 0;
	}
	// 2
	UpdateCryReveal();
	const uint32_t t = g_GameClock.GetTimeSince( lastCryTime );
	// 3
	if ( canCry != 0 ) {
		if ( cryCount != 0 && t > Seconds( r.cryWindowEnd ) ) {
			canCry = 0;
		}
		// An open chain returns here, so a running boost cannot expire before the chain is closed.
		return;
	}
	// 4
	if ( cryBoostActive != 0 && t >= Seconds( r.cryBoostTime ) ) {
		DivideWeaponDamageFactor( cryDamageFactor );
		cryDamageFactor = 1.0f;
		cryBoostActive = 0;
		StartCryEffectFade();
	}
	const uint32_t w = cryCount < r.cryBoostCount ? 0u : Seconds( r.cryBoostTime ) + Seconds( r.cryCooldown );
	if ( t >= w ) {
		canCry = 1;
		cryCount = 0;
	}
}

/*
================
Unit::StartCryBoost

The previous factor is divided out first: the weapon damage factor carries one cry factor at a time.
================
*/
void Unit::StartCryBoost() {
	const UnitHealthRules &r = g_UnitHealthRules;
	DivideWeaponDamageFactor( cryDamageFactor );
	cryBoostActive = 1;
	const float n = static_cast<float>( cryCount );
	const float b = static_cast<float>( r.cryBoostCount );
	const float m = static_cast<float>( r.cryChainLimit );
	// Each boosting cry adds an equal share. With b = 3 and m = 5, cries 3, 4 and 5 give q = 1/3,
	// 2/3 and 1, so the first already lies past cryFactorAtBoost. RallyCry admits only counts from
	// b to m, which keeps the divisor at 1 or more.
	const float q = ( n - b + 1.0f ) / ( m - b + 1.0f );
	const float f = r.cryFactorAtBoost + ( r.cryFactorAtLimit - r.cryFactorAtBoost ) * q;
	cryDamageFactor = f;
	MultiplyWeaponDamageFactor( f );
}

/*
================
Unit::UpdateCryEffect
================
*/
void Unit::UpdateCryEffect() {
	const UnitHealthRules &r = g_UnitHealthRules;
	if ( cryEffect == NO_HANDLE ) {
		if ( g_UnitServices.createCryEffect != nullptr ) {
			cryEffect = g_UnitServices.createCryEffect( this );
			if ( cryEffect != NO_HANDLE && g_UnitServices.setEffectScale != nullptr ) {
				g_UnitServices.setEffectScale( cryEffect, 1.0f );
			}
		}
		return;
	}
	const float n = static_cast<float>( cryCount );
	const float b = static_cast<float>( r.cryBoostCount );
	const float m = static_cast<float>( r.cryChainLimit );
	// With b = 3, m = 5 and a size of 2 at the limit, cry 4 gives 1.5. When m equals b the result
	// is not a number, and the test below drops it.
	const float scale = ( n - b ) * ( ( r.cryEffectSizeAtLimit - 1.0f ) / ( m - b ) ) + 1.0f;
	if ( scale > 0.0f && g_UnitServices.setEffectScale != nullptr ) {
		g_UnitServices.setEffectScale( cryEffect, scale );
	}
}

void Unit::StartCryEffectFade() {
	if ( cryEffect != NO_HANDLE ) {
		cryEffectFading = 1;
		cryEffectFadeStart = g_GameClock.GetRenderTime();
	}
}

/*
================
Unit::UpdateCryEffectFade

Presentation: render time only.
================
*/
void Unit::UpdateCryEffectFade( uint32_t renderTime ) {
	if ( cryEffectFading == 0 || cryEffect == NO_HANDLE ) {
		return;
	}
	uint32_t d = DYING_FADE_MS;
	if ( !IsDeadOrIncapacitated() ) {
		const float ms = g_UnitHealthRules.cryEffectFade * 1000.0f;
		d = ms >= 1.0f && ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0u;
	}
	// A zero duration ends the fade at once. With 2000 ms, 500 ms in gives 0.75; a dead unit 600
	// ms in gets 1 - 600/500, which is below 0, and loses the effect in this call.
	const float x = d == 0 ? 0.0f : 1.0f - static_cast<float>( GameClock::TimeDifference( cryEffectFadeStart, renderTime ) ) / static_cast<float>( d );
	if ( x > 0.0f ) {
		if ( g_UnitServices.setEffectAlpha != nullptr ) {
			g_UnitServices.setEffectAlpha( cryEffect, x > 1.0f ? 1.0f : x );
		}
		return;
	}
	cryEffectFading = 0;
	DestroyCryEffect();
}

void Unit::DestroyCryEffect() {
	if ( cryEffect != NO_HANDLE && g_UnitServices.destroyEffect != nullptr ) {
		g_UnitServices.destroyEffect( cryEffect );
	}
	cryEffect = NO_HANDLE;
}

/*
================
Unit::UpdateCryReveal
================
*/
void Unit::UpdateCryReveal() {
	const UnitHealthRules &r = g_UnitHealthRules;
	if ( cryRevealed == 0 ) {
		return;
	}
	const uint32_t t = g_GameClock.GetTimeSince( lastCryTime );
	const float	   share = r.cryChainLimit != 0 ? static_cast<float>( cryCount ) / static_cast<float>( r.cryChainLimit ) : 0.0f;
	// With 2 s at zero, 6 s at the limit and 2 of 4 cries, the sight stays open for 2000 + 4000 *
	// 0.5 = 4000 ms.
	const float	   extra = static_cast<float>( r.crySightTimeAtLimit - r.crySightTimeAtZero ) * 1000.0f * share;
	const int64_t  open = static_cast<int64_t>( r.crySightTimeAtZero ) * 1000 + static_cast<int64_t>( extra );
	if ( static_cast<int64_t>( t ) >= open ) {
		g_FogOfWar.DisableUnitLOS( handle );
		cryRevealed = 0;
	}
}
