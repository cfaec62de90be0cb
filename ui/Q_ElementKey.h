#ifndef UI_Q_ELEMENTKEY_H
#define UI_Q_ELEMENTKEY_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

class Q_ByteReader;
class Q_File;

/*
===============================================================================

	Element keys

	A key is the state of a control at one time of its window's timeline:
	position, size, colour while enabled and colour while disabled. Derived
	keys add extra colours (text colours and the like), numbered in their
	file order for generic code and named for the controls.

	File forms: up to 1.05 the base part alone (40 bytes: time, position x y
	z w, width, height, colour, secondary colour, 4 ignored bytes), the extra
	colours coming from the definition's record; from 1.06 time, 12 ignored
	bytes, position, width, height, the two colours (48 bytes), then the
	extra colours as u32 each. Write always writes the 1.06 form.

===============================================================================
*/

constexpr uint32_t Q_ELEMENT_KEY_SIZE_OLD = 40; // the smallest key in any file
constexpr uint32_t Q_ELEMENT_KEY_SIZE = 48;
constexpr uint32_t Q_ELEMENT_KEY_MAX_EXTRAS = 6;

class Q_ElementKey {
public:
	float	 Time;
	Q_Vector Position;
	float	 Width;
	float	 Height;
	Q_Color	 Color;
	Q_Color	 SecondaryColor;

	Q_ElementKey();
	virtual ~Q_ElementKey() = default;
	Q_ElementKey( const Q_ElementKey & ) = default;
	Q_ElementKey &operator=( const Q_ElementKey & ) = default;

	// Reads the key in the form of the version; false on a short read or a version below 1.00.
	virtual bool Read( Q_ByteReader &file, float version );
	// Writes the 1.06 form; false when not all bytes were written.
	virtual bool Write( Q_File &file ) const;

	// Number of extra colours, and one of them by file order (null past the count).
	virtual uint32_t GetExtraCount() const { return 0; }
	virtual Q_Color *GetExtraColor( uint32_t ) { return nullptr; }
	const Q_Color	*GetExtraColor( uint32_t i ) const { return const_cast<Q_ElementKey *>( this )->GetExtraColor( i ); }
	// Copies the base fields and as many extra colours as both keys have.
	void			 CopyFrom( const Q_ElementKey &other );
	// This key's base fields (and the first `extras` extra colours) interpolated from a to b by f.
	void			 Interpolate( const Q_ElementKey &a, const Q_ElementKey *b, float f, uint32_t extras );
};

class Q_ElementKey1C : public Q_ElementKey {
public:
	Q_Color BarColor;

	Q_ElementKey1C();
	using Q_ElementKey::GetExtraColor;
	uint32_t GetExtraCount() const override { return 1; }
	Q_Color *GetExtraColor( uint32_t i ) override { return i == 0 ? &BarColor : nullptr; }
};

class Q_ElementKey2C : public Q_ElementKey {
public:
	Q_Color TextColor;
	Q_Color DisabledTextColor;

	Q_ElementKey2C();
	using Q_ElementKey::GetExtraColor;
	uint32_t GetExtraCount() const override { return 2; }
	Q_Color *GetExtraColor( uint32_t i ) override;
};

class Q_ElementKey4C : public Q_ElementKey {
public:
	Q_Color TextColor;
	Q_Color DisabledTextColor;
	Q_Color SelectedTextColor;
	Q_Color ItemBackgroundColor;

	Q_ElementKey4C();
	using Q_ElementKey::GetExtraColor;
	uint32_t GetExtraCount() const override { return 4; }
	Q_Color *GetExtraColor( uint32_t i ) override;
};

class Q_ElementKey6C : public Q_ElementKey {
public:
	Q_Color CellTextColor;
	Q_Color SelectedCellTextColor;
	Q_Color SelectionHighlightColor;
	Q_Color HeaderBackgroundColor;
	Q_Color SeparatorColor;
	Q_Color SortArrowColor;

	Q_ElementKey6C();
	using Q_ElementKey::GetExtraColor;
	uint32_t GetExtraCount() const override { return 6; }
	Q_Color *GetExtraColor( uint32_t i ) override;
};

class Q_ElementKey4C2 : public Q_ElementKey4C {
public:
	Q_Color HeadTextColor;
	Q_Color HeadDisabledTextColor;

	Q_ElementKey4C2();
	using Q_ElementKey::GetExtraColor;
	uint32_t GetExtraCount() const override { return 6; }
	Q_Color *GetExtraColor( uint32_t i ) override;
};

#endif
