#include "hud/GameFonts.h"

#include "database/DatLoader.h"
#include "render/device/Q_Rasterizer.h"

GameFonts g_GameFonts;

// Without a display (the headless game) no text is drawn and no page texture can be made: nothing is loaded.
bool GameFonts::Load() {
	Release();
	if ( !Q_Rasterizer::IsInitialised() ) {
		return true;
	}
	for ( uint32_t i = 0; i < COUNT; i++ ) {
		const NameTwoValueRecord *row = DatLoader::GetTable15Row( static_cast<int>( i ) );
		if ( row == nullptr || !row->IsPresent() ) {
			continue;
		}
		fonts[i] = Q_FontManager::GetFont( i );
		if ( fonts[i] == nullptr ) {
			return false;
		}
	}
	return true;
}

void GameFonts::Release() {
	for ( Q_FontHandle &f : fonts ) {
		Q_FontManager::ReleaseFont( f );
		f = nullptr;
	}
}
