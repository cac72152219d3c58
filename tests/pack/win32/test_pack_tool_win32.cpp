// The packer's tests on Windows: files carry no permission to run them (a
// program is one by its contents and name), so there is nothing to look at.
#include "tests/pack/pack_tool_util.h"

namespace packtest {

std::optional<bool> owner_may_execute(const std::string&) { return std::nullopt; }

}  // namespace packtest
