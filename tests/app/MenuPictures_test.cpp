// What the menus show in the running sample game on the executable's bindings: a map's preview through an
// image control, the pictures of every screen's check boxes and sliders, and no game cursor in the menus.

#include "SampleGameFixture.h"

#include "effects/engine/Q_UVAnimation.h"
#include "hud/GameInterface.h"
#include "main/GameMouseBindings.h"
#include "menus/MapCatalogue.h"
#include "tools/SampleScreens.h"
#include "tools/SkirmishLevel.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ScreenTemplate.h"

namespace {

HQTEXTURE ShownTexture( const Q_ImageControl &image ) {
	InterfaceBatchKey key;
	image.GetPart().GetBatchKey( key );
	return key.texture;
}

// The UV animation of the index loads and lies on a texture.
::testing::AssertionResult PictureLoads( int32_t index ) {
	if ( index < 0 ) {
		return ::testing::AssertionFailure() << "no picture";
	}
	HQUVANIMATION		 h = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	const Q_UVAnimation *a = Q_UVAnimation::Get( h );
	const bool			 textured = a != nullptr && a->texture != nullptr;
	Q_UVAnimation::Release( h );
	if ( !textured ) {
		return ::testing::AssertionFailure() << "picture " << index << " does not load with a texture";
	}
	return ::testing::AssertionSuccess();
}

} // namespace

class MenuPicturesTest : public SampleGameTest {};

// The catalogue's preview of a map goes on an image control as a picture of the whole texture; two controls
// share one picture, none clears it, and the catalogue's end takes the picture with the texture.
TEST_F( MenuPicturesTest, TheMapPreviewShowsTheLevelsPictureUntilTheCatalogueGoes ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	MapCatalogue::Clear();
	Q_String file;
	file.AssignNarrow( SKIRMISH_LEVEL_NAME );
	const MapEntry *entry = MapCatalogue::EntryAt( MapCatalogue::IndexOfFile( file ) );
	ASSERT_NE( entry, nullptr );
	ASSERT_NE( entry->preview, nullptr ) << "the catalogue made the preview texture";

	Q_ImageControl image, other;
	const uint32_t used = Q_UVAnimation::GetUsedCount();
	MapCatalogue::ShowPreview( &image, entry->preview );
	MapCatalogue::ShowPreview( &other, entry->preview );
	EXPECT_EQ( ShownTexture( image ), entry->preview );
	EXPECT_EQ( ShownTexture( other ), entry->preview );
	EXPECT_EQ( Q_UVAnimation::GetUsedCount(), used + 1 ) << "one picture for the preview";
	const Q_UVAnimation *picture = image.GetAnimationDefinition();
	ASSERT_NE( picture, nullptr );
	EXPECT_FLOAT_EQ( picture->texelWidth, 1.0f / MapCatalogue::PREVIEW_SIDE );
	EXPECT_FLOAT_EQ( picture->texelHeight, 1.0f / MapCatalogue::PREVIEW_SIDE );
	EXPECT_FLOAT_EQ( picture->cellWidth, 1.0f );
	EXPECT_FLOAT_EQ( picture->cellHeight, 1.0f );

	MapCatalogue::ShowPreview( &other, nullptr );
	EXPECT_EQ( ShownTexture( other ), nullptr );
	EXPECT_EQ( other.GetAnimationDefinition(), nullptr );

	MapCatalogue::Clear();
	EXPECT_EQ( Q_UVAnimation::GetUsedCount(), used ) << "the picture went with its texture";
	EXPECT_EQ( ShownTexture( image ), nullptr ) << "a control left showing it shows no texture";
}

// Every check box and slider of the built screens draws its box and tick, track and knob from pictures on a
// texture: without them each draws a plain rectangle in its colour (white boxes on the set-up screens).
TEST_F( MenuPicturesTest, EveryCheckBoxAndSliderOfTheScreensHasItsPictures ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	std::vector<SampleScreen> entries, cards;
	std::string				  error;
	ASSERT_TRUE( BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) << error;
	uint32_t boxes = 0, sliders = 0;
	for ( const SampleScreen &s : entries ) {
		Q_ScreenTemplateHandle h = Q_ScreenTemplateManager::GetTemplate( static_cast<uint32_t>( s.entry ) );
		ASSERT_NE( h, nullptr ) << s.name;
		const Q_ScreenTemplate			   *t = Q_ScreenTemplateManager::Get( h );
		Q_List<Q_CheckBoxDefinition>::Node *c = nullptr;
		for ( const Q_CheckBoxDefinition *d = t->CheckBoxes.GetFirst( &c ); d != nullptr; d = t->CheckBoxes.GetNext( &c ) ) {
			EXPECT_TRUE( PictureLoads( d->BoxImageId ) ) << s.name << " check box box";
			EXPECT_TRUE( PictureLoads( d->CheckImageId ) ) << s.name << " check box tick";
			boxes++;
		}
		Q_List<Q_SliderDefinition>::Node *n = nullptr;
		for ( const Q_SliderDefinition *d = t->Sliders.GetFirst( &n ); d != nullptr; d = t->Sliders.GetNext( &n ) ) {
			EXPECT_TRUE( PictureLoads( d->TrackImageId ) ) << s.name << " slider track";
			EXPECT_TRUE( PictureLoads( d->ThumbImageId ) ) << s.name << " slider knob";
			EXPECT_TRUE( PictureLoads( d->DraggedThumbImageId ) ) << s.name << " slider dragged knob";
			sliders++;
		}
		Q_ScreenTemplateManager::ReleaseTemplate( h );
	}
	EXPECT_GT( boxes, 0u );
	EXPECT_GT( sliders, 0u );
}

// The game's cursor is drawn in a game; in the menus' plain and scene states, where the game mouse's frame does
// not move it and the menus draw their own pointer, it is not.
TEST_F( MenuPicturesTest, TheGameCursorIsNotDrawnInTheMenus ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const auto bound = g_GameInterfaceServices.isMenuFrameless;
	const auto queued = [] {
		const uint32_t before = g_InterfaceDrawList.GetCount();
		DrawGameMouseCursor();
		const uint32_t after = g_InterfaceDrawList.GetCount();
		g_InterfaceDrawList.RemoveAll();
		return after - before;
	};
	g_InterfaceDrawList.RemoveAll();
	g_GameInterfaceServices.isMenuFrameless = [] { return false; };
	EXPECT_EQ( queued(), 1u ) << "in the game";
	g_GameInterfaceServices.isMenuFrameless = [] { return true; };
	EXPECT_EQ( queued(), 0u ) << "in a plain or scene menu state";
	g_GameInterfaceServices.isMenuFrameless = bound;
}
