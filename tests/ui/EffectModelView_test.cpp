/*
 * Checks two controls that show 3D content inside interface windows: one that runs an effect and
 * one that shows a model. The effect control talks to a fake effect service whose log gives the
 * exact calls and their order. The model view is tested first on a tiny model with known hit
 * boxes, for picking and placement, and then on sample data, where the recorded device calls show
 * how a control group is drawn into a texture of the model. The model fixtures build from archives
 * up to windows, and windows go first when they are taken down.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "WindowFixtures.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/ModelWriters.h"
#include "tools/SampleData.h"
#include "ui/Q_EffectControl.h"
#include "ui/Q_ModelViewControl.h"
#include "tests/tools/SampleDataSet.h"

namespace {

namespace fs = std::filesystem;

/*
===============================================================================

	Effect control

===============================================================================
*/

// Effects are numbers; every call is logged. Id 9 cannot be had.
class FakeEffects : public Q_InterfaceEffects {
public:
	// Handles are running numbers from 1 cast to the pointer type and must not be dereferenced.
	// The request is logged even when it fails, and a failure uses up no number, so the log gives
	// a predictable name to every effect made.
	Q_InterfaceEffectHandle AcquireEffect( int32_t id ) override {
		Log( "acquire " + std::to_string( id ) );
		return id == 9 ? nullptr : reinterpret_cast<Q_InterfaceEffectHandle>( static_cast<uintptr_t>( ++made ) );
	}
	void ReleaseEffect( Q_InterfaceEffectHandle e ) override { Log( "release " + Name( e ) ); }
	void Restart( Q_InterfaceEffectHandle e, uint32_t t ) override { Log( "restart " + Name( e ) + " " + std::to_string( t ) ); }
	// Besides the log line the last value is kept, because the log names only the effect and says
	// nothing about where it was put.
	void SetPosition( Q_InterfaceEffectHandle e, const Q_Vector &v ) override {
		Log( "position " + Name( e ) );
		position = v;
	}
	void SetOrientation( Q_InterfaceEffectHandle e, const Q_Quaternion & ) override { Log( "orientation " + Name( e ) ); }
	void SetAlpha( Q_InterfaceEffectHandle e, float a ) override {
		Log( "alpha " + Name( e ) );
		alpha = a;
	}
	void Stop( Q_InterfaceEffectHandle e, uint32_t t ) override { Log( "stop " + Name( e ) + " " + std::to_string( t ) ); }
	void Kill( Q_InterfaceEffectHandle e, uint32_t t ) override { Log( "kill " + Name( e ) + " " + std::to_string( t ) ); }

	// Hands over the log and leaves it empty, so each expectation covers only the calls since the
	// last Take. Tests also call it just to discard the noise of their preparation.
	std::vector<std::string> Take() {
		std::vector<std::string> out;
		out.swap( log );
		return out;
	}
	// The reverse of the cast in AcquireEffect: the first handle made prints as "1".
	static std::string Name( Q_InterfaceEffectHandle e ) { return std::to_string( reinterpret_cast<uintptr_t>( e ) ); }
	void			   Log( const std::string &s ) { log.push_back( s ); }

	std::vector<std::string> log;
	uintptr_t				 made = 0;
	Q_Vector				 position;
	// Starts outside the range of an alpha, so a value that was never set cannot pass for one.
	float					 alpha = -1.0f;
};

typedef std::vector<std::string> Lines;

class EffectControlTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		Q_SetInterfaceEffects( &fake );
	}
	void TearDown() override {
		// The base goes down while the fake is still installed, so an effect let go there still
		// has a service to reach. The pointer is cleared afterwards, before the fake itself is
		// destroyed.
		WindowStackTest::TearDown();
		Q_SetInterfaceEffects( nullptr );
	}
	FakeEffects fake;
};

TEST_F( EffectControlTest, TheSameIdKeepsTheEffectAndANewOneReplacesIt ) {
	Q_EffectControl effect;
	// Setting the time first makes it visible in the restart, stop and kill lines, which carry the
	// control's current time.
	effect.SetCurrentTime( 700 );
	effect.SetEffect( 3 );
	EXPECT_EQ( fake.Take(), ( Lines{ "acquire 3", "restart 1 700", "position 1", "orientation 1", "alpha 1" } ) );
	effect.SetEffect( 3 );
	EXPECT_TRUE( fake.Take().empty() );
	// The old effect is released before the new one is acquired. The new one then gets the full
	// state again, because nothing carries over from one handle to the next.
	effect.SetEffect( 4 );
	EXPECT_EQ( fake.Take(), ( Lines{ "release 1", "acquire 4", "restart 2 700", "position 2", "orientation 2", "alpha 2" } ) );
	// Neither call gives the effect up: handle 2 is still held and is released only by the next
	// SetEffect.
	effect.Stop();
	effect.Kill();
	EXPECT_EQ( fake.Take(), ( Lines{ "stop 2 700", "kill 2 700" } ) );
	effect.SetEffect( 9 ); // cannot be had: no running effect, and nothing done to one
	effect.Stop();
	effect.Kill();
	effect.SetOrientation( Q_Quaternion() );
	EXPECT_EQ( fake.Take(), ( Lines{ "release 2", "acquire 9" } ) );
	EXPECT_EQ( effect.GetRunningEffect(), nullptr );
	// Nothing is held after the failed request, so neither the change to -1 nor the release of
	// resources may send a call.
	effect.SetEffect( -1 );
	effect.ReleaseResources();
	EXPECT_TRUE( fake.Take().empty() );
}

TEST_F( EffectControlTest, TheAlphaFollowsTheColourOfTheState ) {
	Q_EffectControl effect;
	effect.SetEffect( 1 );
	fake.Take();
	effect.SetColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.5f ) );
	// Colours hold 8 bits per channel, so 0.5 comes back as a neighbouring multiple of 1/255; the
	// tolerance is one such step.
	EXPECT_NEAR( fake.alpha, 0.5f, 1.0f / 255.0f );
	fake.Take();
	effect.SetSecondaryColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.2f ) );
	EXPECT_TRUE( fake.Take().empty() ) << "the secondary colour counts only while disabled";
	// Disabling only changes which colour counts. The effect keeps its alpha until a colour is set
	// again, which is why the same secondary colour is sent a second time below.
	effect.Disable();
	EXPECT_TRUE( fake.Take().empty() ) << "the next colour switches it";
	effect.SetSecondaryColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.2f ) );
	EXPECT_NEAR( fake.alpha, 0.2f, 1.0f / 255.0f );
	EXPECT_FALSE( effect.CanFocus() );
	EXPECT_TRUE( effect.Is3D() );
}

TEST_F( EffectControlTest, TheWindowBuildsItAndItsKeysMoveTheEffect ) {
	ProbeWindow		*w = Make( "w", "effect Id=7 EffectId=5 Orientation=1,0,0,0 key=0,0.2,0.4,0.1,0.1,0xFFFFFFFF,0xFF7F7F7F "
										"key=1,0.6,0.8,0.1,0.1,0x80FFFFFF,0xFF7F7F7F\n" );
	Q_EffectControl *effect = dynamic_cast<Q_EffectControl *>( w->FindControl( 7 ) );
	ASSERT_NE( effect, nullptr );
	EXPECT_EQ( effect->GetEffectId(), 5 );
	ASSERT_NE( effect->GetRunningEffect(), nullptr );
	// Halfway between the keys at 0 and 1: x is (0.2 + 0.6) / 2 = 0.4 and y is (0.4 + 0.8) / 2 =
	// 0.6. The alpha lies between 255 and 0x80 = 128, about 0.75.
	effect->ApplyAnimation( 0.5f );
	EXPECT_NEAR( fake.position.x, 0.4f, 1e-5f );
	EXPECT_NEAR( fake.position.y, 0.6f, 1e-5f );
	EXPECT_NEAR( fake.alpha, ( 1.0f + 128.0f / 255.0f ) / 2.0f, 2.0f / 255.0f );
	// The draw list is global, so it is emptied first to make the count speak for this one Draw.
	g_InterfaceDrawList.ClearNodes();
	w->Draw( false );
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 0u ) << "never drawn by the 2D passes";
	// Throws away the calls made by the animation, leaving the single release that Unload has to
	// cause.
	fake.Take();
	w->Unload();
	EXPECT_EQ( fake.Take(), Lines{ "release 1" } );
}

/*
===============================================================================

	Model view

===============================================================================
*/

// A model of two hit boxes of half extent 1, at x -2 and +2, and nothing to draw.
std::vector<uint8_t> TwoBoxModel() {
	ModelForm model;
	// Both boxes go into the same kind, in the order -2 then +2; the rectangle test depends on
	// that order. They cover x -3..-1 and 1..3, which leaves a gap of 2 around the origin.
	model.points.kinds.resize( 1 );
	for ( float x : { -2.0f, 2.0f } ) {
		AttachmentPointForm p;
		p.attachMode = 0;
		p.box = Q_OrientedBox( Q_Vector( x, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
		model.points.kinds[0].push_back( p );
	}
	ByteSink sink;
	WriteModel( sink, model );
	return sink.bytes;
}

// The interface over a models archive of the two-box model (entry 0); the camera 10 behind the origin,
// looking along +y with z up.
class ModelViewTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		SetFloatingPointMode();
		BuildSinCosTables();
		ASSERT_TRUE( Start() );
		// The random suffix keeps runs at the same time out of each other's directory.
		dir = fs::temp_directory_path() / ( "qz_model_view_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		ArchiveWriter			   writer;
		const std::vector<uint8_t> bytes = TwoBoxModel();
		// The only entry, so model id 0 finds it and any higher id finds nothing.
		writer.AddEntry( "TwoBoxes.mdl", bytes.data(), bytes.size() );
		ASSERT_TRUE( writer.Write( ( dir / "Models.ZAR" ).string() ) );
		// The archive has to be written before it is opened and opened before the interface
		// starts. Only the models slot is filled, which is enough for a model with nothing to
		// draw.
		InterfaceArchiveSet set;
		set.archives[MODEL_ARCHIVE_MODELS] = OpenArchive( EnginePathOf( dir / "Models.ZAR" ), false );
		ASSERT_NE( set.archives[MODEL_ARCHIVE_MODELS], nullptr );
		ASSERT_TRUE( WindowManager::InitInterface( set ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	}
	void TearDown() override {
		// The windows leave the manager before they are deleted, and are unloaded while the
		// interface and its model manager still exist.
		WindowManager::RemoveAllWindows();
		for ( ProbeWindow *w : windows ) {
			w->Unload();
			delete w;
		}
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		// The archives are closed before the directory goes, since Windows refuses to delete a
		// file that is normally open. With the error code a failed removal does not throw.
		CloseAllArchives();
		std::error_code ec;
		fs::remove_all( dir, ec );
		RecordingRasterizerTest::TearDown();
	}
	// A view of the model 10 ahead of the camera (the origin) filling the screen rectangle.
	Q_ModelViewControl *MakeView( int32_t modelId ) {
		// The window is owned by the windows list and freed in TearDown, so callers keep only the
		// control. Its key puts the view at x 0 and depth 10, which is the world origin for a
		// camera at y = -10.
		ProbeWindow		 *w = new ProbeWindow( log, "w" );
		Q_ScreenTemplate  t;
		std::string		  error;
		const std::string source = "modelview Id=1 ModelId=" + std::to_string( modelId ) +
								   " ScaleX=1 ScaleY=1 ScaleZ=1 Orientation=1,0,0,0 key=0,0,10,1,1,0xFFFFFFFF,0xFF7F7F7F\n";
		// EXPECT is used because the fatal ASSERT macros return without a value and so need a void
		// function. Callers check the returned pointer themselves.
		EXPECT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		EXPECT_TRUE( w->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		windows.push_back( w );
		w->Draw3DControls(); // the interface camera from the view
		Q_ModelViewControl *view = dynamic_cast<Q_ModelViewControl *>( w->FindControl( 1 ) );
		EXPECT_NE( view, nullptr );
		if ( view != nullptr ) {
			view->SetCurrentTime( 0 );
		}
		return view;
	}
	// The point of a world position in screen units.
	static void ScreenPoint( const Q_Vector &at, float &x, float &y ) {
		int32_t px = 0, py = 0;
		Q_Rasterizer::ProjectToScreen( at, px, py );
		// Half a pixel is added to aim at the pixel's centre, then the 320 x 240 size is divided
		// out: pixel 160 gives 160.5 / 320 = 0.5016.
		x = ( static_cast<float>( px ) + 0.5f ) / 320.0f;
		y = ( static_cast<float>( py ) + 0.5f ) / 240.0f;
	}

	fs::path				   dir;
	std::vector<std::string>   log;
	std::vector<ProbeWindow *> windows;
};

TEST_F( ModelViewTest, NoModelIsNeverDrawnOrHit ) {
	Q_ModelViewControl *view = MakeView( -1 );
	ASSERT_NE( view, nullptr );
	EXPECT_FALSE( view->HasModel() );
	EXPECT_FALSE( view->HitTest( 0.5f, 0.5f ) ) << "inside its screen rectangle";
	EXPECT_FALSE( view->IntersectsRect( 0.0f, 0.0f, 1.0f, 1.0f ) );
	// The render batch is global and may already hold items, so the count is compared with the one
	// before and not with 0.
	const uint32_t before = g_ModelManagerInterface.GetRenderBatch().GetItemCount();
	view->Draw();
	EXPECT_EQ( g_ModelManagerInterface.GetRenderBatch().GetItemCount(), before );
	// The archive holds entry 0 only. An id that cannot be loaded has to behave just like having
	// no model.
	Q_ModelViewControl *missing = MakeView( 5 ); // no such entry
	ASSERT_NE( missing, nullptr );
	EXPECT_FALSE( missing->HasModel() );
	EXPECT_FALSE( missing->HitTest( 0.5f, 0.5f ) );
	EXPECT_FALSE( missing->IntersectsRect( 0.0f, 0.0f, 1.0f, 1.0f ) );
}

TEST_F( ModelViewTest, ThePickRayMustMeetAHitBox ) {
	Q_ModelViewControl *view = MakeView( 0 );
	ASSERT_NE( view, nullptr );
	ASSERT_TRUE( view->HasModel() );
	ASSERT_EQ( view->GetHitBoxCount(), 2u );
	Q_OrientedBox box;
	ASSERT_TRUE( view->GetPlacedHitBox( 0, box ) );
	// The model's own box centre is at x -2, and the view stands at the origin with scale 1 and no
	// rotation, so the placed box has the same centre.
	EXPECT_NEAR( box.center.x, -2.0f, 1e-4f );
	EXPECT_NEAR( box.center.y, 0.0f, 1e-4f );
	struct Case {
		Q_Vector at;
		bool	 hit;
	};
	// With half extents of 1, z 0.5 is still inside the second box while z 3 is above the first.
	// The middle case lies within the outline of the whole model, so a single box around both
	// would wrongly count it as a hit.
	const Case cases[] = {
		{ Q_Vector( -2.0f, 0.0f, 0.0f ), true },
		{ Q_Vector( 2.0f, 0.0f, 0.5f ), true },
		{ Q_Vector( 0.0f, 0.0f, 0.0f ), false }, // between the boxes
		{ Q_Vector( -2.0f, 0.0f, 3.0f ), false },
	};
	for ( const Case &c : cases ) {
		float x = 0.0f, y = 0.0f;
		ScreenPoint( c.at, x, y );
		EXPECT_EQ( view->HitTest( x, y ), c.hit ) << c.at.x << " " << c.at.z;
	}
}

TEST_F( ModelViewTest, TheFirstBoxOutsideTheRectangleEndsTheTest ) {
	Q_ModelViewControl *view = MakeView( 0 );
	ASSERT_NE( view, nullptr );
	float lx, ly, rx, ry;
	ScreenPoint( Q_Vector( -2.0f, 0.0f, 0.0f ), lx, ly );
	ScreenPoint( Q_Vector( 2.0f, 0.0f, 0.0f ), rx, ry );
	// The second box lies outside this small rectangle, yet the answer is true: the first overlap
	// decides and the second box is not asked.
	EXPECT_TRUE( view->IntersectsRect( lx - 0.01f, ly - 0.01f, lx + 0.01f, ly + 0.01f ) ) << "the first box";
	EXPECT_FALSE( view->IntersectsRect( rx - 0.01f, ry - 0.01f, rx + 0.01f, ry + 0.01f ) )
		<< "the first box lies outside, though the second would overlap";
	EXPECT_TRUE( view->IntersectsRect( 0.0f, 0.0f, 1.0f, 1.0f ) );
}

TEST_F( ModelViewTest, DisablingKeepsTheLook ) {
	Q_ModelViewControl *view = MakeView( 0 );
	ASSERT_NE( view, nullptr );
	// The primary colour must survive both the disabling and the later secondary colour, unlike
	// the effect control, which switches over.
	view->SetColor( Q_Color( 0x80FF0000u ) );
	view->Disable();
	view->SetSecondaryColor( Q_Color( 0xFF00FF00u ) );
	EXPECT_EQ( view->GetView().color.value, 0x80FF0000u );
	EXPECT_FALSE( view->CanFocus() );
	view->SetPositionVector( Q_Vector( 1.0f, 10.0f, 0.0f, 1.0f ) );
	// The position is followed by a time step before the box is read. An x of 1 then moves the
	// first box from -2 to -1.
	view->SetCurrentTime( 10 );
	Q_OrientedBox box;
	view->GetPlacedHitBox( 0, box );
	EXPECT_NEAR( box.center.x, -1.0f, 1e-4f ) << "one along the camera's right axis";
}

} // namespace

namespace {

// The sample data's swordsman (model 1) and interface sheet (image 8, the whole of texture 60) on an
// 800 x 600 recording device.
class SampleModelViewTest : public RecordingRasterizerTest {
protected:
	// The sample data is copied once for the whole suite, since the tests only read it. That is
	// why the directory is static and is removed in TearDownTestSuite instead of after each test.
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_sample_model_view_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		// Replaces the base fixture's window. The new one is constructed first, and the assignment
		// then destroys the old one.
		window = std::make_unique<RasterizerTestWindow>( nullptr, 800, 600 );
		SetFloatingPointMode();
		BuildSinCosTables();
		ASSERT_TRUE( Start() );
		// A name's position is its slot in the archive set, so the order has to agree with the
		// MODEL_ARCHIVE constants used to read the set, as the texture table does below.
		const char		   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights", "Textures", "Effects", "Materials" };
		InterfaceArchiveSet set;
		for ( uint32_t i = 0; i < 7; i++ ) {
			set.archives[i] = Open( kinds[i] );
			ASSERT_NE( set.archives[i], nullptr ) << kinds[i];
		}
		// The texture table and the UV animations are ready before the interface starts, and so
		// before any window can load a model that uses them.
		Q_TextureManager::InitTable( 3152, set.archives[MODEL_ARCHIVE_TEXTURES] );
		Q_UVAnimation::SetSource( 1282, Open( "UVAs" ) );
		Q_UVAnimation::InitPool( 64 );
		ASSERT_TRUE( WindowManager::InitInterface( set ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 2.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	}
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		for ( ProbeWindow *w : windows ) {
			w->Unload();
			delete w;
		}
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		// The pool goes before the table of animations, and the archives that supplied the tables
		// are closed after all of them. The directory stays for the next test.
		Q_UVAnimation::KillPool();
		Q_UVAnimation::FreeTable();
		Q_TextureManager::FreeTable();
		CloseAllArchives();
		RecordingRasterizerTest::TearDown();
	}
	static Q_ArchiveHandle Open( const char *kind ) {
		return OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ), false );
	}
	// An image (unique id 1) embedded in the swordsman's view (unique id 2) through group 1.
	ProbeWindow *Make( const char *imageKey ) {
		ProbeWindow		 *w = new ProbeWindow( log, "w" );
		Q_ScreenTemplate  t;
		std::string		  error;
		// Members=1 means the unique id, which is the image's, and not Id=1, which is the model
		// view's. The image's key is left to the caller, so a test can choose the rectangle that
		// gets embedded.
		const std::string source = std::string( "image Id=2 ImageId=1 " ) + imageKey +
								   "\nmodelview Id=1 ModelId=1 EmbeddedGroupId=1 TargetImageId=8 TargetTextureSlot=0 ScaleX=1 "
								   "ScaleY=1 ScaleZ=1 Orientation=1,0,0,0 key=0,0,10,1,1,0xFFFFFFFF,0xFF7F7F7F\n"
								   "group GroupId=1 Members=1\n";
		EXPECT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		EXPECT_TRUE( w->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		windows.push_back( w );
		return w;
	}
	// The recorded operations of interest in order: T set target, R restore, V viewport, D draw.
	std::string Trace() {
		std::string out;
		// Reduces the recorded calls to one letter each, so an order can be compared as a string.
		// A clear shows as C, and going back to the frame buffer is one more set target call, so
		// it shows as a second T.
		for ( const gfx::Call &c : Calls().GetCalls() ) {
			switch ( c.op ) {
				case gfx::OP_SETRENDERTARGET: out += "T"; break;
				case gfx::OP_SETVIEWPORT: out += "V"; break;
				case gfx::OP_CLEAR: out += "C"; break;
				case gfx::OP_DRAWINDEXEDPRIMITIVE: out += "D"; break;
				default: break;
			}
		}
		return out;
	}

	static fs::path			   dir;
	std::vector<std::string>   log;
	std::vector<ProbeWindow *> windows;
};

fs::path SampleModelViewTest::dir;

TEST_F( SampleModelViewTest, TheRenderTargetIsMadeWhenTheDefinitionIsAppliedAndTheGroupIsDrawnIntoIt ) {
	ProbeWindow		   *w = Make( "key=0,0.1,0.1,0.2,0.2,0xFFFFFFFF,0xFF7F7F7F" );
	Q_ModelViewControl *view = dynamic_cast<Q_ModelViewControl *>( w->FindControl( 1 ) );
	ASSERT_NE( view, nullptr );
	ASSERT_TRUE( view->HasModel() );
	ASSERT_NE( view->GetRenderTarget(), nullptr ) << "built by the window: set, then applied";
	// Slot 0 is the TargetTextureSlot of the source: the model wears the very texture the group is
	// drawn into. The instance marks it as borrowed.
	EXPECT_EQ( view->GetInstance().GetTexture( 0 ), view->GetRenderTarget() );
	EXPECT_TRUE( view->GetInstance().IsTextureBorrowed( 0 ) );
	Q_Control *image = w->FindControl( 2 );
	ASSERT_NE( image, nullptr );
	EXPECT_TRUE( image->IsEmbedded() );
	InterfacePixelRect target;
	ASSERT_TRUE( view->GetTargetRect( target ) );
	const Q_Texture *sheet = Q_TextureManager::GetTextureObject( view->GetRenderTarget() );
	ASSERT_NE( sheet, nullptr );
	// The target image is the whole of its texture, so the rectangle ends exactly at the texture's
	// width and height.
	EXPECT_EQ( target.right, static_cast<int32_t>( sheet->GetWidth() ) );
	EXPECT_EQ( target.bottom, static_cast<int32_t>( sheet->GetHeight() ) );

	const Q_Viewport before = Q_Rasterizer::GetViewport();
	// Setting the blend state returns the previous one, which is the way to read it here: switch
	// it off, keep the answer and put it back at once.
	const bool		 blending = Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::EnableAlphaBlend( blending );
	WindowManager::PushWindow( w );
	WindowManager::UpdateWindows( 100 );
	g_InterfaceDrawList.ClearNodes();
	// Loading the model and making the target have issued device calls of their own; dropping them
	// makes the trace start with the frame.
	Calls().Clear();
	WindowManager::DrawWindows( 0 );
	// the target set and cleared, the group drawn in its rectangle, the frame buffer and viewport back, then
	// the model
	const std::string trace = Trace();
	EXPECT_EQ( trace.substr( 0, 6 ), "TCVDTV" ) << trace;
	EXPECT_NE( trace.find( 'D', 6 ), std::string::npos ) << "the model after the embedded group: " << trace;
	// The source rectangle is the image's on the 800 x 600 screen: left 0.1 * 800 = 80 and bottom
	// (0.1 + 0.2) * 600 = 180. A pixel of rounding is allowed.
	EXPECT_NEAR( g_InterfaceMapSourceRect.left, 80, 1 );
	EXPECT_NEAR( g_InterfaceMapSourceRect.bottom, 180, 1 );
	EXPECT_EQ( g_InterfaceMapTargetRect.right, target.right );
	EXPECT_EQ( Q_Rasterizer::GetViewport().width, before.width );
	EXPECT_EQ( Q_Rasterizer::GetViewport().height, before.height );
	// Sets the state it should already have, and the returned previous state tells whether the 3D
	// pass left it that way.
	EXPECT_EQ( Q_Rasterizer::EnableAlphaBlend( blending ), blending ) << "the 3D pass restores its states";
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 0u ) << "the embedded image is queued by no 2D pass";

	view->ReleaseResources();
	EXPECT_EQ( view->GetRenderTarget(), nullptr );
	EXPECT_FALSE( view->HasModel() );
}

TEST_F( SampleModelViewTest, AGroupWithoutExtentIsNotDrawnIntoTheView ) {
	// The image has a width of 0, and as the group's only member it gives the group the same
	// width.
	ProbeWindow *w = Make( "key=0,0.1,0.1,0,0.2,0xFFFFFFFF,0xFF7F7F7F" );
	WindowManager::PushWindow( w );
	WindowManager::UpdateWindows( 100 );
	Calls().Clear();
	WindowManager::DrawWindows( 0 );
	const std::string trace = Trace();
	// No viewport or draw comes between the clear and the return to the frame buffer. The target
	// is cleared all the same, and the one D that follows is the model itself.
	EXPECT_EQ( trace.substr( 0, 5 ), "TCTVD" ) << "cleared, nothing mapped: " << trace;
	UiControlGroup *group = w->FindControlGroup( 1 );
	ASSERT_NE( group, nullptr );
	EXPECT_EQ( group->Width, 0.0f );
}

} // namespace
