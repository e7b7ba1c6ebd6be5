#pragma once

#include <string_view>

namespace ltk {

// Space, tab, carriage return, line feed, vertical tab and form feed.
bool IsBlank(char c);
// `text` without blanks at either end.
std::string_view Trim(std::string_view text);
// Equal letter for letter without regard to ASCII case.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace ltk
