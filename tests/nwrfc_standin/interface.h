// The stand-in of SAP's NetWeaver RFC SDK: the part of the SDK's C interface it offers, as the
// SDK documents it, transcribed here on its own (not shared with the library's backend, so
// that a slip in either transcription shows in the tests instead of cancelling out).
#pragma once

#include <cstddef>

namespace standin {

#ifdef _WIN32
#define STANDIN_API __stdcall
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_API
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using Unit = char16_t;  // SAP_UC

// RFC_RC, as far as the stand-in gives them.
enum ReturnCode : int {
  RcOk = 0,
  RcCommunicationFailure = 1,
  RcLogonFailure = 2,
  RcAbapRuntimeFailure = 3,
  RcAbapMessage = 4,
  RcAbapException = 5,
  RcExternalFailure = 15,
  RcNotFound = 17,
  RcInvalidParameter = 20,
  RcBufferTooSmall = 23,
  RcTableMoveEof = 25,
  RcUnknownError = 28,
  RcInvalidHandle = 13,
};

// RFC_ERROR_GROUP.
enum Group : int {
  GroupOk = 0,
  GroupAbapApplication = 1,
  GroupAbapRuntime = 2,
  GroupLogon = 3,
  GroupCommunication = 4,
  GroupExternalRuntime = 5,
};

// RFCTYPE and RFC_DIRECTION.
enum FieldType : int { TypeChar = 0, TypeTable = 5, TypeNum = 6, TypeInt = 8 };
enum Direction : int { Import = 1, Export = 2, Changing = 3, Tables = 7 };

// RFC_ERROR_INFO.
struct ErrorInfo {
  int code;
  int group;
  Unit key[128];
  Unit message[512];
  Unit abapMsgClass[21];
  Unit abapMsgType[2];
  Unit abapMsgNumber[4];
  Unit abapMsgV1[51];
  Unit abapMsgV2[51];
  Unit abapMsgV3[51];
  Unit abapMsgV4[51];
};
static_assert(sizeof(ErrorInfo) == 1752);

// RFC_CONNECTION_PARAMETER.
struct ConnectionParameter {
  const Unit* name;
  const Unit* value;
};

struct TypeDesc;

// RFC_PARAMETER_DESC.
struct ParameterDesc {
  Unit name[31];
  int type;
  int direction;
  unsigned nucLength;
  unsigned ucLength;
  unsigned decimals;
  TypeDesc* typeDescHandle;
  Unit defaultValue[31];
  Unit parameterText[80];
  unsigned char optional;
  void* extendedDescription;
};

// RFC_FIELD_DESC.
struct FieldDesc {
  Unit name[31];
  int type;
  unsigned nucLength;
  unsigned nucOffset;
  unsigned ucLength;
  unsigned ucOffset;
  unsigned decimals;
  TypeDesc* typeDescHandle;
  void* extendedDescription;
};

}  // namespace standin
