#include "report/failure.h"

#include "base/platform/console.h"
#include "report/result_document.h"

namespace kolvameno {

void fail(const Failure& failure) {
  SetErrorDocument(failure.message);
  platform::print(document_text());
  platform::exit_process(2);
}

}  // namespace kolvameno
