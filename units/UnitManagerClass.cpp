#include "units/UnitManagerClass.h"

UnitManagerClass g_UnitManager;

/*
================
UnitManagerClass::Init
================
*/
bool UnitManagerClass::Init() {
	initialised = true;
	return true;
}

/*
================
UnitManagerClass::Kill
================
*/
void UnitManagerClass::Kill() {
	initialised = false;
}

/*
================
UnitManagerClass::InitTypeTable
================
*/
bool UnitManagerClass::InitTypeTable() {
	typeTable = true;
	return true;
}

/*
================
UnitManagerClass::FreeTypeTable
================
*/
void UnitManagerClass::FreeTypeTable() {
	typeTable = false;
}
