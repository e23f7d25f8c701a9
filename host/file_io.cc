/*
 * Reads and writes whole files through the Platform's file objects, handing the first failure back
 * to the caller.
 */
#include "file_io.h"

namespace kavrel {
Status readFile(Platform& os, const fs::path& path, std::string* out) {
  std::unique_ptr<ReadableFile> in;
  if (Status s = os.openForReading(path, &in); !s.isOk()) return s;
  std::string bytes;
  Status s = readPieces(*in, 1 << 16, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return Status::ok();
  });
  // The caller's string is set only once the last piece has come; a read that breaks off leaves it
  // as it was.
  if (s.isOk()) *out = std::move(bytes);
  return s;
}

Status createFile(Platform& os, const fs::path& path, std::unique_ptr<WritableFile>* out) {
  // Nothing there, or a leftover; creating as new below refuses whatever remains.
  os.removeFile(path).ignoreError();
  return os.createNew(path, out);
}

Status writeFlushed(Platform& os, const fs::path& path, std::string_view bytes) {
  std::unique_ptr<WritableFile> file;
  if (Status s = createFile(os, path, &file); !s.isOk()) return s;
  if (Status s = file->append(bytes); !s.isOk()) return s;
  return file->flushAndClose();
}

}  // namespace kavrel
