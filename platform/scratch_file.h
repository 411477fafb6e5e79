// A private file for a while: made new (never over another file), with
// mode 0600, in $TMPDIR or else /tmp, and removed when the object goes, at
// every end of the program that runs the exit clean-ups, unless it is kept.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class ScratchFile {
 public:
  // The file's name is prefix, six random characters and suffix:
  // "norvcfg-Ab12Cd.toml".
  ScratchFile(std::string_view prefix, std::string_view suffix);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Whether the file was made; error() tells why not (errno).
  bool Made() const { return !path_.empty(); }
  int error() const { return error_; }
  // The file; in the directory it was made in when it was not.
  const std::string& Path() const { return Made() ? path_ : directory_; }

  // Writes bytes as the file's whole content; false with error() set.
  bool Write(std::string_view bytes);
  // Leaves the file where it is, for its user.
  void Keep();

 private:
  std::string directory_;
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

}  // namespace platform
