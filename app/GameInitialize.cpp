#include "app/GameInitialize.h"

std::atomic<uint8_t>	g_LoadingFlag( 0 );
std::atomic<float>		g_LoadProgress( 0.0f );
uint8_t					g_FirstStepPending = 0;

void GameInitialize( uintptr_t, uintptr_t ) {
	g_FirstStepPending = 1;
	g_LoadProgress = 1.0f;
	g_LoadingFlag = 0;
}

void GameEnd() {
}
