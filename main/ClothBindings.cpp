/*
 * Hooks the cloth manager into the shell's and game initialisation's service tables, and clears
 * the same entries again on unbinding.
 */
#include "main/ClothBindings.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/ResourceArchives.h"
#include "render/cloth/Q_ClothManager.h"
#include "render/models/Q_ClothServices.h"

namespace {

void SetUpClothManager() {
	Q_ClothManager::Init( g_ResourceArchives[ARCHIVE_CLOTHS], g_ResourceArchives[ARCHIVE_MATERIALS], Q_ClothManager::VERTEX_FORMAT, false );
}

} // namespace

void BindCloth() {
	Q_ClothManager::InstallServices();
	AppShellServices &s = g_AppServices;
	s.setUpClothManager = SetUpClothManager;
	s.killClothManager = Q_ClothManager::Kill;
	s.setClothWind = []( const Q_Vector &wind ) { g_ClothWind = wind; };
	s.drawQueuedCloths = Q_ClothManager::DrawQueued;
	// Kill comes before the new set-up, so a game starts on a fresh manager; the option is read
	// after that, so a changed switch takes effect when the next game is initialised.
	g_GameInitServices.resetClothManager = [] {
		Q_ClothManager::Kill();
		SetUpClothManager();
		g_ClothEnabled = g_GameOptions.switches[GameOptions::SWITCH_CLOTH];
	};
}

void UnbindCloth() {
	AppShellServices &s = g_AppServices;
	s.setUpClothManager = nullptr;
	s.killClothManager = nullptr;
	s.setClothWind = nullptr;
	s.drawQueuedCloths = nullptr;
	g_GameInitServices.resetClothManager = nullptr;
	Q_ClothManager::UninstallServices();
}

void RestoreClothBuffers() {
	Q_ClothManager::ResetAll();
}
