// What the stand-in was asked to open, for the tests to read. When the environment names a
// file in NWRFC_STANDIN_RECORD (a path, relative to the working directory or absolute), that
// file gets at every RfcOpenConnection a line "RfcOpenConnection" and then a line
// "NAME=value" for each parameter as given (the password's value "********"), and at every
// RfcCloseConnection a line "RfcCloseConnection". Without it nothing is recorded (so that a
// benchmark measures no file writes of the stand-in's own).
#pragma once

#include "session.h"

namespace standin {

inline constexpr const char* kRecordVariable = "NWRFC_STANDIN_RECORD";

void record_open(const Parameters& parameters);
void record_close();

}  // namespace standin
