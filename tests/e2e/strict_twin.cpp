#include "e2e/strict_twin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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
           document, "<(Text|Channel|Unit|CustomUnit|Value|Error)>([\\s\\S]*?)</\\1>")) {
    found.push_back({match[1], match[2]});
  }
  return found;
}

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

// The twin's element against the default run's: the same, but for an error's text, which
// the twin may complete with the reason (a profile's line, a file it cannot read), and for
// Error 1011, which it must.
::testing::AssertionResult same_element(const Element& plain, const Element& twin) {
  if (plain.tag != twin.tag) {
    return ::testing::AssertionFailure() << "<" << twin.tag << "> where the default run has <"
                                         << plain.tag << ">";
  }
  const bool with_reason =
      twin.text.rfind(plain.text + " - ", 0) == 0 && twin.text.size() > plain.text.size() + 3;
  if (plain.tag == "Text" && plain.text.rfind("Error 1011: ", 0) == 0) {
    if (with_reason) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Error 1011 without its reason: " << twin.text;
  }
  if (plain.tag == "Text" && plain.text.rfind("Error 10", 0) == 0 && with_reason) {
    return ::testing::AssertionSuccess();
  }
  if (plain.text != twin.text) {
    return ::testing::AssertionFailure() << "<" << plain.tag << "> \"" << twin.text
                                         << "\" where the default run has \"" << plain.text
                                         << "\"";
  }
  return ::testing::AssertionSuccess();
}

void expect_report_document(const std::vector<Element>& twin, std::size_t from,
                            const std::vector<std::string>& report) {
  ASSERT_EQ(twin.size(), from + 2) << "no error document closes the twin's output";
  EXPECT_EQ(twin[from].tag, "Error");
  EXPECT_EQ(twin[from].text, "1");
  EXPECT_EQ(twin[from + 1].tag, "Text");
  const std::string& text = twin[from + 1].text;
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
  std::vector<Element> expected = elements(plain_out);
  for (Element& e : expected) e.text = without_controls(e.text);
  std::vector<Element> got = elements(masked(twin.out));
  for (Element& e : got) {
    const std::optional<std::string> text = as_8_bit(e.text);
    EXPECT_TRUE(text) << "<" << e.tag << "> is not escaped 8-bit text in UTF-8: " << e.text;
    e.text = text ? without_controls(*text) : e.text;
  }

  const std::size_t report = plain_out.find("RFC error\n");
  const bool reported = report != std::string::npos &&
                        (report == 0 || plain_out[report - 1] == '\n');
  const bool item_run = reported && plain_out.find("<Prtg>") < report;

  std::vector<std::string> plain_console = console_lines(plain_out);
  if (item_run && twin.exit_code == 0) {
    // The twin went on past the report: it aborted nothing.
    std::erase(plain_console, "* Programm aborted...");
    std::erase(plain_console, "* Error at EoXput-File...");
  }
  const std::vector<std::string> twin_err = lines_of(masked(twin.err));
  EXPECT_TRUE(in_order(twin_err, plain_console))
      << "the console lines of the default run are not on the twin's standard error";
  if (!reported) {
    EXPECT_EQ(twin.exit_code, plain.exit_code);
    ASSERT_EQ(got.size(), expected.size()) << "the twin's document has other elements";
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(same_element(expected[i], got[i]));
    return;
  }
  // The default run ended in the RFC error report; what it printed of its document before
  // (an item run's head and channels) the twin printed too.
  ASSERT_GE(got.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(same_element(expected[i], got[i]));
  const std::vector<std::string> report_lines = console_lines(plain_out.substr(report));
  if (item_run && twin.exit_code == 0) {
    // A broken connection fails that one system; the run goes on to its summary.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().tag, "Text");
    EXPECT_EQ(got.back().text.rfind("(***) ", 0), 0u) << got.back().text;
    EXPECT_EQ(got.back().text.find("Failed=0"), std::string::npos) << got.back().text;
    return;
  }
  EXPECT_EQ(twin.exit_code, 1);
  expect_report_document(got, expected.size(), report_lines);
}

}  // namespace kolvameno::e2e
