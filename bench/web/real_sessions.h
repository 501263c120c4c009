// Real admitted sessions of the module on loopback: the server's resident memory per session.
#pragma once

namespace orv::bench {

// Opens a warm-up session and then 200 more through the launcher's address, each showing the main form
// with its unit chosen, and prints the server's memory per session. True when under the target.
bool RunRealSessions();

}  // namespace orv::bench
