#pragma once

namespace quillon {

// Before anything else: descriptors 0, 1 and 2 open (a closed one on
// /dev/null), no signal blocked and every signal at its default action but
// SIGPIPE, which is ignored, whatever the parent left; scheduled as a batch
// task; the allocator set up as below.
void set_up_process();

// Large allocations returned to the kernel when freed.
void set_up_allocator();

// After a burst of short-lived allocations (a configuration parsed, say):
// the whole free pages inside the heap go back to the kernel. Freeing a
// block gives back only what lies at the top of the heap, and the rest of
// a parse's scratch would otherwise stay resident until the next one.
void return_free_heap();

}  // namespace quillon
