#include "e2e/strict_twin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "base/ascii.h"
#include "base/key_value.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {

namespace {

namespace fs = std::filesystem;

// Times of day and measured values differ from one run to the next.
std::string masked(const std::string& text) {
  const std::string timed =
      kvtest::replace_matches(text, "\\* [0-9]{2}:[0-9]{2}:[0-9]{2} ", "* hh:mm:ss ");
  return kvtest::replace_matches(timed, "(<Value>|: )[0-9]{4,}", "$1#");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The labels of the RFC error report's key/value lines, as the report writes them.
constexpr const char* kReportKeys[] = {"operation/code  : ", "key             : ",
                                       "status          : ", "message         : ",
                                       "internal status : "};

bool is_report_line(const std::string& line) {
  if (line == "RFC error") return true;
  for (const char* key : kReportKeys) {
    if (line.rfind(key, 0) == 0) return true;
  }
  return false;
}

// What the default run prints besides its document: progress lines and the RFC error report.
std::vector<std::string> console_lines(const std::string& out) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind("* ", 0) == 0 || is_report_line(line)) found.push_back(line);
  }
  return found;
}

struct Element {
  std::string tag;
  std::string text;
};

std::vector<Element> elements(const std::string& document) {
  std::vector<Element> found;
  for (const std::vector<std::string>& match : kvtest::every_match(
           document,
           "<(Text|Channel|Unit|CustomUnit|Value|Warning|Error)>([\\s\\S]*?)</\\1>")) {
    found.push_back({match[1], match[2]});
  }
  return found;
}

// A document as PRTG reads it: results (a channel with its unit, value and warning), texts
// and errors, in their order.
struct Piece {
  std::string tag;             // "Result", "Text" or "Error"
  std::string text;            // a result's channel name, or the element's text
  std::vector<Element> parts;  // of a result: its Unit, CustomUnit and Value
  bool warning = false;        // of a result: <Warning>1</Warning>
  std::size_t xml_size = 0;    // of the text as written, escapes and UTF-8 included
};

// An 8-bit text as the twin writes it: a control character that XML cannot hold is the
// replacement character there, taken here as '?'.
std::string without_controls(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  }
  return text;
}

// The twin's XML text read back as 8-bit text: the escapes undone, UTF-8 taken as Latin-1
// (each character up to U+00FF one byte), U+FFFD as '?'. Nothing for a text that is no
// such UTF-8 or holds a raw '<' or '&'.
std::optional<std::string> as_8_bit(const std::string& xml) {
  std::string decoded;
  std::vector<unsigned> points;
  for (std::size_t i = 0; i < xml.size();) {
    const auto c = static_cast<unsigned char>(xml[i]);
    if (c == '<') return std::nullopt;
    if (c == '&') {
      const std::size_t end = xml.find(';', i);
      if (end == std::string::npos) return std::nullopt;
      const std::string name = xml.substr(i + 1, end - i - 1);
      unsigned point = 0;
      if (name == "amp") point = '&';
      else if (name == "lt") point = '<';
      else if (name == "gt") point = '>';
      else if (name == "quot") point = '"';
      else if (name == "apos") point = '\'';
      else if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
        point = static_cast<unsigned>(std::stoul(name.substr(2), nullptr, 16));
      else if (name.size() > 1 && name[0] == '#')
        point = static_cast<unsigned>(std::stoul(name.substr(1)));
      else
        return std::nullopt;
      points.push_back(point);
      i = end + 1;
      continue;
    }
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= xml.size()) return std::nullopt;
    unsigned point = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : (c & 0x0Fu);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(xml[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3Fu);
    }
    points.push_back(point);
    i += static_cast<std::size_t>(extra) + 1;
  }
  for (unsigned point : points) {
    if (point == 0xFFFD) decoded.push_back('?');
    else if (point <= 0xFF) decoded.push_back(static_cast<char>(point));
    else return std::nullopt;
  }
  return decoded;
}

// The pieces of `document`, each text read by `read` (nothing: not readable, a failure).
std::vector<Piece> pieces(const std::string& document,
                          std::optional<std::string> (*read)(const std::string&)) {
  std::vector<Piece> found;
  for (const Element& e : elements(document)) {
    const std::optional<std::string> text = read(e.text);
    EXPECT_TRUE(text) << "<" << e.tag << "> is not escaped 8-bit text in UTF-8: " << e.text;
    const std::string readable = without_controls(text.value_or(e.text));
    if (e.tag == "Channel" || e.tag == "Text" || e.tag == "Error") {
      found.push_back({e.tag == "Channel" ? "Result" : e.tag, readable, {}, false,
                       e.text.size()});
    } else if (found.empty() || found.back().tag != "Result") {
      ADD_FAILURE() << "<" << e.tag << "> outside a result";
    } else if (e.tag == "Warning") {
      EXPECT_EQ(readable, "1") << "a warning other than PRTG's <Warning>1</Warning>";
      found.back().warning = true;
    } else {
      found.back().parts.push_back({e.tag, readable});
    }
  }
  return found;
}

std::optional<std::string> as_written(const std::string& text) { return text; }

// xmllint's verdict on `document`: empty when it is well-formed.
std::string xmllint_complaint(const std::string& document) {
  std::string pattern = (fs::temp_directory_path() / "kolvameno-strict-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return "cannot make a file for xmllint";
  close(fd);
  const fs::path file = pattern;
  const fs::path complaint = file.string() + ".err";
  std::ofstream(file, std::ios::binary) << document;
  const std::string command = "xmllint --noout '" + file.string() + "' 2>'" +
                              complaint.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(complaint, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::error_code ignored;
  fs::remove(file, ignored);
  fs::remove(complaint, ignored);
  if (status == 0) return "";
  return text.str().empty() ? "xmllint failed (is it installed?)" : text.str();
}

// `part` holds every line of `lines`, in their order (other lines may come between).
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& part) {
  std::size_t at = 0;
  for (const std::string& line : part) {
    while (at < lines.size() && lines[at] != line) ++at;
    if (at == lines.size()) return false;
    ++at;
  }
  return true;
}

// What PRTG keeps of a text, and the channels it shows.
constexpr std::size_t kPrtgTextLimit = 2000;
constexpr std::size_t kPrtgChannelLimit = 50;

// The measurements an item run reports.
constexpr const char* kItems[] = {"RFC-Open Time", "Processing Time", "RFC-Close Time",
                                  "Response Time"};

// Whether the twin's text must, may or must not go on where the default run's ends: the
// strict mode completes a failure's message with its reason after " - ". These messages
// always have one; any other of an error document may.
enum class Reason { None, May, Must };
constexpr const char* kReasonedMessages[] = {"Error 1011: ", "Error 1002: ",
                                             "Sorry, invalid Path-Usage..."};

Reason reason_of(const std::string& plain_text, bool error_document) {
  for (const char* message : kReasonedMessages) {
    if (plain_text.starts_with(message)) return Reason::Must;
  }
  return error_document ? Reason::May : Reason::None;
}

// The twin's text against the default run's: the same, or completed by a reason; a text
// that reaches PRTG's limit may stop anywhere before.
::testing::AssertionResult same_text(const std::string& plain, const Piece& twin,
                                     Reason reason) {
  const std::string& text = twin.text;
  if (text == plain && reason != Reason::Must) return ::testing::AssertionSuccess();
  if (reason != Reason::None && text.starts_with(plain + " - ") &&
      text.size() > plain.size() + 3) {
    return ::testing::AssertionSuccess();
  }
  // Cut where the next character did not fit (as an escape, up to 5 bytes).
  const bool cut = twin.xml_size + 5 >= kPrtgTextLimit;
  if (cut && plain.starts_with(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "<Text> \"" << text << "\" where the default run has \"" << plain << "\""
         << (reason == Reason::Must ? " and a reason after it" : "");
}

// The twin's result against the default run's: the same channel, unit and value; its name
// may carry the number that makes it unique in its document.
bool same_result(const Piece& plain, const Piece& twin) {
  if (twin.tag != "Result" || twin.parts.size() != plain.parts.size()) return false;
  for (std::size_t i = 0; i < plain.parts.size(); ++i) {
    if (twin.parts[i].tag != plain.parts[i].tag || twin.parts[i].text != plain.parts[i].text) {
      return false;
    }
  }
  if (twin.text == plain.text) return true;
  const std::vector<std::string> numbered =
      kvtest::whole_match(twin.text, "([\\s\\S]*) \\(([0-9]{1,6})\\)");
  return !numbered.empty() && numbered[1] == plain.text && std::stoi(numbered[2]) >= 2;
}

std::vector<Piece> results_of(const std::vector<Piece>& document) {
  std::vector<Piece> results;
  for (const Piece& piece : document) {
    if (piece.tag == "Result") results.push_back(piece);
  }
  return results;
}

// What the strict mode holds every document to: no text longer than PRTG keeps, no two
// channels of one name.
void expect_prtg_rules(const std::vector<Piece>& twin) {
  std::set<std::string> names;
  for (const Piece& piece : twin) {
    if (piece.tag == "Text") {
      EXPECT_LE(piece.xml_size, kPrtgTextLimit) << "a text longer than PRTG keeps";
    }
    if (piece.tag == "Result") {
      EXPECT_TRUE(names.insert(piece.text).second) << "two channels named " << piece.text;
    }
  }
}

// Past PRTG's channel limit the twin's last text ends with the note that says so, and only
// then: taken off here, for the text to be compared with the default run's.
void take_channel_note(std::vector<Piece>& twin) {
  const std::size_t results = results_of(twin).size();
  if (twin.empty() || twin.back().tag != "Text") return;
  std::string& text = twin.back().text;
  const std::string note = " (PRTG shows at most " + std::to_string(kPrtgChannelLimit) +
                           " of these " + std::to_string(results) + " channels)";
  if (results <= kPrtgChannelLimit) {
    EXPECT_EQ(text.find(" (PRTG shows at most "), std::string::npos) << text;
  } else if (text.ends_with(note)) {
    text.resize(text.size() - note.size());
  } else {
    ADD_FAILURE() << "past " << kPrtgChannelLimit << " channels no note of PRTG's limit: "
                  << text;
  }
}

// The twin's results against the default run's, in their order. The twin may have more: a
// failed system's channel that only the strict mode writes (it warns), and after the default
// run's last, when that run ended in the RFC error report part way (`plain_ended_early`),
// the channels of the systems it did not take.
void expect_same_results(const std::vector<Piece>& plain, const std::vector<Piece>& twin,
                         bool plain_ended_early) {
  std::size_t matched = 0;
  for (const Piece& result : twin) {
    if (matched < plain.size() && same_result(plain[matched], result)) {
      ++matched;
    } else if (!(matched == plain.size() && plain_ended_early)) {
      EXPECT_TRUE(result.warning) << "the channel " << result.text << " with the value "
                                  << (result.parts.empty() ? "" : result.parts.back().text)
                                  << " is not the default run's";
    }
  }
  EXPECT_EQ(matched, plain.size()) << "the twin lacks channels of the default run";
}

// The item run's summary "(***) item: NoSystems=n, Processed=p, Failed=f": the default
// run's (`plain_summary`, when it printed one) with the first failure's reason when a system
// failed; a warning on each failed system's channel and on no other; an error before it, and
// exit code 2, when no system was processed and one failed.
void expect_item_end(const std::vector<Piece>& twin, int exit_code,
                     const std::string* plain_summary) {
  ASSERT_FALSE(twin.empty());
  const Piece& summary = twin.back();
  const std::vector<std::string> counts = kvtest::first_match(
      summary.text, "^\\(\\*\\*\\*\\) [\\s\\S]*?: NoSystems=([0-9]+), Processed=([0-9]+), "
                    "Failed=([0-9]+)");
  ASSERT_TRUE(summary.tag == "Text" && !counts.empty())
      << "no summary ends the twin's item run: " << summary.text;
  const int processed = std::stoi(counts[2]);
  const int failed = std::stoi(counts[3]);
  const std::vector<Piece> results = results_of(twin);
  EXPECT_EQ(std::count_if(results.begin(), results.end(),
                          [](const Piece& result) { return result.warning; }),
            failed)
      << "the channels that warn are not those of the failed systems";
  const bool ended_in_error = twin.size() >= 2 && twin[twin.size() - 2].tag == "Error";
  EXPECT_EQ(results.size() + (ended_in_error ? 2 : 1), twin.size())
      << "the twin's document is no item run's: results, then its end";
  EXPECT_EQ(ended_in_error, processed == 0 && failed > 0)
      << "an error must end a run in which systems failed and none was processed, no other";
  if (ended_in_error) {
    EXPECT_EQ(twin[twin.size() - 2].text, "1");
  }
  EXPECT_EQ(exit_code, ended_in_error ? 2 : 0);
  const Reason reason = failed > 0 ? Reason::Must : Reason::None;
  if (plain_summary) {
    EXPECT_TRUE(same_text(*plain_summary, summary, reason));
  } else if (failed > 0) {
    EXPECT_NE(summary.text.find(" - ", counts[0].size()), std::string::npos)
        << "the first failure's reason is missing: " << summary.text;
  }
}

// The twin of a run the default mode ended in the RFC error report: its document ends in an
// error that carries the report.
void expect_report_document(const std::vector<Piece>& twin,
                            const std::vector<std::string>& report) {
  ASSERT_GE(twin.size(), 2u) << "no error document closes the twin's output";
  const Piece& error = twin[twin.size() - 2];
  EXPECT_EQ(error.tag, "Error");
  EXPECT_EQ(error.text, "1");
  EXPECT_EQ(twin.back().tag, "Text");
  const std::string& text = twin.back().text;
  EXPECT_EQ(text.rfind("RFC error - ", 0), 0u) << text;
  for (const std::string& line : report) {
    for (const char* key : kReportKeys) {
      if (line.rfind(key, 0) != 0) continue;
      const std::string value = line.substr(std::string(key).size());
      EXPECT_NE(text.find(value), std::string::npos) << "the report's \"" << line
                                                     << "\" is not in " << text;
    }
  }
}

// The item a default item run's summary names, or nothing.
std::optional<std::string> summary_item(const std::vector<Piece>& plain) {
  if (plain.empty() || plain.back().tag != "Text") return std::nullopt;
  const std::vector<std::string> item =
      kvtest::first_match(plain.back().text, "^\\(\\*\\*\\*\\) ([\\s\\S]*?): NoSystems=");
  if (item.empty()) return std::nullopt;
  return item[1];
}

}  // namespace

bool strict_lane() {
  const char* value = std::getenv("KOLVAMENO_E2E_STRICT");
  return value != nullptr && *value != '\0';
}

namespace {

// The value of `key` (in small letters) in settings text, lower-cased, or nothing.
std::optional<std::string> setting(std::string_view settings, std::string_view key) {
  for (const std::string& raw : lines_of(std::string(settings))) {
    std::string line = raw;
    std::erase(line, '\r');
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view view = line;
    if (lower_cased(trim_blanks(view.substr(0, equals))) == key) {
      return lower_cased(trim_blanks(view.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

}  // namespace

bool names_text_dialect(std::string_view settings) {
  const std::optional<std::string> mode = setting(settings, "outputmode");
  return mode && (*mode == "dunmoric" || *mode == "ferrask");
}

bool has_strict_line(std::string_view settings) { return setting(settings, "strict").has_value(); }

void check_strict_twin(const RunResult& plain, const RunResult& twin, bool xml_mode) {
  SCOPED_TRACE("the Strict=Yes twin of this run printed:\n" + twin.out + "\nand on standard error:\n" +
               twin.err);
  if (!xml_mode) {
    // Here a value may also stand alone ("Ferrask" with a selected channel).
    const auto values_masked = [](const std::string& text) {
      return kvtest::replace_matches(masked(text), "[0-9]{4,}", "#");
    };
    EXPECT_EQ(values_masked(twin.out), values_masked(plain.out));
    EXPECT_EQ(masked(twin.err), masked(plain.err));
    EXPECT_EQ(twin.exit_code, plain.exit_code);
    return;
  }
  const std::string complaint = xmllint_complaint(twin.out);
  EXPECT_EQ(complaint, "") << "the twin's standard output is no well-formed document";
  const std::vector<std::string> root = kvtest::first_match(twin.out, "<([A-Za-z]+)");
  EXPECT_TRUE(!root.empty() && root[1] == "Prtg")
      << "the twin's document has no root element Prtg";

  const std::string plain_out = masked(plain.out);
  const std::vector<Piece> expected = pieces(plain_out, &as_written);
  std::vector<Piece> got = pieces(masked(twin.out), &as_8_bit);
  expect_prtg_rules(got);
  take_channel_note(got);

  const std::size_t report = plain_out.find("RFC error\n");
  const bool reported = report != std::string::npos &&
                        (report == 0 || plain_out[report - 1] == '\n');
  // An item run prints its document's head at once, before any report; one that ran
  // through ends with its summary.
  const bool item_run = reported ? plain_out.find("<Prtg>") < report
                                 : summary_item(expected).has_value();

  // An item no system can report: the twin refuses it before it takes a system.
  if (got.size() == 2 && got[0].tag == "Error" && got[1].text.starts_with("Error 1027: ")) {
    EXPECT_TRUE(item_run) << "Error 1027 where the default run is no item run";
    const std::optional<std::string> item = summary_item(expected);
    for (const char* known : kItems) {
      EXPECT_NE(item, std::optional<std::string>(known)) << "Error 1027 for a known item";
      EXPECT_NE(got[1].text.find(known), std::string::npos) << "Error 1027 does not name "
                                                            << known;
    }
    EXPECT_EQ(twin.exit_code, 2);
    return;
  }

  // The twin's item run goes on past a broken connection, to its summary.
  const bool went_on = item_run && reported && twin.exit_code != 1;
  std::vector<std::string> plain_console = console_lines(plain_out);
  if (went_on) {
    std::erase(plain_console, "* Programm aborted...");
    std::erase(plain_console, "* Error at EoXput-File...");
  }
  const std::vector<std::string> twin_err = lines_of(masked(twin.err));
  EXPECT_TRUE(in_order(twin_err, plain_console))
      << "the console lines of the default run are not on the twin's standard error";
  const std::vector<std::string> report_lines =
      reported ? console_lines(plain_out.substr(report)) : std::vector<std::string>{};

  if (item_run) {
    expect_same_results(results_of(expected), results_of(got), went_on);
    if (reported && !went_on) {
      EXPECT_EQ(twin.exit_code, 1);
      expect_report_document(got, report_lines);
      return;
    }
    expect_item_end(got, twin.exit_code, reported ? nullptr : &expected.back().text);
    return;
  }
  if (reported) {
    // Nothing of a single run's document is printed before the report.
    EXPECT_EQ(twin.exit_code, 1);
    EXPECT_EQ(got.size(), 2u);
    expect_report_document(got, report_lines);
    return;
  }
  EXPECT_EQ(twin.exit_code, plain.exit_code);
  ASSERT_EQ(got.size(), expected.size()) << "the twin's document has other elements";
  const bool error_document = !expected.empty() && expected[0].tag == "Error";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Piece& want = expected[i];
    const Piece& have = got[i];
    EXPECT_EQ(have.tag, want.tag);
    if (want.tag == "Result") {
      EXPECT_TRUE(same_result(want, have) && have.text == want.text && !have.warning)
          << "the channel " << have.text << " where the default run has " << want.text;
    } else if (want.tag == "Text") {
      EXPECT_TRUE(same_text(want.text, have, reason_of(want.text, error_document)));
    } else {
      EXPECT_EQ(have.text, want.text);
    }
  }
}

}  // namespace kolvameno::e2e
