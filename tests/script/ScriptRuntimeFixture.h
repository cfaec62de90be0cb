/*
 * Gives each test a started clock, a live script manager and scheduler, and an empty log, with the
 * working directory moved to the test program's folder so that the libraries are found. A test
 * loads a script with Load, advances the game with StepGame and reads g_ScriptTestLog. TearDown
 * undoes the directory change, so the tests do not depend on where they were started.
 */
#ifndef TESTS_SCRIPT_SCRIPTRUNTIMEFIXTURE_H
#define TESTS_SCRIPT_SCRIPTRUNTIMEFIXTURE_H

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GameClock.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"

// What the test libraries logged (tests/script/libs/ScriptTestLog.h).
extern std::vector<std::string> g_ScriptTestLog;

// The scripts' runtime over the test libraries in Scripts/ beside the test program; the clock steps 100 ms.
class ScriptRuntimeTest : public ::testing::Test {
protected:
	void SetUp() override {
		char self[PATH_MAX] = {};
		// readlink writes no terminator; the zeroed buffer and the byte held back supply it.
		ASSERT_GT( readlink( "/proc/self/exe", self, sizeof( self ) - 1 ), 0 );
		std::string folder( self );
		folder.resize( folder.rfind( '/' ) );
		ASSERT_NE( getcwd( previous, sizeof( previous ) ), nullptr );
		ASSERT_EQ( chdir( folder.c_str() ), 0 );
		// Must follow chdir, or the base directory would still name the old folder.
		RefreshBaseDirectory();
		SetFloatingPointMode();
		g_GameClock.Clear();
		g_GameClock.Start( 0, 100, false );
		ASSERT_TRUE( g_ScriptManager.Init() );
		ASSERT_TRUE( g_ScriptThreadScheduler.Init() );
		g_ScriptTestLog.clear();
	}

	void TearDown() override {
		g_ScriptManager.Kill();
		g_ScriptThreadScheduler.Kill();
		g_GameClock.Clear();
		EXPECT_EQ( chdir( previous ), 0 );
		RefreshBaseDirectory();
	}

	static Q_String Name( const char *text ) {
		Q_String s;
		s.AssignNarrow( text );
		return s;
	}

	BattleScriptInterface *Load( const char *name, bool setup ) {
		ScriptManager::LoadedScript *entry = g_ScriptManager.LoadScript( Name( name ), setup );
		return entry != nullptr ? entry->iface : nullptr;
	}

	// One simulation step: the clock, then the scripts.
	void StepGame() {
		// The clock moves before the scripts run, so the first Update sees game time 100.
		realNow += 100;
		g_GameClock.Step( realNow );
		g_ScriptManager.Update();
	}

	bool Logged( const char *text ) const {
		for ( const std::string &s : g_ScriptTestLog ) {
			if ( s == text ) {
				return true;
			}
		}
		return false;
	}

	uint32_t realNow = 0;
	char	 previous[PATH_MAX] = {};
};

#endif
