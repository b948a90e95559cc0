/*
 * rfc32: the RFC client library as the sensor uses it.
 *
 * A C interface of the twelve operations the sensor relies on: the environment, opening and
 * closing connections, the last error, structure descriptions, calling a remote function and
 * receiving its answer, and internal tables. Beside them stands the library's one description
 * of itself, for people (RfcLibraryDescription: the sensor's --version shows it, a check never
 * calls it), which a bridge to another library offers too. Two backends carry the operations
 * out: the simulator backend talks to the simulated SAP system (sapsim) over TCP; the NwRfc
 * backend reaches real SAP systems through SAP's NetWeaver RFC SDK, loaded at run time.
 * docs/rfc32.md describes both, routing, SapRfc.ini, the settings and the trace file.
 *
 * All calls come from one thread. Texts are 8-bit, zero-terminated.
 *
 * Library settings (file Rfc32.cfg beside the running executable, read at the first open;
 * lines Key=Value, ';' or '#' comment lines, all keys optional): Backend (Simulator, the
 * default, or NwRfc), NwRfcLibrary (the SDK's library: a full path or one relative to the
 * executable's directory; default sapnwrfc.dll or libsapnwrfc.so beside the executable, never
 * the working directory or a search path), ConnectTimeoutMs (default
 * 5000, 1 to 10000 ms) and CallTimeoutMs (default 15000, 1 to 15000 ms): the longest wait for
 * a connection to be made and for any one answer of the system (logon, call, logoff), from
 * the moment its request is sent. So one connection, opened, called and closed, waits 55 s at
 * the most. A file that cannot be read whole or is not valid (or not looked for: the
 * executable's directory unknown), or an SDK that cannot be loaded, makes every open fail with
 * its reason as the last error.
 *
 * Every failure of a connection or of a call on one sets the last error and appends an error
 * block to Dev_Rfc.Trc in the working directory; its last "======> " line holds the message.
 * No password is ever written anywhere.
 */
#ifndef RFC32_H
#define RFC32_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A connection; 0 is none. */
typedef unsigned int RfcHandle;
/* An installed structure description; 0 until installed. */
typedef unsigned int RfcTypeHandle;
/* An internal table; 0 is none. */
typedef struct RfcInternalTable* ItHandle;

/* Return codes of RfcCall and RfcReceive. */
enum {
  RFC_OK = 0,
  RFC_FAILURE = 1,
  RFC_EXCEPTION = 2,
  RFC_SYS_EXCEPTION = 3
};

/* Type codes of parameters and structure elements. */
enum {
  RFC_TYPE_CHAR = 0, /* character text, blank-padded, no terminator */
  RFC_TYPE_NUM = 6,  /* numeric text */
  RFC_TYPE_INT = 8   /* 32-bit signed integer */
};

/* Called with the name of the failed operation ("RfcCall" or "RfcReceive") when a connection
 * breaks or stops answering during that call. The connection is closed by then; the handler
 * may call RfcLastError and RfcClose. When it returns, the call returns RFC_FAILURE. The
 * sensor's handler does not return. It is called on the caller's thread, within the call
 * timeout, whatever the system or the NwRfc backend's SDK does meanwhile (docs/rfc32.md). */
typedef void (*RfcErrorHandler)(const char* operation);
typedef void* (*RfcAllocator)(void* old_block, size_t new_size);

typedef struct {
  RfcErrorHandler error_handler; /* null: failing calls return RFC_FAILURE */
  RfcAllocator allocate;         /* not used by this build; null */
} RfcEnvironmentRecord;

/* Connection options of an R/2 system (open mode 1). */
typedef struct {
  const char* gwhost;    /* null when absent */
  const char* gwservice; /* null when absent */
} RfcGatewayRecord;

/* Connection options of an R/3 system (open mode 0). */
typedef struct {
  const char* hostname; /* null when absent */
  int sysnr;
  const char* gwhost;    /* null when absent */
  const char* gwservice; /* null when absent */
} RfcHostRecord;

typedef struct {
  const char* destination;
  int mode;            /* 1: R/2, connection_options is an RfcGatewayRecord; 0: R/3, an RfcHostRecord */
  const void* connection_options;
  const char* client;
  const char* user;     /* blank padding at the end is not part of the user */
  const char* password; /* blank padding at the end is not part of the password */
  const char* language;
  int trace;            /* 0: off */
} RfcOpenOptions;

typedef struct {
  char key[33];
  char status[128];
  char message[256];
  char internal_status[128];
} RfcErrorInfo;

/* One entry of a parameter list; a list ends with an entry whose name is null. */
typedef struct {
  const char* name;
  unsigned int name_length;
  unsigned int type;   /* RFC_TYPE_* */
  unsigned int length; /* bytes at value */
  void* value;
} RfcParameter;

/* One entry of a table list; a list ends with an entry whose name is null. */
typedef struct {
  const char* name;
  unsigned int name_length;
  RfcTypeHandle line_type;
  ItHandle table;
} RfcTable;

/* One element of a structure description. */
typedef struct {
  const char* name;
  unsigned int type;     /* RFC_TYPE_* */
  unsigned int length;   /* bytes */
  unsigned int decimals;
  unsigned int offset;   /* 0: elements follow each other in their order */
} RfcTypeElement;

/* Installs the error handler for the calls that follow. */
void RfcEnvironment(const RfcEnvironmentRecord* environment);

/* Opens and logs on; 0 when the system cannot be reached, does not answer the logon within
 * the call timeout, or refuses the logon (RfcLastError says why). Mode 1 goes through the
 * gateway record (R/2; the simulator backend only); mode 0 to hostname and sysnr, or through
 * the host record's gateway when gwhost and gwservice are both given. A gateway service is a
 * port number or "sapgwNN" (port 3300 + NN). */
RfcHandle RfcOpen(const RfcOpenOptions* options);

/* The same from a connect string "CLIENT=... USER=... PASSWD=... LANG=... DEST=...", the
 * destination being looked up in SapRfc.ini in the working directory (entries DEST=, TYPE=A
 * with ASHOST=, SYSNR=, GWHOST=, GWSERV=; TYPE=B, a logon group, with MSHOST=, MSSERV=,
 * R3NAME=, GROUP=; TYPE=2; SAPROUTER= and SNC_...= for the NwRfc backend). On failure the
 * last error is also copied into error_info when it is not null. */
RfcHandle RfcOpenEx(const char* connect_string, RfcErrorInfo* error_info);

/* Logs off (waiting at most the call timeout for the answer) and closes; 0 closes every
 * connection of the process. A broken connection is closed without a logoff; an unknown
 * handle is ignored. */
void RfcClose(RfcHandle handle);

/* The last error of the process: key (e.g. "RFC_ERROR_LOGON_FAILURE"), status, message and
 * internal status, each cut to its field. Before any failure the record is left as it is. */
void RfcLastError(RfcErrorInfo* error_info);

/* Installs a structure description for the life of the process; 0 when installed, the
 * handle (from 1) stored at type_handle. Offsets all 0 mean the elements follow each other. */
int RfcInstallStructure(const char* name, const RfcTypeElement* elements,
                        unsigned int element_count, RfcTypeHandle* type_handle);

/* Sends a call of `function` with the exporting values and the tables (their lines and line
 * structures); RFC_OK when sent. Nothing is waited for but the send itself. */
int RfcCall(RfcHandle handle, const char* function, const RfcParameter* exporting,
            RfcTable* tables);

/* Waits (at most the call timeout) for the answer of the call and returns its return code:
 * RFC_OK, RFC_FAILURE, RFC_EXCEPTION, RFC_SYS_EXCEPTION or another value. Importing values are
 * written into their fields (RFC_TYPE_INT as a native 4-byte int), the lines of every listed
 * table the system sent back replace the table's lines. *exception (when exception is not
 * null) points at library-owned text, valid until the next RfcReceive: the exception text for
 * RFC_EXCEPTION and RFC_SYS_EXCEPTION, empty otherwise. */
int RfcReceive(RfcHandle handle, RfcParameter* importing, RfcTable* tables, char** exception);

/* Internal tables: lines of line_length bytes, numbered from 1. */
ItHandle ItCreate(const char* name, unsigned int line_length, unsigned int occurs,
                  unsigned int memory); /* occurs and memory are not used; 0 */
unsigned int ItFill(ItHandle table);
void* ItGetLine(ItHandle table, unsigned int line); /* null past the last line */
int ItDelete(ItHandle table);                       /* 0 when deleted; non-zero for a
                                                        handle that is no live table */

/* Not one of the twelve: the library's description of itself, which a bridge to another
 * library offers as well, so that the sensor's --version can show it.
 *
 * What carries the operations out, for people: zero-terminated lines of text, each ending in
 * "\n". The first names the backend that Rfc32.cfg selects ("Backend: Simulator", "Backend:
 * NwRfc"), or says why the settings select none; for NwRfc the lines that follow tell the
 * SDK's release and the path it was loaded from, or why it could not be loaded. The text is
 * the library's, valid until the next call of this function; reading it opens no connection. */
const char* RfcLibraryDescription(void);

#ifdef __cplusplus
}
#endif

#endif /* RFC32_H */
