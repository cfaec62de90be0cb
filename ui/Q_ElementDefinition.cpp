#include "ui/Q_ElementDefinition.h"

#include "base/Q_ByteReader.h"
#include "ui/Q_ScreenVersion.h"

static const uint32_t kTrackFirstBlock = 8;
static const uint32_t kTrackLaterBlock = 4;
static const uint32_t kBindingMinimumSize = 8; // event code and action count

// Numbers the definitions of 1.00 and 1.01 files for the whole run.
static int32_t g_ElementUniqueIdCounter = 0;

/*
================
Q_ReadActions
================
*/
bool Q_ReadActions( Q_ByteReader &file, Q_ValueList<UiAction> &out ) {
	uint32_t count = 0;
	if ( !file.ReadCount( count, UI_ACTION_SIZE ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		UiAction action;
		if ( !file.ReadS32( action.Kind ) || !file.ReadS32( action.Label ) || !file.ReadS32( action.SoundId ) ) {
			return false;
		}
		out.Append( action );
	}
	return true;
}

/*
================
Q_ReadKeyCount
================
*/
bool Q_ReadKeyCount( Q_ByteReader &file, uint32_t &count ) {
	return file.ReadCount( count, Q_ELEMENT_KEY_SIZE_OLD );
}

/*
================
Q_RecordBlock
================
*/
bool Q_RecordBlock::Read( Q_ByteReader &file, uint32_t blockSize ) {
	if ( blockSize > MAX_SIZE || !file.ReadBytes( bytes, blockSize ) ) {
		size = 0;
		return false;
	}
	size = blockSize;
	return true;
}

uint8_t Q_RecordBlock::U8( uint32_t offset ) const {
	uint8_t		 v = 0;
	Q_ByteReader r( bytes + ( offset < size ? offset : size ), offset < size ? size - offset : 0 );
	r.ReadU8( v );
	return v;
}

uint32_t Q_RecordBlock::U32( uint32_t offset ) const {
	uint32_t	 v = 0;
	Q_ByteReader r( bytes + ( offset < size ? offset : size ), offset < size ? size - offset : 0 );
	r.ReadU32( v );
	return v;
}

float Q_RecordBlock::F32( uint32_t offset ) const {
	float		 v = 0.0f;
	Q_ByteReader r( bytes + ( offset < size ? offset : size ), offset < size ? size - offset : 0 );
	r.ReadFloat( v );
	return v;
}

/*
================
Q_ElementDefinition::Q_ElementDefinition
================
*/
Q_ElementDefinition::Q_ElementDefinition()
	: UniqueId( -1 ), Id( -1 ), Tag( 0 ), MouseTransparent( 0 ), FocusOrder( 0 ), TooltipId( -1 ), Children( 2, 2 ) {
	TextIds.Init( 4, 16 );
	EventBindings.Init( 1, 4 );
	ResetTrack();
}

/*
================
Q_ElementDefinition::~Q_ElementDefinition
================
*/
Q_ElementDefinition::~Q_ElementDefinition() {
	TextIds.Clear();
	EventBindings.Clear();
	Children.RemoveAll();
	Track.FreeBlocks();
}

/*
================
Q_ElementDefinition::operator=
================
*/
Q_ElementDefinition &Q_ElementDefinition::operator=( const Q_ElementDefinition &other ) {
	if ( this == &other ) {
		return *this;
	}
	UniqueId = other.UniqueId;
	Id = other.Id;
	Tag = other.Tag;
	MouseTransparent = other.MouseTransparent;
	FocusOrder = other.FocusOrder;
	TooltipId = other.TooltipId;
	TextIds = other.TextIds;
	EventBindings = other.EventBindings;
	return *this;
}

/*
================
Q_ElementDefinition::Reset
================
*/
void Q_ElementDefinition::Reset() {
	UniqueId = -1;
	Id = -1;
	Tag = 0;
	MouseTransparent = 0;
	FocusOrder = 0;
	TooltipId = -1;
	TextIds.Init( 4, 16 );
	EventBindings.Init( 1, 4 );
	ResetTrack();
}

/*
================
Q_ElementDefinition::ResetTrack
================
*/
void Q_ElementDefinition::ResetTrack() {
	Track.SetLooping( false );
	Track.Reset( 1.0f, kTrackFirstBlock, kTrackLaterBlock );
}

void Q_ElementDefinition::Evaluate( Q_ElementKey &, float ) {}

bool Q_ElementDefinition::AddKey( const Q_ElementKey &, float ) {
	return false;
}

void Q_ElementDefinition::RemoveKey( const Q_ElementKey * ) {}

bool Q_ElementDefinition::Read( Q_ByteReader &file, float version ) {
	return ReadCommon( file, version );
}

/*
================
Q_ElementDefinition::GetCommonMinimumSize
================
*/
uint32_t Q_ElementDefinition::GetCommonMinimumSize( float version ) {
	if ( version < 1.02f ) {
		return 5 + 16 + 4; // empty string, four words, text id count
	}
	if ( version < 1.03f ) {
		return 20 + 4;
	}
	if ( version < 1.05f ) {
		return 20 + 4 + 4;
	}
	return 24 + 4 + 4;
}

int32_t Q_ElementDefinition::TakeUniqueId() {
	return ++g_ElementUniqueIdCounter;
}

/*
================
Q_ElementDefinition::ReadCommon
================
*/
bool Q_ElementDefinition::ReadCommon( Q_ByteReader &file, float version ) {
	Reset();
	if ( !Q_IsScreenVersion( version ) ) {
		return false;
	}
	if ( version < 1.02f ) {
		// A name that nothing uses: skipped by its length, whatever its size.
		uint8_t	 encoding = 0;
		uint32_t length = 0;
		if ( !file.ReadU8( encoding ) || !file.ReadU32( length ) ||
			 !file.Skip( static_cast<uint64_t>( length ) * ( encoding == 0 ? 2u : 1u ) ) ) {
			return false;
		}
		UniqueId = TakeUniqueId();
	} else if ( !file.ReadS32( UniqueId ) ) {
		return false;
	}
	file.ReadS32( Id );
	file.ReadS32( Tag );
	if ( version >= 1.05f ) {
		uint8_t word[4];
		if ( file.ReadBytes( word, 4 ) ) {
			MouseTransparent = word[0];
		}
	}
	file.ReadS32( FocusOrder );
	file.ReadS32( TooltipId );
	uint32_t count = 0;
	if ( !file.ReadCount( count, 4 ) ) {
		return false;
	}
	TextIds.Init( count > 0 ? count : 1, 16 );
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t textId = 0;
		if ( !file.ReadU32( textId ) ) {
			return false;
		}
		TextIds.Append( textId );
	}
	if ( version < 1.03f ) {
		return true;
	}
	if ( !file.ReadCount( count, kBindingMinimumSize ) ) {
		return false;
	}
	EventBindings.Init( count > 0 ? count : 1, 4 );
	for ( uint32_t i = 0; i < count; i++ ) {
		EventBinding binding;
		if ( !file.ReadS32( binding.EventCode ) || !Q_ReadActions( file, binding.Actions ) ) {
			return false;
		}
		EventBindings.Append( binding );
	}
	return true;
}

/*
================
Q_ElementDefinition::LookupKeys
================
*/
bool Q_ElementDefinition::LookupKeys( float time, const Q_ElementKey *&current, const Q_ElementKey *&next, float &factor ) {
	void *a = nullptr, *b = nullptr;
	factor = Track.Lookup( time, &a, &b );
	current = static_cast<const Q_ElementKey *>( a );
	next = static_cast<const Q_ElementKey *>( b );
	return current != nullptr;
}

/*
================
Q_ElementDefinition::Evaluate helpers
================
*/
bool Q_ElementDefinition::EvaluatePosition( float time, Q_Vector &out ) {
	const Q_ElementKey *k, *n;
	float				f;
	if ( !LookupKeys( time, k, n, f ) ) {
		return false;
	}
	Q_ElementKey state;
	state.Interpolate( *k, n, f, 0 );
	out.x = state.Position.x;
	out.y = state.Position.y;
	out.z = state.Position.z;
	out.w = k->Position.w;
	return true;
}

bool Q_ElementDefinition::EvaluateSize( float time, float &width, float &height ) {
	const Q_ElementKey *k, *n;
	float				f;
	if ( !LookupKeys( time, k, n, f ) ) {
		return false;
	}
	Q_ElementKey state;
	state.Interpolate( *k, n, f, 0 );
	width = state.Width;
	height = state.Height;
	return true;
}

bool Q_ElementDefinition::EvaluateColor( float time, Q_Color &out ) {
	const Q_ElementKey *k, *n;
	float				f;
	if ( !LookupKeys( time, k, n, f ) ) {
		return false;
	}
	Q_ElementKey state;
	state.Interpolate( *k, n, f, 0 );
	out = state.Color;
	return true;
}

bool Q_ElementDefinition::EvaluateSecondaryColor( float time, Q_Color &out ) {
	const Q_ElementKey *k, *n;
	float				f;
	if ( !LookupKeys( time, k, n, f ) ) {
		return false;
	}
	Q_ElementKey state;
	state.Interpolate( *k, n, f, 0 );
	out = state.SecondaryColor;
	return true;
}

bool Q_ElementDefinition::EvaluateExtraColor( uint32_t index, float time, Q_Color &out ) {
	const Q_ElementKey *k, *n;
	float				f;
	if ( !LookupKeys( time, k, n, f ) || k->GetExtraColor( index ) == nullptr ) {
		return false;
	}
	const Q_Color *to = n != nullptr ? n->GetExtraColor( index ) : nullptr;
	if ( to == nullptr || f == 0.0f ) {
		out = *k->GetExtraColor( index );
	} else {
		out.Lerp( *k->GetExtraColor( index ), *to, f );
	}
	return true;
}
