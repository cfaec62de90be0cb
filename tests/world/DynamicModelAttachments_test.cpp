#include <gtest/gtest.h>

#include <vector>

#include "world/DynamicModelAttachmentManager.h"
#include "world/VisualModel.h"

namespace {

// An attached model that records what it was handed; its unit's bone 3 carries flag bit 2.
class FakeAttachedModel : public VisualModel {
public:
	int32_t	 animation = -1;
	float	 opacity = -1.0f;
	Q_Vector scale;
	uint32_t time = 0;
	int32_t	 draws = 0;
	bool	 PlayAnimation( int32_t a, uint32_t, bool ) override {
		animation = a;
		return true;
	}
	void SetOpacity( float o ) override { opacity = o; }
	void SetScale( const Q_Vector &s ) override { scale = s; }
	void SetTransform( uint32_t t, const Q_Matrix & ) override { time = t; }
	void Draw( const Q_Material * ) override { draws++; }
};

int32_t					  s_Live;
std::vector<uint32_t>	  s_Dead;
std::vector<ObjectHandle> s_Fastened;

class Attachments : public ::testing::Test {
protected:
	void SetUp() override {
		s_Live = 0;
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
		s.getGameTime = [] { return 777u; };
		s.createModel = []( int32_t ) -> VisualModel * {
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
