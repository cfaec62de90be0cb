#ifndef TERRAIN_TIMEOFDAY_H
#define TERRAIN_TIMEOFDAY_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

class Q_File;

/*
===============================================================================

	TimeOfDay

	The sun: a directional light whose position, direction, diffuse colour
	and intensity follow the level's time of day (0..1, 0.25 dawn and 0.75
	dusk by default), its ambient light, the shadow quad, and the day/night
	switching of the level's ambient sounds and placed effects. Nothing
	advances the time while the game runs; the per-step work is the timed
	sun-light change. The day length only sets the width of the dawn and
	dusk windows.

	The lights and the shadow quad's buffers come through the render
	services; while they do not exist the light updates do nothing. Sounds,
	effects, the fog colour and terrain rays come through g_TimeOfDayServices.

	Simulation state: time, windows, day length, stored level values, the
	change state, colours and intensities. Lights, the shadow quad and the
	sun position are presentation.

===============================================================================
*/

// One key of the sun's light over the day (36 bytes in the level).
struct LevelLightKey {
	float	 time;
	Q_Color	 colour;
	float	 intensity;
	float	 range;
	uint32_t keyFlag;
	float	 attenuation[3];
	uint32_t lightFlag;
};

// What the level gives the time of day.
struct LevelTimeOfDay {
	float				 dawn;
	float				 dusk;
	float				 dayLength;
	float				 timeOfDay;
	uint8_t				 levelFlag;
	float				 levelValue;
	Q_Color				 ambientColour;
	float				 ambientIntensity;
	const LevelLightKey *keys;
	uint32_t			 keyCount;
};

struct TimeOfDayServices {
	void ( *switchAmbientSounds )( bool day, uint32_t fadeMs );
	void ( *switchLevelEffects )( bool day );
	// The sun light: create, then position, direction, ambient and diffuse colours; null entries: no light.
	bool ( *createSunLight )();
	void ( *releaseSunLight )();
	void ( *updateSunLight )( const Q_Vector &position, const Q_Vector &direction, const Q_ColorFloat &ambient, const Q_ColorFloat &diffuse );
	// A ray from a point along a direction onto the terrain; false without a hit.
	bool ( *castTerrainRay )( const Q_Vector &from, const Q_Vector &direction, Q_Vector &hit );
	// The fog colour; false while the fog is off.
	bool ( *getFogColour )( Q_Color &out );
	// The terrain fog factor at a point.
	float ( *getTerrainFogFactor )( float x, float y );
	// The game camera's eye; false without one.
	bool ( *getCameraEye )( Q_Vector &eye );
	// The unit view ray through pixel ( x, y ) of a viewport of that size; false without a view.
	bool ( *getPixelRay )( float viewportWidth, float viewportHeight, uint32_t x, uint32_t y, Q_Vector &direction );
};

extern TimeOfDayServices g_TimeOfDayServices;

class TimeOfDay {
public:
	static constexpr uint32_t MAX_KEYS = 32;
	static constexpr float	  SHADOW_LENGTH = 30.0f;
	static constexpr uint32_t SHADOW_QUAD_VERTICES = 28;
	static constexpr uint32_t SHADOW_QUAD_INDICES = 54;
	static constexpr float	  NO_HIT_FOG_FACTOR = 0.3f;

	TimeOfDay();
	~TimeOfDay();

	// Sets the manager up; true when it is set up.
	bool Init();
	// Stops; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The terrain's world width and height, for the sun's path and the shadow bounds.
	void SetWorldSize( float w, float h );

	void Reset();
	void Stop();
	// Level start: started, resources, then the level's settings in order.
	void Start( uint32_t stepTime, const LevelTimeOfDay *level );
	void StartLevel( uint32_t stepTime, const LevelTimeOfDay &level );
	bool IsStarted() const { return started; }

	void SetDawn( float t );
	void SetDusk( float t );
	void SetDayLength( float length );
	void SetLevelFlag( uint8_t flag ) { levelFlag = flag; }
	void SetLevelValue( float value ) { levelValue = value; }
	void SetSunKeys( const LevelLightKey *keys, uint32_t count );
	void SetTimeOfDay( float t );
	void SetSunLight( float ambientIntensity, const Q_Color &ambient, float diffuseIntensity, const Q_Color &diffuse );
	void ChangeSunLightOverTime( float ambientIntensity, const Q_Color &ambient, float diffuseIntensity, const Q_Color &diffuse, uint32_t durationMs, uint32_t stepTime );
	void SetShadowsEnabled( bool on ) { shadowsEnabled = on; }
	bool AreShadowsEnabled() const { return shadowsEnabled; }

	float	 GetTimeOfDay() const { return timeOfDay; }
	bool	 IsDay() const { return dawn <= timeOfDay && timeOfDay < dusk; }
	bool	 IsNight() const { return timeOfDay < dawn || timeOfDay >= dusk; }
	bool	 IsNearDawn() const;
	bool	 IsNearDusk() const;
	float	 GetDayProgress() const;
	float	 GetNightProgress() const;
	float	 GetHalfWidth() const;
	float	 GetDawn() const { return dawn; }
	float	 GetDusk() const { return dusk; }
	float	 GetDawnStart() const { return dawnStart; }
	float	 GetDawnEnd() const { return dawnEnd; }
	bool	 IsChanging() const { return changing; }
	uint32_t GetChangeRemaining() const { return changeRemaining; }

	void		ComputeSun( Q_Vector &position, Q_Vector &direction ) const;
	bool		FindSunKeys( float t, float &factor, LevelLightKey &a, LevelLightKey &b ) const;
	Q_Color		GetSunColorAt( float t ) const;
	float		GetSunIntensityAt( float t ) const;
	void		UpdateSun();
	void		UpdateAmbientSounds();
	void		UpdateLevelEffects();
	// The timed light change, first in every step.
	void		Update( uint32_t stepTime );
	// Extends a culling box by the shadow of a point along the light direction.
	void		ExtendShadowBounds( const Q_Vector &point, Q_Vector &min, Q_Vector &max ) const;
	// The 7 x 4 shadow quad for a viewport. With the fog on, each vertex's view ray from the camera eye
	// meets the terrain and the fog factor there (NO_HIT_FOG_FACTOR without a hit) blends the fog colour
	// toward the shadow colour.
	void		FillShadowQuad( float viewportWidth, float viewportHeight, Q_Vector *positions, Q_Color *colours ) const;
	static void FillShadowQuadIndices( uint16_t *indices );

	const Q_Vector &GetSunPosition() const { return sunPosition; }
	const Q_Vector &GetLightDirection() const { return lightDirection; }
	const Q_Color  &GetAmbientColour() const { return ambientColour; }
	const Q_Color  &GetDiffuseColour() const { return diffuseColour; }
	float			GetAmbientIntensity() const { return ambientIntensity; }
	float			GetDiffuseIntensity() const { return diffuseIntensity; }
	const Q_Color  &GetShadowColour() const { return shadowColour; }

	// The saved record (the time-of-day entry's version); false on a short write or read.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	// Every simulation field in a fixed order, as 32-bit words.
	uint32_t GetStateWords( uint32_t *out, uint32_t capacity ) const;

private:
	void CreateResources();
	void ReleaseResources();
	void SendLight() const;

	bool		  initialised;
	Q_Vector	  sunPosition;
	Q_Vector	  lightDirection;
	bool		  sunLight; // the render services hold a sun light
	Q_Color		  shadowColour;
	bool		  shadowsEnabled;
	float		  ambientIntensity;
	Q_Color		  ambientColour;
	Q_Color		  diffuseColour;
	float		  diffuseIntensity;
	bool		  started;
	uint8_t		  levelFlag;
	bool		  changing;
	float		  timeOfDay;
	float		  levelValue;
	float		  storedWords[2];
	float		  duskStart;
	float		  dusk;
	float		  duskEnd;
	float		  dawnStart;
	float		  dawn;
	float		  dawnEnd;
	float		  dayLength;
	float		  keyTimeA;
	float		  keyTimeB;
	float		  keyBlend;
	uint32_t	  changeDuration;
	uint32_t	  changeRemaining;
	uint32_t	  changeStartTime;
	uint32_t	  lastChangeUpdate;
	LevelLightKey keys[MAX_KEYS];
	uint32_t	  keyCount;
	float		  startAmbientIntensity;
	float		  startDiffuseIntensity;
	Q_ColorFloat  startAmbientColour;
	Q_ColorFloat  startDiffuseColour;
	float		  targetAmbientIntensity;
	float		  targetDiffuseIntensity;
	Q_ColorFloat  targetAmbientColour;
	Q_ColorFloat  targetDiffuseColour;
	float		  worldWidth;
	float		  worldHeight;
};

extern TimeOfDay g_TimeOfDay;

#endif
