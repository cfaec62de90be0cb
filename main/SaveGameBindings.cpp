#include "main/SaveGameBindings.h"

#include "app/GameInitialize.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"

void BindSaveGame() {
	g_GameInitServices.loadSection = []( GameSaveSection section ) { return LoadSavedGameSection( section ); };
	g_GameInitServices.finishSavedGame = FinishSavedGameLoad;
	RegisterRandomGeneratorsEntry();
}

void UnbindSaveGame() {
	g_GameInitServices.loadSection = nullptr;
	g_GameInitServices.finishSavedGame = nullptr;
	ClearContinuationEntries();
	ClearSaveSections();
}
