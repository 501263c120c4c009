// The process's memory allocator, set once at start.
#pragma once

namespace orv {

// Freed memory stays with the process up to a few hundred megabytes instead of going back to the system
// after each large piece of work: the next one would fault every page in again, and each return flushes
// the address translations of every thread of the server.
void ConfigureAllocator();

}  // namespace orv
