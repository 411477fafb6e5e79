// The temporary files a replace writes its new content under,
// ".NAME.<pid>.<hex>.tmp" beside NAME: their names, the registry of this
// process's own (removed by the exit clean-ups), and the sweep of those that
// a process which no longer runs left behind. Used by the file services
// (dos_file.cpp, replace_lock.cpp), and the registry by scratch_file.cpp.
#pragma once

#include <string>

namespace platform::temp_files {

// A fresh temporary name for a replace of final_name; attempt makes names
// that were taken in the meantime differ.
std::string Name(const std::string& final_name, unsigned attempt);

// The named temporary files of this process, by path: one registered is
// removed at every end of the program that runs the exit clean-ups.
void Register(const std::string& path);
void Unregister(const std::string& path);

// Removes from directory the temporary files of final_name whose process
// can no longer be writing them; numbered, those of final_name.1,
// final_name.2 and so on as well.
void RemoveStale(const std::string& directory, const std::string& final_name, bool numbered = false);

}  // namespace platform::temp_files
