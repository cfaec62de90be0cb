#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "tests/persist/RecordFiles.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/VisualModel.h"

namespace {

// An attached model that records what it was handed; its unit's bone 3 carries flag bit 2. Its saved record is
// the animation it plays and that animation's start.
class FakeAttachedModel : public VisualModel {
public:
	int32_t				 animation = -1;
	uint32_t			 animationStart = 0;
	std::vector<int32_t> started; // every animation started, in order
	float				 opacity = -1.0f;
	Q_Vector			 scale;
	uint32_t			 time = 0;
	int32_t				 draws = 0;
	bool				 PlayAnimation( int32_t a, uint32_t at, bool ) override {
		animation = a;
		animationStart = at;
		started.push_back( a );
		return true;
	}
	bool SaveRecord( Q_File &file ) const override {
		Q_ByteWriter out( file );
		out.WriteS32( animation );
		out.WriteU32( animationStart );
		return out.Flush();
	}
	bool LoadRecord( Q_File &file ) override {
		Q_ByteReader in( file );
		in.ReadS32( animation );
		in.ReadU32( animationStart );
		return in.IsOk();
	}
	void SetOpacity( float o ) override { opacity = o; }
	void SetScale( const Q_Vector &s ) override { scale = s; }
	void SetTransform( uint32_t t, const Q_Matrix & ) override { time = t; }
	void Draw( const Q_Material * ) override { draws++; }
};

int32_t					  s_Live;
std::vector<uint32_t>	  s_Dead;
std::vector<ObjectHandle> s_Fastened;
uint32_t				  s_Now;
bool					  s_ModelsFail;

class Attachments : public ::testing::Test {
protected:
	void SetUp() override {
		s_Live = 0;
		s_Now = 777;
		s_ModelsFail = false;
		s_Dead.clear();
		s_Fastened.clear();
		DynamicAttachmentServices &s = g_DynamicAttachmentServices;
		s = {};
		s.isUnitDeadOrIncapacitated = []( ObjectHandle u ) {
			for ( uint32_t d : s_Dead ) {
				if ( d == u.word ) {
					return true;
				}
			}
			return false;
		};
		s.findUnitBone = []( ObjectHandle, uint32_t mask ) { return mask == ( 1u << 2 ) ? 3 : -1; };
		s.appendToUnit = []( ObjectHandle u, DynamicModelAttachment * ) { s_Fastened.push_back( u ); };
		s.getGameTime = [] { return s_Now; };
		s.createModel = []( int32_t ) -> VisualModel * {
			if ( s_ModelsFail ) {
				return nullptr;
			}
			s_Live++;
			return new FakeAttachedModel();
		};
		s.releaseModel = []( VisualModel *m ) {
			s_Live--;
			delete m;
		};
		ASSERT_TRUE( g_DynamicModelAttachmentManager.Init() );
	}
	void TearDown() override {
		g_DynamicModelAttachmentManager.Kill();
		EXPECT_EQ( s_Live, 0 );
		g_DynamicAttachmentServices = {};
	}
	static std::vector<int32_t> FreeOrder() {
		std::vector<int32_t>			out;
		Q_List<DynamicModelAttachment> &l = g_DynamicModelAttachmentManager.GetFreeList();
		for ( Q_List<DynamicModelAttachment>::Node *n = l.GetHeadNode(); n != nullptr; n = n->next ) {
			out.push_back( n->data->GetIndex() );
		}
		return out;
	}
	static DynamicModelAttachment *Create( uint32_t unit = 5, int32_t bit = 2 ) {
		return g_DynamicModelAttachmentManager.CreateDynamicModelAttachment( bit, 40, Q_Vector( 1.0f, 1.0f, 1.0f ),
																			 ObjectHandle( unit ) );
	}
};

} // namespace

// The free records start in index order, are taken from the front and come back at the back; the 17th
// simultaneous request gets none and leaves the pool as it was.
TEST_F( Attachments, FreeOrderAndFullPool ) {
	std::vector<int32_t> expected;
	for ( int32_t i = 0; i < 16; i++ ) {
		expected.push_back( i );
	}
	EXPECT_EQ( FreeOrder(), expected );

	DynamicModelAttachment *first = Create();
	ASSERT_NE( first, nullptr );
	EXPECT_EQ( first->GetIndex(), 0 );
	EXPECT_EQ( first->GetBone(), 3 );
	EXPECT_EQ( first->GetModel(), 40 );
	EXPECT_EQ( first->GetStartTime(), 777u );
	EXPECT_EQ( first->GetUnit().word, 5u );
	EXPECT_EQ( static_cast<FakeAttachedModel *>( first->GetModelInstance() )->animation, 0 );
	EXPECT_EQ( s_Fastened.size(), 1u );

	first->Reset();
	g_DynamicModelAttachmentManager.Release( first );
	EXPECT_EQ( FreeOrder().back(), 0 );
	EXPECT_EQ( FreeOrder().front(), 1 );

	std::vector<int32_t> taken;
	for ( int32_t i = 0; i < 16; i++ ) {
		DynamicModelAttachment *a = Create();
		ASSERT_NE( a, nullptr );
		taken.push_back( a->GetIndex() );
	}
	EXPECT_EQ( taken.back(), 0 );
	EXPECT_EQ( taken.front(), 1 );
	EXPECT_EQ( Create(), nullptr );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), 16u );
	EXPECT_EQ( s_Live, 16 );

	// Releasing a record that is not in use changes nothing.
	DynamicModelAttachment stray( 3 );
	g_DynamicModelAttachmentManager.Release( &stray );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetFreeCount(), 0u );
}

// Refusals: a dead or incapacitated unit, and a model whose unit has no bone of the flag; the pool and the
// model count stay as they were.
TEST_F( Attachments, Refusals ) {
	s_Dead.push_back( 9 );
	struct {
		uint32_t unit;
		int32_t	 bit;
	} const cases[] = { { 9, 2 }, { 5, 4 }, { 5, -1 }, { 5, 40 } };
	for ( const auto &c : cases ) {
		EXPECT_EQ( Create( c.unit, c.bit ), nullptr ) << c.unit << " " << c.bit;
		EXPECT_EQ( g_DynamicModelAttachmentManager.GetFreeCount(), 16u );
		EXPECT_EQ( s_Live, 0 );
	}
	EXPECT_TRUE( s_Fastened.empty() );
	EXPECT_EQ( FreeOrder().front(), 0 );
}

// TakeByIndex moves a free record and refuses one in use; ReleaseAll leaves 16 reset records.
TEST_F( Attachments, TakeByIndexAndReleaseAll ) {
	DynamicModelAttachment *a = g_DynamicModelAttachmentManager.TakeByIndex( 7 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( a->GetIndex(), 7 );
	EXPECT_EQ( g_DynamicModelAttachmentManager.TakeByIndex( 7 ), nullptr );
	EXPECT_EQ( g_DynamicModelAttachmentManager.TakeByIndex( 16 ), nullptr );
	EXPECT_EQ( g_DynamicModelAttachmentManager.TakeByIndex( -1 ), nullptr );
	Create();
	Create();
	a->SetOpacity( 0.25f );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), 3u );

	g_DynamicModelAttachmentManager.ReleaseAll();
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetFreeCount(), 16u );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), 0u );
	EXPECT_EQ( s_Live, 0 );
	Q_List<DynamicModelAttachment> &l = g_DynamicModelAttachmentManager.GetFreeList();
	for ( Q_List<DynamicModelAttachment>::Node *n = l.GetHeadNode(); n != nullptr; n = n->next ) {
		EXPECT_EQ( n->data->GetModel(), -1 );
		EXPECT_EQ( n->data->GetModelInstance(), nullptr );
		EXPECT_EQ( n->data->GetBone(), -1 );
		EXPECT_FLOAT_EQ( n->data->GetOpacity(), 1.0f );
	}
}

// Update hands opacity, scale and the frame's time to the model; Draw draws it.
TEST_F( Attachments, UpdateAndDraw ) {
	DynamicModelAttachment *a = Create();
	a->SetOpacity( 0.4f );
	a->SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ) );
	a->Update( 1234, Q_Matrix() );
	a->Draw();
	const FakeAttachedModel *m = static_cast<FakeAttachedModel *>( a->GetModelInstance() );
	EXPECT_FLOAT_EQ( m->opacity, 0.4f );
	EXPECT_FLOAT_EQ( m->scale.x, 2.0f );
	EXPECT_EQ( m->time, 1234u );
	EXPECT_EQ( m->draws, 1 );
}

namespace {

class AttachmentSave : public Attachments {
protected:
	RecordFiles files;

	std::vector<uint8_t> Save() {
		return files.Save( []( Q_File &f ) { return g_DynamicModelAttachmentManager.SaveState( f ); } );
	}
	bool Load( const std::vector<uint8_t> &bytes ) {
		return files.Load( bytes, []( Q_File &f ) { return g_DynamicModelAttachmentManager.LoadState( f ); } );
	}
	static std::vector<int32_t> UsedOrder() {
		std::vector<int32_t>			out;
		Q_List<DynamicModelAttachment> &l = g_DynamicModelAttachmentManager.GetUsedList();
		for ( Q_List<DynamicModelAttachment>::Node *n = l.GetHeadNode(); n != nullptr; n = n->next ) {
			out.push_back( n->data->GetIndex() );
		}
		return out;
	}
	// Records 1 and 2 in use (0 went back), 2 on unit 6 with its own placement, playing animation 4 from 500.
	void Play() {
		DynamicModelAttachment *a = Create( 5 );
		Create( 5 );
		DynamicModelAttachment *c = Create( 6 );
		a->Reset();
		g_DynamicModelAttachmentManager.Release( a );
		c->SetOpacity( 0.5f );
		c->offset.Set( 0.25f, -1.0f, 2.0f );
		c->rotation = Q_Quaternion( 0.5f, 0.5f, -0.5f, 0.5f );
		c->GetModelInstance()->PlayAnimation( 4, 500, true );
	}
};

// Bytes of one entry: its index, the 72 bytes of the fields, the model's record (8 bytes here).
constexpr size_t ENTRY = 4 + 72 + 8;

} // namespace

// Saved and read into the pool as it stood at a level's end: the same records in the same used order, each on
// its unit's bone with its placement, a new model that started animation 0 at the load's time and then took
// the saved animation from its record; the units' lists get them again, and a second save writes equal bytes.
TEST_F( AttachmentSave, AnAttachmentComesBackOnItsBonePlayingItsAnimation ) {
	Play();
	const std::vector<uint8_t> bytes = Save();
	ASSERT_EQ( bytes.size(), 4 + 2 * ENTRY );

	g_DynamicModelAttachmentManager.ReleaseAll();
	Create( 9 ); // a record the load gives back first
	s_Fastened.clear();
	s_Now = 2000;
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( UsedOrder(), ( std::vector<int32_t>{ 1, 2 } ) );
	EXPECT_EQ( s_Live, 2 );
	ASSERT_EQ( s_Fastened.size(), 2u );
	EXPECT_EQ( s_Fastened[0].word, 5u );
	EXPECT_EQ( s_Fastened[1].word, 6u );

	DynamicModelAttachment *c = g_DynamicModelAttachmentManager.GetUsedList().GetHeadNode()->next->data;
	EXPECT_EQ( c->GetIndex(), 2 );
	EXPECT_EQ( c->GetUnit().word, 6u );
	EXPECT_EQ( c->GetBone(), 3 );
	EXPECT_EQ( c->GetModel(), 40 );
	EXPECT_EQ( c->GetStartTime(), 777u );
	EXPECT_FLOAT_EQ( c->GetOpacity(), 0.5f );
	EXPECT_FLOAT_EQ( c->GetScale().x, 1.0f );
	EXPECT_FLOAT_EQ( c->offset.y, -1.0f );
	EXPECT_FLOAT_EQ( c->rotation.y, -0.5f );
	const FakeAttachedModel *m = static_cast<const FakeAttachedModel *>( c->GetModelInstance() );
	EXPECT_EQ( m->started, ( std::vector<int32_t>{ 0 } ) ) << "animation 0 started as a new attachment's";
	EXPECT_EQ( m->animation, 4 ) << "then the saved animation from the record";
	EXPECT_EQ( m->animationStart, 500u );

	EXPECT_EQ( Save(), bytes );
	g_DynamicModelAttachmentManager.Kill();
	ASSERT_TRUE( g_DynamicModelAttachmentManager.Init() );
	ASSERT_TRUE( Load( bytes ) ) << "into a pool of a new program";
	EXPECT_EQ( Save(), bytes );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetFreeCount(), 14u );
}

// Refused, each leaving a whole pool of 16 and no model behind: an index outside 0 to 15, an index already
// taken, a record naming another index, a count past the pool, a value that is not finite, a model that cannot
// be made (reported with its id), and any cut.
TEST_F( AttachmentSave, DamagedRecordsAreRefused ) {
	Play();
	const std::vector<uint8_t> good = Save();
	struct Case {
		const char *name;
		size_t		offset;
		uint32_t	value;
	};
	const float nan = std::nanf( "" );
	uint32_t	nanWord;
	std::memcpy( &nanWord, &nan, 4 );
	const Case cases[] = {
		{ "index 16", 4, 16u },
		{ "index -1", 4, 0xFFFFFFFFu },
		{ "the second entry on the first's index", 4 + ENTRY, 1u },
		{ "a record naming another index", 8, 2u },
		{ "17 entries", 0, 17u },
		{ "a scale that is not finite", 4 + 4 + 16, nanWord },
		{ "an opacity that is not finite", 4 + 4 + 72 - 4, nanWord },
	};
	auto whole = [] { return g_DynamicModelAttachmentManager.GetFreeCount() + g_DynamicModelAttachmentManager.GetUsedCount() == 16u; };
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.offset, &c.value, 4 );
		EXPECT_FALSE( Load( bytes ) ) << c.name;
		EXPECT_TRUE( whole() ) << c.name;
		EXPECT_LE( static_cast<uint32_t>( s_Live ), g_DynamicModelAttachmentManager.GetUsedCount() ) << c.name;
	}
	for ( size_t cut : { size_t( 2 ), size_t( 6 ), size_t( 40 ), 4 + ENTRY - 1, good.size() - 1 } ) {
		std::vector<uint8_t> bytes( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( cut ) );
		EXPECT_FALSE( Load( bytes ) ) << "cut at " << cut;
		EXPECT_TRUE( whole() ) << "cut at " << cut;
	}
	s_ModelsFail = true;
	testing::internal::CaptureStderr();
	EXPECT_FALSE( Load( good ) );
	EXPECT_NE( testing::internal::GetCapturedStderr().find( "Model initialization failed: (40)" ), std::string::npos );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetFreeCount(), 16u );
	s_ModelsFail = false;
	ASSERT_TRUE( Load( good ) ) << "a good file reads after the refusals";
	EXPECT_EQ( Save(), good );
}
