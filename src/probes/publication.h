// Publishing the tracked foreground application under /dev/topapp_rs.
#pragma once

#include <string>
#include <string_view>

#include "os/error.h"
#include "probes/top_app.h"

namespace quillon {

inline constexpr std::string_view kNotRegularFile = "not a regular file";

// The two file paths, joined once at start-up rather than in every tick.
struct PublicationPaths {
  std::string dir;
  std::string pkg;
  std::string pid;
};

PublicationPaths publication_paths(std::string_view dir);

// Makes the directory (0755); every failure is ignored, since a directory
// that is really missing shows up at the first publication.
void create_publication_dir(const PublicationPaths& paths);

// Rewrites `pkg`, then `pid`. Refuses anything but a regular file at either
// path (a planted symbolic link or FIFO), as a write failure.
Result<> publish_top_app(const PublicationPaths& paths, const TopApp& app);

}  // namespace quillon
