// Writes the seed corpora of the protocol's fuzz targets (fuzz/corpus/wire_messages,
// sapsim_session, rfc_client): well-formed frames of every kind, made with the protocol's
// own encoder, so that the fuzzers start inside a session instead of at its door.
//
//   fuzz_make_seeds fuzz/corpus
//
// The text targets' seeds are plain files, written by hand.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace fs = std::filesystem;
namespace protocol = kolvameno::protocol;

namespace {

using protocol::FrameType;

// Each offset is the sum of the lengths before it, so the order of the fields fixes the layout:
// MSGTYP starts at 20 + 40 + 4 = 64. The lengths add up to 625, the line length call() gives
// L_ERRORS; a field added or resized here changes that sum.
std::vector<protocol::Element> message_elements() {
  const std::vector<std::pair<const char*, std::uint32_t>> fields = {
      {"TCODE", 20}, {"DYNAME", 40}, {"DYNUMB", 4},  {"MSGTYP", 1},  {"MSGSPRA", 1},
      {"MSGID", 20}, {"MSGNR", 3},   {"MSGV1", 100}, {"MSGV2", 100}, {"MSGV3", 100},
      {"MSGV4", 100}, {"ENV", 4},    {"FLDNAME", 132}};
  std::vector<protocol::Element> elements;
  std::uint32_t offset = 0;
  for (const auto& [name, length] : fields) {
    elements.push_back({name, 0, length, 0, offset});
    offset += length;
  }
  return elements;
}

// The defaults make the logon that opens the sessions; the seeds for another client or a wrong
// password replace just one argument and keep the rest equal.
protocol::Logon logon(const char* client = "100", const char* password = "Secret-1") {
  protocol::Logon message;
  message.client = client;
  message.user = "MONITOR";
  message.password = password;
  message.language = "E";
  message.destination = "PRD";
  return message;
}

// A call as the sensor makes it, with `lines` lines in BT_DATA.
protocol::Call call(const char* code, std::uint32_t lines = 0) {
  protocol::Call message;
  message.function = "RFC_CALL_TRANSACTION_USING";
  std::string tcode = code;
  // Pads the code with blanks to the 20 characters of a TCODE field: "SU01" gets 16 of them. A
  // longer code would be cut.
  tcode.resize(20, ' ');
  message.exporting = {{"MODE", 0, "N"}, {"TCODE", 0, tcode}};
  protocol::Table batch;
  batch.name = "BT_DATA";
  batch.line_length = 309;
  batch.structure = "BDCDATA";
  // The elements lie end to end and fill the line: the last starts at 177 and takes 132, which
  // gives 309.
  batch.elements = {{"PROGRAM", 0, 40, 0, 0}, {"DYNPRO", 6, 4, 0, 40}, {"DYNBEGIN", 0, 1, 0, 44},
                    {"FNAM", 0, 132, 0, 45}, {"FVAL", 0, 132, 0, 177}};
  batch.line_count = lines;
  // The text must hold exactly line_count lines of 309 bytes, so both come from `lines`; 0 leaves
  // the table empty but still described.
  batch.lines.assign(std::size_t{309} * lines, 'b');
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = 625;
  errors.structure = "BDCMSGCOLL";
  errors.elements = message_elements();
  message.tables = {batch, errors};
  return message;
}

// Tables and SUBRC go only with code 0. For any other code the message is just the code and the
// text, and `messages` has no effect.
protocol::Result result(std::int32_t code, const char* text, std::uint32_t messages) {
  protocol::Result message;
  message.code = code;
  message.text = text;
  if (code == 0) {
    message.importing = {{"SUBRC", 8, protocol::encode_int(4)}};
    protocol::Table batch;
    batch.name = "BT_DATA";
    batch.line_length = 309;
    protocol::Table errors;
    errors.name = "L_ERRORS";
    errors.line_length = 625;
    errors.line_count = messages;
    // Two messages make 1250 bytes of filler, while BT_DATA comes back without lines.
    errors.lines.assign(std::size_t{625} * messages, 'm');
    message.tables = {batch, errors};
  }
  return message;
}

std::string frame(FrameType type, const std::string& payload) {
  return protocol::frame_bytes(type, payload);
}

// Creates the directory on first use and replaces a seed of the same name, so a second run renews
// the corpus. Binary mode keeps the bytes of the frames as they are.
void write(const fs::path& directory, const std::string& name, const std::string& bytes) {
  fs::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIRECTORY\n");
    return 2;
  }
  const fs::path corpus = argv[1];

  // Wire messages: the first byte picks the decoder (0 logon, 1 call, 2 accepted, 3 refused,
  // 4 result, 5 a stream of frames).
  const fs::path wire = corpus / "wire_messages";
  // The prefix is a char, not a string literal: "\0" as a literal would count as empty and add no
  // byte. The payload follows without a frame around it.
  write(wire, "logon", '\0' + protocol::encode(logon()));
  write(wire, "call", '\1' + protocol::encode(call("SU01", 1)));
  write(wire, "accepted", '\2' + protocol::encode(protocol::LogonAccepted{"PRD"}));
  write(wire, "refused", '\3' + protocol::encode(protocol::LogonRefused{
                                    "RFC_ERROR_LOGON_FAILURE", "Name or password is incorrect"}));
  write(wire, "result", '\4' + protocol::encode(result(0, "", 2)));
  write(wire, "exception", '\4' + protocol::encode(result(2, "CALL_TRANSACTION_DENIED", 0)));
  // One selector byte stands before the whole stream, not before each frame.
  write(wire, "stream", '\5' + frame(FrameType::LogonAccepted, protocol::encode(protocol::LogonAccepted{"PRD"})) +
                            frame(FrameType::Result, protocol::encode(result(0, "", 1))) +
                            frame(FrameType::LogoffDone, ""));

  // What a client sends a simulated system: a whole session per transaction outcome.
  const fs::path session = corpus / "sapsim_session";
  const std::string logged_on = frame(FrameType::Logon, protocol::encode(logon()));
  const std::string logoff = frame(FrameType::Logoff, "");
  // These sessions differ only in the TCODE value, which is padded, so all have the same length.
  for (const char* code : {"SU01", "FAIL", "EXC", "SYS", "RC", "DROP", "MUTE", "OTHER"}) {
    write(session, std::string("call_") + code,
          logged_on + frame(FrameType::Call, protocol::encode(call(code))) + logoff);
  }
  // The first call carries 618 bytes of BT_DATA and the second none, both under one logon.
  write(session, "two_calls", logged_on + frame(FrameType::Call, protocol::encode(call("SU01", 2))) +
                                  frame(FrameType::Call, protocol::encode(call("SU01"))) + logoff);
  // The input ends after the logon frame, with neither call nor logoff behind it.
  write(session, "wrong_password", frame(FrameType::Logon, protocol::encode(logon("100", "x"))));
  write(session, "other_client", frame(FrameType::Logon, protocol::encode(logon("300"))));
  write(session, "logoff_only", logged_on + logoff);

  // What a system answers the library: a whole session per kind of answer.
  const fs::path client = corpus / "rfc_client";
  // These seeds hold only the system's side, so a session begins with the acceptance and not with
  // a logon.
  const std::string accepted =
      frame(FrameType::LogonAccepted, protocol::encode(protocol::LogonAccepted{"PRD"}));
  const std::string done = frame(FrameType::LogoffDone, "");
  write(client, "success",
        accepted + frame(FrameType::Result, protocol::encode(result(0, "", 2))) + done);
  write(client, "failure",
        accepted + frame(FrameType::Result, protocol::encode(result(1, "lock table full", 0))) + done);
  write(client, "exception",
        accepted + frame(FrameType::Result, protocol::encode(result(2, "DENIED", 0))) + done);
  write(client, "system_exception",
        accepted + frame(FrameType::Result, protocol::encode(result(3, "dump", 0))) + done);
  // A code beyond the 0 to 3 of the seeds above, with an empty text.
  write(client, "return_code",
        accepted + frame(FrameType::Result, protocol::encode(result(7, "", 0))) + done);
  write(client, "refused",
        frame(FrameType::LogonRefused,
              protocol::encode(protocol::LogonRefused{"RFC_ERROR_LOGON_FAILURE", "no"})));
  write(client, "dropped_at_call", accepted);
  return 0;
}
