#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// Whole-file work built on the platform's open-file primitives, the same on every operating system.

// The piece a whole file is read in when only one piece at a time is kept.
inline constexpr std::size_t kReadPiece = 1 << 20;

// Calls `take` with every piece of `in`, in order, up to `pieceSize` bytes each; stops at the first failure.
template <typename Take>
Status readPieces(ReadableFile& in, std::size_t pieceSize, Take take) {
  std::vector<char> piece(pieceSize);
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    if (Status s = in.readAt(offset, piece, &got); !s.isOk()) return s;
    if (got == 0) return Status::ok();
    offset += got;
    if (Status s = take(std::string_view(piece.data(), got)); !s.isOk()) return s;
  }
}

// Reads a whole file. A missing file gives Status::notFound.
Status readFile(Platform& os, const fs::path& path, std::string* out);

// Creates `path` anew for writing (mode 0600 where modes exist): whatever lies there first, a leftover
// of an earlier write or a link someone planted, is removed, and the file is then created as new, so a
// write never reaches through a link into another file.
Status createFile(Platform& os, const fs::path& path, std::unique_ptr<WritableFile>* out);

// Creates `path` anew as createFile does, writes `bytes` and flushes them to the disk. A write that
// breaks off leaves what it wrote for the caller to remove.
Status writeFlushed(Platform& os, const fs::path& path, std::string_view bytes);

}  // namespace kavrel
