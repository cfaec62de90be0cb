/*
 * Reads the text form of a screen into a template, one record per line. ParseScreenSource strips
 * comments, splits each line into tokens and hands it to ParseWindowRecord or ParseElement by its
 * first word; the remaining tokens are name=value pairs. Plain members are set through the field
 * lists of ListScreenFields, while lists, keys, bindings and columns are handled by name here. One
 * element line can yield a run of elements with consecutive ids, and a counter of unique ids is
 * carried from line to line. The first bad line ends the parse.
 */
#include "tools/ScreenTemplateSource.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "tools/ScreenTemplateWriter.h"

/*
================
AppendScreenElement
================
*/
void AppendScreenElement( Q_ScreenTemplate &t, const Q_ElementDefinition &d ) {
	// ParseElement changes one object and passes it again for the next id, then destroys it, so
	// the append must not keep a pointer to it. A type without a case, such as a standalone scroll
	// bar, adds nothing and gives no error.
	switch ( d.GetType() ) {
		case CONTROL_IMAGE: AppendScreenDefinition( t.Images, static_cast<const Q_ImageDefinition &>( d ) ); break;
		case CONTROL_BUTTON: AppendScreenDefinition( t.Buttons, static_cast<const Q_ButtonDefinition &>( d ) ); break;
		case CONTROL_CHECK_BOX: AppendScreenDefinition( t.CheckBoxes, static_cast<const Q_CheckBoxDefinition &>( d ) ); break;
		case CONTROL_OPTION_LIST: AppendScreenDefinition( t.OptionLists, static_cast<const Q_OptionListDefinition &>( d ) ); break;
		case CONTROL_TEXT: AppendScreenDefinition( t.Texts, static_cast<const Q_TextDefinition &>( d ) ); break;
		case CONTROL_EDIT: AppendScreenDefinition( t.Edits, static_cast<const Q_EditDefinition &>( d ) ); break;
		case CONTROL_LIST: AppendScreenDefinition( t.Lists, static_cast<const Q_ListDefinition &>( d ) ); break;
		case CONTROL_TABLE: AppendScreenDefinition( t.Tables, static_cast<const Q_TableDefinition &>( d ) ); break;
		case CONTROL_COMBO: AppendScreenDefinition( t.Combos, static_cast<const Q_ComboDefinition &>( d ) ); break;
		case CONTROL_PROGRESS_BAR: AppendScreenDefinition( t.ProgressBars, static_cast<const Q_ProgressBarDefinition &>( d ) ); break;
		case CONTROL_SLIDER: AppendScreenDefinition( t.Sliders, static_cast<const Q_SliderDefinition &>( d ) ); break;
		case CONTROL_MODEL_VIEW: AppendScreenDefinition( t.ModelViews, static_cast<const Q_ModelViewDefinition &>( d ) ); break;
		case CONTROL_EFFECT: AppendScreenDefinition( t.Effects, static_cast<const Q_EffectControlDefinition &>( d ) ); break;
		default: break;
	}
}

/*
================
AddScreenTimedEvent
================
*/
void AddScreenTimedEvent( Q_ScreenTemplate &t, const TimedEvent &e ) {
	// The array has no spare room, so each added event moves all of them to a new one. The old
	// array is released with delete[] and so must come from new[], or be null.
	const uint32_t count = t.TimedEventCount;
	TimedEvent	  *events = new TimedEvent[count + 1];
	for ( uint32_t i = 0; i < count; i++ ) {
		events[i].Time = t.TimedEvents[i].Time;
		events[i].Label = t.TimedEvents[i].Label;
		events[i].BlockInput = t.TimedEvents[i].BlockInput;
		events[i].NoSkip = t.TimedEvents[i].NoSkip;
		events[i].Actions = t.TimedEvents[i].Actions;
	}
	// Copied before the old array is freed, so e may be an element of that array.
	events[count].Time = e.Time;
	events[count].Label = e.Label;
	events[count].BlockInput = e.BlockInput;
	events[count].NoSkip = e.NoSkip;
	events[count].Actions = e.Actions;
	delete[] t.TimedEvents;
	t.TimedEvents = events;
	t.TimedEventCount = count + 1;
	// The track holds pointers to the events, and those have just moved, so it is emptied and
	// filled again from the new array.
	t.EventTrack.Reset( 1.0f, Q_ScreenTemplate::EVENT_TRACK_SIZE, 0 );
	// Here count is still the old number, so the loop includes the added event: with two before,
	// it inserts 0, 1 and 2.
	for ( uint32_t i = 0; i <= count; i++ ) {
		t.EventTrack.Insert( &events[i], events[i].Time );
	}
}

/*
================
NewScreenElement
================
*/
Q_ElementDefinition *NewScreenElement( const std::string &kind ) {
	// The names are compared exactly, in lower case. The caller owns the new object; an unknown
	// kind gives null.
	if ( kind == "image" ) return new Q_ImageDefinition;
	if ( kind == "button" ) return new Q_ButtonDefinition;
	if ( kind == "checkbox" ) return new Q_CheckBoxDefinition;
	if ( kind == "optionlist" ) return new Q_OptionListDefinition;
	if ( kind == "text" ) return new Q_TextDefinition;
	if ( kind == "edit" ) return new Q_EditDefinition;
	if ( kind == "list" ) return new Q_ListDefinition;
	if ( kind == "table" ) return new Q_TableDefinition;
	if ( kind == "combo" ) return new Q_ComboDefinition;
	if ( kind == "progressbar" ) return new Q_ProgressBarDefinition;
	if ( kind == "slider" ) return new Q_SliderDefinition;
	if ( kind == "modelview" ) return new Q_ModelViewDefinition;
	if ( kind == "effect" ) return new Q_EffectControlDefinition;
	return nullptr;
}

namespace {

// Splits at blanks; a double-quoted stretch stays one token (quotes removed).
std::vector<std::string> Tokens( const std::string &line ) {
	std::vector<std::string> out;
	std::string				 cur;
	// The flag any tells an empty token from none at all: "" yields one empty token, while a run
	// of blanks yields nothing.
	bool					 quoted = false, any = false;
	for ( char c : line ) {
		// Quotes may open in the middle of a token: Text="a b" becomes the single token Text=a b.
		// There is no escape for a quote character.
		if ( c == '"' ) {
			quoted = !quoted;
			any = true;
		} else if ( !quoted && ( c == ' ' || c == '\t' ) ) {
			if ( any ) {
				out.push_back( cur );
			}
			cur.clear();
			any = false;
		} else {
			cur += c;
			any = true;
		}
	}
	// The last token has no blank after it to close it. An unclosed quote also ends here, with the
	// rest of the line in it.
	if ( any ) {
		out.push_back( cur );
	}
	return out;
}

// Reads numbers separated by commas. On false, out may hold the values up to and including the bad
// one, so callers use it only on success.
bool Numbers( const std::string &text, std::vector<double> &out ) {
	out.clear();
	std::stringstream ss( text );
	std::string		  part;
	while ( std::getline( ss, part, ',' ) ) {
		char *end = nullptr;
		// A double holds any 32-bit integer exactly, so colours such as 0xFF00FF80 pass through
		// the same list as coordinates without loss.
		out.push_back( part.rfind( "0x", 0 ) == 0 ? static_cast<double>( std::strtoul( part.c_str(), &end, 16 ) ) : std::strtod( part.c_str(), &end ) );
		// Refuses an empty part, as in 1,,2, and one with trailing characters, as in 3px.
		if ( end == part.c_str() || *end != '\0' ) {
			return false;
		}
	}
	return !out.empty();
}

// Adds to what out already holds, so naming a list twice on a line joins the two. If a number is
// bad, out is left untouched.
bool IdList( const std::string &text, Q_ValueList<uint32_t> &out ) {
	std::vector<double> v;
	if ( !Numbers( text, v ) ) {
		return false;
	}
	for ( double d : v ) {
		out.Append( static_cast<uint32_t>( d ) );
	}
	return true;
}

// False means either an unknown name or a value that does not parse; callers report both with one
// message.
bool SetField( std::vector<ScreenField> &fields, const std::string &name, const std::string &value ) {
	for ( const ScreenField &f : fields ) {
		if ( f.name == name ) {
			return ParseScreenField( f, value );
		}
	}
	return false;
}

struct KeySource {
	std::vector<double> values;
};

// Needs at least one token, which ParseScreenSource ensures. All tokens are read before any
// element is added, so their order does not matter for step, key or UniqueId.
bool ParseElement( const std::vector<std::string> &tok, Q_ScreenTemplate &t, int32_t &nextUniqueId, std::string &error ) {
	std::unique_ptr<Q_ElementDefinition> d( NewScreenElement( tok[0] ) );
	if ( d == nullptr ) {
		error = "unknown kind " + tok[0];
		return false;
	}
	std::vector<ScreenField> fields;
	// The entries point into *d, which lives until the function returns.
	ListScreenFields( *d, fields );
	std::vector<std::vector<double>> keys;
	// A negative firstId stands for no range given, so a range has to start at 0 or above.
	int32_t							 firstId = -1, lastId = -1;
	double							 stepX = 0.0, stepY = 0.0;
	bool							 uniqueGiven = false;
	std::vector<TableColumn>		 columns;
	for ( size_t i = 1; i < tok.size(); i++ ) {
		// Only the first equals sign splits, so a value may contain more of them.
		const size_t eq = tok[i].find( '=' );
		if ( eq == std::string::npos ) {
			error = "no value in " + tok[i];
			return false;
		}
		const std::string	name = tok[i].substr( 0, eq ), value = tok[i].substr( eq + 1 );
		std::vector<double> v;
		if ( name == "key" ) {
			// Time, x, y, width, height, colour and secondary colour are required; extra colours
			// may follow.
			if ( !Numbers( value, v ) || v.size() < 7 ) {
				error = "bad key " + value;
				return false;
			}
			keys.push_back( v );
		} else if ( name == "Id" && value.find( ".." ) != std::string::npos ) {
			firstId = std::atoi( value.c_str() );
			// Parsing stops at the first dot and then restarts after the second: 10..12 gives 10
			// and 12, both inclusive.
			lastId = std::atoi( value.c_str() + value.find( ".." ) + 2 );
			d->Id = firstId;
		} else if ( name == "step" ) {
			if ( !Numbers( value, v ) || v.size() != 2 ) {
				error = "bad step " + value;
				return false;
			}
			stepX = v[0];
			stepY = v[1];
		} else if ( name == "TextIds" ) {
			if ( !IdList( value, d->TextIds ) ) {
				error = "bad TextIds " + value;
				return false;
			}
		} else if ( name == "ItemTextIds" && ( d->GetType() == CONTROL_OPTION_LIST ) ) {
			if ( !IdList( value, static_cast<Q_OptionListDefinition &>( *d ).ItemTextIds ) ) {
				error = "bad ItemTextIds " + value;
				return false;
			}
		} else if ( name == "ItemTextIds" && ( d->GetType() == CONTROL_LIST || d->GetType() == CONTROL_COMBO ) ) {
			if ( !IdList( value, static_cast<Q_ListDefinition &>( *d ).ItemTextIds ) ) {
				error = "bad ItemTextIds " + value;
				return false;
			}
		} else if ( name == "bind" ) {
			if ( !Numbers( value, v ) || v.size() != 4 ) {
				error = "bad bind " + value;
				return false;
			}
			// Each bind makes one binding with one action, from event code, kind, label and sound
			// id.
			UiAction a;
			a.Kind = static_cast<int32_t>( v[1] );
			a.Label = static_cast<int32_t>( v[2] );
			a.SoundId = static_cast<int32_t>( v[3] );
			EventBinding b;
			b.EventCode = static_cast<int32_t>( v[0] );
			b.Actions.Append( a );
			d->EventBindings.Append( b );
		} else if ( name == "column" && d->GetType() == CONTROL_TABLE ) {
			if ( !Numbers( value, v ) || v.size() != 4 ) {
				error = "bad column " + value;
				return false;
			}
			TableColumn c;
			c.CaptionTextId = static_cast<int32_t>( v[0] );
			c.CaptionColor = Q_Color( static_cast<uint32_t>( v[1] ) );
			c.Sortable = static_cast<uint8_t>( v[2] );
			c.Alignment = static_cast<int32_t>( v[3] );
			columns.push_back( c );
		} else if ( SetField( fields, name, value ) ) {
			// The fallback for plain members. An explicit UniqueId must be remembered, because the
			// value in the object alone does not show whether it was given.
			uniqueGiven = uniqueGiven || name == "UniqueId";
		} else {
			error = "bad field " + tok[i];
			return false;
		}
	}
	// Columns are collected only for tables, so a filled vector makes this cast valid. The table
	// takes a plain array and a count, hence the wait until all are known.
	if ( !columns.empty() ) {
		Q_TableDefinition &table = static_cast<Q_TableDefinition &>( *d );
		table.Columns = new TableColumn[columns.size()];
		table.ColumnCount = static_cast<uint32_t>( columns.size() );
		std::copy( columns.begin(), columns.end(), table.Columns );
	}
	// Without a range the loop below runs once, with the element's own id, which may be negative.
	if ( firstId < 0 ) {
		firstId = lastId = d->Id;
	}
	if ( lastId < firstId ) {
		error = "bad id range";
		return false;
	}
	// A given UniqueId numbers the first element and the rest count up from it: 20 with ids 10..12
	// gives 20, 21 and 22.
	const int32_t uniqueBase = uniqueGiven ? d->UniqueId : nextUniqueId;
	for ( int32_t id = firstId; id <= lastId; id++ ) {
		const int32_t n = id - firstId;
		d->Id = id;
		d->UniqueId = uniqueBase + n;
		// Keys by falling time: each one lies before those added, so it keeps its own values.
		std::vector<std::vector<double>> sorted = keys;
		std::sort( sorted.begin(), sorted.end(), []( const auto &a, const auto &b ) { return a[0] > b[0]; } );
		// The object is reused for each id, so the keys of the previous round have to go first.
		while ( d->GetKeyCount() > 0 ) {
			d->RemoveKey( d->GetKey( 0 ) );
		}
		for ( const auto &k : sorted ) {
			Q_ElementKey6C key; // carries as many extra colours as any kind
			// The step moves each copy from the line's own position: with y 100 and step=0,20, ids
			// 10..12 lie at 100, 120 and 140. Size and colours stay the same.
			key.Position.x = static_cast<float>( k[1] + stepX * n );
			key.Position.y = static_cast<float>( k[2] + stepY * n );
			key.Width = static_cast<float>( k[3] );
			key.Height = static_cast<float>( k[4] );
			key.Color = Q_Color( static_cast<uint32_t>( k[5] ) );
			key.SecondaryColor = Q_Color( static_cast<uint32_t>( k[6] ) );
			// Values from the eighth on fill the extra colours; those beyond the maximum are
			// ignored.
			for ( size_t e = 7; e < k.size() && e - 7 < Q_ELEMENT_KEY_MAX_EXTRAS; e++ ) {
				*key.GetExtraColor( static_cast<uint32_t>( e - 7 ) ) = Q_Color( static_cast<uint32_t>( k[e] ) );
			}
			if ( !d->AddKey( key, static_cast<float>( k[0] ) ) ) {
				error = "two keys at one time";
				return false;
			}
		}
		AppendScreenElement( t, *d );
	}
	// The counter never goes back. After 20 to 22 it is at least 23, and a later line with a lower
	// UniqueId leaves it there.
	nextUniqueId = std::max( nextUniqueId, uniqueBase + ( lastId - firstId ) + 1 );
	return true;
}

// Template values go straight into t as they are read. The other kinds fill a local record that is
// added only after the whole line has parsed, so a bad line adds none.
bool ParseWindowRecord( const std::vector<std::string> &tok, Q_ScreenTemplate &t, std::string &error ) {
	const std::string		&kind = tok[0];
	Q_TooltipDefinition		 tooltip;
	ControlGroup			 group;
	InputRegion				 region;
	TimedEvent				 event;
	std::vector<ScreenField> fields;
	if ( kind == "tooltip" ) {
		ListScreenFields( tooltip, fields );
	}
	for ( size_t i = 1; i < tok.size(); i++ ) {
		const size_t eq = tok[i].find( '=' );
		if ( eq == std::string::npos ) {
			error = "no value in " + tok[i];
			return false;
		}
		const std::string	name = tok[i].substr( 0, eq ), value = tok[i].substr( eq + 1 );
		std::vector<double> v;
		const bool			numbers = Numbers( value, v );
		// Branches that need numbers test for them in their conditions, so a bad number falls
		// through to the last else. Those that accept other text set ok themselves.
		bool				ok = numbers;
		if ( kind == "template" && name == "TextTableId" && numbers ) {
			t.TextTableId = static_cast<int32_t>( v[0] );
		} else if ( kind == "template" && name == "TimelineDuration" && numbers ) {
			t.TimelineDuration = static_cast<int32_t>( v[0] );
		} else if ( kind == "tooltip" && name == "Text" ) {
			// Must come before the general tooltip branch, since Text is not in the field list and
			// would be refused there.
			tooltip.Text.AssignNarrow( value.c_str() );
			ok = true;
		} else if ( kind == "tooltip" ) {
			ok = SetField( fields, name, value );
		} else if ( kind == "group" && name == "GroupId" && numbers ) {
			group.GroupId = static_cast<int32_t>( v[0] );
		} else if ( kind == "group" && name == "Flag" && numbers ) {
			group.Flag = static_cast<uint8_t>( v[0] );
		} else if ( kind == "group" && name == "Members" ) {
			ok = IdList( value, group.Members );
		} else if ( kind == "region" && name == "Id" && numbers ) {
			region.Id = static_cast<int32_t>( v[0] );
		} else if ( kind == "region" && name == "Rect" && numbers && v.size() == 4 ) {
			region.Rect.left = static_cast<float>( v[0] );
			region.Rect.top = static_cast<float>( v[1] );
			region.Rect.right = static_cast<float>( v[2] );
			region.Rect.bottom = static_cast<float>( v[3] );
		} else if ( kind == "region" && name == "Disabled" && numbers ) {
			region.Disabled = static_cast<uint8_t>( v[0] );
		} else if ( kind == "event" && name == "Time" && numbers ) {
			event.Time = static_cast<float>( v[0] );
		} else if ( kind == "event" && name == "Label" && numbers ) {
			event.Label = static_cast<int32_t>( v[0] );
		} else if ( kind == "event" && name == "BlockInput" && numbers ) {
			event.BlockInput = static_cast<uint8_t>( v[0] );
		} else if ( kind == "event" && name == "NoSkip" && numbers ) {
			event.NoSkip = static_cast<uint8_t>( v[0] );
		} else if ( kind == "event" && name == "action" && numbers && v.size() == 3 ) {
			UiAction a;
			a.Kind = static_cast<int32_t>( v[0] );
			a.Label = static_cast<int32_t>( v[1] );
			a.SoundId = static_cast<int32_t>( v[2] );
			event.Actions.Append( a );
		} else {
			ok = false;
		}
		if ( !ok ) {
			error = "bad " + kind + " field " + tok[i];
			return false;
		}
	}
	if ( kind == "tooltip" ) {
		AppendScreenDefinition( t.Tooltips, tooltip );
	} else if ( kind == "group" ) {
		t.ControlGroups.Append( group );
	} else if ( kind == "region" ) {
		t.InputRegions.Append( region );
	} else if ( kind == "event" ) {
		AddScreenTimedEvent( t, event );
	}
	return true;
}

} // namespace

/*
================
ParseScreenSource
================
*/
bool ParseScreenSource( const std::string &text, Q_ScreenTemplate &t, std::string &error ) {
	// Clears the template first, so the result comes from this text alone. After a failure it
	// still holds the records of the lines before the bad one.
	t.FreePools();
	std::stringstream ss( text );
	std::string		  line;
	int				  number = 0;
	int32_t			  nextUniqueId = 1;
	while ( std::getline( ss, line ) ) {
		number++;
		const size_t hash = line.find( '#' );
		// Cuts at the first # unless a quote comes before it, so Text="a # b" stays whole. With no
		// quote, find returns the largest value and the cut is made. A line with a quote before
		// its first # is kept entire, so it cannot end in a comment.
		if ( hash != std::string::npos && line.find( '"' ) > hash ) {
			line.resize( hash );
		}
		const std::vector<std::string> tok = Tokens( line );
		// Skips blank and comment lines; the parsers can then rely on tok[0]. The line number has
		// already gone up, so messages match the source text.
		if ( tok.empty() ) {
			continue;
		}
		const bool windowRecord = tok[0] == "template" || tok[0] == "tooltip" || tok[0] == "group" ||
								  tok[0] == "region" || tok[0] == "event";
		const bool ok = windowRecord ? ParseWindowRecord( tok, t, error ) : ParseElement( tok, t, nextUniqueId, error );
		if ( !ok ) {
			error = "line " + std::to_string( number ) + ": " + error;
			return false;
		}
	}
	return true;
}
