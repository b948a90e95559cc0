// The line structures of RFC_CALL_TRANSACTION_USING's two tables, as the check installs them:
// the batch-input data "BDCDATA" (table BT_DATA) and the messages "BDCMSGCOLL" (table
// L_ERRORS). Decimals and offsets are 0: the elements follow each other.
#pragma once

#include "rfc32.h"

namespace kolvameno {

inline constexpr RfcTypeElement kBdcData[] = {
    {"PROGRAM", RFC_TYPE_CHAR, 40, 0, 0}, {"DYNPRO", RFC_TYPE_NUM, 4, 0, 0},
    {"DYNBEGIN", RFC_TYPE_CHAR, 1, 0, 0}, {"FNAM", RFC_TYPE_CHAR, 132, 0, 0},
    {"FVAL", RFC_TYPE_CHAR, 132, 0, 0},
};
inline constexpr unsigned int kBdcDataLine = 309;  // bytes, the sum of the lengths

inline constexpr RfcTypeElement kBdcMsgColl[] = {
    {"TCODE", RFC_TYPE_CHAR, 20, 0, 0},  {"DYNAME", RFC_TYPE_CHAR, 40, 0, 0},
    {"DYNUMB", RFC_TYPE_CHAR, 4, 0, 0},  {"MSGTYP", RFC_TYPE_CHAR, 1, 0, 0},
    {"MSGSPRA", RFC_TYPE_CHAR, 1, 0, 0}, {"MSGID", RFC_TYPE_CHAR, 20, 0, 0},
    {"MSGNR", RFC_TYPE_CHAR, 3, 0, 0},   {"MSGV1", RFC_TYPE_CHAR, 100, 0, 0},
    {"MSGV2", RFC_TYPE_CHAR, 100, 0, 0}, {"MSGV3", RFC_TYPE_CHAR, 100, 0, 0},
    {"MSGV4", RFC_TYPE_CHAR, 100, 0, 0}, {"ENV", RFC_TYPE_CHAR, 4, 0, 0},
    {"FLDNAME", RFC_TYPE_CHAR, 132, 0, 0},
};
inline constexpr unsigned int kBdcMsgCollLine = 625;

// The transaction code travels in a field of this many characters, blank-padded.
inline constexpr unsigned int kTcodeWidth = 20;

// The type handles of the two structures as the library returned them: installed at the first
// check of a run and kept for every later one, as the library keeps them for the process.
// 0 is not yet installed.
struct CallStructures {
  RfcTypeHandle bdcdata = 0;
  RfcTypeHandle bdcmsgcoll = 0;
};

}  // namespace kolvameno
