// SAP's NetWeaver RFC SDK, as the NwRfc backend uses it: the types, structure layouts, codes
// and functions of its C interface, declared here in this library's own words from the
// SDK's documented interface. No header, import library or binary of SAP's is needed to
// build; the backend loads the SDK at run time (sdk_library.h).
//
// Texts of the SDK are SAP_UC: 16-bit UTF-16 units (wchar_t on Windows, unsigned short or
// char16_t elsewhere, all of the same size and representation as char16_t). Enumerations are
// int-sized; structures have the compiler's natural alignment. Every function takes an error
// record as its last argument and fills it on failure.
#pragma once

#include <cstddef>

namespace rfc32::nwrfc {

// The calling convention of the SDK's functions: stdcall on Windows (the same as the default
// one on x64), the platform's default elsewhere.
#ifdef _WIN32
#define KV_SAP_API __stdcall
#else
#define KV_SAP_API
#endif

using SapUc = char16_t;

// Return codes (RFC_RC): the call's outcome, also the error record's `code`.
enum : int {
  kRfcOk = 0,
  kRfcCommunicationFailure = 1,
  kRfcLogonFailure = 2,
  kRfcAbapRuntimeFailure = 3,  // a system failure (short dump); the connection is closed
  kRfcAbapMessage = 4,         // an ABAP message of type E, A or X; the connection is closed
  kRfcAbapException = 5,       // RAISE in the function module; the connection stays open
  kRfcClosed = 6,
  kRfcCanceled = 7,
  kRfcTimeout = 8,
  kRfcMemoryInsufficient = 9,
  kRfcVersionMismatch = 10,
  kRfcInvalidProtocol = 11,
  kRfcSerializationFailure = 12,
  kRfcInvalidHandle = 13,
  kRfcRetry = 14,
  kRfcExternalFailure = 15,
  kRfcExecuted = 16,
  kRfcNotFound = 17,
  kRfcNotSupported = 18,
  kRfcIllegalState = 19,
  kRfcInvalidParameter = 20,
  kRfcCodepageConversionFailure = 21,
  kRfcConversionFailure = 22,
  kRfcBufferTooSmall = 23,
  kRfcTableMoveBof = 24,
  kRfcTableMoveEof = 25,
  kRfcStartSapguiFailure = 26,
  kRfcAbapClassException = 27,
  kRfcUnknownError = 28,
  kRfcAuthorizationFailure = 29,
  kRfcAuthenticationFailure = 30,  // later patch levels of 7.50
  kRfcCryptolibFailure = 31,       // later patch levels of 7.50
  kRfcIoFailure = 32,              // later patch levels of 7.50
  kRfcLockingFailure = 33,         // later patch levels of 7.50
};
inline constexpr int kLastKnownRc = kRfcLockingFailure;

// Error groups (RFC_ERROR_GROUP), the error record's `group`.
enum : int {
  kGroupOk = 0,
  kGroupAbapApplicationFailure = 1,
  kGroupAbapRuntimeFailure = 2,
  kGroupLogonFailure = 3,
  kGroupCommunicationFailure = 4,
  kGroupExternalRuntimeFailure = 5,
  kGroupExternalApplicationFailure = 6,
  kGroupExternalAuthorizationFailure = 7,
  kGroupExternalAuthenticationFailure = 8,  // latest headers only
  kGroupCryptolibFailure = 9,               // latest headers only
  kGroupLockingFailure = 10,                // latest headers only
};

// Types of parameters and fields (RFCTYPE), as far as this backend describes them.
enum : int { kTypeChar = 0, kTypeTable = 5, kTypeNum = 6, kTypeInt = 8 };

// Directions of parameters (RFC_DIRECTION), seen from the function module: what the client
// fills is an import, what it reads back an export.
enum : int { kDirectionImport = 1, kDirectionExport = 2, kDirectionTables = 7 };

// RFC_ERROR_INFO: every text terminated, each array one unit longer than its longest text.
struct ErrorInfo {
  int code;
  int group;
  SapUc key[128];
  SapUc message[512];
  SapUc abap_message_class[21];
  SapUc abap_message_type[2];
  SapUc abap_message_number[4];
  SapUc abap_message_v1[51];
  SapUc abap_message_v2[51];
  SapUc abap_message_v3[51];
  SapUc abap_message_v4[51];
};
static_assert(offsetof(ErrorInfo, key) == 8 && offsetof(ErrorInfo, message) == 264 &&
                  offsetof(ErrorInfo, abap_message_class) == 1288 &&
                  offsetof(ErrorInfo, abap_message_number) == 1334 &&
                  offsetof(ErrorInfo, abap_message_v4) == 1648 && sizeof(ErrorInfo) == 1752,
              "ErrorInfo must lie as RFC_ERROR_INFO does");

// RFC_CONNECTION_PARAMETER: a name and a value, both terminated.
struct ConnectionParameter {
  const SapUc* name;
  const SapUc* value;
};

// The opaque handles of the SDK. Function, structure and table handles are one type there
// (DATA_CONTAINER_HANDLE); so they are here.
struct Connection;
struct FunctionDescription;
struct TypeDescription;
struct DataContainer;

// RFC_PARAMETER_DESC.
struct ParameterDescription {
  SapUc name[31];
  int type;
  int direction;
  unsigned int nuc_length;  // bytes in a system of 1-byte characters
  unsigned int uc_length;   // bytes in a system of 2-byte characters
  unsigned int decimals;
  TypeDescription* type_description;  // of a table's line; null otherwise
  SapUc default_value[31];
  SapUc parameter_text[80];
  unsigned char optional;
  void* extended_description;
};
static_assert(sizeof(ParameterDescription) == (sizeof(void*) == 8 ? 328 : 316),
              "ParameterDescription must lie as RFC_PARAMETER_DESC does");

// RFC_FIELD_DESC.
struct FieldDescription {
  SapUc name[31];
  int type;
  unsigned int nuc_length;
  unsigned int nuc_offset;
  unsigned int uc_length;
  unsigned int uc_offset;
  unsigned int decimals;
  TypeDescription* type_description;
  void* extended_description;
};
static_assert(sizeof(FieldDescription) == (sizeof(void*) == 8 ? 104 : 96),
              "FieldDescription must lie as RFC_FIELD_DESC does");

// The functions, by the SDK's names.
using RfcGetVersion = const SapUc*(KV_SAP_API*)(unsigned int* major, unsigned int* minor,
                                                  unsigned int* patch_level);
using RfcOpenConnection = Connection*(KV_SAP_API*)(const ConnectionParameter* parameters,
                                                     unsigned int count, ErrorInfo* error);
using RfcCloseConnection = int(KV_SAP_API*)(Connection* connection, ErrorInfo* error);
using RfcCreateFunctionDesc = FunctionDescription*(KV_SAP_API*)(const SapUc* name,
                                                                  ErrorInfo* error);
using RfcAddParameter = int(KV_SAP_API*)(FunctionDescription* description,
                                         const ParameterDescription* parameter, ErrorInfo* error);
using RfcDestroyFunctionDesc = int(KV_SAP_API*)(FunctionDescription* description,
                                                ErrorInfo* error);
using RfcCreateTypeDesc = TypeDescription*(KV_SAP_API*)(const SapUc* name, ErrorInfo* error);
using RfcAddTypeField = int(KV_SAP_API*)(TypeDescription* description,
                                         const FieldDescription* field, ErrorInfo* error);
using RfcSetTypeLength = int(KV_SAP_API*)(TypeDescription* description, unsigned int nuc_length,
                                          unsigned int uc_length, ErrorInfo* error);
using RfcDestroyTypeDesc = int(KV_SAP_API*)(TypeDescription* description, ErrorInfo* error);
using RfcCreateFunction = DataContainer*(KV_SAP_API*)(FunctionDescription* description,
                                                        ErrorInfo* error);
using RfcDestroyFunction = int(KV_SAP_API*)(DataContainer* function, ErrorInfo* error);
using RfcSetChars = int(KV_SAP_API*)(DataContainer* container, const SapUc* name,
                                     const SapUc* value, unsigned int length, ErrorInfo* error);
using RfcInvoke = int(KV_SAP_API*)(Connection* connection, DataContainer* function,
                                   ErrorInfo* error);
using RfcGetInt = int(KV_SAP_API*)(DataContainer* container, const SapUc* name, int* value,
                                   ErrorInfo* error);
using RfcGetChars = int(KV_SAP_API*)(DataContainer* container, const SapUc* name,
                                     SapUc* buffer, unsigned int length, ErrorInfo* error);
using RfcGetTable = int(KV_SAP_API*)(DataContainer* container, const SapUc* name,
                                     DataContainer** table, ErrorInfo* error);
using RfcGetRowCount = int(KV_SAP_API*)(DataContainer* table, unsigned int* count,
                                        ErrorInfo* error);
using RfcMoveTo = int(KV_SAP_API*)(DataContainer* table, unsigned int row, ErrorInfo* error);

// Every function the backend calls, found in the loaded library.
struct Sdk {
  RfcGetVersion get_version;
  RfcOpenConnection open_connection;
  RfcCloseConnection close_connection;
  RfcCreateFunctionDesc create_function_desc;
  RfcAddParameter add_parameter;
  RfcDestroyFunctionDesc destroy_function_desc;
  RfcCreateTypeDesc create_type_desc;
  RfcAddTypeField add_type_field;
  RfcSetTypeLength set_type_length;
  RfcDestroyTypeDesc destroy_type_desc;
  RfcCreateFunction create_function;
  RfcDestroyFunction destroy_function;
  RfcSetChars set_chars;
  RfcInvoke invoke;
  RfcGetInt get_int;
  RfcGetChars get_chars;
  RfcGetTable get_table;
  RfcGetRowCount get_row_count;
  RfcMoveTo move_to;
};

}  // namespace rfc32::nwrfc
