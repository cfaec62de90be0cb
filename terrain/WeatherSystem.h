#ifndef TERRAIN_WEATHERSYSTEM_H
#define TERRAIN_WEATHERSYSTEM_H

#include <cstdint>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_Vector.h"
#include "render/device/Q_Texture.h"
#include "terrain/CloudLayer.h"

class Q_Terrain;

/*
===============================================================================

	WeatherSystem

	The game's one weather: a humidity and a wind (speed and direction) that
	drift between the level's limits, turned into rain, lightning, thunder,
	wind sounds, the cloud layer and a wind field with gusts and bursts.

	The simulation half (Update, the setters, the bursts) runs in the
	simulation step, draws only from g_WeatherRandom in a fixed order and
	joins the state hash. The presentation half (UpdateFrame,
	DrawLightningFlash) runs per drawn frame, draws only from
	g_PresentationRandom and writes only the flash fields, the frame time,
	sounds and the rain effect. Effects, sounds, the cameras and the overlay
	live in later folders and are reached through g_WeatherServices; null
	entries are skipped.

===============================================================================
*/

// What the level gives the weather.
struct WeatherLevelSettings {
	float			 minHumidity = 0.0f;
	float			 maxHumidity = 0.0f;
	float			 initialHumidity = 0.0f;
	float			 minWindSpeed = 0.0f;
	float			 maxWindSpeed = 0.0f;
	float			 initialWindSpeed = 0.0f;
	Q_Vector		 windDirection;
	float			 directionVariance = 0.0f;
	int32_t			 rainRow = -1;
	int32_t			 windRow = -1;
	bool			 clouds = true;
	const Q_Terrain *terrain = nullptr; // its world size clamps the rain; null: no terrain loaded
};

// The values of a rain row (database table 46).
struct WeatherRainRow {
	int32_t effectType = -1;
	int32_t sound = -1;
	int32_t rainThreshold = 0;
	int32_t lightningEnabled = 1;
	int32_t lightningThreshold = 0;
	int32_t lightningLow = 0;
	int32_t lightningHigh = 0;
	float	volumeLow = 0.0f;
	float	volumeHigh = 0.0f;
	int32_t dropRateLow = 0;
	int32_t dropRateHigh = 0;
	float	amountLow = 0.0f;
	float	amountHigh = 0.0f;
	int32_t thunderNear = -1;
	int32_t thunderMiddle = -1;
	int32_t thunderFar = -1;
};

// The values of a wind row (database table 82).
struct WeatherWindRow {
	bool	present = false;
	int32_t weakSound = -1;
	int32_t strongSound = -1;
	float	volumeLow = 0.0f;
	float	volumeHigh = 0.0f;
	int32_t eventsEnabled = 0;
	int32_t eventRateLow = 0;
	int32_t eventRateHigh = 0;
	int32_t eventSoundA = -1;
	int32_t eventSoundB = -1;
};

// The cloud brightness range of the cloud row (table 16).
struct WeatherCloudRow {
	float minBrightness = 0.0f;
	float maxBrightness = 1.0f;
};

// What the rain update writes into the rain effect's first element and emission key.
struct RainEmitterSettings {
	uint32_t limit;	   // the element's limit word
	int32_t	 interval; // emission interval in ms; 0 leaves the key's interval
	float	 amount;   // the key's second value (its variance limited to 0..2 x amount)
	float	 boxX;	   // the key's box
	float	 boxY;
};

// One element of the rain effect, for wrapping its live particles into the emission box.
struct RainElementView {
	Q_Vector		 position; // the element's position
	float			 boxX;	   // the emission key's box at time 0
	float			 boxY;
	Q_Vector *const *particles; // the live particles' positions, wrapped in place
	uint32_t		 count;
};

struct WeatherServices {
	// The rain effect: a handle (0 none), finished test, release, kill-then-release-when-finished.
	uint32_t ( *createEffect )( int32_t effectType );
	bool ( *isEffectFinished )( uint32_t effect );
	void ( *releaseEffect )( uint32_t effect );
	void ( *killEffect )( uint32_t effect );
	void ( *setRainEmitter )( uint32_t effect, const RainEmitterSettings &settings );
	void ( *setEffectPosition )( uint32_t effect, const Q_Vector &position );
	// Elements with a definition and an emission key at time 0; false past the last.
	bool ( *getRainElement )( uint32_t effect, uint32_t index, RainElementView &view );
	// Sounds: a one-shot 2D sound at its definition's volume; looping 2D sounds by instance (0 none).
	void ( *play2DSound )( int32_t sound );
	uint32_t ( *startLoopingSound )( int32_t sound, float volume, uint32_t fadeInMs );
	bool ( *isSoundPlaying )( uint32_t instance );
	void ( *setSoundVolume )( uint32_t instance, float volume );
	void ( *stopSound )( uint32_t instance, uint32_t fadeMs );
	// The camera in use: eye, target, horizontal forward and its view value (30 for the script camera).
	bool ( *getCamera )( Q_Vector &eye, Q_Vector &target, Q_Vector &forward, float &viewValue );
	// Queues the full-screen flash quad as an overlay primitive.
	void ( *queueOverlayQuad )( float x, float y, float width, float height, uint32_t colour );
	void ( *getRenderAreaSize )( uint32_t &width, uint32_t &height );
	// The level's cloud texture hand-over (null: taken away).
	void ( *setCloudTexture )( HQTEXTURE texture );
};

extern WeatherServices		g_WeatherServices;
// The level's environment, filled when a level is read; the game initialisation hands it to Init.
extern WeatherLevelSettings g_LevelWeatherSettings;
// The wind published every step: direction times strength (0..5).
extern Q_Vector				g_WindVector;

struct GustPattern {
	float wavelength;
	float frequency; // pi / wavelength
	float amplitude;
	float driftSpeed;
};

struct WindBurst {
	Q_Vector position;
	float	 radius;
	float	 strength;
	float	 decay;
	float	 innerLimit;
	float	 outerLimit;
	float	 growth;
};

class Q_ByteReader;
class Q_ByteWriter;

class WeatherSystem {
public:
	static constexpr int32_t  MAX_BURSTS = 5;
	static constexpr uint32_t PERIOD = 120000;
	static constexpr uint32_t PERIOD_SPREAD = 10000;
	static constexpr float	  DEFAULT_RATE = 0.008f;
	static constexpr int32_t  SCHEDULE_LIMIT = 1 << 30; // largest flash or wind-event interval base

	WeatherSystem();
	~WeatherSystem();
	WeatherSystem( const WeatherSystem & ) = delete;
	WeatherSystem &operator=( const WeatherSystem & ) = delete;

	// Game start: reads the rain, wind and cloud rows of the database, then InitWithRows.
	bool Init( const WeatherLevelSettings &level, int32_t detail );
	// Game start with the rows given (null: none); joins the step and the state hash.
	bool InitWithRows( const WeatherLevelSettings &level, int32_t detail, const WeatherRainRow *rain,
					   const WeatherWindRow *wind, const WeatherCloudRow *cloud, uint32_t stepTime, uint32_t frameTime );
	// ResetState, and leaves the step and the state hash.
	void Reset();
	// Every field to its default; releases the rain effect and stops the sounds at once.
	void ResetState();
	bool IsInitialised() const { return initialised; }

	// Pause (false) zeroes humidity and wind speed and takes the cloud texture from the level.
	void SetActive( bool on );
	// Gives the level the cloud texture again without touching the active flag (local re-creation).
	void GiveCloudTexture() const;
	bool IsActive() const { return active; }
	// Re-creates the cloud layer with its brightness range and switch.
	void ResetCloudLayer();
	void SetPlayerClouds( bool on ) { playerClouds = on; }

	// Script-facing setters.
	void SetMinHumidity( float value );
	void SetMaxHumidity( float value );
	void SetHumidity( float value );
	void SetDesiredHumidity( float value, bool hold, float seconds );
	void SetHumidityCountdown( int32_t ms ) { humidityCountdown = ms; }
	void SetWindSpeed( float value );
	void SetDesiredWindSpeed( float value, bool hold, float seconds );
	void SetWindDirection( const Q_Vector &v );
	void SetDesiredWindDirection( const Q_Vector &v, bool hold );
	void FlashLightning( uint8_t forced, const Q_Vector *position );
	void SetLightningEnabled( bool on ) { lightningEnabled = on; }

	// Queries (pure).
	float GetRainIntensity() const;
	float GetWindStrength() const;
	float GetGustAt( const Q_Vector &point ) const;
	float GetLocalWindSpeed( const Q_Vector &point ) const;
	float GetLocalWindStrength( const Q_Vector &point ) const;
	void  GetWindAt( const Q_Vector &point, Q_Vector &out ) const;
	void  GetBurstPushAt( const Q_Vector &point, Q_Vector &out ) const;

	void AddWindBurst( const Q_Vector &position, float growth, float strength, float decay );

	// One simulation step at step time t.
	void Update( uint32_t stepTime );
	// Per drawn frame before the scene: rain, thunder, wind sound.
	void UpdateFrame( uint32_t frameTime );
	// Per drawn frame after the scene: the lightning flash overlay.
	void DrawLightningFlash();

	// Simulation fields in their fixed order.
	void AddToStateHash( StateHash &hash ) const;
	// A saved game's continuation: the simulation fields the state hash takes, with the burst lists and the
	// level's wind vector; Read fails for a malformed payload before anything changes.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

	// Read by the sky dome, the level, grass and tests.
	float			   GetHumidity() const { return currentHumidity; }
	float			   GetTargetHumidity() const { return targetHumidity; }
	float			   GetMinHumidity() const { return minHumidity; }
	float			   GetMaxHumidity() const { return maxHumidity; }
	float			   GetHumidityRate() const { return humidityRate; }
	int32_t			   GetHumidityCountdown() const { return humidityCountdown; }
	float			   GetWindSpeed() const { return currentWindSpeed; }
	float			   GetTargetWindSpeed() const { return targetWindSpeed; }
	float			   GetWindSpeedRate() const { return windSpeedRate; }
	int32_t			   GetWindSpeedCountdown() const { return windSpeedCountdown; }
	const Q_Vector	  &GetWindDirection() const { return currentDirection; }
	const Q_Vector	  &GetTargetWindDirection() const { return targetDirection; }
	float			   GetTurnRate() const { return turnRate; }
	float			   GetLightningFrequency() const { return lightningFrequency; }
	int32_t			   GetLightningCountdown() const { return lightningCountdown; }
	float			   GetWindEventRate() const { return windEventRate; }
	int32_t			   GetWindEventCountdown() const { return windEventCountdown; }
	float			   GetDropRate() const { return dropRate; }
	float			   GetEmissionInterval() const { return emissionInterval; }
	float			   GetRainAmount() const { return rainAmount; }
	const GustPattern &GetGustPattern() const { return currentGust; }
	uint32_t		   GetNextGustChange() const { return nextGustChange; }
	int32_t			   GetActiveBurstCount() const { return activeCount; }
	const WindBurst	  &GetActiveBurst( int32_t i ) const { return bursts[activeList[i]]; }
	int32_t			   GetRainRow() const { return rainRow; }
	int32_t			   GetWindRow() const { return windRow; }
	CloudLayer		  &GetCloudLayer() { return cloudLayer; }
	bool			   IsFlashRequested() const { return flashRequested; }
	bool			   IsFlashRunning() const { return flashRunning; }
	bool			   IsThunderPending() const { return thunderPending; }
	int32_t			   GetThunderDelay() const { return thunderDelay; }
	uint32_t		   GetDistanceClass() const { return distanceClass; }
	int32_t			   GetFlashWait() const { return flashWait; }
	int32_t			   GetFlashPhase() const { return flashPhase; }
	uint32_t		   GetRainEffect() const { return rainEffect; }
	uint32_t		   GetWindSoundInstance() const { return windSoundInstance; }
	bool			   IsStrongWindPlaying() const { return strongWindPlaying; }
	// Test hook: the distance class of the running flash.
	void			   SetDistanceClass( uint32_t value ) { distanceClass = value; }

private:
	class StepClient : public SimulationStepClient {
	public:
		WeatherSystem *owner = nullptr;
		void		   StepUpdate( uint32_t t, uint32_t ) override { owner->Update( t ); }
	};
	class HashClient : public StateHashContributor {
	public:
		const WeatherSystem *owner = nullptr;
		void				 AddToStateHash( StateHash &hash ) const override { owner->AddToStateHash( hash ); }
	};

	static float NewRate();
	void		 UpdateHumidity( int32_t elapsed );
	void		 UpdateWindSpeed( int32_t elapsed );
	void		 UpdateWindDirection( int32_t elapsed );
	void		 NewTurnRate();
	void		 UpdateCloudCover();
	void		 UpdateLightning( int32_t elapsed );
	void		 UpdateWindEvents( int32_t elapsed );
	void		 UpdateGustPattern( uint32_t stepTime );
	void		 UpdateWindBursts( uint32_t stepTime );
	float		 GustOf( const GustPattern &pattern, const Q_Vector &point, bool clamp ) const;
	void		 UpdateRain();
	void		 WrapRainParticles();
	void		 UpdateThunder( uint32_t frameTime );
	void		 UpdateWindSound();
	void		 StopRain( uint32_t fadeMs );
	void		 ClearBursts();

	// Simulation state.
	bool			 active;
	bool			 initialised;
	float			 minHumidity, maxHumidity, initialHumidity, targetHumidity, currentHumidity;
	float			 minWindSpeed, maxWindSpeed, initialWindSpeed, targetWindSpeed, currentWindSpeed;
	Q_Vector		 baseDirection, currentDirection, targetDirection;
	float			 directionVariance;
	int32_t			 rainRow;
	int32_t			 windRow;
	float			 rainThreshold;
	float			 lightningThreshold;
	bool			 lightningEnabled;
	float			 dropRateLow, dropRate, emissionInterval, dropRateHigh;
	float			 rainAmountLow, rainAmount, rainAmountHigh;
	float			 rainVolumeLow, rainVolume, rainVolumeHigh;
	float			 lightningLow, lightningFrequency, lightningHigh;
	int32_t			 thunderNear, thunderMiddle, thunderFar;
	bool			 windEventsEnabled;
	float			 windVolumeLow, windVolumeHigh;
	float			 windEventLow, windEventRate, windEventHigh;
	int32_t			 windEventSoundA, windEventSoundB;
	uint32_t		 lastStepTime;
	uint32_t		 humidityPeriod, humiditySpread;
	float			 humidityRate;
	bool			 humidityHold;
	uint32_t		 windSpeedPeriod, windSpeedSpread;
	float			 windSpeedRate;
	bool			 windSpeedHold;
	uint32_t		 directionPeriod, directionSpread;
	float			 turnRate;
	bool			 directionHold;
	int32_t			 humidityCountdown, lightningCountdown, windSpeedCountdown, directionCountdown, windEventCountdown;
	bool			 positionedFlash;
	Q_Vector		 lightningPosition;
	GustPattern		 currentGust, previousGust;
	uint32_t		 gustChangeTime, nextGustChange, lastBurstUpdate;
	WindBurst		 bursts[MAX_BURSTS];
	int8_t			 freeList[MAX_BURSTS];
	int8_t			 activeList[MAX_BURSTS];
	int32_t			 freeCount, activeCount;
	bool			 playerClouds;
	bool			 levelClouds;
	bool			 hasCloudRow;
	WeatherCloudRow	 cloudRow;
	const Q_Terrain *terrain;

	// Presentation state.
	uint32_t   lastFrameTime;
	int32_t	   flashWait;
	uint32_t   distanceClass;
	int32_t	   thunderDelay;
	bool	   flashRequested;
	uint8_t	   forcedFlash;
	bool	   flashRunning;
	bool	   thunderPending;
	int32_t	   flashPhase;
	int32_t	   rainEffectType;
	uint32_t   rainEffect;
	int32_t	   rainSound;
	uint32_t   rainSoundInstance;
	int32_t	   windSoundWeak, windSoundStrong;
	bool	   strongWindPlaying;
	uint32_t   windSoundInstance;
	CloudLayer cloudLayer;

	StepClient stepClient;
	HashClient hashClient;
	bool	   registered; // this object holds the step slot and the hash key
};

extern WeatherSystem g_WeatherSystem;

#endif
