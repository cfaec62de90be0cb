#include <cmath>

#include "base/Q_Vector.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "terrain/WeatherSystem.h"

// The weather's own setters keep its ranges and do nothing while it is paused (but the humidity range); the
// exports add the truncations and the second, drawn transition of the wind. Only the wind setters draw, from
// the weather's stream.

namespace {

// A random transition time for the desired-value setters.
constexpr float RANDOM_TRANSITION = -1.0f;
// Beyond this a square of the direction would overflow.
constexpr float LARGE_DIRECTION = 1.0e18f;

float Percent( unsigned int value ) {
	return static_cast<float>( value > 100u ? 100u : value );
}

} // namespace

void BattleScriptInterface::WeatherSetHumidity( unsigned int humidity ) {
	g_WeatherSystem.SetHumidity( Percent( humidity ) );
}

void BattleScriptInterface::WeatherGetHumidity( unsigned int &humidity ) {
	const float h = g_WeatherSystem.GetHumidity();
	humidity = h > 0.0f ? static_cast<unsigned int>( h ) : 0u;
}

void BattleScriptInterface::WeatherSetMinHumidity( unsigned int humidity ) {
	g_WeatherSystem.SetMinHumidity( Percent( humidity ) );
}

void BattleScriptInterface::WeatherSetMaxHumidity( unsigned int humidity ) {
	g_WeatherSystem.SetMaxHumidity( Percent( humidity ) );
}

// The seconds in whole seconds; a negative time reaches the target at the next step.
void BattleScriptInterface::WeatherSetDesiredHumidity( unsigned int humidity, float seconds ) {
	if ( !ScriptFinite( seconds ) || !g_WeatherSystem.IsActive() ) {
		return;
	}
	const float whole = seconds > 0.0f ? std::trunc( seconds ) : 0.0f;
	g_WeatherSystem.SetDesiredHumidity( Percent( humidity ), false, whole );
}

// The speed at once, then again as the target within the wind range over a random time.
void BattleScriptInterface::WeatherSetWindSpeed( unsigned int speed ) {
	if ( !g_WeatherSystem.IsActive() ) {
		return;
	}
	const float v = Percent( speed );
	g_WeatherSystem.SetWindSpeed( v );
	g_WeatherSystem.SetDesiredWindSpeed( v, false, RANDOM_TRANSITION );
}

// The direction at once; the next change after a random time, with a new turn rate.
void BattleScriptInterface::WeatherSetWindDirection( float x, float y ) {
	if ( !ScriptFinite( x, y ) || !g_WeatherSystem.IsActive() ) {
		return;
	}
	const float largest = std::fmax( std::fabs( x ), std::fabs( y ) );
	if ( largest > LARGE_DIRECTION ) {
		x /= largest;
		y /= largest;
	}
	Q_Vector v( x, y, 0.0f );
	v.FastNormalize();
	g_WeatherSystem.SetWindDirection( v );
	g_WeatherSystem.SetDesiredWindDirection( v, false );
}

void BattleScriptInterface::WeatherFlashLightning() {
	g_WeatherSystem.FlashLightning( 0, nullptr );
}

void BattleScriptInterface::WeatherPauseWeather() {
	g_WeatherSystem.SetActive( false );
}

void BattleScriptInterface::WeatherUnPauseWeather() {
	g_WeatherSystem.SetActive( true );
}

void BattleScriptInterface::WeatherLightningStrike( float, float ) {}
