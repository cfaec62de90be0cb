#ifndef EFFECTS_ENGINE_Q_TRAILSEGMENTELEMENT_H
#define EFFECTS_ENGINE_Q_TRAILSEGMENTELEMENT_H

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRecords.h"

class Q_TrailElement;

/*
===============================================================================

	Q_TrailSegmentElement

	One cross-section of a trail: a loop of its trail's side count of
	corners around its position, of a width and colour following its
	definition's keys. It draws the band of quads between its own
	cross-section and its predecessor's (the older neighbour), so a chain
	of segments draws a ribbon (2 sides) or a tube (3 sides or more).
	Side counts of 0 and 1 draw nothing.

	Segments are spawned and linked only by their trail, which also keeps
	two of them as caps; a segment re-initialised in place (an action, a
	cap's refresh) keeps its links.

===============================================================================
*/

class Q_TrailSegmentElement : public Q_EffectElement {
public:
	Q_TrailSegmentElement();

	// A fresh segment (reset motion 1) is linked into its trail's chain; an action's re-initialisation is not.
	void Init( const Q_TrailSegmentDefinition *definition, uint32_t time, Q_Effect *effect, Q_TrailElement *trail, bool resetMotion );

	int		 GetType() const override { return TYPE_TRAIL_SEGMENT; }
	void	 Update( uint32_t time ) override;
	void	 Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) override;
	void	 Impact( uint32_t time, uint32_t impactTime, int32_t surface ) override;
	void	 GetRenderState( uint32_t time, Q_EffectBatch &key ) override;
	void	 WriteGeometry( Q_EffectVertex *vertices, uint16_t *indices, uint32_t first ) override;
	uint32_t GetVertexCount() const override;
	uint32_t GetIndexCount() const override;
	uint32_t GetPrimitiveCount() const override;

	const Q_TrailSegmentDefinition *GetDefinition() const { return segment; }
	Q_TrailSegmentElement		   *GetPredecessor() const { return predecessor; }
	Q_TrailSegmentElement		   *GetSuccessor() const { return successor; }
	Q_TrailElement				   *GetTrail() const { return trail; }
	float							GetWidth() const { return width; }
	const Q_Color				   &GetColor() const { return color; }
	const Q_Vector				   &GetDirection() const { return direction; }
	const Q_Quaternion			   &GetCrossSection() const { return crossSection; }
	float							GetCapFraction() const { return capFraction; }
	// Milliseconds of life left at time (0 once over).
	uint32_t						RemainingLife( uint32_t time ) const;

private:
	friend class Q_TrailElement;

	// Everything of Init but the linking.
	void					 Bind( const Q_TrailSegmentDefinition *definition, uint32_t time, Q_Effect *effect, Q_TrailElement *trail, bool resetMotion );
	void					 Link();
	void					 Unlink();
	void					 Orient();
	void					 Become( uint32_t time, uint32_t start, int32_t index, bool finishing );
	const Q_TrailSegmentKey *KeyAt( float t ) const;
	float					 AgeFraction() const;

	const Q_TrailSegmentDefinition *segment;
	Q_TrailSegmentElement		   *predecessor;
	Q_TrailSegmentElement		   *successor;
	Q_TrailElement				   *trail;
	Q_Vector						direction;
	Q_Color							color;
	float							width;
	Q_Quaternion					crossSection;
	Q_Quaternion					spinRotation;
	float							capFraction;
	float							currentKeyTime;
	float							currentWidthOffset;
	float							nextKeyTime;
	float							nextWidthOffset;
};

#endif
