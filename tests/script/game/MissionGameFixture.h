#ifndef TESTS_SCRIPT_GAME_MISSIONGAMEFIXTURE_H
#define TESTS_SCRIPT_GAME_MISSIONGAMEFIXTURE_H

// A mission script in a headless game of the sample data set: the data set with the script's library built once
// for a suite, a game started for each test, stepping up to a limit, and the scripts' saved section.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/headless/HeadlessGame.h"

class MissionGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	// The data set, with the library built as `library` copied in as Scripts/<script>_Demo.so.
	static void BuildData( const char *prefix, const char *library, const char *script ) {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, prefix );
		std::filesystem::create_directories( data / "Scripts" );
		std::filesystem::copy_file( library, data / "Scripts" / ( std::string( script ) + "_Demo.so" ) );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	// A two-player game of the level with the mission script, seed 11.
	void StartGame( const char *level, const char *script, uint32_t unitsPerPlayer, uint32_t stepLimit ) {
		maxSteps = stepLimit;
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = level;
		o.script = script;
		o.players = 2;
		o.unitsPerPlayer = unitsPerPlayer;
		o.seed = 11;
		o.stateHashing = false; // nothing here reads the state hash: not computed after every step
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		g_TurnController.gameOver = false;
	}
	void TearDown() override {
		game.Stop();
		g_TurnController.gameOver = false;
	}

	BattleScriptInterface *Mission() const { return g_ScriptManager.GetScriptByIndex( 0 ); }

	// Steps until the condition holds, at most until the step limit.
	template <typename F>
	bool StepUntil( F done ) {
		while ( !done() ) {
			if ( game.GetStepNumber() >= maxSteps || !game.Step() ) {
				return false;
			}
		}
		return true;
	}

	// The scripts' section of a saved game, through a file named after the stem and the process.
	static std::vector<uint8_t> SaveScripts( const char *stem ) {
		char path[96];
		std::snprintf( path, sizeof( path ), "%s_%d.bin", stem, static_cast<int>( getpid() ) );
		Q_String name;
		name.AssignNarrow( path );
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( name ) );
		EXPECT_TRUE( g_ScriptManager.Save( file ) );
		EXPECT_TRUE( file.Close() );
		std::ifstream		 in( path, std::ios::binary );
		std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( path );
		return bytes;
	}

	HeadlessGame game;
	uint32_t	 maxSteps = 0;
};

#endif
