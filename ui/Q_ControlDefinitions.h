/*
 * Declares the in-memory records that the controls of an interface file are read into, one class
 * per kind, and the record of a window's tooltip. The button extends the text and the combo box
 * the list; the other controls build straight on Q_ElementDefinition, each through
 * Q_KeyedDefinition with its own key type. Code holding a control by its base works through the
 * virtual GetType, Reset and Read, with the format version passed to Read. The static size
 * functions need no object, so they can be asked before one is made. Assignment copies a whole
 * definition.
 */
#ifndef UI_Q_CONTROLDEFINITIONS_H
#define UI_Q_CONTROLDEFINITIONS_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "ui/Q_ElementDefinition.h"

/*
===============================================================================

	The definition of every control kind

	Each record is the common part (Q_ElementDefinition.h), the kind's block
	read in one piece, the kind's following parts, then the u32 key count
	and the keys. Blocks change with the format version; fields a version
	lacks keep their defaults, unused bytes are ignored and values are kept
	as read. Before 1.06 keys carry no extra colours: the colours the block
	holds for them are copied into every key read after it.

	Control types: 0 image, 1 button, 2 text, 3 edit, 4 list box, 5 table,
	6 combo box, 7 scroll bar (only inside list boxes, tables and combo
	boxes), 8 check box, 9 slider, 10 option list, 11 progress bar, 12 model
	view, 13 effect. `GetMinimumSize` is the smallest record of the version,
	by which a list's count is bounded before its pool is allocated.

===============================================================================
*/

enum controlType_t {
	// The values are spelled out because they are the type numbers of the format and what GetType
	// returns. A new kind takes the next free number; the existing ones must not shift.
	CONTROL_IMAGE = 0,
	CONTROL_BUTTON = 1,
	CONTROL_TEXT = 2,
	CONTROL_EDIT = 3,
	CONTROL_LIST = 4,
	CONTROL_TABLE = 5,
	CONTROL_COMBO = 6,
	CONTROL_SCROLL_BAR = 7,
	CONTROL_CHECK_BOX = 8,
	CONTROL_SLIDER = 9,
	CONTROL_OPTION_LIST = 10,
	CONTROL_PROGRESS_BAR = 11,
	CONTROL_MODEL_VIEW = 12,
	CONTROL_EFFECT = 13
};

// The last argument goes with the key type: 0 with the plain Q_ElementKey, 2 with Q_ElementKey2C,
// 4 with Q_ElementKey4C. The two have to be changed together.
class Q_ImageDefinition : public Q_KeyedDefinition<Q_ElementKey, Q_ElementDefinition, 0> {
public:
	int32_t ImageId;

	// The fields of the control classes have no initialisers, so a new one must be given its
	// default in the source file. Without that, a version whose block lacks the field would leave
	// it indeterminate.
	Q_ImageDefinition();
	// Copies base and members one by one, which is enough while every member copies itself. A raw
	// owned pointer would need what Q_TableDefinition declares.
	Q_ImageDefinition &operator=( const Q_ImageDefinition & ) = default;
	int32_t			   GetType() const override { return CONTROL_IMAGE; }
	void			   Reset() override;
	bool			   Read( Q_ByteReader &file, float version ) override;
	static uint32_t	   GetMinimumSize( float version );
};

// Also the base of the button, so a change to these fields or their defaults reaches both kinds.
class Q_TextDefinition : public Q_KeyedDefinition<Q_ElementKey2C, Q_ElementDefinition, 2> {
public:
	int32_t TextId;
	int32_t HorizontalAlignment;
	int32_t VerticalAlignment;
	float	TextSize;
	float	HorizontalMargin;
	float	VerticalMargin;
	float	OffsetX;
	float	OffsetY;
	int32_t BackgroundImageId;
	int32_t FontId;
	// Flags keep the byte that was read, which need not be 1, so test them for non-zero and do not
	// compare them with 1.
	uint8_t FitToHeight;
	uint8_t WordWrap;

	Q_TextDefinition();
	Q_TextDefinition &operator=( const Q_TextDefinition & ) = default;
	int32_t			  GetType() const override { return CONTROL_TEXT; }
	void			  Reset() override;
	bool			  Read( Q_ByteReader &file, float version ) override;
	// The block is read in one piece, so a wrong size for a version would shift everything after
	// it, down to the key count and the keys.
	static uint32_t	  GetBlockSize( float version );
	static uint32_t	  GetMinimumSize( float version );

protected:
	// The text fields of a text or button block: `base` is where TextId lies, `late` is added to the
	// offsets after the margins (the offsets and image of older blocks).
	void TakeTextFields( const Q_RecordBlock &block, float version, uint32_t base );
};

// Q_TextDefinition is itself a Q_KeyedDefinition, so a button object contains that layer twice. A
// member both layers declare means the outer one when named through a button, but the inner one
// inside Q_TextDefinition's own code.
class Q_ButtonDefinition : public Q_KeyedDefinition<Q_ElementKey2C, Q_TextDefinition, 2> {
public:
	uint8_t HoverHighlight;
	uint8_t PressShift;
	uint8_t Toggle;
	uint8_t KeepImageOnHover;
	float	PressOffsetX;
	float	PressOffsetY;
	float	PressScaleX;
	float	PressScaleY;
	Q_Color HighlightColor;
	int32_t PressedImageId;
	int32_t HoverImageId;
	int32_t PressedHoverImageId;

	Q_ButtonDefinition();
	Q_ButtonDefinition &operator=( const Q_ButtonDefinition & ) = default;
	// Without this override a button would report the inherited CONTROL_TEXT.
	int32_t				GetType() const override { return CONTROL_BUTTON; }
	void				Reset() override;
	bool				Read( Q_ByteReader &file, float version ) override;
	static uint32_t		GetBlockSize( float version );
	// Hides the text's function of the same name. Being static, it is picked by the class named in
	// the call and not by the object, so a button asked as Q_TextDefinition gives the text's size.
	static uint32_t		GetMinimumSize( float version );
};

class Q_EditDefinition : public Q_KeyedDefinition<Q_ElementKey2C, Q_ElementDefinition, 2> {
public:
	Q_Color SelectionColor;
	Q_Color CaretColor;
	float	SelectionHeight;
	float	CaretHeight;
	float	HorizontalMargin;
	float	VerticalMargin;
	uint8_t Password;
	int32_t MaxLength;
	float	TextSize;
	int32_t BackgroundImageId;
	int32_t SelectionImageId;
	int32_t CaretImageId;
	int32_t FontId;

	Q_EditDefinition();
	Q_EditDefinition &operator=( const Q_EditDefinition & ) = default;
	int32_t			  GetType() const override { return CONTROL_EDIT; }
	void			  Reset() override;
	bool			  Read( Q_ByteReader &file, float version ) override;
	static uint32_t	  GetBlockSize( float version );
	static uint32_t	  GetMinimumSize( float version );
};

// The box and the check mark have separate sizes and images, and nothing here ties one to the
// other.
class Q_CheckBoxDefinition : public Q_KeyedDefinition<Q_ElementKey2C, Q_ElementDefinition, 2> {
public:
	uint8_t BoxOnLeft;
	int32_t TextId;
	float	TextSize;
	float	Spacing;
	float	BoxWidth;
	float	BoxHeight;
	float	CheckWidth;
	float	CheckHeight;
	int32_t BoxImageId;
	int32_t CheckImageId;
	int32_t FontId;
	uint8_t FitToWidth;

	Q_CheckBoxDefinition();
	Q_CheckBoxDefinition &operator=( const Q_CheckBoxDefinition & ) = default;
	int32_t				  GetType() const override { return CONTROL_CHECK_BOX; }
	void				  Reset() override;
	bool				  Read( Q_ByteReader &file, float version ) override;
	static uint32_t		  GetBlockSize( float version );
	static uint32_t		  GetMinimumSize( float version );
};

class Q_OptionListDefinition : public Q_KeyedDefinition<Q_ElementKey2C, Q_ElementDefinition, 2> {
public:
	int32_t				  ItemsPerColumn;
	uint8_t				  BulletsOnLeft;
	float				  ItemWidth;
	float				  ItemHeight;
	float				  BulletWidth;
	float				  BulletHeight;
	float				  HighlightWidth;
	float				  HighlightHeight;
	float				  MarginX;
	float				  MarginY;
	float				  ColumnSpacing;
	float				  RowSpacing;
	float				  BulletSpacing;
	float				  TextSize;
	int32_t				  BackgroundImageId;
	int32_t				  BulletImageId;
	int32_t				  HighlightImageId;
	int32_t				  FontId;
	uint8_t				  FitToWidth;
	// Varies in length, so it cannot be part of the fixed block. The ids are unsigned here, unlike
	// the signed TextId of other kinds, so a test for below 0 never holds.
	Q_ValueList<uint32_t> ItemTextIds;

	Q_OptionListDefinition();
	Q_OptionListDefinition &operator=( const Q_OptionListDefinition & ) = default;
	int32_t					GetType() const override { return CONTROL_OPTION_LIST; }
	void					Reset() override;
	bool					Read( Q_ByteReader &file, float version ) override;
	static uint32_t			GetBlockSize( float version );
	static uint32_t			GetMinimumSize( float version );
};

// A full keyed element with a common part and keys of its own, although lists and tables hold it
// by value as a member.
class Q_ScrollBarDefinition : public Q_KeyedDefinition<Q_ElementKey, Q_ElementDefinition, 0> {
public:
	// The ten four-byte fields take 40 bytes, which leaves 4 for the two flags.
	static constexpr uint32_t BLOCK_SIZE = 44;

	uint8_t Vertical;
	uint8_t SnapToStep;
	float	ArrowLength;
	float	ThumbLength;
	float	Thickness;
	int32_t TrackImageId;
	int32_t BackArrowImageId;
	int32_t ForwardArrowImageId;
	int32_t ThumbImageId;
	int32_t BackArrowPressedImageId;
	int32_t ForwardArrowPressedImageId;
	int32_t ThumbPressedImageId;

	Q_ScrollBarDefinition();
	Q_ScrollBarDefinition &operator=( const Q_ScrollBarDefinition & ) = default;
	int32_t				   GetType() const override { return CONTROL_SCROLL_BAR; }
	void				   Reset() override;
	bool				   Read( Q_ByteReader &file, float version ) override;
	static uint32_t		   GetMinimumSize( float version );
};

// Also the base of the combo box, which thereby gets the item ids and both scroll bars.
class Q_ListDefinition : public Q_KeyedDefinition<Q_ElementKey4C, Q_ElementDefinition, 4> {
public:
	uint8_t				  ScrollBarOnLeft;
	uint8_t				  WrappedText;
	uint8_t				  SelectOnHover;
	uint8_t				  MultipleSelection;
	float				  HorizontalMargin;
	float				  VerticalMargin;
	float				  TextSize;
	float				  LineHeight;
	int32_t				  HorizontalAlignment;
	int32_t				  VerticalAlignment;
	int32_t				  BackgroundImageId;
	int32_t				  HighlightImageId;
	int32_t				  FontId;
	Q_ValueList<uint32_t> ItemTextIds;
	// Both bars exist in every list object, whatever the record holds. They have to be reset with
	// their owner, or a list used again would keep the bars of its previous record.
	Q_ScrollBarDefinition VerticalScrollBar;
	Q_ScrollBarDefinition HorizontalScrollBar;

	Q_ListDefinition();
	Q_ListDefinition &operator=( const Q_ListDefinition & ) = default;
	int32_t			  GetType() const override { return CONTROL_LIST; }
	void			  Reset() override;
	bool			  Read( Q_ByteReader &file, float version ) override;
	static uint32_t	  GetBlockSize( float version );
	static uint32_t	  GetMinimumSize( float version );
};

// Adds a layer of Q_ElementKey4C2 keys over the list's layer of Q_ElementKey4C keys. HeadTextSize,
// HeadFontId and HeadBackgroundImageId stand beside the inherited TextSize, FontId and
// BackgroundImageId, and setting one of a pair leaves the other as it is.
class Q_ComboDefinition : public Q_KeyedDefinition<Q_ElementKey4C2, Q_ListDefinition, 2> {
public:
	uint8_t OpensUpward;
	uint8_t ButtonOnLeft;
	uint8_t ShiftPressedButton;
	float	HeadTextSize;
	float	MaxListHeight;
	float	HeadHorizontalMargin;
	float	HeadVerticalMargin;
	float	ButtonWidth;
	float	ButtonHeight;
	int32_t HeadBackgroundImageId;
	int32_t ButtonImageId;
	int32_t PressedButtonImageId;
	int32_t HeadFontId;

	Q_ComboDefinition();
	Q_ComboDefinition &operator=( const Q_ComboDefinition & ) = default;
	int32_t			   GetType() const override { return CONTROL_COMBO; }
	void			   Reset() override;
	bool			   Read( Q_ByteReader &file, float version ) override;
	static uint32_t	   GetBlockSize( float version );
	static uint32_t	   GetMinimumSize( float version );
};

// A column of a table, 16 bytes in files; of the 4-byte sortable word only the first byte counts.
struct TableColumn {
	// Four words of 4 bytes, so 3 columns take 48 bytes. Sortable is a single byte in memory, so
	// measure file data by this constant and not by adding up the members.
	static constexpr uint32_t FILE_SIZE = 16;

	// These initialisers run for each element of a new TableColumn array, so no column starts
	// indeterminate. The default colour is opaque black.
	int32_t CaptionTextId = -1;
	Q_Color CaptionColor = Q_Color( 0xFF000000u );
	uint8_t Sortable = 1;
	int32_t Alignment = 1;
};

class Q_TableDefinition : public Q_KeyedDefinition<Q_ElementKey6C, Q_ElementDefinition, 6> {
public:
	float				  HeaderHeight;
	float				  CaptionTextSize;
	float				  RowHeight;
	float				  CellTextSize;
	float				  HorizontalMargin;
	float				  VerticalMargin;
	int32_t				  ColumnGap;
	float				  SortArrowWidth;
	float				  SortArrowHeight;
	float				  SortArrowMargin;
	float				  ReservedSize;
	uint8_t				  ReservedFlag;
	uint8_t				  ColumnStepScrolling;
	uint8_t				  NoRowSelection;
	int32_t				  BackgroundImageId;
	int32_t				  HeaderImageId;
	int32_t				  SeparatorImageId;
	int32_t				  HighlightImageId;
	int32_t				  SortArrowUpImageId;
	int32_t				  SortArrowDownImageId;
	int32_t				  FontId;
	// An array owned by this object. ColumnCount is the only record of its length, so the two must
	// change together.
	TableColumn			 *Columns;
	uint32_t			  ColumnCount;
	Q_ScrollBarDefinition VerticalScrollBar;
	Q_ScrollBarDefinition HorizontalScrollBar;

	Q_TableDefinition();
	// The base destructor is virtual, so deleting a table through a base pointer still runs this
	// one.
	~Q_TableDefinition() override;
	// A defaulted assignment would copy the Columns pointer and leave two tables owning one array.
	// As this one has its own body, check it whenever a field is added above.
	Q_TableDefinition &operator=( const Q_TableDefinition &other );
	int32_t			   GetType() const override { return CONTROL_TABLE; }
	void			   Reset() override;
	bool			   Read( Q_ByteReader &file, float version ) override;
	static uint32_t	   GetBlockSize( float version );
	static uint32_t	   GetMinimumSize( float version );

private:
	// Wherever Columns is replaced, the old array has to be released first or it leaks.
	void FreeColumns();
};

class Q_SliderDefinition : public Q_KeyedDefinition<Q_ElementKey, Q_ElementDefinition, 0> {
public:
	// Eight four-byte fields make 32 bytes, which leaves 4 for Vertical.
	static constexpr uint32_t BLOCK_SIZE = 36;

	uint8_t Vertical;
	float	TrackLength;
	int32_t PositionCount;
	float	ThumbWidth;
	float	ThumbHeight;
	float	ThumbOffset;
	int32_t TrackImageId;
	int32_t ThumbImageId;
	int32_t DraggedThumbImageId;

	Q_SliderDefinition();
	Q_SliderDefinition &operator=( const Q_SliderDefinition & ) = default;
	int32_t				GetType() const override { return CONTROL_SLIDER; }
	void				Reset() override;
	bool				Read( Q_ByteReader &file, float version ) override;
	static uint32_t		GetMinimumSize( float version );
};

class Q_ProgressBarDefinition : public Q_KeyedDefinition<Q_ElementKey1C, Q_ElementDefinition, 1> {
public:
	uint8_t Vertical;
	uint8_t Reversed;
	int32_t FilledImageId;
	int32_t EmptyImageId;

	Q_ProgressBarDefinition();
	Q_ProgressBarDefinition &operator=( const Q_ProgressBarDefinition & ) = default;
	int32_t					 GetType() const override { return CONTROL_PROGRESS_BAR; }
	void					 Reset() override;
	bool					 Read( Q_ByteReader &file, float version ) override;
	static uint32_t			 GetBlockSize( float version );
	static uint32_t			 GetMinimumSize( float version );
};

class Q_ModelViewDefinition : public Q_KeyedDefinition<Q_ElementKey, Q_ElementDefinition, 0> {
public:
	// The quaternion takes 16 bytes, the three scales 12 and the four ids and slots 16.
	static constexpr uint32_t BLOCK_SIZE = 44;

	Q_Quaternion Orientation;
	float		 ScaleX;
	float		 ScaleY;
	float		 ScaleZ;
	int32_t		 ModelId;
	int32_t		 EmbeddedGroupId;
	int32_t		 TargetTextureSlot;
	int32_t		 TargetImageId;

	Q_ModelViewDefinition();
	Q_ModelViewDefinition &operator=( const Q_ModelViewDefinition & ) = default;
	int32_t				   GetType() const override { return CONTROL_MODEL_VIEW; }
	void				   Reset() override;
	// Refused below 1.02.
	bool				   Read( Q_ByteReader &file, float version ) override;
	static uint32_t		   GetMinimumSize( float version );
};

// The effect control's record (the effect it plays is an effect definition of the effects archive).
class Q_EffectControlDefinition : public Q_KeyedDefinition<Q_ElementKey, Q_ElementDefinition, 0> {
public:
	// 4 bytes for the effect id and 16 for the quaternion.
	static constexpr uint32_t BLOCK_SIZE = 20;

	int32_t		 EffectId;
	Q_Quaternion Orientation;

	Q_EffectControlDefinition();
	Q_EffectControlDefinition &operator=( const Q_EffectControlDefinition & ) = default;
	int32_t					   GetType() const override { return CONTROL_EFFECT; }
	void					   Reset() override;
	// Refused below 1.08.
	bool					   Read( Q_ByteReader &file, float version ) override;
	static uint32_t			   GetMinimumSize( float version );
};

/*
	A window's tooltip: not a control and without keys. File form (1.01 on): the text as a string,
	then 88 bytes of 22 four-byte fields in the order below.
*/
class Q_TooltipDefinition {
public:
	// Counts the fields from TooltipId to TextSize. Text has its own length in the file and lies
	// outside the block.
	static constexpr uint32_t BLOCK_SIZE = 88;

	Q_String Text;
	int32_t	 TooltipId;
	int32_t	 Placement;
	float	 PositionX;
	float	 PositionY;
	float	 OffsetX;
	float	 OffsetY;
	// A full int32_t, where the controls use a byte for a flag, because the block has four-byte
	// fields only.
	int32_t	 AutoSize;
	float	 Width;
	float	 Height;
	float	 MaxWidth;
	int32_t	 HorizontalAnchor;
	int32_t	 VerticalAnchor;
	float	 MarginX;
	float	 MarginY;
	int32_t	 FadeInTime;
	int32_t	 FadeOutTime;
	int32_t	 ShowDelay;
	Q_Color	 BackgroundColor;
	int32_t	 BackgroundImageId;
	Q_Color	 TextColor;
	int32_t	 FontId;
	float	 TextSize;

	Q_TooltipDefinition();
	// Has its own body, so a field added above must be checked against it.
	Q_TooltipDefinition &operator=( const Q_TooltipDefinition &other );
	void				 Reset();
	// Refused below 1.01.
	bool				 Read( Q_ByteReader &file, float version );
	// Gives 93 bytes from 1.01 on and 5 below. The f suffix matters: 1.01 as a float is about
	// 1.00999999, which is less than the double 1.01, so a double literal here would treat a 1.01
	// file as older.
	static uint32_t		 GetMinimumSize( float version ) { return version >= 1.01f ? 5 + BLOCK_SIZE : 5; }
};

#endif
