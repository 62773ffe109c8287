// Reading back what the scripted dumpsys and the recording profile script
// wrote on the device.
#pragma once

#include <filesystem>
#include <string>

#include "harness/result.h"

namespace quillon::e2e {

class Device;

std::string read_host_file(const std::filesystem::path& path);  // empty when missing
// One record of the profile script.
Call read_call(const std::filesystem::path& record);
// Calls (attributed to ticks by their start times), ticks, dumpsys calls,
// publication snapshots.
Result read_records(const Device& device);
// The names of the files written in the watched publication directory, in order.
std::string read_publication_writes(int inotify_fd);

}  // namespace quillon::e2e
