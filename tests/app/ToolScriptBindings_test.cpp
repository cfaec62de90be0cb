#include <gtest/gtest.h>

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "main/AppBindings.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"

namespace {

// The shell's bindings install the handler table, the event settings hook and the game behind the handlers,
// and take them away again.
TEST( ToolScriptBindings, TheShellInstallsTheHandlersTheirHookAndTheirGame ) {
	const Q_ModelEventReadHook savedHook = Q_GetModelEventReadHook();
	BindAppServices();
	ASSERT_NE( GetToolScriptGame(), nullptr );
	ASSERT_NE( g_GameInitServices.initToolScriptHandlers, nullptr );
	EXPECT_TRUE( g_GameInitServices.initToolScriptHandlers() );
	EXPECT_EQ( g_ToolScriptExecutor.GetTableSize(), 44u );
	ASSERT_NE( g_AppServices.registerToolScriptCallback, nullptr );
	g_AppServices.registerToolScriptCallback();
	EXPECT_EQ( Q_GetModelEventReadHook(), &ApplyAnimationEventSettings );

	// Without an owner the real game finds nothing to act on.
	const uint8_t finishDeath[4] = { 16, 0, 0, 0 };
	EXPECT_EQ( g_ToolScriptExecutor.Execute( finishDeath, 4, nullptr, TOOLSCRIPT_FROM_STEP ), 0 );
	EXPECT_EQ( GetToolScriptGame()->GetOwnerKind( nullptr ), TSOWNER_NONE );

	ASSERT_NE( g_AppServices.killToolScriptHandlers, nullptr );
	g_AppServices.killToolScriptHandlers();
	EXPECT_EQ( g_ToolScriptExecutor.GetTableSize(), 0u );
	UnbindAppServices();
	EXPECT_EQ( GetToolScriptGame(), nullptr );
	EXPECT_EQ( g_GameInitServices.initToolScriptHandlers, nullptr );
	Q_SetModelEventReadHook( savedHook );
}

} // namespace
