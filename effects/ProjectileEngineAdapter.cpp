/*
 * Puts the engine interface of the game over the projectile system, mostly by forwarding calls.
 * Behaviours take a detour: SetBehavior stores each one in a hook object, and the system calls
 * that hook, which passes the projectile on. Projectiles handed out as EngineProjectile are the
 * system's own Q_Projectile records, which is what the downcasts rely on.
 */
#include "effects/ProjectileEngineAdapter.h"

#include "effects/EffectInstanceManager.h"
#include "render/models/Q_ModelManager.h"
#include "units/ProjectileBehaviors.h"

namespace {
SystemProjectileEngine s_SystemEngine( g_ProjectileSystem );
}

void InstallProjectileEngine() {
	g_ProjectileEngine = &s_SystemEngine;
}

// While another engine is installed, its ids mean nothing to this system, so the lookup is not
// even tried.
Q_Projectile *FindSystemProjectile( int32_t id ) {
	return g_ProjectileEngine == &s_SystemEngine ? g_ProjectileSystem.FindProjectile( id ) : nullptr;
}

void SystemProjectileEngine::Hook::Apply( Q_Projectile &p ) {
	if ( behavior != nullptr ) {
		behavior->UpdateProjectile( p );
	}
}

SystemProjectileEngine::SystemProjectileEngine( Q_ProjectileSystem &s ) : system( s ) {}

bool SystemProjectileEngine::Init( Q_Random *random ) {
	system.Init( &g_ModelManagerWorld, random, &g_EffectInstanceManager.GetMainGroup() );
	// Empties the hooks, so a behaviour from before this Init is not called even through a slot
	// that still points at its hook.
	for ( Hook &h : hooks ) {
		h.behavior = nullptr;
	}
	return true;
}

void SystemProjectileEngine::Shutdown() {
	// The system goes first: its reset releases the projectiles in flight, and those may still
	// point at definitions.
	system.Shutdown();
	system.ClearDefinitions();
}

// Hook 7 and indices outside 0 to NUM_SLOTS - 1 are ignored without a report. A null behaviour
// also clears the system's callback for the slot.
void SystemProjectileEngine::SetBehavior( int32_t hook, ProjectileBehavior *behavior ) {
	if ( hook < 0 || hook >= Q_ProjectileSystem::NUM_SLOTS || hook == 7 ) {
		return;
	}
	hooks[hook].behavior = behavior;
	system.SetCallback( behavior != nullptr ? &hooks[hook] : nullptr, hook );
}

int32_t SystemProjectileEngine::Create( int32_t definition, const Q_Vector &start, const Q_Vector &target, uint32_t time ) {
	return system.CreateProjectile( start, definition, time, target );
}

EngineProjectile *SystemProjectileEngine::Find( int32_t id ) {
	return system.FindProjectile( id );
}

void SystemProjectileEngine::Destroy( int32_t id ) {
	system.RemoveProjectile( id );
}

void SystemProjectileEngine::Update( uint32_t time ) {
	system.Update( time );
}

void SystemProjectileEngine::Interpolate( uint32_t time ) {
	system.Advance( time );
}

void SystemProjectileEngine::Render() {
	system.Draw( true );
}

void SystemProjectileEngine::Reset() {
	system.Reset();
}

void SystemProjectileEngine::RecomputeTrajectory( EngineProjectile &p ) {
	system.ComputeLaunchVelocity( static_cast<Q_Projectile &>( p ) );
}

bool SystemProjectileEngine::GetImpactResponse( const EngineProjectile &p, int32_t material, ProjectileImpactView &out ) {
	const Q_Projectile &q = static_cast<const Q_Projectile &>( p );
	Q_ProjectileImpact	r;
	if ( !q.GetImpact( material, r ) ) {
		return false;
	}
	out.effect = r.effect;
	out.sound = r.sound;
	// The system's impact supplies effect and sound only; the volume is fixed at full.
	out.volume = 1.0f;
	return true;
}

void SystemProjectileEngine::AddToStateHash( StateHash &hash ) const {
	system.AddToStateHash( hash );
}

bool SystemProjectileEngine::SaveState( Q_File &file ) const {
	return system.Save( file );
}

bool SystemProjectileEngine::LoadState( Q_File &file ) {
	return system.Load( file );
}

bool SystemProjectileEngine::SaveContinuation( Q_File &file ) const {
	return system.SaveContinuation( file );
}

bool SystemProjectileEngine::LoadContinuation( Q_File &file ) {
	return system.LoadContinuation( file );
}
