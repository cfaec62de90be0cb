#ifndef QZ_TOOLS_SCREENTEMPLATESOURCE_H
#define QZ_TOOLS_SCREENTEMPLATESOURCE_H

#include <string>

#include "ui/Q_ScreenTemplate.h"

/*
===============================================================================

	Building screen templates in code and from their readable sources

	The source (content/screens/README.md) has one element per line:
	`kind Field=value ...` with the records' field names, keys as
	`key=time,x,y,w,h,colour,secondary,extras...`, `TextIds=` and
	`ItemTextIds=` as comma lists, `bind=code,kind,label,sound`, table
	`column=caption,colour,sortable,alignment`, and `Id=35..46 step=dx,dy`
	repeating the element with its keys moved by the step. Lines
	`template`, `tooltip`, `group`, `region` and `event` give the window's
	own records. `#` starts a comment.

===============================================================================
*/

// Appends a copy of the definition to the pool, growing its array (the copies keep their order).
template <class D>
D &AppendScreenDefinition( Q_DefinitionPool<D> &pool, const D &d ) {
	if ( pool.Free.IsEmpty() ) {
		const uint32_t count = pool.Used.GetCount();
		D			  *old = new D[count > 0 ? count : 1];
		uint32_t	   i = 0;
		for ( auto *n = pool.Used.GetHeadNode(); n != nullptr; n = n->next ) {
			old[i++] = *n->data;
		}
		pool.Allocate( count * 2 + 1 );
		for ( i = 0; i < count; i++ ) {
			D *e = pool.Free.PopFront();
			*e = old[i];
			pool.Used.Append( e );
		}
		delete[] old;
	}
	D *e = pool.Free.PopFront();
	*e = d;
	pool.Used.Append( e );
	pool.Count = pool.Used.GetCount();
	return *e;
}

// Appends a definition of any kind to the list of its kind.
void				 AppendScreenElement( Q_ScreenTemplate &t, const Q_ElementDefinition &d );
// Appends a timed event to the array and files it in the track as reading would.
void				 AddScreenTimedEvent( Q_ScreenTemplate &t, const TimedEvent &e );
// A new definition of the source's kind name ("image", "button", ...); null for an unknown name.
Q_ElementDefinition *NewScreenElement( const std::string &kind );

// Parses a source into the template (cleared first); false with a message naming the line.
bool ParseScreenSource( const std::string &text, Q_ScreenTemplate &t, std::string &error );

#endif
