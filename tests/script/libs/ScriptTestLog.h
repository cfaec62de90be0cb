#ifndef TESTS_SCRIPT_LIBS_SCRIPTTESTLOG_H
#define TESTS_SCRIPT_LIBS_SCRIPTTESTLOG_H

// Defined by the test program: what a test library did, in order.
extern "C" void ScriptTestLog( const char *text );

#endif
