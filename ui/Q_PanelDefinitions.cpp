/*
 * Reads the fixed-layout records of five screen elements from a byte stream into definition
 * fields. Four of them share one path: the common part, a block whose fields are picked out by
 * byte offset, then the keys; these follow each other in the stream, so the order of the calls has
 * to stay. The tooltip reads a string and a block and has no keys. Block fields are assigned after
 * the whole block has arrived. The version decides the block layout of the progress bar and
 * whether some records are accepted at all.
 */
#include "base/Q_ByteReader.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_ScreenVersion.h"

/*
===============================================================================

	Slider

===============================================================================
*/

Q_SliderDefinition::Q_SliderDefinition() {
	Reset();
}

void Q_SliderDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	Vertical = 0;
	TrackLength = 1.0f;
	PositionCount = 100;
	ThumbWidth = 0.025f;
	ThumbHeight = 0.1f;
	ThumbOffset = 0.0f;
	TrackImageId = -1;
	ThumbImageId = -1;
	DraggedThumbImageId = -1;
}

uint32_t Q_SliderDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + BLOCK_SIZE + 4;
}

bool Q_SliderDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadCommon( file, version ) || !block.Read( file, BLOCK_SIZE ) ) {
		return false;
	}
	// Vertical is a single byte but the next field starts at 4, so bytes 1 to 3 are skipped. The
	// last field starts at 32 and takes 4 bytes, so the block must hold at least 36.
	Vertical = block.U8( 0 );
	TrackLength = block.F32( 4 );
	PositionCount = block.S32( 8 );
	ThumbWidth = block.F32( 12 );
	ThumbHeight = block.F32( 16 );
	ThumbOffset = block.F32( 20 );
	TrackImageId = block.S32( 24 );
	ThumbImageId = block.S32( 28 );
	DraggedThumbImageId = block.S32( 32 );
	return ReadKeys( file, version );
}

/*
===============================================================================

	Progress bar

	Up to 1.05 the block opens with the bar colour of every key.

===============================================================================
*/

Q_ProgressBarDefinition::Q_ProgressBarDefinition() {
	Reset();
}

void Q_ProgressBarDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	Vertical = 0;
	Reversed = 0;
	FilledImageId = -1;
	EmptyImageId = -1;
}

uint32_t Q_ProgressBarDefinition::GetBlockSize( float version ) {
	// The older block is 4 bytes longer for the colour in front. The f suffix matters: the float
	// nearest 1.06 lies slightly below the double 1.06, so a double constant would give a 1.06
	// record the 16-byte layout.
	return version >= 1.06f ? 12 : 16;
}

uint32_t Q_ProgressBarDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4;
}

bool Q_ProgressBarDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadCommon( file, version ) || !block.Read( file, GetBlockSize( version ) ) ) {
		return false;
	}
	// Moves the offsets past the leading colour: from 1.06 the images are at 4 and 8, before that
	// at 8 and 12, so the last one ends exactly at the block size of 12 or 16.
	const uint32_t p = version >= 1.06f ? 0 : 4;
	Vertical = block.U8( p );
	Reversed = block.U8( p + 1 );
	FilledImageId = block.S32( p + 4 );
	EmptyImageId = block.S32( p + 8 );
	if ( version < 1.06f ) {
		const Q_Color bar = block.Color( 0 );
		return ReadKeys( file, version, &bar, 0, 1 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Model view

===============================================================================
*/

Q_ModelViewDefinition::Q_ModelViewDefinition() {
	Reset();
}

void Q_ModelViewDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	Orientation = Q_Quaternion( 1.0f, 0.0f, 0.0f, 0.0f );
	ScaleX = 1.0f;
	ScaleY = 1.0f;
	ScaleZ = 1.0f;
	ModelId = -1;
	EmbeddedGroupId = -1;
	TargetTextureSlot = 0;
	TargetImageId = -1;
}

uint32_t Q_ModelViewDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + BLOCK_SIZE + 4;
}

bool Q_ModelViewDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	// Written as a negation so that a version that is not a number is refused too. Nothing has
	// been taken from the stream yet, and the Reset keeps values of an earlier Read from
	// surviving.
	if ( !( version >= 1.02f ) ) {
		Reset();
		return false;
	}
	if ( !ReadCommon( file, version ) || !block.Read( file, BLOCK_SIZE ) ) {
		return false;
	}
	Orientation = Q_Quaternion( block.F32( 0 ), block.F32( 4 ), block.F32( 8 ), block.F32( 12 ) );
	ScaleX = block.F32( 16 );
	ScaleY = block.F32( 20 );
	ScaleZ = block.F32( 24 );
	ModelId = block.S32( 28 );
	EmbeddedGroupId = block.S32( 32 );
	TargetTextureSlot = block.S32( 36 );
	TargetImageId = block.S32( 40 );
	return ReadKeys( file, version );
}

/*
===============================================================================

	Effect control

===============================================================================
*/

Q_EffectControlDefinition::Q_EffectControlDefinition() {
	Reset();
}

void Q_EffectControlDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	EffectId = -1;
	Orientation = Q_Quaternion( 1.0f, 0.0f, 0.0f, 0.0f );
}

uint32_t Q_EffectControlDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + BLOCK_SIZE + 4;
}

bool Q_EffectControlDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !( version >= 1.08f ) ) {
		Reset();
		return false;
	}
	if ( !ReadCommon( file, version ) || !block.Read( file, BLOCK_SIZE ) ) {
		return false;
	}
	// Here the id comes first, so the quaternion starts at 4 and the last field ends at byte 20.
	EffectId = block.S32( 0 );
	Orientation = Q_Quaternion( block.F32( 4 ), block.F32( 8 ), block.F32( 12 ), block.F32( 16 ) );
	return ReadKeys( file, version );
}

/*
===============================================================================

	Tooltip

===============================================================================
*/

Q_TooltipDefinition::Q_TooltipDefinition() {
	Reset();
}

// Copies field by field, so a field added to the definition has to be added here as well as in
// Reset and Read; left out, the target would keep its old value.
Q_TooltipDefinition &Q_TooltipDefinition::operator=( const Q_TooltipDefinition &o ) {
	if ( this == &o ) {
		return *this;
	}
	Text = o.Text;
	TooltipId = o.TooltipId;
	Placement = o.Placement;
	PositionX = o.PositionX;
	PositionY = o.PositionY;
	OffsetX = o.OffsetX;
	OffsetY = o.OffsetY;
	AutoSize = o.AutoSize;
	Width = o.Width;
	Height = o.Height;
	MaxWidth = o.MaxWidth;
	HorizontalAnchor = o.HorizontalAnchor;
	VerticalAnchor = o.VerticalAnchor;
	MarginX = o.MarginX;
	MarginY = o.MarginY;
	FadeInTime = o.FadeInTime;
	FadeOutTime = o.FadeOutTime;
	ShowDelay = o.ShowDelay;
	BackgroundColor = o.BackgroundColor;
	BackgroundImageId = o.BackgroundImageId;
	TextColor = o.TextColor;
	FontId = o.FontId;
	TextSize = o.TextSize;
	return *this;
}

void Q_TooltipDefinition::Reset() {
	Text.Clear();
	TooltipId = -1;
	Placement = 1;
	PositionX = 0.0f;
	PositionY = 0.0f;
	OffsetX = 0.0f;
	OffsetY = 0.0f;
	AutoSize = 1;
	Width = 0.0f;
	Height = 0.0f;
	MaxWidth = 1.0f;
	HorizontalAnchor = 0;
	VerticalAnchor = 0;
	MarginX = 0.0f;
	MarginY = 0.0f;
	FadeInTime = 0;
	FadeOutTime = 0;
	ShowDelay = 0;
	BackgroundColor = Q_Color( 0xFFFFFFFFu );
	BackgroundImageId = -1;
	TextColor = Q_Color( 0xFF000000u );
	FontId = -1;
	TextSize = 0.03f;
}

bool Q_TooltipDefinition::Read( Q_ByteReader &file, float version ) {
	// Done first so that a refused version leaves defaults and not the values of an earlier
	// record. If the string is read but the block is not, Text holds the new string while the
	// other fields stay at their defaults.
	Reset();
	Q_RecordBlock block;
	// The tests run left to right and stop at the first failure, so the version is settled before
	// the string and the block are read.
	if ( !( version >= 1.01f ) || !Q_IsScreenVersion( version ) || !file.ReadString( Text ) ||
		 !block.Read( file, BLOCK_SIZE ) ) {
		return false;
	}
	TooltipId = block.S32( 0 );
	Placement = block.S32( 4 );
	PositionX = block.F32( 8 );
	PositionY = block.F32( 12 );
	OffsetX = block.F32( 16 );
	OffsetY = block.F32( 20 );
	AutoSize = block.S32( 24 );
	Width = block.F32( 28 );
	Height = block.F32( 32 );
	MaxWidth = block.F32( 36 );
	HorizontalAnchor = block.S32( 40 );
	VerticalAnchor = block.S32( 44 );
	MarginX = block.F32( 48 );
	MarginY = block.F32( 52 );
	FadeInTime = block.S32( 56 );
	FadeOutTime = block.S32( 60 );
	ShowDelay = block.S32( 64 );
	BackgroundColor = block.Color( 68 );
	BackgroundImageId = block.S32( 72 );
	TextColor = block.Color( 76 );
	FontId = block.S32( 80 );
	TextSize = block.F32( 84 );
	return true;
}
