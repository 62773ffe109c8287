#pragma once

namespace quillon {

// Before anything else: descriptors 0, 1 and 2 open (a closed one on
// /dev/null), no signal blocked and every signal at its default action but
// SIGPIPE, which is ignored, whatever the parent left; scheduled as a batch
// task; large allocations returned to the kernel when freed.
void set_up_process();

}  // namespace quillon
