// Creating a file that holds a secret, where there is none yet.
#pragma once

#include <cstdio>
#include <string>

namespace kolvameno::platform {

enum class NewFileStatus {
  Created,
  Exists,  // something is there already (a link too, wherever it leads)
  Failed,  // cannot be created (see errno)
};

struct NewFile {
  NewFileStatus status = NewFileStatus::Failed;
  std::FILE* file = nullptr;  // open for writing in text mode when Created; the caller closes it
};

// Creates the file at `native_path` (a path of this platform, not mapped) for writing in
// text mode, when nothing is there: the test and the creation are one step, so no other
// process can slip a file (or a link) in between. On POSIX the file is readable and writable
// by its owner only; on Windows it takes the access rights of its directory. (A file that is
// there is replaced with FileReplacement and FileForm::SecretText, atomic_file.h.)
NewFile create_new_text(const std::string& native_path);

}  // namespace kolvameno::platform
