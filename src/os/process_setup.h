#pragma once

namespace quillon {

// Before anything else: descriptors 0, 1 and 2 open (a closed one on
// /dev/null), SIGPIPE ignored, SIGCHLD at its default, large allocations
// returned to the kernel when freed.
void set_up_process();

}  // namespace quillon
