#ifndef EFFECTS_PROJECTILEENGINEADAPTER_H
#define EFFECTS_PROJECTILEENGINEADAPTER_H

#include <cstdint>

#include "effects/Q_ProjectileSystem.h"
#include "units/ProjectileEngine.h"

/*
===============================================================================

	SystemProjectileEngine

	The game's projectile engine over Q_ProjectileSystem: each behaviour the
	game installs at a hook becomes the system's callback of that slot. The
	definitions come from the system's definition table (the projectiles
	archive, bound with the resource caches) or from a caller's entries. The
	projectiles draw their models with the world model manager and create
	their effects in the main effect group.

===============================================================================
*/

class SystemProjectileEngine : public ProjectileEngine {
public:
	explicit SystemProjectileEngine( Q_ProjectileSystem &system );

	bool			  Init( Q_Random *random ) override;
	void			  Shutdown() override;
	void			  SetBehavior( int32_t hook, ProjectileBehavior *behavior ) override;
	int32_t			  Create( int32_t definition, const Q_Vector &start, const Q_Vector &target, uint32_t time ) override;
	EngineProjectile *Find( int32_t id ) override;
	void			  Destroy( int32_t id ) override;
	void			  Update( uint32_t time ) override;
	void			  Interpolate( uint32_t time ) override;
	void			  Render() override;
	void			  Reset() override;
	void			  RecomputeTrajectory( EngineProjectile &p ) override;
	bool			  GetImpactResponse( const EngineProjectile &p, int32_t material, ProjectileImpactView &out ) override;
	void			  AddToStateHash( StateHash &hash ) const override;
	// The system's saved block of the projectiles in flight.
	bool			  SaveState( Q_File &file ) const override;
	bool			  LoadState( Q_File &file ) override;
	bool			  SaveContinuation( Q_File &file ) const override;
	bool			  LoadContinuation( Q_File &file ) override;

	Q_ProjectileSystem &GetSystem() { return system; }

private:
	class Hook : public Q_ProjectileCallback {
	public:
		ProjectileBehavior *behavior = nullptr;
		void				Apply( Q_Projectile &p ) override;
	};

	Q_ProjectileSystem &system;
	Hook				hooks[Q_ProjectileSystem::NUM_SLOTS];
};

// Installs the engine over g_ProjectileSystem as g_ProjectileEngine (start-up, before the projectile manager).
void		  InstallProjectileEngine();
// The flying projectile of an engine id while g_ProjectileEngine is that engine; else null.
Q_Projectile *FindSystemProjectile( int32_t id );

#endif
