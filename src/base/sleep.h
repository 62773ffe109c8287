#pragma once

namespace quillon {

// Sleeps 1 s and 0 ns. An interruption by a signal resumes for the time that
// remains, so the pause always lasts the full second.
void sleep_one_second();

}  // namespace quillon
