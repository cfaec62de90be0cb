#include "AppShellFixture.h"

#include "app/DisplayConfig.h"
#include "tools/SampleData.h"
#include "tools/SampleScreens.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_TextControl.h"
#include "ui/UiWindow.h"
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

// Every label of the game's screens fits its control, its text table's words at the font the screen names (a
// drop-down's every item as its head would show it), at 1024 x 768 and at 1280 x 1024 (the display state the game
// starts with, as the display page writes it): none is cut or runs outside.
TEST_F( AppShellTest, SampleScreenLabelsFitTheirControls ) {
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
	std::vector<SampleScreen> entries, cards;
	ASSERT_TRUE( BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) << error;
	EnterFolder();
	const struct {
		uint32_t width, height;
	} sizes[] = { { 1024, 768 }, { 1280, 1024 } };
	for ( const auto &size : sizes ) {
		ASSERT_TRUE( WriteVideoStateFile( { size.width, size.height, 32 } ) );
		ASSERT_TRUE( AppStartup( win::GetModuleHandle( nullptr ), window ) );
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		ASSERT_EQ( w, size.width );
		ASSERT_EQ( h, size.height );
		uint32_t labels = 0;
		for ( const SampleScreen &s : entries ) {
			UiWindow screen;
			ASSERT_TRUE( screen.Create( s.entry ) ) << s.name;
			screen.UpdateLayout();
			for ( auto *n = screen.GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
				const Q_Control *c = n->data;
				const uint32_t	 cut = c->GetClippedTextPixels();
				EXPECT_EQ( cut, 0u ) << s.name << ": control " << c->GetId() << " at " << size.width << " x "
									 << size.height << " loses " << cut << " pixels of its text";
				if ( const Q_TextControl *t = dynamic_cast<const Q_TextControl *>( c ) ) {
					labels += t->GetLines().empty() ? 0 : 1;
				}
			}
			screen.Unload();
		}
		EXPECT_GT( labels, 100u ); // the screens' words were laid out, not an empty table
		AppShutdown();
	}
}
