// Publishing the tracked foreground application under /dev/topapp_rs.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/unique_fd.h"
#include "probes/top_app.h"

namespace quillon {

// The directory's path, and the directory itself once the first
// publication has opened it: the files are then reached through it, so
// that what its path leads to later cannot redirect them.
struct PublicationPaths {
  std::string dir;
  UniqueFd opened;
};

PublicationPaths publication_paths(std::string_view dir);

// Makes the directory (0755); every failure is ignored, since a directory
// that is really missing shows up at the first publication.
void create_publication_dir(const PublicationPaths& paths);

// Rewrites `pkg`, then `pid`. The directory must be one, not a symbolic
// link; each file must be a regular file with no other name (a planted
// symbolic link, FIFO or hard link is refused, and nothing it points at is
// touched). Every refusal is a failed write.
Result<> publish_top_app(PublicationPaths& paths, const TopApp& app);

}  // namespace quillon
