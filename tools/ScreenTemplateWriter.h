#ifndef QZ_TOOLS_SCREENTEMPLATEWRITER_H
#define QZ_TOOLS_SCREENTEMPLATEWRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ByteSink.h"
#include "ui/Q_ScreenTemplate.h"

/*
===============================================================================

	The screen-template ("SCRN") writer

	Writes a template, or any one record, in the form of any version from
	1.00 to 1.09 (and the versions between, which take the layout of the
	version below). Lists and parts a version lacks are left out; fields a
	version lacks are not written. Before 1.06 the extra colours of a
	kind's keys are written once, in the definition's block, from its first
	key (the key defaults when it has none). 1.00 and 1.01 records open
	with the name string `elementName`.

===============================================================================
*/

extern std::string g_ScreenElementName; // the string 1.00 and 1.01 records open with

void				 WriteScreenTemplate( ByteSink &sink, float version, const Q_ScreenTemplate &t );
std::vector<uint8_t> ScreenTemplateBytes( float version, const Q_ScreenTemplate &t );

// One record of its kind in the version's form (the kind by GetType).
void WriteElementDefinition( ByteSink &sink, float version, const Q_ElementDefinition &d );
void WriteTooltipDefinition( ByteSink &sink, float version, const Q_TooltipDefinition &t );
void WriteElementKey( ByteSink &sink, float version, const Q_ElementKey &k );
// A string in its file form: UTF-16, the count including the terminator (0 for empty).
void WriteScreenString( ByteSink &sink, const std::u16string &text );

/*
	The fields of a record by their names, for the readable sources and for tests that compare records.
	Names are the fields' own; the embedded scroll bars' fields carry the prefixes "VerticalScrollBar."
	and "HorizontalScrollBar.". Text ids, item ids, keys, bindings and columns are not listed.
*/
struct ScreenField {
	enum type_t {
		U8,
		S32,
		F32,
		COLOR,
		QUATERNION
	};
	std::string name;
	type_t		type;
	void	   *value;
};

void		ListScreenFields( Q_ElementDefinition &d, std::vector<ScreenField> &out );
void		ListScreenFields( Q_TooltipDefinition &t, std::vector<ScreenField> &out );
// The value as text ("0xAARRGGBB" for colours, "w,x,y,z" for quaternions); sets it from text, false when
// the text does not parse.
std::string FormatScreenField( const ScreenField &f );
bool		ParseScreenField( const ScreenField &f, const std::string &text );

#endif
