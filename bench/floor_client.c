/* floor_client: the least a process can do for one check, and nothing more.
 *
 *   floor_client ADDRESS PORT CLIENT USER PASSWORD LANGUAGE DESTINATION TCODE
 *
 * A small C program, linked statically, that speaks the wire protocol of docs/protocol.md
 * itself: it connects to ADDRESS:PORT (numeric IPv4), logs on, calls RFC_CALL_TRANSACTION_USING with the
 * parameters and the two empty tables a sensor check sends (the same bytes), reads the
 * result, logs off and exits. No library, no settings, no files, no output: it is the floor
 * under a whole check, the cost of one process and one exchange, and the benchmark measures
 * the sensor against it.
 *
 * Exit code: 0 when the call's return code is 0; 10 + the return code otherwise; 3 when the
 * logon is refused; 4 when the connection fails or breaks; 2 for a wrong command line.
 */
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
typedef SOCKET native_socket;
#define CLOSE_SOCKET closesocket
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int native_socket;
#define INVALID_SOCKET (-1)
#define CLOSE_SOCKET close
#endif

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { kLogon = 1, kLogonAccepted = 2, kCall = 4, kResult = 5, kLogoff = 6, kLogoffDone = 7 };

/* A payload under construction: the call is the largest, some 640 bytes. */
struct Buffer {
  unsigned char bytes[4096];
  size_t length;
};

static void put_u32(struct Buffer* out, uint32_t value) {
  unsigned char* at = out->bytes + out->length;
  at[0] = (unsigned char)(value >> 24);
  at[1] = (unsigned char)(value >> 16);
  at[2] = (unsigned char)(value >> 8);
  at[3] = (unsigned char)value;
  out->length += 4;
}

static void put_bytes(struct Buffer* out, const char* text, size_t length) {
  put_u32(out, (uint32_t)length);
  memcpy(out->bytes + out->length, text, length);
  out->length += length;
}

static void put_text(struct Buffer* out, const char* text) { put_bytes(out, text, strlen(text)); }

struct Element {
  const char* name;
  uint32_t type, length;
};

/* A table without lines, with its line structure; the elements follow each other. */
static void put_empty_table(struct Buffer* out, const char* name, uint32_t line_length,
                            const char* structure, const struct Element* elements,
                            uint32_t count) {
  uint32_t offset = 0;
  put_text(out, name);
  put_u32(out, line_length);
  put_text(out, structure);
  put_u32(out, count);
  for (uint32_t i = 0; i < count; ++i) {
    put_text(out, elements[i].name);
    put_u32(out, elements[i].type);
    put_u32(out, elements[i].length);
    put_u32(out, 0);
    put_u32(out, offset);
    offset += elements[i].length;
  }
  put_u32(out, 0);
  put_bytes(out, "", 0);
}

static const struct Element kBdcData[] = {
    {"PROGRAM", 0, 40}, {"DYNPRO", 6, 4}, {"DYNBEGIN", 0, 1}, {"FNAM", 0, 132}, {"FVAL", 0, 132},
};

static const struct Element kBdcMsgColl[] = {
    {"TCODE", 0, 20},   {"DYNAME", 0, 40}, {"DYNUMB", 0, 4},   {"MSGTYP", 0, 1},
    {"MSGSPRA", 0, 1},  {"MSGID", 0, 20},  {"MSGNR", 0, 3},    {"MSGV1", 0, 100},
    {"MSGV2", 0, 100},  {"MSGV3", 0, 100}, {"MSGV4", 0, 100},  {"ENV", 0, 4},
    {"FLDNAME", 0, 132},
};

static int send_all(native_socket s, const unsigned char* bytes, size_t length) {
  while (length > 0) {
    const int sent = (int)send(s, (const char*)bytes, (int)length, 0);
    if (sent <= 0) return 0;
    bytes += sent;
    length -= (size_t)sent;
  }
  return 1;
}

static int send_frame(native_socket s, int type, const struct Buffer* payload) {
  unsigned char frame[4096 + 5];
  const size_t length = payload ? payload->length : 0;
  frame[0] = (unsigned char)(length >> 24);
  frame[1] = (unsigned char)(length >> 16);
  frame[2] = (unsigned char)(length >> 8);
  frame[3] = (unsigned char)length;
  frame[4] = (unsigned char)type;
  if (length > 0) memcpy(frame + 5, payload->bytes, length);
  return send_all(s, frame, length + 5);
}

static int receive_all(native_socket s, unsigned char* bytes, size_t length) {
  while (length > 0) {
    const int got = (int)recv(s, (char*)bytes, (int)length, 0);
    if (got <= 0) return 0;
    bytes += got;
    length -= (size_t)got;
  }
  return 1;
}

/* Reads one frame; returns its type, or -1. The payload is kept in `payload` (cut to its
 * size: only the result's first four bytes, its return code, are read). */
static int receive_frame(native_socket s, struct Buffer* payload) {
  unsigned char header[5];
  if (!receive_all(s, header, 5)) return -1;
  const size_t length = ((size_t)header[0] << 24) | ((size_t)header[1] << 16) |
                        ((size_t)header[2] << 8) | header[3];
  payload->length = 0;
  size_t left = length;
  while (left > 0) {
    unsigned char discard[4096];
    const size_t take = left < sizeof discard ? left : sizeof discard;
    if (!receive_all(s, discard, take)) return -1;
    if (payload->length == 0) {
      memcpy(payload->bytes, discard, take);
      payload->length = take;
    }
    left -= take;
  }
  return header[4];
}

/* A numeric IPv4 address only: the benchmark talks to 127.0.0.1, and the sensor's own look-up
 * of a numeric address reads no file either. */
static native_socket connect_to(const char* address, const char* port) {
  struct sockaddr_in peer;
  const native_socket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int on = 1;
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  memset(&peer, 0, sizeof peer);
  peer.sin_family = AF_INET;
  peer.sin_port = htons((unsigned short)atoi(port));
  peer.sin_addr.s_addr = inet_addr(address);
  if (connect(s, (const struct sockaddr*)&peer, sizeof peer) != 0) {
    CLOSE_SOCKET(s);
    return INVALID_SOCKET;
  }
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof on);
  return s;
}

int main(int argc, char** argv) {
  static struct Buffer payload;
  char tcode[20];
  native_socket s;
  int code;
  if (argc != 9) return 2;
#ifdef _WIN32
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 4;
#endif
  s = connect_to(argv[1], argv[2]);
  if (s == INVALID_SOCKET) return 4;

  payload.length = 0;
  put_u32(&payload, 2); /* the protocol version of docs/protocol.md */
  put_text(&payload, argv[3]);
  put_text(&payload, argv[4]);
  put_text(&payload, argv[5]);
  put_text(&payload, argv[6]);
  put_text(&payload, argv[7]);
  if (!send_frame(s, kLogon, &payload)) return 4;
  code = receive_frame(s, &payload);
  if (code != kLogonAccepted) return code < 0 ? 4 : 3;

  /* The call as a check sends it: mode N, the code in 20 characters, two empty tables. */
  memset(tcode, ' ', sizeof tcode);
  memcpy(tcode, argv[8], strlen(argv[8]) < sizeof tcode ? strlen(argv[8]) : sizeof tcode);
  payload.length = 0;
  put_text(&payload, "RFC_CALL_TRANSACTION_USING");
  put_u32(&payload, 2);
  put_text(&payload, "MODE");
  put_u32(&payload, 0);
  put_bytes(&payload, "N", 1);
  put_text(&payload, "TCODE");
  put_u32(&payload, 0);
  put_bytes(&payload, tcode, sizeof tcode);
  put_u32(&payload, 2);
  put_empty_table(&payload, "BT_DATA", 309, "BDCDATA", kBdcData, 5);
  put_empty_table(&payload, "L_ERRORS", 625, "BDCMSGCOLL", kBdcMsgColl, 13);
  if (!send_frame(s, kCall, &payload)) return 4;
  if (receive_frame(s, &payload) != kResult || payload.length < 4) return 4;
  code = (int)(((uint32_t)payload.bytes[0] << 24) | ((uint32_t)payload.bytes[1] << 16) |
               ((uint32_t)payload.bytes[2] << 8) | payload.bytes[3]);

  if (!send_frame(s, kLogoff, NULL)) return 4;
  if (receive_frame(s, &payload) != kLogoffDone) return 4;
  CLOSE_SOCKET(s);
  return code == 0 ? 0 : 10 + code;
}
