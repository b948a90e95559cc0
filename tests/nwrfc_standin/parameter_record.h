// What the stand-in was asked to open, for the tests to read: the file nwrfc-parameters.txt
// in the working directory gets, at every RfcOpenConnection, a line "RfcOpenConnection" and
// then a line "NAME=value" for each parameter as given (the password's value "********"), and
// at every RfcCloseConnection a line "RfcCloseConnection".
#pragma once

#include "session.h"

namespace standin {

inline constexpr const char* kRecordFile = "nwrfc-parameters.txt";

void record_open(const Parameters& parameters);
void record_close();

}  // namespace standin
