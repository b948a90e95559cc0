// Whether PRTG reads what a check printed on standard output as the result of an EXE/XML
// sensor: one XML document with the root element Prtg and nothing outside it.
//
// A small check of the XML the sensor writes, not a parser of all XML: it holds the output
// to be UTF-8 without a character XML cannot hold; only white space before the root element
// and after its end; elements written as <Name>, </Name> or <Name/> (without attributes, as
// the sensor writes them), each closed in order; '&' only in an entity (&amp; &lt; &gt;
// &quot; &apos; &#N; &#xH;); no "]]>" and no other markup (comments, declarations).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::tool {

// Why PRTG cannot read `output`, naming the line; nothing when it can.
std::optional<std::string> prtg_reading_problem(std::string_view output);

}  // namespace kolvameno::tool
