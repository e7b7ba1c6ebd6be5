#pragma once

#include <optional>
#include <string>

namespace driversetup {

// Each returns nothing on success, or why it failed.

// Copies `from` over `to`: written beside the destination and renamed into
// place, so the destination is never half-written and a link there is
// replaced rather than followed. The destination's folder is made if missing;
// permissions are the source's, never group- or world-writable.
std::optional<std::string> CopyOver(const std::string& from, const std::string& to);

// Removes a placed file; one that is already gone counts as removed.
std::optional<std::string> RemovePlacedFile(const std::string& path);

}  // namespace driversetup
