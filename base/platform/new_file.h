// Creating a file that holds a secret.
#pragma once

#include <cstdio>
#include <string>

namespace kolvameno::platform {

enum class NewFileStatus {
  Created,
  Exists,  // the file exists and replacing it was not asked for
  Failed,  // cannot be created (see errno)
};

struct NewFile {
  NewFileStatus status = NewFileStatus::Failed;
  std::FILE* file = nullptr;  // open for writing in text mode when Created; the caller closes it
};

// Creates the file at `native_path` (a path of this platform, not mapped) for writing in
// text mode. Without `replace` an existing file is left untouched and reported, and the test
// and the creation are one step, so no other process can slip a file in between. With
// `replace` an existing file is emptied and written again. On POSIX a file that is created
// is readable and writable by its owner only; on Windows it takes the access rights of its
// directory.
NewFile create_new_text(const std::string& native_path, bool replace);

}  // namespace kolvameno::platform
