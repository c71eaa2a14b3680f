#pragma once

// System calls of a save that a test makes fail, one at a time: the test
// executable is linked with -Wl,--wrap for each of them (see CMakeLists.txt),
// so that calls from the library go through here first.
#include <string>
#include <vector>

namespace SyscallFaults {

// From now on the nth wrapped call (counted from 1) fails with error;
// n = 0 lets every call through.
void failCall(int n, int error);
// The wrapped calls made since failCall.
int callsMade();
// What they did, in order: "rename", "unlink", "fsync file" or "fsync folder".
const std::vector<std::string> &callsLog();

}  // namespace SyscallFaults
