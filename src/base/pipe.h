// A pipe, both ends owned.
#pragma once

#include "base/error.h"
#include "base/unique_fd.h"

namespace quillon {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends close-on-exec: a child gets one only by an explicit dup.
Result<Pipe> make_pipe();

}  // namespace quillon
