#include "hud/GameMouse.h"

#include "database/DatLoader.h"

GameMouse g_GameMouse;

/*
================
GameMouse::Init
================
*/
bool GameMouse::Init() {
	Kill();
	for ( uint32_t kind = 0; kind < CURSOR_KINDS; kind++ ) {
		const NameTwoValueRecord *row = DatLoader::GetTable13Row( static_cast<int>( kind ) );
		if ( row == nullptr || !row->IsPresent() || row->value2 == 0 ) {
			continue;
		}
		cursors[kind] = Q_CursorManager::GetCursor( kind );
		sprites[kind] = Q_CursorSprite::Create( cursors[kind] );
		Q_CursorSprite *s = Q_CursorSprite::Get( sprites[kind] );
		if ( s == nullptr ) {
			Kill();
			return false;
		}
		s->Show();
		s->SetDepth( 0.0f );
	}
	initialised = true;
	return true;
}

/*
================
GameMouse::Kill
================
*/
void GameMouse::Kill() {
	for ( uint32_t kind = 0; kind < CURSOR_KINDS; kind++ ) {
		Q_CursorSprite::Destroy( sprites[kind] );
		sprites[kind] = nullptr;
		Q_CursorManager::ReleaseCursor( cursors[kind] );
		cursors[kind] = nullptr;
	}
	initialised = false;
}

uint32_t GameMouse::GetSpriteCount() const {
	uint32_t n = 0;
	for ( Q_CursorSpriteHandle s : sprites ) {
		n += s != nullptr ? 1 : 0;
	}
	return n;
}
