#include "AppShellFixture.h"

#include "tools/SampleData.h"
#include "tools/SampleScreens.h"
#include "ui/Q_InterfaceResources.h"
#include "tests/tools/SampleDataSet.h"

// With the built sample data the start-up binds the three interface caches to their archives, and every
// built screen entry and test card loads through the template cache, in two runs of one process.
TEST_F( AppShellTest, SampleScreensLoadThroughTheCache ) {
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
	std::vector<SampleScreen> entries, cards;
	ASSERT_TRUE( BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) << error;
	ASSERT_FALSE( entries.empty() );
	ASSERT_FALSE( cards.empty() );
	EnterFolder();
	for ( int run = 0; run < 2; run++ ) {
		ASSERT_TRUE( AppStartup( win::GetModuleHandle( nullptr ), window ) ) << "run " << run;
		EXPECT_EQ( Q_CursorManager::GetTableSize(), 85u );
		EXPECT_EQ( Q_FontManager::GetTableSize(), 4u );
		EXPECT_EQ( Q_ScreenTemplateManager::GetTableSize(), 79u );
		for ( const SampleScreen &s : entries ) {
			Q_ScreenTemplateHandle h = Q_ScreenTemplateManager::GetTemplate( static_cast<uint32_t>( s.entry ) );
			ASSERT_NE( h, nullptr ) << s.name;
			EXPECT_EQ( Q_ScreenTemplateManager::Get( h )->LayoutId, s.entry );
			Q_ScreenTemplateManager::ReleaseTemplate( h );
		}
		for ( const SampleScreen &c : cards ) {
			Q_String name;
			name.AssignNarrow( c.name.c_str() );
			Q_ScreenTemplateHandle h = Q_ScreenTemplateManager::GetCardTemplate( name );
			ASSERT_NE( h, nullptr ) << c.name;
			EXPECT_GT( Q_ScreenTemplateManager::Get( h )->GetControlCount(), 0u );
			Q_ScreenTemplateManager::ReleaseTemplate( h );
		}
		EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), Q_ScreenTemplateManager::POOL_SIZE );
		AppShutdown();
		EXPECT_EQ( Q_ScreenTemplateManager::GetTableSize(), 0u );
	}
}
