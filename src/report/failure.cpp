/*
 * Prints an error document carrying the failure's message alone, without its reason.
 */
#include "report/failure.h"

#include "base/platform/console.h"
#include "report/result_document.h"

namespace kolvameno {

int report_failure(const Failure& failure) {
  SetErrorDocument(failure.message);
  platform::print(document_text());
  return kFailureExitCode;
}

}  // namespace kolvameno
