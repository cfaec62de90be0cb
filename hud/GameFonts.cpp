#include "hud/GameFonts.h"

#include "database/DatLoader.h"

GameFonts g_GameFonts;

bool GameFonts::Load() {
	Release();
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
