/*
 * Writes a unit's state as one run of values without names or padding, so the order of the calls
 * is the format: moving or dropping one shifts all that follows. Orders and suborders share their
 * middle fields through Shared.
 */
#include "tools/UnitStateWriter.h"

namespace {

void Flag( ByteSink &sink, bool value ) {
	sink.U8( value ? 1u : 0u );
}

// The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
void I32( ByteSink &sink, int32_t value ) {
	sink.U32( static_cast<uint32_t>( value ) );
}

void Shared( ByteSink &sink, const UnitStateRecordEntry &e ) {
	I32( sink, e.type );
	Flag( sink, e.ignoreEnemies );
	Flag( sink, e.run );
	sink.U32( e.issueTime );
	Flag( sink, e.hasRun );
	Flag( sink, e.scripted );
	I32( sink, e.phase );
	// No count is stored, so the number of words must match what a reader expects for the type.
	for ( uint32_t w : e.words ) {
		sink.U32( w );
	}
}

} // namespace

/*
================
WriteUnitStateRecord
================
*/
void WriteUnitStateRecord( ByteSink &sink, const UnitStateRecordForm &form ) {
	sink.U32( form.unitHandle );
	sink.U32( form.stateStartTime );
	sink.U32( form.lastCheckTime );
	I32( sink, form.state );
	I32( sink, form.substate );
	sink.U32( static_cast<uint32_t>( form.orders.size() ) );
	for ( const UnitStateRecordEntry &o : form.orders ) {
		I32( sink, o.poolIndex );
		sink.U32( o.unitHandle );
		Shared( sink, o );
		I32( sink, o.poolIndex );
	}
	sink.U32( static_cast<uint32_t>( form.suborders.size() ) );
	for ( const UnitStateRecordEntry &s : form.suborders ) {
		// Handle before pool index, the reverse of an order.
		sink.U32( s.unitHandle );
		I32( sink, s.poolIndex );
		Shared( sink, s );
		I32( sink, s.orderIndex );
	}
	for ( float f : form.throwVector ) {
		sink.F32( f );
	}
	I32( sink, form.spare );
	I32( sink, form.state16Duration );
	I32( sink, form.state5Duration );
	sink.U32( form.lastHealTime );
	Flag( sink, form.chainActive );
	// Position and targets are written even when chainActive is false, which keeps the layout the
	// same.
	for ( float f : form.chainPosition ) {
		sink.F32( f );
	}
	sink.U32( static_cast<uint32_t>( form.chainTargets.size() ) );
	for ( uint32_t h : form.chainTargets ) {
		sink.U32( h );
	}
	I32( sink, form.animationId );
	I32( sink, form.animationParam );
	Flag( sink, form.animationLocked );
	I32( sink, form.lockSuborderIndex );
}
