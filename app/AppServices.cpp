/*
 * Holds the service table, null in every entry until it is filled, and runs its steps: the
 * observer hears the name first, so a failing or skipped step is still reported.
 */
#include "app/AppServices.h"

AppShellServices g_AppServices;
void ( *g_AppStepObserver )( const char *step ) = nullptr;

/*
================
AppReportStep
================
*/
void AppReportStep( const char *step ) {
	if ( g_AppStepObserver != nullptr ) {
		g_AppStepObserver( step );
	}
}

/*
================
AppCallStep
================
*/
bool AppCallStep( const char *step, bool ( *entry )() ) {
	AppReportStep( step );
	return entry == nullptr || entry();
}

/*
================
AppCallStep
================
*/
void AppCallStep( const char *step, void ( *entry )() ) {
	AppReportStep( step );
	if ( entry != nullptr ) {
		entry();
	}
}
