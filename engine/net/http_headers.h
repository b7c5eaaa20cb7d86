// HTTP header lists and the text rules both sides of a connection share: case-insensitive
// names, optional whitespace around values, "Name: value" lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{
// Header lines in the order they were given or received; names compare case-insensitively.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (any case), or nullptr. The pointer lives as long as
// the header list is unchanged.
const std::string* FindHeader(const HttpHeaders& headers, std::string_view name);

// Whether two header names (or other ASCII tokens) are equal ignoring case.
bool HeaderNameEquals(std::string_view a, std::string_view b);

// `text` without leading and trailing spaces, tabs, CR and LF.
std::string_view TrimHeaderText(std::string_view text);

// Appends the header of a "Name: value" line (line end included or not), both sides trimmed.
// False, and nothing appended, for a line without a colon.
bool AppendHeaderLine(std::string_view line, HttpHeaders& headers);

// The rules both HTTP clients apply to a request before sending it: one of the methods they
// speak (GET, POST, PUT, DELETE, PATCH, HEAD), and headers that cannot smuggle another line
// (a name, without a colon, and no CR or LF in name or value).
bool IsKnownHttpMethod(std::string_view method);
bool HeadersWellFormed(const HttpHeaders& headers);
}  // namespace engine
