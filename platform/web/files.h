// Names, paths and types of the files the server hands out: static files and session cache files.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv::web {

// The bare file name of `name` (the part after the last "/" or "\"); nullopt when nothing usable is left:
// empty, "." or "..", or a control character. Upload names are reduced with it.
std::optional<std::string> BareName(std::string_view name);

// True when `name` is already a bare name: no separator, not "." or "..", no control character.
// Names in cache addresses must pass it.
bool IsBareName(std::string_view name);

// `relative` resolved under `root`; nullopt when it would leave `root` (".." steps, absolute paths,
// symbolic links pointing outside) or holds a control character.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, std::string_view relative);

// The content type served for a file name, by its extension.
std::string ContentType(std::string_view name);

// The export extensions registered as downloads ("rem", "XM2", "XM3", "RTF", "IMP", "RCA", "BPAW", "RET",
// "BPA"): served as text and always offered as a download, never shown as a page. Case does not matter.
bool IsDownloadType(std::string_view name);

// The start stamp "DDMMHHNNSS" of the local time `t`; appended as "?v=" to the module's own style sheets
// and script so that a restarted process makes browsers fetch them again.
std::string StartStamp(std::chrono::system_clock::time_point t);

// A Content-Disposition value offering `name` as a download (ASCII fallback plus the UTF-8 form).
std::string AttachmentDisposition(std::string_view name);

}  // namespace orv::web
