#pragma once
// File names as DOS compares them: letters without regard to case, and in
// a search pattern "?" for any one character and "*" for any run of them.
// Shared by the host's files and the test double's.
#include <string_view>

namespace zembench {

bool dos_names_equal(std::string_view a, std::string_view b);
bool dos_name_matches(std::string_view pattern, std::string_view name);

}  // namespace zembench
