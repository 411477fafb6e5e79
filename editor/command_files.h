// The FILE of a text command: a file, read whole or replaced whole; a
// descriptor the command was given ("-", /dev/stdin, /dev/stdout,
// /dev/fd/N); or a stream that is opened by its name (a pipe, /dev/null),
// read or written as it comes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

enum class FileUse { Read, Write };

struct CommandFile {
  enum class Kind { File, Descriptor, Stream };
  Kind kind = Kind::File;
  std::string name;
  int descriptor = -1;  // of a Descriptor

  bool IsStandardOutput() const { return kind == Kind::Descriptor && descriptor == 1; }
};

// What name stands for, used as use says. "-" is standard input or output.
CommandFile CommandFileNamed(const std::string& name, FileUse use);

// Reads a descriptor or a stream to its end into bytes: 0, or the errno of
// the failure (EFBIG when it holds more than limit bytes).
int ReadWhole(const CommandFile& file, std::size_t limit, std::string& bytes);
// Writes bytes to a descriptor or a stream: 0, or the errno of the failure.
int WriteWhole(const CommandFile& file, std::string_view bytes);

// Whether the file behind it is the file at path: the same device and
// inode, whatever names lead there.
bool IsSameFile(const CommandFile& file, const std::string& path);

// A path that names bytes read from a descriptor or a stream, for what reads
// a file by its name more than once; it lives as long as the object.
class BytesAsFile {
 public:
  explicit BytesAsFile(std::string_view bytes);
  ~BytesAsFile();
  BytesAsFile(const BytesAsFile&) = delete;
  BytesAsFile& operator=(const BytesAsFile&) = delete;

  // Empty when the bytes could not be held; error() then tells why (errno).
  const std::string& Path() const { return path_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

}  // namespace editor
